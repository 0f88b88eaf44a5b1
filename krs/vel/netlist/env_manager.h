// The process's one cached netlist environment.
#pragma once

#include "vel_netlist.h"

// It takes no lock: calls come one at a time, and `unload` comes only when no keep-alive, and so no call, is left.
class VEL_NETLIST_ENV_MANAGER {
public:
    // The cache trusts the timestamp to tell that the host's netlist has changed, and does not compare the pointers.
    // A cached speed netlist also serves a request for space mode.
    static VEL_NETLIST_ENV* get_inst(const TDB_NETLIST* tdb_netlist, int timestamp, VEL_NETLIST_MODE mode);

    static void unload() noexcept;

private:
    static VEL_NETLIST_ENV* create_inst(const TDB_NETLIST* tdb_netlist, int timestamp, VEL_NETLIST_MODE mode);
};
