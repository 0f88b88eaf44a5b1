// Reading the host's netlist in place: its records, which of them count, and a node's edges.
#pragma once

#include "vel_check_sys.h"
#include "vel_host/tdb_netlist.h"

#include <cstdint>
#include <iterator>

// Nodes at which paths end.
inline constexpr std::uint32_t TDB_END_POINT_FLAGS = TDB_NODE_IS_REGISTER | TDB_NODE_IS_OUTPUT;

// Keepers: the nodes at which every walk of the engine starts and stops.
inline constexpr std::uint32_t TDB_KEEPER_FLAGS = TDB_NODE_IS_INPUT | TDB_END_POINT_FLAGS;

// Both are null for an id without a record.
inline const TDB_NODE* tdb_get_node_record(const TDB_NETLIST& netlist, int id)
{
    return netlist.get_nodes().find(id);
}

inline const TDB_EDGE* tdb_get_edge_record(const TDB_NETLIST& netlist, int id)
{
    return netlist.get_edges().find(id);
}

inline bool tdb_node_has_any(const TDB_NODE* node, std::uint32_t flags)
{
    return node && (node->m_flags & flags) != 0;
}

inline bool tdb_is_netlist_edge(const TDB_EDGE* edge)
{
    return edge && edge->m_id != TDB_NO_ID && (edge->m_flags & TDB_EDGE_IS_DISABLED) == 0 &&
           (edge->m_flags & (TDB_EDGE_IS_HIDDEN | TDB_EDGE_IS_ALWAYS_VISIBLE)) != TDB_EDGE_IS_HIDDEN;
}

// One of the host's edge lists from a given place on, unfiltered. NEXT is the link that the list is chained by.
template <int TDB_EDGE::*NEXT>
class TDB_EDGE_LIST {
public:
    explicit TDB_EDGE_LIST(TDB_EDGE_ITER first) : m_netlist(first.m_netlist) { move_to(first.m_edge_id); }

    // The record may be an absent one.
    const TDB_EDGE& operator*() const { return *m_edge; }
    void operator++() { move_to(m_edge->*NEXT); }
    bool operator==(std::default_sentinel_t) const { return m_edge == nullptr; }

    TDB_EDGE_LIST begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

    const TDB_NETLIST& get_netlist() const { return *m_netlist; }

private:
    void move_to(int id) { m_edge = id == TDB_NO_ID ? nullptr : m_netlist->get_edges().find_slot(id); }

    const TDB_NETLIST* m_netlist;
    const TDB_EDGE* m_edge = nullptr;
};

using TDB_FANIN_LIST = TDB_EDGE_LIST<&TDB_EDGE::m_next_fanin_id>;
using TDB_FANOUT_LIST = TDB_EDGE_LIST<&TDB_EDGE::m_next_fanout_id>;

enum class TDB_EDGE_LIST_MASK : unsigned {
    NONE = 0,
    DATA_FANIN = 1,
    DATA_AND_ASYNC_FANIN = 3,
    CLOCK_FANIN = 4,
    ALL_FANIN = 7,
    ALL_FANOUT = 8,
};

// The host ids of those edges of a node that a mask selects. Kinds mean something only at an end point; there the
// iteration is over the first run of edges whose kind is selected, and elsewhere over the whole fanin.
class TDB_EDGE_COMPOUND_ITER {
    using enum TDB_EDGE_LIST_MASK;

public:
    TDB_EDGE_COMPOUND_ITER(const TDB_NETLIST& netlist, const TDB_NODE& node, TDB_EDGE_LIST_MASK edge_list_mask)
        : m_netlist(&netlist), m_edge_list_mask(edge_list_mask)
    {
        if (edge_list_mask == ALL_FANOUT) {
            m_edge_id = node.m_fanout.begin_lite(&netlist).m_edge_id;
            return;
        }
        m_edge_id = node.m_fanin.begin_all_lite(&netlist).m_edge_id;
        if (!tdb_node_has_any(&node, TDB_END_POINT_FLAGS)) {
            m_edge_list_mask = ALL_FANIN;
        }
        while (record() && !is_selected(*record())) {
            m_edge_id = record()->m_next_fanin_id;
        }
    }

    int operator*() const { return m_edge_id; }

    void operator++()
    {
        m_edge_id = m_edge_list_mask == ALL_FANOUT ? record()->m_next_fanout_id : record()->m_next_fanin_id;
        if (record() && !is_selected(*record())) {
            m_edge_id = TDB_NO_ID;
        }
    }

    bool operator==(std::default_sentinel_t) const { return record() == nullptr; }

    TDB_EDGE_COMPOUND_ITER begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

private:
    const TDB_EDGE* record() const { return m_netlist->get_edges().find_slot(m_edge_id); }

    bool is_selected(const TDB_EDGE& edge) const
    {
        const TDB_EDGE_FANIN_TYPE kind = edge.get_kind();
        switch (m_edge_list_mask) {
        case NONE:
            return false;
        case DATA_FANIN:
            return kind == TDB_EDGE_FANIN_TYPE::DATA;
        case DATA_AND_ASYNC_FANIN:
            return kind == TDB_EDGE_FANIN_TYPE::DATA || kind == TDB_EDGE_FANIN_TYPE::ASYNC;
        case CLOCK_FANIN:
            return kind == TDB_EDGE_FANIN_TYPE::CLOCK;
        case ALL_FANIN:
        case ALL_FANOUT:
            return true;
        }
        VEL_FAIL("Unsupported 'edge_list_mask'");
    }

    const TDB_NETLIST* m_netlist;
    int m_edge_id = TDB_NO_ID;
    TDB_EDGE_LIST_MASK m_edge_list_mask;
};
