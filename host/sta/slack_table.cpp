// The rules of timing: where paths start and end, and what limits them. The first combinations are the max-skew
// assignments, under their own ids; the clock transfers follow.
#include "sta/slack_table.h"

#include "sta/exceptions.h"
#include "sta/transfers.h"

#include <map>
#include <numeric>

namespace {

// What the start points of one sweep have in common. The clock comes first, to keep its sweeps together.
struct LAUNCH {
    int m_clock_id;
    bool m_is_input;
    bool m_is_on_fall;
    int m_start_class;

    auto operator<=>(const LAUNCH&) const = default;
};

// Builds the table of one analysis. Start points that share a LAUNCH are swept through the netlist
// together, and at each end point a callback lists the limits that apply there, each tagged with a
// combination number. The numbers below m_num_max_skews are the ids of max-skew assignments, and
// m_transfers hands out the rest.
class ANALYSIS {
public:
    ANALYSIS(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints,
             const STA_CLOCK_ARRIVALS& clock_arrivals, STA_ANALYSIS analysis)
        : m_netlist(netlist), m_constraints(constraints), m_clock_arrivals(clock_arrivals), m_analysis(analysis),
          m_num_max_skews(static_cast<int>(constraints.m_max_skews.size())), m_exceptions(constraints, analysis),
          m_transfers(netlist, m_num_max_skews), m_paths(netlist, analysis)
    {}

    STA_SLACK_TABLE run()
    {
        STA_SLACK_TABLE table;
        for (int id = 0; id < m_num_max_skews; ++id) {
            table.m_combinations.push_back(sweep_max_skew(id));
        }
        sweep_clock_transfers();
        table.m_slacks = m_paths.finish();
        add_port_delays(table.m_slacks);
        // add_port_delays() can still create transfers, so the reports come after it. They land
        // behind the max-skew ones, which keeps a combination's number equal to its index in the
        // table.
        m_transfers.append_reports(m_analysis, table.m_combinations);
        return table;
    }

private:
    bool is_setup() const { return m_analysis == STA_ANALYSIS::SETUP; }

    // Paths start at time 0 and have a limit of 0, so a path's setup slack is its delay negated.
    // With paths of 300 and 450 the worst slack is -450, and the maximum arrival time becomes 450.
    STA_SLACK_CALCULATOR_HELPER sweep_max_skew(int id)
    {
        const STA_MAX_SKEW& max_skew = m_constraints.m_max_skews[id];
        std::vector<STA_PATH_START> starts;
        starts.reserve(max_skew.m_from.size());
        for (const int node_id : max_skew.m_from) {
            starts.push_back({m_netlist.get_nodes().find(node_id), 0});
        }
        const STA_SAFE_TIME worst_slack =
            m_paths.sweep(starts, [&](const TDB_EDGE&, const TDB_NODE& end, std::vector<STA_TAGGED_TIME>& limits) {
                // The search needs m_to in ascending order of id.
                if (std::ranges::binary_search(max_skew.m_to, end.m_id)) {
                    limits.push_back({id, 0});
                }
            });
        m_paths.close_combinations();

        STA_SLACK_CALCULATOR_HELPER report;
        report.m_is_long_path = is_setup();
        report.m_is_max_skew = true;
        report.m_max_skew_assignment_id = id;
        report.m_max_skew_user_requirement = STA_SAFE_TIME(max_skew.m_requirement);
        if (is_setup()) {
            report.m_max_skew_max_arrival_time = -worst_slack;
        }
        return report;
    }

    void sweep_clock_transfers()
    {
        int clock_id = STA_NO_CLOCK;
        for (const auto& group : group_start_points()) {
            const LAUNCH& launch = group.first;
            // The groups come sorted by clock, and a transfer includes its launch clock. Once the
            // clock changes, no later sweep meets the earlier combinations again, so they can be
            // closed.
            if (std::exchange(clock_id, launch.m_clock_id) != launch.m_clock_id) {
                m_paths.close_combinations();
            }
            // find_transfer() asks m_exceptions only about the end of a path, so the start has to
            // be selected before the sweep.
            m_exceptions.select_starts(launch.m_clock_id, launch.m_start_class);
            m_paths.sweep(group.second, [&](const TDB_EDGE& edge, const TDB_NODE& end, auto& limits) {
                for_each_capture(end, [&](int capture_clock_id, int limit) {
                    if (const std::optional transfer = find_transfer(launch, edge, capture_clock_id)) {
                        limits.push_back({m_transfers.get_number(*transfer, edge), transfer->m_relationship + limit});
                    }
                });
            });
        }
    }

