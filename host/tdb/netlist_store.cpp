/*
 * Keeps the netlist's records in paged tables and chains the edges into the fanin and fanout lists
 * that the engine walks. One global manager owns the current netlist and hands out the same object
 * to engine and host. Records are added in any id order, and link_edges must run after the last
 * edge, before a list is walked. Creating and linking both advance one shared counter, by which
 * others can notice a change.
 */
#include "tdb/netlist_store.h"

#include "vel_host/tdb_manager.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

class STAND_IN_MANAGER final : public TDB_MANAGER {
public:
    void create_empty_tdb_netlist(const char* name, const char* /*device*/, bool /*is_incremental*/) override
    {
        // The new netlist is built before the old one is destroyed; pointers to the old one or its
        // records dangle from here on.
        m_netlist = std::make_unique<TDB_NETLIST_STORE>(name);
    }

    TDB_NETLIST_STORE* get_tdb_netlist() override { return m_netlist.get(); }

private:
    std::unique_ptr<TDB_NETLIST_STORE> m_netlist;
};

STAND_IN_MANAGER g_manager;
std::atomic<int> g_timestamp;

template <class RECORD>
RECORD* find_writable(TDB_PAGE_TABLE<RECORD>& table, int id)
{
    return const_cast<RECORD*>(table.find(id));
}

template <class RECORD>
RECORD& add_record(TDB_PAGE_TABLE<RECORD>& table, int id, const TDB_NETLIST& owner)
{
    using TABLE = TDB_PAGE_TABLE<RECORD>;
    // The largest int is refused because m_count, the highest id plus one, would overflow. The
    // test comes first, so a refused id leaves the table as it was.
    if (id < 0 || id == std::numeric_limits<int>::max() || table.find(id)) {
        throw std::invalid_argument("A record cannot have the id " + std::to_string(id));
    }
    const std::size_t page = static_cast<unsigned>(id) / TABLE::PAGE_SIZE;
    // Ids may leave gaps: PAGE_SIZE + 1 goes to page 1, slot 1, whether or not page 0 exists yet.
    // Growing m_pages moves the pointers to the pages and not the records, so earlier references
    // hold.
    table.m_pages.resize(std::max(table.m_pages.size(), page + 1));
    if (!table.m_pages[page]) {
        table.m_pages[page] = std::make_unique<typename TABLE::PAGE>();
    }
    table.m_count = std::max(table.m_count, id + 1);

    RECORD& record = (*table.m_pages[page])[static_cast<unsigned>(id) % TABLE::PAGE_SIZE];
    record.m_id = id;
    record.m_owner = TDB_OWNER(&owner);
    return record;
}

} // namespace

TDB_NETLIST_STORE::TDB_NETLIST_STORE(std::string name) : m_name(std::move(name)), m_creation_timestamp(++g_timestamp) {}

TDB_NODE& TDB_NETLIST_STORE::add_node(int id, std::string_view name, std::uint32_t flags)
{
    TDB_NODE& node = add_record(m_nodes, id, *this);
    node.m_flags = flags;
    m_node_name_offsets.resize(m_nodes.m_count);
    // add_record has raised m_count to at least id + 1, so the resized vector has this slot.
    m_node_name_offsets[id] = m_node_names.size();
    m_node_names.append(name).push_back('\0');
    // An empty list tells get_nodes_by_name to sort again.
    m_nodes_by_name.clear();
    m_is_known_to_be_legal = false;
    return node;
}

TDB_EDGE& TDB_NETLIST_STORE::add_edge(int id, int src_node_id, int dst_node_id, TDB_EDGE_FANIN_TYPE kind)
{
    TDB_EDGE& edge = add_record(m_edges, id, *this);
    edge.m_flags = static_cast<std::uint32_t>(kind) << TDB_EDGE_KIND_SHIFT;
    edge.m_src_node_id = src_node_id;
    edge.m_dst_node_id = dst_node_id;
    m_is_known_to_be_legal = false;
    return edge;
}

