// The keeper bits of the speed netlist.
#include "netlist/netlist_dumps.h"
#include "vel_netlist_speed_sys.h"
#include "vel_utils.h"

// Marks a node as a keeper if its host node has at least one of TDB_KEEPER_FLAGS. The bits are a
// snapshot, so later changes to the host's flags don't show here.
VEL_NETLIST_EDGE_TYPES::VEL_NETLIST_EDGE_TYPES(const TDB_NETLIST& /*tdb_netlist*/,
                                               const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map)
{
    VEL_PROFILE("VEL_NETLIST_EDGE_TYPES constructor", VEL_STEP);
    m_is_keeper.resize(id_map.m_node_to_tdb_node.size(), false);
    for (const VEL_NODE_ID node : m_is_keeper.ids()) {
        m_is_keeper[node] = tdb_node_has_any(id_map.m_node_to_tdb_node[node], TDB_KEEPER_FLAGS);
    }
    // After the loop, since the dump reads the finished bits.
    if (vel_netlist_dump_is_on()) {
        dump();
    }
}

// Out of line, so that the library exports them.
VEL_NETLIST_EDGE_TYPES::VEL_NETLIST_EDGE_TYPES(const VEL_NETLIST_EDGE_TYPES& other) = default;
VEL_NETLIST_EDGE_TYPES::VEL_NETLIST_EDGE_TYPES(VEL_NETLIST_EDGE_TYPES&& other) noexcept = default;
VEL_NETLIST_EDGE_TYPES& VEL_NETLIST_EDGE_TYPES::operator=(const VEL_NETLIST_EDGE_TYPES& other) = default;
VEL_NETLIST_EDGE_TYPES& VEL_NETLIST_EDGE_TYPES::operator=(VEL_NETLIST_EDGE_TYPES&& other) noexcept = default;
VEL_NETLIST_EDGE_TYPES::~VEL_NETLIST_EDGE_TYPES() = default;

bool VEL_NETLIST_EDGE_TYPES::tdb_check_is_clock_edge(const TDB_NETLIST& /*tdb_netlist*/,
                                                     const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map, VEL_EDGE_ID edge) const
{
    // Asks the host edge on each call instead of keeping a bit. The edge id must therefore be in
    // the map, and the host edge must still exist.
    return id_map.m_edge_to_tdb_edge[edge]->get_kind() == TDB_EDGE_FANIN_TYPE::CLOCK;
}

void VEL_NETLIST_EDGE_TYPES::dump() const
{
    kovrel_ofstream out(vel_netlist_dump_name("vel_netlist_keeper_nodes_"));
    for (const VEL_NODE_ID node : m_is_keeper.ids()) {
        // Only keepers are written, so a node missing from the file is not one.
        if (is_keeper_node(node)) {
            vel_write_row(out, node);
        }
    }
}
