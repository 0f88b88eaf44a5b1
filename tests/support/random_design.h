// Random designs, the same for a given seed on every machine.
#pragma once

#include "support/scripted_host.h"

struct RANDOM_NETLIST {
    std::vector<const TDB_NODE*> m_nodes;
    std::vector<const TDB_EDGE*> m_edges;
};

// Several components, with holes in the ids, edges that are switched off or lack an end, and logic that no keeper
// reaches. Every cycle passes through a register.
RANDOM_NETLIST add_random_netlist(NETLIST_BUILDER& design, int num_nodes, unsigned seed);

// Such a netlist with setup and hold slacks of every kind of subdomain, clock arrivals, synchronisers and guardbands.
void script_random_design(SCRIPTED_HOST& host, int num_nodes, unsigned seed);
