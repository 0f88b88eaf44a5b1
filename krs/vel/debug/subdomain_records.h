// The subdomains file: one row for each subdomain, with what it is and how its guardband came about.
#pragma once

#include "timing_analysis/timing_results.h"
#include "vel_debug_sys.h"
#include "vel_netlist_sys.h"

#include <string>

using VEL_SUBDOMAIN_DEBUG_RECORDS = VEL_ID_VEC<VEL_SUBDOMAIN_ID, VEL_SUBDOMAIN_DEBUG_RECORD>;

// All but the columns of the guardbanding.
template <VEL_NETLIST_MODE MODE>
void fill_subdomain_debug_record(const VEL_SUBDOMAIN_VIEW& subdomain, VEL_SUBDOMAIN_DEBUG_RECORD& record,
                                 const VEL_NETLIST<MODE>& netlist);

// The records are null if the call failed before there were any.
void write_subdomains_dump(const std::string& path, const VEL_SUBDOMAIN_DEBUG_RECORDS* records);
