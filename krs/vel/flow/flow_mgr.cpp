/*
 * Takes one call from the host's settings to a finished result: it opens the scopes of the call,
 * finds the netlist environment, runs the phases and turns what they leave into a FLOW_RESULT. The
 * phases pass their data through the manager's members, which fixes their order: timing results
 * come first, domains and guardbanding are made from them, slack ratios need all three, and edge
 * criticalities need the ratios and the domains. Debug files are written after the last phase.
 */
#include "flow/flow_mgr.h"

#include "flow/host_settings.h"
#include "flow/timing_cookies.h"
#include "netlist/env_manager.h"
#include "vel_debug.h"
#include "vel_host/tdb_manager.h"
#include "vel_timing_analysis.h"
#include "vel_utils.h"

namespace VEL_SYS {

namespace {

bool should_compute_cookies()
{
    VEL_RETURN_CACHED_SWITCH("vel_compute_cookies", true);
}

// The keep-alive state is checked before the environment is asked for, and its mode goes into the
// lookup together with the host's netlist and timestamp. The caller gets a reference and does not
// own the environment.
VEL_NETLIST_ENV& get_netlist_env()
{
    TDB_MANAGER* tdb_manager = TDB_MANAGER::get();
    const TDC_ACCESSORIES* tdc_accessories = tdc_get_accessories();
    const auto [is_kept_alive, mode] =
        VEL_NETLIST_INTERNAL::VEL_NETLIST_LIFETIME_MANAGER_BASE::get_inst().get_keep_alive_state();
    VEL_CHECK_MSG(is_kept_alive, "No VEL_NETLIST_KEEP_ALIVE object was instantiated prior to running VEL. VEL netlist "
                                 "cache would have indefinite lifetime if we proceed. Please ensure that at least one "
                                 "VEL_NETLIST_KEEP_ALIVE object outlives the VEL call");
    VEL_CHECK(tdc_accessories);

    const int timestamp = tdc_accessories->get_netlist_timestamp();
    VEL_NETLIST_ENV* vel_netlist_env =
        VEL_NETLIST_ENV_MANAGER::get_inst(tdb_manager->get_tdb_netlist(), timestamp, mode);
    VEL_CHECK(vel_netlist_env);
    return *vel_netlist_env;
}

// Only the domain hashes are made here. The subdomain hashes are read as they stand, so they must
// exist before this is called.
void save_domain_debug_data(const VEL_DOMAINS& domains, VEL_DEBUG& debug)
{
    const VEL_DOMAIN_HASHES* domain_hash_vec = debug.generate_domain_hashes(domains);
    VEL_CHECK(domain_hash_vec);
    for (const VEL_DOMAIN_ID domain : vel_ids_below(domains.num_domains())) {
        for (const VEL_SUBDOMAIN_ID subdomain : domains.get_subdomains(domain)) {
            debug.get_domain_subdomain_maps().add_subdomain_to_domain(debug.get_subdomain_hashes()->at(subdomain),
                                                                      domain_hash_vec->at(domain));
        }
    }
}

} // namespace

FLOW_RESULT FLOW_MGR::run(const FLOW_OPTIONS& options)
{
    const VEL_HOLD_OPTIMIZATION hold_optimization = vel_get_hold_optimization();
    // Only a short path run can be skipped. The host then gets a default FLOW_RESULT, and no scope
    // is opened, no cookie is logged and the post-compute script does not run.
    if (options.lpsp == VEL_LPSP_TYPE::SP && hold_optimization == VEL_HOLD_OPTIMIZATION::OFF) {
        VEL_LOG("Skipping short path timing analysis because it is disabled via ZSF: OPTIMIZE_HOLD_TIMING");
        return {};
    }

    const VEL_RACAD_SCOPE racad_scope(options);
    const VEL_NETLIST_ENV_MANAGER::CALL_SCOPE call_scope;
    VEL_NETLIST_ENV& env = get_netlist_env();
    // IO_PATHS_ONLY is passed on as a policy instead of ending the call. OFF gets this far only
    // when the run is not a short path one, and m_hold_io_only is then false.
    run_flow(env, options,
             {.m_hold_io_only = hold_optimization == VEL_HOLD_OPTIMIZATION::IO_PATHS_ONLY,
              .m_adjust_for_metastability = should_adjust_slacks_for_metastability(env.get_tdb_netlist())});

    FLOW_RESULT result = destructive_make_flow_result(env, options);
    if (should_compute_cookies()) {
        compute_and_display_cookie(result);
    }
    tdc_run_post_compute_slack_script(tdc_get_accessories());
    return result;
}

void FLOW_MGR::run_flow(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options, const VEL_TIMING_POLICY& policy)
{
    VEL_PROFILE("VEL_SYS::FLOW_MGR::run_flow", VEL_PHASE);
    VEL_LOG("Corner: %s", to_string(options.corner).c_str());
    const VEL_DEBUG_SCOPE debug_scope;
    VEL_DEBUG* debug = vel_get_current_debug();

    m_timing_results = run_timing_analysis_visit(env, options, policy);
    VEL_CHECK(m_timing_results);
    m_domains = std::make_unique<VEL_DOMAINS>(*m_timing_results);
    m_slack_guardbanding_result = run_slack_guardbanding_visit(env.get_netlist(), *m_timing_results, options);
    if (debug) {
        save_domain_debug_data(*m_domains, *debug);
    }

    const bool is_setup = options.lpsp == VEL_LPSP_TYPE::LP;
    // Criticalities are built on slack ratios, so either option causes the ratios to be computed.
    // If only criticalities were asked for, take_slack_ratios later drops the ratios without
    // returning them.
    if (is_setup && (options.enable_slack_ratios || options.enable_edge_criticalities)) {
        compute_slack_ratios(env, options);
    }
    if (is_setup && options.enable_edge_criticalities) {
        VEL_CHECK(m_slack_ratios);
        m_edge_criticalities = compute_edge_criticalities_visit(env.get_netlist(), env.get_netlist_partitions_bidir(),
                                                                *m_slack_ratios, *m_domains);
    }
    // Last, so that what the phases above have recorded is in place before the files are written.
    if (debug) {
        debug->write_files();
    }
}

void FLOW_MGR::compute_slack_ratios(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options)
{
    // Reads subdomain_info, which destructive_make_flow_result empties, so this cannot move behind
    // that call.
    m_slack_ratios = compute_slack_ratios_visit(
        env.get_netlist(), {.m_relaxation_groups = env.get_relaxation_groups(),
                            .m_timing_results = *m_timing_results,
                            .m_domains = *m_domains,
                            .m_guardband_infos = m_slack_guardbanding_result.subdomain_info,
                            .m_params = VEL_SLACK_GUARDBAND_PARAMS::from(options.slack_guardband_params),
                            .m_corner = options.corner,
                            .m_use_max_possible_slack = options.use_max_possible_slack_for_sr_computation});
}

} // namespace VEL_SYS
