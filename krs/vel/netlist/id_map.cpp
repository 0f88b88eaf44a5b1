// The numbering of the speed netlist.
#include "netlist/netlist_dumps.h"
#include "vel_netlist_speed_sys.h"
#include "vel_utils.h"

#include <boost/container/small_vector.hpp>

namespace {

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

VEL_TDB_NETLIST_ID_MAP_SPEED::VEL_TDB_NETLIST_ID_MAP_SPEED(const TDB_NETLIST& tdb_netlist)
{
    VEL_PROFILE("VEL_TDB_NETLIST_ID_MAP_SPEED Constructor", VEL_STEP);
    const int tdb_node_count = tdb_netlist.get_nodes().m_count;
    const int tdb_edge_count = tdb_netlist.get_edges().m_count;
    VEL_LOG("TDB_NETLIST Size: %d Nodes, %d Edges", tdb_node_count, tdb_edge_count);

    m_tdb_edge_to_edge.resize(vel_narrow<unsigned>(tdb_edge_count));
    m_tdb_node_to_node.resize(vel_narrow<unsigned>(tdb_node_count));
    m_edge_to_tdb_edge.container().reserve(m_tdb_edge_to_edge.size());
    m_node_to_tdb_node.container().reserve(m_tdb_node_to_node.size());

    // The inputs first, and then the other keepers.
    for (const bool is_input_pass : {true, false}) {
        for (int id = 0; id < tdb_node_count; ++id) {
            const TDB_NODE* node = tdb_get_node_record(tdb_netlist, id);
            if (tdb_node_has_any(node, TDB_KEEPER_FLAGS) &&
                tdb_node_has_any(node, TDB_NODE_IS_INPUT) == is_input_pass) {
                number_from_start_node(tdb_netlist, node);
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

void VEL_TDB_NETLIST_ID_MAP_SPEED::number_from_start_node(const TDB_NETLIST& tdb_netlist, const TDB_NODE* start_node)
{
    VEL_CHECK(start_node);
    boost::container::small_vector<TDB_EDGE_COMPOUND_ITER, 16> stack;
    const auto enter = [&](const TDB_NODE* node) {
        stack.emplace_back(tdb_netlist, *node, TDB_EDGE_LIST_MASK::ALL_FANOUT);
        assign_node_id(node);
    };

    enter(start_node);
    while (!stack.empty()) {
        TDB_EDGE_COMPOUND_ITER& fanout = stack.back();
        if (fanout == fanout.end()) {
            stack.pop_back();
            continue;
        }
        const TDB_EDGE* edge = tdb_get_edge_record(tdb_netlist, *fanout);
        ++fanout;
        const TDB_NODE* sink = tdb_is_netlist_edge(edge) ? edge->get_dst_node() : nullptr;
        if (!sink) {
            continue;
        }
        assign_edge_id(*edge);
        if (!vel_at(m_tdb_node_to_node, sink->m_id).is_valid() && !tdb_node_has_any(sink, TDB_KEEPER_FLAGS)) {
            enter(sink);
        }
    }
}

void VEL_TDB_NETLIST_ID_MAP_SPEED::assign_node_id(const TDB_NODE* node)
{
    VEL_CHECK(node);
    VEL_NODE_ID& id = vel_at(m_tdb_node_to_node, node->m_id);
    VEL_CHECK_MSG(!id.is_valid(), "Can't assign a TDB_NODE with two different IDs");
    id = m_node_to_tdb_node.size();
    m_node_to_tdb_node.push_back(node);
}

void VEL_TDB_NETLIST_ID_MAP_SPEED::assign_edge_id(const TDB_EDGE& edge)
{
    VEL_EDGE_ID& id = vel_at(m_tdb_edge_to_edge, edge.m_id);
    VEL_CHECK_MSG(!id.is_valid(), "Can't assign a TDB_EDGE with two different IDs");
    id = m_edge_to_tdb_edge.size();
    m_edge_to_tdb_edge.push_back(&edge);
}

void VEL_TDB_NETLIST_ID_MAP_SPEED::dump() const
{
    dump_id_map("vel_netlist_edge_id_mapping_", m_tdb_edge_to_edge);
    dump_id_map("vel_netlist_node_id_mapping_", m_tdb_node_to_node);
}
