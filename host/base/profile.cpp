#include "base/profile.h"

#include "base/messages.h"
#include "vel_host/gen_profiler.h"

#include <algorithm>
#include <atomic>
#include <iomanip>
#include <list>
#include <mutex>
#include <sstream>

struct GEN_PROFILE_BIN {
    GEN_PROFILE_ROW m_row;
    std::list<GEN_PROFILE_BIN> m_inner;
};

namespace {

std::atomic<bool> g_record_phases;
std::atomic<bool> g_record_steps;

std::mutex g_mutex;
GEN_PROFILE_BIN g_root;
unsigned g_tree_number = 0; // Tells a scope that outlived its tree not to touch its bin.

thread_local GEN_PROFILER* t_innermost_scope = nullptr;

GEN_PROFILE_BIN& find_or_add_bin(GEN_PROFILE_BIN& outer, const char* name, int level, const char* category)
{
    const auto found =
        std::ranges::find_if(outer.m_inner, [&](const GEN_PROFILE_BIN& bin) { return bin.m_row.m_name == name; });
    if (found != outer.m_inner.end()) {
        return *found;
    }
    outer.m_inner.push_back({{name, category ? category : "", level, outer.m_row.m_depth + 1}, {}});
    return outer.m_inner.back();
}

void append_rows(const GEN_PROFILE_BIN& outer, std::vector<GEN_PROFILE_ROW>& rows)
{
    for (const GEN_PROFILE_BIN& bin : outer.m_inner) {
        rows.push_back(bin.m_row);
        append_rows(bin, rows);
    }
}

} // namespace

void GEN_PROFILE_BINS::initialize(const char* root_name, bool record_phases, bool record_steps)
{
    const std::scoped_lock lock(g_mutex);
    g_root = {{root_name, "", GEN_PROFILER::PHASE_LEVEL, -1}, {}};
    ++g_tree_number;
    g_record_phases = record_phases;
    g_record_steps = record_steps;
}

void GEN_PROFILE_BINS::finalize(const char* module, bool log_report)
{
    g_record_phases = false;
    g_record_steps = false;
    if (log_report) {
        msg_debug(std::string("Profile of ") + module + ":\n" + gen_format_profile());
    }
}

GEN_PROFILER::GEN_PROFILER(const char* /*module*/, const char* name, int level, const char* category)
{
    if (!(level == PHASE_LEVEL ? g_record_phases : g_record_steps)) {
        return;
    }
    const std::scoped_lock lock(g_mutex);
    m_outer = t_innermost_scope;
    m_tree_number = g_tree_number;
    const bool is_nested = m_outer && m_outer->m_tree_number == g_tree_number;
    m_bin = &find_or_add_bin(is_nested ? *m_outer->m_bin : g_root, name, level, category);
    t_innermost_scope = this;
    m_start = std::chrono::steady_clock::now();
}

GEN_PROFILER::~GEN_PROFILER()
{
    if (!m_bin) {
        return;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
    t_innermost_scope = m_outer;
    const std::scoped_lock lock(g_mutex);
    if (m_tree_number == g_tree_number) {
        ++m_bin->m_row.m_calls;
        m_bin->m_row.m_seconds += elapsed.count();
    }
}

std::vector<GEN_PROFILE_ROW> gen_get_profile()
{
    const std::scoped_lock lock(g_mutex);
    std::vector<GEN_PROFILE_ROW> rows;
    append_rows(g_root, rows);
    return rows;
}

std::string gen_format_profile()
{
    std::ostringstream text;
    text << "    total ms   calls  scope\n" << std::fixed << std::setprecision(3);
    for (const GEN_PROFILE_ROW& row : gen_get_profile()) {
        text << std::setw(12) << row.m_seconds * 1000 << std::setw(8) << row.m_calls << std::setw(2 + 2 * row.m_depth)
             << "" << row.m_name << '\n';
    }
    return text.str();
}
