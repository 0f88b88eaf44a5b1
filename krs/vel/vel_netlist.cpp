/*
 * Builds the engine's netlist in the requested mode and keeps it with the structures derived from
 * it, each made on first request and reused afterwards. Three getters go through one shared
 * helper. The clock schedules need the partitions and the clock network, so asking for them can
 * build those as well.
 */
#include "vel_netlist.h"

#include "netlist/netlist_dumps.h"
#include "vel_utils.h"

#include <atomic>

namespace {

std::atomic<int> g_env_count;

VEL_NETLIST_VARIANT make_netlist(const TDB_NETLIST* tdb_netlist, VEL_NETLIST_MODE mode)
{
    VEL_PROFILE("VEL_NETLIST_ENV ctor", VEL_STEP);
    // The count goes up before the netlist is built, so a build that fails still uses up a number.
    VEL_LOG("VEL_NETLIST_ENV constructor! cookie=%d mode=%d", g_env_count++, static_cast<int>(mode));
    VEL_CHECK(tdb_netlist);
    // The mode is later read back from the variant's which(), so its alternatives must keep the
    // order of the enumerator values.
    switch (mode) {
    case VEL_NETLIST_MODE::SPEED:
        return std::make_unique<VEL_SPEED_NETLIST>(tdb_netlist);
    case VEL_NETLIST_MODE::SPACE:
        return std::make_unique<VEL_SPACE_NETLIST>(tdb_netlist);
    }
    VEL_FAIL("Wrong VEL_NETLIST_MODE");
}

// A build that fails leaves the owner empty, so that the next call tries again.
template <class T>
const T& get_or_build(std::unique_ptr<T>& owner, const char* scope, T (*build)(const VEL_NETLIST_VARIANT&),
                      const VEL_NETLIST_VARIANT& netlist)
{
    if (!owner) {
        VEL_PROFILE(scope, VEL_PHASE, VEL_NETLIST_CATEGORY);
        owner = std::make_unique<T>(build(netlist));
    }
    return *owner;
}

} // namespace

bool vel_netlist_dump_is_on()
{
    VEL_RETURN_CACHED_SWITCH("vel_netlist_dump", false);
}

std::string vel_netlist_dump_name(const char* prefix)
{
    // The count has already moved past the latest cookie: after the first constructor logs 0, the
    // prefix "x" gives "x1.dump".
    return prefix + std::to_string(g_env_count) + ".dump";
}

VEL_NETLIST_ENV::VEL_NETLIST_ENV(const TDB_NETLIST* tdb_netlist, VEL_NETLIST_MODE mode)
    : m_tdb_netlist(tdb_netlist), m_netlist(make_netlist(tdb_netlist, mode))
{}

VEL_NETLIST_ENV::~VEL_NETLIST_ENV()
{
    vel_best_effort(
        [&] { VEL_LOG("VEL_NETLIST_ENV destructor! cookie=%d mode=%d", g_env_count - 1, m_netlist.which()); });
}

const VEL_RELAXATION_GROUPS& VEL_NETLIST_ENV::get_relaxation_groups()
{
    return get_or_build(m_relaxation_groups, "Lazy Constructing VEL_RELAXATION_GROUPS", build_relaxation_groups,
                        m_netlist);
}

const VEL_NETLIST_PARTITIONS_BIDIR& VEL_NETLIST_ENV::get_netlist_partitions_bidir()
{
    return get_or_build(m_netlist_partitions_bidir, "Lazy Constructing VEL_NETLIST_PARTITIONS_BIDIR",
                        build_netlist_partitions_bidir, m_netlist);
}

const VEL_CLOCK_NETWORK& VEL_NETLIST_ENV::get_clock_network()
{
    return get_or_build(m_clock_network, "Lazy Constructing VEL_CLOCK_NETWORK", build_clock_network, m_netlist);
}

const VEL_CLOCK_SCHEDULES& VEL_NETLIST_ENV::get_clock_schedules()
{
    if (!m_clock_schedules) {
        const VEL_NETLIST_PARTITIONS_BIDIR& partitions = get_netlist_partitions_bidir();
        // Both inputs come from their getters, which reuse what exists. If a step throws, the
        // schedules stay empty but inputs already built are kept for the next call.
        m_clock_schedules =
            std::make_unique<VEL_CLOCK_SCHEDULES>(build_clock_schedules(m_netlist, partitions, get_clock_network()));
    }
    return *m_clock_schedules;
}
