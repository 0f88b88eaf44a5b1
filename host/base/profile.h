// Reading what the stand-in host's profiler has recorded since GEN_PROFILE_BINS::initialize.
#pragma once

#include "vel_host/host_api.h"

#include <cstdint>
#include <string>
#include <vector>

struct GEN_PROFILE_ROW {
    std::string m_name;
    std::string m_category;
    int m_level = 0;
    int m_depth = 0; // 0 for an outermost scope.
    std::uint64_t m_calls = 0;
    double m_seconds = 0;
};

// Each bin is followed by those inside it, in the order in which they were first entered.
HOST_API std::vector<GEN_PROFILE_ROW> gen_get_profile();

// The same as an indented table.
HOST_API std::string gen_format_profile();
