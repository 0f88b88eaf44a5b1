// Only the differences between the slacks of a max-skew subdomain mean anything.
#pragma once

#include "timing_analysis/timing_results.h"

// Raises a max-skew subdomain whose slacks are all negative until the largest is 0, and leaves every other alone. It
// touches only that subdomain's entries, so many may be shifted at once.
void shift_max_skew_subdomain_slacks(VEL_TIMING_RESULTS& results, VEL_SUBDOMAIN_ID subdomain);
