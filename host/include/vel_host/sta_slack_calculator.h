// How the host's analyser reports slacks: edge by edge, one callback for each requirement that covers the edge.
#pragma once

#include "host_api.h"
#include "sta_safe_time.h"
#include "tdb_netlist.h"
#include "ztl.h"

#include <cstdint>

class TDB_CORNER;

// Which signal transitions a query is about. The stand-in host keeps one delay for both.
enum class TDB_DELAY_EDGE { RISE = 0, FALL = 1, WORST = 2 };
enum class TDB_BORROW_RF { RISE = 0, FALL = 1, WORST = 2 };

// One reported slack. The engine asks it a dozen questions, millions of times a call, so it is a plain record that the
// analyser fills in and the answers are inline. Times are picoseconds. Few mistakes in it can be detected: most just
// give a wrong result.
struct STA_SLACK_CALCULATOR_HELPER {
    struct IO_ATTRIBUTES {
        // The port's input or output delay. A subdomain's smallest comes off the time that its paths have.
        STA_SAFE_TIME m_delay_outside_of_device;

        // When hold optimisation is for IO paths only, a subdomain is kept only if its inputs, or its outputs, include
        // a port and no virtual one.
        bool m_is_io = false;
        bool m_is_virtual = false;
    };

    STA_SAFE_TIME compute_slack(TDB_DELAY_EDGE) const { return m_slack; }
    bool is_long_path_analysis() const { return m_is_long_path; }

    bool is_max_skew_constraint() const { return m_is_max_skew; }
    int get_max_skew_assignment_id() const { return m_max_skew_assignment_id; }
    STA_SAFE_TIME get_max_skew_clock_uncertainty() const { return m_max_skew_clock_uncertainty; }
    STA_SAFE_TIME get_max_skew_user_requirement() const { return m_max_skew_user_requirement; }
    STA_SAFE_TIME get_max_skew_max_arrival_time() const { return m_max_skew_max_arrival_time; }

    bool is_minmax_constraint() const { return m_is_minmax; }
    bool src_is_io() const { return m_src_is_io; }
    bool dst_is_io() const { return m_dst_is_io; }
    bool is_async_path() const { return m_is_async; }
    bool is_datapath_constraint() const { return m_is_datapath; }
    bool is_dst_clock_inverted() const { return m_is_dst_clock_inverted; }

    int get_src_clock_id() const { return m_src_clock_id; }
    int get_dst_clock_id() const { return m_dst_clock_id; }
    int get_latch_minus_launch_time(bool /*with_exceptions*/, bool /*with_latency*/, TDB_BORROW_RF) const
    {
        return m_latch_minus_launch_time;
    }

    IO_ATTRIBUTES get_input_io_attributes(const TDB_EDGE&) const { return m_input_io; }
    IO_ATTRIBUTES get_output_io_attributes(const TDB_EDGE&) const { return m_output_io; }
    STA_SAFE_TIME get_crpr_credit() const { return m_crpr_credit; }

    // Optional, and used only under use_max_possible_slack_for_sr_computation. A clock transfer's relationship, less
    // its IO delays, plus this time is the slack that the path would have without any delay: so this is where useful
    // clock skew goes. If it is unset, the slack itself stands for that.
    STA_SAFE_TIME m_helper_time;

    // The worst slack of the paths through the edge. The engine drops the record if it is unset. For max skew it is a
    // path's length instead: minus that of the longest path through the edge on a setup run, and that of the shortest
    // on a hold run.
    STA_SAFE_TIME m_slack;

    // The launching and the capturing clock, by the ids that the clock arrivals use. Negative for no clock.
    int m_src_clock_id = -1;
    int m_dst_clock_id = -1;

    // The setup or hold relationship, or the min/max delay that replaces it: the time that the path has.
    int m_latch_minus_launch_time = 0;

    // The credit for the clock path that launch and capture share, which needs no guardband. It is read on edges into
    // keepers, and must be set there.
    STA_SAFE_TIME m_crpr_credit{0};

    // For an edge out of an input, and for one into an output. Elsewhere they stay as they are.
    IO_ATTRIBUTES m_input_io;
    IO_ATTRIBUTES m_output_io;

    // False on a hold run. The engine drops a slack of the other kind.
    bool m_is_long_path = true;

    // With the clocks and the relationship, these tell one clock transfer from another.
    bool m_is_minmax = false;             // A min/max delay gives the relationship.
    bool m_src_is_io = false;             // The path starts at an input.
    bool m_dst_is_io = false;             // It ends at an output.
    bool m_is_async = false;              // It ends over an async edge: recovery or removal.
    bool m_is_datapath = false;           // It is under a data-path constraint.
    bool m_is_dst_clock_inverted = false; // It is captured on the falling edge.

    // The record is for a max-skew assignment and no clock transfer. Only then are the fields below read.
    bool m_is_max_skew = false;
    int m_max_skew_assignment_id = 0; // Not negative.

    // Both required on a hold run. The engine takes the uncertainty off the skew that the user allows.
    STA_SAFE_TIME m_max_skew_clock_uncertainty{0};
    STA_SAFE_TIME m_max_skew_user_requirement;

    // Required on both kinds of run: the length of the assignment's longest setup path.
    STA_SAFE_TIME m_max_skew_max_arrival_time;
};

namespace STA_RV2 {

inline bool is_valid_slack_for_tdc(const STA_SLACK_CALCULATOR_HELPER& helper)
{
    return helper.m_slack.is_strictly_legal();
}

} // namespace STA_RV2

class HOST_API STA_SLACK_CALCULATOR_CALLBACK_BASE {
public:
    virtual void on_slack(const STA_SLACK_CALCULATOR_HELPER&) {}

    // An analyser that may come up with unusable slacks asks this first.
    virtual bool accepts_slack(const STA_SLACK_CALCULATOR_HELPER& helper)
    {
        return STA_RV2::is_valid_slack_for_tdc(helper);
    }

    virtual ~STA_SLACK_CALCULATOR_CALLBACK_BASE() = default;
};

// The bits of an analysis-type mask.
inline constexpr std::uint32_t STA_SETUP = 1;
inline constexpr std::uint32_t STA_HOLD = 2;
inline constexpr std::uint32_t STA_RECOVERY = 4;
inline constexpr std::uint32_t STA_REMOVAL = 8;

class HOST_API STA_SLACK_CALCULATOR {
public:
    virtual ~STA_SLACK_CALCULATOR() = default;

    virtual void set_analysis_types(std::uint32_t mask, const ZTL_SMALL_VECTOR<TDB_CORNER*>& corners,
                                    bool is_incremental) = 0;

    // Calls back on this thread for each slack of the edge. Many threads call it at once, for different edges. The
    // edge is the host's record in either netlist mode: each edge that keepers reach in speed mode, and each whose two
    // nodes exist in space mode.
    virtual void iterate_over_node_or_edge_slacks(STA_SLACK_CALCULATOR_CALLBACK_BASE& callback,
                                                  const TDB_EDGE& edge) const = 0;
};

HOST_API const ZTL_SMALL_VECTOR<TDB_CORNER*>& sta_get_corners();
HOST_API TDB_CORNER* sta_get_current_tdb_corner();
