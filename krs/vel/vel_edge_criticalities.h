// Criticalities: for setup runs, how much each edge matters by itself and for the paths through it.
#pragma once

#include "slack_ratios/relaxed_sr.h"
#include "vel_partitions_sys.h"

#include <memory>

// Each is the largest over the edge's domains, net-delay domains aside, and 0 if there is none. Only a hole in the
// edge ids is invalid.
struct VEL_EDGE_CRITICALITIES {
    VEL_EDGE_FRACTIONS m_raw;    // (1 - slack ratio)^15
    VEL_EDGE_FRACTIONS m_input;  // The edge's share of what reaches its source from upstream.
    VEL_EDGE_FRACTIONS m_output; // Its share of what lies downstream of its sink.
};

std::unique_ptr<VEL_EDGE_CRITICALITIES> compute_edge_criticalities_visit(const VEL_NETLIST_VARIANT& variant,
                                                                         const VEL_NETLIST_PARTITIONS_BIDIR& partitions,
                                                                         const VEL_RELAXED_SR& slack_ratios,
                                                                         const VEL_DOMAINS& domains);
