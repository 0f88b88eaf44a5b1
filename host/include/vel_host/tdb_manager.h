// The owner of the host's current timing netlist.
#pragma once

#include "host_api.h"
#include "tdb_netlist.h"

class HOST_API TDB_MANAGER {
public:
    static TDB_MANAGER* get();

    // Replaces the current netlist.
    virtual void create_empty_tdb_netlist(const char* name, const char* device, bool is_incremental) = 0;

    // Null until one is created.
    virtual TDB_NETLIST* get_tdb_netlist() = 0;

protected:
    ~TDB_MANAGER() = default;
};
