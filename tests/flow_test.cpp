/*
 * Drives the engine from its options to its result vectors and log, against a scripted host that
 * supplies the slacks and records what it is asked for. Typically a test changes an option or a
 * host setting, calls host.run() and compares the outcome. A few call VEL_SYS::run_flow directly,
 * to control the keep-alive or to go without one, which works only when the hold analysis is
 * skipped. The last tests pin the cookies, the hash values of result vectors, without running the
 * engine.
 */
#include "support/scripted_host.h"

#include "base/profile.h"
#include "flow/timing_cookies.h"
#include "vel_cookie.h"
#include "vel_host/gen_profiler.h"

#include <atomic>
#include <numeric>

using testing::Contains;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using enum VEL_LPSP_TYPE;
using enum VEL_NETLIST_MODE;

namespace {

// The result vectors follow the order of the edges: 0 is in>a, 1 is a>r and 2 is the clock edge
// clk=>r. Both data edges carry a setup and a hold slack, so the analysis asked for decides which
// one shows. Nothing is reported for edge 2, hence the UNSET that ends the raw slacks.
struct Flow : testing::Test {
    Flow()
    {
        host.report("in>a", {setup(-20), hold(7)});
        host.report("a>r", {setup(300), hold(-5)});
    }

    SCRIPTED_HOST host{"in > a > r, clk => r"};
    // A reference into host, so a change made here reaches the next run. It has to stay below
    // host, because members are initialised in the order of their declaration.
    VEL_SYS::FLOW_OPTIONS& options = host.m_options;
};

} // namespace

TEST_F(Flow, SetupAndHoldTakeTheirOwnSlacksUnderTheCallersSetting)
{
    host.set_setting(3);
    options.sta_db_mgr_setting = 9;
    EXPECT_THAT(host.run().raw, ElementsAre(-20, 300, UNSET));
    EXPECT_THAT(host.m_timer_request, FieldsAre(5, false, 0, true, true, true));
    // The 9 from the options holds only while the analysis runs. Afterwards the host must have its
    // own 3 back.
    EXPECT_EQ(host.m_setting_during_analysis, 9);
    EXPECT_EQ(host.get_setting(), 3);

    options.lpsp = SP;
    options.enable_max_skew_slacks = false;
    const OUTCOME outcome = host.run();
    EXPECT_THAT(outcome.raw, ElementsAre(7, -5, UNSET));
    EXPECT_THAT(host.m_timer_request, FieldsAre(10, false, 0, true, true, false));
    EXPECT_THAT(outcome.ratios, IsEmpty());
    EXPECT_THAT(outcome.raw_crits, IsEmpty());
    // A run() without a mode counts two script runs, so the two calls make four. A run(SPEED)
    // counts one.
    EXPECT_EQ(host.m_script_runs, 4);
}

TEST_F(Flow, AVectorIsFilledOnlyIfItIsAskedFor)
{
    const OUTCOME full = host.run();
    EXPECT_EQ(full.flow.clock_network_edges, nullptr);

    options.enable_compute_unrelaxed_slacks = options.enable_slack_ratios = false;
    const OUTCOME first = host.run();
    EXPECT_TRUE(first.guardbanded.empty() && first.ratios.empty() && !first.flow.worst_slack_ratio.is_valid());
    // Leaving out the unrelaxed slacks must not disturb what is derived along with them, so the
    // remaining vectors have to equal those of the full run.
    EXPECT_EQ(first.relaxed, full.relaxed);
    EXPECT_EQ(first.input_crits, full.input_crits);

    options.enable_compute_relaxed_slacks = options.enable_edge_criticalities = false;
    const OUTCOME second = host.run();
    EXPECT_TRUE(second.relaxed.empty() && second.output_crits.empty());
    // The options add up through the test, so both slack vectors are off by now. The worst slack
    // is still worked out: -20 is the lower of -20 and 300, with no guardband taken off.
    EXPECT_EQ(second.flow.worst_non_skew_guardbanded_slack, -20);

    options.return_clock_network_edges = true;
    options.enable_default_skew_analysis = false;
    // A direct call to run_flow needs its own keep-alive, which here also lives on while the
    // returned pointer is read.
    const VEL_NETLIST_KEEP_ALIVE keep_alive(SPACE);
    const auto* clock_edges = VEL_SYS::run_flow(options).clock_network_edges;
    EXPECT_TRUE(clock_edges->test(VEL_EDGE_ID(2)) && !clock_edges->test(VEL_EDGE_ID(1)));
}

