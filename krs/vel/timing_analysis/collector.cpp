/*
 * Adds the slacks of the net-delay and default-skew analyses to the collector, and condenses the
 * gathered slacks into a cookie. Both kinds first register their subdomain key in the calling
 * thread's table and then merge through add_raw_entry, which takes no lock. Net-delay slacks may
 * arrive for one edge from several threads, so they are added under a striped lock; default-skew
 * slacks rely on callers keeping to different edges.
 */
#include "timing_analysis/collector.h"

#include "vel_cookie.h"
#include "vel_utils.h"

#include <tbb/spin_mutex.h>

#include <array>
#include <mutex>

namespace {

// Each in a cache line of its own, or threads at neighbouring edges would still contend.
struct alignas(64) STRIPE {
    tbb::spin_mutex m_mutex;
};

std::array<STRIPE, 256> g_stripes;

} // namespace

// Such a subdomain has no IO delays and no credit.
void VEL_TIMING_RESULTS_COLLECTOR::add_supplementary_subdomain(const VEL_SUBDOMAIN_KEY& key)
{
    VEL_SUBDOMAIN_METADATA& metadata = m_thread_subdomain_tables.local()[key];
    metadata.m_min_input_delay_outside_of_device = STA_SAFE_TIME(0);
    metadata.m_min_output_delay_outside_of_device = STA_SAFE_TIME(0);
    metadata.m_min_crpr_credit_across_all_transfers = STA_SAFE_TIME(0);
}

void VEL_TIMING_RESULTS_COLLECTOR::add_net_delay_slacks(STA_SAFE_TIME required_time, VEL_NET_DELAY_ID id,
                                                        VEL_LPSP_TYPE lpsp, VEL_NET_DELAY_KIND kind,
                                                        std::span<const VEL_EDGE_SLACK> slacks)
{
    // Returning before the key is registered keeps a subdomain without entries out of the tables.
    if (slacks.empty()) {
        return;
    }
    const VEL_SUBDOMAIN_KEY key = VEL_NET_DELAY_KEY(id, required_time, lpsp, kind);
    add_supplementary_subdomain(key);
    for (const auto& [edge, slack] : slacks) {
        // Equal edges map to the same stripe, which is what guards the entry. Edges 3 and 259
        // share one too, at the cost of some waiting. The lock is held for one slack only, so no
        // thread holds two stripes.
        const std::scoped_lock lock(g_stripes[edge.value() % g_stripes.size()].m_mutex);
        add_raw_entry(edge, {key, slack, STA_SAFE_TIME()});
    }
}

void VEL_TIMING_RESULTS_COLLECTOR::add_default_skew_slack(VEL_NODE_ID clk_target, STA_SAFE_TIME required_time,
                                                          VEL_LPSP_TYPE lpsp, VEL_EDGE_ID edge, STA_SAFE_TIME slack)
{
    const VEL_DEFAULT_SKEW_KEY key(clk_target, required_time, lpsp);
    add_supplementary_subdomain(key);
    add_raw_entry(edge, {key, slack, STA_SAFE_TIME()});
}

std::uint32_t VEL_TIMING_RESULTS_COLLECTOR::generate_cookie() const
{
    VEL_PROFILE("VEL_TIMING_RESULTS_COLLECTOR::generate_cookie", VEL_STEP);
    const auto cookie_of_edge = [&](VEL_EDGE_ID edge) {
        VEL_COOKIE cookie;
        for (const VEL_RAW_SLACK_ENTRY& entry : m_raw_slack_entries[edge]) {
            cookie = cookie + vel_cookie_of(entry.m_slack);
        }
        return cookie;
    };
    return vel_reduce_cookie(m_raw_slack_entries.size(), cookie_of_edge).m_value;
}
