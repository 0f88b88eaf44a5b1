/*
 * Feeds the timing engine scripted answers and records what the engine says back. A test fills the
 * host's maps and lists, `run` or `analyse` starts the engine, and the engine calls the overrides
 * here through the analyser, accessories and facade that the host installed. `run` then puts the
 * per-edge results in the order of the host's edge ids, so those of different netlist modes can be
 * compared. The script must stay unchanged while the engine runs, since the lookups take no lock.
 */
#include "support/scripted_host.h"

#include "vel_timing_analysis.h"

#include <bit>
namespace {

int to_plain(STA_SAFE_TIME time)
{
    return time.value();
}

float to_plain(VEL_FRACTION fraction)
{
    return std::bit_cast<float>(fraction);
}

// An edge that the netlist leaves out gets the missing value.
template <class T>
auto in_host_order(const VEL_ID_VEC<VEL_EDGE_ID, T>& values, const VEL_NETLIST_VARIANT* variant)
{
    std::vector<decltype(to_plain(T()))> ordered;
    // An empty vector returns before the variant is dereferenced, so the variant may be null then.
    if (values.empty()) {
        return ordered;
    }
    vel_visit_netlist(*variant, [&](const auto& netlist) {
        for (int id = 0; id < netlist.get_tdb_netlist().get_edges().m_count; ++id) {
            // A position in the list is a host edge id, not the engine's. If the engine lacks edge
            // 1 of three, the list is value 0, the missing value, value 2.
            const VEL_EDGE_ID edge = netlist.get_edge_id(id);
            ordered.push_back(to_plain(edge.is_valid() ? values.at(edge) : T()));
        }
    });
    return ordered;
}

} // namespace

SLACK SLACK::max_skew(int id, int max_arrival_time) const
{
    // A later `with` can override anything set here, as each call returns a changed copy.
    return with(&SLACK::m_is_max_skew)
        .with(&SLACK::m_max_skew_assignment_id, id)
        .with(&SLACK::m_max_skew_max_arrival_time, max_arrival_time)
        .with(&SLACK::m_max_skew_user_requirement, 1000);
}

SLACK SLACK::from_input(int delay) const
{
    return with(&SLACK::m_src_is_io).with(&SLACK::m_input_io, IO_ATTRIBUTES{STA_SAFE_TIME(delay), true, false});
}

SLACK SLACK::to_output(int delay) const
{
    return with(&SLACK::m_dst_is_io).with(&SLACK::m_output_io, IO_ATTRIBUTES{STA_SAFE_TIME(delay), true, false});
}

SLACK setup(int slack, int relationship)
{
    // Leaves m_is_long_path at its default, which `hold` then clears.
    return SLACK().clocks(0, 0).with(&SLACK::m_slack, slack).with(&SLACK::m_latch_minus_launch_time, relationship);
}

SLACK hold(int slack, int relationship)
{
    return setup(slack, relationship).with(&SLACK::m_is_long_path, false);
}

// Floats go in as bit patterns, so a comparison tells 0 from -0 and lets identical NaNs match.
std::vector<std::int64_t> OUTCOME::bits() const
{
    std::vector<std::int64_t> all{
        flow.figure_of_merit.value_or_invalid(), flow.sum_of_clock_subdomain_worst_neg_slacks.value_or_invalid(),
        flow.worst_non_skew_raw_slack.value(),   flow.worst_non_skew_guardbanded_slack.value(),
        flow.triggered_short_path_hold_backoff,  std::bit_cast<std::int32_t>(flow.worst_slack_ratio)};
    for (const auto* slacks : {&raw, &guardbanded, &relaxed}) {
        all.insert(all.end(), slacks->begin(), slacks->end());
    }
    for (const auto* fractions : {&ratios, &raw_crits, &input_crits, &output_crits}) {
        for (const float fraction : *fractions) {
            all.push_back(std::bit_cast<std::int32_t>(fraction));
        }
    }
    return all;
}

// It reports every slack that is listed, of whichever analysis, and asks no filter.
class SCRIPTED_HOST::CALCULATOR final : public STA_SLACK_CALCULATOR {
public:
    explicit CALCULATOR(const SCRIPTED_HOST& host) : m_host(host) {}

    void set_analysis_types(std::uint32_t, const ZTL_SMALL_VECTOR<TDB_CORNER*>&, bool) override
    {
        m_host.m_on_host_call();
    }

