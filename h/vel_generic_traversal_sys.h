// Depth-first walks from many keepers at once, for use before there is any partition to order the work by.
//
// The first walk to reach a node claims it and works out its value. Every other walk waits for that value.
#pragma once

#include "vel_bitset_sys.h"
#include "vel_netlist_sys.h"
#include "ztl_hash_lite_sys.h"

#include <boost/container/small_vector.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// What the walks of one traversal share.
struct VEL_VISIT_BITS {
    explicit VEL_VISIT_BITS(VEL_NODE_ID num_nodes) : m_entered(num_nodes), m_done(num_nodes) {}

    VEL_ATOMIC_BITSET<VEL_NODE_ID> m_entered;
    VEL_ATOMIC_BITSET<VEL_NODE_ID> m_done;

    // A walk has failed, and will never finish the nodes that it claimed.
    std::atomic<bool> m_is_abandoned = false;
};

enum class VEL_VISIT {
    EXPANDED,    // This walk has been through all of the node's edges.
    DONE_CHILD,  // The node was finished before.
    KEEPER_LEAF, // A keeper, which only its own walk expands.
};

// FINISHER has an ACCUMULATOR, its INITIAL value, and finish_node(parent's accumulator or null, node, the node's own
// accumulator, VEL_VISIT). What it stores for an expanded node is visible to the walks that meet the node later.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE, class FINISHER>
class VEL_GENERIC_TRAVERSAL {
public:
    VEL_GENERIC_TRAVERSAL(const VEL_NETLIST<MODE>& netlist, FINISHER& finisher, VEL_VISIT_BITS& visit_bits)
        : m_netlist(netlist), m_finisher(finisher), m_visit_bits(visit_bits)
    {}

    // If one walk throws, the others give up quietly, so that the caller sees that error and no other.
    void run(VEL_NODE_ID start_node) const
    {
        try {
            VEL_CHECK_MSG(m_netlist.is_keeper_node(start_node), "start_node.is_keeper()");
            walk(start_node);
        } catch (...) {
            m_visit_bits.m_is_abandoned = true;
            throw;
        }
    }

private:
    struct VEL_TRAVERSAL_FRAME {
        VEL_EDGES_ON<SIDE, MODE> m_edges;
        VEL_NODE_ID m_node;
        typename FINISHER::ACCUMULATOR m_accumulator = FINISHER::INITIAL;
    };

    VEL_TRAVERSAL_FRAME make_frame(VEL_NODE_ID node) const { return {vel_edges_on<SIDE>(m_netlist, node), node}; }

    static bool is_exhausted(const VEL_TRAVERSAL_FRAME& frame) { return frame.m_edges == frame.m_edges.end(); }

    VEL_NODE_ID take_child(VEL_TRAVERSAL_FRAME& frame) const
    {
        const VEL_EDGE_ID edge = *frame.m_edges;
        ++frame.m_edges;
        return vel_far_node<SIDE>(m_netlist, edge);
    }

    void walk(VEL_NODE_ID start_node) const
    {
        boost::container::small_vector<VEL_TRAVERSAL_FRAME, 16> stack{make_frame(start_node)};
        while (stack.size() > 1 || !is_exhausted(stack.back())) {
            VEL_TRAVERSAL_FRAME& top = stack.back();
            if (is_exhausted(top)) {
                m_finisher.finish_node(&stack[stack.size() - 2].m_accumulator, top.m_node, top.m_accumulator,
                                       VEL_VISIT::EXPANDED);
                m_visit_bits.m_done.set(top.m_node);
                stack.pop_back();
                continue;
            }
            const VEL_NODE_ID child = take_child(top);
            if (m_netlist.is_keeper_node(child)) {
                m_finisher.finish_node(&top.m_accumulator, child, FINISHER::INITIAL, VEL_VISIT::KEEPER_LEAF);
            } else if (!m_visit_bits.m_entered.set(child)) {
                stack.push_back(make_frame(child));
            } else if (wait_until_done(child)) {
                m_finisher.finish_node(&top.m_accumulator, child, FINISHER::INITIAL, VEL_VISIT::DONE_CHILD);
            } else {
                return;
            }
        }
        m_finisher.finish_node(nullptr, start_node, stack.back().m_accumulator, VEL_VISIT::EXPANDED);
    }

    bool is_worth_waiting_for(VEL_NODE_ID node) const
    {
        return !m_visit_bits.m_done.test(node) && !m_visit_bits.m_is_abandoned;
    }

    // False if the traversal was abandoned. A wait is endless only if a loop lies behind the node, so a walk that has
    // waited a while spends its idle time looking for one. The search is exact: how long a wait takes decides nothing.
    bool wait_until_done(VEL_NODE_ID node) const
    {
        constexpr std::uint64_t TURNS_BEFORE_SEARCH = 64;
        for (std::uint64_t turn = 0; is_worth_waiting_for(node); ++turn) {
            if (turn == TURNS_BEFORE_SEARCH) {
                report_any_loop_behind(node);
            }
            std::this_thread::yield();
        }
        return m_visit_bits.m_done.test(node);
    }

    void report_any_loop_behind(VEL_NODE_ID awaited) const
    {
        enum class SEARCH { NOT_MET, ON_PATH, CLEARED };
        ZTL_HASH_LITE<VEL_NODE_ID, SEARCH> states;
        states[awaited] = SEARCH::ON_PATH;

        std::vector<VEL_TRAVERSAL_FRAME> path{make_frame(awaited)};
        while (!path.empty() && is_worth_waiting_for(awaited)) {
            if (is_exhausted(path.back())) {
                states[path.back().m_node] = SEARCH::CLEARED;
                path.pop_back();
                continue;
            }
            const VEL_NODE_ID child = take_child(path.back());
            if (m_netlist.is_keeper_node(child) || m_visit_bits.m_done.test(child)) {
                continue;
            }
            SEARCH& state = states[child];
            if (state == SEARCH::ON_PATH) {
                const std::string host_id = std::to_string(vel_host_id(m_netlist, child));
                VEL_FAIL(("Combinational loop in the timing netlist: node " + host_id).c_str());
            }
            if (state == SEARCH::NOT_MET) {
                state = SEARCH::ON_PATH;
                path.push_back(make_frame(child));
            }
        }
    }

    const VEL_NETLIST<MODE>& m_netlist;
    FINISHER& m_finisher;
    VEL_VISIT_BITS& m_visit_bits;
};
