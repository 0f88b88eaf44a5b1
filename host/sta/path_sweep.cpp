#include "sta/path_sweep.h"

#include "vel_types_sys.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <utility>

void STA_PATH_SWEEP::LEAST_TIMES::offer(STA_TAGGED_TIME offered)
{
    if (offered.m_combination >= std::ssize(m_times)) {
        m_times.resize(offered.m_combination + 1);
    }
    STA_SAFE_TIME& kept = m_times[offered.m_combination];
    if (!kept.is_set()) {
        m_combinations.push_back(offered.m_combination);
    }
    kept = min_if_set(kept, STA_SAFE_TIME(offered.m_time));
}

STA_SAFE_TIME STA_PATH_SWEEP::LEAST_TIMES::take(int combination)
{
    return std::exchange(m_times[combination], {});
}

template <class VISIT>
void STA_PATH_SWEEP::LEAST_TIMES::drain(const VISIT& visit)
{
    for (const int combination : m_combinations) {
        if (const STA_SAFE_TIME time = take(combination); time.is_set()) {
            visit(STA_TAGGED_TIME{combination, time.value()});
        }
    }
    m_combinations.clear();
}

STA_PATH_SWEEP::STA_PATH_SWEEP(const TDB_NETLIST_STORE& netlist, STA_ANALYSIS analysis)
    : m_analysis(analysis), m_slacks(netlist, netlist.get_edges(), "slacks"), m_cone(netlist),
      m_states(netlist.get_nodes().m_count)
{}

STA_SAFE_TIME STA_PATH_SWEEP::sweep(std::span<const STA_PATH_START> starts, const GET_LIMITS& get_limits)
{
    ++m_num_sweeps;
    m_cone.clear();
    for (const STA_PATH_START& start : starts) {
        m_cone.add(*start.m_node, tdb_is_logic);
    }
    propagate_arrivals(starts);

    m_limits.clear();
    m_worst_slack = {};
    for (const TDB_NODE* node : m_cone.backwards()) {
        propagate_limits_to(*node, get_limits);
    }
    return m_worst_slack;
}

int STA_PATH_SWEEP::get_delay(const TDB_EDGE& edge) const
{
    return oriented(m_analysis == STA_ANALYSIS::SETUP ? edge.m_max_delay : edge.m_min_delay);
}

void STA_PATH_SWEEP::propagate_arrivals(std::span<const STA_PATH_START> starts)
{
    for (const TDB_NODE* node : m_cone.backwards()) {
        m_states[node->m_id].m_arrival = std::numeric_limits<int>::min();
    }
    for (const STA_PATH_START& start : starts) {
        m_states[start.m_node->m_id].m_arrival = oriented(start.m_time);
    }
    m_cone.for_each_edge_forwards([&](const TDB_EDGE& edge, const TDB_NODE& dst) {
        if (tdb_is_logic(dst)) {
            int& arrival = m_states[dst.m_id].m_arrival;
            arrival = std::max(arrival, m_states[edge.m_src_node_id].m_arrival + get_delay(edge));
        }
    });
}

void STA_PATH_SWEEP::propagate_limits_to(const TDB_NODE& node, const GET_LIMITS& get_limits)
{
    NODE_STATE& state = m_states[node.m_id];
    tdb_for_each_fanout(node, [&](const TDB_EDGE& edge, const TDB_NODE& dst) {
        const int delay = get_delay(edge);
        for (const auto [combination, limit] : get_limits_behind(edge, dst, get_limits)) {
            m_node_limits.offer({combination, limit - delay});
            m_edge_slacks.offer({combination, limit - delay - state.m_arrival});
        }
        record_slacks(edge);
    });

    state.m_first_limit = static_cast<int>(m_limits.size());
    m_node_limits.drain([&](STA_TAGGED_TIME limit) {
        m_limits.push_back(limit);
        m_worst_slack = min_if_set(m_worst_slack, STA_SAFE_TIME(limit.m_time - state.m_arrival));
    });
    state.m_num_limits = static_cast<int>(m_limits.size()) - state.m_first_limit;
}

