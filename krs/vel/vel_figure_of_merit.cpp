/*
 * Reduces a run's worst slacks to single figures. vel_compute_figure_of_merit either adds up the
 * domains in a parallel reduction, or walks them one by one and averages their scores against a
 * stored baseline. Both ways start from find_domain_worst_slack, which leaves out skew domains and
 * those without a legal slack. The baseline way has to be serial and in domain order, because a
 * running index matches clock domains to the host's entries. The last function ignores domains and
 * adds up negative worst slacks by clock subdomain.
 */
#include "vel_figure_of_merit.h"

#include "vel_utils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace figure_of_merit_stuff {

namespace {

// The figure of merit of some of the domains.
struct FIGURE_OF_MERIT_VECTOR {
    VEL_FIGURE_OF_MERIT m_clock_sum{0};
    // Unset until a net-delay domain has been seen. A default-constructed vector is therefore
    // neutral in operator+, as the reduction needs of its starting value.
    VEL_FIGURE_OF_MERIT m_net_delay_min;

    FIGURE_OF_MERIT_VECTOR operator+(const FIGURE_OF_MERIT_VECTOR& other) const
    {
        return {m_clock_sum + other.m_clock_sum, min_if_set(m_net_delay_min, other.m_net_delay_min)};
    }
};

// Unset for a domain that takes no part.
STA_SAFE_TIME find_domain_worst_slack(const VEL_TIMING_RESULTS& timing_results, const VEL_DOMAINS& domains,
                                      VEL_DOMAIN_ID id)
{
    STA_SAFE_TIME worst;
    const DOMAIN& domain = domains.get_key(id);
    if (domain.is_skew()) {
        return worst;
    }
    // With skew gone, a domain must be exactly one of the two, because the callers treat whatever
    // is not a clock domain as net delay.
    VEL_CHECK(domain.is_clock() != domain.is_net_delay());
    for (const VEL_SUBDOMAIN_ID subdomain : domains.get_subdomains(id)) {
        const STA_SAFE_TIME slack = timing_results.get_subdomain(subdomain).m_metadata.m_worst_slack;
        // Subdomains without a legal worst slack are passed over. If that is all of them, the
        // result stays unset and the domain takes no part.
        if (slack.is_strictly_legal()) {
            lower_to(worst, slack);
        }
    }
    return worst;
}

// Piecewise linear, worked in 1024ths of a picosecond and then rounded.
long long compress_positive_slack(STA_SAFE_TIME slack)
{
    struct BAND {
        long long m_width_in_ps;
        long long m_divisor;
    };
    constexpr long long SCALE = 1024;
    // A slack of 600 ps fills the first two bands and 100 ps of the third: 125 + 62.5 + 6.25 =
    // 193.75, which rounds to 194. The last band takes whatever is left, and the check after the
    // loop fails if it was not wide enough.
    constexpr std::array<BAND, 4> BANDS{{{250, 2}, {250, 4}, {500, 16}, {STA_SAFE_TIME::ILLEGAL, 256}}};

    // Despite its name, this is the part of the slack, in 1024ths, that no band has taken yet.
    long long worst_unrelaxed_domain_slack_remaining = SCALE * slack.value();
    VEL_CHECK(worst_unrelaxed_domain_slack_remaining >= 0);
    long long compressed = 0;
    for (const BAND& band : BANDS) {
        const long long share = std::min(worst_unrelaxed_domain_slack_remaining, SCALE * band.m_width_in_ps);
        compressed += share / band.m_divisor;
        worst_unrelaxed_domain_slack_remaining -= share;
    }
    VEL_CHECK(worst_unrelaxed_domain_slack_remaining <= 0);
    // Adding half the scale rounds to nearest, as the sum is not negative: 1 ps gives 512 + 512 =
    // 1024, and so 1.
    return (compressed + SCALE / 2) / SCALE;
}

FIGURE_OF_MERIT_VECTOR compute_domain_figure_of_merit(const VEL_TIMING_RESULTS& timing_results,
                                                      const VEL_DOMAINS& domains, VEL_DOMAIN_ID domain)
{
    const STA_SAFE_TIME worst = find_domain_worst_slack(timing_results, domains, domain);
    if (!worst.is_set()) {
        return {};
    }
    // Negative slack counts in full and only positive slack is compressed, so a gain in one clock
    // domain offsets an equal loss in another only in part.
    const VEL_FIGURE_OF_MERIT value(worst < 0 ? worst.value() : compress_positive_slack(worst));
    return domains.get_key(domain).is_clock() ? FIGURE_OF_MERIT_VECTOR{value, VEL_FIGURE_OF_MERIT()}
                                              : FIGURE_OF_MERIT_VECTOR{VEL_FIGURE_OF_MERIT(0), value};
}

VEL_FIGURE_OF_MERIT sum_domain_values(const VEL_TIMING_RESULTS& timing_results, const VEL_DOMAINS& domains)
{
    const auto value_of = [&](VEL_DOMAIN_ID id) { return compute_domain_figure_of_merit(timing_results, domains, id); };
    const auto [clock_sum, net_delay_min] =
        vel_parallel_reduce(domains.num_domains(), FIGURE_OF_MERIT_VECTOR(), value_of, std::plus<>());
    // Clock domains at -40 and 100 give -40 + 50 = 10, and net-delay domains at -7 and 20 give
    // min(-7, 10) = -7, for a total of 3. Without a net-delay domain the minimum is unset and must
    // stay out of the sum.
    return net_delay_min.is_valid() ? clock_sum + net_delay_min : clock_sum;
}

// Toward zero, and no further than the limits. NaN gives 0.
std::int32_t truncate_saturating(float value)
{
    using LIMITS = std::numeric_limits<std::int32_t>;
    // Clamped as a double, which holds both limits exactly. As a float the upper limit would round
    // up to 2^31, which does not fit the result.
    return std::isnan(value) ? 0 : static_cast<std::int32_t>(std::clamp<double>(value, LIMITS::min(), LIMITS::max()));
}

// Rounded once, from the exact square.
float square_as_float(long long value)
{
    // The square of a long long can need more than 64 bits: 4,000,000,000 squared is already too
    // large.
    __extension__ using WIDE = __int128;
    return static_cast<float>(WIDE{value} * value);
}

// Never positive, and the more negative the more edges come within the slack range of the baseline's worst slack.
float fom_baseline_domain_metric(const VEL_TIMING_RESULTS& timing_results, const VEL_DOMAINS& domains,
                                 VEL_DOMAIN_ID domain, long long baseline_worst_slack, long long slack_range)
{
    float metric = 0;
    for (const VEL_SUBDOMAIN_ID subdomain : domains.get_subdomains(domain)) {
        for (const VEL_EDGE_ID edge : timing_results.get_subdomain(subdomain).m_metadata.m_edge_list) {
            const STA_SAFE_TIME slack = timing_results.find_slack(edge, subdomain);
            // With a baseline of -100 and a range of 50, an edge at -80 has an excess of 30 and
            // costs 900, while one at -40 has -10 and costs nothing. A slack that is not legal
            // counts as 0.
            const long long excess =
                baseline_worst_slack - (slack.is_strictly_legal() ? slack.value() : 0) + slack_range;
            if (excess > 0) {
                metric -= square_as_float(excess);
            }
        }
    }
    // Keeps the metric below 0 even if no edge counts, provided the range is not 0. score_next
    // depends on that when it divides by the baseline's metric.
    return metric - square_as_float(slack_range);
}

// A logarithm and an exponential that treat a double's bits as a fixed-point number. They are off by a few percent,
// but stored figures were computed with them.
constexpr std::int64_t BITS_OF_ONE_BIASED = 0x3FEF127E83D16F12;

double fast_ln(double x)
{
    // The bits of a positive double grow almost linearly with its logarithm, and the factor is
    // ln(2) / 2^52. The argument must be positive. The bias lies slightly below the bits of 1.0,
    // so fast_ln(1) is about 0.04 instead of 0.
    return static_cast<double>(std::bit_cast<std::int64_t>(x) - BITS_OF_ONE_BIASED) * 1.539095918623324e-16;
}

double fast_exp(double y)
{
    // The factor is the reciprocal of the one in fast_ln and the bias is the same, so each
    // function undoes the other up to rounding.
    const double bits = y * 6497320848556798.0 + static_cast<double>(BITS_OF_ONE_BIASED);
    return std::bit_cast<double>(static_cast<std::int64_t>(bits));
}

// Scores the domains, in order, against the host's baseline vectors, and first writes those if it is asked to.
class BASELINE {
public:
    BASELINE(const VEL_TIMING_RESULTS& timing_results, const VEL_DOMAINS& domains,
             const VEL_FIGURE_OF_MERIT_OPTIONS& options)
        : m_timing_results(timing_results), m_domains(domains), m_options(options)
    {
        // Both vectors are needed whether they are read or written, and the options leave them
        // null by default.
        VEL_CHECK_MSG(options.fom_baseline_domain_worst_slacks, "fom_baseline_domain_worst_slacks is null");
        VEL_CHECK_MSG(options.fom_baseline_domain_metrics, "fom_baseline_domain_metrics is null");
    }

