/*
 * Hands the collector one list of edge slacks for each net-delay constraint that has edges. The
 * entry point at the bottom picks the minimum or maximum constraints, logs cookies for them and
 * for the skew constraints, then populates the non-skew ones and, on request, the skew ones. Each
 * constraint is worked on in a task of its own, which builds its list locally, so the tasks meet
 * only at the netlist, which they read, and at the collector. Host edges are translated to engine
 * edges on the way, and an edge without a valid counterpart is left out.
 */
#include "vel_net_delay_analysis.h"

#include "net_delay/sorted_cache.h"
#include "vel_utils.h"

namespace {

using EDGE_SLACKS = std::vector<VEL_EDGE_SLACK>;

bool is_dump_on()
{
    VEL_RETURN_CACHED_SWITCH("vel_dump_sta_net_delay_mgr", false);
}

void report_constraints(VEL_NET_DELAY_LIST constraints, VEL_NET_DELAY_LIST skew_constraints)
{
    const NET_DELAY_SORTED_CACHE cache(constraints, skew_constraints);
    const std::uint32_t cookie = cache.compute_cookie_for_net_delay();
    const std::uint32_t skew_cookie = cache.compute_cookie_for_net_delay_skew();
    VEL_LOG("STA net delay cookie is %u", cookie);
    VEL_LOG("STA net delay Skew cookie is %u", skew_cookie);
    if (is_dump_on()) {
        cache.dump();
    }
}

STA_SAFE_TIME get_required_delay(const STA_NET_DELAY& constraint)
{
    const STA_SAFE_TIME required_time(constraint.get_required_delay());
    VEL_CHECK(required_time.is_strictly_legal());
    return required_time;
}

STA_SAFE_TIME find_longest_path_delay(const STA_NET_DELAY& constraint)
{
    STA_SAFE_TIME longest_path_delay;
    for (const STA_NET_DELAY_PATH* path : vel_paths_of(constraint)) {
        VEL_CHECK(path);
        raise_to(longest_path_delay, STA_SAFE_TIME(path->get_max_delay()));
    }
    // A constraint without paths leaves the maximum unset and stops here.
    VEL_CHECK(longest_path_delay.is_strictly_legal());
    return longest_path_delay;
}

template <VEL_NETLIST_MODE MODE>
EDGE_SLACKS collect_net_delay_edge_slacks(const VEL_NETLIST<MODE>& netlist, const STA_NET_DELAY& constraint)
{
    EDGE_SLACKS slacks;
    slacks.reserve(constraint.get_number_of_edges());
    for (const auto& [tdb_edge, slack] : vel_edge_slacks_of(constraint)) {
        const VEL_EDGE_ID edge = vel_find_edge(netlist, tdb_edge);
        // The list can end up shorter than the reserved size, as an edge unknown to the netlist or
        // a slack that is not strictly legal is passed over without an error.
        if (edge.is_valid() && STA_SAFE_TIME(slack).is_strictly_legal()) {
            slacks.emplace_back(edge, slack);
        }
    }
    return slacks;
}

// Each edge gets the smallest slack of the paths through it.
template <VEL_NETLIST_MODE MODE>
EDGE_SLACKS collect_net_delay_skew_edge_slacks(const VEL_NETLIST<MODE>& netlist, const STA_NET_DELAY& constraint,
                                               VEL_LPSP_TYPE lpsp, STA_SAFE_TIME longest_path_delay)
{
    ZTL_HASH_LITE<VEL_EDGE_ID, STA_SAFE_TIME> slack_per_edge;
    for (const STA_NET_DELAY_PATH* path : vel_paths_of(constraint)) {
        const STA_SAFE_TIME path_delay(path->get_min_delay());
        VEL_CHECK(path_delay.is_strictly_legal());
        // The reference is the longest maximum delay, while each path counts with its minimum
        // delay. With 100 as the longest and 70 for this path, a hold run gives 70 - 100 = -30 and
        // a setup run 100 - 70 = 30.
        const STA_SAFE_TIME islack =
            lpsp == VEL_LPSP_TYPE::SP ? path_delay - longest_path_delay : longest_path_delay - path_delay;
        VEL_CHECK(islack.is_strictly_legal());

        for (const TDB_EDGE* edge : vel_edges_of(*path)) {
            VEL_CHECK(edge);
            if (const VEL_EDGE_ID id = vel_find_edge(netlist, edge); id.is_valid()) {
                // A new entry starts unset and takes the first slack as it is. Later paths can
                // only lower it, so an edge on paths with slacks 30 and 10 ends at 10.
                lower_to(slack_per_edge[id], islack);
            }
        }
    }
    return {slack_per_edge.begin(), slack_per_edge.end()};
}

template <VEL_NETLIST_MODE MODE>
void populate_net_delay_range(const VEL_NETLIST<MODE>& netlist, VEL_NET_DELAY_LIST constraints, VEL_LPSP_TYPE lpsp,
                              VEL_NET_DELAY_KIND kind, VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    const bool is_skew = kind == VEL_NET_DELAY_KIND::SKEW;
    VEL_PROFILE(is_skew ? "populate_net_delay_range (Skew)" : "populate_net_delay_range (Non-Skew)", VEL_PHASE);
    vel_parallel_for_tasks(VEL_NET_DELAY_ID::narrow(constraints.size()), [&](VEL_NET_DELAY_ID id) {
        // The id is the position in the list, and skipped entries do not close the gap: if the
        // second of three is null, the collector sees ids 0 and 2.
        const STA_NET_DELAY* constraint = constraints[id.value()];
        if (!constraint || constraint->get_number_of_edges() <= 0) {
            return;
        }
        // For skew, the longest path delay stands in for the required delay, both in the slack
        // calculation and in what the collector receives.
        const STA_SAFE_TIME required = is_skew ? find_longest_path_delay(*constraint) : get_required_delay(*constraint);
        const EDGE_SLACKS slacks = is_skew ? collect_net_delay_skew_edge_slacks(netlist, *constraint, lpsp, required)
                                           : collect_net_delay_edge_slacks(netlist, *constraint);
        // Skew and non-skew lists are both numbered from 0, so the id identifies a constraint only
        // together with its kind.
        collector.add_net_delay_slacks(required, id, lpsp, kind, slacks);
    });
}

} // namespace