TEST_F(Flow, TheHostsHoldSettingSkipsOrNarrowsOnlyHoldRuns)
{
    host.set_option(HDB_OPTION_ID::OPTIMIZE_HOLD_TIMING, HDB_VALUE_OFF);
    EXPECT_THAT(host.run().raw, ElementsAre(-20, 300, UNSET));

    // It needs neither a keep-alive nor parameters.
    CAPTURED_LOG log;
    EXPECT_EQ(VEL_SYS::run_flow({.lpsp = SP}).netlist, nullptr);
    // The notice must be the only line, so nothing else may be logged ahead of the skip.
    EXPECT_THAT(
        log.lines(),
        ElementsAre("Skipping short path timing analysis because it is disabled via ZSF: OPTIMIZE_HOLD_TIMING"));

    host.set_option(HDB_OPTION_ID::OPTIMIZE_HOLD_TIMING, HDB_VALUE_IO_PATHS);
    host.report("a>r", {hold(50).from_input(0)});
    options.lpsp = SP;
    // The 7 on in>a is dropped although its source is called "in". What counts is the from_input
    // mark on the slack, and only the 50 has it.
    EXPECT_THAT(host.run().raw, ElementsAre(UNSET, 50, UNSET));
}

// Breaks one thing at a time and expects three things of the failed call: the matching error, the
// caller's setting back at 3 and the RACAD scope closed. The repaired run must then give the same
// bits as before, so a failure may leave nothing behind that colours a later result.
TEST_F(Flow, AFailedCallRestoresTheSettingAndTheNextOneWorks)
{
    const VEL_SYS::FLOW_OPTIONS good_options = options;
    const auto expected = host.run().bits();
    host.set_setting(3);

    // Each entry pairs a text expected in the error with the action that provokes it. The actions
    // change the options, the installed host objects or the host itself, and run only in the loop
    // below.
    std::vector<std::pair<std::string, std::function<void()>>> faults{
        {"Unknown delay corner", [&] { options.corner = VEL_CORNER_TYPE::END; }},
        {"Dead end", [&] { options.lpsp = VEL_LPSP_TYPE{2}; }},
        {"slack_guardband_params", [&] { options.slack_guardband_params = nullptr; }},
        {"Presense of RACAD GB Override should be equal to the fact that RACAD was run",
         [&] { options.racad_mode = 1; }},
        {"Net delay skew analysis is not available when net delay analysis is disabled",
         [&] { options.enable_net_delay_analysis = false; }},
        {"zcu_util", [] { zcu_install_facade(nullptr); }},
        {"tdc_accessories", [] { tdc_install_accessories(nullptr); }},
        {"sta_db_mgr", [] { sta_install_analyser(nullptr); }},
    };
    for (const char* object : {"facade", "cap_inst", "timer_engine", "slack_calculator"}) {
        // The pointer is captured by value because the loop variable is gone by the time the
        // action runs.
        faults.emplace_back(object, [&, object] { host.m_missing_object = object; });
    }
    for (const auto& [text, break_something] : faults) {
        break_something();
        EXPECT_INTERNAL_ERROR(host.run(), text);
        EXPECT_EQ(host.get_setting(), 3);
        EXPECT_FALSE(host.m_is_in_racad_scope);

        // Everything an action could have touched is put back, whichever one ran, so a new kind of
        // fault needs its repair added here.
        options = good_options;
        host.m_missing_object.clear();
        zcu_install_facade(&host);
        tdc_install_accessories(&host);
        sta_install_analyser(&host);
        EXPECT_EQ(host.run().bits(), expected) << text;
    }
    // Unlike a skipped hold run, a real analysis without a keep-alive is refused.
    EXPECT_INTERNAL_ERROR(VEL_SYS::run_flow(options), StartsWith("No VEL_NETLIST_KEEP_ALIVE object was instantiated"));
}