    // 0 for a domain that stays out of the mean. A net-delay domain writes its baseline where the next clock domain's
    // would go; as those come first, the vectors may end in one entry that nothing reads.
    std::int32_t score_next(VEL_DOMAIN_ID domain)
    {
        const STA_SAFE_TIME worst = find_domain_worst_slack(m_timing_results, m_domains, domain);
        const bool is_clock = m_domains.get_key(domain).is_clock();
        if (!worst.is_set() || !(is_clock || m_options.fom_return_baseline_domain_info)) {
            return 0;
        }
        // Capped at 0, so a domain that meets its timing is measured from 0 and not from its
        // positive slack.
        const float baseline_worst_slack = exchange_entry(
            *m_options.fom_baseline_domain_worst_slacks, std::min(0.0F, static_cast<float>(worst.value())),
            "fom_baseline_domain_worst_slacks has no entry for a clock domain");
        // Measured from the baseline's worst slack instead of this run's, so that the two metrics
        // can be compared. The worst slack must therefore be exchanged first.
        const float metric =
            fom_baseline_domain_metric(m_timing_results, m_domains, domain, truncate_saturating(baseline_worst_slack),
                                       m_options.fom_slack_range_in_ps);
        const float baseline_metric = exchange_entry(*m_options.fom_baseline_domain_metrics, metric,
                                                     "fom_baseline_domain_metrics has no entry for a clock domain");
        if (!is_clock) {
            return 0;
        }
        VEL_CHECK_MSG(baseline_metric < 0, "The baseline metric of a clock domain is not negative");
        // Entries are matched by position alone. A domain that returned earlier uses none, so this
        // run and the baseline's must score the same clock domains in the same order.
        ++m_index;

        constexpr double SCORE_OF_BASELINE = 10000;
        constexpr double LARGEST_FLOAT = std::numeric_limits<float>::max();
        // A metric of -6800 against a baseline of -3400 gives a ratio of 2 and a score of -20000,
        // which is worse than before. While the baseline is being written the two are equal, and
        // the score is -10000. The cap keeps the conversion to float in range.
        const double score = static_cast<double>(metric / baseline_metric) * SCORE_OF_BASELINE;
        return truncate_saturating(-static_cast<float>(std::min(score, LARGEST_FLOAT)));
    }

private:
    // The current entry of the vector, which is this run's value if the baseline is being written.
    float exchange_entry(std::vector<float>& entries, float value, const char* too_short_error) const
    {
        if (m_options.fom_return_baseline_domain_info) {
            // Also cuts off entries left from an earlier, longer baseline.
            entries.resize(m_index + 1);
            entries[m_index] = value;
        }
        VEL_CHECK_MSG(m_index < entries.size(), too_short_error);
        return entries[m_index];
    }

