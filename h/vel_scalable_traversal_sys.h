// Propagates per-node values across the netlist, in parallel and without locks: over the subtrees of a partition,
// lower levels before those that depend on them, and within each subtree depth-first.
//
// The order depends on the netlist alone, so the subtrees are walked once, and their edges are kept as a schedule. A
// traversal then only reads lists: it follows no links, and knows well ahead what memory it will need.
#pragma once

#include "vel_netlist_sys.h"
#include "vel_partitions_sys.h"
#include "vel_rounds_sys.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

// Walks one subtree after another on one thread. SIDE is the side that a node's value is computed from.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
class VEL_SCALABLE_TRAVERSAL {
public:
    VEL_SCALABLE_TRAVERSAL(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS& partitions)
        : m_netlist(netlist), m_root_bitset(partitions.m_root_bitset)
    {}

    // Appends the subtree's edges, each after those behind it. The root is expanded even if it is a keeper. Only roots
    // have several edges, so each of the root's leads into a plain chain.
    void run(VEL_NODE_ID root_inode, std::vector<VEL_EDGE_ID>& edges) const
    {
        VEL_CHECK(root_inode.is_valid());
        for (const VEL_EDGE_ID first : vel_edges_on<SIDE>(m_netlist, root_inode)) {
            const std::size_t chain_begin = edges.size();
            for (VEL_EDGE_ID edge = first; edge.is_valid(); edge = find_next_in_chain(edge)) {
                edges.push_back(edge);
            }
            std::reverse(edges.begin() + static_cast<std::ptrdiff_t>(chain_begin), edges.end());
        }
    }

private:
    // Invalid if the edge leads to a root or to a dead end.
    VEL_EDGE_ID find_next_in_chain(VEL_EDGE_ID edge) const
    {
        const VEL_NODE_ID child = vel_far_node<SIDE>(m_netlist, edge);
        if (m_root_bitset.test(child)) {
            return {};
        }
        const auto edges = vel_edges_on<SIDE>(m_netlist, child);
        return edges != edges.end() ? *edges : VEL_EDGE_ID();
    }

    const VEL_NETLIST<MODE>& m_netlist;
    const VEL_ATOMIC_BITSET<VEL_NODE_ID>& m_root_bitset;
};

// Fetches in two steps, since only an edge can tell which nodes it needs.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE, class VISITOR>
[[gnu::flatten]] void vel_traverse_batch(const VEL_NETLIST<MODE>& netlist, std::span<const VEL_EDGE_ID> edges,
                                         const VISITOR& visitor)
{
    constexpr std::size_t LOOKAHEAD = 12;
    const auto parent_of = [&](VEL_EDGE_ID edge) { return vel_far_node<vel_opposite(SIDE)>(netlist, edge); };
    const auto child_of = [&](VEL_EDGE_ID edge) { return vel_far_node<SIDE>(netlist, edge); };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (i + 2 * LOOKAHEAD < edges.size()) {
            netlist.prefetch_edge(edges[i + 2 * LOOKAHEAD]);
        }
        if (i + LOOKAHEAD < edges.size()) {
            const VEL_EDGE_ID ahead = edges[i + LOOKAHEAD];
            netlist.prefetch_node(parent_of(ahead));
            netlist.prefetch_node(child_of(ahead));
            visitor.prefetch(parent_of(ahead), ahead, child_of(ahead));
        }
        const VEL_EDGE_ID edge = edges[i];
        const auto child = visitor.make_node_data(child_of(edge));
        if (netlist.is_keeper_node(child_of(edge))) {
            visitor.at_keeper(child);
        }
        visitor.finish_child(visitor.make_node_data(parent_of(edge)), edge, child);
    }
}

// A traversal that is ready to run: its schedule, and how to work through one of its batches.
struct VEL_TRAVERSAL {
    const VEL_TRAVERSAL_SCHEDULE& m_schedule;
    std::function<void(std::size_t batch)> m_run_batch;
};

// The traversal owns the order and the threading, and a visitor the rule. It has these operations, all const, which
// many threads call at once:
//
//   make_node_data(node)               a handle to whatever the visitor keeps for the node
//   at_keeper(child)                   just before finish_child, if the child is a keeper
//   prefetch(parent, edge, child)      a hint that their data will be needed soon
//   finish_child(parent, edge, child)  folds the child's value into the parent's; both are node data
//
// One thread makes all the finish_child calls of a parent, in the order of its edges, and by then the child's value is
// final. The exception is a keeper, whose own subtree may have its turn at any time: a visitor must either never write
// a keeper's value, or never read it in a child. The end of each wave is the only synchronisation.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE, class VISITOR>
VEL_TRAVERSAL vel_traversal(const VEL_NETLIST<MODE>& netlist, const VEL_TRAVERSAL_SCHEDULE& schedule,
                            const VISITOR& visitor)
{
    return {schedule,
            [&](std::size_t batch) { vel_traverse_batch<SIDE>(netlist, schedule.get_batch(batch), visitor); }};
}

// Runs traversals side by side, each wave of every one in the same round: the threads share out the batches of all, and
// wait for each other once a wave, however many traversals there are.
inline void vel_traverse_side_by_side(std::initializer_list<VEL_TRAVERSAL> traversals)
{
    std::size_t num_waves = 0;
    for (const VEL_TRAVERSAL& traversal : traversals) {
        num_waves = std::max(num_waves, traversal.m_schedule.m_wave_ends.size());
    }
    std::vector<std::pair<const VEL_TRAVERSAL*, std::size_t>> batches; // Round by round.
    std::vector<std::size_t> round_ends;
    for (std::size_t wave = 0; wave < num_waves; ++wave) {
        for (const VEL_TRAVERSAL& traversal : traversals) {
            const std::vector<std::size_t>& wave_ends = traversal.m_schedule.m_wave_ends;
            if (wave < wave_ends.size()) {
                for (std::size_t batch = wave == 0 ? 0 : wave_ends[wave - 1]; batch < wave_ends[wave]; ++batch) {
                    batches.emplace_back(&traversal, batch);
                }
            }
        }
        round_ends.push_back(batches.size());
    }
    const auto run_batch = [&](std::size_t item) { batches[item].first->m_run_batch(batches[item].second); };
    VEL_ROUNDS::run(round_ends, std::cref(run_batch));
}

template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE, class VISITOR>
void vel_traverse_levels(const VEL_NETLIST<MODE>& netlist, const VEL_TRAVERSAL_SCHEDULE& schedule,
                         const VISITOR& visitor)
{
    vel_traverse_side_by_side({vel_traversal<SIDE>(netlist, schedule, visitor)});
}
