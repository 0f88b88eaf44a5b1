// A host whose analyser reports whatever a test lists, including all that the real one never produces.
#pragma once

#include "support/netlist_builder.h"
#include "support/test_support.h"

#include "compiler/facade.h"
#include "sta/analyser.h"
#include "tdc/accessories.h"
#include "timing_analysis/timing_results.h"
#include "vel_interface_sys.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>

inline constexpr int UNSET = STA_SAFE_TIME::UNSET;
inline constexpr int ILLEGAL = STA_SAFE_TIME::ILLEGAL;
inline constexpr std::array BOTH_MODES{VEL_NETLIST_MODE::SPEED, VEL_NETLIST_MODE::SPACE};

// A reported slack, built up by chained calls.
struct SLACK : STA_SLACK_CALCULATOR_HELPER {
    SLACK clocks(int src, int dst) const { return with(&SLACK::m_src_clock_id, src).with(&SLACK::m_dst_clock_id, dst); }
    SLACK max_skew(int id, int max_arrival_time) const;
    SLACK from_input(int delay) const;
    SLACK to_output(int delay) const;

    template <class T, class VALUE = bool>
    SLACK with(T STA_SLACK_CALCULATOR_HELPER::*member, VALUE value = true) const
    {
        SLACK changed = *this;
        changed.*member = T(value);
        return changed;
    }
};

// Both are from clock 0 to clock 0.
SLACK setup(int slack, int relationship = 1000);
SLACK hold(int slack, int relationship = 0);

// For a guardband override that asks for nothing.
struct SILENT_UTILITY : RTM_UTILITY {
    bool needs_frac_guardband(int, int) const override { return false; }
};

// A call's result, with the per-edge values in the order of the host's edges and as plain numbers.
struct OUTCOME {
    VEL_SYS::FLOW_RESULT flow;
    std::vector<int> raw, guardbanded, relaxed;
    std::vector<float> ratios, raw_crits, input_crits, output_crits;

    // Every bit of the result.
    std::vector<std::int64_t> bits() const;
};

// Installs itself in place of the stand-in host's analyser, accessories and facade while it lives.
class SCRIPTED_HOST : public NETLIST_BUILDER,
                      public STA_ANALYSER,
                      public TDC_STAND_IN_ACCESSORIES,
                      public ZCU_STAND_IN_FACADE {
public:
    explicit SCRIPTED_HOST(std::string_view paths = "");
    SCRIPTED_HOST(const SCRIPTED_HOST&) = delete;
    SCRIPTED_HOST& operator=(const SCRIPTED_HOST&) = delete;
    ~SCRIPTED_HOST() override;

    void report(const std::string& edge_name, const std::vector<SLACK>& slacks);

    // One slack for each edge, in the order of their ids.
    void report_each(const std::vector<SLACK>& slacks);

    void set_clock_target(const std::string& node_name) { m_clock_targets.push_back({0, node(node_name).m_id}); }
    void set_arrival(const std::string& node_name, int clock, int early, int late);
    void set_option(HDB_OPTION_ID id, int value) { ZCU_STAND_IN_FACADE::get_cap_inst()->m_options[id] = value; }

    // Each appends a constraint to the list. A null edge is allowed.
    STA_NET_DELAY& add_net_delay(std::vector<const STA_NET_DELAY*>& list, int required_delay,
                                 const std::vector<std::pair<const TDB_EDGE*, int>>& slacks);
    STA_NET_DELAY& add_net_skew(const std::vector<STA_NET_DELAY_PATH>& paths);

    STA_TDC_SYNCHRONIZER_CHAIN& add_chain(const std::vector<std::string>& registers);

    // One call under a keep-alive of its own.
    OUTCOME run(VEL_NETLIST_MODE mode);

    // A call in each mode, which must agree.
    OUTCOME run();

    // The timing analysis alone, in space mode, where the engine's ids are the host's.
    std::unique_ptr<VEL_TIMING_RESULTS> analyse(const VEL_TIMING_POLICY& policy = {});

    // The script.
    std::unique_ptr<VEL_SLACK_GUARDBAND_PARAMS_SYS> m_params = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    VEL_SYS::FLOW_OPTIONS m_options; // At first a setup run that asks for every analysis and every vector.
    std::map<int, std::vector<SLACK>> m_slacks;
    std::vector<STA_CLOCK_TARGET> m_clock_targets;
    std::map<int, std::vector<STA_CLOCK_ARRIVAL>> m_arrivals;
    STA_NET_DELAY_LISTS m_net_delays;
    std::optional<STA_SYNCH_CHAIN_FINDER> m_chain_finder{std::in_place};
    std::function<void(std::span<STA_SAFE_TIME>, e_tdc_accessories_analysis_type)> m_scaling;
    std::string m_missing_object; // The name of a host object that is to be null.

    // Runs at the start of each call into the host, on any thread.
    std::function<void()> m_on_host_call = [] {};

    // What the engine has told the host.
    STA_TIMER_REQUEST m_timer_request;
    std::uint8_t m_setting_during_analysis = 0;
    TDC_RACAD_REQUEST m_racad_request;
    bool m_is_in_racad_scope = false;
    std::map<int, std::vector<TDC_SKEW_MARK>> m_marks; // Empty until the engine says that they are loaded.
    int m_script_runs = 0;

private:
    class CALCULATOR;

    template <class T>
    T* unless_missing(const char* name, T* object) const
    {
        m_on_host_call();
        return m_missing_object == name ? nullptr : object;
    }

    STA_TIMER_ENGINE* get_timer_engine() override { return unless_missing("timer_engine", this); }
    ZCU_FACADE* get_facade() override { return unless_missing("facade", this); }
    HDB_CAP_INST* get_cap_inst() override { return unless_missing("cap_inst", ZCU_STAND_IN_FACADE::get_cap_inst()); }

    void prepare(const STA_TIMER_REQUEST& request) override;
    void make_slack_calculator(std::unique_ptr<STA_SLACK_CALCULATOR>& calculator) override;
    std::span<const STA_CLOCK_TARGET> get_clock_targets() const override;
    std::span<const STA_CLOCK_ARRIVAL> get_clock_arrivals(const TDB_NODE& tdb_node) const override;
    const STA_NET_DELAY_LISTS& get_net_delays() const override;
    const STA_SYNCH_CHAIN_FINDER* get_synch_chain_finder() const override;

    void enter_racad_scope(const TDC_RACAD_REQUEST& request) override;
    void leave_racad_scope() noexcept override { m_is_in_racad_scope = false; }
    void scale_edge_slacks(std::span<STA_SAFE_TIME> slacks, e_tdc_accessories_analysis_type type) override;
    void run_post_compute_slack_script() override;
    void begin_skew_marks() override;
    void mark_skew_edge(int edge_id, TDC_SKEW_MARK mark) override;
    void end_skew_marks() override;

    std::deque<STA_NET_DELAY> m_constraints;
    std::deque<STA_NET_DELAY_PATH> m_paths;
    std::map<int, std::vector<TDC_SKEW_MARK>> m_marks_so_far;
    std::mutex m_marks_mutex;

    STA_ANALYSER* m_previous_analyser = sta_install_analyser(this);
    TDC_STAND_IN_ACCESSORIES* m_previous_accessories = tdc_install_accessories(this);
    ZCU_STAND_IN_FACADE* m_previous_facade = zcu_install_facade(this);
};
