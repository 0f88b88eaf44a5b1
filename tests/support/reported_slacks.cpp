/*
 * Asks the installed analyser for the slacks on one edge and returns them as records or as sorted
 * texts. `reports_on` prepares the analyser, gets a calculator, sets the analysis types and
 * collects what it calls back with; `slacks_on` turns those records into text. `input_error_of` is
 * separate and turns an expected exception into its message.
 */
#include "support/reported_slacks.h"

#include "base/input_error.h"
#include "sta/analyser.h"

#include <algorithm>
#include <sstream>

namespace {

struct COLLECTOR final : STA_SLACK_CALCULATOR_CALLBACK_BASE {
    // The report is copied, as the reference is only good for the length of the call.
    void on_slack(const STA_SLACK_CALCULATOR_HELPER& helper) override { m_reports.push_back(helper); }

    std::vector<STA_SLACK_CALCULATOR_HELPER> m_reports;
};

std::string describe(const STA_SLACK_CALCULATOR_HELPER& report)
{
    std::ostringstream text;
    // A skew report is named by its assignment alone. Others read like "1>0 @899 input: 150".
    if (report.m_is_max_skew) {
        text << "skew " << report.m_max_skew_assignment_id;
    } else {
        text << report.m_src_clock_id << '>' << report.m_dst_clock_id << " @" << report.m_latch_minus_launch_time
             << (report.m_is_minmax ? " minmax" : "") << (report.m_src_is_io ? " input" : "")
             << (report.m_dst_is_io ? " output" : "") << (report.m_is_dst_clock_inverted ? " inverted" : "")
             << (report.m_is_async ? " async" : "");
    }
    text << ": " << report.m_slack.value();
    return text.str();
}

} // namespace

std::vector<STA_SLACK_CALCULATOR_HELPER> reports_on(int edge_id, std::uint32_t types)
{
    std::unique_ptr<STA_SLACK_CALCULATOR> calculator;
    sta_get_analyser()->prepare({});
    sta_get_analyser()->make_slack_calculator(calculator);
    calculator->set_analysis_types(types, sta_get_corners(), false);

    COLLECTOR collector;
    // `edge_id` must be an edge of the current netlist.
    calculator->iterate_over_node_or_edge_slacks(collector, *TDB_NODE::get_netlist()->get_edges().find(edge_id));
    return collector.m_reports;
}

std::vector<std::string> slacks_on(int edge_id, std::uint32_t types)
{
    std::vector<std::string> texts;
    std::ranges::transform(reports_on(edge_id, types), std::back_inserter(texts), describe);
    // Sorting keeps the tests independent of the order of the callbacks; equal texts all stay.
    std::ranges::sort(texts);
    return texts;
}

std::string input_error_of(const std::function<void()>& work)
{
    try {
        // Exceptions of other types pass through to the test.
        work();
    } catch (const MSG_INPUT_ERROR& error) {
        return error.what();
    }
    return "no input error";
}
