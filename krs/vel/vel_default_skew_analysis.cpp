/*
 * Computes slacks on the edges of the clock network, for each clock source apart, by comparing
 * paths with the latest arrival of that clock at any keeper. Arrivals spread from the sources
 * towards the keepers, their maximum per clock becomes the target, and required times spread back
 * from the keepers. Each edge then sets the required time at its destination against the arrival
 * at its source, and the difference goes to the collector. Every pass reads the finished result of
 * the one before, so their order is fixed. Both propagations use one visitor, and a rule object
 * supplies what differs between them.
 */
#include "vel_default_skew_analysis.h"

#include "vel_scalable_traversal_sys.h"
#include "vel_utils.h"

#include <atomic>

namespace {

// Lists of (clock source, time), by ascending clock.
using VEL_CLK_TIME = VEL_MAP_ENTRY<VEL_NODE_ID, STA_SAFE_TIME>;
using CLK_TIMES = std::span<const VEL_CLK_TIME>;
using CLK_TIME_LIST = VEL_SMALL_MAP<VEL_NODE_ID, STA_SAFE_TIME>;
using VEL_NODE_CLK_TIMES = VEL_SMALL_MAP_VEC<VEL_NODE_ID, STA_SAFE_TIME, 1, VEL_NODE_ID>;

// Indexed by clock source. Unwritten outside the clock network.
using MAX_ARRIVALS = VEL_ID_TABLE<VEL_NODE_ID, STA_SAFE_TIME>;

// Keeps references to the netlist, the network and the schedules, which must outlive it. The
// delays are fetched once, as both propagations and the slack pass read them.
template <VEL_NETLIST_MODE MODE>
struct CACHED_DATA {
    CACHED_DATA(const VEL_NETLIST<MODE>& netlist, const VEL_CLOCK_NETWORK& clock_network,
                const VEL_CLOCK_SCHEDULES& schedules)
        : m_netlist(netlist), m_clock_network(clock_network), m_schedules(schedules), m_delays(netlist.get_num_edges())
    {
        VEL_PROFILE("CACHED_DATA", VEL_STEP);
        vel_parallel_for_each(schedules.m_edges, [&](VEL_EDGE_ID edge) {
            const STA_SAFE_TIME delay(netlist.get_tdb_edge(edge)->get_max_delay());
            // A delay that is not legal is kept as unset, which differs from a delay of 0.
            m_delays[edge] = delay.is_strictly_legal() ? delay : STA_SAFE_TIME();
        });
    }

    bool is_clk_source(VEL_NODE_ID node) const { return m_clock_network.m_node_is_clk_source.test(node); }
    bool is_keeper(VEL_NODE_ID node) const { return m_netlist.is_keeper_node(node); }

    const VEL_NETLIST<MODE>& m_netlist;
    const VEL_CLOCK_NETWORK& m_clock_network;
    const VEL_CLOCK_SCHEDULES& m_schedules;
    VEL_ID_TABLE<VEL_EDGE_ID, STA_SAFE_TIME> m_delays; // Unwritten outside the clock network.
};

// The clock stays as it is, so a shifted list is still in ascending order of clocks.
VEL_CLK_TIME add_delay_to_clk_time(VEL_CLK_TIME entry, STA_SAFE_TIME delay)
{
    return {entry.first, entry.second + delay};
}

CLK_TIME_LIST make_clk_arrival_from_source(VEL_NODE_ID source)
{
    CLK_TIME_LIST list;
    // Each clock starts at 0 at its own source, so an arrival is the delay gathered since that
    // source.
    list.append({source, STA_SAFE_TIME(0)});
    return list;
}

// The keeper's own arrivals only decide which clocks are listed; their times are replaced. If a
// clock reaches this keeper at 3 and its latest arrival at a keeper is 5, the entry says 5.
CLK_TIME_LIST make_clk_times_from_max_arrival(VEL_NODE_ID keeper, const VEL_NODE_CLK_TIMES& arrivals,
                                              const MAX_ARRIVALS& max_arrival_per_clock)
{
    CLK_TIME_LIST list;
    for (const auto& [clock, arrival] : arrivals[keeper]) {
        list.append({clock, max_arrival_per_clock[clock]});
    }
    return list;
}

// The two directions. Each says which nodes take times in, what a node hands on to its neighbours, and how the times
// of several edges combine. `handed_on` may return a view of `scratch`. Neither reads a keeper's own list while it is
// being built.

// A clock source starts its own clock and passes no other on; a keeper passes nothing on.
template <VEL_NETLIST_MODE MODE>
struct ARRIVAL_RULE {
    // Times are gathered from the fanin, so in finish_child the parent is the destination of the
    // edge and the child its source.
    static constexpr VEL_SIDE SIDE = VEL_SIDE::FANIN;
    static constexpr auto combine = max_if_set;

