// Propagates per-node values across the netlist, in parallel and without locks: over the subtrees of a partition,
// lower levels before those that depend on them, and within each subtree depth-first. The traversal owns the order and
// the threading, and a visitor the rule.
//
// A visitor has these operations, all const, which many threads call at once:
//
//   accept_root(node)                  whether to walk that subtree at all
//   follow_edge(edge)                  whether to cross that edge
//   make_node_data(node)               a handle to whatever the visitor keeps for the node
//   at_keeper(child)                   just before finish_child, if the child is a keeper
//   prefetch(node, edge)               a hint that their data will be needed soon
//   finish_child(parent, edge, child)  folds the child's value into the parent's; both are node data
//
// One thread makes all the finish_child calls of a parent, in the order of its edges, and by then the child's value is
// final. The exception is a keeper, whose own subtree may be walked at any time: a visitor must either never write a
// keeper's value, or never read it in a child.
#pragma once

#include "vel_netlist_sys.h"
#include "vel_parallel_sys.h"
#include "vel_partitions_sys.h"

#include <boost/container/small_vector.hpp>

// Walks one subtree after another on one thread. SIDE is the side that a node's value is computed from.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE, class VISITOR>
class VEL_SCALABLE_TRAVERSAL {
public:
    VEL_SCALABLE_TRAVERSAL(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS& partitions,
                           const VISITOR& visitor)
        : m_netlist(netlist), m_partitions(partitions), m_visitor(visitor)
    {}

    [[gnu::flatten]] void run_batch(const VEL_ROOT_BATCH& roots)
    {
        constexpr std::size_t LOOKAHEAD = 8;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            if (i + LOOKAHEAD < roots.size() && m_visitor.accept_root(roots[i + LOOKAHEAD])) {
                prefetch(roots[i + LOOKAHEAD]);
            }
            if (m_visitor.accept_root(roots[i])) {
                run(roots[i]);
            }
        }
    }

    // The root is expanded even if it is a keeper. No visit marks are needed, as only roots can be reached twice.
    void run(VEL_NODE_ID root_inode)
    {
        VEL_CHECK(root_inode.is_valid());
        FRAME top = make_frame(root_inode, VEL_EDGE_ID());
        while (top.m_edges != top.m_edges.end() || !m_parents.empty()) {
            if (top.m_edges != top.m_edges.end()) {
                take_edge(top);
            } else {
                m_visitor.finish_child(m_parents.back().m_data, top.m_edge, top.m_data);
                top = m_parents.back();
                m_parents.pop_back();
            }
        }
    }

private:
    using NODE_DATA = decltype(std::declval<const VISITOR&>().make_node_data(VEL_NODE_ID()));

    struct FRAME {
        VEL_EDGE_ID m_edge; // The one that led here.
        VEL_EDGES_ON<SIDE, MODE> m_edges;
        NODE_DATA m_data;
    };

    FRAME make_frame(VEL_NODE_ID node, VEL_EDGE_ID edge) const
    {
        return {edge, vel_edges_on<SIDE>(m_netlist, node), m_visitor.make_node_data(node)};
    }

    // Most subtrees are a root and one edge, and waiting for their memory would take longer than walking them.
    void prefetch(VEL_NODE_ID root) const
    {
        if (const auto edges = vel_edges_on<SIDE>(m_netlist, root); edges != edges.end()) {
            m_netlist.prefetch_edge(*edges);
            m_visitor.prefetch(root, *edges);
        }
    }

    // Most children are the roots of other subtrees, which are finished on the spot and never reach the stack.
    void take_edge(FRAME& top)
    {
        const VEL_EDGE_ID edge = *top.m_edges;
        ++top.m_edges;
        if (!m_visitor.follow_edge(edge)) {
            return;
        }
        const VEL_NODE_ID child = vel_far_node<SIDE>(m_netlist, edge);
        if (!m_partitions.m_root_bitset.test(child)) {
            m_parents.push_back(top);
            top = make_frame(child, edge);
            return;
        }
        const NODE_DATA boundary = m_visitor.make_node_data(child);
        if (m_netlist.is_keeper_node(child)) {
            m_visitor.at_keeper(boundary);
        }
        m_visitor.finish_child(top.m_data, edge, boundary);
    }

    const VEL_NETLIST<MODE>& m_netlist;
    const VEL_NETLIST_PARTITIONS& m_partitions;
    const VISITOR& m_visitor;
    boost::container::small_vector<FRAME, 16> m_parents;
};

// The end of each wave's loop is the only synchronisation.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE, class VISITOR>
void vel_traverse_levels(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS_BIDIR& both_partitions,
                         const VISITOR& visitor)
{
    const VEL_NETLIST_PARTITIONS& partitions = both_partitions.on(SIDE);
    for (const VEL_TRAVERSAL_WAVE& wave : partitions.m_schedule) {
        vel_parallel_for_tasks(VEL_POSITION::narrow(wave.size()), [&](VEL_POSITION batch) {
            VEL_SCALABLE_TRAVERSAL<SIDE, MODE, VISITOR>(netlist, partitions, visitor).run_batch(wave[batch.value()]);
        });
    }
}
