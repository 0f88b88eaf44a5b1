// All the slacks of one analysis, laid out for the engine's question: what does this edge report?
#pragma once

#include "sta/clock_arrivals.h"
#include "sta/path_sweep.h"
#include "vel_host/sta_slack_calculator.h"

#include <vector>

struct STA_SLACK_TABLE {
    // By combination: a whole report but for its slack. There are few, so they stay in the processor's cache.
    std::vector<STA_SLACK_CALCULATOR_HELPER> m_combinations;

    // By edge id. Every slack is strictly legal.
    STA_ROWS<STA_TAGGED_TIME> m_slacks;

    void report(const TDB_EDGE& edge, STA_SLACK_CALCULATOR_CALLBACK_BASE& callback) const
    {
        for (const auto [combination, slack] : m_slacks[edge.m_id]) {
            STA_SLACK_CALCULATOR_HELPER helper = m_combinations[combination];
            helper.m_slack = STA_SAFE_TIME(slack);
            callback.on_slack(helper);
        }
    }
};

struct STA_SLACK_TABLES {
    STA_SLACK_TABLE m_setup;
    STA_SLACK_TABLE m_hold;
};

STA_SLACK_TABLES sta_compute_slacks(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints,
                                    const STA_CLOCK_ARRIVALS& clock_arrivals);
