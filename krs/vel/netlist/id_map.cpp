// The numbering of the speed netlist.
#include "netlist/netlist_dumps.h"
#include "vel_memory_sys.h"
#include "vel_netlist_speed_sys.h"
#include "vel_utils.h"

#include <boost/container/small_vector.hpp>

namespace {

// Writes one row for each host id, in ascending order. A host id that got no number has its row
// too, so the row count is the size of the host's table and not of the speed netlist.
template <class ID>
void dump_id_map(const char* prefix, const std::vector<ID>& tdb_to_vel)
{
    kovrel_ofstream out(vel_netlist_dump_name(prefix));
    vel_write_row(out, "tdb", "vel");
    for (std::size_t tdb_id = 0; tdb_id < tdb_to_vel.size(); ++tdb_id) {
        vel_write_row(out, tdb_id, tdb_to_vel[tdb_id]);
    }
}

} // namespace

// What the walks need of the host's records, by host id. The walks are serial and would wait for every record in turn;
// this is read on all threads, and is a fifth of the size.
struct VEL_TDB_NETLIST_ID_MAP_SPEED::OUTLINE {
    // The defaults stand for a slot without a record: no flags, so it is no keeper and starts no
    // walk, and no fanout to follow.
    struct NODE {
        std::uint32_t m_flags = 0;
        int m_first_fanout_id = TDB_NO_ID;
    };

    // The link to the next edge is kept even when the sink is not, so that a walk can step over an
    // edge it does not number and still reach the rest of the list.
    struct EDGE {
        int m_sink_id = TDB_NO_ID; // None for an edge that is not to be numbered.
        int m_next_fanout_id = TDB_NO_ID;
    };

    explicit OUTLINE(const TDB_NETLIST& tdb_netlist)
        : m_tdb_netlist(tdb_netlist),
          m_nodes(vel_tabulate(VEL_POSITION::narrow(tdb_netlist.get_nodes().m_count),
                               [&](VEL_POSITION id) { return read_node(static_cast<int>(id.value())); })),
          m_edges(vel_tabulate(VEL_POSITION::narrow(tdb_netlist.get_edges().m_count),
                               [&](VEL_POSITION id) { return read_edge(static_cast<int>(id.value())); }))
    {}

    NODE read_node(int id) const
    {
        const TDB_NODE* node = tdb_get_node_record(m_tdb_netlist, id);
        return node ? NODE{node->m_flags, node->m_fanout.begin_lite(&m_tdb_netlist).m_edge_id} : NODE();
    }

    EDGE read_edge(int id) const
    {
        const TDB_EDGE* edge = m_tdb_netlist.get_edges().find_slot(id);
        const TDB_NODE* sink = tdb_is_netlist_edge(edge) ? edge->get_dst_node() : nullptr;
        return {sink ? sink->m_id : TDB_NO_ID, edge ? edge->m_next_fanout_id : TDB_NO_ID};
    }

    const NODE& node(int id) const { return vel_at(m_nodes.container(), id); }
    bool is_keeper(int id) const { return (node(id).m_flags & TDB_KEEPER_FLAGS) != 0; }
    bool is_input(int id) const { return (node(id).m_flags & TDB_NODE_IS_INPUT) != 0; }

    // Null at the end of a list.
    const EDGE* find_edge(int id) const
    {
        // An id outside the table ends the list, negative ones included.
        return id >= 0 && id < std::ssize(m_edges.container()) ? &m_edges.container()[id] : nullptr;
    }

    // Must stay declared ahead of the two tables: members are initialized in this order, and
    // filling the tables already reads the host's netlist through this reference.
    const TDB_NETLIST& m_tdb_netlist;
    VEL_ID_TABLE<VEL_POSITION, NODE> m_nodes;
    VEL_ID_TABLE<VEL_POSITION, EDGE> m_edges;
};