    const CACHED_DATA<MODE>& m_data;

    // The list of a source stays empty even if other clocks reach it. A keeper that is also a
    // source therefore counts as reached by no clock.
    bool takes_times(VEL_NODE_ID node) const { return !m_data.is_clk_source(node); }
    STA_SAFE_TIME shift_across(VEL_EDGE_ID edge) const { return m_data.m_delays[edge]; }

    CLK_TIMES handed_on(VEL_NODE_ID node, const VEL_NODE_CLK_TIMES& arrivals, CLK_TIME_LIST& scratch) const
    {
        // Tested before the keeper case, so that a node that is both still starts its clock.
        if (m_data.is_clk_source(node)) {
            return (scratch = make_clk_arrival_from_source(node)).entries();
        }
        return m_data.is_keeper(node) ? CLK_TIMES() : arrivals[node];
    }
};

// A keeper requires each clock that reaches it at that clock's latest arrival anywhere.
template <VEL_NETLIST_MODE MODE>
struct REQUIRED_RULE {
    // The other way round: the parent is the source of the edge and the child its destination.
    // Going back over an edge subtracts its delay, and the earliest demand wins. With fanouts that
    // require 5 over delays of 2 and 1, the parent gets 3 and 4, and keeps 3.
    static constexpr VEL_SIDE SIDE = VEL_SIDE::FANOUT;
    static constexpr auto combine = min_if_set;

    const CACHED_DATA<MODE>& m_data;
    const VEL_NODE_CLK_TIMES& m_arrivals;
    const MAX_ARRIVALS& m_max_arrival_per_clock;

    // A keeper needs no gathered list, because handed_on makes its times from the arrivals.
    bool takes_times(VEL_NODE_ID node) const { return !m_data.is_keeper(node); }
    STA_SAFE_TIME shift_across(VEL_EDGE_ID edge) const { return -m_data.m_delays[edge]; }

    CLK_TIMES handed_on(VEL_NODE_ID node, const VEL_NODE_CLK_TIMES& required, CLK_TIME_LIST& scratch) const
    {
        if (m_data.is_keeper(node)) {
            return (scratch = make_clk_times_from_max_arrival(node, m_arrivals, m_max_arrival_per_clock)).entries();
        }
        // A source hands nothing back to its fanin, so the edges into it get no slack.
        return m_data.is_clk_source(node) ? CLK_TIMES() : required[node];
    }
};

// The visitor that propagates one rule over the clock network, and nowhere else.
template <class RULE>
struct SUPERVISOR {
    const RULE& m_rule;
    VEL_NODE_CLK_TIMES& m_times;

    void run(const VEL_TRAVERSAL_SCHEDULE& schedule) const
    {
        VEL_PROFILE("SUPERVISOR::run", VEL_STEP);
        vel_traverse_levels<RULE::SIDE>(m_rule.m_data.m_netlist, schedule, *this);
    }

    // The visitor keeps its results in m_times, so the id is all the traversal has to carry for a
    // node.
    static VEL_NODE_ID make_node_data(VEL_NODE_ID node) { return node; }
    static void at_keeper(VEL_NODE_ID) {}

    void prefetch(VEL_NODE_ID parent, VEL_EDGE_ID edge, VEL_NODE_ID child) const
    {
        m_times.prefetch(parent);
        m_times.prefetch(child);
        __builtin_prefetch(&m_rule.m_data.m_delays[edge]);
    }

