// Reading a netlist file; docs/file-formats.md describes it. The netlist must be empty. A fault is an MSG_INPUT_ERROR,
// after which the netlist is good for nothing.
#pragma once

#include "tdb/netlist_store.h"
#include "vel_host/host_api.h"

#include <istream>
#include <string>

HOST_API void tdb_read_netlist(TDB_NETLIST_STORE& netlist, const std::string& path);

// `file` is what messages call the text.
HOST_API void tdb_read_netlist(TDB_NETLIST_STORE& netlist, std::istream& text, const std::string& file);
