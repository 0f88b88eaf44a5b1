/*
 * Finds the edges and nodes that carry clocks, as bitsets, and turns those bitsets into id lists
 * and filtered traversal schedules. The edge set comes first, from walks that start at the clock
 * edges into end points and run backwards to the nearest keepers; the node set is then derived
 * from it. The parallel passes meet in atomic bitsets, so overlapping walks need no lock. The
 * schedules are built from a finished network, which has to come from the same netlist, since its
 * bits are looked up by that netlist's ids.
 */
#include "vel_clock_network.h"

#include "partitioner/schedule.h"
#include "vel_host/sta_clocks.h"
#include "vel_parallel_sys.h"
#include "vel_utils.h"

#include <boost/container/small_vector.hpp>

#include <atomic>

namespace {

using NODE_BITS = VEL_ATOMIC_BITSET<VEL_NODE_ID>;
using EDGE_BITS = VEL_ATOMIC_BITSET<VEL_EDGE_ID>;

// Shared by the whole process, so that each dump gets a number of its own and does not overwrite
// the files of an earlier one.
std::atomic<int> g_dump_count;

bool is_dump_on()
{
    VEL_RETURN_CACHED_SWITCH("vel_clock_network_debug", false);
}

template <VEL_NETLIST_MODE MODE>
NODE_BITS find_clk_sources(const VEL_NETLIST<MODE>& netlist)
{
    NODE_BITS sources(netlist.get_num_nodes());
    const auto on_clock_target = [&](int /*clock_id*/, int tdb_node_id) {
        // A clock target without a node in this netlist gives an invalid id and is skipped.
        if (const VEL_NODE_ID node = netlist.get_node_id(tdb_node_id); node.is_valid()) {
            if (node >= sources.size()) { // Space mode takes any id for a node.
                vel_throw_out_of_range("invalid vector subscript");
            }
            sources.set(node);
        }
    };
    sta_make_clock_interface().prl_iterate_over_clock_targets(on_clock_target);
    return sources;
}

// Whichever walk first meets a node takes on its fanin, so each edge is pushed once however the walks overlap.
template <VEL_NETLIST_MODE MODE>
void mark_clk_network_fanin_edges(const VEL_NETLIST<MODE>& netlist, VEL_EDGE_ID start_edge, EDGE_BITS& marked_edges,
                                  NODE_BITS& expanded_nodes)
{
    // An explicit stack keeps a long chain of clock logic from using up the call stack. Up to 64
    // waiting edges fit without a heap allocation.
    boost::container::small_vector<VEL_EDGE_ID, 64> stack{start_edge};
    while (!stack.empty()) {
        const VEL_EDGE_ID edge = stack.back();
        stack.pop_back();
        // Marked before its source is looked at, so an edge that leaves a keeper still belongs to
        // the network, although nothing behind that keeper is followed.
        marked_edges.set(edge);

        const VEL_NODE_ID src = netlist.get_src_node(edge);
        // Here set() tells whether the bit was set before. If two end points hang on one buffer,
        // the first walk to reach it sets the bit and pushes its fanin, while the second marks
        // just its own edge and stops. The same test ends a walk that runs into a loop.
        if (!netlist.is_keeper_node(src) && !expanded_nodes.set(src)) {
            for (const VEL_EDGE_ID fanin : netlist.get_fanin_edges(src)) {
                stack.push_back(fanin);
            }
        }
    }
}

// An edge that the host has switched off is no part of the clock network, in either mode.
template <VEL_NETLIST_MODE MODE>
EDGE_BITS build_clk_network_edges(const VEL_NETLIST<MODE>& netlist)
{
    constexpr TDB_EDGE_FANIN_TYPE CLOCK = TDB_EDGE_FANIN_TYPE::CLOCK;
    EDGE_BITS marked_edges(netlist.get_num_edges());
    NODE_BITS expanded_nodes(netlist.get_num_nodes());
    vel_parallel_for(netlist.get_num_nodes(), [&](VEL_NODE_ID node) {
        const TDB_NODE* tdb_node = netlist.get_tdb_node(node);
        // Walks start at end points alone. Other nodes join the network if a walk passes through
        // them.
        if (!tdb_node_has_any(tdb_node, TDB_END_POINT_FLAGS)) {
            return;
        }
        for (const TDB_EDGE& tdb_edge :
             TDB_FANIN_LIST(tdb_node->m_fanin.begin_lite(&netlist.get_tdb_netlist(), CLOCK))) {
            // The iteration begins at the clock edges, and the first edge of another kind ends it.
            // This relies on the clock edges standing together in the fanin list.
            if (tdb_edge.get_kind() != CLOCK) {
                break;
            }
            if (const VEL_EDGE_ID edge = vel_find_edge(netlist, &tdb_edge);
                edge.is_valid() && tdb_is_netlist_edge(&tdb_edge)) {
                mark_clk_network_fanin_edges(netlist, edge, marked_edges, expanded_nodes);
            }
        }
    });
    return marked_edges;
}

template <VEL_NETLIST_MODE MODE>
NODE_BITS find_ends_of_edges(const VEL_NETLIST<MODE>& netlist, const EDGE_BITS& edges)
{
    NODE_BITS ends(netlist.get_num_nodes());
    vel_parallel_for(netlist.get_num_edges(), [&](VEL_EDGE_ID edge) {
        if (edges.test(edge)) {
            // Edges with a common end may set the same bit from different threads, which the
            // atomic bitset allows.
            ends.set(netlist.get_src_node(edge));
            ends.set(netlist.get_dst_node(edge));
        }
    });
    return ends;
}

// Ids come out in ascending order, whatever order the threads set the bits in.
template <class ID>
std::vector<ID> list_members(const VEL_ATOMIC_BITSET<ID>& members)
{
    std::vector<ID> ids;
    for (const ID id : vel_ids_below(members.size())) {
        if (members.test(id)) {
            ids.push_back(id);
        }
    }
    return ids;
}

template <VEL_NETLIST_MODE MODE, class ID>
void dump_host_ids(const VEL_NETLIST<MODE>& netlist, const VEL_ATOMIC_BITSET<ID>& members, const std::string& name)
{
    std::vector<int> host_ids;
    for (const ID id : list_members(members)) {
        host_ids.push_back(vel_host_id(netlist, id));
    }
    // Sorted again because the members come in the order of netlist ids, which need not be that of
    // host ids.
    vel_parallel_sort(host_ids);

    kovrel_ofstream out(name);
    for (const int host_id : host_ids) {
        vel_write_row(out, host_id);
    }
}

// Holds a reference, so the network has to outlive the filter. Both ends of a network edge are
// network nodes, so following accepted edges does not lead out of the accepted nodes.
struct CLOCK_FILTER {
    const VEL_CLOCK_NETWORK& m_clock_network;

