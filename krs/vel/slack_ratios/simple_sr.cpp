/*
 * Gives each edge one entry per domain, with its guardbanded slacks turned into plain or relative
 * ratios as needs_relative_sr decides for each subdomain. Relative ratios are measured from the
 * worst slack of their relaxation group, so INDEP_SUBDOMAIN_MIN_NEG_SLACKS must be complete before
 * collect_edge visits an edge. There compute_ratios handles one slack at a time, and the results
 * of subdomains that share a domain are folded into one entry. A separate function finds the best
 * plain ratio possible in each domain, using the same guardbands and denominators so that the two
 * can be compared.
 */
#include "slack_ratios/simple_sr.h"

#include "slack_ratios/group_minima.h"
#include "vel_utils.h"

namespace {

using VEL_TIME = STA_SAFE_TIME;

// Keeps the ratios of a tiny, zero or negative required time within reason.
constexpr VEL_TIME LEAST_DENOMINATOR{50};

VEL_FRACTION slack_ratio_from_slack(const VEL_SUBDOMAIN_VIEW& subdomain, VEL_TIME slack)
{
    VEL_CHECK(slack.is_strictly_legal());
    // A slack of -100 against a required time of 1000 gives -0.1. Against a required time of 20
    // the least denominator takes over, so a slack of -25 gives -0.5 and not -1.25. The
    // denominator stays positive, so the ratio keeps the sign of the slack.
    const VEL_FRACTION sr(slack, std::max(subdomain.m_key.get_required_time(), LEAST_DENOMINATOR));
    VEL_CHECK(sr.is_valid());
    return sr;
}

bool needs_relative_sr(const VEL_SUBDOMAIN_VIEW& subdomain)
{
    const VEL_CLOCK_TRANSFER_KEY* transfer = subdomain.m_key.as_clock_transfer();
    // A key that is not a clock transfer gives null here, and its subdomain keeps plain ratios.
    return transfer &&
           (transfer->is_cross_clock() || transfer->is_io() || transfer->has_any(VEL_CLOCK_TRANSFER_KEY::MINMAX));
}

VEL_TIME get_max_possible_subdomain_slack(const VEL_SUBDOMAIN_VIEW& subdomain, const VEL_SUBDOMAIN_GUARDBAND_INFO& info)
{
    const VEL_TIME subdomain_max_slack = subdomain.m_metadata.m_best_slack - info.m_abs_gb_subdomain_scaled;
    VEL_CHECK(subdomain_max_slack.is_strictly_legal());
    const VEL_TIME subdomain_max_p2p_req = info.m_subdomain_max_p2p_required_time;
    VEL_CHECK(subdomain_max_p2p_req.is_strictly_legal());
    // Taking the larger keeps the bound from falling below the subdomain's best slack after its
    // guardband.
    return std::max(subdomain_max_p2p_req, subdomain_max_slack);
}

// The raw slack that the entry would have if its path had no delay, as far as the helper time tells.
VEL_TIME get_max_possible_raw_slack(const VEL_SUBDOMAIN_VIEW& subdomain, const VEL_SLACK_ENTRY& entry)
{
    VEL_CHECK(!subdomain.is_short_path());
    const VEL_TIME raw_slack = entry.m_slack;
    VEL_CHECK(raw_slack.is_strictly_legal());
    // Without a legal helper time there is nothing to estimate from, so the entry's own slack
    // serves as its bound. The net-delay and default-skew analyses add their entries with a
    // default helper time.
    if (!subdomain.m_key.as_clock_transfer() || !entry.m_helper_time.is_strictly_legal()) {
        return raw_slack;
    }
    const VEL_TIME subdomain_required_time = subdomain.m_key.get_required_time();
    VEL_CHECK(subdomain_required_time.is_strictly_legal());
    const VEL_TIME subdomain_min_io_delay = subdomain.m_metadata.get_io_delay();
    VEL_CHECK(subdomain_min_io_delay.is_strictly_legal());
    // With a required time of 1000, an IO delay of 200 and a helper time of -50 the estimate is
    // 750. A raw slack of 300 is raised to that, while one of 800 stays, so the result is never
    // below the raw slack.
    return max_if_set(raw_slack, subdomain_required_time - subdomain_min_io_delay + entry.m_helper_time);
}

// The extra picosecond keeps it defined when the bounds meet.
VEL_FRACTION relative_ratio(VEL_TIME slack, VEL_TIME lower, VEL_TIME upper)
{
    VEL_CHECK(lower <= slack);
    VEL_CHECK(slack <= upper);
    // With bounds of -100 and 299, a slack of 0 gives 100 / 400 = 0.25. The extra unit also keeps
    // the result just under 1 at the upper bound, here 399 / 400, and makes it 0 when the bounds
    // meet.
    const VEL_TIME span = upper - lower + VEL_TIME(1);
    VEL_CHECK(span > 0);
    return {slack - lower, span};
}

// The most negative guardbanded slack in each relaxation group of each subdomain that has relative ratios.
class INDEP_SUBDOMAIN_MIN_NEG_SLACKS {
public:
    explicit INDEP_SUBDOMAIN_MIN_NEG_SLACKS(const VEL_SLACK_RATIO_INPUTS& inputs)
    {
        VEL_PROFILE("INDEP_SUBDOMAIN_MIN_NEG_SLACKS", VEL_STEP);
        const VEL_SUBDOMAIN_ID num_subdomains = inputs.m_timing_results.num_subdomains();
        THREAD_NOTES thread_notes(num_subdomains);
        {
            VEL_PROFILE("Collect", VEL_STEP);
            vel_parallel_for_tasks(num_subdomains,
                                   [&](VEL_SUBDOMAIN_ID id) { collect_subdomain(id, inputs, thread_notes); });
        }
        VEL_PROFILE("Merge", VEL_STEP);
        if (!thread_notes.empty()) {
            m_minima = merge_thread_local_small_map_vecs(thread_notes);
        }
    }

