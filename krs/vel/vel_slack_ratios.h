// Slack ratios: for setup runs, how much of its time each edge has to spare, from 0 for the most critical to 1.
#pragma once

#include "slack_ratios/relaxed_sr.h"

#include <memory>

std::unique_ptr<VEL_RELAXED_SR> compute_slack_ratios_visit(const VEL_NETLIST_VARIANT& variant,
                                                           const VEL_SLACK_RATIO_INPUTS& inputs);

struct VEL_FINAL_SLACK_RATIOS {
    VEL_EDGE_FRACTIONS m_ratios; // The smallest over each edge's domains; invalid for an edge without any.
    VEL_FRACTION m_worst;
};

// Tightening stretches the ratios so that the worst becomes 0, and reports 0 as the worst even if there is none.
VEL_FINAL_SLACK_RATIOS compute_final_slack_ratios(const VEL_RELAXED_SR& relaxed_sr, bool enable_slack_ratio_tightening);
