// Spreading the clocks from their targets to the registers.
#pragma once

#include "sta/constraints.h"
#include "sta/rows.h"

// By node id, in ascending clock id: what a register receives over its clock edges, and what an input or a logic node
// sends out.
using STA_CLOCK_ARRIVALS = STA_ROWS<STA_CLOCK_ARRIVAL>;

STA_CLOCK_ARRIVALS sta_propagate_clocks(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints);
