// What the host's analyser knows of clocks: where they start, and when they arrive.
#pragma once

#include "host_api.h"
#include "sta_safe_time.h"
#include "tdb_netlist.h"

#include <functional>
#include <vector>

using STA_CLOCK_TARGET_CALLBACK = std::function<void(int clock_id, int node_id)>;

struct HOST_API STA_CLOCK_INTERFACE {
    // Calls back once for each clock target, possibly from several threads at once, with the host's ids in either
    // netlist mode. A node id that is not below the node count makes the callback throw.
    void prl_iterate_over_clock_targets(const STA_CLOCK_TARGET_CALLBACK& callback) const;
};

HOST_API STA_CLOCK_INTERFACE sta_make_clock_interface();

class STA_ANALYSER;

class HOST_API STA_TDC_CLOCK_INTERFACE {
public:
    STA_TDC_CLOCK_INTERFACE();

    // Appends the ids of the node's clocks to `clock_ids`, if that is given.
    bool has_a_clock_thread_safe(const TDB_NODE* node, std::vector<int>* clock_ids) const;

private:
    const STA_ANALYSER* m_analyser;
};

class HOST_API STA_CLOCK_ARRIVAL_TIME_CALLBACK_INTERFACE {
public:
    virtual void on_arrival_time(int clock_id, STA_SAFE_TIME early, STA_SAFE_TIME late) const = 0;
    virtual ~STA_CLOCK_ARRIVAL_TIME_CALLBACK_INTERFACE() = default;
};

// Calls back on this thread, possibly more than once for a clock. Many threads call it at once, for different nodes.
HOST_API void sta_iterate_over_clock_arrival_times(const TDB_NODE* node,
                                                   const STA_CLOCK_ARRIVAL_TIME_CALLBACK_INTERFACE& callback);
