// The part of the netlist that distributes clocks.
#pragma once

#include "vel_bitset_sys.h"
#include "vel_netlist_sys.h"
#include "vel_partitions_sys.h"

#include <vector>

struct VEL_CLOCK_NETWORK {
    // The host's clock targets, whether or not they drive anything.
    VEL_ATOMIC_BITSET<VEL_NODE_ID> m_node_is_clk_source;

    // The clock edges into end points, and every edge that feeds them back to the nearest keepers.
    VEL_ATOMIC_BITSET<VEL_EDGE_ID> m_edge_is_in_clk_network;

    // Both ends of those edges.
    VEL_ATOMIC_BITSET<VEL_NODE_ID> m_node_is_in_clk_network;

    template <VEL_NETLIST_MODE MODE>
    void construct(const VEL_NETLIST<MODE>& netlist);

    template <VEL_NETLIST_MODE MODE>
    void dump(const VEL_NETLIST<MODE>& netlist) const;
};

VEL_CLOCK_NETWORK build_clock_network(const VEL_NETLIST_VARIANT& variant);

// The clock network is a small part of the netlist. With these, a pass over it need not look at the rest.
struct VEL_CLOCK_SCHEDULES {
    std::vector<VEL_NODE_ID> m_nodes;
    std::vector<VEL_EDGE_ID> m_edges;
    VEL_TRAVERSAL_SCHEDULE m_fanout_schedule;
    VEL_TRAVERSAL_SCHEDULE m_fanin_schedule;
};

VEL_CLOCK_SCHEDULES build_clock_schedules(const VEL_NETLIST_VARIANT& variant,
                                          const VEL_NETLIST_PARTITIONS_BIDIR& partitions,
                                          const VEL_CLOCK_NETWORK& clock_network);
