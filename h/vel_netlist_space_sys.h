// The netlist of space mode: the host's own, read in place. Its ids are the host's, so they have holes.
// vel_netlist_sys.h describes the operations, which both modes share.
#pragma once

#include "tdb_edge_compound_iter_sys.h"
#include "vel_types_sys.h"

// Those edges of a host list that are in the netlist. FAR_END is the end that the list's node is not at.
template <class LIST, int TDB_EDGE::*FAR_END>
class VEL_FILTERED_EDGES {
public:
    // Skipping at once means that a new iterator stands either on an edge of the netlist or at the
    // end, which operator* relies on.
    explicit VEL_FILTERED_EDGES(TDB_EDGE_ITER first) : m_list(first) { skip_outsiders(); }

    VEL_EDGE_ID operator*() const { return VEL_EDGE_ID::narrow((*m_list).m_id); }

    // Must not be called at the end, since it steps before it looks.
    void operator++()
    {
        ++m_list;
        skip_outsiders();
    }

    bool operator==(std::default_sentinel_t end) const { return m_list == end; }

    // A copy at the current position, so a loop over a half-used iterator covers only the edges
    // that are left.
    VEL_FILTERED_EDGES begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

private:
    void skip_outsiders()
    {
        // The end test has to come first, as there is no edge to read there. Only the far node is
        // looked up, because the near one is the list's own. With edges 4, 7 and 9, where the far
        // node of 7 has no record, a walk yields 4 and 9.
        while (m_list != end() &&
               !(tdb_is_netlist_edge(&*m_list) && tdb_get_node_record(m_list.get_netlist(), (*m_list).*FAR_END))) {
            ++m_list;
        }
    }

    LIST m_list;
};

template <>
class VEL_NETLIST<VEL_NETLIST_MODE::SPACE> {
public:
    using FANIN_EDGES = VEL_FILTERED_EDGES<TDB_FANIN_LIST, &TDB_EDGE::m_src_node_id>;
    using FANOUT_EDGES = VEL_FILTERED_EDGES<TDB_FANOUT_LIST, &TDB_EDGE::m_dst_node_id>;

    // Builds nothing and accepts null, which get_tdb_netlist catches at the first use.
    explicit VEL_NETLIST(const TDB_NETLIST* tdb_netlist) : m_tdb_netlist(tdb_netlist) {}

    const TDB_NETLIST& get_tdb_netlist() const
    {
        VEL_CHECK(m_tdb_netlist);
        return *m_tdb_netlist;
    }

    VEL_NODE_ID get_num_nodes() const { return VEL_NODE_ID::narrow(get_tdb_netlist().get_nodes().m_count); }
    VEL_EDGE_ID get_num_edges() const { return VEL_EDGE_ID::narrow(get_tdb_netlist().get_edges().m_count); }

    const TDB_NODE* get_tdb_node(VEL_NODE_ID node) const
    {
        return tdb_get_node_record(get_tdb_netlist(), static_cast<int>(node.value()));
    }

    const TDB_EDGE* get_tdb_edge(VEL_EDGE_ID edge) const
    {
        return tdb_get_edge_record(get_tdb_netlist(), static_cast<int>(edge.value()));
    }

    VEL_NODE_ID get_node_id(int tdb_node_id) const { return VEL_NODE_ID::narrow(tdb_node_id); }
    VEL_EDGE_ID get_edge_id(int tdb_edge_id) const { return VEL_EDGE_ID::narrow(tdb_edge_id); }

    // False for a hole, and for an edge that has lost the record of either end. The lookup of the
    // edge comes first and checks the netlist pointer, which the later lines then use directly.
    bool has_edge(VEL_EDGE_ID edge) const
    {
        const TDB_EDGE* record = get_tdb_edge(edge);
        return record && tdb_get_node_record(*m_tdb_netlist, record->m_src_node_id) &&
               tdb_get_node_record(*m_tdb_netlist, record->m_dst_node_id);
    }

    // A hole fails the check in get_present_edge, so ids from a plain count need has_edge first.
    VEL_NODE_ID get_src_node(VEL_EDGE_ID edge) const { return get_node_id(get_present_edge(edge).m_src_node_id); }
    VEL_NODE_ID get_dst_node(VEL_EDGE_ID edge) const { return get_node_id(get_present_edge(edge).m_dst_node_id); }

    void prefetch_edge(VEL_EDGE_ID edge) const
    {
        __builtin_prefetch(m_tdb_netlist->get_edges().find_slot(static_cast<int>(edge.value())));
    }

    bool is_keeper_node(VEL_NODE_ID node) const { return tdb_node_has_any(get_tdb_node(node), TDB_KEEPER_FLAGS); }

    void prefetch_node(VEL_NODE_ID node) const
    {
        __builtin_prefetch(m_tdb_netlist->get_nodes().find_slot(static_cast<int>(node.value())));
    }

    // Has to read the node's own record to find its edges, so it helps most if prefetch_node was
    // called for the node some time before.
    void prefetch_edges_of(VEL_NODE_ID node) const
    {
        if (const TDB_NODE* record = get_tdb_node(node)) {
            const TDB_PAGE_TABLE<TDB_EDGE>& edges = m_tdb_netlist->get_edges();
            __builtin_prefetch(edges.find_slot(record->m_fanin.m_first_edge_id));
            __builtin_prefetch(edges.find_slot(record->m_fanout.m_first_edge_id));
        }
    }

    // A hole gives an empty range and not an error, so callers can loop without a test.
    FANIN_EDGES get_fanin_edges(VEL_NODE_ID node) const
    {
        const TDB_NODE* record = get_tdb_node(node);
        return FANIN_EDGES(record ? record->m_fanin.begin_all_lite(m_tdb_netlist)
                                  : TDB_FANIN_EDGE_GROUP::end_all_lite());
    }

    FANOUT_EDGES get_fanout_edges(VEL_NODE_ID node) const
    {
        const TDB_NODE* record = get_tdb_node(node);
        return FANOUT_EDGES(record ? record->m_fanout.begin_lite(m_tdb_netlist) : TDB_FANOUT_EDGE_GROUP::end_lite());
    }

private:
    const TDB_EDGE& get_present_edge(VEL_EDGE_ID edge) const
    {
        const TDB_EDGE* tdb_edge = get_tdb_edge(edge);
        VEL_CHECK(tdb_edge);
        return *tdb_edge;
    }

    // Not owned. Records are read through it at each call, so it must outlive this object and the
    // iterators made from it.
    const TDB_NETLIST* m_tdb_netlist;
};
