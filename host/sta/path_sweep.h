// The analyser's one propagation: from a set of start points forwards to the end points, and back again, leaving on
// each edge the worst slack of each combination among the paths through it.
//
// It knows nothing of clocks or exceptions. Nor does it tell hold from setup: for hold every time is negated, which
// turns the earliest arrival into the latest and leaves the slack as limit minus arrival.
#pragma once

#include "sta/cone.h"
#include "sta/constraints.h"
#include "sta/rows.h"

#include <functional>
#include <span>
#include <vector>

// A time that holds for the paths of one combination, which is a small number of the caller's.
struct STA_TAGGED_TIME {
    int m_combination;
    int m_time;
};

struct STA_PATH_START {
    const TDB_NODE* m_node;
    int m_time;
};

class STA_PATH_SWEEP {
public:
    // Appends the limits on the paths that end over this edge: the latest arrival for setup, the earliest for hold.
    using GET_LIMITS = std::function<void(const TDB_EDGE&, const TDB_NODE& end, std::vector<STA_TAGGED_TIME>& limits)>;

    STA_PATH_SWEEP(const TDB_NETLIST_STORE& netlist, STA_ANALYSIS analysis);

    // The starts are inputs and registers, each at most once. Returns the worst slack, unset if there is no path.
    STA_SAFE_TIME sweep(std::span<const STA_PATH_START> starts, const GET_LIMITS& get_limits);

    // Promises that no combination so far comes up again, which spares later sweeps the search among them.
    void close_combinations()
    {
        m_num_closed_slacks = m_slacks.size();
        m_first_open_sweep = m_num_sweeps + 1;
        m_open_places = {};
    }

    // By edge id.
    STA_ROWS<STA_TAGGED_TIME> finish()
    {
        close_combinations(); // Which lets the index go before the table is laid out.
        return m_slacks.build();
    }

private:
    // Keeps the least time of each combination, at a constant cost for each time offered.
    class LEAST_TIMES {
    public:
        void offer(STA_TAGGED_TIME offered);

        // The time that is kept for the combination, if any, which is then left out of `drain`.
        STA_SAFE_TIME take(int combination);

        template <class VISIT>
        void drain(const VISIT& visit);

    private:
        std::vector<STA_SAFE_TIME> m_times;
        std::vector<int> m_combinations;
    };

    struct NODE_STATE {
        int m_arrival = 0;
        int m_first_limit = 0;
        int m_num_limits = 0;
    };

    int oriented(int time) const { return m_analysis == STA_ANALYSIS::SETUP ? time : -time; }
    int get_delay(const TDB_EDGE& edge) const;

    void propagate_arrivals(std::span<const STA_PATH_START> starts);
    void propagate_limits_to(const TDB_NODE& node, const GET_LIMITS& get_limits);
    std::span<const STA_TAGGED_TIME> get_limits_behind(const TDB_EDGE& edge, const TDB_NODE& dst,
                                                       const GET_LIMITS& get_limits);
    void record_slacks(const TDB_EDGE& edge);
    bool is_met_again(int combination);
    void index_open_slacks();
    STA_TAGGED_TIME& find_or_add_slack(const TDB_EDGE& edge, STA_TAGGED_TIME slack);
    int& find_open_place(int edge_id, int combination);

    STA_ANALYSIS m_analysis;
    STA_ROWS_BUILDER<TDB_EDGE, STA_TAGGED_TIME> m_slacks;
    int m_num_closed_slacks = 0;

    // Sweeps count from 1. By combination, the last sweep that recorded it while the index was empty.
    int m_num_sweeps = 0;
    int m_first_open_sweep = 1;
    std::vector<int> m_last_sweeps;

    // The places in `m_slacks` of the open slacks, hashed by edge and combination, so that finding one costs the same
    // however many an edge holds. At most half of it is filled, and the rest is NO_PLACE. It stays empty until a
    // sweep meets a combination of an earlier one, since till then there is nothing to find.
    static constexpr int NO_PLACE = -1;
    std::vector<int> m_open_places;

    // The rest holds for one sweep, and is kept only to be allocated once.
    STA_CONE m_cone;
    std::vector<NODE_STATE> m_states;
    std::vector<STA_TAGGED_TIME> m_limits;
    std::vector<STA_TAGGED_TIME> m_end_limits;
    LEAST_TIMES m_node_limits;
    LEAST_TIMES m_edge_slacks;
    STA_SAFE_TIME m_worst_slack;
};