    void iterate_over_node_or_edge_slacks(STA_SLACK_CALCULATOR_CALLBACK_BASE& callback,
                                          const TDB_EDGE& tdb_edge) const override
    {
        m_host.m_on_host_call();
        // An edge without a listed slack gives no callback. `find` adds nothing to the map, so
        // threads may look up slacks at the same time.
        if (const auto found = m_host.m_slacks.find(tdb_edge.m_id); found != m_host.m_slacks.end()) {
            for (const SLACK& slack : found->second) {
                callback.on_slack(slack);
            }
        }
    }

private:
    const SCRIPTED_HOST& m_host;
};

// m_params is declared before m_options, so it exists when its pointer is taken here. A test that
// replaces m_params must set slack_guardband_params again.
SCRIPTED_HOST::SCRIPTED_HOST(std::string_view paths)
    : NETLIST_BUILDER(paths), m_options{.enable_max_skew_slacks = true,
                                        .enable_net_delay_analysis = true,
                                        .enable_net_delay_skew_analysis = true,
                                        .enable_default_skew_analysis = true,
                                        .enable_compute_unrelaxed_slacks = true,
                                        .enable_compute_relaxed_slacks = true,
                                        .slack_guardband_params = m_params.get(),
                                        .enable_slack_ratios = true,
                                        .enable_edge_criticalities = true}
{}

SCRIPTED_HOST::~SCRIPTED_HOST()
{
    // Each host puts back what it found installed, so nested hosts must end in reverse order.
    sta_install_analyser(m_previous_analyser);
    tdc_install_accessories(m_previous_accessories);
    zcu_install_facade(m_previous_facade);
    // Both traits become true whatever they were before, so a test may switch them off without
    // restoring them.
    dev_set_trait(DEV_TRAIT::GUARDBAND_USES_CRPR, true);
    dev_set_trait(DEV_TRAIT::METASTABILITY_OPTIMIZATION, true);
}

void SCRIPTED_HOST::report(const std::string& edge_name, const std::vector<SLACK>& slacks)
{
    std::ranges::copy(slacks, std::back_inserter(m_slacks[edge(edge_name).m_id]));
}

void SCRIPTED_HOST::report_each(const std::vector<SLACK>& slacks)
{
    // The third slack goes to edge 2, behind those already reported there.
    for (int id = 0; const SLACK& slack : slacks) {
        m_slacks[id++].push_back(slack);
    }
}

void SCRIPTED_HOST::set_arrival(const std::string& node_name, int clock, int early, int late)
{
    m_arrivals[node(node_name).m_id].push_back({clock, STA_SAFE_TIME(early), STA_SAFE_TIME(late)});
}

STA_NET_DELAY& SCRIPTED_HOST::add_net_delay(std::vector<const STA_NET_DELAY*>& list, int required_delay,
                                            const std::vector<std::pair<const TDB_EDGE*, int>>& slacks)
{
    // A deque does not move its elements when it grows at the end, so the pointer in the list and
    // the returned reference stay valid while the host lives.
    STA_NET_DELAY& constraint = m_constraints.emplace_back();
    constraint.m_required_delay = required_delay;
    constraint.m_number_of_edges = static_cast<int>(slacks.size());
    for (const auto& [tdb_edge, slack] : slacks) {
        constraint.m_edge_slacks[tdb_edge] = slack;
    }
    list.push_back(&constraint);
    return constraint;
}

STA_NET_DELAY& SCRIPTED_HOST::add_net_skew(const std::vector<STA_NET_DELAY_PATH>& paths)
{
    // The edge count starts at 0 and sums over the paths: paths of 1 and 3 edges give 4. The
    // constraint points to copies in m_paths, so the caller's vector need not last.
    STA_NET_DELAY& constraint = add_net_delay(m_net_delays.m_skew, 0, {});
    for (const STA_NET_DELAY_PATH& path : paths) {
        constraint.m_paths.push_back(&m_paths.emplace_back(path));
        constraint.m_number_of_edges += static_cast<int>(path.m_edges.size());
    }
    return constraint;
}

STA_TDC_SYNCHRONIZER_CHAIN& SCRIPTED_HOST::add_chain(const std::vector<std::string>& registers)
{
    STA_TDC_SYNCHRONIZER_CHAIN& chain = m_chain_finder->m_chains.emplace_back();
    for (const std::string& name : registers) {
        chain.m_registers.push_back(&node(name));
        ++chain.m_length;
    }
    return chain;
}

