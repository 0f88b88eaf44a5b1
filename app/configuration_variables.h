// The configuration variables that the engine reads, which are all that --config may set. The stand-in host reads none
// of its own. A test finds the names that the engine's sources ask the host for, and checks them against these.
#pragma once

#include <array>
#include <string_view>

inline constexpr auto CONFIGURATION_VARIABLES = std::to_array<std::string_view>({
    "vel_compute_cookies",
    "vel_compute_sta_raw_slacks_cookie",
    "vel_print_gb_params",
    "vel_disable_slack_adjustment_for_metastability",
    "vel_netlist_casual_lazy_rebuild",
    "vel_debug_dump",
    "vel_dump_tdb_netlist",
    "vel_dump_sta_net_delay_mgr",
    "vel_netlist_dump",
    "vel_clock_network_debug",
    "vel_utst_num_parallel_processors",
    "vel_utst_lite",
});