template <VEL_NETLIST_MODE MODE>
void vel_run_net_delay_analysis(const VEL_NETLIST<MODE>& netlist, VEL_LPSP_TYPE lpsp, bool do_skew,
                                VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    VEL_PROFILE("vel_run_net_delay_analysis", VEL_PHASE);
    const bool is_min = lpsp == VEL_LPSP_TYPE::SP;
    // The lists below are made from this manager's iterators, so keep it in scope until the last
    // populate call returns.
    const STA_NET_DELAY_MGR mgr(!is_min, is_min, {sta_get_current_tdb_corner()});
    const VEL_NET_DELAY_LIST constraints = is_min ? VEL_NET_DELAY_LIST(mgr.begin_min(), mgr.end_min())
                                                  : VEL_NET_DELAY_LIST(mgr.begin_max(), mgr.end_max());
    const VEL_NET_DELAY_LIST skew_constraints(mgr.begin_skew(), mgr.end_skew());

    // The skew cookie is logged even when do_skew is false.
    report_constraints(constraints, skew_constraints);
    populate_net_delay_range(netlist, constraints, lpsp, VEL_NET_DELAY_KIND::NON_SKEW, collector);
    if (do_skew) {
        populate_net_delay_range(netlist, skew_constraints, lpsp, VEL_NET_DELAY_KIND::SKEW, collector);
    }
}

VEL_INSTANTIATE_PER_MODE(vel_run_net_delay_analysis);