    VEL_TIME get(VEL_SUBDOMAIN_ID subdomain, VEL_RELAXATION_GROUP_ID group) const
    {
        // If no slack was noted, m_minima has no row for any subdomain and must not be indexed.
        const VEL_TIME most_neg_slack =
            m_minima.empty() ? VEL_TIME() : vel_get_group_minimum(m_minima, subdomain, group);
        VEL_CHECK(most_neg_slack.is_strictly_legal());
        // In a group without negative slacks the lower end thus does not rise to the smallest
        // slack, and a relative ratio is measured from 0 or below.
        VEL_CHECK(most_neg_slack <= VEL_TIME(0));
        return most_neg_slack;
    }

private:
    using THREAD_NOTES = VEL_THREAD_GROUP_MINIMA<VEL_SUBDOMAIN_ID, VEL_TIME>;

    // Runs a parallel loop of its own inside the one over subdomains, so that a subdomain with
    // many edges is also split among threads. Both loops share thread_notes.
    static void collect_subdomain(VEL_SUBDOMAIN_ID id, const VEL_SLACK_RATIO_INPUTS& inputs, THREAD_NOTES& thread_notes)
    {
        const VEL_SUBDOMAIN_VIEW subdomain = inputs.m_timing_results.get_subdomain(id);
        if (!needs_relative_sr(subdomain)) {
            return;
        }
        // Must be the guardband that compute_ratios subtracts, or a slack could fall below its
        // group's minimum and fail the lower check in relative_ratio.
        const VEL_TIME abs_guardband = inputs.m_guardband_infos.at(id).m_abs_gb_subdomain_scaled;
        const auto edges = subdomain.get_range_entries_in_subdomain();
        vel_parallel_for_with(thread_notes, subdomain.num_edges(), [&](VEL_POSITION position, auto& notes) {
            const VEL_EDGE_ID edge = edges[position.value()].m_edge_id;
            notes.note(id, inputs.m_relaxation_groups.get_group(edge),
                       inputs.m_timing_results.find_slack(edge, id) - abs_guardband);
        });
    }

