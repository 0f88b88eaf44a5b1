// The netlist environment: the engine's netlist together with what is derived from it alone. It is what the cache keeps
// from one call to the next.
#pragma once

#include "vel_clock_network.h"
#include "vel_netlist_partitioner.h"
#include "vel_netlist_sys.h"
#include "vel_relaxation_groups.h"

#include <memory>

class VEL_NETLIST_ENV {
public:
    VEL_NETLIST_ENV(const TDB_NETLIST* tdb_netlist, VEL_NETLIST_MODE mode);
    VEL_NETLIST_ENV(const VEL_NETLIST_ENV&) = delete;
    VEL_NETLIST_ENV& operator=(const VEL_NETLIST_ENV&) = delete;
    ~VEL_NETLIST_ENV();

    const TDB_NETLIST* get_tdb_netlist() const { return m_tdb_netlist; }
    const VEL_NETLIST_VARIANT& get_netlist() const { return m_netlist; }
    VEL_NETLIST_MODE get_mode() const { return VEL_NETLIST_MODE{m_netlist.which()}; }

    // Each is built when it is first asked for. They take no lock, as the engine serves one call at a time.
    const VEL_RELAXATION_GROUPS& get_relaxation_groups();
    const VEL_NETLIST_PARTITIONS_BIDIR& get_netlist_partitions_bidir();
    const VEL_CLOCK_NETWORK& get_clock_network();
    const VEL_CLOCK_SCHEDULES& get_clock_schedules();

private:
    const TDB_NETLIST* m_tdb_netlist;
    VEL_NETLIST_VARIANT m_netlist;
    std::unique_ptr<VEL_RELAXATION_GROUPS> m_relaxation_groups;
    std::unique_ptr<VEL_NETLIST_PARTITIONS_BIDIR> m_netlist_partitions_bidir;
    std::unique_ptr<VEL_CLOCK_NETWORK> m_clock_network;
    std::unique_ptr<VEL_CLOCK_SCHEDULES> m_clock_schedules;
};
