// The host's timing netlist, as the engine reads it in place: fixed-size node and edge records in pages, with each
// node's edges chained through the edge records. A host fills every field of a record but those marked as its own.
#pragma once

#include "dev_family.h"
#include "host_api.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

class TDB_NETLIST;
struct TDB_NODE;

// The id of an absent record, and the end of every edge list.
inline constexpr int TDB_NO_ID = -1;

// A node with any of these is a keeper, at which paths start or end. Any other node is logic.
inline constexpr std::uint32_t TDB_NODE_IS_INPUT = 0x4000;
inline constexpr std::uint32_t TDB_NODE_IS_REGISTER = 0x8000;
inline constexpr std::uint32_t TDB_NODE_IS_OUTPUT = 0x10000;

// The engine's walks pass over an edge that is disabled, or hidden and not always visible.
inline constexpr std::uint32_t TDB_EDGE_IS_DISABLED = 0x1;
inline constexpr std::uint32_t TDB_EDGE_IS_ALWAYS_VISIBLE = 0x2;
inline constexpr std::uint32_t TDB_EDGE_IS_HIDDEN = 0x20000000;
inline constexpr unsigned TDB_EDGE_KIND_SHIFT = 19; // Two bits hold the edge's kind.

// The first three are edge kinds. ANY selects edges of every kind.
enum class TDB_EDGE_FANIN_TYPE : std::uint32_t { CLOCK = 0, DATA = 1, ASYNC = 2, ANY = 3 };

// A place in an edge list. The host only starts an iteration; its user follows the links in the edge records.
struct TDB_EDGE_ITER {
    const TDB_NETLIST* m_netlist = nullptr;
    int m_edge_id = TDB_NO_ID;
};
using TDB_EDGE_ALL_FANIN_ITER = TDB_EDGE_ITER;
using TDB_EDGE_FANIN_ITER = TDB_EDGE_ITER;
using TDB_EDGE_FANOUT_ITER = TDB_EDGE_ITER;

struct TDB_FANIN_EDGE_GROUP {
    int m_first_edge_id = TDB_NO_ID;

    TDB_EDGE_ALL_FANIN_ITER begin_all_lite(const TDB_NETLIST* netlist) const { return {netlist, m_first_edge_id}; }
    static TDB_EDGE_ALL_FANIN_ITER end_all_lite() { return {}; }

    // At the first edge of that kind, or at the end. The fanin edges of one kind must lie together at an end point.
    HOST_API TDB_EDGE_FANIN_ITER begin_lite(const TDB_NETLIST* netlist, TDB_EDGE_FANIN_TYPE type) const;
    static TDB_EDGE_FANIN_ITER end_lite() { return {}; }
};

struct TDB_FANOUT_EDGE_GROUP {
    int m_first_edge_id = TDB_NO_ID;

    TDB_EDGE_FANOUT_ITER begin_lite(const TDB_NETLIST* netlist) const { return {netlist, m_first_edge_id}; }
    static TDB_EDGE_FANOUT_ITER end_lite() { return {}; }
    static TDB_EDGE_ITER end() { return {}; }
};

// A record's way back to its netlist, in two words so that records stay aligned to four bytes. The engine follows it
// unchecked, so a record without one is a crash.
class TDB_OWNER {
public:
    TDB_OWNER() = default;
    explicit TDB_OWNER(const TDB_NETLIST* netlist) : m_words(std::bit_cast<decltype(m_words)>(netlist)) {}
    const TDB_NETLIST* get() const { return std::bit_cast<const TDB_NETLIST*>(m_words); }

private:
    std::array<std::uint32_t, 2> m_words{};
};

struct TDB_NODE {
    int m_id = TDB_NO_ID; // Its place in the page table.
    std::uint32_t m_flags = 0;
    TDB_FANIN_EDGE_GROUP m_fanin;
    TDB_FANOUT_EDGE_GROUP m_fanout;

    // These four are the host's own.
    int m_setup = 0;
    int m_hold = 0;
    int m_clock_to_out = 0;
    int m_source_line = 0;

    TDB_OWNER m_owner; // Required.

    TDB_EDGE_ITER begin_fanout() const { return m_fanout.begin_lite(m_owner.get()); }

    // The host's current netlist.
    HOST_API static const TDB_NETLIST* get_netlist();
};

struct TDB_EDGE {
    int m_id = TDB_NO_ID; // Its place in the page table.
    std::uint32_t m_flags = 0;
    int m_src_node_id = TDB_NO_ID;
    int m_dst_node_id = TDB_NO_ID;
    int m_next_fanout_id = TDB_NO_ID; // The next edge out of the same source.
    int m_next_fanin_id = TDB_NO_ID;  // The next edge into the same sink.
    int m_min_delay = 0;              // The host's own.
    int m_max_delay = 0;              // In picoseconds. Default skew reads it in each call, on the clock network.
    int m_source_line = 0;            // The host's own.
    TDB_OWNER m_owner;                // Required.

    TDB_EDGE_FANIN_TYPE get_kind() const { return TDB_EDGE_FANIN_TYPE{(m_flags >> TDB_EDGE_KIND_SHIFT) & 3}; }
    int get_max_delay() const { return m_max_delay; }

    // Null if the netlist has no such node.
    const TDB_NODE* get_dst_node() const;
};

static_assert(sizeof(TDB_NODE) == 10 * sizeof(std::uint32_t) && sizeof(TDB_EDGE) == 11 * sizeof(std::uint32_t));

// The records of one kind, by id. A page without a record is not allocated.
template <class RECORD>
struct TDB_PAGE_TABLE {
    static constexpr unsigned PAGE_SIZE = 256;
    using PAGE = std::array<RECORD, PAGE_SIZE>;

    std::vector<std::unique_ptr<PAGE>> m_pages;
    int m_count = 0; // The largest id plus one.

    // Where the record of that id is kept, be it present or absent. Null if there is no such place.
    const RECORD* find_slot(int id) const
    {
        const auto index = static_cast<unsigned>(id);
        if (id < 0 || id >= m_count || index / PAGE_SIZE >= m_pages.size() || !m_pages[index / PAGE_SIZE]) {
            return nullptr;
        }
        return &(*m_pages[index / PAGE_SIZE])[index % PAGE_SIZE];
    }

    const RECORD* find(int id) const
    {
        const RECORD* record = find_slot(id);
        return record && record->m_id != TDB_NO_ID ? record : nullptr;
    }
};

class TDB_NETLIST {
public:
    TDB_NETLIST(const TDB_NETLIST&) = delete;
    TDB_NETLIST& operator=(const TDB_NETLIST&) = delete;

    const TDB_PAGE_TABLE<TDB_NODE>& get_nodes() const { return m_nodes; }
    const TDB_PAGE_TABLE<TDB_EDGE>& get_edges() const { return m_edges; }
    DEV_FAMILY_ENUM get_device_family() const { return m_device_family; }

protected:
    TDB_NETLIST() = default;
    ~TDB_NETLIST() = default;

    TDB_PAGE_TABLE<TDB_NODE> m_nodes;
    TDB_PAGE_TABLE<TDB_EDGE> m_edges;
    DEV_FAMILY_ENUM m_device_family{};
};

inline const TDB_NODE* TDB_EDGE::get_dst_node() const
{
    return m_owner.get()->get_nodes().find(m_dst_node_id);
}