TEST_F(Flow, TheRacadScopeIsToldTheCornerTheAnalysisTheModeAndTheOverride)
{
    for (const auto& [corner, lpsp, told] :
         {std::tuple{VEL_CORNER_TYPE::MAX_CORNER, SP, TDC_RACAD_REQUEST{TDC_DELAY_CORNER::MAX, true}},
          {VEL_CORNER_TYPE::MIN_CORNER, LP, {TDC_DELAY_CORNER::MIN, false}}}) {
        options.corner = corner;
        options.lpsp = lpsp;
        host.run();
        // The second field is true for hold and false for setup. The fields not named keep their
        // defaults, as no RACAD mode is set yet.
        EXPECT_EQ(host.m_racad_request, told);
    }

    const SILENT_UTILITY utility;
    options.corner = VEL_CORNER_TYPE::MAX_COLD_CORNER;
    for (const auto& [mode, is_enabled] : {std::pair{1, true}, {2, false}}) {
        options.racad_mode = mode;
        host.m_params->set_racad_gb_override(VEL_RACAD_GB_OVERRIDE_SYS::make_instance(is_enabled, utility));
        host.run();
        // The options still ask for setup from the loop above, hence the false in second place.
        // The third field is true for both modes, the fourth only for mode 2, and the last repeats
        // whether the override is enabled.
        EXPECT_EQ(host.m_racad_request,
                  (TDC_RACAD_REQUEST{TDC_DELAY_CORNER::MAX_COLD, false, true, mode == 2, is_enabled}));
    }
    // The override is still installed, so this is the opposite mismatch to a mode without an
    // override. Both must fail.
    options.racad_mode = 0;
    EXPECT_INTERNAL_ERROR(host.run(), StartsWith("Presense of RACAD GB Override"));
}

TEST_F(Flow, TheRacadScopeLastsThroughTheCookiesAndTheScript)
{
    bool was_open_at_cookie = false;
    std::atomic<bool> was_open_at_last_host_call = false;
    const MSG_SCOPED_DEBUG_SINK sink([&](const std::string& line) {
        // Accumulates with |= because many lines pass through the sink and only the one with the
        // final cookie matters.
        was_open_at_cookie |= line.starts_with("Final timing cookie") && host.m_is_in_racad_scope;
    });
    // Each host call overwrites the flag, so what remains is the state at the last one.
    host.m_on_host_call = [&] { was_open_at_last_host_call = host.m_is_in_racad_scope; };
    host.run(SPEED);
    EXPECT_TRUE(was_open_at_cookie);
    EXPECT_TRUE(was_open_at_last_host_call && host.m_script_runs == 1);
    EXPECT_FALSE(host.m_is_in_racad_scope);
}

TEST_F(Flow, ASecondCallUnderOneKeepAliveBuildsNothingAgain)
{
    // Runs the engine once between starting and ending a profile, then counts the rows in the
    // netlist category. The count therefore covers that one call.
    const auto count_builds = [&] {
        GEN_PROFILE_BINS::initialize("test", true, true);
        VEL_SYS::run_flow(options);
        GEN_PROFILE_BINS::finalize("test", false);
        return std::ranges::count(gen_get_profile(), "VEL Netlist", &GEN_PROFILE_ROW::m_category);
    };
    const VEL_NETLIST_KEEP_ALIVE keep_alive(SPEED);
    EXPECT_EQ(count_builds(), 4);
    // The same keep-alive still holds the netlist, so the second call must add no building step.
    EXPECT_EQ(count_builds(), 0);
}

TEST_F(Flow, CookiesAndTheParameterPrintoutCanBeSwitchedOff)
{
    CAPTURED_LOG log;
    with_config({{"vel_compute_cookies", 0}, {"vel_compute_sta_raw_slacks_cookie", 0}, {"vel_print_gb_params", 0}},
                [&] { host.run(SPEED); });
    // "iming cookie" leaves out the first letter so that it matches both "Timing cookie" and
    // "Final timing cookie".
    EXPECT_THAT(log.lines(), Not(Contains(testing::AnyOf(HasSubstr("iming cookie"), HasSubstr("raw slacks cookie"),
                                                         HasSubstr("Guardband Params")))));
    EXPECT_EQ(host.m_script_runs, 1);

    // Outside with_config the printout is back, which shows that its absence above came from the
    // switch.
    host.run(SPEED);
    EXPECT_THAT(log.lines(), Contains(StartsWith("VEL Slack Guardband Params:\nabs_base\tlong_path\t")));
}

