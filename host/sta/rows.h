// A short list for each node or edge, all in two flat arrays.
#pragma once

#include "tdb/netlist_rules.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

template <class ITEM>
struct STA_ROWS {
    std::vector<std::uint32_t> m_starts; // One more than there are rows.
    std::vector<ITEM> m_items;

    std::span<ITEM> operator[](int id) { return {m_items.data() + m_starts[id], m_items.data() + m_starts[id + 1]}; }

    std::span<const ITEM> operator[](int id) const
    {
        return {m_items.data() + m_starts[id], m_items.data() + m_starts[id + 1]};
    }
};

// Takes items for the rows in any order, chaining each row backwards through one pool.
template <class RECORD, class ITEM>
class STA_ROWS_BUILDER {
public:
    // `items` is what a message calls them.
    STA_ROWS_BUILDER(const TDB_NETLIST_STORE& netlist, const TDB_PAGE_TABLE<RECORD>& table, const char* items)
        : m_netlist(netlist), m_items_name(items), m_newest(table.m_count, NONE),
          m_limit(std::min(BASE_LIMIT + LIMIT_PER_ROW * table.m_count, HARD_LIMIT))
    {}

    int size() const { return static_cast<int>(m_pool.size()); }

    void add(const RECORD& record, const ITEM& item)
    {
        if (m_pool.size() == m_limit) {
            tdb_refuse(m_netlist, record,
                       "takes the design beyond the analyser's limit of " + std::to_string(m_limit) + " " +
                           m_items_name);
        }
        m_pool.push_back({item, m_newest[record.m_id]});
        m_newest[record.m_id] = size() - 1;
    }

    // Calls `visit(item)`, newest first, for the row's items that came after the builder had that size.
    template <class VISIT>
    void for_each_since(int earlier_size, int id, const VISIT& visit)
    {
        for (int link = m_newest[id]; link >= earlier_size; link = m_pool[link].m_older) {
            visit(m_pool[link].m_item);
        }
    }

    // Each row is in the order of its additions.
    STA_ROWS<ITEM> build()
    {
        STA_ROWS<ITEM> rows;
        rows.m_items.reserve(m_pool.size());
        rows.m_starts.reserve(m_newest.size() + 1);
        rows.m_starts.push_back(0);
        for (int id = 0; id < std::ssize(m_newest); ++id) {
            for_each_since(0, id, [&](const ITEM& item) { rows.m_items.push_back(item); });
            std::reverse(rows.m_items.begin() + rows.m_starts.back(), rows.m_items.end());
            rows.m_starts.push_back(static_cast<std::uint32_t>(rows.m_items.size()));
        }
        return rows;
    }

private:
    static constexpr int NONE = -1;

    // Items grow as the product of a design's parts, so that a small file can ask for more than any machine has.
    static constexpr std::size_t BASE_LIMIT = 1 << 24;
    static constexpr std::size_t LIMIT_PER_ROW = 64;
    static constexpr std::size_t HARD_LIMIT = 1 << 30;

    struct LINK {
        ITEM m_item;
        int m_older;
    };

    const TDB_NETLIST_STORE& m_netlist;
    const char* m_items_name;
    std::vector<int> m_newest;
    std::size_t m_limit;
    std::vector<LINK> m_pool;
};