    const VEL_TIMING_RESULTS& m_timing_results;
    const VEL_DOMAINS& m_domains;
    const VEL_FIGURE_OF_MERIT_OPTIONS& m_options;
    std::size_t m_index = 0;
};

// Takes the baseline by value, so its index starts at 0 and is used for one pass. The geometric
// mean is the exponential of the mean logarithm: -10000 and -40000 give about -20000.
VEL_FIGURE_OF_MERIT mean_of_scores(BASELINE baseline, VEL_DOMAIN_ID num_domains)
{
    float sum_of_logs = 0;
    int count = 0;
    for (const VEL_DOMAIN_ID domain : vel_ids_below(num_domains)) {
        if (const std::int32_t score = baseline.score_next(domain); score != 0) {
            sum_of_logs += static_cast<float>(fast_ln(-static_cast<float>(score)));
            ++count;
        }
    }
    if (count == 0) {
        return VEL_FIGURE_OF_MERIT(0);
    }
    const float mean_log = sum_of_logs / static_cast<float>(count);
    return VEL_FIGURE_OF_MERIT(truncate_saturating(-static_cast<float>(fast_exp(mean_log))));
}

} // namespace

} // namespace figure_of_merit_stuff

VEL_FIGURE_OF_MERIT vel_compute_figure_of_merit(const VEL_TIMING_RESULTS& timing_results, const VEL_DOMAINS& domains,
                                                const VEL_FIGURE_OF_MERIT_OPTIONS* options)
{
    using namespace figure_of_merit_stuff;
    VEL_PROFILE("vel_compute_figure_of_merit", VEL_STEP);
    // The options are read without a null check, so the caller must pass some.
    return options->fom_use_sum_of_worst_slacks
               ? mean_of_scores(BASELINE(timing_results, domains, *options), domains.num_domains())
               : sum_domain_values(timing_results, domains);
}

VEL_FIGURE_OF_MERIT vel_sum_of_clock_subdomain_worst_neg_slacks(const VEL_TIMING_RESULTS& timing_results)
{
    VEL_PROFILE("vel_sum_of_clock_subdomain_worst_neg_slacks", VEL_STEP);
    const auto worst_neg_slack_of = [&](VEL_SUBDOMAIN_ID id) {
        const VEL_SUBDOMAIN_VIEW subdomain = timing_results.get_subdomain(id);
        if (!subdomain.m_key.as_clock_transfer()) {
            return VEL_FIGURE_OF_MERIT(0);
        }
        const STA_SAFE_TIME worst_slack = subdomain.m_metadata.m_worst_slack;
        // A clock subdomain without a legal worst slack is an error here, whereas
        // find_domain_worst_slack skips it.
        VEL_CHECK_MSG(worst_slack.is_strictly_legal(), "subdomain_worst_slack.is_valid()");
        // Positive slack earns nothing: worst slacks of -30, 12 and -5 add up to -35.
        return VEL_FIGURE_OF_MERIT(std::min(worst_slack.value(), 0));
    };
    return vel_parallel_reduce(timing_results.num_subdomains(), VEL_FIGURE_OF_MERIT(0), worst_neg_slack_of,
                               std::plus<>());
}
