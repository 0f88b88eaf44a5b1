// The second half of the flow manager: from what the phases have left, to the result that the host gets.
#include "flow/flow_mgr.h"
#include "timing_analysis/subdomain_summaries.h"
#include "vel_figure_of_merit.h"
#include "vel_utils.h"

namespace VEL_SYS {

namespace {

// Default skew is the engine's own idea, and no requirement of the user's.
VEL_EDGE_SLACKS fill_flow_result_raw_slacks(const VEL_TIMING_RESULTS& timing_results)
{
    // There is a slot for each edge before the loop starts, so the threads write to separate
    // elements and need no lock.
    VEL_EDGE_SLACKS raw_slacks = vel_make_large_vec<STA_SAFE_TIME>(timing_results.num_edges());
    vel_parallel_for(raw_slacks.size(), [&](VEL_EDGE_ID edge) {
        STA_SAFE_TIME worst;
        for (const VEL_SLACK_ENTRY& entry : timing_results.get_slack_entries(edge)) {
            // An edge that has only default skew entries, or none, keeps an unset slack. With -50
            // under the default skew key and 30 and 80 elsewhere, the edge gets 30.
            if (!timing_results.get_subdomain(entry.m_subdomain).m_key.as<VEL_DEFAULT_SKEW_KEY>()) {
                lower_to(worst, entry.m_slack);
            }
        }
        raw_slacks[edge] = worst;
    });
    return raw_slacks;
}

VEL_FIGURE_OF_MERIT_OPTIONS get_figure_of_merit_options(const FLOW_OPTIONS& options)
{
    VEL_LOG("In run_flow() flow_options.fom_use_sum_of_worst_slacks %d\n", options.fom_use_sum_of_worst_slacks);
    VEL_LOG("In run_flow() flow_options.fom_slack_range_in_ps %d\n", options.fom_slack_range_in_ps);
    VEL_LOG("In run_flow() flow_options.fom_return_baseline_domain_info %d\n", options.fom_return_baseline_domain_info);
    // Filled by position, so the order here has to follow the fields of
    // VEL_FIGURE_OF_MERIT_OPTIONS.
    return {options.fom_baseline_domain_worst_slacks, options.fom_baseline_domain_metrics,
            options.fom_use_sum_of_worst_slacks, options.fom_slack_range_in_ps,
            options.fom_return_baseline_domain_info};
}

} // namespace

// Works only after run_flow and only once, since the steps below empty the members that it filled.
// A second call would fail the check on m_timing_results.
FLOW_RESULT FLOW_MGR::destructive_make_flow_result(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options)
{
    VEL_PROFILE("VEL_SYS::FLOW_MGR::destructive_make_flow_result", VEL_PHASE);
    FLOW_RESULT result;
    // The result points into the environment instead of holding a copy, so these pointers are good
    // only as long as the environment is. The clock network edges keep their default unless they
    // were asked for.
    result.netlist = &env.get_netlist();
    if (options.return_clock_network_edges) {
        result.clock_network_edges = &env.get_clock_network().m_edge_is_in_clk_network;
    }
    // The slack ratio phase was the last to read this, so it can go before the result's vectors
    // are made.
    m_slack_guardbanding_result.subdomain_info = {};

    take_timing_results(result, options);
    take_guardbanded_slacks(result);
    take_slack_ratios(result, options);
    take_criticalities(result);
    return result;
}

void FLOW_MGR::take_timing_results(FLOW_RESULT& result, const FLOW_OPTIONS& options)
{
    VEL_CHECK(m_timing_results);
    result.raw_slacks = fill_flow_result_raw_slacks(*m_timing_results);

    const VEL_FIGURE_OF_MERIT_OPTIONS fom_options = get_figure_of_merit_options(options);
    // These figures get the full timing results, default skew entries included, unlike the raw
    // slacks above. All of them must be taken before the two resets at the end.
    result.figure_of_merit = vel_compute_figure_of_merit(*m_timing_results, *m_domains, &fom_options);
    result.sum_of_clock_subdomain_worst_neg_slacks = vel_sum_of_clock_subdomain_worst_neg_slacks(*m_timing_results);
    result.worst_non_skew_raw_slack = worst_non_skew_subdomain_slack(*m_timing_results);
    VEL_LOG("Domain Figure of Merit: %s", vel_fom_to_string(result.figure_of_merit).c_str());
    VEL_LOG("Sum of Clock Subdomain Worst Negative Slacks: %s",
            vel_fom_to_string(result.sum_of_clock_subdomain_worst_neg_slacks).c_str());
    VEL_LOG("Worst Non-Skew Raw Slack: %d", result.worst_non_skew_raw_slack.value());

    m_timing_results.reset();
    m_domains.reset();
}

void FLOW_MGR::take_guardbanded_slacks(FLOW_RESULT& result)
{
    // The vectors change owner without a copy of their elements, so the member's slacks must not
    // be read after this.
    result.guardbanded_slacks = std::move(m_slack_guardbanding_result.unrelaxed_slacks);
    result.relaxed_guardbanded_slacks = std::move(m_slack_guardbanding_result.relaxed_slacks);
    result.worst_non_skew_guardbanded_slack = m_slack_guardbanding_result.worst_non_skew_guardbanded_slack;
    result.triggered_short_path_hold_backoff = m_slack_guardbanding_result.triggered_short_path_hold_backoff;
    VEL_LOG("Worst Non-Skew Guardbanded Slack: %d", result.worst_non_skew_guardbanded_slack.value());
    VEL_LOG("Triggered Short Path Hold Back-off: %s", vel_bool_text(result.triggered_short_path_hold_backoff));
}

// They may have been computed for the criticalities alone.
void FLOW_MGR::take_slack_ratios(FLOW_RESULT& result, const FLOW_OPTIONS& options)
{
    // Ratios can be present without being wanted, and wanted without being present, as on a hold
    // run, which does not compute them. Either way the result keeps its default ratios and worst
    // ratio, and that default is what the log below shows.
    if (m_slack_ratios && options.enable_slack_ratios) {
        auto [ratios, worst] = compute_final_slack_ratios(*m_slack_ratios, options.enable_slack_ratio_tightening);
        result.slack_ratios = std::move(ratios);
        result.worst_slack_ratio = worst;
    }
    m_slack_ratios.reset();
    VEL_LOG("Worst Slack Ratio: %s", result.worst_slack_ratio.to_string().c_str());
}

void FLOW_MGR::take_criticalities(FLOW_RESULT& result)
{
    // Moving into a local empties the member and frees the rest of the object at the end of the
    // block. The pointer is null if run_flow computed no criticalities, and the three vectors then
    // keep their defaults.
    if (const std::unique_ptr criticalities = std::move(m_edge_criticalities)) {
        result.raw_criticalities = std::move(criticalities->m_raw);
        result.input_criticalities = std::move(criticalities->m_input);
        result.output_criticalities = std::move(criticalities->m_output);
    }
}

} // namespace VEL_SYS