    // A register with several clock arrivals adds a start for each, with its own time. Whatever
    // the limits depend on at the start is part of the key, so one sweep serves a whole group.
    std::map<LAUNCH, std::vector<STA_PATH_START>> group_start_points() const
    {
        std::map<LAUNCH, std::vector<STA_PATH_START>> groups;
        tdb_for_each(m_netlist.get_nodes(), [&](const TDB_NODE& node) {
            for_each_launch(node, [&](int clock_id, int time) {
                const LAUNCH launch{clock_id, tdb_is_input(node), tdb_triggers_on_fall(node),
                                    m_exceptions.get_start_class(node)};
                groups[launch].push_back({&node, time});
            });
        });
        return groups;
    }

    // Calls `visit(clock id, start time)` for each way in which paths start at the node.
    template <class VISIT>
    void for_each_launch(const TDB_NODE& node, const VISIT& visit) const
    {
        if (tdb_is_input(node)) {
            const STA_PORT_DELAY port = m_constraints.get_port_delay(node);
            visit(port.m_clock_id, port.get(m_analysis));
        } else if (tdb_is_register(node)) {
            for (const auto& [clock_id, early, late] : get_register_clocks(node)) {
                // Setup pairs the latest launch with the earliest capture, and hold the earliest
                // launch with the latest capture, so a spread in clock arrival counts against the
                // path.
                visit(clock_id, (is_setup() ? late : early).value() + node.m_clock_to_out);
            }
        }
    }

    // Calls `visit(clock id, limit)` for each way in which paths end at the output or register.
    template <class VISIT>
    void for_each_capture(const TDB_NODE& end, const VISIT& visit) const
    {
        if (tdb_is_output(end)) {
            const STA_PORT_DELAY port = m_constraints.get_port_delay(end);
            // The time spent outside comes off the limit: in setup, with a relationship of 1000
            // and a delay of 200, a path has to arrive by 800.
            visit(port.m_clock_id, -port.get(m_analysis));
        } else {
            for (const auto& [clock_id, early, late] : get_register_clocks(end)) {
                visit(clock_id, is_setup() ? early.value() - end.m_setup : late.value() + end.m_hold);
            }
        }
    }

    std::span<const STA_CLOCK_ARRIVAL> get_register_clocks(const TDB_NODE& node) const
    {
        // Static, because the returned span points at it. A register without a clock thus still
        // starts and ends paths, but find_transfer() drops them unless an exception gives them a
        // delay.
        static constexpr STA_CLOCK_ARRIVAL UNCLOCKED{STA_NO_CLOCK, STA_SAFE_TIME(0), STA_SAFE_TIME(0)};
        const std::span arrivals = m_clock_arrivals[node.m_id];
        return arrivals.empty() ? std::span(&UNCLOCKED, 1) : arrivals;
    }

    // Nothing if such paths are not timed.
    std::optional<STA_TRANSFER> find_transfer(const LAUNCH& launch, const TDB_EDGE& last_edge, int clock_id) const
    {
        const TDB_NODE& end = *last_edge.get_dst_node();
        const STA_EXCEPTION* exception = m_exceptions.match(end, clock_id);
        const bool is_clocked = launch.m_clock_id != STA_NO_CLOCK && clock_id != STA_NO_CLOCK;
        // An exception decides alone, even where a clock is missing. Without one both clocks have
        // to exist, since get_relationship() uses their ids as indexes.
        if (exception ? exception->m_kind == STA_EXCEPTION::KIND::FALSE_PATH : !is_clocked) {
            return std::nullopt;
        }
        STA_TRANSFER transfer;
        transfer.m_src_clock_id = launch.m_clock_id;
        transfer.m_dst_clock_id = clock_id;
        transfer.m_relationship = exception ? exception->m_delay : get_relationship(launch, end, clock_id);
        transfer.m_is_minmax = exception != nullptr;
        transfer.m_src_is_io = launch.m_is_input;
        transfer.m_dst_is_io = tdb_is_output(end);
        transfer.m_is_dst_clock_inverted = tdb_triggers_on_fall(end);
        transfer.m_is_async = last_edge.get_kind() == TDB_EDGE_FANIN_TYPE::ASYNC;
        return transfer;
    }

