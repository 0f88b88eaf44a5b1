/*
 * Checks that a netlist can be timed, and throws an input error with the source line at the first
 * breach it finds. Single nodes and edges are checked first, then whole paths: PATH_CHECK walks
 * the logic in fanin order, bounds the sums of delays along the way, and reports a combinational
 * loop if some nodes cannot be finished. It relies on the earlier checks for edges whose ends
 * exist and delays that are within range.
 */
#include "tdb/netlist_rules.h"

#include "base/input_error.h"
#include "tdb/records.h"

#include <algorithm>
#include <vector>

namespace {

std::string quoted_name(const TDB_NETLIST_STORE& netlist, const TDB_NODE& node)
{
    return msg_quote(netlist.get_node_name(node.m_id));
}

template <class RECORD>
void check_time(const TDB_NETLIST_STORE& netlist, const RECORD& record, const char* name, int time)
{
    // Both bounds are themselves allowed.
    if (time < -TDB_MAX_TIME || time > TDB_MAX_TIME) {
        tdb_refuse(netlist, record,
                   std::string("has ") + name + " " + std::to_string(time) + ", which is " + TDB_BEYOND_MAX_TIME);
    }
}

void check_node(const TDB_NETLIST_STORE& netlist, const TDB_NODE& node)
{
    check_time(netlist, node, "setup", node.m_setup);
    check_time(netlist, node, "hold", node.m_hold);
    check_time(netlist, node, "clock_to_out", node.m_clock_to_out);
}

void check_edge(const TDB_NETLIST_STORE& netlist, const TDB_EDGE& edge)
{
    check_time(netlist, edge, "min", edge.m_min_delay);
    check_time(netlist, edge, "max", edge.m_max_delay);
    if (edge.m_min_delay > edge.m_max_delay) {
        tdb_refuse(netlist, edge,
                   "has min " + std::to_string(edge.m_min_delay) + " above max " + std::to_string(edge.m_max_delay));
    }

    // tdb_refuse() always throws, so beyond the two null checks both ends exist.
    const TDB_NODE* src = netlist.get_nodes().find(edge.m_src_node_id);
    const TDB_NODE* dst = netlist.get_nodes().find(edge.m_dst_node_id);
    if (!src) {
        tdb_refuse(netlist, edge, "starts at the missing node " + std::to_string(edge.m_src_node_id));
    }
    if (!dst) {
        tdb_refuse(netlist, edge, "ends at the missing node " + std::to_string(edge.m_dst_node_id));
    }
    if (tdb_is_output(*src)) {
        tdb_refuse(netlist, edge, "starts at the output " + quoted_name(netlist, *src));
    }
    if (tdb_is_input(*dst)) {
        tdb_refuse(netlist, edge, "ends at the input " + quoted_name(netlist, *dst));
    }
    if (edge.get_kind() != TDB_EDGE_FANIN_TYPE::DATA && !tdb_is_register(*dst)) {
        tdb_refuse(netlist, edge,
                   "is a clock or async edge, but ends at " + quoted_name(netlist, *dst) + ", which is no register");
    }
}

// Finishes each logic node after all of its fanin, adding up delays on the way. Those left over hang on a loop.
class PATH_CHECK {
public:
    explicit PATH_CHECK(const TDB_NETLIST_STORE& netlist) : m_netlist(netlist), m_states(netlist.get_nodes().m_count) {}

    void run()
    {
        tdb_for_each(m_netlist.get_edges(), [&](const TDB_EDGE& edge) {
            // Only logic nodes wait for their fanin. Registers and outputs end paths, so a loop
            // through a register is no loop here.
            if (tdb_is_netlist_edge(&edge) && tdb_is_logic(*edge.get_dst_node())) {
                ++m_states[edge.m_dst_node_id].m_unfinished_fanin;
            }
        });
        tdb_for_each(m_netlist.get_nodes(), [&](const TDB_NODE& node) {
            // An earlier start may have finished this node already. Finishing it twice would count
            // its fanout down twice.
            if (!is_waiting(node.m_id) && !m_states[node.m_id].m_is_finished) {
                finish_from(node);
            }
        });
        tdb_for_each(m_netlist.get_nodes(), [&](const TDB_NODE& node) {
            if (is_waiting(node.m_id)) {
                refuse_loop_behind(node);
            }
        });
    }

private:
    // The sums start at 0 everywhere because a path may start anywhere: any node can be a clock target.
    struct STATE {
        int m_least_sum = 0;
        int m_greatest_sum = 0;
        int m_unfinished_fanin = 0;
        bool m_is_finished = false;
    };

    bool is_waiting(int node_id) const { return m_states[node_id].m_unfinished_fanin > 0; }

