// The host's net-delay constraints: bounds on the delay of single edges, and groups of paths to be kept alike.
#pragma once

#include "host_api.h"
#include "sta_slack_calculator.h"
#include "tdb_netlist.h"
#include "ztl.h"
#include "ztl_hash_lite_sys.h"

#include <cstdint>
#include <vector>

struct STA_NET_DELAY_PATH {
    int m_min_delay = 0;
    int m_max_delay = 0;
    std::vector<const TDB_EDGE*> m_edges;

    int get_min_delay() const { return m_min_delay; }
    int get_max_delay() const { return m_max_delay; }
    auto begin_edge() const { return m_edges.begin(); }
    auto end_edge() const { return m_edges.end(); }
};

struct TDB_EDGE_COMP {
    static std::uint32_t hash(const TDB_EDGE* edge) { return edge ? static_cast<std::uint32_t>(edge->m_id) : 0; }
    static bool equal(const TDB_EDGE* a, const TDB_EDGE* b) { return a == b; }
};

// A minimum or maximum constraint has a required delay and edge slacks; a skew constraint has paths.
struct STA_NET_DELAY {
    int m_required_delay = 0;
    int m_number_of_edges = 0;
    ZTL_HASH_LITE<const TDB_EDGE*, int, TDB_EDGE_COMP> m_edge_slacks;
    std::vector<const STA_NET_DELAY_PATH*> m_paths;

    int get_required_delay() const { return m_required_delay; }
    int get_number_of_edges() const { return m_number_of_edges; }
    auto begin_edge_slack_hash() const { return m_edge_slacks.begin(); }
    auto end_edge_slack_hash() const { return m_edge_slacks.end(); }
    auto begin_path() const { return m_paths.begin(); }
    auto end_path() const { return m_paths.end(); }
};

struct STA_NET_DELAY_LISTS {
    std::vector<const STA_NET_DELAY*> m_min;
    std::vector<const STA_NET_DELAY*> m_max;
    std::vector<const STA_NET_DELAY*> m_skew;
};

class HOST_API STA_NET_DELAY_MGR {
public:
    // The skew list is always filled, the other two when they are asked for.
    STA_NET_DELAY_MGR(bool with_max, bool with_min, const ZTL_SMALL_VECTOR<TDB_CORNER*>& corners);

    auto begin_min() const { return m_lists.m_min.begin(); }
    auto end_min() const { return m_lists.m_min.end(); }
    auto begin_max() const { return m_lists.m_max.begin(); }
    auto end_max() const { return m_lists.m_max.end(); }
    auto begin_skew() const { return m_lists.m_skew.begin(); }
    auto end_skew() const { return m_lists.m_skew.end(); }

private:
    STA_NET_DELAY_LISTS m_lists;
};
