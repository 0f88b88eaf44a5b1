// The netlist of speed mode: the part of the host's that keepers reach, renumbered densely and held in flat vectors.
// vel_netlist_sys.h describes the operations, which both modes share.
#pragma once

#include "tdb_edge_compound_iter_sys.h"
#include "vel_types_sys.h"

#include <vector>

// Numbers nodes and edges by depth-first walks along fanout edges from each keeper, so that a path's edges lie side by
// side in every table. Cookies hash the tables in this order.
class VEL_TDB_NETLIST_ID_MAP_SPEED {
public:
    explicit VEL_TDB_NETLIST_ID_MAP_SPEED(const TDB_NETLIST& tdb_netlist);

    VEL_ID_VEC<VEL_EDGE_ID, const TDB_EDGE*> m_edge_to_tdb_edge;
    std::vector<VEL_EDGE_ID> m_tdb_edge_to_edge;
    VEL_ID_VEC<VEL_NODE_ID, const TDB_NODE*> m_node_to_tdb_node;
    std::vector<VEL_NODE_ID> m_tdb_node_to_node;

private:
    struct OUTLINE;

    void number_from_start_node(const OUTLINE& outline, int tdb_start_id);
    void assign_node_id(int tdb_id, const TDB_NODE* node);
    void assign_edge_id(int tdb_id, const TDB_EDGE* edge);
    void dump() const;
};

// A node's edges as a chain through a per-edge vector.
class VEL_EDGE_CHAIN {
public:
    using LINKS = VEL_ID_VEC<VEL_EDGE_ID, VEL_EDGE_ID>;

    VEL_EDGE_CHAIN(const LINKS& next, VEL_EDGE_ID first) : m_next(&next), m_edge(first) {}

    VEL_EDGE_ID operator*() const { return m_edge; }
    void operator++() { m_edge = (*m_next)[m_edge]; }
    bool operator==(std::default_sentinel_t) const { return !m_edge.is_valid(); }

    VEL_EDGE_CHAIN begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

private:
    const LINKS* m_next;
    VEL_EDGE_ID m_edge;
};

// The chains keep the order of the host's lists, in which floats are later summed.
class VEL_NETLIST_ADJACENCY_LIST {
public:
    VEL_NETLIST_ADJACENCY_LIST(const TDB_NETLIST& tdb_netlist, const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map);

    VEL_ID_VEC<VEL_NODE_ID, VEL_EDGE_ID> m_first_fanin_edge;
    VEL_ID_VEC<VEL_NODE_ID, VEL_EDGE_ID> m_first_fanout_edge;
    VEL_EDGE_CHAIN::LINKS m_next_fanin_edge;
    VEL_EDGE_CHAIN::LINKS m_next_fanout_edge;
    VEL_ID_VEC<VEL_EDGE_ID, std::pair<VEL_NODE_ID, VEL_NODE_ID>> m_edge_src_dst;

private:
    void build_node_lists(const TDB_NETLIST& tdb_netlist, const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map, VEL_NODE_ID node);
    void dump() const;
};

class VEL_API VEL_NETLIST_EDGE_TYPES {
public:
    VEL_NETLIST_EDGE_TYPES(const TDB_NETLIST& tdb_netlist, const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map);
    VEL_NETLIST_EDGE_TYPES(const VEL_NETLIST_EDGE_TYPES& other);
    VEL_NETLIST_EDGE_TYPES(VEL_NETLIST_EDGE_TYPES&& other) noexcept;
    VEL_NETLIST_EDGE_TYPES& operator=(const VEL_NETLIST_EDGE_TYPES& other);
    VEL_NETLIST_EDGE_TYPES& operator=(VEL_NETLIST_EDGE_TYPES&& other) noexcept;
    ~VEL_NETLIST_EDGE_TYPES();

    // Inline for the engine's inner loops, and exported all the same.
    [[gnu::used]] VEL_API bool is_keeper_node(VEL_NODE_ID node) const { return m_is_keeper[node]; }

    void dump() const;

private:
    bool tdb_check_is_clock_edge(const TDB_NETLIST& tdb_netlist, const VEL_TDB_NETLIST_ID_MAP_SPEED& id_map,
                                 VEL_EDGE_ID edge) const;

    VEL_ID_VEC<VEL_NODE_ID, bool> m_is_keeper;
};

template <>
class VEL_NETLIST<VEL_NETLIST_MODE::SPEED> {
public:
    explicit VEL_NETLIST(const TDB_NETLIST* tdb_netlist)
        : m_tdb_netlist(tdb_netlist), m_id_map(*tdb_netlist), m_adjacency_list(*tdb_netlist, m_id_map),
          m_edge_types(*tdb_netlist, m_id_map)
    {}

    const TDB_NETLIST& get_tdb_netlist() const { return *m_tdb_netlist; }

    VEL_NODE_ID get_num_nodes() const { return m_id_map.m_node_to_tdb_node.size(); }
    VEL_EDGE_ID get_num_edges() const { return m_id_map.m_edge_to_tdb_edge.size(); }

    const TDB_NODE* get_tdb_node(VEL_NODE_ID node) const { return m_id_map.m_node_to_tdb_node[node]; }
    const TDB_EDGE* get_tdb_edge(VEL_EDGE_ID edge) const { return m_id_map.m_edge_to_tdb_edge[edge]; }

    VEL_NODE_ID get_node_id(int tdb_node_id) const { return vel_at(m_id_map.m_tdb_node_to_node, tdb_node_id); }

    VEL_EDGE_ID get_edge_id(int tdb_edge_id) const
    {
        return tdb_edge_id == TDB_NO_ID ? VEL_EDGE_ID() : vel_at(m_id_map.m_tdb_edge_to_edge, tdb_edge_id);
    }

    static bool has_edge(VEL_EDGE_ID edge) { return edge.is_valid(); }

    VEL_NODE_ID get_src_node(VEL_EDGE_ID edge) const { return m_adjacency_list.m_edge_src_dst[edge].first; }
    VEL_NODE_ID get_dst_node(VEL_EDGE_ID edge) const { return m_adjacency_list.m_edge_src_dst[edge].second; }

    void prefetch_edge(VEL_EDGE_ID edge) const { __builtin_prefetch(&m_adjacency_list.m_edge_src_dst[edge]); }

    bool is_keeper_node(VEL_NODE_ID node) const { return m_edge_types.is_keeper_node(node); }
    static void prefetch_node(VEL_NODE_ID) {} // The keeper bits stay in the cache.

    static void prefetch_edges_of(VEL_NODE_ID) {} // The numbering mostly puts a node's first edges near it.

    VEL_EDGE_CHAIN get_fanin_edges(VEL_NODE_ID node) const
    {
        return {m_adjacency_list.m_next_fanin_edge, m_adjacency_list.m_first_fanin_edge[node]};
    }

    VEL_EDGE_CHAIN get_fanout_edges(VEL_NODE_ID node) const
    {
        return {m_adjacency_list.m_next_fanout_edge, m_adjacency_list.m_first_fanout_edge[node]};
    }

    // A host that is handed the netlist may read these too.
    const TDB_NETLIST* m_tdb_netlist;
    VEL_TDB_NETLIST_ID_MAP_SPEED m_id_map;
    VEL_NETLIST_ADJACENCY_LIST m_adjacency_list;
    VEL_NETLIST_EDGE_TYPES m_edge_types;
};
