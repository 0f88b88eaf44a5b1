// How much margin each subdomain gets, worked out once before any edge's slack is guardbanded.
#pragma once

#include "timing_analysis/timing_results.h"
#include "vel_netlist_sys.h"
#include "vel_slack_guardband_params.h"

struct VEL_SUBDOMAIN_GUARDBAND_INFO {
    STA_SAFE_TIME m_abs_gb_unscaled;
    STA_SAFE_TIME m_abs_gb_subdomain_scaled; // The same by way of a float, so they differ only from 2^24 on.
    STA_SAFE_TIME m_frac_gb_base_delay;      // What the fractional guardband is a fraction of.
    STA_SAFE_TIME m_frac_gb_slack_shift_unscaled;
    STA_SAFE_TIME m_subdomain_max_p2p_required_time; // The most time that a path of the subdomain can have.

    void validate() const;
};

using VEL_GUARDBAND_INFOS = VEL_ID_VEC<VEL_SUBDOMAIN_ID, VEL_SUBDOMAIN_GUARDBAND_INFO>;

// What one call asks of the guardbanding.
struct VEL_GUARDBAND_REQUEST {
    const VEL_SLACK_GUARDBAND_PARAMS& m_params;
    VEL_CORNER_TYPE m_corner;
    VEL_LPSP_TYPE m_lpsp;
    bool m_enable_hold_backoff;
};

struct VEL_SUBDOMAIN_HINTS {
    VEL_GUARDBAND_INFOS m_subdomain_info;
    bool m_triggered_hold_backoff = false;
};

template <VEL_NETLIST_MODE MODE>
VEL_SUBDOMAIN_HINTS compute_subdomain_hints(const VEL_TIMING_RESULTS& timing_results, const VEL_NETLIST<MODE>& netlist,
                                            const VEL_GUARDBAND_REQUEST& request);

// Guardbands are applied in single precision, which rounds a time of 2^24 or more.
inline STA_SAFE_TIME vel_in_single_precision(STA_SAFE_TIME time)
{
    return time * VEL_FRACTION(1.0F);
}
