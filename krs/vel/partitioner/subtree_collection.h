// Turns the per-node outcome of the partition walks into the sorted subtrees and their level ranges.
#pragma once

#include "partitioner/level_finder.h"

class VEL_SUBTREE_TRAV_FINALIZER {
public:
    // Takes the root bitset out of the result.
    explicit VEL_SUBTREE_TRAV_FINALIZER(VEL_PARTITION_TRAVERSAL_RESULT& result);

    VEL_NETLIST_PARTITIONS create_subtree_collection() &&;

private:
    VEL_NETLIST_PARTITIONS m_partitions;
};
