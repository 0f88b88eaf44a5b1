/*
 * Works out when each clock arrives at the nodes it reaches, as an earliest and a latest time
 * counted from the clock's targets. One clock at a time, it gathers the cone beyond the targets,
 * walks the cone's edges forwards to widen a window per node, then turns the windows into arrival
 * rows. The scratch windows are shared by all clocks, so each pass resets those it touched, and
 * the rows are built after the last clock.
 */
#include "sta/clock_arrivals.h"

#include "sta/cone.h"
#include "vel_types_sys.h"

#include <utility>

namespace {

class CLOCK_PROPAGATION {
public:
    CLOCK_PROPAGATION(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints)
        : m_nodes(netlist.get_nodes()), m_cone(netlist), m_is_target(m_nodes.m_count), m_windows(m_nodes.m_count),
          m_arrivals(netlist, m_nodes, "clock arrivals")
    {
        // Targets of all clocks are marked together, so one clock does not spread through logic
        // that is another's target.
        for (const auto& [node_id, clock_id] : constraints.m_clock_of_target) {
            m_is_target[node_id] = true;
        }
    }

    void spread(int clock_id, const STA_CLOCK& clock)
    {
        m_cone.clear();
        for (const int node_id : clock.m_targets) {
            // Each target id must exist in the netlist, as the lookup is dereferenced unchecked.
            const TDB_NODE& target = *m_nodes.find(node_id);
            m_cone.add(target, [&](const TDB_NODE& node) { return passes_clocks_on(node); });
            if (tdb_is_input(target) || tdb_is_logic(target)) {
                m_arrivals.add(target, {clock_id, AT_TARGET.m_early, AT_TARGET.m_late});
            }
        }
        m_cone.for_each_edge_forwards([&](const TDB_EDGE& edge, const TDB_NODE& dst) {
            // A keeper, or logic that is a target, takes an arrival over a clock edge alone; a
            // data edge into a register brings none.
            if (passes_clocks_on(dst) || edge.get_kind() == TDB_EDGE_FANIN_TYPE::CLOCK) {
                arrive_over(edge, dst);
            }
        });
        for (const TDB_NODE* node : m_reached) {
            // Taking the window also unsets it, ready for the next clock.
            const WINDOW window = std::exchange(m_windows[node->m_id], {});
            m_arrivals.add(*node, {clock_id, window.m_early, window.m_late});
        }
        m_reached.clear();
    }

    STA_CLOCK_ARRIVALS finish() { return m_arrivals.build(); }

private:
    struct WINDOW {
        STA_SAFE_TIME m_early;
        STA_SAFE_TIME m_late;
    };

    static constexpr WINDOW AT_TARGET{STA_SAFE_TIME(0), STA_SAFE_TIME(0)};

    bool passes_clocks_on(const TDB_NODE& node) const { return tdb_is_logic(node) && !m_is_target[node.m_id]; }

    void arrive_over(const TDB_EDGE& edge, const TDB_NODE& dst)
    {
        // A register that is a target may have a window too, but that is what it receives.
        const WINDOW sent = m_is_target[edge.m_src_node_id] ? AT_TARGET : m_windows[edge.m_src_node_id];
        WINDOW& window = m_windows[dst.m_id];
        // An unset early time marks the first arrival, which keeps a node from being listed twice.
        if (!window.m_early.is_set()) {
            m_reached.push_back(&dst);
        }
        // Sources at 100/120 and 90/130 with edge delays 10/15 and 30/40 give 110/135 and 120/170,
        // so the window becomes 110/170.
        window.m_early = min_if_set(window.m_early, sent.m_early + STA_SAFE_TIME(edge.m_min_delay));
        window.m_late = max_if_set(window.m_late, sent.m_late + STA_SAFE_TIME(edge.m_max_delay));
    }

    const TDB_PAGE_TABLE<TDB_NODE>& m_nodes;
    STA_CONE m_cone;
    std::vector<bool> m_is_target;
    std::vector<WINDOW> m_windows; // Of the clock in hand, and unset between clocks.
    std::vector<const TDB_NODE*> m_reached;
    STA_ROWS_BUILDER<TDB_NODE, STA_CLOCK_ARRIVAL> m_arrivals;
};

} // namespace

STA_CLOCK_ARRIVALS sta_propagate_clocks(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints)
{
    CLOCK_PROPAGATION propagation(netlist, constraints);
    for (int clock_id = 0; clock_id < std::ssize(constraints.m_clocks); ++clock_id) {
        propagation.spread(clock_id, constraints.m_clocks[clock_id]);
    }
    return propagation.finish();
}
