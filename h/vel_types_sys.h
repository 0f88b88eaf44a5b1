// The engine's vocabulary: its ids, its enumerations with their texts, and the merges that pass over missing values.
#pragma once

#include "vel_fraction_sys.h"
#include "vel_host/sta_safe_time.h"
#include "vel_utils_sys.h"

#include <cstdint>
#include <string>

struct VEL_NODE_ID_TAG;
struct VEL_EDGE_ID_TAG;
struct VEL_SUBDOMAIN_ID_TAG;
struct VEL_DOMAIN_ID_TAG;
class VEL_RELAXATION_GROUP_ID_TAG;
struct VEL_SUBTREE_ID_TAG;
struct VEL_FIGURE_OF_MERIT_TAG;
struct VEL_SLACK_RATIO_TAG;

using VEL_NODE_ID = VEL_STRONG_ID<VEL_NODE_ID_TAG, unsigned int>;
using VEL_EDGE_ID = VEL_STRONG_ID<VEL_EDGE_ID_TAG, unsigned int>;
using VEL_SUBDOMAIN_ID = VEL_STRONG_ID<VEL_SUBDOMAIN_ID_TAG, unsigned int>;
using VEL_DOMAIN_ID = VEL_STRONG_ID<VEL_DOMAIN_ID_TAG, unsigned int>;
using VEL_RELAXATION_GROUP_ID = VEL_STRONG_ID<VEL_RELAXATION_GROUP_ID_TAG, unsigned int>;
using VEL_SUBTREE_ID = VEL_STRONG_ID<VEL_SUBTREE_ID_TAG, unsigned int>;
using VEL_FIGURE_OF_MERIT = VEL_STRONG_ID<VEL_FIGURE_OF_MERIT_TAG, long long>;
using VEL_FRACTION = VEL_GENERIC_FRACTION<VEL_SLACK_RATIO_TAG>;

using VEL_EDGE_SLACKS = VEL_ID_VEC<VEL_EDGE_ID, STA_SAFE_TIME>;
using VEL_EDGE_FRACTIONS = VEL_ID_VEC<VEL_EDGE_ID, VEL_FRACTION>;

// SPEED keeps a compact netlist of the engine's own between calls; SPACE works on the host's in place.
enum class VEL_NETLIST_MODE { SPEED = 0, SPACE = 1 };

template <VEL_NETLIST_MODE MODE>
class VEL_NETLIST;
using VEL_SPEED_NETLIST = VEL_NETLIST<VEL_NETLIST_MODE::SPEED>;
using VEL_SPACE_NETLIST = VEL_NETLIST<VEL_NETLIST_MODE::SPACE>;

enum class VEL_CORNER_TYPE : std::uint8_t { MAX_CORNER, MIN_CORNER, MAX_COLD_CORNER, END };

// Long path is setup, and short path is hold.
enum class VEL_LPSP_TYPE : std::uint8_t { LP, SP };

enum class VEL_XCLK_TYPE : std::uint8_t { NON_CROSS_CLK, CROSS_CLK };
enum class VEL_IO_SUBDOMAIN_TYPE : std::uint8_t { NON_IO_SUBDOMAIN, IO_SUBDOMAIN };

inline std::string to_string(VEL_CORNER_TYPE corner)
{
    switch (corner) {
    case VEL_CORNER_TYPE::MAX_CORNER:
        return "max_corner";
    case VEL_CORNER_TYPE::MIN_CORNER:
        return "min_corner";
    case VEL_CORNER_TYPE::MAX_COLD_CORNER:
        return "max_cold_corner";
    default:
        VEL_FAIL("Unknown Corner Type in VEL");
    }
}

template <class ENUM>
std::string vel_two_way_text(ENUM value, const char* first, const char* second)
{
    VEL_CHECK_MSG(value == ENUM{0} || value == ENUM{1}, "Shouldn't get here");
    return value == ENUM{0} ? first : second;
}

inline std::string to_string(VEL_LPSP_TYPE lpsp)
{
    return vel_two_way_text(lpsp, "long_path", "short_path");
}

inline std::string to_string(VEL_XCLK_TYPE xclk)
{
    return vel_two_way_text(xclk, "non_cross_clk", "cross_clk");
}

inline std::string to_string(VEL_IO_SUBDOMAIN_TYPE io)
{
    return vel_two_way_text(io, "non_io_subdomain", "io_subdomain");
}

inline std::string vel_fom_to_string(VEL_FIGURE_OF_MERIT value)
{
    return value.to_string();
}

constexpr bool vel_is_set(STA_SAFE_TIME time)
{
    return time.is_set();
}

constexpr bool vel_is_set(const auto& id_or_fraction)
{
    return id_or_fraction.is_valid();
}

// The minimum and maximum of times, fractions or ids, where one that is missing yields to the other. Both are
// associative and commutative, which is what makes per-thread partial results safe to merge in any order.
//
// These two write only when the value changes, so a running minimum in a table does not chain one edge to the next.
template <class T>
constexpr void lower_to(T& kept, T candidate)
{
    if (vel_is_set(candidate) && (!vel_is_set(kept) || candidate < kept)) {
        kept = candidate;
    }
}

template <class T>
constexpr void raise_to(T& kept, T candidate)
{
    if (vel_is_set(candidate) && (!vel_is_set(kept) || kept < candidate)) {
        kept = candidate;
    }
}

inline constexpr auto min_if_set = []<class T>(T a, T b) {
    lower_to(a, b);
    return a;
};

inline constexpr auto max_if_set = []<class T>(T a, T b) {
    raise_to(a, b);
    return a;
};
