// The host's services for timing-driven compilation, which surround each call of the engine.
#pragma once

#include "host_api.h"
#include "sta_synch_chain.h"
#include "vel_types_sys.h"

#include <cstdint>

class HOST_API TDC_ACCESSORIES {
public:
    // Grows whenever the netlist is created or changed.
    virtual int get_netlist_timestamp() const = 0;

    // A handle that the engine passes on to the timer engine.
    virtual std::uint64_t get_delay_model() const = 0;

    // Null if the host has not looked for synchronisers.
    virtual const STA_SYNCH_CHAIN_FINDER* get_synch_chain_finder() const = 0;

protected:
    ~TDC_ACCESSORIES() = default;
};

HOST_API TDC_ACCESSORIES* tdc_get_accessories();
HOST_API void tdc_run_post_compute_slack_script(TDC_ACCESSORIES* accessories);

// Called in this order. The middle one is called from many threads at once, for different edges, and once for each skew
// subdomain in which the edge has a slack. Its id is the host's in either netlist mode.
HOST_API void tdc_alloc_skew_path_cached_data();
HOST_API void tdc_set_edge_as_skew_edge(int edge_id, bool is_default_skew);
HOST_API void tdc_set_skew_data_is_loaded();

enum class e_tdc_accessories_analysis_type {
    MAX_SETUP,
    MAX_HOLD,
    MIN_SETUP,
    MIN_HOLD,
    MAX_COLD_SETUP,
    MAX_COLD_HOLD,
};

// Changes the slacks in place by the host's delay model, and keeps their number. They are indexed by the netlist's edge
// ids: the engine's own in speed mode, for which netlist.get_tdb_edge gives the host's record, and the host's in space
// mode.
template <VEL_NETLIST_MODE MODE>
HOST_API void tdc_delay_module_batch_scale_edge_slack(VEL_EDGE_SLACKS& slacks, const VEL_NETLIST<MODE>& netlist,
                                                      e_tdc_accessories_analysis_type analysis_type);

enum class TDC_DELAY_CORNER { MAX, MIN, MAX_COLD };

// Puts the host's guardband override in force while it lives: from before a call's analysis until after its
// post-compute script, or until the call fails. `was_racad_run` is that FLOW_OPTIONS::racad_mode is not 0, and
// `is_second_mode` that it is 2; what the second mode means is up to the host.
class HOST_API TDC_RACAD_SCOPED_MANAGER {
public:
    TDC_RACAD_SCOPED_MANAGER(TDC_DELAY_CORNER corner, bool is_hold, bool was_racad_run, bool is_second_mode,
                             bool is_override_enabled);
    TDC_RACAD_SCOPED_MANAGER(const TDC_RACAD_SCOPED_MANAGER&) = delete;
    TDC_RACAD_SCOPED_MANAGER& operator=(const TDC_RACAD_SCOPED_MANAGER&) = delete;
    ~TDC_RACAD_SCOPED_MANAGER();

    // Must be true exactly if the call's parameter set carries an override.
    bool was_racad_run() const { return m_was_racad_run; }

private:
    bool m_was_racad_run;
};
