/*
 * Times the current netlist under the analyser's constraints, keeps the results as one TIMING, and
 * answers the engine from it. update() builds the TIMING when there is none or the netlist's
 * timestamp has moved on, and edit_constraints() throws it away. make_slack_calculator() and the
 * getters of results read m_timing without a check, so update() has to succeed after the last edit
 * before they are called.
 */
#include "sta/stand_in_analyser.h"

#include "sta/clock_arrivals.h"
#include "sta/net_delays.h"
#include "sta/slack_table.h"
#include "tdb/netlist_rules.h"
#include "vel_host/gen_profiler.h"

#include <stdexcept>

namespace {

class TABLE_CALCULATOR final : public STA_SLACK_CALCULATOR {
public:
    // The tables belong to the analyser's TIMING, so a calculator must not be used once update()
    // or edit_constraints() has discarded that.
    explicit TABLE_CALCULATOR(const STA_SLACK_TABLES& tables) : m_tables(tables) {}

    // Recovery goes with setup, and removal with hold.
    void set_analysis_types(std::uint32_t mask, const ZTL_SMALL_VECTOR<TDB_CORNER*>& /*corners*/,
                            bool /*is_incremental*/) override
    {
        // A mask may ask for both, and the setup slacks are then reported before the hold ones.
        // Until this is called, nothing is reported.
        m_with_setup = (mask & (STA_SETUP | STA_RECOVERY)) != 0;
        m_with_hold = (mask & (STA_HOLD | STA_REMOVAL)) != 0;
    }

    void iterate_over_node_or_edge_slacks(STA_SLACK_CALCULATOR_CALLBACK_BASE& callback,
                                          const TDB_EDGE& edge) const override
    {
        if (m_with_setup) {
            m_tables.m_setup.report(edge, callback);
        }
        if (m_with_hold) {
            m_tables.m_hold.report(edge, callback);
        }
    }

private:
    const STA_SLACK_TABLES& m_tables;
    bool m_with_setup = false;
    bool m_with_hold = false;
};

std::vector<STA_CLOCK_TARGET> list_clock_targets(const STA_CONSTRAINTS& constraints)
{
    std::vector<STA_CLOCK_TARGET> targets;
    for (int clock_id = 0; clock_id < std::ssize(constraints.m_clocks); ++clock_id) {
        for (const int node_id : constraints.m_clocks[clock_id].m_targets) {
            targets.push_back({clock_id, node_id});
        }
    }
    return targets;
}

} // namespace

struct STA_STAND_IN_ANALYSER::TIMING {
    TIMING(const TDB_NETLIST_STORE& netlist, const STA_CONSTRAINTS& constraints)
        : m_clock_targets(list_clock_targets(constraints)),
          m_clock_arrivals(sta_propagate_clocks(netlist, constraints)),
          m_slacks(sta_compute_slacks(netlist, constraints, m_clock_arrivals)), m_net_delays(netlist, constraints)
    {}

    int m_netlist_timestamp = tdb_get_timestamp();
    // The order of these members matters: m_slacks is computed from m_clock_arrivals, which
    // therefore has to be declared before it.
    std::vector<STA_CLOCK_TARGET> m_clock_targets;
    STA_CLOCK_ARRIVALS m_clock_arrivals;
    STA_SLACK_TABLES m_slacks;
    STA_NET_DELAYS m_net_delays;
};

STA_STAND_IN_ANALYSER::STA_STAND_IN_ANALYSER(const TDB_NETLIST_STORE& netlist)
    : m_netlist_creation_timestamp(netlist.get_creation_timestamp())
{}

STA_STAND_IN_ANALYSER::~STA_STAND_IN_ANALYSER() = default;

const TDB_NETLIST_STORE& STA_STAND_IN_ANALYSER::get_netlist() const
{
    const TDB_NETLIST_STORE* netlist = tdb_get_current_store();
    if (!netlist || netlist->get_creation_timestamp() != m_netlist_creation_timestamp) {
        throw std::logic_error("The analyser's constraints are those of an earlier netlist");
    }
    return *netlist;
}

STA_CONSTRAINTS& STA_STAND_IN_ANALYSER::edit_constraints()
{
    // The caller can change anything through the reference, so the results go at once. Edits
    // through a reference kept beyond the next update() would go unnoticed.
    m_timing.reset();
    return m_constraints;
}

void STA_STAND_IN_ANALYSER::update()
{
    if (m_timing && m_timing->m_netlist_timestamp == tdb_get_timestamp()) {
        return;
    }
    const GEN_PROFILER scope("STA", "Propagate", GEN_PROFILER::PHASE_LEVEL);
    // Dropped first, the old results take no memory beside the new, and if the netlist is refused
    // there are none left to read.
    m_timing.reset();
    if (!get_netlist().is_known_to_be_legal()) {
        tdb_check_rules(get_netlist());
    }
    m_timing = std::make_unique<TIMING>(get_netlist(), m_constraints);
}

void STA_STAND_IN_ANALYSER::make_slack_calculator(std::unique_ptr<STA_SLACK_CALCULATOR>& calculator)
{
    calculator = std::make_unique<TABLE_CALCULATOR>(m_timing->m_slacks);
}

std::span<const STA_CLOCK_TARGET> STA_STAND_IN_ANALYSER::get_clock_targets() const
{
    return m_timing->m_clock_targets;
}

std::span<const STA_CLOCK_ARRIVAL> STA_STAND_IN_ANALYSER::get_clock_arrivals(const TDB_NODE& node) const
{
    return m_timing->m_clock_arrivals[node.m_id];
}

const STA_NET_DELAY_LISTS& STA_STAND_IN_ANALYSER::get_net_delays() const
{
    return m_timing->m_net_delays.get_lists();
}
