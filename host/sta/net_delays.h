// The net-delay and net-skew constraints, worked out over the edges that they choose.
#pragma once

#include "sta/constraints.h"
#include "vel_host/sta_net_delay.h"

#include <deque>

class STA_NET_DELAYS {
public:
    STA_NET_DELAYS(const TDB_NETLIST& netlist, const STA_CONSTRAINTS& constraints);
    STA_NET_DELAYS(const STA_NET_DELAYS&) = delete;
    STA_NET_DELAYS& operator=(const STA_NET_DELAYS&) = delete;

    const STA_NET_DELAY_LISTS& get_lists() const { return m_lists; }

private:
    void add_edge(STA_NET_DELAY& net_delay, STA_NET_CONSTRAINT::KIND kind, const TDB_EDGE& edge);

    // What the lists point to.
    std::deque<STA_NET_DELAY> m_net_delays;
    std::deque<STA_NET_DELAY_PATH> m_paths;

    STA_NET_DELAY_LISTS m_lists;
};
