// Two numbers that sum up a whole run, both from raw slacks. Larger is better.
#pragma once

#include "vel_domains.h"

#include <cstdint>
#include <vector>

struct VEL_FIGURE_OF_MERIT_OPTIONS {
    // One entry for each clock domain, in order.
    std::vector<float>* fom_baseline_domain_worst_slacks = nullptr;
    std::vector<float>* fom_baseline_domain_metrics = nullptr;
    bool fom_use_sum_of_worst_slacks = false;
    std::int32_t fom_slack_range_in_ps = 0;
    bool fom_return_baseline_domain_info = false;
};

// Normally the sum of the clock domains' worst slacks and that of the worst net-delay domain, with positive slack worth
// ever less. With fom_use_sum_of_worst_slacks, each clock domain is instead scored against its baseline, where -10000
// is "as before", and the figure is the geometric mean of the scores.
VEL_FIGURE_OF_MERIT vel_compute_figure_of_merit(const VEL_TIMING_RESULTS& timing_results, const VEL_DOMAINS& domains,
                                                const VEL_FIGURE_OF_MERIT_OPTIONS* options);

VEL_FIGURE_OF_MERIT vel_sum_of_clock_subdomain_worst_neg_slacks(const VEL_TIMING_RESULTS& timing_results);
