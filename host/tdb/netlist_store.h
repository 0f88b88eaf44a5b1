// The writable side of the timing netlist: the host fills it, and the engine sees only the TDB_NETLIST in it.
#pragma once

#include "vel_host/host_api.h"
#include "vel_host/tdb_netlist.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A node flag of the stand-in host's own: the register triggers on its clock's falling edge.
inline constexpr std::uint32_t TDB_NODE_TRIGGERS_ON_FALL = 0x1;

class HOST_API TDB_NETLIST_STORE : public TDB_NETLIST {
public:
    explicit TDB_NETLIST_STORE(std::string name);

    // The id must be new and not negative. The caller fills in the rest of the record, whose address never changes.
    TDB_NODE& add_node(int id, std::string_view name, std::uint32_t flags);
    TDB_EDGE& add_edge(int id, int src_node_id, int dst_node_id, TDB_EDGE_FANIN_TYPE kind);

    // Chains the edges once all are added: a node's fanout by edge id, its fanin by kind and then by edge id.
    void link_edges();

    const std::string& get_name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }

    // Valid until the next node is added.
    std::string_view get_node_name(int id) const;

    // The node ids, ordered by name and then by id. Sorted on first use, so for one thread at a time.
    std::span<const int> get_nodes_by_name() const;

    // The file that the records' source lines refer to.
    const std::string& get_source_file() const { return m_source_file; }
    void set_source_file(std::string file) { m_source_file = std::move(file); }

    // Set by the file reader, which keeps no record to write to afterwards. Adding a record clears it.
    bool is_known_to_be_legal() const { return m_is_known_to_be_legal; }
    void mark_as_legal() { m_is_known_to_be_legal = true; }

    // Tells this netlist from an earlier one at the same address.
    int get_creation_timestamp() const { return m_creation_timestamp; }

private:
    std::string m_name;
    std::string m_source_file = "netlist";
    int m_creation_timestamp;
    bool m_is_known_to_be_legal = false;
    mutable std::vector<int> m_nodes_by_name;
    std::string m_node_names; // One after the other, each with its terminator.
    std::vector<std::size_t> m_node_name_offsets;
};

// The netlist that TDB_MANAGER holds, or null.
HOST_API TDB_NETLIST_STORE* tdb_get_current_store();

// Grows whenever a netlist is created or linked.
HOST_API int tdb_get_timestamp();