    void finish_from(const TDB_NODE& first)
    {
        // The stack is emptied before returning, so a node that becomes ready on the way is
        // finished in the same call.
        for (m_ready.push_back(&first); !m_ready.empty();) {
            const TDB_NODE& node = *m_ready.back();
            m_ready.pop_back();
            m_states[node.m_id].m_is_finished = true;
            tdb_for_each_fanout(node, [&](const TDB_EDGE& edge, const TDB_NODE& dst) { extend_paths(edge, dst); });
        }
    }

    void extend_paths(const TDB_EDGE& edge, const TDB_NODE& dst)
    {
        // From a driver with sums of -20 and 300, an edge with min -10 and max 50 gives -30 and
        // 350. The driver's sums are final here, because a logic node is finished only after its
        // last fanin.
        const int least = m_states[edge.m_src_node_id].m_least_sum + edge.m_min_delay;
        const int greatest = m_states[edge.m_src_node_id].m_greatest_sum + edge.m_max_delay;
        if (least < -TDB_MAX_TIME || greatest > TDB_MAX_TIME) {
            const int sum = greatest > TDB_MAX_TIME ? greatest : least;
            tdb_refuse(m_netlist, dst,
                       "ends a path whose delays add up to " + std::to_string(sum) + ", " + TDB_BEYOND_MAX_TIME);
        }
        // Registers and outputs keep sums of 0, so paths start afresh behind a register.
        if (tdb_is_logic(dst)) {
            STATE& state = m_states[dst.m_id];
            state.m_least_sum = std::min(state.m_least_sum, least);
            state.m_greatest_sum = std::max(state.m_greatest_sum, greatest);
            if (--state.m_unfinished_fanin == 0) {
                m_ready.push_back(&dst);
            }
        }
    }

    // A node that still waits has a driver that does, so going upstream from one comes round in the end.
    [[noreturn]] void refuse_loop_behind(const TDB_NODE& waiting) const
    {
        // One waiting driver for each node is enough, whichever edge comes last. A waiting driver
        // has one itself, so the walk from a waiting node never meets TDB_NO_ID.
        std::vector<int> driver(m_states.size(), TDB_NO_ID);
        tdb_for_each(m_netlist.get_edges(), [&](const TDB_EDGE& edge) {
            if (tdb_is_netlist_edge(&edge) && is_waiting(edge.m_src_node_id)) {
                driver[edge.m_dst_node_id] = edge.m_src_node_id;
            }
        });
        int on_loop = waiting.m_id;
        // As many steps as there are nodes are enough to leave a tail that merely hangs on the
        // loop, because a tail passes through a node only once.
        for (std::size_t step = 0; step < driver.size(); ++step) {
            on_loop = driver[on_loop];
        }
        std::vector<int> loop{on_loop};
        while (driver[loop.back()] != on_loop) {
            loop.push_back(driver[loop.back()]);
        }
        // The walk went against the edges, so reversing it gives the signal's order. Starting at
        // the smallest id makes the text independent of where the walk entered. For a loop 4 -> 9
        // -> 6 -> 4 entered at 9, the walk collects 9, 4, 6, which reverses to 6, 4, 9 and rotates
        // to 4, 9, 6.
        std::ranges::reverse(loop);
        std::ranges::rotate(loop, std::ranges::min_element(loop));

        std::string text = "is on a combinational loop: ";
        for (const int id : loop) {
            text.append(m_netlist.get_node_name(id)).append(" -> ");
        }
        text.append(m_netlist.get_node_name(loop.front()));
        tdb_refuse(m_netlist, *m_netlist.get_nodes().find(loop.front()), text);
    }

    const TDB_NETLIST_STORE& m_netlist;
    std::vector<STATE> m_states;
    std::vector<const TDB_NODE*> m_ready;
};

} // namespace

void tdb_check_rules(const TDB_NETLIST_STORE& netlist)
{
    tdb_for_each(netlist.get_nodes(), [&](const TDB_NODE& node) { check_node(netlist, node); });
    tdb_for_each(netlist.get_edges(), [&](const TDB_EDGE& edge) { check_edge(netlist, edge); });
    PATH_CHECK(netlist).run();
}

void tdb_refuse(const TDB_NETLIST_STORE& netlist, const TDB_NODE& node, const std::string& text)
{
    throw MSG_INPUT_ERROR(netlist.get_source_file(), node.m_source_line,
                          "node " + quoted_name(netlist, node) + " " + text);
}

// Names the edge by its id alone, so it also works for an edge whose ends are missing.
void tdb_refuse(const TDB_NETLIST_STORE& netlist, const TDB_EDGE& edge, const std::string& text)
{
    throw MSG_INPUT_ERROR(netlist.get_source_file(), edge.m_source_line,
                          "edge " + std::to_string(edge.m_id) + " " + text);
}
