// The netlist cut into small subtrees, in levels: a subtree depends only on subtrees of lower levels, so that all those
// of one level can be worked on at once, without locks.
#pragma once

#include "vel_bitset_sys.h"
#include "vel_memory_sys.h"
#include "vel_netlist_sys.h"

#include <span>
#include <vector>

using VEL_DEP_LEVEL = VEL_STRONG_ID<struct VEL_DEP_LEVEL_TAG, unsigned int>;

// A root, and the nodes behind it up to the next roots and keepers.
struct VEL_SUBTREE {
    VEL_DEP_LEVEL m_dep_level;
    VEL_NODE_ID m_root;

    friend bool operator<(const VEL_SUBTREE& a, const VEL_SUBTREE& b)
    {
        return a.m_dep_level != b.m_dep_level ? a.m_dep_level < b.m_dep_level
                                              : a.m_root != b.m_root && a.m_root < b.m_root;
    }
};

using VEL_SUBTREE_VEC = VEL_ID_VEC<VEL_SUBTREE_ID, VEL_SUBTREE>;

// The subtrees of one level. Never empty.
struct VEL_SUBTREE_RANGE {
    VEL_DEP_LEVEL m_dep_level;
    VEL_SUBTREE_ID m_ibegin;
    VEL_SUBTREE_ID m_iend;
};

// The edges of the subtrees, in the order in which a traversal takes them. A batch is for one thread to work through. A
// wave is a set of batches that depend only on earlier waves.
struct VEL_TRAVERSAL_SCHEDULE {
    VEL_TABLE<VEL_EDGE_ID> m_edges;
    std::vector<std::size_t> m_batch_ends; // For each batch, the first place in m_edges beyond it.
    std::vector<std::size_t> m_wave_ends;  // For each wave, the first batch beyond it.

    std::span<const VEL_EDGE_ID> get_batch(std::size_t batch) const
    {
        return {m_edges.data() + (batch == 0 ? 0 : m_batch_ends[batch - 1]), m_edges.data() + m_batch_ends[batch]};
    }
};

// Every keeper is a root, and so is every node that a keeper reaches where paths fork or merge. A node that is no root
// therefore has at most one edge on each side, and lies in one subtree only.
struct VEL_NETLIST_PARTITIONS {
    VEL_ATOMIC_BITSET<VEL_NODE_ID> m_root_bitset;
    VEL_SUBTREE_VEC m_subtree_vec; // Sorted.
    std::vector<VEL_SUBTREE_RANGE> m_subtree_ranges;
    VEL_TRAVERSAL_SCHEDULE m_schedule;
};

// A partition is named after the side that its subtrees grow on.
struct VEL_NETLIST_PARTITIONS_BIDIR {
    VEL_NETLIST_PARTITIONS m_fanout_partitions; // Levels rise from the sinks toward the sources.
    VEL_NETLIST_PARTITIONS m_fanin_partitions;  // Levels rise from the sources toward the sinks.

    const VEL_NETLIST_PARTITIONS& on(VEL_SIDE side) const
    {
        return side == VEL_SIDE::FANIN ? m_fanin_partitions : m_fanout_partitions;
    }
};
