// Giving the stand-in host a design for the engine to work on. Each replaces the one before, so no keep-alive may exist
// at the time. A fault in the design is an MSG_INPUT_ERROR, after which another can be loaded.
#pragma once

#include "base/input_error.h"
#include "tdb/netlist_store.h"
#include "vel_host/host_api.h"

#include <string>

// Reads both files, installs the stand-in's analyser and times the design.
HOST_API void zcu_load_design(const std::string& netlist_path, const std::string& constraints_path);

// The same in steps, for a design that is made in memory. First an empty netlist becomes the current one; the caller
// fills it and links its edges. Then either of the others gives it all its constraints, and times it.
HOST_API TDB_NETLIST_STORE& zcu_create_netlist();
HOST_API void zcu_constrain_from_file(const std::string& path);
HOST_API void zcu_constrain_from_text(const std::string& script);

// Gives the current netlist the constraints in a file without timing it, which the analyser's `prepare` then does.
HOST_API void zcu_read_constraints(const std::string& path);
