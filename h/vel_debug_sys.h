// The records behind the debug dump files. Those files name subdomains and domains by hashes of what they are, and not
// by the engine's numbers, so that the files of two runs line up.
#pragma once

#include "vel_types_sys.h"

#include <boost/logic/tribool.hpp>

#include <cstdint>
#include <string>

// Two subdomains may share a hash, and a hash may be the invalid value. Neither may stop a compile, so hashes are
// ordered by value_or_invalid().
using VEL_SUBDOMAIN_HASH = VEL_STRONG_ID<struct VEL_SUBDOMAIN_HASH_TAG, std::uint32_t>;
using VEL_DOMAIN_HASH = VEL_STRONG_ID<struct VEL_DOMAIN_HASH_TAG, std::uint32_t>;

using VEL_SUBDOMAIN_HASHES = VEL_ID_VEC<VEL_SUBDOMAIN_ID, VEL_SUBDOMAIN_HASH>;
using VEL_DOMAIN_HASHES = VEL_ID_VEC<VEL_DOMAIN_ID, VEL_DOMAIN_HASH>;

enum class VEL_SUBDOMAIN_TYPE : std::uint32_t { CLOCK, MAX_SKEW, NET_DELAY, NET_DELAY_SKEW, DEFAULT_SKEW, END };

inline std::string subdomain_type_to_string(VEL_SUBDOMAIN_TYPE type)
{
    switch (type) {
    case VEL_SUBDOMAIN_TYPE::CLOCK:
        return "clock";
    case VEL_SUBDOMAIN_TYPE::MAX_SKEW:
        return "max_skew";
    case VEL_SUBDOMAIN_TYPE::NET_DELAY:
        return "net_delay";
    case VEL_SUBDOMAIN_TYPE::NET_DELAY_SKEW:
        return "net_delay_skew";
    case VEL_SUBDOMAIN_TYPE::DEFAULT_SKEW:
        return "default_skew";
    default:
        VEL_FAIL("DEAD END");
    }
}

// A row of the subdomains file, whose columns have the members' names.
struct VEL_SUBDOMAIN_DEBUG_RECORD {
    boost::tribool is_short_path = boost::indeterminate;
    VEL_SUBDOMAIN_TYPE subdomain_type = VEL_SUBDOMAIN_TYPE::END;
    std::int32_t src_clk = -1;
    std::int32_t dst_clk = -1;
    std::int32_t default_skew_clk_node = -1;
    std::int32_t max_skew_assignment_id = -1;
    std::int32_t net_delay_id = -1;
    std::int32_t required_time = INT32_MIN;
    boost::tribool is_io = boost::indeterminate;
    std::int32_t io_delay = INT32_MIN;
    std::int32_t min_crpr = INT32_MAX;
    std::uint64_t num_edges = UINT64_MAX;
    std::int32_t worst_slack = INT32_MAX;
    std::int32_t best_slack = INT32_MIN;

    // Written by the guardbanding.
    std::int32_t final_clock_delay_relevant_for_gb = INT32_MIN;
    std::int32_t final_clock_skew_adjustment_to_setup = INT32_MIN;
    std::int32_t final_clock_ccpp_to_setup = INT32_MIN;
    std::int32_t final_max_p2p_req = INT32_MIN;
    std::int32_t abs_gb_to_apply = INT32_MIN;
    std::int32_t total_delay_for_gb = INT32_MIN;
    std::int32_t slack_shift_for_frac_gb = INT32_MIN;

    std::uint32_t subdomain_id = UINT32_MAX;
    boost::tribool dst_is_inv = boost::indeterminate;
    boost::tribool src_is_io = boost::indeterminate;
    boost::tribool dst_is_io = boost::indeterminate;
    boost::tribool is_async = boost::indeterminate;
    boost::tribool is_data = boost::indeterminate;
    boost::tribool is_minmax = boost::indeterminate;

    // Never filled. The column stays, so that new files can be compared with stored ones.
    std::int32_t subdomain_worst_unrelaxed_slack = INT32_MAX;
};

// A line of a criticality trace file.
struct VEL_CRITICALITY_TRACE_ENTRY {
    std::int32_t e = 0;
    std::int32_t n = 0;
    float cp = 0;
    float rc = 0;
    float fc = 0;
    float nc = 0;
    float fr = 0;
};
