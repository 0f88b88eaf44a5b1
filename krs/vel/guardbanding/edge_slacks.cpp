/*
 * Takes the guardbands off the raw slacks and reduces them to one slack for each edge, in an
 * unrelaxed and a relaxed form. The unrelaxed pass also finds the worst slack of each subdomain,
 * capped at zero, and the relaxed pass needs those minima to decide how far each subdomain is
 * lifted. Both passes build the same table of margins, visit the edges in parallel and end by
 * handing the edge slacks to the host's delay module for scaling.
 */
#include "guardbanding/edge_slacks.h"

#include "vel_debug.h"
#include "vel_host/tdc_accessories.h"
#include "vel_utils.h"

#include <array>
#include <cstdint>

namespace {

// What the per-edge passes take off the slacks of one subdomain.
struct MARGIN {
    // Already scaled, because the subdomain minima are not passed to scale_edge_slacks. The margin
    // for edges is unscaled, because the edge slacks are.
    STA_SAFE_TIME m_abs_gb_for_subdomain;
    STA_SAFE_TIME m_abs_gb_for_edge;
    STA_SAFE_TIME m_frac_gb_shift;
    bool m_is_skew = false;

    STA_SAFE_TIME subdomain_slack(STA_SAFE_TIME raw) const { return take_off(raw, m_abs_gb_for_subdomain); }
    STA_SAFE_TIME edge_slack(STA_SAFE_TIME raw) const { return take_off(raw, m_abs_gb_for_edge); }

private:
    // Unset if any of the three is. A slack that does not fit in 32 bits is an error, as the product behind the
    // margin is, and never a number.
    STA_SAFE_TIME take_off(STA_SAFE_TIME raw, STA_SAFE_TIME abs_gb) const
    {
        if (!raw.is_set() || !abs_gb.is_set() || !m_frac_gb_shift.is_set()) {
            return {};
        }
        // The first operand makes the whole sum 64 bits wide: -2000000000 less 200000000 is
        // -2200000000, which 32 bits cannot hold. Both limits are excluded because they stand for
        // unset and illegal, so a computed slack cannot be mistaken for either.
        const std::int64_t slack = std::int64_t{raw.value()} - abs_gb.value() - m_frac_gb_shift.value();
        VEL_CHECK_MSG(slack > STA_SAFE_TIME::UNSET && slack < STA_SAFE_TIME::ILLEGAL,
                      "A guardbanded slack does not fit in 32 bits");
        return STA_SAFE_TIME(static_cast<std::int32_t>(slack));
    }
};

using MARGINS = VEL_ID_TABLE<VEL_SUBDOMAIN_ID, MARGIN>;

// Worked out once for each subdomain, so that the loops over the entries need only a lookup. There
// must be a guardband info for every subdomain of the timing results.
MARGINS make_margins(const VEL_TIMING_RESULTS& timing_results, const VEL_GUARDBAND_INFOS& infos)
{
    return vel_tabulate(timing_results.num_subdomains(), [&](VEL_SUBDOMAIN_ID subdomain) {
        const VEL_SUBDOMAIN_GUARDBAND_INFO& info = infos.at(subdomain);
        return MARGIN{info.m_abs_gb_subdomain_scaled, vel_in_single_precision(info.m_abs_gb_unscaled),
                      vel_in_single_precision(info.m_frac_gb_slack_shift_unscaled),
                      timing_results.get_subdomain(subdomain).m_key.is_skew()};
    });
}

// How far one subdomain is lifted, and the slack that its worst edge ends up with.
struct RELAXATION {
    STA_SAFE_TIME m_shift;
    STA_SAFE_TIME m_target;
};

// The worst slack must be zero or less and the base delay no smaller than it, or a check fails.
// The target is a fraction of the estimated delay, taken as negative, but not below the worst
// slack itself. With a worst slack of -200, a base delay of 800 and a fraction of 0.1, the
// estimate is 1000, the target -100 and the shift 100. With a worst slack of -50 the fraction
// gives -85, so the target stays at -50 and the shift is 0.
RELAXATION make_relaxation(STA_SAFE_TIME subdomain_worst_unrelaxed_slack, STA_SAFE_TIME base_delay,
                           VEL_FRACTION target_fraction)
{
    VEL_CHECK(subdomain_worst_unrelaxed_slack.is_strictly_legal());
    const STA_SAFE_TIME estimate_of_total_delay_that_affects_current_critical_path =
        base_delay - subdomain_worst_unrelaxed_slack;
    VEL_CHECK(estimate_of_total_delay_that_affects_current_critical_path.is_strictly_legal());
    VEL_CHECK(estimate_of_total_delay_that_affects_current_critical_path >= 0);

    const STA_SAFE_TIME relaxation_target = max_if_set(
        subdomain_worst_unrelaxed_slack, -estimate_of_total_delay_that_affects_current_critical_path * target_fraction);
    VEL_CHECK(relaxation_target.is_strictly_legal());
    VEL_CHECK(relaxation_target <= 0);

    const STA_SAFE_TIME slack_shift = relaxation_target - subdomain_worst_unrelaxed_slack;
    VEL_CHECK(slack_shift.is_strictly_legal());
    VEL_CHECK(slack_shift >= 0);
    return {slack_shift, relaxation_target};
}

// The way to the slacks table of the debug object, if there is one.
template <VEL_NETLIST_MODE MODE>
class SLACK_RECORDER {
public:
    explicit SLACK_RECORDER(const VEL_NETLIST<MODE>& netlist) : m_netlist(netlist) {}

