/*
 * Turns the slack entries of each edge around, so that each subdomain's metadata lists its edges
 * in rising order. Contiguous chunks of edge ids are scanned in parallel into one list per
 * subdomain; the nonempty lists are then gathered by pointer, sorted by their first edge and
 * copied one after another into the final list. The pointers lead into the collectors, which must
 * stay alive and unchanged until the copying is done.
 */
#include "timing_analysis/edge_lists.h"

#include "vel_utils.h"

#include <boost/container/small_vector.hpp>
#include <tbb/concurrent_vector.h>

namespace {

using EDGE_LIST = VEL_TABLE<VEL_EDGE_ID>;

// The edges of one contiguous chunk of ids, by subdomain.
using EDGE_LIST_COLLECTOR = VEL_ID_VEC<VEL_SUBDOMAIN_ID, EDGE_LIST>;
using COLLECTORS = tbb::concurrent_vector<EDGE_LIST_COLLECTOR>;

// What the chunks hold of one subdomain.
using FRAGMENTS = boost::container::small_vector<const EDGE_LIST*, 16>;
using FRAGMENTS_BY_SUBDOMAIN = VEL_ID_VEC<VEL_SUBDOMAIN_ID, FRAGMENTS>;

// Static partitioning keeps the number of chunks, each of which pays for every subdomain, near the number of threads.
COLLECTORS collect_edges(const VEL_TIMING_RESULTS& results)
{
    VEL_PROFILE("Collection Phase", VEL_STEP);
    COLLECTORS collectors;
    const auto collect_chunk = [&](const VEL_ID_RANGE<VEL_EDGE_ID>& edges) {
        EDGE_LIST_COLLECTOR collector(results.num_subdomains());
        for (const VEL_EDGE_ID edge : edges) {
            for (const VEL_SLACK_ENTRY& entry : results.get_slack_entries(edge)) {
                // A chunk's edges are visited in rising order, so each list is already sorted when
                // the chunk ends.
                collector.at(entry.m_subdomain).push_back(edge);
            }
        }
        // Chunks finish in any order, so a collector's position says nothing about its edge ids;
        // the fragments are sorted later for that reason.
        collectors.push_back(std::move(collector));
    };
    const std::size_t grain = compute_grain_size(results.num_edges().value());
    vel_parallel_for_pieces(vel_ids_below(results.num_edges(), grain), collect_chunk, tbb::static_partitioner());
    VEL_LOG("Subdomain Edge List Builder: Collected %u TLSs", vel_narrow<unsigned>(collectors.size()));
    return collectors;
}

FRAGMENTS_BY_SUBDOMAIN gather_fragments(const COLLECTORS& collectors, VEL_SUBDOMAIN_ID num_subdomains)
{
    VEL_PROFILE("Build", VEL_STEP);
    FRAGMENTS_BY_SUBDOMAIN fragments(num_subdomains);
    for (const EDGE_LIST_COLLECTOR& collector : collectors) {
        for (const VEL_SUBDOMAIN_ID subdomain : collector.ids()) {
            // Empty lists must be left out, because starts_earlier reads the first edge of each
            // fragment.
            if (!collector[subdomain].empty()) {
                fragments.at(subdomain).push_back(&collector[subdomain]);
            }
        }
    }
    return fragments;
}

bool starts_earlier(const EDGE_LIST& a, const EDGE_LIST& b)
{
    // Chunks share no edges, so two fragments never start with the same one, and comparing the
    // first edges is enough to order whole fragments.
    VEL_CHECK(!a.empty() && !b.empty() && a[0] != b[0]);
    return a[0] < b[0];
}

FRAGMENTS_BY_SUBDOMAIN build_sorted_edge_lists_by_subdomain(const COLLECTORS& collectors,
                                                            VEL_SUBDOMAIN_ID num_subdomains)
{
    VEL_PROFILE("build_sorted_edge_lists_by_subdomain", VEL_STEP);
    FRAGMENTS_BY_SUBDOMAIN by_subdomain = gather_fragments(collectors, num_subdomains);

    VEL_PROFILE("Sort", VEL_STEP);
    for (FRAGMENTS& fragments : by_subdomain) {
        // A sort may compare an element with itself, which would fail the check in starts_earlier
        // without the pointer test.
        std::ranges::sort(fragments, [](const auto* a, const auto* b) { return a != b && starts_earlier(*a, *b); });
    }
    return by_subdomain;
}

void concatenate(const FRAGMENTS& fragments, EDGE_LIST& target_edge_list)
{
    // The lists can be built only once for the same results, unless they are emptied in between.
    VEL_CHECK(target_edge_list.empty());
    boost::container::small_vector<std::size_t, 16> offsets;
    std::size_t total = 0;
    for (const EDGE_LIST* fragment : fragments) {
        // Each offset is the total before its fragment is added: sizes 3, 5 and 2 give offsets 0,
        // 3 and 8 and a total of 10.
        offsets.push_back(std::exchange(total, total + fragment->size()));
    }
    target_edge_list.resize(total);

    // A short list is not worth splitting.
    const std::size_t grain = total < 16 * VEL_LIGHT_GRAIN ? fragments.size() : 1;
    // Each fragment fills a range of its own in a list that already has its full size, so the
    // copies can run in parallel without a lock.
    const auto copy_fragment = [&](VEL_POSITION i) {
        std::ranges::copy(*fragments[i.value()], target_edge_list.data() + offsets[i.value()]);
    };
    vel_parallel_for(VEL_POSITION::narrow(fragments.size()), copy_fragment, grain);
}

void populate_subdomain_edge_lists_from_collector(VEL_TIMING_RESULTS& results, const COLLECTORS& collectors)
{
    VEL_PROFILE("populate_subdomain_edge_lists_from_collector", VEL_STEP);
    const VEL_SUBDOMAIN_ID num_subdomains = results.num_subdomains();
    const auto sorted_edge_lists_by_subdomain = build_sorted_edge_lists_by_subdomain(collectors, num_subdomains);
    VEL_CHECK(sorted_edge_lists_by_subdomain.size() == num_subdomains);

    VEL_PROFILE("Concatenate", VEL_STEP);
    vel_parallel_for_tasks(num_subdomains, [&](VEL_SUBDOMAIN_ID subdomain) {
        concatenate(sorted_edge_lists_by_subdomain[subdomain], results.edit_metadata(subdomain).m_edge_list);
    });
}

} // namespace

void build_subdomain_edge_lists(VEL_TIMING_RESULTS& results)
{
    VEL_PROFILE("build_subdomain_edge_lists", VEL_STEP);
    // The collectors are a temporary that lives until this call returns, so the fragment pointers
    // stay valid throughout.
    populate_subdomain_edge_lists_from_collector(results, collect_edges(results));
}
