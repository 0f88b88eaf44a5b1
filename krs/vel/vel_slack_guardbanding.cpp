/*
 * Carries one guardbanding call from its options to its result. Hints for the subdomains are
 * computed first; one pass over them then gives the unrelaxed edge slacks and each subdomain's
 * worst negative slack, from which a last pass makes the relaxed slacks. The options decide which
 * edge slacks are wanted, while the subdomain info and the worst non-skew slack are returned in
 * any case.
 */
#include "vel_slack_guardbanding.h"

#include "guardbanding/edge_slacks.h"
#include "vel_debug.h"
#include "vel_utils.h"

namespace VEL_SYS {

namespace {

bool should_print_params()
{
    // On by default. A thread keeps its first answer, so it does not see a later change of the
    // switch.
    VEL_RETURN_CACHED_SWITCH("vel_print_gb_params", true);
}

void log_request(const VEL_SLACK_GUARDBAND_PARAMS& params, const FLOW_OPTIONS& options)
{
    if (should_print_params()) {
        std::ostringstream text = vel_make_text_stream();
        params.print(text);
        // The text goes through "%s", so that a percent sign in it is not taken for a conversion.
        VEL_LOG("VEL Slack Guardband Params:\n%s", text.str().c_str());
    }
    VEL_LOG("enable_hold_backoff: %s", vel_bool_text(options.enable_hold_backoff));
    VEL_LOG("enable_compute_unrelaxed_slacks: %s", vel_bool_text(options.enable_compute_unrelaxed_slacks));
    VEL_LOG("enable_compute_relaxed_slacks: %s", vel_bool_text(options.enable_compute_relaxed_slacks));
    VEL_LOG("corner: %s", to_string(options.corner).c_str());
    VEL_LOG("lpsp: %s", to_string(options.lpsp).c_str());
}

template <VEL_NETLIST_MODE MODE>
VEL_SLACK_GUARDBANDING_RESULT run_slack_guardbanding(const VEL_NETLIST<MODE>& netlist,
                                                     const VEL_TIMING_RESULTS& timing_results,
                                                     const FLOW_OPTIONS& options)
{
    VEL_PROFILE("VEL_SYS::run_slack_guardbanding", VEL_PHASE);
    // Built before anything is logged, as this is where the class of the host's parameter set is
    // checked.
    const VEL_GUARDBAND_REQUEST request{VEL_SLACK_GUARDBAND_PARAMS::from(options.slack_guardband_params),
                                        options.corner, options.lpsp, options.enable_hold_backoff};
    log_request(request.m_params, options);

    // May be null, and then no debug records are kept.
    VEL_DEBUG* debug = vel_get_current_debug();
    if (debug) {
        debug->save_subdomain_debug_records(timing_results, netlist);
    }
    auto [subdomain_info, triggered_hold_backoff] = compute_subdomain_hints(timing_results, netlist, request);
    VEL_CHECK(subdomain_info.size() == (timing_results.num_subdomains()));
    if (debug) {
        debug->generate_subdomain_hashes();
    }

    VEL_EDGE_SLACKS unrelaxed_slacks;
    VEL_SUBDOMAIN_SLACKS worst_neg_slacks;
    // A null pointer marks an output that was not asked for. The call is made even if both are
    // null, because its return value belongs to every result.
    const STA_SAFE_TIME worst_non_skew_slack = compute_unrelaxed_slacks_and_worst_negative_subdomain_slacks(
        options.enable_compute_unrelaxed_slacks ? &unrelaxed_slacks : nullptr,
        options.enable_compute_relaxed_slacks ? &worst_neg_slacks : nullptr, netlist, timing_results, subdomain_info,
        request);

    VEL_EDGE_SLACKS relaxed_slacks;
    // This condition must match the one that passed &worst_neg_slacks above, or the relaxation
    // would read slacks that were not filled in. The size check stands inside it because the
    // vector otherwise stays empty.
    if (options.enable_compute_relaxed_slacks) {
        relaxed_slacks = compute_relaxed_slacks(netlist, timing_results, subdomain_info, worst_neg_slacks, request);
        VEL_CHECK(relaxed_slacks.size() == timing_results.num_edges());
    }
    return {std::move(subdomain_info), std::move(unrelaxed_slacks), std::move(relaxed_slacks), worst_non_skew_slack,
            triggered_hold_backoff};
}

} // namespace

VEL_SLACK_GUARDBANDING_RESULT run_slack_guardbanding_visit(const VEL_NETLIST_VARIANT& variant,
                                                           const VEL_TIMING_RESULTS& timing_results,
                                                           const FLOW_OPTIONS& options)
{
    return vel_visit_netlist(
        variant, [&](const auto& netlist) { return run_slack_guardbanding(netlist, timing_results, options); });
}

} // namespace VEL_SYS
