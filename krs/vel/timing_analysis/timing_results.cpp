/*
 * Turns the collector's raw data into the final results, in steps that build on one another. The
 * threads' tables are merged, filtered by the policy and sorted, and a subdomain's place in the
 * sorted vector becomes its id. With the ids known, each edge's raw entries are rewritten to refer
 * to ids in place of keys. The edge lists follow from those entries, and the max-skew shift walks
 * the lists. The summaries come last because the shift and the metastability step may still change
 * slacks.
 */
#include "timing_analysis/timing_results.h"

#include "timing_analysis/collector.h"
#include "timing_analysis/edge_lists.h"
#include "timing_analysis/max_skew_shift.h"
#include "timing_analysis/subdomain_summaries.h"
#include "vel_metastability.h"
#include "vel_utils.h"

namespace {

using SUBDOMAINS = std::vector<std::pair<VEL_SUBDOMAIN_KEY, VEL_SUBDOMAIN_METADATA>>;
using KEY_TO_ID = ZTL_HASH_LITE<VEL_SUBDOMAIN_KEY, VEL_SUBDOMAIN_ID, VEL_SUBDOMAIN_KEY_OPS>;

// Empties the collector's tables as it goes. The order of the threads does not affect the values,
// since merging takes minimums and unites flags.
VEL_SUBDOMAIN_TABLE merge_thread_tables(VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    VEL_PROFILE("Uniquify and Merge", VEL_STEP);
    VEL_SUBDOMAIN_TABLE merged;
    for (VEL_SUBDOMAIN_TABLE& table : collector.m_thread_subdomain_tables) {
        for (const auto& [key, metadata] : table) {
            // A key met for the first time starts with unset metadata, which the merge then fills.
            merged[key].merge(metadata);
        }
        table.clear();
    }
    collector.m_thread_subdomain_tables.clear();
    return merged;
}

// An end counts if it is IO and not virtual. Flags 3 (INPUT_IO and INPUT_VIRTUAL) fail, while 7
// passes because its output part is OUTPUT_IO alone.
bool has_real_io_end(const VEL_SUBDOMAIN_METADATA& metadata)
{
    using enum VEL_SUBDOMAIN_METADATA::IO_FLAG;
    return (metadata.m_io_flags & (INPUT_IO | INPUT_VIRTUAL)) == INPUT_IO ||
           (metadata.m_io_flags & (OUTPUT_IO | OUTPUT_VIRTUAL)) == OUTPUT_IO;
}

// Used only after the merge: a 0 put in earlier would win the minimum against a real delay of 400.
// Without it, a subdomain with no IO delay would fail the validation.
void zero_if_missing(STA_SAFE_TIME& delay)
{
    if (!delay.is_strictly_legal()) {
        delay = STA_SAFE_TIME(0);
    }
}

// Returns how many subdomains the policy drops.
std::size_t vectorize(const VEL_SUBDOMAIN_TABLE& merged, const VEL_TIMING_POLICY& policy, SUBDOMAINS& subdomains)
{
    VEL_PROFILE("Vectorize", VEL_STEP);
    VEL_CHECK_MSG(subdomains.empty(), "m_subdomains.empty()");
    subdomains.reserve(merged.size());
    for (const auto& [key, metadata] : merged) {
        // A long-path subdomain is kept whatever the policy. With `m_hold_io_only` set, a
        // short-path one needs a real IO end.
        if (!(key.is_short_path() && policy.m_hold_io_only) || has_real_io_end(metadata)) {
            VEL_SUBDOMAIN_METADATA& kept = subdomains.emplace_back(key, metadata).second;
            zero_if_missing(kept.m_min_input_delay_outside_of_device);
            zero_if_missing(kept.m_min_output_delay_outside_of_device);
        }
    }
    return merged.size() - subdomains.size();
}

// The ids are places in the sorted vector, so this must run after the sort, and the order must not
// change afterwards.
KEY_TO_ID build_key_to_id(const VEL_TIMING_RESULTS& results)
{
    VEL_PROFILE("Build Subdomain Key to ID Lookup", VEL_STEP);
    KEY_TO_ID key_to_id;
    key_to_id.reserve(results.num_subdomains().value());
    for (const VEL_SUBDOMAIN_ID subdomain : vel_ids_below(results.num_subdomains())) {
        key_to_id[results.get_subdomain(subdomain).m_key] = subdomain;
    }
    return key_to_id;
}

// The steps run at the same time, so a step may write only to what belongs to its own subdomain.
template <class STEP>
void for_each_subdomain(const char* scope, const VEL_TIMING_RESULTS& results, const STEP& step)
{
    VEL_PROFILE(scope, VEL_STEP);
    vel_parallel_for_tasks(results.num_subdomains(), step);
}

} // namespace

