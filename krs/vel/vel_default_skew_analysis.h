// Gives the edges of the clock network slacks of their own, which describe the skew inside each clock tree.
//
// A clock is named by its source node. Its arrival times are propagated to the keepers, the latest of them is
// propagated back as the required time, and an edge's slack is how much earlier than that the latest path through it
// arrives. It is never negative on a setup run, and has the opposite sign on a hold run.
#pragma once

#include "timing_analysis/collector.h"
#include "vel_clock_network.h"

template <VEL_NETLIST_MODE MODE>
void vel_run_default_skew_analysis(const VEL_NETLIST<MODE>& netlist, const VEL_CLOCK_SCHEDULES& schedules,
                                   const VEL_CLOCK_NETWORK& clock_network, VEL_LPSP_TYPE lpsp,
                                   VEL_TIMING_RESULTS_COLLECTOR& collector);

// raise_to, for a maximum that many threads raise at once.
void vel_atomic_raise_to(STA_SAFE_TIME& kept, STA_SAFE_TIME candidate);
