// The two per-edge passes of the guardbanding.
#pragma once

#include "guardbanding/subdomain_info.h"

using VEL_SUBDOMAIN_SLACKS = VEL_ID_VEC<VEL_SUBDOMAIN_ID, STA_SAFE_TIME>;

// Fills whichever outputs are given, and returns the worst unrelaxed slack outside the skew subdomains.
template <VEL_NETLIST_MODE MODE>
STA_SAFE_TIME compute_unrelaxed_slacks_and_worst_negative_subdomain_slacks(
    VEL_EDGE_SLACKS* out_unrelaxed_slacks, VEL_SUBDOMAIN_SLACKS* out_worst_neg_slacks, const VEL_NETLIST<MODE>& netlist,
    const VEL_TIMING_RESULTS& timing_results, const VEL_GUARDBAND_INFOS& infos, const VEL_GUARDBAND_REQUEST& request);

template <VEL_NETLIST_MODE MODE>
VEL_EDGE_SLACKS compute_relaxed_slacks(const VEL_NETLIST<MODE>& netlist, const VEL_TIMING_RESULTS& timing_results,
                                       const VEL_GUARDBAND_INFOS& infos, const VEL_SUBDOMAIN_SLACKS& worst_neg_slacks,
                                       const VEL_GUARDBAND_REQUEST& request);