std::span<const STA_TAGGED_TIME> STA_PATH_SWEEP::get_limits_behind(const TDB_EDGE& edge, const TDB_NODE& dst,
                                                                   const GET_LIMITS& get_limits)
{
    if (tdb_is_logic(dst)) {
        const NODE_STATE& state = m_states[dst.m_id];
        return std::span(m_limits).subspan(state.m_first_limit, state.m_num_limits);
    }
    m_end_limits.clear();
    if (edge.get_kind() != TDB_EDGE_FANIN_TYPE::CLOCK) {
        get_limits(edge, dst, m_end_limits);
    }
    for (STA_TAGGED_TIME& limit : m_end_limits) {
        limit.m_time = oriented(limit.m_time);
    }
    return m_end_limits;
}

// An earlier sweep may have left the same combination here. Merging with it keeps the table to one slack for each.
void STA_PATH_SWEEP::record_slacks(const TDB_EDGE& edge)
{
    m_edge_slacks.drain([&](STA_TAGGED_TIME slack) {
        if (m_open_places.empty()) {
            if (!is_met_again(slack.m_combination)) {
                m_slacks.add(edge, slack);
                return;
            }
            index_open_slacks();
        }
        int& time = find_or_add_slack(edge, slack).m_time;
        time = std::min(time, slack.m_time);
    });
}

// Whether a sweep before this one, since the combinations were last closed, recorded the combination.
bool STA_PATH_SWEEP::is_met_again(int combination)
{
    if (combination >= std::ssize(m_last_sweeps)) {
        m_last_sweeps.resize(combination + 1);
    }
    const int last_sweep = std::exchange(m_last_sweeps[combination], m_num_sweeps);
    return last_sweep >= m_first_open_sweep && last_sweep < m_num_sweeps;
}

// Makes room for one more open slack, and places all of them anew.
void STA_PATH_SWEEP::index_open_slacks()
{
    const int num_open = m_slacks.size() - m_num_closed_slacks;
    m_open_places.assign(std::bit_ceil(2 * static_cast<std::size_t>(num_open + 1)), NO_PLACE);
    for (int place = m_num_closed_slacks; place < m_slacks.size(); ++place) {
        find_open_place(m_slacks.get_row(place), m_slacks[place].m_combination) = place;
    }
}

// Where the edge has no open slack of the combination, a new one of this time.
STA_TAGGED_TIME& STA_PATH_SWEEP::find_or_add_slack(const TDB_EDGE& edge, STA_TAGGED_TIME slack)
{
    if (2 * (m_slacks.size() - m_num_closed_slacks + 1) > std::ssize(m_open_places)) {
        index_open_slacks();
    }
    int& place = find_open_place(edge.m_id, slack.m_combination);
    if (place == NO_PLACE) {
        place = m_slacks.size();
        m_slacks.add(edge, slack);
    }
    return m_slacks[place];
}

// The slot of the open slack, or the free slot where it would go. The first slot tried follows the edge id, since a
// sweep meets the edges of a combination in about that order and so reads along the index rather than all over it.
// The steps after are hashed, which leaves no clusters.
int& STA_PATH_SWEEP::find_open_place(int edge_id, int combination)
{
    constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15;
    const std::size_t mask = m_open_places.size() - 1;
    const std::uint64_t key = static_cast<std::uint64_t>(edge_id) << 32 | static_cast<std::uint32_t>(combination);
    // The step is the product's top bits, which depend on all of the key. A bit of a product depends only on the bits
    // at and below it, so bits from its middle would be alike for all edge ids that agree modulo the index's size.
    const std::size_t step = (key * MULTIPLIER >> std::countl_zero(mask)) | 1; // Odd, so that it visits every slot.
    const std::size_t home = (static_cast<std::uint32_t>(combination) * MULTIPLIER >> 32) + edge_id;
    for (std::size_t slot = home & mask;; slot = (slot + step) & mask) {
        int& place = m_open_places[slot];
        if (place == NO_PLACE || (m_slacks.get_row(place) == edge_id && m_slacks[place].m_combination == combination)) {
            return place;
        }
    }
}
