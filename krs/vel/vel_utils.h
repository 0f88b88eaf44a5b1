// Small services that every component uses: logging, profiling, settings, files and the host's options.
#pragma once

#include "vel_host/cfg.h"
#include "vel_host/gen_profiler.h"
#include "vel_host/msg.h"
#include "vel_host/zcu_facade.h"
#include "vel_types_sys.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// The level of every message of the engine.
inline constexpr MSG_D_LEVEL VEL_LOG_LEVEL = 2;

void vel_debug_printf(MSG_D_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));

#define VEL_LOG(...) vel_debug_printf(VEL_LOG_LEVEL, __VA_ARGS__)

// For "%s".
constexpr const char* vel_bool_text(bool value)
{
    return value ? "true" : "false";
}

// For "%llu".
template <class ID>
unsigned long long vel_llu(ID count)
{
    return count.value();
}

// A string stream that throws when memory runs out, rather than leave the text cut short.
std::ostringstream vel_make_text_stream();

inline constexpr int VEL_PHASE = GEN_PROFILER::PHASE_LEVEL;
inline constexpr int VEL_STEP = GEN_PROFILER::STEP_LEVEL;
inline constexpr const char* VEL_NETLIST_CATEGORY = "VEL Netlist";

#define VEL_PASTE_EXPANDED(a, b) a##b
#define VEL_PASTE(a, b) VEL_PASTE_EXPANDED(a, b)

// VEL_PROFILE(name, VEL_PHASE or VEL_STEP [, category]) times the rest of the block.
#define VEL_PROFILE(...) const GEN_PROFILER VEL_PASTE(profiler_scope_, __LINE__)(VEL_MODULE_NAME, __VA_ARGS__)

// The body of a function that gives a configuration switch, which each thread asks the host for only once.
#define VEL_RETURN_CACHED_SWITCH(name, default_value)                                                                  \
    static thread_local const bool is_on = cfg_is_on(name, default_value);                                             \
    return is_on

// Compiles a function template for both netlist modes, so that its body can stay out of its header.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument is a template's name.
#define VEL_INSTANTIATE_PER_MODE(function)                                                                             \
    template decltype(function<VEL_NETLIST_MODE::SPEED>) function<VEL_NETLIST_MODE::SPEED>;                            \
    template decltype(function<VEL_NETLIST_MODE::SPACE>) function<VEL_NETLIST_MODE::SPACE>
// NOLINTEND(bugprone-macro-parentheses)

// For the last words of a destructor, or other work whose failure must not keep resources from being freed.
template <class WORK>
void vel_best_effort(const WORK& work) noexcept
{
    try {
        work();
    } catch (...) {
        return;
    }
}

// The grain that gives each core one piece of n items.
std::size_t compute_grain_size(std::size_t n);

// A file stream that opens paths through the host. One that cannot be opened is left failed, and nothing is reported.
template <class STREAM>
class VEL_FILE_STREAM : public STREAM {
public:
    VEL_FILE_STREAM() = default;
    explicit VEL_FILE_STREAM(const std::string& path) { open(path.c_str()); }

    // Does nothing if a file is open already.
    void open(const char* path);
};

using kovrel_ofstream = VEL_FILE_STREAM<std::ofstream>;
using kovrel_ifstream = VEL_FILE_STREAM<std::ifstream>;

// Writes the fields as one line of a tab-separated dump file.
template <class FIRST, class... REST>
void vel_write_row(std::ostream& out, const FIRST& first, const REST&... rest)
{
    out << first;
    ((out << '\t' << rest), ...);
    out << '\n';
}

template <class TAG, class INT>
std::ostream& operator<<(std::ostream& out, VEL_STRONG_ID<TAG, INT> id)
{
    return out << id.to_string();
}

// The value of one of the compile's options, if it has one.
std::optional<int> vel_get_compile_option(HDB_OPTION_ID id);
