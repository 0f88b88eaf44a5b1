/*
 * Works out the margins that each subdomain's edges will later be given. compute_subdomain_hints
 * runs compute_subdomain_guardband_info on the subdomains in parallel, with one const context
 * shared by the tasks. For each subdomain the clock arrivals become a clock delay and a skew
 * adjustment, the CRPR credit may move time from one to the other, and the required time is then
 * derived from the skew. That time plus the clock delay is the base that the fractional guardband
 * multiplies, so the steps must keep this order.
 */
#include "guardbanding/subdomain_info.h"

#include "guardbanding/clock_delays.h"
#include "vel_debug.h"
#include "vel_host/dev_family.h"
#include "vel_utils.h"

#include <atomic>

namespace {

constexpr STA_SAFE_TIME ZERO{0};
// Floor for the required-time part of the base delay, so that a subdomain with little or negative
// required time still gets some fractional margin.
constexpr STA_SAFE_TIME LEAST_BASE_DELAY{100};

// Beyond these, a hold transfer would need more delay than is worth adding.
constexpr STA_SAFE_TIME HOLD_BACKOFF_THRESHOLD{5000};
// Lower than the general threshold, so at the minimum corner the back-off starts sooner.
constexpr STA_SAFE_TIME MIN_CORNER_HOLD_BACKOFF_THRESHOLD{3000};

// As a fractional guardband, this gives the whole base delay back.
constexpr VEL_FRACTION HOLD_BACKOFF_FRACTION{-1.0F};

// The arrivals of one of a transfer's two clocks.
struct CLOCK_WINDOW {
    // The two ends must be set or unset together: is_known looks at m_max alone, and its callers
    // then use m_min unchecked.
    STA_SAFE_TIME m_min;
    STA_SAFE_TIME m_max;

    bool is_known() const { return m_max.is_strictly_legal(); }

