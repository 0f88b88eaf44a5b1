#include "partitioner/schedule.h"

#include <numeric>

namespace {

// In edges. A wave is shared among the threads only if it takes longer than they need to meet at its end.
constexpr std::size_t LEAST_SHARED_WAVE = 512;
constexpr std::size_t LEAST_BATCH = 256;

std::size_t count_edges(const std::vector<VEL_EDGE_RUN>& runs)
{
    return std::transform_reduce(runs.begin(), runs.end(), std::size_t{0}, std::plus<>(), std::ranges::size);
}

// Ends the open batch or wave before `end`, if that gives it `least_size` items.
void end_part(std::vector<std::size_t>& ends, std::size_t end, std::size_t least_size = 1)
{
    if (end - (ends.empty() ? 0 : ends.back()) >= least_size) {
        ends.push_back(end);
    }
}

} // namespace

VEL_TRAVERSAL_SCHEDULE vel_pack_schedule(const VEL_RUNS_BY_WAVE& runs_by_wave)
{
    VEL_TRAVERSAL_SCHEDULE schedule;
    schedule.m_edges.resize(
        std::transform_reduce(runs_by_wave.begin(), runs_by_wave.end(), std::size_t{0}, std::plus<>(), count_edges));

    std::size_t end = 0;
    const auto append = [&](VEL_EDGE_RUN run) {
        std::ranges::copy(run, schedule.m_edges.data() + end);
        end += run.size();
    };
    const auto end_wave = [&] {
        end_part(schedule.m_batch_ends, end);
        end_part(schedule.m_wave_ends, schedule.m_batch_ends.size());
    };
    for (const std::vector<VEL_EDGE_RUN>& runs : runs_by_wave) {
        if (count_edges(runs) < LEAST_SHARED_WAVE) {
            std::ranges::for_each(runs, append); // Small waves in a row become one batch.
            continue;
        }
        end_wave();
        for (const VEL_EDGE_RUN run : runs) {
            append(run);
            end_part(schedule.m_batch_ends, end, LEAST_BATCH);
        }
        end_wave();
    }
    end_wave();
    return schedule;
}
