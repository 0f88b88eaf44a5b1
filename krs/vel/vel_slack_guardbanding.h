// Takes each subdomain's margin off its raw slacks.
//
// An edge's unrelaxed slack is the smallest of what is left. For the relaxed slacks, each failing subdomain is first
// lifted as a whole until its worst slack meets the relaxation target, so that a requirement which cannot be met does
// not drown out all the others.
#pragma once

#include "guardbanding/subdomain_info.h"
#include "vel_interface_sys.h"

struct VEL_SLACK_GUARDBANDING_RESULT {
    VEL_GUARDBAND_INFOS subdomain_info;

    // As the host has scaled them. Empty unless asked for.
    VEL_EDGE_SLACKS unrelaxed_slacks;
    VEL_EDGE_SLACKS relaxed_slacks;

    STA_SAFE_TIME worst_non_skew_guardbanded_slack; // Before the scaling.
    bool triggered_short_path_hold_backoff = false;
};

namespace VEL_SYS {

VEL_SLACK_GUARDBANDING_RESULT run_slack_guardbanding_visit(const VEL_NETLIST_VARIANT& variant,
                                                           const VEL_TIMING_RESULTS& timing_results,
                                                           const FLOW_OPTIONS& options);

} // namespace VEL_SYS