TEST_F(Flow, TheHostsNetlistIsDumpedAtEveryCallEvenASkippedOne)
{
    const SCRATCH_FOLDER folder;
    host.set_option(HDB_OPTION_ID::OPTIMIZE_HOLD_TIMING, HDB_VALUE_OFF);
    with_config({{"vel_dump_tdb_netlist", 1}}, [&] {
        host.run(SPEED);
        // This hold run is skipped and has no keep-alive, yet it must write dump number 1. The
        // dump therefore has to come before the decision to skip.
        VEL_SYS::run_flow({.lpsp = SP});
    });
    EXPECT_THAT(folder.file_names(), ElementsAre("vel_tdb_netlist.dump.0", "vel_tdb_netlist.dump.1"));
    EXPECT_THAT(folder.read("vel_tdb_netlist.dump.1"), HasSubstr(R"(name="clk" type="input")"));
}

TEST(EmptyFlow, ANetlistWithoutEdgesGivesEmptyVectorsAndTheirCookie)
{
    SCRIPTED_HOST host;
    CAPTURED_LOG log;
    const OUTCOME outcome = host.run();
    EXPECT_EQ(outcome.flow.figure_of_merit, VEL_FIGURE_OF_MERIT(0));
    // Other lines may appear and the order is free. An unset ratio prints as "--", while the worst
    // raw slack prints as a number even with no edge to take it from.
    EXPECT_THAT(log.lines(), testing::IsSupersetOf({"STA raw slacks cookie is 0", "Found 0 relaxation groups",
                                                    "Subdomain Edge List Builder: Collected 0 TLSs",
                                                    "Worst Non-Skew Raw Slack: -2147483647", "Worst Slack Ratio: --",
                                                    "Final timing cookie is 1139074621"}));
}

TEST(Cookies, HaveTheirKnownValues)
{
    std::vector<int> counting(2000);
    std::iota(counting.begin(), counting.end(), 0);

    // Taking the element away, 5 here and 0x3F800000 (the bits of 1.0F) on the next line, leaves
    // 0x9E3779B9 both times. A fraction thus counts by its bit pattern, and an unset one like the
    // integer -1.
    EXPECT_EQ(vel_cookie_of(std::vector{STA_SAFE_TIME(5)}).m_value, 0x9E3779BE);
    EXPECT_EQ(vel_cookie_of(std::vector{VEL_FRACTION(1.0F)}).m_value, 0xDDB779B9);
    EXPECT_EQ(vel_cookie_of(std::vector{VEL_FRACTION()}).m_value, vel_cookie_of(std::vector{-1}).m_value);
    EXPECT_EQ(vel_cookie_of(std::vector(1025, 1)).m_value, 0x1C0CC0E1);
    EXPECT_EQ(vel_cookie_of(counting).m_value, 904239791);
}

TEST(Cookies, EachVectorOfAResultGetsItsOwnAndAnEmptyOneNone)
{
    std::vector<STA_SAFE_TIME> slacks;
    std::vector<VEL_FRACTION> ratios;
    for (int i = 0; i < 3000; ++i) {
        slacks.emplace_back(i - 1000);
        // Every third ratio is unset, so the cookie has to cope with a mixture.
        ratios.push_back(i % 3 == 0 ? VEL_FRACTION() : VEL_FRACTION(static_cast<float>(i) / 3000));
    }
    VEL_SYS::FLOW_RESULT result;
    // The result gets copies, because the originals are hashed again below for comparison.
    result.raw_slacks = VEL_EDGE_SLACKS(std::vector(slacks));
    result.slack_ratios = VEL_EDGE_FRACTIONS(std::vector(ratios));

    const CAPTURED_LOG log;
    compute_and_display_cookie(result);
    // An ASSERT, since the lines are indexed next. An empty vector still gets its line, with
    // cookie 0, so the positions stay fixed.
    ASSERT_EQ(log.lines().size(), 8U);
    EXPECT_EQ(log.lines()[0], "Timing cookie for raw slacks is " + std::to_string(vel_cookie_of(slacks).m_value));
    EXPECT_EQ(log.lines()[1], "Timing cookie for guardbanded slacks is 0");
    EXPECT_EQ(log.lines()[3], "Timing cookie for slack ratios is " + std::to_string(vel_cookie_of(ratios).m_value));
}