// The walks run one after another in the order of host ids and fanout lists, so the same host
// netlist gets the same numbers each time. A node that no keeper reaches keeps an invalid id and
// has no place in the speed netlist.
VEL_TDB_NETLIST_ID_MAP_SPEED::VEL_TDB_NETLIST_ID_MAP_SPEED(const TDB_NETLIST& tdb_netlist)
{
    VEL_PROFILE("VEL_TDB_NETLIST_ID_MAP_SPEED Constructor", VEL_STEP);
    const int tdb_node_count = tdb_netlist.get_nodes().m_count;
    const int tdb_edge_count = tdb_netlist.get_edges().m_count;
    VEL_LOG("TDB_NETLIST Size: %d Nodes, %d Edges", tdb_node_count, tdb_edge_count);

    const OUTLINE outline(tdb_netlist);
    m_tdb_edge_to_edge = std::move(vel_make_large_vec<VEL_EDGE_ID>(outline.m_edges.size()).container());
    m_tdb_node_to_node = std::move(vel_make_large_vec<VEL_NODE_ID>(outline.m_nodes.size()).container());
    // Each host id is numbered at most once, so the host's counts are enough room for both reverse
    // tables. What stays unused is given back after the walks.
    vel_reserve_large(m_edge_to_tdb_edge.container(), m_tdb_edge_to_edge.size());
    vel_reserve_large(m_node_to_tdb_node.container(), m_tdb_node_to_node.size());

    // The inputs first, and then the other keepers.
    for (const bool is_input_pass : {true, false}) {
        // With a register at host id 2 and an input at 5, the input gets number 0, the nodes first
        // reached from it come next, and the register follows in the second pass.
        for (int id = 0; id < tdb_node_count; ++id) {
            if (outline.is_keeper(id) && outline.is_input(id) == is_input_pass) {
                number_from_start_node(outline, id);
            }
        }
    }

    VEL_LOG("VEL_NETLIST_SPEED number of edges: %llu out of %d", vel_llu(m_edge_to_tdb_edge.size()), tdb_edge_count);
    VEL_LOG("VEL_NETLIST_SPEED number of nodes: %llu out of %d", vel_llu(m_node_to_tdb_node.size()), tdb_node_count);
    vel_shrink_to_fit(m_edge_to_tdb_edge.container());
    vel_shrink_to_fit(m_node_to_tdb_node.container());

    if (vel_netlist_dump_is_on()) {
        dump();
    }
}

// Numbers depth first, with a stack of its own so that a long path cannot exhaust the call stack.
// If keeper K has edges a to X and b to Y, and X has edge c to keeper R, the nodes are numbered K,
// X, Y and the edges a, c, b. R waits for its own turn as a start node.
[[gnu::flatten]] void VEL_TDB_NETLIST_ID_MAP_SPEED::number_from_start_node(const OUTLINE& outline, int tdb_start_id)
{
    const TDB_NETLIST& tdb_netlist = outline.m_tdb_netlist;
    const TDB_NODE* start_node = tdb_get_node_record(tdb_netlist, tdb_start_id);
    VEL_CHECK(start_node);
    assign_node_id(tdb_start_id, start_node);

    // For each node on the path, the next of its edges.
    boost::container::small_vector<int, 16> stack{outline.node(tdb_start_id).m_first_fanout_id};
    while (!stack.empty()) {
        const OUTLINE::EDGE* edge = outline.find_edge(stack.back());
        if (!edge) {
            stack.pop_back();
            continue;
        }
        // Moves this node on to its next edge before the sink is pushed, as the push changes what
        // `back` refers to.
        const int edge_id = std::exchange(stack.back(), edge->m_next_fanout_id);
        const int sink_id = edge->m_sink_id;
        if (sink_id == TDB_NO_ID) {
            continue;
        }
        assign_edge_id(edge_id, tdb_netlist.get_edges().find_slot(edge_id));
        // The edge has its number by now, whether or not the walk goes on through its sink. A sink
        // is numbered before its own edges are followed, so a loop without a keeper ends here, and
        // each node's fanout is walked only once.
        if (!vel_at(m_tdb_node_to_node, sink_id).is_valid() && !outline.is_keeper(sink_id)) {
            assign_node_id(sink_id, tdb_netlist.get_nodes().find_slot(sink_id));
            stack.push_back(outline.node(sink_id).m_first_fanout_id);
        }
    }
}

void VEL_TDB_NETLIST_ID_MAP_SPEED::assign_node_id(int tdb_id, const TDB_NODE* node)
{
    VEL_CHECK(node);
    VEL_NODE_ID& id = vel_at(m_tdb_node_to_node, tdb_id);
    VEL_CHECK_MSG(!id.is_valid(), "Can't assign a TDB_NODE with two different IDs");
    // The new number is the position that the push below fills, so the two tables stay inverse to
    // each other. Swapping the lines would put every number one too high.
    id = m_node_to_tdb_node.size();
    m_node_to_tdb_node.push_back(node);
}

// Takes the record without a null check: an edge comes here only if the outline has a sink for it,
// and that sink was read from the record.
void VEL_TDB_NETLIST_ID_MAP_SPEED::assign_edge_id(int tdb_id, const TDB_EDGE* edge)
{
    VEL_EDGE_ID& id = vel_at(m_tdb_edge_to_edge, tdb_id);
    VEL_CHECK_MSG(!id.is_valid(), "Can't assign a TDB_EDGE with two different IDs");
    id = m_edge_to_tdb_edge.size();
    m_edge_to_tdb_edge.push_back(edge);
}

void VEL_TDB_NETLIST_ID_MAP_SPEED::dump() const
{
    dump_id_map("vel_netlist_edge_id_mapping_", m_tdb_edge_to_edge);
    dump_id_map("vel_netlist_node_id_mapping_", m_tdb_node_to_node);
}
