#include "sta/exceptions.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace {

using enum STA_EXCEPTION::KIND;

// A false path beats everything, and otherwise the later in the file wins. They all lie in one vector, in that order.
const STA_EXCEPTION* stronger(const STA_EXCEPTION* a, const STA_EXCEPTION* b)
{
    if (!a || !b) {
        return a ? a : b;
    }
    return std::pair(a->m_kind == FALSE_PATH, a) < std::pair(b->m_kind == FALSE_PATH, b) ? b : a;
}

template <class MAP>
typename MAP::mapped_type find_or_default(const MAP& map, int key)
{
    const auto found = map.find(key);
    return found == map.end() ? typename MAP::mapped_type() : found->second;
}

} // namespace

STA_EXCEPTION_MATCHER::STA_EXCEPTION_MATCHER(const STA_CONSTRAINTS& constraints, STA_ANALYSIS analysis)
{
    const STA_EXCEPTION::KIND other_analysis = analysis == STA_ANALYSIS::SETUP ? MIN_DELAY : MAX_DELAY;
    std::vector<const STA_EXCEPTION*> exceptions;
    for (const STA_EXCEPTION& exception : constraints.m_exceptions) {
        if (exception.m_kind == other_analysis) {
            continue;
        }
        exceptions.push_back(&exception);
        if (exception.m_from.is_everything()) {
            m_from_anywhere.add(&exception);
        }
        for (const int clock_id : exception.m_from.m_clocks) {
            m_exceptions_of_clock[clock_id].push_back(&exception);
        }
    }
    classify_starts(exceptions);
    share_end_rules();
}

// Classes are split by what an exception does and not by which one it is, so that a file with one line for each of a
// thousand registers makes one class. Two delays do the same only within an era: a stretch of the file without a delay
// that takes in start points by their clock or wholesale, and would win over one of the two but not the other. That
// one must share an end point with them, so each delay's era is counted only by those whose ends may meet its own.
void STA_EXCEPTION_MATCHER::classify_starts(const std::vector<const STA_EXCEPTION*>& exceptions)
{
    using EFFECT = std::tuple<STA_EXCEPTION::KIND, int, int, const STA_POINTS&>;
    std::map<EFFECT, std::unordered_map<int, int>> class_after_effect;

    WIDE_DELAYS wide_delays;
    for (const STA_EXCEPTION* exception : exceptions) {
        const STA_POINTS& from = exception->m_from;
        const bool is_delay = exception->m_kind != FALSE_PATH;
        if (is_delay && (from.is_everything() || !from.m_clocks.empty())) {
            wide_delays.add(exception->m_to);
        }
        const int era = is_delay ? wide_delays.get_last_meeting(exception->m_to) : 0;
        auto& class_after = class_after_effect[EFFECT(exception->m_kind, exception->m_delay, era, exception->m_to)];

        for (const int node_id : from.m_nodes) {
            int& start_class = m_class_of_node[node_id];
            const auto [next, is_new] = class_after.try_emplace(start_class, static_cast<int>(m_classes.size()));
            if (is_new) {
                m_classes.push_back({start_class, exception});
            }
            start_class = next->second;
        }
    }
}

void STA_EXCEPTION_MATCHER::WIDE_DELAYS::add(const STA_POINTS& to)
{
    const int number = ++m_count;
    if (to.is_everything()) {
        m_last_to_everything = number;
    }
    for (const int clock_id : to.m_clocks) {
        m_last_to_any_clock = m_last_to_clock[clock_id] = number;
    }
    for (const int node_id : to.m_nodes) {
        m_last_to_any_node = m_last_to_node[node_id] = number;
    }
}

// A clock and a node are taken to meet, as the node may use the clock.
int STA_EXCEPTION_MATCHER::WIDE_DELAYS::get_last_meeting(const STA_POINTS& to) const
{
    if (to.is_everything()) {
        return m_count;
    }
    int last = m_last_to_everything;
    for (const int clock_id : to.m_clocks) {
        last = std::max({last, m_last_to_any_node, find_or_default(m_last_to_clock, clock_id)});
    }
    for (const int node_id : to.m_nodes) {
        last = std::max({last, m_last_to_any_clock, find_or_default(m_last_to_node, node_id)});
    }
    return last;
}

// A group makes the end rules of the exceptions that its class alone holds. Those that the others hold too, whose lists
// may be long, are looked up in rules made once for each set of them that a class holds.
void STA_EXCEPTION_MATCHER::share_end_rules()
{
    std::vector<int> classes{UNNAMED_CLASS};
    for (const auto& [node_id, start_class] : m_class_of_node) {
        classes.push_back(start_class);
    }
    std::ranges::sort(classes);
    classes.erase(std::ranges::unique(classes).begin(), classes.end());

    std::unordered_map<const STA_EXCEPTION*, int> num_holders;
    for (const int start_class : classes) {
        for (int held = start_class; held != UNNAMED_CLASS; held = m_classes[held].m_parent) {
            ++num_holders[m_classes[held].m_exception];
        }
    }
    for (const int start_class : classes) {
        std::vector<const STA_EXCEPTION*> shared;
        for (int held = start_class; held != UNNAMED_CLASS; held = m_classes[held].m_parent) {
            START_CLASS& holder = m_classes[held];
            holder.m_is_shared = num_holders[holder.m_exception] > 1;
            if (holder.m_is_shared) {
                shared.push_back(holder.m_exception);
            }
        }
        const auto [rules, is_new] = m_rules_of_shared.try_emplace(shared);
        if (is_new) {
            for (const STA_EXCEPTION* exception : shared) {
                rules->second.add(exception);
            }
        }
        m_classes[start_class].m_shared_rules = &rules->second;
    }
}

int STA_EXCEPTION_MATCHER::get_start_class(const TDB_NODE& start) const
{
    return find_or_default(m_class_of_node, start.m_id);
}

void STA_EXCEPTION_MATCHER::select_starts(int clock_id, int start_class)
{
    if (std::exchange(m_selected_clock_id, clock_id) != clock_id) {
        m_from_clock = {};
        for (const STA_EXCEPTION* exception : m_exceptions_of_clock[clock_id]) {
            m_from_clock.add(exception);
        }
    }
    m_from_shared = m_classes[start_class].m_shared_rules;
    m_from_class = {};
    for (; start_class != UNNAMED_CLASS; start_class = m_classes[start_class].m_parent) {
        if (!m_classes[start_class].m_is_shared) {
            m_from_class.add(m_classes[start_class].m_exception);
        }
    }
}

const STA_EXCEPTION* STA_EXCEPTION_MATCHER::match(const TDB_NODE& end, int clock_id) const
{
    return stronger(stronger(m_from_anywhere.match(end, clock_id), m_from_clock.match(end, clock_id)),
                    stronger(m_from_shared->match(end, clock_id), m_from_class.match(end, clock_id)));
}

void STA_EXCEPTION_MATCHER::END_RULES::add(const STA_EXCEPTION* exception)
{
    const auto offer = [&](const STA_EXCEPTION*& rule) { rule = stronger(rule, exception); };
    if (exception->m_to.is_everything()) {
        offer(m_for_all);
    }
    for (const int clock_id : exception->m_to.m_clocks) {
        offer(m_for_clock[clock_id]);
    }
    for (const int node_id : exception->m_to.m_nodes) {
        offer(m_for_node[node_id]);
    }
}

const STA_EXCEPTION* STA_EXCEPTION_MATCHER::END_RULES::match(const TDB_NODE& end, int clock_id) const
{
    return stronger(m_for_all, stronger(find_or_default(m_for_clock, clock_id), find_or_default(m_for_node, end.m_id)));
}
