/*
 * Makes one result record for each constraint, fills it from the enabled fanout edges of the
 * source nodes, and files it by kind in the lists. Max and min constraints get a slack for each
 * edge, skew ones a single-edge path with its delay range.
 */
#include "sta/net_delays.h"

#include "tdb/records.h"

#include <algorithm>

using enum STA_NET_CONSTRAINT::KIND;

STA_NET_DELAYS::STA_NET_DELAYS(const TDB_NETLIST& netlist, const STA_CONSTRAINTS& constraints)
{
    for (const STA_NET_CONSTRAINT& constraint : constraints.m_net_constraints) {
        // Growing a deque at its end moves no element, so pointers to earlier records, and to
        // paths, stay valid.
        STA_NET_DELAY& net_delay = m_net_delays.emplace_back();
        net_delay.m_required_delay = constraint.m_required_delay;
        for (const int node_id : constraint.m_from) {
            tdb_for_each_fanout(*netlist.get_nodes().find(node_id), [&](const TDB_EDGE& edge, const TDB_NODE& dst) {
                // The search relies on the set being sorted.
                if (constraint.m_to.empty() || std::ranges::binary_search(constraint.m_to, dst.m_id)) {
                    add_edge(net_delay, constraint.m_kind, edge);
                }
            });
        }
        auto& bounds = constraint.m_kind == MAX ? m_lists.m_max : m_lists.m_min;
        (constraint.m_kind == SKEW ? m_lists.m_skew : bounds).push_back(&net_delay);
    }
}

void STA_NET_DELAYS::add_edge(STA_NET_DELAY& net_delay, STA_NET_CONSTRAINT::KIND kind, const TDB_EDGE& edge)
{
    ++net_delay.m_number_of_edges;
    switch (kind) {
    case MAX:
        // Required 500 against a delay of 620 gives -120, a miss.
        net_delay.m_edge_slacks[&edge] = net_delay.m_required_delay - edge.m_max_delay;
        break;
    case MIN:
        // Swapped, so that too short a delay is what goes negative: 80 against 100 gives -20.
        net_delay.m_edge_slacks[&edge] = edge.m_min_delay - net_delay.m_required_delay;
        break;
    case SKEW:
        m_paths.push_back({edge.m_min_delay, edge.m_max_delay, {&edge}});
        net_delay.m_paths.push_back(&m_paths.back());
        break;
    }
}