void TDB_NETLIST_STORE::link_edges()
{
    // Emptying the lists first lets a netlist be linked again after more edges were added.
    for (int id = 0; id < m_nodes.m_count; ++id) {
        if (TDB_NODE* node = find_writable(m_nodes, id)) {
            node->m_fanin = {};
            node->m_fanout = {};
        }
    }

    // Each edge goes in at the head of its lists, so they are taken from last to first.
    const auto for_each_edge_backwards = [&](auto link) {
        for (int id = m_edges.m_count - 1; id >= 0; --id) {
            if (TDB_EDGE* edge = find_writable(m_edges, id)) {
                link(*edge);
            }
        }
    };
    for_each_edge_backwards([&](TDB_EDGE& edge) {
        // An edge whose source has no record is left out of the chain; the fanin pass below treats
        // a lacking destination alike.
        if (TDB_NODE* src = find_writable(m_nodes, edge.m_src_node_id)) {
            edge.m_next_fanout_id = std::exchange(src->m_fanout.m_first_edge_id, edge.m_id);
        }
    });
    using enum TDB_EDGE_FANIN_TYPE;
    // The kind linked last ends up in front, so a fanin list runs CLOCK, DATA, ASYNC, ANY. With
    // data edges 4 and 7 and clock edge 5, the DATA pass gives 4, 7 and the CLOCK pass then gives
    // 5, 4, 7.
    for (const TDB_EDGE_FANIN_TYPE kind : {ANY, ASYNC, DATA, CLOCK}) {
        for_each_edge_backwards([&](TDB_EDGE& edge) {
            if (TDB_NODE* dst = edge.get_kind() == kind ? find_writable(m_nodes, edge.m_dst_node_id) : nullptr) {
                edge.m_next_fanin_id = std::exchange(dst->m_fanin.m_first_edge_id, edge.m_id);
            }
        });
    }
    ++g_timestamp;
}

std::string_view TDB_NETLIST_STORE::get_node_name(int id) const
{
    return m_node_names.c_str() + m_node_name_offsets.at(id);
}

std::span<const int> TDB_NETLIST_STORE::get_nodes_by_name() const
{
    if (m_nodes_by_name.empty()) {
        // The views point into m_node_names, which stays put during the sort. Ids without a record
        // are skipped, so the result can be shorter than m_count.
        std::vector<std::pair<std::string_view, int>> named;
        named.reserve(m_nodes.m_count);
        for (int id = 0; id < m_nodes.m_count; ++id) {
            if (m_nodes.find(id)) {
                named.emplace_back(get_node_name(id), id);
            }
        }
        tbb::parallel_sort(named);
        m_nodes_by_name.resize(named.size());
        std::ranges::transform(named, m_nodes_by_name.begin(), [](const auto& entry) { return entry.second; });
    }
    return m_nodes_by_name;
}

TDB_EDGE_FANIN_ITER TDB_FANIN_EDGE_GROUP::begin_lite(const TDB_NETLIST* netlist, TDB_EDGE_FANIN_TYPE type) const
{
    // Walks to the first edge of the wanted kind. In the list 5 (clock), 4, 7 (data), DATA passes
    // over 5 and returns 4, while ANY returns 5 at once.
    for (int id = m_first_edge_id; const TDB_EDGE* edge = netlist->get_edges().find_slot(id);) {
        if (type == TDB_EDGE_FANIN_TYPE::ANY || edge->get_kind() == type) {
            return {netlist, id};
        }
        id = edge->m_next_fanin_id;
    }
    return {netlist, TDB_NO_ID};
}

const TDB_NETLIST* TDB_NODE::get_netlist()
{
    // This is the manager's current netlist, which need not be the one that a given node was added
    // to.
    return g_manager.get_tdb_netlist();
}

TDB_MANAGER* TDB_MANAGER::get()
{
    return &g_manager;
}

TDB_NETLIST_STORE* tdb_get_current_store()
{
    return g_manager.get_tdb_netlist();
}

int tdb_get_timestamp()
{
    return g_timestamp;
}
