// The design's nodes and clocks as a script sees them.
//
// A query returns elements such as "port:clk" and "clock:clk". The kind is in the text, so it survives whatever the
// script does to the list. Text without a kind is a bare name.
#pragma once

#include "sta/constraints.h"
#include "tdb/netlist_store.h"

#include <tcl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The objects that a query finds, or that an argument may hold.
struct SDC_KINDS {
    enum BIT : unsigned { INPUT = 1, OUTPUT = 2, REGISTER = 4, LOGIC = 8, CLOCK = 16 };

    unsigned m_bits;
    const char* m_name;
};

inline constexpr SDC_KINDS SDC_INPUTS{SDC_KINDS::INPUT, "input"};
inline constexpr SDC_KINDS SDC_OUTPUTS{SDC_KINDS::OUTPUT, "output"};
inline constexpr SDC_KINDS SDC_REGISTERS{SDC_KINDS::REGISTER, "register"};
inline constexpr SDC_KINDS SDC_LOGIC{SDC_KINDS::LOGIC, "logic node"};
inline constexpr SDC_KINDS SDC_CLOCKS{SDC_KINDS::CLOCK, "clock"};
inline constexpr SDC_KINDS SDC_PORTS{SDC_KINDS::INPUT | SDC_KINDS::OUTPUT, "port"};
inline constexpr SDC_KINDS SDC_NODES{SDC_PORTS.m_bits | SDC_KINDS::REGISTER | SDC_KINDS::LOGIC, "node"};
inline constexpr SDC_KINDS SDC_START_POINTS{SDC_KINDS::INPUT | SDC_KINDS::REGISTER, "start point"};
inline constexpr SDC_KINDS SDC_END_POINTS{SDC_KINDS::OUTPUT | SDC_KINDS::REGISTER, "end point"};

struct SDC_OBJECT {
    SDC_KINDS::BIT m_kind;
    int m_id;
};

class SDC_OBJECTS {
public:
    SDC_OBJECTS(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints)
        : m_netlist(netlist), m_constraints(constraints)
    {}

    // In the order of the patterns, and for each in ascending id.
    Tcl_Obj* query(Tcl_Obj* patterns, const SDC_KINDS& kinds) const;
    Tcl_Obj* query_all(const SDC_KINDS& kinds) const;

    // An argument's objects, of which there must be some. A bare name is a node, unless only clocks will do.
    std::vector<SDC_OBJECT> get_list(Tcl_Obj* list, const SDC_KINDS& kinds) const;
    STA_ID_SET get_set(Tcl_Obj* list, const SDC_KINDS& kinds) const;

    // For an argument that may be empty.
    STA_ID_SET get_set_or_none(Tcl_Obj* list, const SDC_KINDS& kinds) const;

    // Nodes of those kinds, and clocks.
    STA_POINTS get_points(Tcl_Obj* list, const SDC_KINDS& kinds) const;

private:
    SDC_OBJECT make_node(int id) const;
    std::string_view get_name(SDC_OBJECT object) const;
    Tcl_Obj* make_list(const std::vector<SDC_OBJECT>& objects) const;

    std::optional<SDC_OBJECT> find_bare(std::string_view name, const SDC_KINDS& kinds) const;
    std::optional<SDC_OBJECT> find_tagged(std::string_view element) const;
    std::optional<SDC_OBJECT> find(std::string_view element, const SDC_KINDS& kinds) const;
    std::vector<std::string> split(Tcl_Obj* list) const;
    std::vector<SDC_OBJECT> find_all(const std::vector<std::string>& elements, const SDC_KINDS& kinds,
                                     int depth = 0) const;

    std::span<const int> get_nodes_from(std::string_view name) const;
    std::vector<SDC_OBJECT> get_with_prefix(std::string_view prefix, const SDC_KINDS& kinds) const;
    std::vector<SDC_OBJECT> match(const std::string& pattern, const SDC_KINDS& kinds) const;

    const TDB_NETLIST_STORE& m_netlist;
    const STA_CONSTRAINTS& m_constraints;
};
