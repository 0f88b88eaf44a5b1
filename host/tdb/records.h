// The stand-in host's shorthand for reading a netlist. It relies on the rules of netlist_rules.h.
#pragma once

#include "tdb/netlist_store.h"
#include "tdb_edge_compound_iter_sys.h"

inline bool tdb_is_input(const TDB_NODE& node)
{
    return tdb_node_has_any(&node, TDB_NODE_IS_INPUT);
}

inline bool tdb_is_register(const TDB_NODE& node)
{
    return tdb_node_has_any(&node, TDB_NODE_IS_REGISTER);
}

inline bool tdb_is_output(const TDB_NODE& node)
{
    return tdb_node_has_any(&node, TDB_NODE_IS_OUTPUT);
}

inline bool tdb_is_logic(const TDB_NODE& node)
{
    return !tdb_node_has_any(&node, TDB_KEEPER_FLAGS);
}

inline bool tdb_triggers_on_fall(const TDB_NODE& node)
{
    return tdb_node_has_any(&node, TDB_NODE_TRIGGERS_ON_FALL);
}

// Calls `visit(record)` for those that are present, in ascending id.
template <class RECORD, class VISIT>
void tdb_for_each(const TDB_PAGE_TABLE<RECORD>& table, const VISIT& visit)
{
    for (int id = 0; id < table.m_count; ++id) {
        if (const RECORD* record = table.find(id)) {
            visit(*record);
        }
    }
}

// Calls `visit(edge, dst)` for each enabled edge that leaves the node.
template <class VISIT>
void tdb_for_each_fanout(const TDB_NODE& node, const VISIT& visit)
{
    for (const TDB_EDGE& edge : TDB_FANOUT_LIST(node.begin_fanout())) {
        if (tdb_is_netlist_edge(&edge)) {
            visit(edge, *edge.get_dst_node());
        }
    }
}
