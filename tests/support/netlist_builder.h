// Makes a test's netlist in a few lines, and makes it the host's current one.
#pragma once

#include "tdb/netlist_store.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// A netlist is written as paths, separated by commas: "in > a > b > r1, clk => r1".
//
// A node's name gives its type: in* and clk* are inputs, r* registers, out* outputs, and all else is logic. An arrow
// gives the edge's kind: ">" is data, "=>" clock and "~>" async. Nodes and edges take ids in the order of their first
// mention.
class NETLIST_BUILDER {
public:
    explicit NETLIST_BUILDER(std::string_view paths = "");

    NETLIST_BUILDER& add(std::string_view paths);

    // Leaves a gap in the ids before the next node and the next edge.
    NETLIST_BUILDER& skip_ids(int count);

    // The maximum delay of each named edge, in the order of their ids.
    void set_delays(const std::vector<int>& delays) const;

    // For netlists that a loop makes. Call `link` when done.
    TDB_NODE& add_node(std::uint32_t flags, std::string_view name = "");
    TDB_EDGE& add_edge(const TDB_NODE& src, const TDB_NODE& dst, TDB_EDGE_FANIN_TYPE kind = TDB_EDGE_FANIN_TYPE::DATA);
    void link() { m_store->link_edges(); }

    TDB_NODE& node(const std::string& name) const { return *m_nodes.at(name); }

    // Named "a>b" whatever its kind.
    TDB_EDGE& edge(const std::string& name) const { return *m_edges.at(name); }

    const TDB_NETLIST* get() const { return m_store; }

private:
    TDB_NODE& find_or_add_node(const std::string& name);

    TDB_NETLIST_STORE* m_store;
    int m_next_node_id = 0;
    int m_next_edge_id = 0;
    std::map<std::string, TDB_NODE*> m_nodes;
    std::map<std::string, TDB_EDGE*> m_edges;
};