    bool is_active() const { return m_debug != nullptr; }

    // Call this only if is_active() holds, since the pointer is used without a check. Rows are
    // found by host edge id and subdomain hash, so the relaxed pass gets back to the row that the
    // unrelaxed pass filled. The edge loops call it from several threads.
    [[gnu::cold]] VEL_SLACKS_UNIFORM_DEBUG_DUMP::ROW& get_row(VEL_EDGE_ID edge, VEL_SUBDOMAIN_ID subdomain) const
    {
        const VEL_SUBDOMAIN_HASHES* subdomain_hash_vec = m_debug->get_subdomain_hashes();
        VEL_CHECK(subdomain_hash_vec);
        return m_debug->get_slacks_dump().get_entry(vel_host_id(m_netlist, edge), subdomain_hash_vec->at(subdomain));
    }

private:
    const VEL_NETLIST<MODE>& m_netlist;
    VEL_DEBUG* m_debug = vel_get_current_debug();
};

// One thread's running minima, all of unrelaxed slacks.
struct THREAD_MINIMA {
    // Starting at zero keeps each subdomain minimum at zero or less, which make_relaxation relies
    // on. The non-skew minimum starts unset and can end up positive: slacks of 40 and 70 leave 0
    // for the subdomain but 40 for m_non_skew.
    explicit THREAD_MINIMA(VEL_SUBDOMAIN_ID num_subdomains) : m_per_subdomain(num_subdomains, STA_SAFE_TIME(0)) {}

