// What the fuzzer does with each input, and what the regression test does with those that were kept.
#pragma once

#include <string_view>

// Reads the text as a netlist file, constrains whatever is in it, and runs the engine in both modes for setup and hold.
// Returns false if the host refuses the input. Any exception that escapes is a fault.
bool time_netlist(std::string_view xml);
