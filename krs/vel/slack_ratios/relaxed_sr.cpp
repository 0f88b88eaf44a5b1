/*
 * Turns the plain and relative ratios of each edge into one ratio per domain, in two parallel
 * passes over the edges. The constructor first prepares BOUNDS, from which relax_edge works out
 * the ratios of the first pass; it stores them in m_ratios and lowers a per-thread minimum for
 * each domain. The merged minima then drive apply_fractional_gb, which rescales the stored ratios
 * in place. The second pass needs the minimum over all edges, so it cannot start before the first
 * has ended.
 */
#include "slack_ratios/relaxed_sr.h"

#include "slack_ratios/min_neg_sr.h"
#include "vel_debug.h"
#include "vel_utils.h"

namespace {

using THREAD_MINIMA = tbb::enumerable_thread_specific<VEL_DOMAIN_RATIOS>;

// The tiny term keeps it defined when the bounds meet. Cookies hash the bits, so the order of operations is fixed.
VEL_FRACTION stretch(VEL_FRACTION sr, VEL_FRACTION lower, VEL_FRACTION upper)
{
    VEL_CHECK(lower <= sr);
    VEL_CHECK(sr <= upper);
    // For a ratio of -0.5 between -1 and 1 this gives 0.5 / 2 = 0.25. When the bounds meet, the
    // ratio equals both, and 0 over the tiny term gives 0 rather than NaN.
    return (sr - lower) / ((upper - lower) + VEL_SMALLEST_POSITIVE);
}

VEL_FRACTION normalize(VEL_FRACTION sr, VEL_FRACTION floor)
{
    const VEL_FRACTION range = VEL_ONE - floor;
    // With a floor of -0.25 a ratio of 0.5 becomes 0.75 / 1.25 = 0.6. A floor of 1 leaves no
    // range, and a ratio of 1 then becomes 0.
    const VEL_FRACTION normalized = (sr - floor) / (range == VEL_ZERO ? VEL_SMALLEST_POSITIVE : range);
    return min_if_set(max_if_set(normalized, VEL_ZERO), VEL_ONE);
}

VEL_DOMAIN_RATIOS merge_thread_minima(const THREAD_MINIMA& thread_minima, VEL_DOMAIN_ID num_domains)
{
    VEL_PROFILE("Merge Thread Minimum SRs", VEL_STEP);
    VEL_DOMAIN_RATIOS min_sr_per_domain(num_domains);
    // Goes domain by domain rather than thread by thread, so that each task writes one element of
    // its own and needs no lock.
    vel_parallel_for(num_domains, [&](VEL_DOMAIN_ID domain) {
        for (const VEL_DOMAIN_RATIOS& minima : thread_minima) {
            lower_to(min_sr_per_domain[domain], minima[domain]);
        }
    });
    return min_sr_per_domain;
}

template <VEL_NETLIST_MODE MODE>
void save_slack_ratio_debug_data(const VEL_NETLIST<MODE>& netlist, const VEL_RELAXED_SR& relaxed_sr)
{
    VEL_DEBUG* debug = vel_get_current_debug();
    if (!debug || !debug->get_domain_hashes()) {
        return;
    }
    vel_parallel_for(relaxed_sr.num_edges(), [&](VEL_EDGE_ID edge) {
        for (const auto& [domain, ratio] : relaxed_sr.get_ratios(edge)) {
            debug->get_slack_ratios_dump().set_relaxed_sr(vel_host_id(netlist, edge),
                                                          debug->get_domain_hashes()->at(domain), ratio);
        }
    });
}

} // namespace

// The ends of the interval that a plain ratio is stretched from.
struct VEL_RELAXED_SR::BOUNDS {
    const VEL_SLACK_RATIO_INPUTS& m_inputs;
    VEL_MIN_NEG_SR m_min_neg_sr;
    VEL_DOMAIN_RATIOS m_best_domain_sr; // Only with the maximum possible slacks.

    VEL_FRACTION relax(const VEL_SIMPLE_SR_ENTRY& entry, VEL_RELAXATION_GROUP_ID group) const
    {
        const VEL_FRACTION lower_sr = m_min_neg_sr.get(entry.m_domain, group);
        VEL_CHECK(lower_sr.is_valid());
        // A slack above the required time gives a ratio above 1, which would fail the upper check
        // in stretch, so it is cut to 1 first: 1.3 is stretched as 1 and ends at the top of the
        // range.
        if (!m_inputs.m_use_max_possible_slack) {
            return stretch(std::min(entry.m_sr, VEL_ONE), lower_sr, VEL_ONE);
        }
        const VEL_FRACTION max_possible_sr = entry.m_max_possible_sr;
        VEL_CHECK(max_possible_sr.is_valid());
        const VEL_FRACTION best_domain_sr = m_best_domain_sr[entry.m_domain];
        VEL_CHECK(best_domain_sr.is_valid());
        // An entry's ratio is not above its own maximum, because get_max_possible_raw_slack never
        // returns less than the raw slack. The larger of the two maxima therefore passes the upper
        // check in stretch.
        return stretch(entry.m_sr, lower_sr, std::max(max_possible_sr, best_domain_sr));
    }
};

