// What is worked out from the finished slacks for each subdomain, and for all of them together.
#pragma once

#include "timing_analysis/timing_results.h"

// Sets each subdomain's best and worst slack.
void annotate_min_max_slack(VEL_TIMING_RESULTS& results);

void validate_subdomain_metadata(const VEL_TIMING_RESULTS& results, VEL_SUBDOMAIN_ID subdomain);

void print_subdomain_stats(const VEL_TIMING_RESULTS& results);

// Unset if there are only skew subdomains.
STA_SAFE_TIME worst_non_skew_subdomain_slack(const VEL_TIMING_RESULTS& results);
