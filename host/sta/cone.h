// The logic that some nodes drive, in the order that a propagation needs. Finding it costs no more than its size, so a
// thousand small cones are as cheap as one large one.
#pragma once

#include "tdb/records.h"

#include <ranges>
#include <vector>

class STA_CONE {
public:
    explicit STA_CONE(const TDB_NETLIST& netlist) : m_is_member(netlist.get_nodes().m_count) {}

    void clear()
    {
        for (const TDB_NODE* node : m_nodes) {
            m_is_member[node->m_id] = false;
        }
        m_nodes.clear();
    }

    // Adds the source, and what it reaches through nodes that `may_enter` accepts. That must accept no source.
    template <class MAY_ENTER>
    void add(const TDB_NODE& source, const MAY_ENTER& may_enter)
    {
        enter(source);
        while (!m_path.empty()) {
            auto& [node, fanout] = m_path.back();
            if (fanout == fanout.end()) {
                m_nodes.push_back(node);
                m_path.pop_back();
                continue;
            }
            const TDB_EDGE& edge = *fanout;
            ++fanout;
            if (tdb_is_netlist_edge(&edge) && !m_is_member[edge.m_dst_node_id] && may_enter(*edge.get_dst_node())) {
                enter(*edge.get_dst_node());
            }
        }
    }

    // Each node comes after all those that it drives.
    const std::vector<const TDB_NODE*>& backwards() const { return m_nodes; }

    // Calls `visit(edge, dst)` for each enabled edge that leaves a member, after those that lead to it in the cone.
    template <class VISIT>
    void for_each_edge_forwards(const VISIT& visit) const
    {
        for (const TDB_NODE* node : std::views::reverse(m_nodes)) {
            tdb_for_each_fanout(*node, visit);
        }
    }

private:
    struct FRAME {
        const TDB_NODE* m_node;
        TDB_FANOUT_LIST m_fanout;
    };

    void enter(const TDB_NODE& node)
    {
        m_is_member[node.m_id] = true;
        m_path.push_back({&node, TDB_FANOUT_LIST(node.begin_fanout())});
    }

    std::vector<bool> m_is_member;
    std::vector<const TDB_NODE*> m_nodes;
    std::vector<FRAME> m_path;
};
