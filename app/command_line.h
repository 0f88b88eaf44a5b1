// What vel_run is asked to do.
#pragma once

#include "vel_interface_sys.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// As a path.
inline constexpr std::string_view STANDARD_OUTPUT = "-";

struct RUN_REQUEST {
    // Both or neither.
    std::optional<std::string> m_netlist_path;
    std::optional<std::string> m_constraints_path;

    VEL_SYS::FLOW_OPTIONS m_flow; // Without its pointers.
    VEL_NETLIST_MODE m_mode = VEL_NETLIST_MODE::SPEED;
    int m_abs_guardband = 0;
    float m_frac_guardband = 0;
    float m_relaxation_target = 0;

    std::optional<int> m_threads;
    std::optional<int> m_hold_optimization; // The value of the host's option. Without one it is on.
    std::map<std::string, int> m_configuration;

    std::optional<std::string> m_edges_path;
    std::optional<int> m_repeat;
    bool m_is_verbose = false;
    bool m_with_profile = false;
};

class COMMAND_LINE_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nothing if help was asked for, which has then been printed.
std::optional<RUN_REQUEST> parse_command_line(int argc, const char* const* argv);
