// The first phase of a call: has the host's analyser report every slack, adds those of the engine's own analyses, and
// freezes them into the timing results.
#pragma once

#include "timing_analysis/timing_results.h"
#include "vel_interface_sys.h"
#include "vel_netlist.h"

#include <memory>

namespace VEL_SYS {

// The environment builds its partitions and its clock network if the default-skew analysis is asked for.
std::unique_ptr<VEL_TIMING_RESULTS> run_timing_analysis_visit(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options,
                                                              const VEL_TIMING_POLICY& policy);

} // namespace VEL_SYS