    // Over all cycles, the distances between the two clocks' edges differ by the multiples of their periods' greatest
    // common divisor. Setup takes the least of them above 0, and hold the one before.
    int get_relationship(const LAUNCH& launch, const TDB_NODE& end, int capture_clock_id) const
    {
        const STA_CLOCK& src = m_constraints.m_clocks[launch.m_clock_id];
        const STA_CLOCK& dst = m_constraints.m_clocks[capture_clock_id];
        const int launch_time = launch.m_is_on_fall ? src.m_fall : src.m_rise;
        const int capture_time = tdb_triggers_on_fall(end) ? dst.m_fall : dst.m_rise;
        const int step = std::gcd(src.m_period, dst.m_period);
        // The remainder takes the sign of the difference, so a negative one or 0 moves up by a
        // step. For a clock of period 10 that rises at 0 and falls at 5, rise to rise gives setup
        // 10 and hold 0, while fall to rise leaves -5 and so gives setup 5 and hold -5. Periods of
        // 10 and 4 make a step of 2.
        const int remainder = (capture_time - launch_time) % step;
        const int setup = remainder > 0 ? remainder : remainder + step;
        return is_setup() ? setup : setup - step;
    }

    // The edges at ports get combinations of their own, so that answering the engine never looks at a node.
    void add_port_delays(STA_ROWS<STA_TAGGED_TIME>& slacks)
    {
        tdb_for_each(m_netlist.get_edges(), [&](const TDB_EDGE& edge) {
            const STA_SAFE_TIME input_delay = get_delay_if_port(edge.m_src_node_id);
            const STA_SAFE_TIME output_delay = get_delay_if_port(edge.m_dst_node_id);
            if (!input_delay.is_set() && !output_delay.is_set()) {
                return;
            }
            for (STA_TAGGED_TIME& slack : slacks[edge.m_id]) {
                // Max-skew numbers have no transfer behind them, so they stay as they are.
                if (slack.m_combination >= m_num_max_skews) {
                    // A copy, because the original is a key in the numbering, and edges away from
                    // the ports may still use it.
                    STA_TRANSFER transfer = m_transfers[slack.m_combination];
                    transfer.m_input_delay = input_delay;
                    transfer.m_output_delay = output_delay;
                    slack.m_combination = m_transfers.get_number(transfer, edge);
                }
            }
        });
    }

    STA_SAFE_TIME get_delay_if_port(int node_id) const
    {
        const TDB_NODE& node = *m_netlist.get_nodes().find(node_id);
        const bool is_port = tdb_is_input(node) || tdb_is_output(node);
        // Other nodes get an unset time rather than 0, since a port's delay may be 0 and the
        // report still has to show it as a port.
        return is_port ? STA_SAFE_TIME(m_constraints.get_port_delay(node).get(m_analysis)) : STA_SAFE_TIME();
    }

    const TDB_NETLIST_STORE& m_netlist;
    const STA_CONSTRAINTS& m_constraints;
    const STA_CLOCK_ARRIVALS& m_clock_arrivals;
    STA_ANALYSIS m_analysis;
    // Declared before m_transfers, whose initialiser reads it: members are initialised in the
    // order of their declaration.
    int m_num_max_skews;
    STA_EXCEPTION_MATCHER m_exceptions;
    STA_TRANSFER_NUMBERING m_transfers;
    STA_PATH_SWEEP m_paths;
};

} // namespace

STA_SLACK_TABLES sta_compute_slacks(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints,
                                    const STA_CLOCK_ARRIVALS& clock_arrivals)
{
    // One after the other, since side by side their working memory would be the peak of the whole process.
    STA_SLACK_TABLES tables;
    // Setup goes first, since the hold table borrows its results below. Each ANALYSIS is a
    // temporary that is gone by the end of its statement.
    tables.m_setup = ANALYSIS(netlist, constraints, clock_arrivals, STA_ANALYSIS::SETUP).run();
    tables.m_hold = ANALYSIS(netlist, constraints, clock_arrivals, STA_ANALYSIS::HOLD).run();

    // An assignment's maximum arrival time is its longest setup path in both analyses.
    for (std::size_t id = 0; id < constraints.m_max_skews.size(); ++id) {
        tables.m_hold.m_combinations[id].m_max_skew_max_arrival_time =
            tables.m_setup.m_combinations[id].m_max_skew_max_arrival_time;
    }
    return tables;
}
