// The way in to the host's analyser: its database manager, and the timer engine that hands out slack calculators.
#pragma once

#include "host_api.h"
#include "sta_slack_calculator.h"

#include <cstdint>
#include <memory>

struct STA_TIMER_REQUEST {
    std::uint32_t m_analysis_types = 0;
    bool m_is_incremental = false;
    std::uint64_t m_delay_model = 0;
    bool m_with_io_paths = false;
    bool m_with_minmax_paths = false;
    bool m_with_max_skew = false;
};

class HOST_API STA_TIMER_ENGINE {
public:
    // Brings the timing up to date for the calculators that are made next.
    virtual void prepare(const STA_TIMER_REQUEST& request) = 0;
    virtual void make_slack_calculator(std::unique_ptr<STA_SLACK_CALCULATOR>& calculator) = 0;

protected:
    ~STA_TIMER_ENGINE() = default;
};

class HOST_API STA_DB_MGR {
public:
    // A byte whose meaning is the host's. The engine sets it for the length of an analysis and then puts it back.
    virtual std::uint8_t get_setting() const = 0;
    virtual void set_setting(std::uint8_t setting) noexcept = 0;

    virtual STA_TIMER_ENGINE* get_timer_engine() = 0;

protected:
    ~STA_DB_MGR() = default;
};

HOST_API STA_DB_MGR* sta_get_db_mgr();
