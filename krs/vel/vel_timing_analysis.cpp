/*
 * Gathers the slacks of one call and freezes them into the timing results. A setting of the host's
 * database manager is changed for the length of the call, the timer engine is prepared, and its
 * slack calculator reports to a collector. The engine's own net-delay and default-skew analyses
 * add to the same collector, so they must run before the results are built from it. Last of all,
 * the host is told which edges lie in skew subdomains.
 */
#include "vel_timing_analysis.h"

#include "timing_analysis/slack_callback.h"
#include "vel_default_skew_analysis.h"
#include "vel_host/sta_db_mgr.h"
#include "vel_host/tdc_accessories.h"
#include "vel_net_delay_analysis.h"
#include "vel_utils.h"

namespace VEL_SYS {

namespace {

// Changes the manager's setting and puts the old one back on destruction, also when an exception
// leaves the scope. It holds only a reference, so the manager must outlive it.
class SCOPED_DB_MGR_SETTING {
public:
    // The old setting is read in the initialiser list, before the body overwrites it.
    SCOPED_DB_MGR_SETTING(STA_DB_MGR& db_mgr, std::uint8_t setting) : m_db_mgr(db_mgr), m_saved(db_mgr.get_setting())
    {
        db_mgr.set_setting(setting);
    }

    // A copy would restore the saved setting a second time, perhaps while another scope relies on
    // its own.
    SCOPED_DB_MGR_SETTING(const SCOPED_DB_MGR_SETTING&) = delete;
    SCOPED_DB_MGR_SETTING& operator=(const SCOPED_DB_MGR_SETTING&) = delete;
    ~SCOPED_DB_MGR_SETTING() { m_db_mgr.set_setting(m_saved); }

private:
    STA_DB_MGR& m_db_mgr;
    std::uint8_t m_saved;
};

// The result is a bit mask. Setup and recovery checks limit the longest delays, hold and removal
// checks the shortest, so a call covers one pair or the other.
std::uint32_t get_analysis_types(VEL_LPSP_TYPE lpsp)
{
    switch (lpsp) {
    case VEL_LPSP_TYPE::LP:
        return STA_SETUP | STA_RECOVERY;
    case VEL_LPSP_TYPE::SP:
        return STA_HOLD | STA_REMOVAL;
    }
    VEL_FAIL("Dead end");
}

std::unique_ptr<STA_SLACK_CALCULATOR> make_slack_calculator(STA_DB_MGR& db_mgr, const FLOW_OPTIONS& options)
{
    const std::uint32_t analysis_types = get_analysis_types(options.lpsp);
    STA_TIMER_ENGINE* timer_engine = db_mgr.get_timer_engine();
    VEL_CHECK(timer_engine);
    const TDC_ACCESSORIES* tdc_accessories = tdc_get_accessories();
    VEL_CHECK(tdc_accessories);

    // The engine is prepared before it is asked for a calculator, and with the same analysis types
    // that the calculator is given below.
    timer_engine->prepare({.m_analysis_types = analysis_types,
                           .m_is_incremental = false,
                           .m_delay_model = tdc_accessories->get_delay_model(),
                           .m_with_io_paths = true,
                           .m_with_minmax_paths = true,
                           .m_with_max_skew = options.enable_max_skew_slacks});
    std::unique_ptr<STA_SLACK_CALCULATOR> slack_calculator;
    timer_engine->make_slack_calculator(slack_calculator);
    // The calculator comes back through the reference argument, so a failure to make one would
    // show only as a null pointer.
    VEL_CHECK(slack_calculator);
    slack_calculator->set_analysis_types(analysis_types, sta_get_corners(), false);
    return slack_calculator;
}

template <VEL_NETLIST_MODE MODE>
void run_supplementary_analyses(const VEL_NETLIST<MODE>& netlist, VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options,
                                VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    // The skew option is read only inside the net-delay branch, so without this check a request
    // for skew alone would be silently ignored.
    VEL_CHECK_MSG(options.enable_net_delay_analysis || !options.enable_net_delay_skew_analysis,
                  "Net delay skew analysis is not available when net delay analysis is disabled");
    if (options.enable_net_delay_analysis) {
        VEL_PROFILE("VEL_TIMING_RESULTS_COLLECTOR::run_net_delay_analysis", VEL_STEP);
        vel_run_net_delay_analysis(netlist, collector.m_lpsp, options.enable_net_delay_skew_analysis, collector);
    }
    if (options.enable_default_skew_analysis) {
        // Fetched only when needed, since asking may make the environment build them, and ahead of
        // the profile scope, so that this time is not counted in the step.
        const VEL_CLOCK_SCHEDULES& schedules = env.get_clock_schedules();
        const VEL_CLOCK_NETWORK& clock_network = env.get_clock_network();
        VEL_PROFILE("VEL_TIMING_RESULTS_COLLECTOR::run_default_skew_analysis", VEL_STEP);
        vel_run_default_skew_analysis(netlist, schedules, clock_network, collector.m_lpsp, collector);
    }
}

// One call for each entry in a skew subdomain. Those of default skew come last, as their keys do.
template <VEL_NETLIST_MODE MODE>
void mark_skew_edges(const VEL_NETLIST<MODE>& netlist, const VEL_TIMING_RESULTS& results)
{
    VEL_PROFILE("mark_skew_edges", VEL_STEP);
    // The cache is allocated before the first edge is marked and declared loaded after the last,
    // even if there is no skew subdomain at all.
    tdc_alloc_skew_path_cached_data();
    // Subdomains are taken in order of their ids and only the edges within one run in parallel.
    // Running the subdomains in parallel too would lose the order in which default skew comes
    // last.
    for (const VEL_SUBDOMAIN_ID id : vel_ids_below(results.num_subdomains())) {
        const VEL_SUBDOMAIN_VIEW subdomain = results.get_subdomain(id);
        if (subdomain.m_key.is_skew()) {
            const bool is_default_skew = subdomain.m_key.as<VEL_DEFAULT_SKEW_KEY>() != nullptr;
            vel_parallel_for_each(subdomain.m_metadata.m_edge_list, [&](VEL_EDGE_ID edge) {
                tdc_set_edge_as_skew_edge(vel_host_id(netlist, edge), is_default_skew);
            });
        }
    }
    tdc_set_skew_data_is_loaded();
}

template <VEL_NETLIST_MODE MODE>
std::unique_ptr<VEL_TIMING_RESULTS> run_timing_analysis(const VEL_NETLIST<MODE>& netlist, VEL_NETLIST_ENV& env,
                                                        const FLOW_OPTIONS& options, const VEL_TIMING_POLICY& policy)
{
    VEL_PROFILE("VEL_SYS::run_timing_analysis", VEL_PHASE);
    STA_DB_MGR* sta_db_mgr = sta_get_db_mgr();
    VEL_CHECK(sta_db_mgr);
    // Declared before the calculator and therefore destroyed after it, so the setting stays in
    // force for the calculator's whole life.
    const SCOPED_DB_MGR_SETTING setting(*sta_db_mgr, options.sta_db_mgr_setting);

    const std::unique_ptr slack_calculator = make_slack_calculator(*sta_db_mgr, options);
    std::unique_ptr collector =
        vel_receive_sta_results(netlist, *slack_calculator, options.lpsp, options.enable_max_skew_slacks);
    run_supplementary_analyses(netlist, env, options, *collector);

    auto results = std::make_unique<VEL_TIMING_RESULTS>(collector, netlist, options.lpsp, policy);
    // Needs the finished results, because the subdomain ids and edge lists are read from them.
    mark_skew_edges(netlist, *results);
    return results;
}

} // namespace

std::unique_ptr<VEL_TIMING_RESULTS> run_timing_analysis_visit(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options,
                                                              const VEL_TIMING_POLICY& policy)
{
    return vel_visit_netlist(env.get_netlist(),
                             [&](const auto& netlist) { return run_timing_analysis(netlist, env, options, policy); });
}

} // namespace VEL_SYS
