// A sorted copy of the host's net-delay constraints, so that their cookies and dump files do not depend on the order in
// which the host happens to keep them. It holds host ids, and filters nothing.
#pragma once

#include "vel_host/sta_net_delay.h"

#include <cstdint>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

// An entry may be null.
using VEL_NET_DELAY_LIST = std::span<const STA_NET_DELAY* const>;

inline auto vel_edge_slacks_of(const STA_NET_DELAY& constraint)
{
    return std::ranges::subrange(constraint.begin_edge_slack_hash(), constraint.end_edge_slack_hash());
}

inline std::span<const STA_NET_DELAY_PATH* const> vel_paths_of(const STA_NET_DELAY& constraint)
{
    return {constraint.begin_path(), constraint.end_path()};
}

inline std::span<const TDB_EDGE* const> vel_edges_of(const STA_NET_DELAY_PATH& path)
{
    return {path.begin_edge(), path.end_edge()};
}

class NET_DELAY_SORTED_CACHE {
public:
    // (edge, slack)
    using EDGE_SLACKS = std::vector<std::pair<int, int>>;

    // ((minimum delay, maximum delay), edges)
    using PATH = std::pair<std::pair<int, int>, std::vector<int>>;

    NET_DELAY_SORTED_CACHE(VEL_NET_DELAY_LIST constraints, VEL_NET_DELAY_LIST skew_constraints);

    std::uint32_t compute_cookie_for_net_delay() const;
    std::uint32_t compute_cookie_for_net_delay_skew() const;

    // The files number the constraints by their places here, not in the host's lists.
    void dump() const;

private:
    void dump_edge_slacks(const std::string& name) const;
    void dump_skew_paths(const std::string& name) const;

    std::vector<EDGE_SLACKS> m_net_delay_edge_slacks;
    std::vector<std::vector<PATH>> m_net_delay_skew_paths;
};
