#include "base/machine.h"

#include "vel_host/gen_machine.h"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <optional>

namespace {

std::optional<tbb::global_control> g_thread_limit;

} // namespace

bool GEN_MACHINE_INFO::get_core_cpu_count(int& count)
{
    count = tbb::info::default_concurrency();
    return count > 0;
}

void PUT_PROCESSOR_MANAGER::initialize(int num_processors, int max_processors)
{
    g_thread_limit.emplace(tbb::global_control::max_allowed_parallelism,
                           std::max(1, std::min(num_processors, max_processors)));
}

void put_run_on_processors(const std::function<void()>& work)
{
    const std::size_t threads = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    tbb::task_arena(static_cast<int>(threads)).execute(work);
}
