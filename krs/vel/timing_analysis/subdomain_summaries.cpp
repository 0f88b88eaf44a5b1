/*
 * Condenses the finished slack entries into a worst and a best slack per subdomain, and the
 * subdomains into counts and one overall worst slack. `annotate_min_max_slack` has to run first,
 * because both the validation and the overall worst slack read what it writes into the metadata.
 * The counts depend on the keys alone. Everything is gathered by parallel reductions or per-thread
 * arrays, so no two threads write to the same place.
 */
#include "timing_analysis/subdomain_summaries.h"

#include "vel_utils.h"

#include <tbb/enumerable_thread_specific.h>

#include <array>

namespace {

// Both start unset, and stay so for a subdomain that a thread never meets; the merge then passes
// over them.
struct SLACK_SPAN {
    STA_SAFE_TIME m_worst;
    STA_SAFE_TIME m_best;
};

// The IO, cross-clock and asynchronous counts overlap, and lie within the clock count.
struct SUBDOMAIN_STATS_REDUCER {
    unsigned m_num_subdomains = 0;
    unsigned m_num_clock_subdomains = 0;
    unsigned m_num_clock_io_subdomains = 0;
    unsigned m_num_clock_cross_clock_subdomains = 0;
    unsigned m_num_clock_async_subdomains = 0;
    unsigned m_num_max_skew_subdomains = 0;
    unsigned m_num_net_delay_non_skew_subdomains = 0;
    unsigned m_num_net_delay_skew_subdomains = 0;
    unsigned m_num_default_skew_subdomains = 0;
};

using STATS = SUBDOMAIN_STATS_REDUCER;

// Both the sum and the printout run through this table. A counter missing from it would be lost
// whenever two partial results are added.
constexpr std::array<std::pair<const char*, unsigned STATS::*>, 9> COUNTERS{{
    {"Subdomains Total: ", &STATS::m_num_subdomains},
    {"Clock Subdomains Total: ", &STATS::m_num_clock_subdomains},
    {"Clock Subdomains (IO): ", &STATS::m_num_clock_io_subdomains},
    {"Clock Subdomains (Cross Clock): ", &STATS::m_num_clock_cross_clock_subdomains},
    {"Clock Subdomains (Async): ", &STATS::m_num_clock_async_subdomains},
    {"Max Skew Subdomains: ", &STATS::m_num_max_skew_subdomains},
    {"Net Delay (Non-Skew): ", &STATS::m_num_net_delay_non_skew_subdomains},
    {"Net Delay (Skew): ", &STATS::m_num_net_delay_skew_subdomains},
    {"Default Skew: ", &STATS::m_num_default_skew_subdomains},
}};

STATS operator+(STATS a, const STATS& b)
{
    for (const auto& [label, counter] : COUNTERS) {
        a.*counter += b.*counter;
    }
    return a;
}

STATS count_subdomain(const VEL_SUBDOMAIN_KEY& key)
{
    STATS stats{.m_num_subdomains = 1};
    if (const auto* transfer = key.as_clock_transfer()) {
        stats.m_num_clock_subdomains = 1;
        // The tests give 0 or 1. One asynchronous IO transfer between clocks 1 and 2 thus counts
        // once in the total, the clock count and each of the three clock subsets.
        stats.m_num_clock_io_subdomains = transfer->is_io();
        stats.m_num_clock_cross_clock_subdomains = transfer->is_cross_clock();
        stats.m_num_clock_async_subdomains = transfer->has_any(VEL_CLOCK_TRANSFER_KEY::ASYNC);
    } else if (key.as<VEL_NET_DELAY_KEY>()) {
        (key.is_skew() ? stats.m_num_net_delay_skew_subdomains : stats.m_num_net_delay_non_skew_subdomains) = 1;
    } else {
        (key.as<VEL_MAX_SKEW_KEY>() ? stats.m_num_max_skew_subdomains : stats.m_num_default_skew_subdomains) = 1;
    }
    return stats;
}

STATS collect_subdomain_stats(const VEL_TIMING_RESULTS& results)
{
    VEL_PROFILE("collect_subdomain_stats", VEL_STEP);
    const auto stats_of = [&](VEL_SUBDOMAIN_ID id) { return count_subdomain(results.get_subdomain(id).m_key); };
    return vel_parallel_reduce(results.num_subdomains(), STATS(), stats_of, std::plus<STATS>());
}

} // namespace

void annotate_min_max_slack(VEL_TIMING_RESULTS& results)
{
    VEL_PROFILE("annotate_min_max_slack", VEL_STEP);
    // Each participating thread gets an array over all subdomains, since an edge may have slacks
    // in any of them. This spares locks at the price of threads times subdomains in memory.
    tbb::enumerable_thread_specific<VEL_ID_VEC<VEL_SUBDOMAIN_ID, SLACK_SPAN>> thread_spans(results.num_subdomains());
    vel_parallel_for_with(thread_spans, results.num_edges(), [&](VEL_EDGE_ID edge, auto& spans) {
        for (const VEL_SLACK_ENTRY& entry : results.get_slack_entries(edge)) {
            SLACK_SPAN& span = spans[entry.m_subdomain];
            lower_to(span.m_worst, entry.m_slack);
            raise_to(span.m_best, entry.m_slack);
        }
    });
    // Now the split is by subdomain, so each metadata record has a single writer, which reads
    // across the arrays of all threads.
    vel_parallel_for(results.num_subdomains(), [&](VEL_SUBDOMAIN_ID subdomain) {
        VEL_SUBDOMAIN_METADATA& metadata = results.edit_metadata(subdomain);
        for (const auto& spans : thread_spans) {
            // Spans of -50 to 20 and -70 to 10 from two threads give a worst slack of -70 and a
            // best of 20. The two fields must be unset beforehand, as an older value would take
            // part in the comparison.
            lower_to(metadata.m_worst_slack, spans[subdomain].m_worst);
            raise_to(metadata.m_best_slack, spans[subdomain].m_best);
        }
    });
}

void validate_subdomain_metadata(const VEL_TIMING_RESULTS& results, VEL_SUBDOMAIN_ID subdomain)
{
    results.get_subdomain(subdomain).m_metadata.validate();
}

void print_subdomain_stats(const VEL_TIMING_RESULTS& results)
{
    VEL_PROFILE("print_subdomain_stats", VEL_STEP);
    const STATS stats = collect_subdomain_stats(results);
    std::ostringstream text = vel_make_text_stream();
    text << "Subdomain Counts: \n";
    for (const auto& [label, counter] : COUNTERS) {
        text << '\t' << label << stats.*counter << '\n';
    }
    VEL_LOG("%s", text.str().c_str());
}

STA_SAFE_TIME worst_non_skew_subdomain_slack(const VEL_TIMING_RESULTS& results)
{
    const auto worst_slack_of = [&](VEL_SUBDOMAIN_ID id) {
        const VEL_SUBDOMAIN_VIEW subdomain = results.get_subdomain(id);
        // A skew subdomain answers with an unset time, which `min_if_set` ignores: -30, unset and
        // 10 reduce to -30.
        return subdomain.m_key.is_skew() ? STA_SAFE_TIME() : subdomain.m_metadata.m_worst_slack;
    };
    return vel_parallel_reduce(results.num_subdomains(), STA_SAFE_TIME(), worst_slack_of, min_if_set);
}
