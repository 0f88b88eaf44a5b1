// The stand-in host's own analyser. It times the host's current netlist once after each change of that or of its
// constraints, and then answers from tables. docs/file-formats.md gives its rules.
#pragma once

#include "sta/analyser.h"
#include "sta/constraints.h"
#include "tdb/netlist_store.h"

#include <memory>

class STA_STAND_IN_ANALYSER final : public STA_ANALYSER {
public:
    // Its constraints name that netlist's nodes, so it serves no other.
    explicit STA_STAND_IN_ANALYSER(const TDB_NETLIST_STORE& netlist);
    ~STA_STAND_IN_ANALYSER() override;

    // Throws std::logic_error if the host has replaced the netlist since.
    const TDB_NETLIST_STORE& get_netlist() const;

    const STA_CONSTRAINTS& get_constraints() const { return m_constraints; }
    STA_CONSTRAINTS& edit_constraints();

    // Propagates, if anything has changed. A design that cannot be timed is an MSG_INPUT_ERROR.
    void update();

    void prepare(const STA_TIMER_REQUEST& /*request*/) override { update(); }
    void make_slack_calculator(std::unique_ptr<STA_SLACK_CALCULATOR>& calculator) override;

    std::span<const STA_CLOCK_TARGET> get_clock_targets() const override;
    std::span<const STA_CLOCK_ARRIVAL> get_clock_arrivals(const TDB_NODE& node) const override;
    const STA_NET_DELAY_LISTS& get_net_delays() const override;
    const STA_SYNCH_CHAIN_FINDER* get_synch_chain_finder() const override { return &m_constraints.m_synchronizers; }

private:
    struct TIMING;

    int m_netlist_creation_timestamp;
    STA_CONSTRAINTS m_constraints;
    std::unique_ptr<const TIMING> m_timing;
};
