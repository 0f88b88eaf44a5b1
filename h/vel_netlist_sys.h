// The engine's netlist in either mode. An algorithm is written once, as a template over the mode, with these
// operations:
//
//   get_num_nodes, get_num_edges       the first id beyond the last
//   get_tdb_node, get_tdb_edge         the host's record, or null for a hole in the ids
//   get_node_id, get_edge_id           from a host id; invalid for what the speed numbering left out
//   has_edge                           whether an id stands for an edge with two ends
//   get_src_node, get_dst_node         the ends of an edge
//   prefetch_edge                      a hint that they will be asked for soon
//   is_keeper_node                     whether paths start and end at the node
//   prefetch_node                      a hint that it will be asked soon
//   get_fanin_edges, get_fanout_edges  in the host's order, without the edges that the host has switched off
//   prefetch_edges_of                  a hint that a node's edges will be asked for soon
//
// A netlist never changes once it is built, and any number of threads may read it.
#pragma once

#include "vel_netlist_space_sys.h"
#include "vel_netlist_speed_sys.h"

#include <boost/variant/apply_visitor.hpp>
#include <boost/variant/variant.hpp>

#include <memory>

// The index of the alternative is the value of the mode.
using VEL_NETLIST_VARIANT = boost::variant<std::unique_ptr<VEL_SPEED_NETLIST>, std::unique_ptr<VEL_SPACE_NETLIST>>;

// Returns `algorithm(netlist)` for whichever netlist the variant holds.
template <class ALGORITHM>
auto vel_visit_netlist(const VEL_NETLIST_VARIANT& variant, const ALGORITHM& algorithm)
{
    return boost::apply_visitor([&](const auto& owner) { return algorithm(std::as_const(*owner)); }, variant);
}

// The side of a node that a walk leaves it by.
enum class VEL_SIDE { FANIN, FANOUT };

constexpr VEL_SIDE vel_opposite(VEL_SIDE side)
{
    return side == VEL_SIDE::FANIN ? VEL_SIDE::FANOUT : VEL_SIDE::FANIN;
}

// The sequence is its own iterator, so a walk can keep it in a frame and resume it.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
auto vel_edges_on(const VEL_NETLIST<MODE>& netlist, VEL_NODE_ID node)
{
    if constexpr (SIDE == VEL_SIDE::FANIN) {
        return netlist.get_fanin_edges(node);
    } else {
        return netlist.get_fanout_edges(node);
    }
}

template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
using VEL_EDGES_ON = decltype(vel_edges_on<SIDE>(std::declval<const VEL_NETLIST<MODE>&>(), VEL_NODE_ID()));

template <class EDGES>
bool vel_has_several(EDGES edges)
{
    if (edges != edges.end()) {
        ++edges;
    }
    return edges != edges.end();
}

// The node that such an edge leads to.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
VEL_NODE_ID vel_far_node(const VEL_NETLIST<MODE>& netlist, VEL_EDGE_ID edge)
{
    return SIDE == VEL_SIDE::FANIN ? netlist.get_src_node(edge) : netlist.get_dst_node(edge);
}

// The host's id of a node or an edge that has a record.
template <VEL_NETLIST_MODE MODE>
int vel_host_id(const VEL_NETLIST<MODE>& netlist, VEL_NODE_ID node)
{
    const TDB_NODE* tdb_node = netlist.get_tdb_node(node);
    VEL_CHECK(tdb_node);
    return tdb_node->m_id;
}

template <VEL_NETLIST_MODE MODE>
int vel_host_id(const VEL_NETLIST<MODE>& netlist, VEL_EDGE_ID edge)
{
    const TDB_EDGE* tdb_edge = netlist.get_tdb_edge(edge);
    VEL_CHECK(tdb_edge);
    return tdb_edge->m_id;
}

// The id of an edge that the host names by its record. Invalid if there is no record, or the netlist has no such edge.
template <VEL_NETLIST_MODE MODE>
VEL_EDGE_ID vel_find_edge(const VEL_NETLIST<MODE>& netlist, const TDB_EDGE* tdb_edge)
{
    if (!tdb_edge) {
        return {};
    }
    const VEL_EDGE_ID edge = netlist.get_edge_id(tdb_edge->m_id);
    return netlist.has_edge(edge) ? edge : VEL_EDGE_ID();
}