    VEL_SUBDOMAIN_SLACKS m_per_subdomain;
    STA_SAFE_TIME m_non_skew;
};

using ALL_THREAD_MINIMA = tbb::enumerable_thread_specific<THREAD_MINIMA>;

// Gives the worst edge slack over the subdomains that the edge has entries for, or unset if it has
// none. The minima belong to the running thread, so they are updated without a lock.
template <VEL_NETLIST_MODE MODE>
STA_SAFE_TIME compute_unrelaxed_slacks_edge_body(VEL_EDGE_ID edge, VEL_SLACK_ENTRIES entries, const MARGINS& margins,
                                                 THREAD_MINIMA& minima, const SLACK_RECORDER<MODE>& recorder)
{
    STA_SAFE_TIME worst;
    for (const VEL_SLACK_ENTRY& entry : entries) {
        const MARGIN& margin = margins[entry.m_subdomain];
        const STA_SAFE_TIME unrelaxed_slack_subdomain = margin.subdomain_slack(entry.m_slack);
        const STA_SAFE_TIME unrelaxed_slack_edge = margin.edge_slack(entry.m_slack);
        if (recorder.is_active()) {
            auto& row = recorder.get_row(edge, entry.m_subdomain);
            row[VEL_SLACKS_UNIFORM_DEBUG_DUMP::RAW_SLACK] = unrelaxed_slack_subdomain.value();
            row[VEL_SLACKS_UNIFORM_DEBUG_DUMP::UNRELAXED_SLACK_FOR_SUBDOMAIN] = unrelaxed_slack_edge.value();
        }
        VEL_CHECK(unrelaxed_slack_subdomain.is_strictly_legal());
        VEL_CHECK(unrelaxed_slack_edge.is_strictly_legal());

        lower_to(minima.m_per_subdomain[entry.m_subdomain], unrelaxed_slack_subdomain);
        lower_to(worst, unrelaxed_slack_edge);
        // A skew subdomain still counts for the edge's own slack and for its subdomain minimum.
        // Only the overall non-skew figure leaves it out.
        if (!margin.m_is_skew) {
            lower_to(minima.m_non_skew, unrelaxed_slack_edge);
        }
    }
    return worst;
}

template <VEL_NETLIST_MODE MODE>
STA_SAFE_TIME compute_relaxed_slacks_edge_body(VEL_EDGE_ID edge, VEL_SLACK_ENTRIES entries, const MARGINS& margins,
                                               const VEL_ID_TABLE<VEL_SUBDOMAIN_ID, RELAXATION>& relaxations,
                                               const SLACK_RECORDER<MODE>& recorder)
{
    STA_SAFE_TIME worst;
    for (const VEL_SLACK_ENTRY& entry : entries) {
        const STA_SAFE_TIME unrelaxed_slack_edge = margins[entry.m_subdomain].edge_slack(entry.m_slack);
        VEL_CHECK(unrelaxed_slack_edge.is_strictly_legal());
        const RELAXATION& relaxation = relaxations[entry.m_subdomain];
        // The floor matters when an edge's margin is larger than the one behind the subdomain's
        // worst slack. With a target of -100 and a shift of 100, -50 becomes 50 and -200 becomes
        // -100, while -230 would come to -130 and is held at -100.
        const STA_SAFE_TIME relaxed_edge_slack =
            max_if_set(relaxation.m_target, relaxation.m_shift + unrelaxed_slack_edge);
        VEL_CHECK(relaxed_edge_slack.is_strictly_legal());
        if (recorder.is_active()) {
            recorder.get_row(edge, entry.m_subdomain)[VEL_SLACKS_UNIFORM_DEBUG_DUMP::RELAXED_SLACK] =
                relaxed_edge_slack.value();
        }
        lower_to(worst, relaxed_edge_slack);
    }
    return worst;
}

// The result is unset if no thread met an entry outside the skew subdomains.
STA_SAFE_TIME combine_thread_local_minima(const ALL_THREAD_MINIMA& all_minima)
{
    STA_SAFE_TIME worst;
    for (const THREAD_MINIMA& minima : all_minima) {
        lower_to(worst, minima.m_non_skew);
    }
    return worst;
}

VEL_SUBDOMAIN_SLACKS combine_subdomain_minima(const ALL_THREAD_MINIMA& all_minima, VEL_SUBDOMAIN_ID num_subdomains)
{
    VEL_PROFILE("Finalize Subdomain Worst Negative Slacks", VEL_STEP);
    // These start unset and not at zero; the cap at zero comes from the threads' own minima.
    VEL_SUBDOMAIN_SLACKS worst_neg_slacks(num_subdomains);
    for (const THREAD_MINIMA& minima : all_minima) {
        const VEL_SUBDOMAIN_SLACKS& local_vec = minima.m_per_subdomain;
        VEL_CHECK(local_vec.size() == num_subdomains);
        for (const VEL_SUBDOMAIN_ID subdomain : local_vec.ids()) {
            lower_to(worst_neg_slacks[subdomain], local_vec[subdomain]);
        }
    }
    return worst_neg_slacks;
}

template <VEL_NETLIST_MODE MODE>
VEL_EDGE_ID get_agreed_edge_count(const VEL_NETLIST<MODE>& netlist, const VEL_TIMING_RESULTS& timing_results)
{
    const VEL_EDGE_ID num_edges = netlist.get_num_edges();
    // Both sides are indexed by the same edge ids, so unequal counts would pair slacks with the
    // wrong edges.
    VEL_CHECK(num_edges == timing_results.num_edges());
    return num_edges;
}

template <VEL_NETLIST_MODE MODE>
void scale_edge_slacks(VEL_EDGE_SLACKS& slacks, const VEL_NETLIST<MODE>& netlist, const VEL_GUARDBAND_REQUEST& request)
{
    VEL_PROFILE("scale_edge_slacks", VEL_STEP);
    using enum e_tdc_accessories_analysis_type;
    // The row is picked by the value of the corner and the column by that of the path type, so the
    // order must follow both enumerations. Corner 1 with type 0 gives MIN_SETUP, and corner 2 with
    // type 1 gives MAX_COLD_HOLD. A new corner needs a row of its own.
    static constexpr std::array<std::array<e_tdc_accessories_analysis_type, 2>, 3> ANALYSIS_TYPES{
        {{MAX_SETUP, MAX_HOLD}, {MIN_SETUP, MIN_HOLD}, {MAX_COLD_SETUP, MAX_COLD_HOLD}}};
    const auto& types_of_corner = vel_at(ANALYSIS_TYPES, static_cast<std::size_t>(request.m_corner));
    tdc_delay_module_batch_scale_edge_slack(slacks, netlist,
                                            vel_at(types_of_corner, static_cast<std::size_t>(request.m_lpsp)));
}

} // namespace

