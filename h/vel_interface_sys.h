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
    // Setup (LP) or hold (SP).
    VEL_LPSP_TYPE lpsp = VEL_LPSP_TYPE::LP;

    // Picks the guardbands' multipliers, and is told to the host's RACAD scope and to its scaling of slacks.
    VEL_CORNER_TYPE corner = VEL_CORNER_TYPE::MAX_CORNER;

    // Given to the host's analyser for the length of the analysis.
    std::uint8_t sta_db_mgr_setting = 0;

    // The kinds of subdomain beside clock transfers.
    bool enable_max_skew_slacks = false;         // Otherwise the analyser's max-skew slacks are dropped.
    bool enable_net_delay_analysis = false;      // The host's maximum net delays, or on a hold run its minimum ones.
    bool enable_net_delay_skew_analysis = false; // Its net-skew constraints. An error without the option above.
    bool enable_default_skew_analysis = false;   // The skew of each clock tree, from the edges' maximum delays.

    bool enable_compute_unrelaxed_slacks = false; // Fills guardbanded_slacks.
    bool enable_compute_relaxed_slacks = false;   // Fills relaxed_guardbanded_slacks.

    // On a hold run, gives up on transfers that would need more delay than is worth adding, and says so in
    // triggered_short_path_hold_backoff.
    bool enable_hold_backoff = false;

    // Required: without it a call is an internal error.
    const VEL_SLACK_GUARDBAND_PARAMS_SYS* slack_guardband_params = nullptr;

    // With fom_use_sum_of_worst_slacks the figure of merit scores each clock domain against a baseline, which these two
    // vectors of the host's hold. Both are then required. The baseline itself scores about -10,000.
    // A call that fails leaves them as they were.
    std::vector<float>* fom_baseline_domain_worst_slacks = nullptr;
    std::vector<float>* fom_baseline_domain_metrics = nullptr;
    bool fom_use_sum_of_worst_slacks = false;

    // How far above the baseline's worst slack, or above 0 if that is less, an edge still counts against the score.
    // Writing a baseline needs a positive range: with the default it is an internal error.
    std::int32_t fom_slack_range_in_ps = 0;

    // With fom_use_sum_of_worst_slacks, this call writes the baseline before it scores against it.
    bool fom_return_baseline_domain_info = false;

    // Fills slack_ratios and worst_slack_ratio. This and the next three are for setup runs only.
    bool enable_slack_ratios = false;

    // Puts the ratio 1 at the largest slack that a path could have (see the slack record's m_helper_time), and not at
    // the whole relationship. The criticalities follow.
    bool use_max_possible_slack_for_sr_computation = false;

    // Stretches slack_ratios so that the worst is 0, unless all are 1. The criticalities do not follow.
    bool enable_slack_ratio_tightening = false;

    // Fills the three vectors of criticalities.
    bool enable_edge_criticalities = false;

    // Sets clock_network_edges.
    bool return_clock_network_edges = false;

    // 0 if RACAD was not run. The parameter set must carry an override exactly if it was. The engine treats all other
    // values alike, but tells TDC_RACAD_SCOPED_MANAGER whether this is 2, as `is_second_mode`.
    std::int32_t racad_mode = 0;
};

// Times are picoseconds. Where there is no slack to go by, a time is unset and any other value invalid: test with
// is_set() or is_valid(). The value() of an unset time is a huge negative number, and that of an invalid fraction or
// figure an internal error.
//
// The result is the host's. The engine never touches its vectors again, so they stay as they are across later calls,
// a change of the netlist, the end of the last keep-alive and the process's exit, until the host frees them.
struct FLOW_RESULT {
    // Both point into the cached netlist, which later calls reuse. They hold until the last keep-alive goes, a rebuild
    // under vel_netlist_casual_lazy_rebuild or the engine's clean-up at exit, and only while the host's netlist is as
    // it was at the call, whose records `netlist` reads. In speed mode only `netlist` tells which host edge an id
    // stands for, so look the ids up before then. Space mode's ids are the host's.
    const VEL_NETLIST_VARIANT* netlist = nullptr;
    const VEL_ATOMIC_BITSET<VEL_EDGE_ID>* clock_network_edges = nullptr;

    // Indexed by the edge ids of `netlist`, which its get_edge_id gives for the host's. A vector that was not asked for
    // is empty. An edge without a slack has unset slacks and an invalid ratio. Its criticalities are 0, or invalid if
    // its id is a hole in a space netlist.
    VEL_EDGE_SLACKS raw_slacks;                 // Always filled: the edge's worst slack, default skew aside.
    VEL_EDGE_SLACKS guardbanded_slacks;         // The worst once each subdomain's margin is taken off.
    VEL_EDGE_SLACKS relaxed_guardbanded_slacks; // The same, with each failing subdomain lifted to its target.
    VEL_EDGE_FRACTIONS slack_ratios;            // From 0 for the most critical to 1.
    VEL_EDGE_FRACTIONS raw_criticalities;       // (1 - ratio)^15, net-delay domains aside.
    VEL_EDGE_FRACTIONS input_criticalities;     // The edge's share of the criticality upstream of it.
    VEL_EDGE_FRACTIONS output_criticalities;    // And of that downstream. Both can exceed 1.

    // No option needs to ask for these four. Of the first two, larger is better, and both are 0 without any slack.
    VEL_FIGURE_OF_MERIT figure_of_merit;
    VEL_FIGURE_OF_MERIT sum_of_clock_subdomain_worst_neg_slacks;
    STA_SAFE_TIME worst_non_skew_raw_slack;
    STA_SAFE_TIME worst_non_skew_guardbanded_slack;

    bool triggered_short_path_hold_backoff = false;
    VEL_FRACTION worst_slack_ratio; // Invalid unless slack ratios were asked for. Always 0 with tightening.
};

// One call at a time, under a VEL_NETLIST_KEEP_ALIVE. A hold run that the host's options switch off returns a default
// result. Every other failure is an internal error or an exception, after which the engine can be called again.
//
// It runs in the caller's oneTBB arena, and takes on none of the host's tasks while it waits, so the caller may be a
// task that holds a lock. In return, the host's functions that it calls must not wait for a task from before the call.
//
// No thread of the process may flush subnormals to zero, as all do in a program that is linked with -ffast-math: the
// criticalities depend on them.
VEL_API FLOW_RESULT run_flow(const FLOW_OPTIONS& options);

} // namespace VEL_SYS
