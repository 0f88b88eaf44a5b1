// Groups the subtrees of a partition into the batches and waves that a traversal works through.
#pragma once

#include "vel_partitions_sys.h"

#include <algorithm>
#include <map>

template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
class VEL_SCHEDULE_BUILDER {
public:
    VEL_SCHEDULE_BUILDER(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS& partitions)
        : m_netlist(netlist), m_partitions(partitions), m_wave_of_root(netlist.get_num_nodes())
    {}

    // Level by level, so that a root's wave is known before any subtree that depends on it is placed.
    VEL_TRAVERSAL_SCHEDULE build()
    {
        std::map<std::pair<unsigned, unsigned>, VEL_ROOT_BATCH> batches;
        for (const VEL_SUBTREE_RANGE& level : m_partitions.m_subtree_ranges) {
            for (const VEL_SUBTREE_ID subtree : VEL_ID_RANGE(level.m_ibegin, level.m_iend)) {
                const VEL_NODE_ID root = m_partitions.m_subtree_vec[subtree].m_root;
                m_wave_of_root[root] = find_earliest_wave(root);
                batches[{m_wave_of_root[root], region_of(root)}].push_back(root);
            }
        }
        VEL_TRAVERSAL_SCHEDULE schedule;
        for (auto& [wave_and_region, batch] : batches) {
            schedule.resize(wave_and_region.first + 1);
            schedule.back().push_back(std::move(batch));
        }
        return schedule;
    }

private:
    // What a traversal reads and writes for this many nodes fits in one core's own cache.
    static constexpr unsigned NODES_PER_REGION = 8192;

    static unsigned region_of(VEL_NODE_ID node) { return node.value() / NODES_PER_REGION; }

    // The root at the end of the chain that the edge leads into. Invalid if the chain just stops.
    VEL_NODE_ID find_boundary(VEL_EDGE_ID edge) const
    {
        VEL_NODE_ID node = vel_far_node<SIDE>(m_netlist, edge);
        while (!m_partitions.m_root_bitset.test(node)) {
            const auto edges = vel_edges_on<SIDE>(m_netlist, node);
            if (edges == edges.end()) {
                return {};
            }
            node = vel_far_node<SIDE>(m_netlist, *edges);
        }
        return node;
    }

    // A subtree can share a batch with one that it depends on, but must wait a wave for one in another region.
    unsigned find_earliest_wave(VEL_NODE_ID root) const
    {
        unsigned wave = 0;
        for (const VEL_EDGE_ID edge : vel_edges_on<SIDE>(m_netlist, root)) {
            const VEL_NODE_ID boundary = find_boundary(edge);
            if (boundary.is_valid() && !m_netlist.is_keeper_node(boundary)) {
                wave = std::max(wave, m_wave_of_root[boundary] + (region_of(boundary) == region_of(root) ? 0 : 1));
            }
        }
        return wave;
    }

    const VEL_NETLIST<MODE>& m_netlist;
    const VEL_NETLIST_PARTITIONS& m_partitions;
    VEL_ID_VEC<VEL_NODE_ID, unsigned> m_wave_of_root;
};
