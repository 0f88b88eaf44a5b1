// How vel_run shows a result.
#pragma once

#include "vel_host/tdb_netlist.h"
#include "vel_interface_sys.h"

#include <ostream>
#include <vector>

void print_scalars(std::ostream& out, const VEL_SYS::FLOW_RESULT& result);

// The first call's time, and the median of the others'.
void print_flow_seconds(std::ostream& out, std::vector<double> seconds);

// The result's keep-alive must still exist.
void print_edge_table(std::ostream& out, const TDB_NETLIST& netlist, const VEL_SYS::FLOW_RESULT& result);
