// Gathers every raw slack of one analysis: first the host analyser's, then those of the net-delay analysis, then those
// of the default-skew analysis. Subdomains have no ids yet, so entries carry whole keys.
#pragma once

#include "timing_analysis/subdomain_key.h"
#include "timing_analysis/subdomain_metadata.h"
#include "vel_small_vector_sys.h"
#include "ztl_hash_lite_sys.h"

#include <tbb/enumerable_thread_specific.h>

#include <span>
#include <utility>

struct VEL_RAW_SLACK_ENTRY {
    VEL_SUBDOMAIN_KEY m_key;
    STA_SAFE_TIME m_slack;       // The smallest that was reported.
    STA_SAFE_TIME m_helper_time; // The largest.

    const VEL_SUBDOMAIN_KEY& key() const { return m_key; }
};

using VEL_SUBDOMAIN_TABLE = ZTL_HASH_LITE<VEL_SUBDOMAIN_KEY, VEL_SUBDOMAIN_METADATA, VEL_SUBDOMAIN_KEY_OPS>;
using VEL_EDGE_SLACK = std::pair<VEL_EDGE_ID, STA_SAFE_TIME>;

class VEL_TIMING_RESULTS_COLLECTOR {
public:
    VEL_TIMING_RESULTS_COLLECTOR(VEL_LPSP_TYPE lpsp, bool accept_max_skew_slacks, VEL_EDGE_ID num_edges)
        : m_lpsp(lpsp), m_accept_max_skew_slacks(accept_max_skew_slacks), m_raw_slack_entries(num_edges)
    {}

    // Takes no lock: the caller must have the edge to itself, and put the key in its thread's table.
    void add_raw_entry(VEL_EDGE_ID edge, const VEL_RAW_SLACK_ENTRY& added)
    {
        VEL_CHECK_MSG(added.m_slack.is_strictly_legal(), "m_slack.is_strictly_legal()");
        const auto [entry, is_new] = m_raw_slack_entries.edit(edge).find_or_insert(added);
        if (!is_new) {
            lower_to(entry->m_slack, added.m_slack);
            raise_to(entry->m_helper_time, added.m_helper_time);
        }
    }

    // Many threads may call this at once, also for the same edges.
    void add_net_delay_slacks(STA_SAFE_TIME required_time, VEL_NET_DELAY_ID id, VEL_LPSP_TYPE lpsp,
                              VEL_NET_DELAY_KIND kind, std::span<const VEL_EDGE_SLACK> slacks);

    // Many threads may call this at once, for different edges.
    void add_default_skew_slack(VEL_NODE_ID clk_target, STA_SAFE_TIME required_time, VEL_LPSP_TYPE lpsp,
                                VEL_EDGE_ID edge, STA_SAFE_TIME slack);

    // Over the slacks alone: keys and helper times take no part.
    std::uint32_t generate_cookie() const;

    const VEL_LPSP_TYPE m_lpsp;
    const bool m_accept_max_skew_slacks;
    VEL_SMALL_MAP_VEC<VEL_SUBDOMAIN_KEY, VEL_RAW_SLACK_ENTRY, 1, VEL_EDGE_ID> m_raw_slack_entries;

    // Between them they hold every key that has an entry.
    tbb::enumerable_thread_specific<VEL_SUBDOMAIN_TABLE> m_thread_subdomain_tables;

private:
    void add_supplementary_subdomain(const VEL_SUBDOMAIN_KEY& key);
};
