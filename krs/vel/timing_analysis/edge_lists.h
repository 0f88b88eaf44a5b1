// Turns the per-edge entries inside out, into the list of edges of each subdomain.
#pragma once

#include "timing_analysis/timing_results.h"

// The lists must be empty. They come out ascending, on any number of threads.
void build_subdomain_edge_lists(VEL_TIMING_RESULTS& results);
