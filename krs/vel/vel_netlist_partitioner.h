// Builds the two partitions of a netlist: walks from the keepers find the roots and their levels, which are then
// collected and sorted. The outcome depends on the netlist alone, not on the threads.
#pragma once

#include "vel_partitions_sys.h"

// A cycle that passes through no keeper is an internal error, which names a node on it.
VEL_NETLIST_PARTITIONS_BIDIR build_netlist_partitions_bidir(const VEL_NETLIST_VARIANT& variant);
