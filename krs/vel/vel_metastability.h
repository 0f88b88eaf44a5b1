// Makes the paths that leave a synchroniser's registers look tighter than they are, so that the optimiser leaves those
// registers time to settle.
//
// The slack of each edge out of such a register is capped at a share of its required time, and the reduction is then
// carried forward through the logic to the next keepers. Slacks only ever go down.
#pragma once

#include "timing_analysis/timing_results.h"
#include "vel_netlist_sys.h"

// For setup results whose edge lists are built.
template <VEL_NETLIST_MODE MODE>
void vel_run_metastability_analysis(VEL_TIMING_RESULTS& timing_results, const VEL_NETLIST<MODE>& netlist);
