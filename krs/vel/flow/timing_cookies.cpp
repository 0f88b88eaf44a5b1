#include "flow/timing_cookies.h"

#include "vel_cookie.h"
#include "vel_utils.h"

#include <array>
#include <span>

namespace {

// What vel_cookie_of gives for each vector, from one pass: every step of a cookie waits for the one before, so several
// side by side cost little more than one. A vector has a value for each edge, or is empty.
template <class... VECTORS>
auto cookies_side_by_side(VEL_EDGE_ID num_edges, const VECTORS&... vectors)
{
    using COOKIES = std::array<VEL_COOKIE, sizeof...(VECTORS)>;
    const auto cookies_of_edge = [... values = std::span(vectors.begin(), vectors.end())](VEL_EDGE_ID edge) {
        return COOKIES{(values.empty() ? VEL_COOKIE() : vel_cookie_of(values[edge.value()]))...};
    };
    const auto join = [](COOKIES a, const COOKIES& b) {
#pragma GCC unroll 8
        for (std::size_t i = 0; i < sizeof...(VECTORS); ++i) {
            a[i] = a[i] + b[i];
        }
        return a;
    };
    VEL_CHECK(((vectors.empty() || vectors.size() == num_edges) && ...));
    COOKIES cookies = vel_parallel_reduce(num_edges, COOKIES(), cookies_of_edge, join);

    const std::array is_empty{vectors.empty()...};
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        cookies[i] = is_empty[i] ? VEL_COOKIE() : cookies[i];
    }
    return cookies;
}

} // namespace

void compute_and_display_cookie(const VEL_SYS::FLOW_RESULT& result)
{
    VEL_PROFILE("compute_and_display_cookie", VEL_STEP);
    constexpr std::array NAMES{"raw slacks",        "guardbanded slacks",  "relaxed guardbanded slacks", "slack ratios",
                               "raw criticalities", "input criticalities", "output criticalities"};
    const auto cookies = cookies_side_by_side(
        result.raw_slacks.size(), result.raw_slacks, result.guardbanded_slacks, result.relaxed_guardbanded_slacks,
        result.slack_ratios, result.raw_criticalities, result.input_criticalities, result.output_criticalities);

    VEL_COOKIE final_cookie;
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        VEL_LOG("Timing cookie for %s is %u", NAMES[i], cookies[i].m_value);
        final_cookie = final_cookie + cookies[i];
    }
    VEL_LOG("Final timing cookie is %u", final_cookie.m_value);
}
