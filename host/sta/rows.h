// A short list for each node or edge, all in two flat arrays.
#pragma once

#include "tdb/netlist_rules.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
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

// Takes items for the rows in any order, and lays each row out in the order of its additions.
template <class RECORD, class ITEM>
class STA_ROWS_BUILDER {
public:
    // `items` is what a message calls them.
    STA_ROWS_BUILDER(const TDB_NETLIST_STORE& netlist, const TDB_PAGE_TABLE<RECORD>& table, const char* items)
        : m_netlist(netlist), m_items_name(items), m_num_rows(table.m_count),
          m_limit(std::min(BASE_LIMIT + LIMIT_PER_ROW * table.m_count, HARD_LIMIT))
    {}

    int size() const { return static_cast<int>(m_pool.size()); }

    // By place, which counts the additions from 0.
    ITEM& operator[](int place) { return m_pool[place].m_item; }
    int get_row(int place) const { return m_pool[place].m_row; }

    void add(const RECORD& record, const ITEM& item)
    {
        if (m_pool.size() == m_limit) {
            tdb_refuse(m_netlist, record,
                       "takes the design beyond the analyser's limit of " + std::to_string(m_limit) + " " +
                           m_items_name);
        }
        m_pool.push_back({item, record.m_id});
    }

    STA_ROWS<ITEM> build() const
    {
        STA_ROWS<ITEM> rows;
        rows.m_starts.assign(m_num_rows + 1, 0);
        for (const ENTRY& entry : m_pool) {
            ++rows.m_starts[entry.m_row + 1];
        }
        std::partial_sum(rows.m_starts.begin(), rows.m_starts.end(), rows.m_starts.begin());

        std::vector<std::uint32_t> ends(rows.m_starts.begin(), rows.m_starts.end() - 1);
        rows.m_items.resize(m_pool.size());
        for (const ENTRY& entry : m_pool) {
            rows.m_items[ends[entry.m_row]++] = entry.m_item;
        }
        return rows;
    }

private:
    // Items grow as the product of a design's parts, so that a small file can ask for more than any machine has.
    static constexpr std::size_t BASE_LIMIT = 1 << 24;
    static constexpr std::size_t LIMIT_PER_ROW = 64;
    static constexpr std::size_t HARD_LIMIT = 1 << 30;

    struct ENTRY {
        ITEM m_item;
        int m_row;
    };

    const TDB_NETLIST_STORE& m_netlist;
    const char* m_items_name;
    int m_num_rows;
    std::size_t m_limit;
    std::vector<ENTRY> m_pool;
};
