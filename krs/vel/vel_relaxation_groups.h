// The connected components of the netlist, whatever the direction of its edges. Slack ratios are relaxed within each by
// itself, so that one that fails badly does not make the others look comfortable.
#pragma once

#include "vel_memory_sys.h"
#include "vel_netlist_sys.h"

// Groups are numbered in the order of their lowest edge ids.
struct VEL_RELAXATION_GROUPS {
    VEL_ID_TABLE<VEL_EDGE_ID, VEL_RELAXATION_GROUP_ID> m_group_per_edge; // Invalid for a hole in the edge ids.
    VEL_RELAXATION_GROUP_ID m_num_groups;

    VEL_EDGE_ID get_num_edges() const { return m_group_per_edge.size(); }
    VEL_RELAXATION_GROUP_ID get_group(VEL_EDGE_ID edge) const { return m_group_per_edge.at(edge); }
};

VEL_RELAXATION_GROUPS build_relaxation_groups(const VEL_NETLIST_VARIANT& variant);
