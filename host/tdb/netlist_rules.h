// What a netlist must satisfy before it is timed, whether it was read from a file or built in memory.
#pragma once

#include "tdb/netlist_store.h"

#include <string>

// No time that a user gives, and no path's sum of delays, lies further from 0. A slack adds up six of them, which
// leaves the engine room in 32 bits for its guardbands.
inline constexpr int TDB_MAX_TIME = 100'000'000;
inline constexpr const char* TDB_BEYOND_MAX_TIME = "beyond the limit of 100000000 ps either way";

// Throws MSG_INPUT_ERROR at the first broken rule. The edges must have been linked.
void tdb_check_rules(const TDB_NETLIST_STORE& netlist);

// Throw MSG_INPUT_ERROR at the record's line. The text continues a sentence that begins with the record's name.
[[noreturn]] void tdb_refuse(const TDB_NETLIST_STORE& netlist, const TDB_NODE& node, const std::string& text);
[[noreturn]] void tdb_refuse(const TDB_NETLIST_STORE& netlist, const TDB_EDGE& edge, const std::string& text);