OUTCOME SCRIPTED_HOST::run(VEL_NETLIST_MODE mode)
{
    // Must last until the conversions below are done, because they walk flow.netlist after
    // run_flow has returned.
    const VEL_NETLIST_KEEP_ALIVE keep_alive(mode);
    OUTCOME outcome;
    const VEL_SYS::FLOW_RESULT& flow = outcome.flow = VEL_SYS::run_flow(m_options);
    outcome.raw = in_host_order(flow.raw_slacks, flow.netlist);
    outcome.guardbanded = in_host_order(flow.guardbanded_slacks, flow.netlist);
    outcome.relaxed = in_host_order(flow.relaxed_guardbanded_slacks, flow.netlist);
    outcome.ratios = in_host_order(flow.slack_ratios, flow.netlist);
    outcome.raw_crits = in_host_order(flow.raw_criticalities, flow.netlist);
    outcome.input_crits = in_host_order(flow.input_criticalities, flow.netlist);
    outcome.output_crits = in_host_order(flow.output_criticalities, flow.netlist);
    return outcome;
}

OUTCOME SCRIPTED_HOST::run()
{
    // Both runs share the host, so m_script_runs goes on counting, while the skew marks and
    // requests are those of the latest call.
    const OUTCOME in_space_mode = run(VEL_NETLIST_MODE::SPACE);
    OUTCOME in_speed_mode = run(VEL_NETLIST_MODE::SPEED);
    EXPECT_EQ(in_speed_mode.bits(), in_space_mode.bits()) << "The two modes disagree";
    return in_speed_mode;
}

std::unique_ptr<VEL_TIMING_RESULTS> SCRIPTED_HOST::analyse(const VEL_TIMING_POLICY& policy)
{
    VEL_NETLIST_ENV env(get(), VEL_NETLIST_MODE::SPACE);
    return VEL_SYS::run_timing_analysis_visit(env, m_options, policy);
}

void SCRIPTED_HOST::prepare(const STA_TIMER_REQUEST& request)
{
    m_on_host_call();
    m_timer_request = request;
    m_setting_during_analysis = get_setting();
}

void SCRIPTED_HOST::make_slack_calculator(std::unique_ptr<STA_SLACK_CALCULATOR>& calculator)
{
    // A calculator named as missing leaves the caller's pointer as it was.
    if (unless_missing("slack_calculator", this)) {
        calculator = std::make_unique<CALCULATOR>(*this);
    }
}

std::span<const STA_CLOCK_TARGET> SCRIPTED_HOST::get_clock_targets() const
{
    m_on_host_call();
    return m_clock_targets;
}

std::span<const STA_CLOCK_ARRIVAL> SCRIPTED_HOST::get_clock_arrivals(const TDB_NODE& tdb_node) const
{
    m_on_host_call();
    const auto found = m_arrivals.find(tdb_node.m_id);
    // The span views the script's own list, so a later set_arrival for this node can invalidate
    // it.
    return found == m_arrivals.end() ? std::span<const STA_CLOCK_ARRIVAL>() : found->second;
}

const STA_NET_DELAY_LISTS& SCRIPTED_HOST::get_net_delays() const
{
    m_on_host_call();
    return m_net_delays;
}

const STA_SYNCH_CHAIN_FINDER* SCRIPTED_HOST::get_synch_chain_finder() const
{
    m_on_host_call();
    return m_chain_finder ? &*m_chain_finder : nullptr;
}

void SCRIPTED_HOST::enter_racad_scope(const TDC_RACAD_REQUEST& request)
{
    m_on_host_call();
    m_racad_request = request;
    m_is_in_racad_scope = true;
}

void SCRIPTED_HOST::scale_edge_slacks(std::span<STA_SAFE_TIME> slacks, e_tdc_accessories_analysis_type type)
{
    m_on_host_call();
    if (m_scaling) {
        m_scaling(slacks, type);
    }
}

void SCRIPTED_HOST::run_post_compute_slack_script()
{
    m_on_host_call();
    ++m_script_runs;
}

void SCRIPTED_HOST::begin_skew_marks()
{
    m_on_host_call();
    // Clearing m_marks too keeps an earlier run's marks from showing while new ones are loaded.
    m_marks.clear();
    m_marks_so_far.clear();
}

void SCRIPTED_HOST::mark_skew_edge(int edge_id, TDC_SKEW_MARK mark)
{
    m_on_host_call();
    // Marks may come from several threads, and operator[] can add to the map. The hook runs before
    // the lock is taken, so a slow hook does not block other threads' marks.
    const std::scoped_lock lock(m_marks_mutex);
    m_marks_so_far[edge_id].push_back(mark);
}

void SCRIPTED_HOST::end_skew_marks()
{
    m_on_host_call();
    // Takes no lock, so each mark_skew_edge call must have returned by now. The exchange leaves
    // the working map empty for the next load.
    m_marks = std::exchange(m_marks_so_far, {});
}
