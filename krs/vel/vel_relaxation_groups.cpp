#include "vel_relaxation_groups.h"

#include "vel_utils.h"

#include <deque>

namespace {

template <VEL_NETLIST_MODE MODE>
class VEL_RELAXATION_GROUPS_FINDER {
public:
    // In space mode an edge that the host has switched off is on no node's list, so only this scan finds it. It joins
    // whatever is still unvisited at its ends, and is a group of its own if nothing is.
    explicit VEL_RELAXATION_GROUPS_FINDER(const VEL_NETLIST<MODE>& netlist) : m_netlist(netlist)
    {
        VEL_PROFILE("Constructor VEL_RELAXATION_GROUPS_FINDER", VEL_PHASE);
        m_is_edge_visited.resize(netlist.get_num_edges(), false);
        m_is_node_visited.resize(netlist.get_num_nodes(), false);
        m_groups.m_group_per_edge.resize(netlist.get_num_edges(), VEL_RELAXATION_GROUP_ID());
        m_groups.m_num_groups = VEL_RELAXATION_GROUP_ID(0);

        std::deque<VEL_EDGE_ID> edge_queue;
        for (const VEL_EDGE_ID edge : m_is_edge_visited.ids()) {
            if (!m_is_edge_visited[edge] && netlist.has_edge(edge)) {
                VEL_CHECK(edge_queue.empty());
                enqueue(edge, edge_queue);
                grow_group(edge_queue);
                ++m_groups.m_num_groups;
            }
        }
        VEL_LOG("Found %llu relaxation groups", vel_llu(m_groups.m_num_groups));
    }

    VEL_RELAXATION_GROUPS take_groups() && { return std::move(m_groups); }

private:
    void enqueue(VEL_EDGE_ID edge, std::deque<VEL_EDGE_ID>& edge_queue)
    {
        if (!m_is_edge_visited[edge]) {
            m_is_edge_visited[edge] = true;
            edge_queue.push_back(edge);
        }
    }

    void visit_node(VEL_NODE_ID node, std::deque<VEL_EDGE_ID>& edge_queue)
    {
        if (m_is_node_visited[node]) {
            return;
        }
        m_is_node_visited[node] = true;
        for (const VEL_EDGE_ID edge : m_netlist.get_fanin_edges(node)) {
            enqueue(edge, edge_queue);
        }
        for (const VEL_EDGE_ID edge : m_netlist.get_fanout_edges(node)) {
            enqueue(edge, edge_queue);
        }
    }

    void grow_group(std::deque<VEL_EDGE_ID>& edge_queue)
    {
        for (; !edge_queue.empty(); edge_queue.pop_front()) {
            const VEL_EDGE_ID edge = edge_queue.front();
            visit_node(m_netlist.get_src_node(edge), edge_queue);
            visit_node(m_netlist.get_dst_node(edge), edge_queue);
            m_groups.m_group_per_edge[edge] = m_groups.m_num_groups;
        }
    }

    const VEL_NETLIST<MODE>& m_netlist;
    VEL_ID_VEC<VEL_EDGE_ID, bool> m_is_edge_visited;
    VEL_ID_VEC<VEL_NODE_ID, bool> m_is_node_visited;
    VEL_RELAXATION_GROUPS m_groups;
};

} // namespace

VEL_RELAXATION_GROUPS build_relaxation_groups(const VEL_NETLIST_VARIANT& variant)
{
    return vel_visit_netlist(variant,
                             [](const auto& netlist) { return VEL_RELAXATION_GROUPS_FINDER(netlist).take_groups(); });
}
