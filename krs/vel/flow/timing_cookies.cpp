#include "flow/timing_cookies.h"

#include "vel_cookie.h"
#include "vel_utils.h"

void compute_and_display_cookie(const VEL_SYS::FLOW_RESULT& result)
{
    VEL_PROFILE("compute_and_display_cookie", VEL_STEP);
    VEL_COOKIE final_cookie;
    const auto display = [&](const char* name, const auto& values) {
        const VEL_COOKIE cookie = vel_cookie_of(values);
        VEL_LOG("Timing cookie for %s is %u", name, cookie.m_value);
        final_cookie = final_cookie + cookie;
    };
    display("raw slacks", result.raw_slacks);
    display("guardbanded slacks", result.guardbanded_slacks);
    display("relaxed guardbanded slacks", result.relaxed_guardbanded_slacks);
    display("slack ratios", result.slack_ratios);
    display("raw criticalities", result.raw_criticalities);
    display("input criticalities", result.input_criticalities);
    display("output criticalities", result.output_criticalities);
    VEL_LOG("Final timing cookie is %u", final_cookie.m_value);
}
