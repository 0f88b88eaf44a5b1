#include "vel_relaxation_groups.h"

#include "vel_parallel_sys.h"
#include "vel_utils.h"

#include <atomic>

namespace {

// Sets of nodes that many threads join at once. A set is named by its lowest node, so the names do not depend on the
// order of the joins, and a node's link only ever falls: a thread that reads an old one merely takes a longer way.
class VEL_NODE_SETS {
public:
    explicit VEL_NODE_SETS(VEL_NODE_ID num_nodes)
        : m_links(vel_tabulate(num_nodes, [](VEL_NODE_ID node) { return node; }))
    {}

    VEL_NODE_ID find(VEL_NODE_ID node) const
    {
        for (VEL_NODE_ID link = load(node); link != node; link = load(node)) {
            // Halving the way as it goes keeps the next one short.
            const VEL_NODE_ID next = load(link);
            std::atomic_ref(m_links[node]).compare_exchange_weak(link, next, std::memory_order_relaxed);
            node = next;
        }
        return node;
    }

    void join(VEL_NODE_ID a, VEL_NODE_ID b)
    {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b) {
                return;
            }
            if (a < b) {
                std::swap(a, b);
            }
            if (std::atomic_ref(m_links[a]).compare_exchange_weak(a, b, std::memory_order_relaxed)) {
                return;
            }
        }
    }

private:
    VEL_NODE_ID load(VEL_NODE_ID node) const { return std::atomic_ref(m_links[node]).load(std::memory_order_relaxed); }

    mutable VEL_ID_TABLE<VEL_NODE_ID, VEL_NODE_ID> m_links;
};

void atomic_lower_to(VEL_EDGE_ID& kept, VEL_EDGE_ID candidate)
{
    const std::atomic_ref<VEL_EDGE_ID> minimum(kept);
    VEL_EDGE_ID seen = minimum.load(std::memory_order_relaxed);
    while (min_if_set(seen, candidate) != seen &&
           !minimum.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
    }
}

// The groups are the connected components, numbered in the order of their lowest edges: what a breadth-first search
// from each edge that no earlier search has reached would find, in the order of the edges. In space mode an edge that
// the host has switched off is on neither of its nodes' lists, and so joins nothing. Its search takes in the sets at
// its ends that no lower edge reaches, and finds that edge alone if there are none.
template <VEL_NETLIST_MODE MODE>
class VEL_RELAXATION_GROUPS_FINDER {
public:
    explicit VEL_RELAXATION_GROUPS_FINDER(const VEL_NETLIST<MODE>& netlist)
        : m_netlist(netlist), m_sets(netlist.get_num_nodes()),
          m_first_edges(vel_tabulate(netlist.get_num_nodes(), [](VEL_NODE_ID) { return VEL_EDGE_ID(); }))
    {
        VEL_PROFILE("Constructor VEL_RELAXATION_GROUPS_FINDER", VEL_PHASE);
        const VEL_EDGE_ID num_edges = netlist.get_num_edges();
        vel_parallel_for(num_edges, [&](VEL_EDGE_ID edge) {
            if (is_listed(edge)) {
                m_sets.join(netlist.get_src_node(edge), netlist.get_dst_node(edge));
            }
        });
        vel_parallel_for(num_edges, [&](VEL_EDGE_ID edge) {
            if (netlist.has_edge(edge)) {
                atomic_lower_to(first_edge(netlist.get_src_node(edge)), edge);
                atomic_lower_to(first_edge(netlist.get_dst_node(edge)), edge);
            }
        });

        // The groups' first edges are numbered in order, and then the others take their numbers.
        auto& groups = m_groups.m_group_per_edge;
        groups = vel_tabulate(num_edges, [&](VEL_EDGE_ID edge) {
            return netlist.has_edge(edge) && is_first(edge) ? VEL_RELAXATION_GROUP_ID(0) : VEL_RELAXATION_GROUP_ID();
        });
        m_groups.m_num_groups = VEL_RELAXATION_GROUP_ID(0);
        for (VEL_RELAXATION_GROUP_ID& group : groups) {
            if (group.is_valid()) {
                group = m_groups.m_num_groups;
                ++m_groups.m_num_groups;
            }
        }
        vel_parallel_for(num_edges, [&](VEL_EDGE_ID edge) {
            if (is_listed(edge) && !is_first(edge)) {
                groups[edge] = groups[first_edge(netlist.get_src_node(edge))];
            }
        });
        VEL_LOG("Found %llu relaxation groups", vel_llu(m_groups.m_num_groups));
    }

    VEL_RELAXATION_GROUPS take_groups() && { return std::move(m_groups); }

private:
    bool is_listed(VEL_EDGE_ID edge) const
    {
        if constexpr (MODE == VEL_NETLIST_MODE::SPACE) {
            return m_netlist.has_edge(edge) && tdb_is_netlist_edge(m_netlist.get_tdb_edge(edge));
        } else {
            return true;
        }
    }

    VEL_EDGE_ID& first_edge(VEL_NODE_ID node) { return m_first_edges[m_sets.find(node)]; }

    bool is_first(VEL_EDGE_ID edge) { return !is_listed(edge) || first_edge(m_netlist.get_src_node(edge)) == edge; }

    const VEL_NETLIST<MODE>& m_netlist;
    VEL_NODE_SETS m_sets;
    VEL_ID_TABLE<VEL_NODE_ID, VEL_EDGE_ID> m_first_edges; // Of each set, by its name.
    VEL_RELAXATION_GROUPS m_groups;
};

} // namespace

VEL_RELAXATION_GROUPS build_relaxation_groups(const VEL_NETLIST_VARIANT& variant)
{
    return vel_visit_netlist(variant,
                             [](const auto& netlist) { return VEL_RELAXATION_GROUPS_FINDER(netlist).take_groups(); });
}
