// What the dump files of the speed netlist share.
#pragma once

#include <string>

bool vel_netlist_dump_is_on();

// The prefix, the number of environments begun so far, and ".dump".
std::string vel_netlist_dump_name(const char* prefix);
