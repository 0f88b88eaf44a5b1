/*
 * Answers the engine's timing questions by passing them to the one analyser held in a global
 * pointer, or straight from the single shared corner. Functions that need the analyser's data go
 * through a check that throws when none is installed, whereas the plain getters hand out the
 * pointer as it is, null included.
 */
#include "sta/analyser.h"

#include <tbb/parallel_for.h>

#include <stdexcept>
#include <utility>

// All corners share one set of delays, so a corner has nothing to say.
class TDB_CORNER {};

namespace {

STA_ANALYSER* g_analyser = nullptr;
TDB_CORNER g_corner;

const STA_ANALYSER& installed_analyser()
{
    if (!g_analyser) {
        throw std::logic_error("No timing analyser is installed");
    }
    return *g_analyser;
}

} // namespace

STA_ANALYSER* sta_install_analyser(STA_ANALYSER* analyser)
{
    // Handing back the old pointer lets a caller put it back later.
    return std::exchange(g_analyser, analyser);
}

STA_ANALYSER* sta_get_analyser()
{
    return g_analyser;
}

STA_DB_MGR* sta_get_db_mgr()
{
    return g_analyser;
}

const ZTL_SMALL_VECTOR<TDB_CORNER*>& sta_get_corners()
{
    static const ZTL_SMALL_VECTOR<TDB_CORNER*> corners{&g_corner};
    return corners;
}

TDB_CORNER* sta_get_current_tdb_corner()
{
    return &g_corner;
}

STA_CLOCK_INTERFACE sta_make_clock_interface()
{
    return {};
}

void STA_CLOCK_INTERFACE::prl_iterate_over_clock_targets(const STA_CLOCK_TARGET_CALLBACK& callback) const
{
    // The callback runs on several threads at once and in no fixed order, so it must tolerate
    // concurrent calls.
    const std::span<const STA_CLOCK_TARGET> targets = installed_analyser().get_clock_targets();
    tbb::parallel_for(std::size_t{0}, targets.size(),
                      [&](std::size_t i) { callback(targets[i].m_clock_id, targets[i].m_node_id); });
}

// The analyser is looked up once, so a later install does not affect this object.
STA_TDC_CLOCK_INTERFACE::STA_TDC_CLOCK_INTERFACE() : m_analyser(&installed_analyser()) {}

bool STA_TDC_CLOCK_INTERFACE::has_a_clock_thread_safe(const TDB_NODE* node, std::vector<int>* clock_ids) const
{
    const std::span<const STA_CLOCK_ARRIVAL> arrivals = m_analyser->get_clock_arrivals(*node);
    // Ids are appended to what the vector already holds; null asks only whether a clock arrives.
    if (clock_ids) {
        for (const STA_CLOCK_ARRIVAL& arrival : arrivals) {
            clock_ids->push_back(arrival.m_clock_id);
        }
    }
    return !arrivals.empty();
}

void sta_iterate_over_clock_arrival_times(const TDB_NODE* node,
                                          const STA_CLOCK_ARRIVAL_TIME_CALLBACK_INTERFACE& callback)
{
    for (const STA_CLOCK_ARRIVAL& arrival : installed_analyser().get_clock_arrivals(*node)) {
        callback.on_arrival_time(arrival.m_clock_id, arrival.m_early, arrival.m_late);
    }
}

// Copies all three lists, then empties those not asked for, so the analyser's own lists stay
// intact.
STA_NET_DELAY_MGR::STA_NET_DELAY_MGR(bool with_max, bool with_min, const ZTL_SMALL_VECTOR<TDB_CORNER*>& /*corners*/)
    : m_lists(installed_analyser().get_net_delays())
{
    if (!with_max) {
        m_lists.m_max.clear();
    }
    if (!with_min) {
        m_lists.m_min.clear();
    }
}