    // Reads the child's list and writes the parent's, so the child must be complete by then; the
    // traversal by levels provides for that. For arrivals, if the parent holds a clock at 4 and
    // the child hands it on at 3 over a delay of 2, the merge compares 4 with 5 and keeps 5.
    void finish_child(VEL_NODE_ID parent, VEL_EDGE_ID edge, VEL_NODE_ID child) const
    {
        if (m_rule.takes_times(parent)) {
            // Declared out here because the entries handed on may lie in it, and they have to last
            // until the merge is done.
            CLK_TIME_LIST scratch;
            const auto cross = [&](VEL_CLK_TIME time) {
                return add_delay_to_clk_time(time, m_rule.shift_across(edge));
            };
            m_times.edit(parent).merge(m_rule.handed_on(child, m_times, scratch), cross, RULE::combine);
        }
    }
};

template <class RULE>
VEL_NODE_CLK_TIMES propagate(const char* scope, const RULE& rule, const VEL_TRAVERSAL_SCHEDULE& schedule)
{
    VEL_PROFILE(scope, VEL_STEP);
    // There is a list for each node of the netlist, but those the schedule does not reach stay
    // empty.
    VEL_NODE_CLK_TIMES times(rule.m_data.m_netlist.get_num_nodes());
    SUPERVISOR<RULE>{rule, times}.run(schedule);
    return times;
}

template <VEL_NETLIST_MODE MODE>
VEL_NODE_CLK_TIMES compute_clk_arrival_times_to_nodes(const ARRIVAL_RULE<MODE>& rule)
{
    // The schedule has to run in the direction of the rule's SIDE: fanin here, fanout for the
    // required times.
    return propagate("compute_clk_arrival_times_to_nodes", rule, rule.m_data.m_schedules.m_fanin_schedule);
}

template <VEL_NETLIST_MODE MODE>
VEL_NODE_CLK_TIMES compute_clk_required_times_to_nodes(const REQUIRED_RULE<MODE>& rule)
{
    return propagate("compute_clk_required_times_to_nodes", rule, rule.m_data.m_schedules.m_fanout_schedule);
}

template <VEL_NETLIST_MODE MODE>
MAX_ARRIVALS find_max_arrival_time_of_every_clk(const CACHED_DATA<MODE>& data, const VEL_NODE_CLK_TIMES& arrivals)
{
    VEL_PROFILE("find_max_arrival_time_of_every_clk", VEL_STEP);
    MAX_ARRIVALS max_arrival_per_clock(arrivals.size());
    // A loop of its own, finished before the first raise. A keeper raises the entry of its clock's
    // source, which is another node's entry, so clearing in the same loop could wipe out a maximum
    // already stored. Clearing the network's nodes is enough, since a clock in a list was handed
    // on over a network edge and its source is one of them.
    vel_parallel_for_each(data.m_schedules.m_nodes, [&](VEL_NODE_ID node) { max_arrival_per_clock[node] = {}; });
    vel_parallel_for_each(data.m_schedules.m_nodes, [&](VEL_NODE_ID node) {
        if (data.is_keeper(node)) {
            for (const auto& [clock, arrival] : arrivals[node]) {
                // Many keepers can share a clock and raise its entry at the same time.
                vel_atomic_raise_to(max_arrival_per_clock[clock], arrival);
            }
        }
    });
    return max_arrival_per_clock;
}

template <VEL_NETLIST_MODE MODE>
void insert_clk_slacks_on_edge(VEL_EDGE_ID edge, const REQUIRED_RULE<MODE>& rule, const VEL_NODE_CLK_TIMES& required,
                               VEL_LPSP_TYPE lpsp, VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    const CACHED_DATA<MODE>& data = rule.m_data;
    // Two buffers, because both views are in use at once and a second call on the same buffer
    // would overwrite the first result.
    CLK_TIME_LIST src_scratch;
    CLK_TIME_LIST dst_scratch;
    // Goes through handed_on instead of reading the lists, so that a source or a keeper at either
    // end counts just as it did during propagation.
    const CLK_TIMES at_src =
        ARRIVAL_RULE<MODE>{data}.handed_on(data.m_netlist.get_src_node(edge), rule.m_arrivals, src_scratch);
    const CLK_TIMES at_dst = rule.handed_on(data.m_netlist.get_dst_node(edge), required, dst_scratch);

    for (const auto& [clock, arrival] : at_src) {
        const VEL_CLK_TIME* required_time = vel_find(at_dst, clock);
        // The clock has no required time at the destination, so there is nothing to compare.
        if (!required_time) {
            continue;
        }
        // With a required time of 5, an arrival of 1 and a delay of 2, the clock is 5 - (1 + 2) =
        // 2 early: a slack of 2 for LP and of -2 for SP. On the path with the latest arrival the
        // result is 0.
        const STA_SAFE_TIME earliness = required_time->second - (arrival + data.m_delays[edge]);
        const STA_SAFE_TIME slack = lpsp == VEL_LPSP_TYPE::LP ? earliness : -earliness;
        // A slack that is not legal is left out, so an edge can have fewer entries than clocks
        // that cross it.
        if (slack.is_strictly_legal()) {
            collector.add_default_skew_slack(clock, rule.m_max_arrival_per_clock[clock], lpsp, edge, slack);
        }
    }
}

template <VEL_NETLIST_MODE MODE>
void compute_and_insert_clk_slacks_on_edges(const REQUIRED_RULE<MODE>& rule, const VEL_NODE_CLK_TIMES& required,
                                            VEL_LPSP_TYPE lpsp, VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    if (lpsp != VEL_LPSP_TYPE::LP) {
        // insert_clk_slacks_on_edge takes whatever is not LP for SP, so another value has to be
        // stopped before the loop.
        VEL_CHECK(lpsp == VEL_LPSP_TYPE::SP);
    }
    VEL_PROFILE("compute_and_insert_clk_slacks_on_edges", VEL_STEP);
    vel_parallel_for_each(rule.m_data.m_schedules.m_edges,
                          [&](VEL_EDGE_ID edge) { insert_clk_slacks_on_edge(edge, rule, required, lpsp, collector); });
}

} // namespace

