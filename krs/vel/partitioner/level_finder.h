// The rule by which the partition walks decide which nodes are roots, and of which level.
#pragma once

#include "partitioner/regions.h"
#include "vel_generic_traversal_sys.h"
#include "vel_memory_sys.h"
#include "vel_partitions_sys.h"

#include <optional>

struct VEL_PARTITION_TRAVERSAL_RESULT {
    explicit VEL_PARTITION_TRAVERSAL_RESULT(VEL_NODE_ID num_nodes)
        : m_node_dep_level(num_nodes, VEL_DEP_LEVEL()), m_root_bitset(num_nodes), m_node_waves(num_nodes)
    {}

    VEL_ID_TABLE<VEL_NODE_ID, VEL_DEP_LEVEL> m_node_dep_level; // Invalid where no keeper reaches.
    VEL_ATOMIC_BITSET<VEL_NODE_ID> m_root_bitset;
    VEL_NODE_WAVES m_node_waves; // Unwritten where no keeper reaches.
};

// A node's level is the number of roots on the longest path from it to the next keeper, itself included.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
class VEL_LEVEL_FINDER {
public:
    struct ACCUMULATOR {
        VEL_DEP_LEVEL m_child_level; // The highest among the node's children.

        // Asked once for all the children, as in space mode the answer may lie behind many edges that are switched off.
        std::optional<bool> m_forks;
    };
    static constexpr ACCUMULATOR INITIAL{VEL_DEP_LEVEL(0), std::nullopt};

    VEL_LEVEL_FINDER(const VEL_NETLIST<MODE>& netlist, VEL_PARTITION_TRAVERSAL_RESULT& result)
        : m_netlist(netlist), m_node_dep_level(result.m_node_dep_level), m_root_bitset(result.m_root_bitset),
          m_node_waves(result.m_node_waves)
    {}

    void finish_node(ACCUMULATOR* parent, VEL_NODE_ID inode, const ACCUMULATOR& own, VEL_VISIT visit)
    {
        if (visit == VEL_VISIT::KEEPER_LEAF) {
            return;
        }
        if (visit == VEL_VISIT::EXPANDED) {
            const bool is_root = !parent || is_subtree_root(inode, parent->m_forks);
            VEL_CHECK(!m_node_dep_level[inode].is_valid());
            m_node_dep_level[inode] = own.m_child_level + VEL_DEP_LEVEL(is_root ? 1 : 0);
            if (is_root) {
                mark_root(inode);
            }
            vel_find_earliest_waves<SIDE>(m_netlist, inode, m_node_waves);
        }
        const VEL_DEP_LEVEL dep_level = m_node_dep_level[inode];
        VEL_CHECK(dep_level.is_valid());
        if (parent) {
            raise_to(parent->m_child_level, dep_level);
        }
    }

private:
    static constexpr VEL_SIDE BEHIND = vel_opposite(SIDE);

    bool has_several_edges(VEL_NODE_ID node) const { return vel_has_several(vel_edges_on<SIDE>(m_netlist, node)); }

    // Where paths merge or fork, and right after a fork.
    bool is_subtree_root(VEL_NODE_ID node, std::optional<bool>& parent_forks) const
    {
        const auto behind = vel_edges_on<BEHIND>(m_netlist, node);
        if (vel_has_several(behind) || has_several_edges(node)) {
            return true;
        }
        if (!parent_forks) {
            parent_forks = behind != behind.end() && has_several_edges(vel_far_node<BEHIND>(m_netlist, *behind));
        }
        return *parent_forks;
    }

    void mark_root(VEL_NODE_ID inode_root)
    {
        VEL_CHECK(inode_root.is_valid());
        const bool was_root = m_root_bitset.set(inode_root);
        VEL_CHECK_MSG(!was_root, "Duplicate subtrees are illegal!");
    }

    const VEL_NETLIST<MODE>& m_netlist;
    VEL_ID_TABLE<VEL_NODE_ID, VEL_DEP_LEVEL>& m_node_dep_level;
    VEL_ATOMIC_BITSET<VEL_NODE_ID>& m_root_bitset;
    VEL_NODE_WAVES& m_node_waves;
};
