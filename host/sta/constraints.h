// What a constraints file says, with names resolved to ids and times in picoseconds.
#pragma once

#include "sta/analyser.h"
#include "vel_host/sta_synch_chain.h"

#include <compare>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

enum class STA_ANALYSIS { SETUP, HOLD };

inline constexpr int STA_NO_CLOCK = -1;

// The engine keeps a clock id in 16 bits, of which the last value means none.
inline constexpr std::size_t STA_MAX_CLOCKS = 65535;

// Sorted, without repeats.
using STA_ID_SET = std::vector<int>;

struct STA_CLOCK {
    std::string m_name;
    int m_period = 0;
    int m_rise = 0;
    int m_fall = 0;
    STA_ID_SET m_targets;
};

struct STA_PORT_DELAY {
    int m_clock_id = STA_NO_CLOCK;
    std::optional<int> m_max;
    std::optional<int> m_min;

    // A bound that was never given equals the other.
    int get(STA_ANALYSIS analysis) const
    {
        return analysis == STA_ANALYSIS::SETUP ? m_max.value_or(m_min.value_or(0)) : m_min.value_or(m_max.value_or(0));
    }
};

// The start or end points that an exception names, by themselves or by their clocks. Naming none means all.
struct STA_POINTS {
    STA_ID_SET m_clocks;
    STA_ID_SET m_nodes;

    bool is_everything() const { return m_clocks.empty() && m_nodes.empty(); }
    auto operator<=>(const STA_POINTS&) const = default;
};

struct STA_EXCEPTION {
    enum class KIND { FALSE_PATH, MAX_DELAY, MIN_DELAY };

    KIND m_kind = KIND::FALSE_PATH;
    int m_delay = 0;
    STA_POINTS m_from;
    STA_POINTS m_to;
};

struct STA_MAX_SKEW {
    int m_requirement = 0;
    STA_ID_SET m_from;
    STA_ID_SET m_to;
};

struct STA_NET_CONSTRAINT {
    enum class KIND { MAX, MIN, SKEW };

    KIND m_kind = KIND::SKEW;
    int m_required_delay = 0;
    STA_ID_SET m_from;
    STA_ID_SET m_to; // Empty for any.
};

// Every list is in the order of the file, and a place in it is an id.
struct STA_CONSTRAINTS {
    std::vector<STA_CLOCK> m_clocks;
    std::unordered_map<std::string, int> m_clock_of_name;
    std::unordered_map<int, int> m_clock_of_target;
    std::unordered_map<int, STA_PORT_DELAY> m_port_delays;
    std::vector<STA_EXCEPTION> m_exceptions;
    std::vector<STA_MAX_SKEW> m_max_skews;
    std::vector<STA_NET_CONSTRAINT> m_net_constraints;
    STA_SYNCH_CHAIN_FINDER m_synchronizers;

    // A port that was given none has no clock and the delay 0.
    STA_PORT_DELAY get_port_delay(const TDB_NODE& port) const
    {
        const auto found = m_port_delays.find(port.m_id);
        return found == m_port_delays.end() ? STA_PORT_DELAY() : found->second;
    }
};
