// Everything that the engine can ask of a timing analyser, as one interface. The sta_*.h functions pass their questions
// to whichever analyser is installed.
#pragma once

#include "vel_host/host_api.h"
#include "vel_host/sta_clocks.h"
#include "vel_host/sta_db_mgr.h"
#include "vel_host/sta_net_delay.h"
#include "vel_host/sta_synch_chain.h"

#include <span>

struct STA_CLOCK_TARGET {
    int m_clock_id;
    int m_node_id;
};

struct STA_CLOCK_ARRIVAL {
    int m_clock_id;
    STA_SAFE_TIME m_early;
    STA_SAFE_TIME m_late;
};

class HOST_API STA_ANALYSER : public STA_DB_MGR, public STA_TIMER_ENGINE {
public:
    virtual ~STA_ANALYSER() = default;

    std::uint8_t get_setting() const override { return m_setting; }
    void set_setting(std::uint8_t setting) noexcept override { m_setting = setting; }
    STA_TIMER_ENGINE* get_timer_engine() override { return this; }

    // The engine asks these only after `prepare`, and may ask from many threads at once.
    virtual std::span<const STA_CLOCK_TARGET> get_clock_targets() const = 0;
    virtual std::span<const STA_CLOCK_ARRIVAL> get_clock_arrivals(const TDB_NODE& node) const = 0;
    virtual const STA_NET_DELAY_LISTS& get_net_delays() const = 0;

    virtual const STA_SYNCH_CHAIN_FINDER* get_synch_chain_finder() const = 0;

private:
    std::uint8_t m_setting = 0;
};

// The analyser, which may be null, is not owned. Returns the one that was installed before.
HOST_API STA_ANALYSER* sta_install_analyser(STA_ANALYSER* analyser);
HOST_API STA_ANALYSER* sta_get_analyser();
