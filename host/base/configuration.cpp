#include "base/configuration.h"

#include "vel_host/cfg.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
std::map<std::string, int, std::less<>> g_variables;

} // namespace

void cfg_set(const std::string& name, int value)
{
    const std::scoped_lock lock(g_mutex);
    g_variables[name] = value;
}

void cfg_reset_all()
{
    const std::scoped_lock lock(g_mutex);
    g_variables.clear();
}

int cfg_get_int_value(const char* name, int default_value)
{
    const std::scoped_lock lock(g_mutex);
    const auto found = g_variables.find(name);
    return found == g_variables.end() ? default_value : found->second;
}

bool cfg_is_on(const char* name, bool default_value)
{
    return cfg_get_int_value(name, default_value ? 1 : 0) != 0;
}