// Either output may be null. Without the first the edge slacks are neither stored nor scaled, and
// without the second the subdomain minima are not combined. The edges are visited in any case,
// because the returned slack comes from the same loop.
template <VEL_NETLIST_MODE MODE>
STA_SAFE_TIME compute_unrelaxed_slacks_and_worst_negative_subdomain_slacks(
    VEL_EDGE_SLACKS* out_unrelaxed_slacks, VEL_SUBDOMAIN_SLACKS* out_worst_neg_slacks, const VEL_NETLIST<MODE>& netlist,
    const VEL_TIMING_RESULTS& timing_results, const VEL_GUARDBAND_INFOS& infos, const VEL_GUARDBAND_REQUEST& request)
{
    VEL_PROFILE("compute_unrelaxed_slacks_and_worst_negative_subdomain_slacks", VEL_STEP);
    const VEL_EDGE_ID num_edges = get_agreed_edge_count(netlist, timing_results);
    const MARGINS margins = make_margins(timing_results, infos);
    const SLACK_RECORDER recorder(netlist);
    if (out_unrelaxed_slacks) {
        *out_unrelaxed_slacks = vel_make_large_vec<STA_SAFE_TIME>(num_edges);
    }

    ALL_THREAD_MINIMA all_minima(timing_results.num_subdomains());
    vel_parallel_for_with(all_minima, num_edges, [&](VEL_EDGE_ID edge, THREAD_MINIMA& minima) {
        const STA_SAFE_TIME slack =
            compute_unrelaxed_slacks_edge_body(edge, timing_results.get_slack_entries(edge), margins, minima, recorder);
        if (out_unrelaxed_slacks) {
            (*out_unrelaxed_slacks)[edge] = slack;
        }
    });

    if (out_unrelaxed_slacks) {
        scale_edge_slacks(*out_unrelaxed_slacks, netlist, request);
    }
    if (out_worst_neg_slacks) {
        *out_worst_neg_slacks = combine_subdomain_minima(all_minima, timing_results.num_subdomains());
    }
    // This comes from the edge slacks as they were before scale_edge_slacks, so it need not equal
    // a minimum over the scaled output.
    return combine_thread_local_minima(all_minima);
}

// The worst slacks have to be those that the unrelaxed pass found for the same timing results and
// infos, since the shifts are measured from them.
template <VEL_NETLIST_MODE MODE>
VEL_EDGE_SLACKS compute_relaxed_slacks(const VEL_NETLIST<MODE>& netlist, const VEL_TIMING_RESULTS& timing_results,
                                       const VEL_GUARDBAND_INFOS& infos, const VEL_SUBDOMAIN_SLACKS& worst_neg_slacks,
                                       const VEL_GUARDBAND_REQUEST& request)
{
    VEL_PROFILE("Compute Relaxed Slacks", VEL_STEP);
    const VEL_EDGE_ID num_edges = get_agreed_edge_count(netlist, timing_results);
    const MARGINS margins = make_margins(timing_results, infos);
    const VEL_FRACTION target = request.m_params.get_relaxed_guardbanded_slack_relaxation_fractional_target();
    // The shift and floor of a subdomain are settled before the edge loop starts, so its edges are
    // all treated alike whatever order the threads run in.
    const auto relaxations = vel_tabulate(timing_results.num_subdomains(), [&](VEL_SUBDOMAIN_ID subdomain) {
        return make_relaxation(worst_neg_slacks.at(subdomain), infos.at(subdomain).m_frac_gb_base_delay, target);
    });
    const SLACK_RECORDER recorder(netlist);

    VEL_EDGE_SLACKS slacks = vel_make_large_vec<STA_SAFE_TIME>(num_edges);
    vel_parallel_for(num_edges, [&](VEL_EDGE_ID edge) {
        slacks[edge] = compute_relaxed_slacks_edge_body(edge, timing_results.get_slack_entries(edge), margins,
                                                        relaxations, recorder);
    });
    scale_edge_slacks(slacks, netlist, request);
    return slacks;
}

VEL_INSTANTIATE_PER_MODE(compute_unrelaxed_slacks_and_worst_negative_subdomain_slacks);
VEL_INSTANTIATE_PER_MODE(compute_relaxed_slacks);
