// The designs that the benchmarks run on. Each is made in memory, the same every time.
#pragma once

#include <string>

enum class SHAPE {
    ROUTED,           // Blocks of look-up tables joined by routing trees, on three clocks.
    MANY_SUBDOMAINS,  // Small blocks with a clock each: 5,000 subdomains to a million edges.
    MANY_GROUPS,      // Tiny blocks that do not touch: 50,000 relaxation groups to a million edges.
    MANY_PER_EDGE,    // Four clocks at every register, and so 16 subdomains on every data edge.
    HUB,              // One node with a quarter of the edges coming in, and another quarter going out.
    SHALLOW_MESH,     // One connected block of 40 layers, whose ids run layer by layer.
    DEEP_MESH,        // The same of 100 layers.
    SYNCHRONISED_HUB, // A synchroniser's paths meet with falling slacks in one node, which has as many fanouts.
    CROSSBAR,         // Registers that all feed one node, which feeds them all back, each with a max delay of its own.
    MEETING_CROSSBAR, // The same with each delay to the first register alone, and one max skew before them.
    SMALL_CROSSBARS,  // Crossbars of four registers, each on a clock of its own.
    SMALL_MEETING_CROSSBARS,   // The same with each delay to the first register of its crossbar.
    DELAY_BY_CLOCK_ON_TOP,     // Registers through one node with like lines, and one from their clock on top.
    DELAY_BY_CLOCK_AFTER_EACH, // The same with the line from their clock after each of theirs.
    FALSE_PATH_TO_ONE,         // Max delays of their own, and a false path from all to one register they don't reach.
    FALSE_PATH_TO_ALL,         // The same with the false path to all of as many such registers.
    FALSE_PATH_TO_ALL_FIRST,   // The same with the false path before their lines.
    MERGING_BUNDLE,            // Eight groups whose slacks merge on a bundle of edges between two nodes.
    BUNDLE_ON_IDS_2048_APART,  // As many groups as edges in the bundle, whose ids lie 2,048 apart.
    BUNDLE_ON_IDS_2049_APART,  // The same 2,049 apart.
};

// Makes a netlist of about that many edges the host's current one, and returns its constraints.
std::string generate_design(SHAPE shape, int num_edges);
