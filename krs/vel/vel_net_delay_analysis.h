// Turns the host's net-delay constraints into subdomains. A minimum or maximum constraint brings its slacks along;
// those of a skew constraint are worked out here, from how far each path falls short of the longest.
#pragma once

#include "timing_analysis/collector.h"
#include "vel_netlist_sys.h"

// Takes the minimum constraints on a hold run and the maximum ones on a setup run.
template <VEL_NETLIST_MODE MODE>
void vel_run_net_delay_analysis(const VEL_NETLIST<MODE>& netlist, VEL_LPSP_TYPE lpsp, bool do_skew,
                                VEL_TIMING_RESULTS_COLLECTOR& collector);