template <VEL_NETLIST_MODE MODE>
VEL_TIMING_RESULTS::VEL_TIMING_RESULTS(std::unique_ptr<VEL_TIMING_RESULTS_COLLECTOR>& temp_data,
                                       const VEL_NETLIST<MODE>& netlist, VEL_LPSP_TYPE lpsp,
                                       const VEL_TIMING_POLICY& policy)
{
    VEL_PROFILE("Constructor VEL_TIMING_RESULTS", VEL_STEP);
    VEL_CHECK(temp_data);
    finalize_subdomains(*temp_data, policy);
    index_slack_entries(*temp_data);
    // The pointer is the caller's own, taken by reference, so it is null for the caller from here
    // on.
    temp_data.reset();

    {
        VEL_PROFILE("Build subdomain edge lists", VEL_STEP);
        build_subdomain_edge_lists(*this);
    }
    for_each_subdomain("Slack Shifting for Max Skew Subdomains", *this,
                       [&](VEL_SUBDOMAIN_ID subdomain) { shift_max_skew_subdomain_slacks(*this, subdomain); });
    if (policy.m_adjust_for_metastability && lpsp == VEL_LPSP_TYPE::LP) {
        VEL_PROFILE("Slack adjustment for metastability", VEL_STEP);
        vel_run_metastability_analysis(*this, netlist);
    }

    // Only now are the slacks final.
    annotate_min_max_slack(*this);
    for_each_subdomain("Validate Subdomain Metadata Legality", *this,
                       [&](VEL_SUBDOMAIN_ID subdomain) { validate_subdomain_metadata(*this, subdomain); });
    print_subdomain_stats(*this);
}

// The constructor template is defined in this source file, so a mode used elsewhere needs its
// instantiation here to link.
template VEL_TIMING_RESULTS::VEL_TIMING_RESULTS(std::unique_ptr<VEL_TIMING_RESULTS_COLLECTOR>&,
                                                const VEL_SPEED_NETLIST&, VEL_LPSP_TYPE, const VEL_TIMING_POLICY&);
template VEL_TIMING_RESULTS::VEL_TIMING_RESULTS(std::unique_ptr<VEL_TIMING_RESULTS_COLLECTOR>&,
                                                const VEL_SPACE_NETLIST&, VEL_LPSP_TYPE, const VEL_TIMING_POLICY&);

// Sorting makes the subdomain ids independent of which thread met which key.
void VEL_TIMING_RESULTS::finalize_subdomains(VEL_TIMING_RESULTS_COLLECTOR& collector, const VEL_TIMING_POLICY& policy)
{
    VEL_PROFILE("Finalize Subdomains", VEL_STEP);
    const std::size_t num_dropped = vectorize(merge_thread_tables(collector), policy, m_subdomains);
    {
        VEL_PROFILE("Sort", VEL_STEP);
        // The keys come from a table and are distinct, so there are no ties for the parallel sort
        // to settle by chance.
        vel_parallel_sort(m_subdomains, [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    VEL_LOG("Discovered %lu subdomains! An additional of %lu weren't included due to hold optimization ZSF settings.",
            m_subdomains.size(), num_dropped);
}

// Raw entries are in the order of their keys, which is the order of the ids, so each entry is appended.
void VEL_TIMING_RESULTS::index_slack_entries(VEL_TIMING_RESULTS_COLLECTOR& collector)
{
    const KEY_TO_ID key_to_id = build_key_to_id(*this);

    VEL_PROFILE("Indexify Slack Entries", VEL_STEP);
    // The container must be in place before the loop, whose threads each fill the entries of
    // different edges.
    m_slack_entries = decltype(m_slack_entries)(collector.m_raw_slack_entries.size());
    vel_parallel_for(num_edges(), [&](VEL_EDGE_ID edge) {
        auto raw_map = collector.m_raw_slack_entries.edit(edge);
        auto final_map = m_slack_entries.edit(edge);
        VEL_CHECK(final_map.empty());
        // An upper bound, as entries of dropped subdomains are left out: of 5 raw entries with 2
        // dropped, 3 remain, and `shrink_to_fit` gives back the rest.
        final_map.reserve(raw_map.size());
        for (const VEL_RAW_SLACK_ENTRY& raw : raw_map.entries()) {
            // The lookup fails for a subdomain that the policy dropped, and its slacks disappear
            // with it.
            if (const VEL_SUBDOMAIN_ID* subdomain = key_to_id.find(raw.m_key)) {
                final_map.append({*subdomain, raw.m_slack, raw.m_helper_time});
            }
        }
        // Releasing edge by edge keeps the raw and the final entries from both being held in full
        // at the end of the loop.
        raw_map.release();
        final_map.shrink_to_fit();
    });
}
