// The edge chains and edge ends of the speed netlist.
#include "netlist/netlist_dumps.h"
#include "vel_memory_sys.h"
#include "vel_netlist_speed_sys.h"
#include "vel_utils.h"

namespace {

using HEADS = VEL_ID_VEC<VEL_NODE_ID, VEL_EDGE_ID>;

// Chains the edges of one side of one node in the order given. An edge is on that side of no other node, so the chains
// of different nodes can be built at once.
class CHAIN_BUILDER {
public:
    // Both vectors must already have their full size, since the builder keeps references into
    // them.
    CHAIN_BUILDER(HEADS& head_vec, VEL_EDGE_CHAIN::LINKS& next_vec, VEL_NODE_ID node)
        : m_head(head_vec[node]), m_next_vec(next_vec)
    {}

    // Passes over an edge that the numbering left out.
    void append(VEL_EDGE_ID edge)
    {
        // m_previous stays as it was, so the chain closes over the gap: 4, an invalid edge, then 9
        // links 4 straight to 9.
        if (!edge.is_valid()) {
            return;
        }
        const bool is_first = !m_previous.is_valid();
        // Edges 4, 7 and 9 set the head to 4, the link of 4 to 7 and the link of 7 to 9. The link
        // of 9 stays invalid, which ends the chain.
        VEL_EDGE_ID& link = is_first ? m_head : m_next_vec.at(m_previous);
        // Each link is written once, so it must still be invalid here. This relies on the head and
        // link vectors starting out with invalid ids.
        VEL_CHECK_MSG(!link.is_valid(),
                      is_first ? "!head_vec[head_inode].is_valid()" : "!next_vec.at(prev_iedge).is_valid()");
        link = m_previous = edge;
    }

private:
    VEL_EDGE_ID& m_head;
    VEL_EDGE_CHAIN::LINKS& m_next_vec;
    // Invalid until the first edge is appended, which is how append knows to write the head.
    VEL_EDGE_ID m_previous;
};

// Writes one row for each node, with its edges in chain order. A node without edges still gets a
// row with just its own id.
void dump_chains(const char* prefix, const HEADS& heads, const VEL_EDGE_CHAIN::LINKS& links)
{
    kovrel_ofstream out(vel_netlist_dump_name(prefix));
    for (const VEL_NODE_ID node : heads.ids()) {
        out << node;
        for (const VEL_EDGE_ID edge : VEL_EDGE_CHAIN(links, heads[node])) {
            out << '\t' << edge;
        }
        out << '\n';
    }
}

} // namespace

VEL_NETLIST_ADJACENCY_LIST::VEL_NETLIST_ADJACENCY_LIST(const TDB_NETLIST& tdb_netlist,
                                                       const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map)
{
    VEL_PROFILE("VEL_NETLIST_ADJACENCY_LIST constructor", VEL_STEP);
    const VEL_NODE_ID num_nodes = id_map.m_node_to_tdb_node.size();
    const VEL_EDGE_ID num_edges = id_map.m_edge_to_tdb_edge.size();

    // All four vectors are sized before the parallel loop, because the builders write into them by
    // index and hold references to their elements.
    m_first_fanin_edge = vel_make_large_vec<VEL_EDGE_ID>(num_nodes);
    m_next_fanin_edge = vel_make_large_vec<VEL_EDGE_ID>(num_edges);
    m_first_fanout_edge = vel_make_large_vec<VEL_EDGE_ID>(num_nodes);
    m_next_fanout_edge = vel_make_large_vec<VEL_EDGE_ID>(num_edges);
    vel_parallel_for(num_nodes, [&](VEL_NODE_ID node) { build_node_lists(tdb_netlist, id_map, node); });

    m_edge_src_dst = vel_make_large_vec<std::pair<VEL_NODE_ID, VEL_NODE_ID>>(num_edges);
    vel_parallel_for(num_edges, [&](VEL_EDGE_ID edge) {
        const TDB_EDGE* tdb_edge = id_map.m_edge_to_tdb_edge[edge];
        VEL_CHECK(tdb_edge);
        // The host edge names its ends by host node ids, so both are translated into this
        // netlist's ids.
        m_edge_src_dst[edge] = {vel_at(id_map.m_tdb_node_to_node, tdb_edge->m_src_node_id),
                                vel_at(id_map.m_tdb_node_to_node, tdb_edge->m_dst_node_id)};
    });

    // Comes last, since the dump reads the chains and the edge ends.
    if (vel_netlist_dump_is_on()) {
        dump();
    }
}

void VEL_NETLIST_ADJACENCY_LIST::build_node_lists(const TDB_NETLIST& tdb_netlist,
                                                  const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map, VEL_NODE_ID node)
{
    const TDB_NODE* tdb_node = id_map.m_node_to_tdb_node[node];
    VEL_CHECK(tdb_node);

    CHAIN_BUILDER fanin(m_first_fanin_edge, m_next_fanin_edge, node);
    for (const int tdb_id : TDB_EDGE_COMPOUND_ITER(tdb_netlist, *tdb_node, TDB_EDGE_LIST_MASK::ALL_FANIN)) {
        // The map gives an invalid id for an edge that was left out, and append skips it.
        fanin.append(id_map.m_tdb_edge_to_edge[tdb_id]);
    }

    CHAIN_BUILDER fanout(m_first_fanout_edge, m_next_fanout_edge, node);
    for (const TDB_EDGE& tdb_edge : TDB_FANOUT_LIST(tdb_node->begin_fanout())) {
        // Tested before the lookup, because TDB_NO_ID is no index into the map.
        if (tdb_edge.m_id != TDB_NO_ID) {
            fanout.append(id_map.m_tdb_edge_to_edge[tdb_edge.m_id]);
        }
    }
}

void VEL_NETLIST_ADJACENCY_LIST::dump() const
{
    kovrel_ofstream connectivity(vel_netlist_dump_name("vel_netlist_edge_connectivity_"));
    for (const VEL_EDGE_ID edge : m_edge_src_dst.ids()) {
        vel_write_row(connectivity, edge, m_edge_src_dst[edge].first, m_edge_src_dst[edge].second);
    }
    // Closed here so that the file is complete before the chain files are opened.
    connectivity.close();

    dump_chains("vel_netlist_node_fanin_", m_first_fanin_edge, m_next_fanin_edge);
    dump_chains("vel_netlist_node_fanout_", m_first_fanout_edge, m_next_fanout_edge);
}
