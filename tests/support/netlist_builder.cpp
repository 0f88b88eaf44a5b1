/*
 * Turns path texts into nodes and edges of a new netlist that the constructor makes current. `add`
 * splits the text, finds or makes the nodes by name, records the edges by name and links the store
 * at the end. Ids come from two counters that only rise, and `skip_ids` moves both.
 */
#include "support/netlist_builder.h"

#include "vel_host/tdb_manager.h"

#include <sstream>

namespace {

TDB_NETLIST_STORE* create_current_netlist()
{
    TDB_MANAGER::get()->create_empty_tdb_netlist("test", "test_device", false);
    return tdb_get_current_store();
}

// Only the start of the name counts, so a logic node must not be called "invert" or "route": the
// first would be an input, the second a register.
std::uint32_t flags_for(const std::string& name)
{
    if (name.starts_with("in") || name.starts_with("clk")) {
        return TDB_NODE_IS_INPUT;
    }
    if (name.starts_with("out")) {
        return TDB_NODE_IS_OUTPUT;
    }
    return name.starts_with('r') ? TDB_NODE_IS_REGISTER : 0;
}

} // namespace

NETLIST_BUILDER::NETLIST_BUILDER(std::string_view paths) : m_store(create_current_netlist())
{
    add(paths);
}

NETLIST_BUILDER& NETLIST_BUILDER::add(std::string_view paths)
{
    using enum TDB_EDGE_FANIN_TYPE;
    const std::map<std::string, TDB_EDGE_FANIN_TYPE> kinds{{">", DATA}, {"=>", CLOCK}, {"~>", ASYNC}};

    std::istringstream all{std::string(paths)};
    for (std::string path; std::getline(all, path, ',');) {
        // Words are split at white space, so an arrow needs a space on both sides. An unknown
        // arrow makes `at` throw.
        std::istringstream words(path);
        std::string src;
        words >> src;
        // Done before the loop so that a path of a single name still makes its node.
        find_or_add_node(src);
        for (std::string arrow, dst; words >> arrow >> dst; src = dst) {
            TDB_EDGE& edge = add_edge(node(src), find_or_add_node(dst), kinds.at(arrow));
            // `src` is changed in place, which is harmless because the loop step sets it to `dst`.
            // If an edge is written twice, both exist but the name finds the later one.
            m_edges[src.append(">").append(dst)] = &edge;
        }
    }
    link();
    return *this;
}

NETLIST_BUILDER& NETLIST_BUILDER::skip_ids(int count)
{
    m_next_node_id += count;
    m_next_edge_id += count;
    return *this;
}

void NETLIST_BUILDER::set_delays(const std::vector<int>& delays) const
{
    for (const auto& [name, tdb_edge] : m_edges) {
        // The id is the index, so ids that were skipped need an entry as well, and a list that is
        // too short throws.
        tdb_edge->m_max_delay = delays.at(tdb_edge->m_id);
    }
}

TDB_NODE& NETLIST_BUILDER::add_node(std::uint32_t flags, std::string_view name)
{
    return m_store->add_node(m_next_node_id++, name, flags);
}

TDB_EDGE& NETLIST_BUILDER::add_edge(const TDB_NODE& src, const TDB_NODE& dst, TDB_EDGE_FANIN_TYPE kind)
{
    return m_store->add_edge(m_next_edge_id++, src.m_id, dst.m_id, kind);
}

TDB_NODE& NETLIST_BUILDER::find_or_add_node(const std::string& name)
{
    // A new name gets a null slot, which is filled through the reference.
    TDB_NODE*& node = m_nodes[name];
    if (!node) {
        node = &add_node(flags_for(name), name);
    }
    return *node;
}