    bool accept_root(VEL_NODE_ID root) const { return m_clock_network.m_node_is_in_clk_network.test(root); }
    bool follow_edge(VEL_EDGE_ID edge) const { return m_clock_network.m_edge_is_in_clk_network.test(edge); }
};

} // namespace

template <VEL_NETLIST_MODE MODE>
void VEL_CLOCK_NETWORK::construct(const VEL_NETLIST<MODE>& netlist)
{
    VEL_PROFILE("VEL_CLOCK_NETWORK::construct", VEL_STEP);
    m_node_is_clk_source = find_clk_sources(netlist);
    m_edge_is_in_clk_network = build_clk_network_edges(netlist);
    VEL_CHECK(m_edge_is_in_clk_network.size() == netlist.get_num_edges());
    m_node_is_in_clk_network = find_ends_of_edges(netlist, m_edge_is_in_clk_network);
    // Comes last because the dump writes all three bitsets.
    if (is_dump_on()) {
        dump(netlist);
    }
}

template <VEL_NETLIST_MODE MODE>
void VEL_CLOCK_NETWORK::dump(const VEL_NETLIST<MODE>& netlist) const
{
    VEL_PROFILE("CLOCK_NETWORK_DEBUG", VEL_PHASE);
    // The counter is raised once per dump, so the three files share a number: the first dump ends
    // in 0.dump, the next in 1.dump.
    const std::string suffix = std::to_string(g_dump_count++) + ".dump";
    dump_host_ids(netlist, m_node_is_clk_source, "vel_clock_source_" + suffix);
    dump_host_ids(netlist, m_node_is_in_clk_network, "vel_clock_network_nodes_" + suffix);
    dump_host_ids(netlist, m_edge_is_in_clk_network, "vel_clock_network_edges_" + suffix);
}

VEL_CLOCK_NETWORK build_clock_network(const VEL_NETLIST_VARIANT& variant)
{
    VEL_CLOCK_NETWORK clock_network;
    vel_visit_netlist(variant, [&](const auto& netlist) { clock_network.construct(netlist); });
    return clock_network;
}

VEL_CLOCK_SCHEDULES build_clock_schedules(const VEL_NETLIST_VARIANT& variant,
                                          const VEL_NETLIST_PARTITIONS_BIDIR& partitions,
                                          const VEL_CLOCK_NETWORK& clock_network)
{
    using enum VEL_SIDE;
    const CLOCK_FILTER filter{clock_network};
    VEL_CLOCK_SCHEDULES schedules;
    vel_visit_netlist(variant, [&](const auto& netlist) {
        // Each task writes a different member and just reads the network, so the four can run side
        // by side.
        vel_parallel_invoke(
            [&] { schedules.m_nodes = list_members(clock_network.m_node_is_in_clk_network); },
            [&] { schedules.m_edges = list_members(clock_network.m_edge_is_in_clk_network); },
            [&] { schedules.m_fanout_schedule = vel_filter_schedule<FANOUT>(netlist, partitions.on(FANOUT), filter); },
            [&] { schedules.m_fanin_schedule = vel_filter_schedule<FANIN>(netlist, partitions.on(FANIN), filter); });
    });
    return schedules;
}
