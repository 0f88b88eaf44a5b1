// How vel_run shows a result.
#pragma once

#include "vel_host/tdb_netlist.h"
#include "vel_interface_sys.h"

#include <ostream>
#include <string>
#include <vector>

void print_scalars(std::ostream& out, const VEL_SYS::FLOW_RESULT& result);

// The first call's time, and the median of the others'.
void print_flow_seconds(std::ostream& out, std::vector<double> seconds);

// The result's keep-alive must still exist. Throws std::runtime_error, and leaves no partial file, if writing fails.
void write_edge_table(const std::string& path, const TDB_NETLIST& netlist, const VEL_SYS::FLOW_RESULT& result);

// A device or a pipe stays, and a link is followed to the file that was written.
void remove_edge_table(const std::string& path);
