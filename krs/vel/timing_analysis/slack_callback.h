// Receives the host analyser's slacks, and files each under its edge and its subdomain.
#pragma once

#include "timing_analysis/collector.h"
#include "vel_host/sta_slack_calculator.h"
#include "vel_netlist_sys.h"

#include <memory>

template <VEL_NETLIST_MODE MODE>
std::unique_ptr<VEL_TIMING_RESULTS_COLLECTOR> vel_receive_sta_results(const VEL_NETLIST<MODE>& netlist,
                                                                      const STA_SLACK_CALCULATOR& slack_calculator,
                                                                      VEL_LPSP_TYPE lpsp, bool accept_max_skew_slacks);
