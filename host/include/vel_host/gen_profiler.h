// The host's profiler: nested scopes, whose times add up in a tree of bins.
#pragma once

#include "host_api.h"

#include <chrono>

struct GEN_PROFILE_BIN;

struct HOST_API GEN_PROFILE_BINS {
    // Starts a new tree. Until then, and after finalize, a scope costs one test of a flag.
    static void initialize(const char* root_name, bool record_phases, bool record_steps);
    static void finalize(const char* module, bool log_report);
};

class HOST_API GEN_PROFILER {
public:
    static constexpr int PHASE_LEVEL = 0x7FFFFFFF;
    static constexpr int STEP_LEVEL = 0x7FFFFEFF;

    GEN_PROFILER(const char* module, const char* name, int level, const char* category = nullptr);
    GEN_PROFILER(const GEN_PROFILER&) = delete;
    GEN_PROFILER& operator=(const GEN_PROFILER&) = delete;
    ~GEN_PROFILER();

private:
    GEN_PROFILE_BIN* m_bin = nullptr;
    GEN_PROFILER* m_outer = nullptr;
    unsigned m_tree_number = 0;
    std::chrono::steady_clock::time_point m_start;
};
