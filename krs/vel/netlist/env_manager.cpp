/*
 * Holds a single netlist environment for the process and decides when it is reused, built or
 * dropped. get_inst returns the cached one if it is usable and otherwise goes through create_inst,
 * which replaces it. unload and discard drop it, but not while a CALL_SCOPE is alive. The pointer,
 * its timestamp and the call flag are shared by all of these methods.
 */
#include "netlist/env_manager.h"

#include "vel_memory_sys.h"
#include "vel_utils.h"

#include <atomic>
#include <limits>

namespace {

// Owned, but without a destructor, since it is still in use while the process exits.
VEL_NETLIST_ENV* g_cached_env = nullptr;
// Means something only while g_cached_env is set. It isn't reset when the environment is deleted,
// and evaluate_cache tests the pointer first.
int g_cached_timestamp = std::numeric_limits<int>::min();
std::atomic<bool> g_is_call_in_progress = false;

enum class CACHE_STATE { USABLE, ABSENT, STALE, WRONG_MODE };

bool is_casual_rebuild_allowed()
{
    VEL_RETURN_CACHED_SWITCH("vel_netlist_casual_lazy_rebuild", false);
}

// With a cached timestamp of 5, a request for 5 or 3 can use the cache and one for 6 finds it
// stale. A speed netlist also serves a request for space mode, but not the other way round.
CACHE_STATE evaluate_cache(int timestamp, VEL_NETLIST_MODE mode)
{
    VEL_LOG("Evaluating whether to refresh VEL Netlist:");
    if (!g_cached_env) {
        VEL_LOG("Previous VEL Netlist is absent. Please rebuild!");
        return CACHE_STATE::ABSENT;
    }
    VEL_LOG("Previous VEL Netlist exists. prev_timestamp=%d, curr_timestamp=%d", g_cached_timestamp, timestamp);
    if (g_cached_timestamp < timestamp) {
        VEL_LOG("Current timestamp is greater than previous. Please rebuild!");
        return CACHE_STATE::STALE;
    }
    if (mode == VEL_NETLIST_MODE::SPEED && g_cached_env->get_mode() == VEL_NETLIST_MODE::SPACE) {
        VEL_LOG("Currently at space mode but requesting speed mode. Rebuild as a mode upgrade!");
        return CACHE_STATE::WRONG_MODE;
    }
    VEL_LOG("Current timestamp is less than or equal to previous. Please proceed without rebuilding.");
    return CACHE_STATE::USABLE;
}

void delete_cached_env() noexcept
{
    // The pointer is cleared before the deletion starts, so it never refers to a dying
    // environment. Deleting null does nothing.
    delete std::exchange(g_cached_env, nullptr);
}

} // namespace

VEL_NETLIST_ENV_MANAGER::CALL_SCOPE::CALL_SCOPE() noexcept
{
    // An on/off flag and not a count, so scopes must not nest: the end of the inner one would
    // clear it for the outer.
    g_is_call_in_progress = true;
    VEL_TABLE_MEMORY::begin_call();
}

VEL_NETLIST_ENV_MANAGER::CALL_SCOPE::~CALL_SCOPE()
{
    VEL_TABLE_MEMORY::end_call();
    // While an environment is cached, the idle blocks are kept for later calls.
    if (!g_cached_env) {
        VEL_TABLE_MEMORY::release_idle_blocks();
    }
    g_is_call_in_progress = false;
}

VEL_NETLIST_ENV* VEL_NETLIST_ENV_MANAGER::get_inst(const TDB_NETLIST* tdb_netlist, int timestamp, VEL_NETLIST_MODE mode)
{
    const CACHE_STATE state = evaluate_cache(timestamp, mode);
    // The timestamp and mode alone decide; tdb_netlist is used only for building. The manager
    // still owns the result, which is valid until the environment is replaced or dropped.
    if (state == CACHE_STATE::USABLE) {
        return g_cached_env;
    }
    // A first build is always allowed. Replacing a stale or space-mode environment needs the
    // vel_netlist_casual_lazy_rebuild switch.
    VEL_CHECK_MSG(is_casual_rebuild_allowed() || state == CACHE_STATE::ABSENT,
                  "Failed at lazy rebuilding VEL Netlist cache. The program have hit some disallowed use cases. "
                  "Namely, you have allowed the previous netlist cache to live past its validity duration and it has "
                  "become stale. Or, you are about to override the existing cache with a different mode. Neither would "
                  "be making the best use of the memory space. Please configure the netlist cache lifetime with "
                  "VEL_NETLIST_KEEP_ALIVE properly.");
    return create_inst(tdb_netlist, timestamp, mode);
}

VEL_NETLIST_ENV* VEL_NETLIST_ENV_MANAGER::create_inst(const TDB_NETLIST* tdb_netlist, int timestamp,
                                                      VEL_NETLIST_MODE mode)
{
    VEL_PROFILE("VEL_NETLIST_ENV_MANAGER::create_inst", VEL_PHASE, VEL_NETLIST_CATEGORY);
    VEL_LOG("Building VEL Netlist cache!!!");
    VEL_CHECK(tdb_netlist);

    // First, so that the old and the new never exist together, and the new one can reuse the blocks.
    delete_cached_env();
    // If the constructor throws, the pointer is still null and the next get_inst finds the cache
    // absent.
    g_cached_env = new VEL_NETLIST_ENV(tdb_netlist, mode);
    g_cached_timestamp = timestamp;
    return g_cached_env;
}

// A keep-alive's destructor gets here, so neither the profiler nor the log may keep the environment from going.
void VEL_NETLIST_ENV_MANAGER::unload() noexcept
{
    // Declared outside the lambda, so that the profiled scope also covers discard.
    std::optional<GEN_PROFILER> scope;
    vel_best_effort([&] {
        scope.emplace(VEL_MODULE_NAME, "VEL_NETLIST_ENV_MANAGER::unload", VEL_PHASE, VEL_NETLIST_CATEGORY);
        VEL_LOG("Unloading VEL Netlist cache!!!");
    });
    discard();
}

// The idle blocks were sized for this netlist, so they go with it.
void VEL_NETLIST_ENV_MANAGER::discard() noexcept
{
    // During a call the environment may be in use, so the request is ignored and not remembered
    // for later.
    if (!g_is_call_in_progress) {
        delete_cached_env();
        VEL_TABLE_MEMORY::release_idle_blocks();
    }
}