    VEL_GROUP_MINIMA<VEL_SUBDOMAIN_ID, VEL_TIME> m_minima;
};

VEL_SIMPLE_SR_ENTRY compute_ratios(const VEL_SLACK_ENTRY& entry, const VEL_SUBDOMAIN_VIEW& subdomain,
                                   VEL_RELAXATION_GROUP_ID group, const VEL_SLACK_RATIO_INPUTS& inputs,
                                   const INDEP_SUBDOMAIN_MIN_NEG_SLACKS& min_neg_slacks)
{
    const VEL_SUBDOMAIN_GUARDBAND_INFO& info = inputs.m_guardband_infos.at(subdomain.m_id);
    const VEL_TIME slack = entry.m_slack - info.m_abs_gb_subdomain_scaled;
    VEL_CHECK(slack.is_strictly_legal());
    // The guardband comes off the bound just as it comes off the slack, which keeps their order.
    // With the flag set, subdomains must not be short-path ones, as get_max_possible_raw_slack
    // checks.
    const VEL_TIME max_possible_slack =
        inputs.m_use_max_possible_slack ? get_max_possible_raw_slack(subdomain, entry) - info.m_abs_gb_subdomain_scaled
                                        : VEL_TIME();

    // One slack fills either the plain fields or the relative one. An entry gets both kinds only
    // in collect_edge, when subdomains of both kinds share a domain.
    VEL_SIMPLE_SR_ENTRY ratios;
    ratios.m_domain = inputs.m_domains.get_domain(subdomain.m_id);
    if (needs_relative_sr(subdomain)) {
        const VEL_TIME upper = max_if_set(max_possible_slack, get_max_possible_subdomain_slack(subdomain, info));
        ratios.m_relative_sr = relative_ratio(slack, min_neg_slacks.get(subdomain.m_id, group), upper);
    } else {
        ratios.m_sr = slack_ratio_from_slack(subdomain, slack);
        if (inputs.m_use_max_possible_slack) {
            ratios.m_max_possible_sr = slack_ratio_from_slack(subdomain, max_possible_slack);
        }
    }
    return ratios;
}

template <class MAP>
void collect_edge(VEL_EDGE_ID edge, MAP target, const VEL_SLACK_RATIO_INPUTS& inputs,
                  const INDEP_SUBDOMAIN_MIN_NEG_SLACKS& min_neg_slacks)
{
    const VEL_RELAXATION_GROUP_ID group = inputs.m_relaxation_groups.get_group(edge);
    for (const VEL_SLACK_ENTRY& entry : inputs.m_timing_results.get_slack_entries(edge)) {
        const VEL_SUBDOMAIN_VIEW subdomain = inputs.m_timing_results.get_subdomain(entry.m_subdomain);
        if (subdomain.m_key.as<VEL_DEFAULT_SKEW_KEY>()) {
            continue;
        }
        const VEL_SIMPLE_SR_ENTRY ratios = compute_ratios(entry, subdomain, group, inputs, min_neg_slacks);
        // Each field is lowered by itself, so the minima may come from different subdomains: a
        // ratio of 0.3 with a maximum of 0.9 and one of 0.5 with a maximum of 0.8 are kept as 0.3
        // and 0.8.
        if (const auto [kept, is_new] = target.find_or_insert(ratios); !is_new) {
            lower_to(kept->m_sr, ratios.m_sr);
            lower_to(kept->m_max_possible_sr, ratios.m_max_possible_sr);
            lower_to(kept->m_relative_sr, ratios.m_relative_sr);
        }
    }
}

VEL_FRACTION compute_domain_max_possible_sr(VEL_DOMAIN_ID domain, const VEL_SLACK_RATIO_INPUTS& inputs)
{
    VEL_FRACTION best;
    if (inputs.m_domains.get_key(domain).is_default_skew()) {
        return best;
    }
    for (const VEL_SUBDOMAIN_ID id : inputs.m_domains.get_subdomains(domain)) {
        const VEL_SUBDOMAIN_VIEW subdomain = inputs.m_timing_results.get_subdomain(id);
        // Subdomains with relative ratios are left out because the result bounds plain ratios
        // alone. If none remains, it stays invalid.
        if (!needs_relative_sr(subdomain)) {
            const VEL_TIME slack = get_max_possible_subdomain_slack(subdomain, inputs.m_guardband_infos.at(id));
            raise_to(best, slack_ratio_from_slack(subdomain, slack));
        }
    }
    return best;
}

} // namespace

VEL_SIMPLE_SR_COLLECTOR::VEL_SIMPLE_SR_COLLECTOR(const VEL_SLACK_RATIO_INPUTS& inputs)
{
    VEL_PROFILE("VEL_SIMPLE_SR_COLLECTOR", VEL_STEP);
    const INDEP_SUBDOMAIN_MIN_NEG_SLACKS min_neg_slacks(inputs);
    m_entries = decltype(m_entries)(inputs.m_timing_results.num_edges());
    // Each task edits only the map of its own edge, so no lock is taken; the maps are sized
    // beforehand.
    vel_parallel_for(num_edges(),
                     [&](VEL_EDGE_ID edge) { collect_edge(edge, m_entries.edit(edge), inputs, min_neg_slacks); });
}

VEL_DOMAIN_RATIOS compute_maximum_possible_domain_slack_ratios(const VEL_SLACK_RATIO_INPUTS& inputs)
{
    VEL_PROFILE("compute_maximum_possible_domain_slack_ratios", VEL_STEP);
    VEL_DOMAIN_RATIOS ratios(inputs.m_domains.num_domains());
    vel_parallel_for_tasks(
        ratios.size(), [&](VEL_DOMAIN_ID domain) { ratios[domain] = compute_domain_max_possible_sr(domain, inputs); });
    return ratios;
}