template <VEL_NETLIST_MODE MODE>
VEL_RELAXED_SR::VEL_RELAXED_SR(const VEL_NETLIST<MODE>& netlist, const VEL_SIMPLE_SR_COLLECTOR& collector,
                               const VEL_SLACK_RATIO_INPUTS& inputs)
{
    VEL_PROFILE("Constructor VEL_RELAXED_SR", VEL_STEP);
    // Without the maximum possible slacks the domain ratios may stay empty, since relax returns
    // before it indexes them.
    const BOUNDS bounds{inputs, VEL_MIN_NEG_SR(collector, inputs.m_domains, inputs.m_relaxation_groups),
                        inputs.m_use_max_possible_slack ? compute_maximum_possible_domain_slack_ratios(inputs)
                                                        : VEL_DOMAIN_RATIOS()};

    m_ratios = decltype(m_ratios)(netlist.get_num_edges());
    // Each thread's copy is made with a slot for every domain, so relax_edge can index it without
    // growing it.
    THREAD_MINIMA thread_minima(inputs.m_domains.num_domains());
    vel_parallel_for_with(thread_minima, num_edges(), [&](VEL_EDGE_ID edge, VEL_DOMAIN_RATIOS& minima) {
        relax_edge(edge, collector, bounds, minima);
    });

    // Must come before apply_fractional_gb, which overwrites the ratios: the dump records them as
    // they are before that last stretch.
    save_slack_ratio_debug_data(netlist, *this);
    const VEL_DOMAIN_RATIOS merged = merge_thread_minima(thread_minima, inputs.m_domains.num_domains());
    thread_minima.clear();
    apply_fractional_gb(inputs, merged);
}

template VEL_RELAXED_SR::VEL_RELAXED_SR(const VEL_SPEED_NETLIST&, const VEL_SIMPLE_SR_COLLECTOR&,
                                        const VEL_SLACK_RATIO_INPUTS&);
template VEL_RELAXED_SR::VEL_RELAXED_SR(const VEL_SPACE_NETLIST&, const VEL_SIMPLE_SR_COLLECTOR&,
                                        const VEL_SLACK_RATIO_INPUTS&);

inline void VEL_RELAXED_SR::relax_edge(VEL_EDGE_ID edge, const VEL_SIMPLE_SR_COLLECTOR& collector, const BOUNDS& bounds,
                                       VEL_DOMAIN_RATIOS& thread_minima)
{
    const VEL_RELAXATION_GROUP_ID group = bounds.m_inputs.m_relaxation_groups.get_group(edge);
    // An edge without a group gets no ratios here, not even relative ones, and does not affect the
    // minimum of any domain.
    if (!group.is_valid()) {
        return;
    }
    const std::span simple_sr_entry_range = collector.get_entries(edge);
    auto target_map = m_ratios.edit(edge);
    target_map.reserve(simple_sr_entry_range.size());
    for (const VEL_SIMPLE_SR_ENTRY& entry : simple_sr_entry_range) {
        const VEL_DOMAIN_ID idomain = entry.m_domain;
        VEL_CHECK(idomain.is_valid());
        // An entry with both kinds takes the smaller: a relaxed 0.4 and a relative 0.3 give 0.3.
        // Without a plain ratio, relax must not be called, as the group may have no minimum in
        // this domain.
        const VEL_FRACTION result =
            entry.m_sr.is_valid() ? min_if_set(entry.m_relative_sr, bounds.relax(entry, group)) : entry.m_relative_sr;
        // The source entries are keyed by domain, so no domain comes twice and appending needs no
        // search.
        target_map.append({idomain, result});
        lower_to(thread_minima[idomain], result);
    }
    VEL_CHECK(target_map.size() == simple_sr_entry_range.size());
}

void VEL_RELAXED_SR::apply_fractional_gb(const VEL_SLACK_RATIO_INPUTS& inputs, VEL_DOMAIN_RATIOS min_sr_per_domain)
{
    VEL_PROFILE("VEL_RELAXED_SR::apply_fractional_gb", VEL_STEP);
    const VEL_DOMAIN_ID num_domains = inputs.m_domains.num_domains();
    VEL_CHECK(num_domains == min_sr_per_domain.size());
    for (const VEL_DOMAIN_ID domain : vel_ids_below(num_domains)) {
        if (const DOMAIN& key = inputs.m_domains.get_key(domain); !key.is_default_skew()) {
            // The guardband can only lower the floor. With a smallest ratio of 0, a guardband of
            // 0.1 changes nothing, but one of -0.2 moves that ratio up to 0.2 / 1.2, about 0.17.
            lower_to(min_sr_per_domain[domain], inputs.m_params.get_domain_frac_guardband(inputs.m_corner, key));
        }
    }
    vel_parallel_for(num_edges(), [&](VEL_EDGE_ID edge) {
        for (auto& [domain, sr] : m_ratios.edit(edge).entries()) {
            sr = normalize(sr, min_sr_per_domain.at(domain));
        }
    });
}