// Raises `kept` without a lock. While threads may be raising it, it must not be accessed other
// than through an atomic_ref; plain reads have to wait until the parallel loop is over.
void vel_atomic_raise_to(STA_SAFE_TIME& kept, STA_SAFE_TIME candidate)
{
    const std::atomic_ref<STA_SAFE_TIME> maximum(kept);
    STA_SAFE_TIME seen = maximum.load(std::memory_order_relaxed);
    // A failed exchange loads the current value into `seen`, and the test is made again. If 5 and
    // 4 compete to replace 3 and 5 gets in first, the thread with 4 then sees 5 and stops without
    // writing. The weak form may also fail for no reason, which costs one more round.
    while (max_if_set(seen, candidate) != seen && !maximum.compare_exchange_weak(seen, candidate)) {
    }
}

template <VEL_NETLIST_MODE MODE>
void vel_run_default_skew_analysis(const VEL_NETLIST<MODE>& netlist, const VEL_CLOCK_SCHEDULES& schedules,
                                   const VEL_CLOCK_NETWORK& clock_network, VEL_LPSP_TYPE lpsp,
                                   VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    VEL_PROFILE("vel_run_default_skew_analysis", VEL_PHASE);
    const CACHED_DATA data(netlist, clock_network, schedules);
    const VEL_NODE_CLK_TIMES arrivals = compute_clk_arrival_times_to_nodes(ARRIVAL_RULE<MODE>{data});
    const MAX_ARRIVALS max_arrival_per_clock = find_max_arrival_time_of_every_clk(data, arrivals);

    // Refers to the arrivals and the maxima, so these locals have to live until the slacks are
    // inserted.
    const REQUIRED_RULE<MODE> required_rule{data, arrivals, max_arrival_per_clock};
    const VEL_NODE_CLK_TIMES required = compute_clk_required_times_to_nodes(required_rule);
    compute_and_insert_clk_slacks_on_edges(required_rule, required, lpsp, collector);
}

// The template is defined in this source file, so the modes that other files call must be
// instantiated here.
VEL_INSTANTIATE_PER_MODE(vel_run_default_skew_analysis);