    // From the clock's edge, or from its earliest arrival if that is earlier still.
    STA_SAFE_TIME get_extent() const { return std::max(m_min < 0 ? m_max - m_min : m_max, ZERO); }
};

// What a subdomain's clocks add to its timing.
struct CLOCK_TERMS {
    STA_SAFE_TIME m_delay;           // The clock delay that the fractional guardband acts on.
    STA_SAFE_TIME m_skew_adjustment; // The skew that every path can count on, added to the setup relationship.
    STA_SAFE_TIME m_crpr_credit;     // Unset if none was taken.
};

// The largest distance between an arrival of one clock and an arrival of the other. With only one
// clock known, its own extent stands in, and with neither the result is 0.
STA_SAFE_TIME find_relevant_clock_delay(CLOCK_WINDOW src, CLOCK_WINDOW dst)
{
    if (src.is_known() && dst.is_known()) {
        // A source at 100 to 300 and a destination at 200 to 500 give max(300 - 200, 500 - 100) =
        // 400. The two differences add up to the widths of both windows, so the larger can't be
        // negative while each minimum is at most its maximum.
        const STA_SAFE_TIME result = max_if_set(src.m_max - dst.m_min, dst.m_max - src.m_min);
        VEL_CHECK(result >= 0);
        return result;
    }
    if (src.is_known() || dst.is_known()) {
        // A window of 50 to 200 gives 200, and one of -50 to 200 gives 250.
        return (src.is_known() ? src : dst).get_extent();
    }
    return ZERO;
}

// With both clocks known it is the gap between their windows, and 0 if they overlap.
STA_SAFE_TIME find_skew_adjustment(CLOCK_WINDOW src, CLOCK_WINDOW dst)
{
    // At most one of the two terms is nonzero. A source at 100 to 300 with a destination at 400 to
    // 500 gives 400 - 300 = 100; with the windows swapped it is 300 - 400 = -100.
    if (src.is_known() && dst.is_known()) {
        return (src.m_max < dst.m_min ? dst.m_min - src.m_max : ZERO) +
               (dst.m_max < src.m_min ? dst.m_max - src.m_min : ZERO);
    }
    // A lone clock counts by its earliest arrival, taken away for a source and added for a
    // destination: 100 to 300 gives -100 or 100.
    if (src.is_known()) {
        return -src.m_min;
    }
    return dst.is_known() ? dst.m_min : ZERO;
}

// Checks both results before they are used, since the sums built on them later would carry an
// illegal time along.
CLOCK_TERMS compute_clock_terms(const VEL_CLOCK_DELAYS& delays)
{
    using enum VEL_CLOCK_DELAYS::FIELDS;
    const CLOCK_WINDOW src{delays.get_delay(MIN_CLK_TO_SRC), delays.get_delay(MAX_CLK_TO_SRC)};
    const CLOCK_WINDOW dst{delays.get_delay(MIN_CLK_TO_DST), delays.get_delay(MAX_CLK_TO_DST)};

    const STA_SAFE_TIME clock_delay_relevant_for_guardbands = find_relevant_clock_delay(src, dst);
    VEL_CHECK(clock_delay_relevant_for_guardbands.is_strictly_legal());
    const STA_SAFE_TIME clock_skew_adjustment_to_setup_relationship = find_skew_adjustment(src, dst);
    VEL_CHECK(clock_skew_adjustment_to_setup_relationship.is_strictly_legal());
    return {clock_delay_relevant_for_guardbands, clock_skew_adjustment_to_setup_relationship, STA_SAFE_TIME()};
}

// The stretch of clock path that launch and capture share needs no guardband.
CLOCK_TERMS take_crpr_credit(const CLOCK_TERMS& terms, const VEL_SUBDOMAIN_VIEW& subdomain)
{
    // Only a transfer between two valid clocks can earn the credit. Other subdomains keep their
    // terms, with m_crpr_credit still unset.
    const VEL_CLOCK_TRANSFER_KEY* transfer = subdomain.m_key.as_clock_transfer();
    if (!transfer || !transfer->m_src_clk.is_valid() || !transfer->m_dst_clk.is_valid()) {
        return terms;
    }
    const STA_SAFE_TIME crpr_credit = subdomain.m_metadata.m_min_crpr_credit_across_all_transfers;
    VEL_CHECK(crpr_credit.is_strictly_legal());
    // Capped at the clock delay, so that the credit can't push it below 0. A delay of 400 with a
    // credit of 60 becomes 340 and moves the skew by 60, up for setup and down for hold; a credit
    // of 500 takes just the 400.
    const STA_SAFE_TIME taken = std::min(terms.m_delay, crpr_credit);
    return {terms.m_delay - taken, terms.m_skew_adjustment + (subdomain.is_short_path() ? -taken : taken), taken};
}

// Takes the larger of the time that the relationship allows and the time that the observed slack
// implies, then applies the absolute guardband: it shortens a setup requirement and lengthens a
// hold one.
STA_SAFE_TIME find_max_p2p_required_time(const VEL_SUBDOMAIN_VIEW& subdomain, const CLOCK_TERMS& clock_terms,
                                         STA_SAFE_TIME abs_guardband)
{
    const VEL_SUBDOMAIN_METADATA& metadata = subdomain.m_metadata;
    const STA_SAFE_TIME subdomain_io_delay = metadata.get_io_delay();
    VEL_CHECK(subdomain_io_delay.is_strictly_legal());
    // For setup, a requirement of 2000 with a skew of 100 and an I/O delay of 300 leaves 1800. If
    // the best slack is 1900, that wins, and a guardband of 50 makes the result 1850.
    const STA_SAFE_TIME required_time =
        subdomain.m_key.get_required_time() + clock_terms.m_skew_adjustment - subdomain_io_delay;

    // Hold slack is negated because a failing path needs that much more delay: a worst slack of
    // -250 counts as 250.
    const STA_SAFE_TIME best_subdomain_slack =
        subdomain.is_short_path() ? -metadata.m_worst_slack : metadata.m_best_slack;
    VEL_CHECK(best_subdomain_slack.is_strictly_legal());
    return max_if_set(required_time, best_subdomain_slack) +
           (subdomain.is_short_path() ? abs_guardband : -abs_guardband);
}

bool should_back_off(const VEL_SUBDOMAIN_VIEW& subdomain, const VEL_GUARDBAND_REQUEST& request,
                     STA_SAFE_TIME max_p2p_required_time)
{
    // The comparison below is strict. A hold transfer that needs 4000 backs off at the minimum
    // corner but not at the others, and one at exactly the threshold does not back off.
    const STA_SAFE_TIME threshold =
        request.m_corner == VEL_CORNER_TYPE::MIN_CORNER ? MIN_CORNER_HOLD_BACKOFF_THRESHOLD : HOLD_BACKOFF_THRESHOLD;
    return request.m_enable_hold_backoff && subdomain.is_short_path() && subdomain.m_key.as_clock_transfer() &&
           max_p2p_required_time > threshold;
}

// Does nothing unless a debug object is current and has a record for this subdomain. It runs
// inside the parallel tasks.
void save_debug_columns(VEL_SUBDOMAIN_ID subdomain, const CLOCK_TERMS& clock_terms,
                        const VEL_SUBDOMAIN_GUARDBAND_INFO& info)
{
    VEL_DEBUG* debug = vel_get_current_debug();
    if (VEL_SUBDOMAIN_DEBUG_RECORD* record = debug ? debug->get_subdomain_debug_record(subdomain) : nullptr) {
        record->final_clock_delay_relevant_for_gb = clock_terms.m_delay.value();
        record->final_clock_skew_adjustment_to_setup = clock_terms.m_skew_adjustment.value();
        record->final_clock_ccpp_to_setup = clock_terms.m_crpr_credit.value();
        record->final_max_p2p_req = info.m_subdomain_max_p2p_required_time.value();
        record->abs_gb_to_apply = info.m_abs_gb_subdomain_scaled.value();
        record->total_delay_for_gb = info.m_frac_gb_base_delay.value();
        record->slack_shift_for_frac_gb = info.m_frac_gb_slack_shift_unscaled.value();
    }
}

template <VEL_NETLIST_MODE MODE>
struct HINT_CONTEXT {
    // Held by reference, like the request, so both must outlive the parallel loop.
    const VEL_NETLIST<MODE>& m_netlist;
    const VEL_GUARDBAND_REQUEST& m_request;
    bool m_use_crpr;
    VEL_NODE_CLOCK_DELAY_CACHE m_clock_delay_cache;
};

// Also returns whether the hold back-off was triggered.
template <VEL_NETLIST_MODE MODE>
std::pair<VEL_SUBDOMAIN_GUARDBAND_INFO, bool> compute_subdomain_guardband_info(const VEL_SUBDOMAIN_VIEW& subdomain,
                                                                               const HINT_CONTEXT<MODE>& context)
{
    const VEL_GUARDBAND_REQUEST& request = context.m_request;
    const bool is_short_path = request.m_lpsp == VEL_LPSP_TYPE::SP;
    // The clock delays are gathered by the request's path type, while the signs of the guardband
    // and the credit follow the subdomain's. The two must agree or the terms would be mixed.
    VEL_CHECK(is_short_path == subdomain.is_short_path());

    // Named as the record's members, so that the checks read the same here as in validate.
    VEL_SUBDOMAIN_GUARDBAND_INFO info;
    // The binding goes by position. All five members have the same type, so reordering them in the
    // header would still compile but swap their meanings here.
    auto& [m_abs_gb_unscaled, m_abs_gb_subdomain_scaled, m_frac_gb_base_delay, m_frac_gb_slack_shift_unscaled,
           m_subdomain_max_p2p_required_time] = info;

    m_abs_gb_unscaled = request.m_params.get_abs_guardband(request.m_corner, subdomain);
    VEL_CHECK(m_abs_gb_unscaled >= 0);
    VEL_CHECK(m_abs_gb_unscaled.is_strictly_legal());
    m_abs_gb_subdomain_scaled = vel_in_single_precision(m_abs_gb_unscaled);

    CLOCK_TERMS clock_terms = compute_clock_terms(
        gather_subdomain_clock_delays(context.m_netlist, subdomain, request.m_lpsp, context.m_clock_delay_cache));
    // Must come before the required time and the base delay, which read the adjusted skew and
    // clock delay.
    if (context.m_use_crpr) {
        clock_terms = take_crpr_credit(clock_terms, subdomain);
    }

    m_subdomain_max_p2p_required_time = find_max_p2p_required_time(subdomain, clock_terms, m_abs_gb_subdomain_scaled);
    VEL_CHECK(m_subdomain_max_p2p_required_time.is_strictly_legal());
    VEL_CHECK_MSG(clock_terms.m_delay >= 0, "clock_delay_relevant_for_guardbands >= 0");
    // A required time of 1850 with a clock delay of 340 gives 2190. One of -40 is raised to 100
    // and gives 440, so the base never falls below 100.
    m_frac_gb_base_delay = std::max(m_subdomain_max_p2p_required_time, LEAST_BASE_DELAY) + clock_terms.m_delay;
    VEL_CHECK(m_frac_gb_base_delay.is_strictly_legal());
    VEL_CHECK(m_frac_gb_base_delay >= 0);

    const VEL_FRACTION fraction = request.m_params.get_frac_guardband(request.m_corner, subdomain);
    const bool backs_off = should_back_off(subdomain, request, m_subdomain_max_p2p_required_time);
    // A fraction of 0.05 on a base of 2000 shifts the slack by 100. A back-off on a base of 6200
    // shifts it by -6200 instead, whatever the configured fraction; the absolute guardband stays
    // as it was.
    m_frac_gb_slack_shift_unscaled = m_frac_gb_base_delay * (backs_off ? HOLD_BACKOFF_FRACTION : fraction);

    // Saved before validate, so that the record already holds the values if a check there fails.
    save_debug_columns(subdomain.m_id, clock_terms, info);
    info.validate();
    return {info, backs_off};
}

} // namespace

