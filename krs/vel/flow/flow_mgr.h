// One call of the engine: the host's settings are checked, the phases run in order, and their results are handed over.
#pragma once

#include "vel_edge_criticalities.h"
#include "vel_interface_sys.h"
#include "vel_netlist.h"
#include "vel_slack_guardbanding.h"
#include "vel_slack_ratios.h"

#include <memory>

namespace VEL_SYS {

// Owns what passes from one phase to the next.
class FLOW_MGR {
public:
    // Once for each manager.
    FLOW_RESULT run(const FLOW_OPTIONS& options);

private:
    void run_flow(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options, const VEL_TIMING_POLICY& policy);
    void compute_slack_ratios(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options);

    // Moves the vectors out, and frees each intermediate as soon as nothing more needs it.
    FLOW_RESULT destructive_make_flow_result(VEL_NETLIST_ENV& env, const FLOW_OPTIONS& options);
    void take_timing_results(FLOW_RESULT& result, const FLOW_OPTIONS& options);
    void take_guardbanded_slacks(FLOW_RESULT& result);
    void take_slack_ratios(FLOW_RESULT& result, const FLOW_OPTIONS& options);
    void take_criticalities(FLOW_RESULT& result);

    std::unique_ptr<VEL_TIMING_RESULTS> m_timing_results;
    std::unique_ptr<VEL_DOMAINS> m_domains;
    VEL_SLACK_GUARDBANDING_RESULT m_slack_guardbanding_result;
    std::unique_ptr<VEL_RELAXED_SR> m_slack_ratios;
    std::unique_ptr<VEL_EDGE_CRITICALITIES> m_edge_criticalities;
};

} // namespace VEL_SYS
