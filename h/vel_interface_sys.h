// The engine's entry: one request in, the figures that an optimiser steers by out.
#pragma once

#include "vel_bitset_sys.h"
#include "vel_keep_alive_sys.h"
#include "vel_netlist_sys.h"
#include "vel_slack_guardband_params_sys.h"
#include "vel_types_sys.h"

#include <cstdint>
#include <vector>

namespace VEL_SYS {

struct FLOW_OPTIONS {
    VEL_LPSP_TYPE lpsp = VEL_LPSP_TYPE::LP;
    VEL_CORNER_TYPE corner = VEL_CORNER_TYPE::MAX_CORNER;

    // Given to the host's analyser for the length of the analysis.
    std::uint8_t sta_db_mgr_setting = 0;

    // The kinds of subdomain beside clock transfers. Net-delay skew needs net delay.
    bool enable_max_skew_slacks = false;
    bool enable_net_delay_analysis = false;
    bool enable_net_delay_skew_analysis = false;
    bool enable_default_skew_analysis = false;

    bool enable_compute_unrelaxed_slacks = false;
    bool enable_compute_relaxed_slacks = false;

    // On a hold run, gives up on transfers that would need more delay than is worth adding.
    bool enable_hold_backoff = false;

    // Required.
    const VEL_SLACK_GUARDBAND_PARAMS_SYS* slack_guardband_params = nullptr;

    // With fom_use_sum_of_worst_slacks the figure of merit scores each clock domain against a baseline, which these two
    // vectors of the host's hold. With fom_return_baseline_domain_info as well, this call writes the baseline;
    // if it fails, they stay as they were.
    std::vector<float>* fom_baseline_domain_worst_slacks = nullptr;
    std::vector<float>* fom_baseline_domain_metrics = nullptr;
    bool fom_use_sum_of_worst_slacks = false;
    std::int32_t fom_slack_range_in_ps = 0;
    bool fom_return_baseline_domain_info = false;

    // Setup runs only.
    bool enable_slack_ratios = false;
    bool use_max_possible_slack_for_sr_computation = false;
    bool enable_slack_ratio_tightening = false;
    bool enable_edge_criticalities = false;

    bool return_clock_network_edges = false;

    // 0 if RACAD was not run. Otherwise the parameter set must carry an override.
    std::int32_t racad_mode = 0;
};

struct FLOW_RESULT {
    // Both point into the cached netlist, and hold until that is rebuilt or the last keep-alive goes.
    const VEL_NETLIST_VARIANT* netlist = nullptr;
    const VEL_ATOMIC_BITSET<VEL_EDGE_ID>* clock_network_edges = nullptr;

    // Indexed by the edge ids of `netlist`. A vector that was not asked for is empty.
    VEL_EDGE_SLACKS raw_slacks;
    VEL_EDGE_SLACKS guardbanded_slacks;
    VEL_EDGE_SLACKS relaxed_guardbanded_slacks;
    VEL_EDGE_FRACTIONS slack_ratios;
    VEL_EDGE_FRACTIONS raw_criticalities;
    VEL_EDGE_FRACTIONS input_criticalities;
    VEL_EDGE_FRACTIONS output_criticalities;

    VEL_FIGURE_OF_MERIT figure_of_merit;
    VEL_FIGURE_OF_MERIT sum_of_clock_subdomain_worst_neg_slacks;
    STA_SAFE_TIME worst_non_skew_raw_slack;
    STA_SAFE_TIME worst_non_skew_guardbanded_slack;
    bool triggered_short_path_hold_backoff = false;
    VEL_FRACTION worst_slack_ratio;
};

// One call at a time, under a VEL_NETLIST_KEEP_ALIVE. A hold run that the host's options switch off returns a default
// result. Every other failure is an internal error or an exception, after which the engine can be called again.
VEL_API FLOW_RESULT run_flow(const FLOW_OPTIONS& options);

} // namespace VEL_SYS
