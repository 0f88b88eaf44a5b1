// Which subtrees can do without a barrier between them.
//
// One level is spread thinly over the whole netlist, so going level by level would pull every table through the caches
// dozens of times. Instead the node ids are cut into regions. A subtree shares a batch with those of its own region
// that it depends on, and waits a wave only for those of another.
#pragma once

#include "vel_memory_sys.h"
#include "vel_netlist_sys.h"

#include <algorithm>
#include <array>

// What a traversal touches in a large region stays in one core's own cache. Small ones are for a netlist whose large
// regions would have to take turns.
enum VEL_REGION_SCALE { VEL_LARGE_REGIONS, VEL_SMALL_REGIONS };
inline constexpr std::array<unsigned, 2> VEL_NODES_PER_REGION{4096, 256};

// A node's earliest wave at each scale: how often a path from it to the next keeper changes regions, at the most.
using VEL_NODE_WAVES = VEL_ID_TABLE<VEL_NODE_ID, std::array<unsigned, 2>>;

// From those of its children.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
void vel_find_earliest_waves(const VEL_NETLIST<MODE>& netlist, VEL_NODE_ID node, VEL_NODE_WAVES& waves)
{
    waves[node] = {};
    for (const VEL_EDGE_ID edge : vel_edges_on<SIDE>(netlist, node)) {
        const VEL_NODE_ID child = vel_far_node<SIDE>(netlist, edge);
        if (netlist.is_keeper_node(child)) {
            continue;
        }
        for (const VEL_REGION_SCALE scale : {VEL_LARGE_REGIONS, VEL_SMALL_REGIONS}) {
            const unsigned size = VEL_NODES_PER_REGION[scale];
            const bool changes_region = child.value() / size != node.value() / size;
            waves[node][scale] = std::max(waves[node][scale], waves[child][scale] + (changes_region ? 1 : 0));
        }
    }
}
