// The process's one cached netlist environment.
#pragma once

#include "vel_netlist.h"

// It takes no lock of its own. Calls come one at a time, and `unload` and `discard` come under the lifetime manager's
// lock, which a call passes through between opening its scope and asking for the environment.
class VEL_NETLIST_ENV_MANAGER {
public:
    // Marks a call in progress. A process that exits meanwhile leaves the environment to the threads that read it.
    class CALL_SCOPE {
    public:
        CALL_SCOPE() noexcept;
        CALL_SCOPE(const CALL_SCOPE&) = delete;
        CALL_SCOPE& operator=(const CALL_SCOPE&) = delete;
        ~CALL_SCOPE();
    };

    // The cache trusts the timestamp to tell that the host's netlist has changed, and does not compare the pointers.
    // A cached speed netlist also serves a request for space mode.
    static VEL_NETLIST_ENV* get_inst(const TDB_NETLIST* tdb_netlist, int timestamp, VEL_NETLIST_MODE mode);

    static void unload() noexcept;

    // The same without a word to the host, beyond the environment's own last line.
    static void discard() noexcept;

private:
    static VEL_NETLIST_ENV* create_inst(const TDB_NETLIST* tdb_netlist, int timestamp, VEL_NETLIST_MODE mode);
};