// Only the base delay must not be negative. The required time may be, and the slack shift is when
// the hold back-off applies.
void VEL_SUBDOMAIN_GUARDBAND_INFO::validate() const
{
    VEL_CHECK(m_abs_gb_unscaled.is_strictly_legal());
    VEL_CHECK(m_abs_gb_subdomain_scaled.is_strictly_legal());
    VEL_CHECK(m_frac_gb_base_delay.is_strictly_legal());
    VEL_CHECK(m_frac_gb_base_delay >= 0);
    VEL_CHECK(m_frac_gb_slack_shift_unscaled.is_strictly_legal());
    VEL_CHECK(m_subdomain_max_p2p_required_time.is_strictly_legal());
}

template <VEL_NETLIST_MODE MODE>
VEL_SUBDOMAIN_HINTS compute_subdomain_hints(const VEL_TIMING_RESULTS& timing_results, const VEL_NETLIST<MODE>& netlist,
                                            const VEL_GUARDBAND_REQUEST& request)
{
    VEL_PROFILE("Compute Subdomain Hints", VEL_STEP);
    const VEL_SUBDOMAIN_ID num_subdomains = timing_results.num_subdomains();
    VEL_LOG("Found %llu subdomains to compute", vel_llu(num_subdomains));

    const bool subdomain_guardband_use_crpr = DEV_FAMILY_MANAGER().test_trait_of(
        netlist.get_tdb_netlist().get_device_family(), DEV_TRAIT::GUARDBAND_USES_CRPR);
    VEL_LOG("subdomain_guardband_use_crpr=%s", vel_bool_text(subdomain_guardband_use_crpr));
    const HINT_CONTEXT<MODE> context{netlist, request, subdomain_guardband_use_crpr,
                                     VEL_NODE_CLOCK_DELAY_CACHE(netlist)};

    // Sized before the loop, so that each task writes just the slot of its own subdomain and needs
    // no lock.
    VEL_GUARDBAND_INFOS infos(num_subdomains);
    // Several tasks may set it at once. It only goes from false to true, so their order doesn't
    // matter.
    std::atomic<bool> triggered_hold_backoff = false;
    vel_parallel_for_tasks(num_subdomains, [&](VEL_SUBDOMAIN_ID id) {
        const auto [info, backs_off] = compute_subdomain_guardband_info(timing_results.get_subdomain(id), context);
        infos[id] = info;
        if (backs_off) {
            triggered_hold_backoff = true;
        }
    });
    return {std::move(infos), triggered_hold_backoff};
}

// The template's body is in this source file, so callers elsewhere link against the instantiations
// made here.
VEL_INSTANTIATE_PER_MODE(compute_subdomain_hints);
