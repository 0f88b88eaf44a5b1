/*
 * Lifts the slacks of one max-skew subdomain by a common amount, found in a first pass over its
 * edge list and applied in a second, so the edge lists must be built beforehand.
 */
#include "timing_analysis/max_skew_shift.h"

namespace {

STA_SAFE_TIME& slack_of(VEL_TIMING_RESULTS& results, VEL_EDGE_ID edge, VEL_SUBDOMAIN_ID subdomain)
{
    VEL_SLACK_ENTRY* entry = vel_find(results.edit_slack_entries(edge), subdomain);
    VEL_CHECK_MSG(entry, "slack_entry_iter != slack_entries.end()");
    return entry->m_slack;
}

} // namespace

void shift_max_skew_subdomain_slacks(VEL_TIMING_RESULTS& results, VEL_SUBDOMAIN_ID subdomain)
{
    const VEL_SUBDOMAIN_VIEW view = results.get_subdomain(subdomain);
    if (!view.m_key.as<VEL_MAX_SKEW_KEY>()) {
        return;
    }
    STA_SAFE_TIME largest_slack;
    for (const VEL_EDGE_ID edge : view.m_metadata.m_edge_list) {
        raise_to(largest_slack, slack_of(results, edge, subdomain));
    }
    // An empty edge list would leave the value unset and stop here.
    VEL_CHECK(largest_slack.is_strictly_legal());

    if (largest_slack < 0) {
        for (const VEL_EDGE_ID edge : view.m_metadata.m_edge_list) {
            STA_SAFE_TIME& slack = slack_of(results, edge, subdomain);
            // Slacks of -300 and -120 become -180 and 0.
            slack = slack - largest_slack;
        }
    }
}
