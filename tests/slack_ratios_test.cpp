/*
 * Puts slacks on the edges of small register chains, runs the engine and compares the ratio of
 * each edge with figures worked by hand. A test builds a SCRIPTED_HOST, reports slacks to it, sets
 * options or parameters and then calls `run`, whose ratios come in the order of the edge ids. Some
 * tests run one host several times, so slacks, options and parameters from an earlier step still
 * count unless the test resets them. An edge without a slack is expected to be NaN.
 */
#include "support/scripted_host.h"

using testing::ElementsAre;
using testing::FloatEq;
using testing::IsNan;
using testing::Pointwise;

namespace {

// Under the max-possible option the helper time widens what a slack is divided by: 500 with a
// helper time of 1000 gives 500 / (1000 + 1000) = 0.25.
SLACK helped(const SLACK& slack, int time)
{
    return slack.with(&SLACK::m_helper_time, time);
}

} // namespace

TEST(SlackRatios, EachRuleGivesItsWorkedFigures)
{
    struct CASE {
        const char* m_rule;
        std::vector<SLACK> m_slacks;
        std::vector<float> m_ratios;
        bool m_use_max_possible_slack = false;
    };
    // A relative span is one more than the time it comes from, hence the 899. From -100 to 1899 it
    // is 1899 + 100 + 1 = 2000, so 150 gives (150 + 100) / 2000 = 0.125.
    const auto crossing = [](int slack) { return setup(slack, 899).clocks(1, 0); };

    // Plain slacks are divided by the required time, 1000 unless given, so the asynchronous 500
    // gives 0.5 where a relative ratio would be 500 / 1001. In the row on plain subdomains the
    // best plain ratio is 2000 / 1000 = 2, which turns 1000 / 2000 into 0.5 / 2 = 0.25.
    for (const CASE& c : std::initializer_list<CASE>{
             {"plain, capped at 1", {setup(250), setup(500), setup(1500)}, {0.25F, 0.5F, 1}},
             {"stretched from the worst", {setup(-1000), setup(0), setup(1000)}, {0, 0.5F, 1}},
             {"short required times count as 50",
              {setup(25, 30), setup(25, -7), setup(17, 51)},
              {0.5F, 0.5F, 1.0F / 3}},
             {"max skew divides by 5000", {setup(500).max_skew(0, 0), setup(0).max_skew(0, 0), setup(0)}, {0.1F, 0, 0}},
             {"between clocks it is relative", {crossing(-100), crossing(150), crossing(1899)}, {0, 0.125F, 0.9995F}},
             {"so it is under min/max and at IOs, but not if asynchronous",
              {setup(500, 1999).with(&SLACK::m_is_minmax), setup(500, 2999).from_input(2000),
               setup(500).with(&SLACK::m_is_async)},
              {0.25F, 0.5F, 0.5F}},
             {"up to the domain's best", {setup(-500), setup(500), setup(1500)}, {0, 0.5F, 1}, true},
             {"which is the best of its plain subdomains",
              {setup(2000), setup(1000, 2000), crossing(3999)},
              {1, 0.25F, 0.99975F},
              true},
             {"or further by the helper time",
              {helped(setup(500), 1000), setup(500), helped(crossing(500), 1100)},
              {0.25F, 0.5F, 0.25F},
              true},
             {"less the delay outside the device",
              {helped(setup(500, 2999).from_input(2000), 1000), setup(500, 2999).from_input(2000),
               helped(setup(500, 2999).to_output(2500), 3500)},
              {0.25F, 0.5F, 0.125F},
              true},
             {"bounds that meet", {setup(0, 0), setup(0, 0), setup(0, 0)}, {0, 0, 0}, true},
         }) {
        SCRIPTED_HOST host("r1 > r2 > r3 > r4");
        host.report_each(c.m_slacks);
        host.m_options.use_max_possible_slack_for_sr_computation = c.m_use_max_possible_slack;
        // The path has three edges, so a row needs three slacks and three ratios; Pointwise also
        // fails if the lengths differ.
        EXPECT_THAT(host.run().ratios, Pointwise(FloatEq(), c.m_ratios)) << c.m_rule;
    }
}

TEST(SlackRatios, ARelativeSpanTooWideForATimeIsAnError)
{
    SCRIPTED_HOST host("r1 > r2 > r3 > r4");
    const auto crossing = [](int slack) { return setup(slack, 2'000'000'000).clocks(1, 0); };
    // Each time fits by itself, but the span from -200'000'000 up to 2'000'000'000 is over
    // 2'147'483'647, the most that a signed 32-bit integer holds.
    host.report_each({crossing(-200'000'000), crossing(0), crossing(900'000'000)});
    host.m_options.enable_compute_relaxed_slacks = false; // They would overflow first.
    EXPECT_INTERNAL_ERROR(host.run(), "span > 0");
}

TEST(SlackRatios, EachRelaxationGroupIsStretchedByItself)
{
    // The host's edges alternate between the groups.
    SCRIPTED_HOST host("r1 > r2, r4 > r5, r2 > r3, r5 > r6");
    host.report_each({setup(-1000), setup(-250), setup(0), setup(0)});
    // Beside -1000 a slack of 0 gives 1000 / 2000 = 0.5, and beside -250 it gives 250 / 1250 =
    // 0.2. One common stretch would give both zeros the same ratio.
    EXPECT_THAT(host.run().ratios, ElementsAre(0, 0, 0.5F, FloatEq(0.2F)));

    const auto crossing = [](int slack) { return setup(slack, 999).clocks(1, 0); };
    host.m_slacks.clear();
    // The worst slacks now come last, so the first two ratios are right only if the whole group
    // was seen before them.
    host.report_each({crossing(0), crossing(0), crossing(-1000), crossing(-250)});
    EXPECT_THAT(host.run().ratios, ElementsAre(0.5F, FloatEq(0.2F), 0, 0));
}

TEST(SlackRatios, EdgesThatShareEitherEndAreOneRelaxationGroup)
{
    for (const char* paths : {"r1 > r2, r1 > r3", "r1 > r3, r2 > r3"}) {
        SCRIPTED_HOST host(paths);
        host.report_each({setup(-1000), setup(0)});
        // In a group of its own the second edge would get 0 / 1000 = 0.
        EXPECT_THAT(host.run().ratios, ElementsAre(0, 0.5F)) << paths;
    }
}

TEST(SlackRatios, AnEdgeTakesItsSmallestRatioWithinAndAcrossDomains)
{
    SCRIPTED_HOST host("r1 > r2 > r3 > r4");
    host.report("r1>r2", {setup(400), setup(100).clocks(1, 1)});
    // The figures are 0.4, then 250 / (999 + 1) = 0.25 for the crossing, then 600 / 2000 = 0.3, so
    // the crossing decides.
    host.report("r2>r3", {setup(400), setup(250, 999).clocks(1, 0), setup(600, 2000)});
    const OUTCOME outcome = host.run();
    EXPECT_THAT(outcome.ratios, ElementsAre(FloatEq(0.1F), 0.25F, IsNan()));
    EXPECT_EQ(outcome.flow.worst_slack_ratio.value(), 0.1F);
}

// In each row the smaller figure comes from the first subdomain on one edge, and from the second on the other.
TEST(SlackRatios, OfTwoSubdomainsInADomainTheSmallerRelativeOrPossibleRatioCounts)
{
    const auto from_clock = [](int clock, int slack) { return setup(slack, 999).clocks(clock, 0); };
    for (const auto& [first, second] : std::initializer_list<std::pair<std::vector<SLACK>, std::vector<SLACK>>>{
             {{from_clock(1, 250), from_clock(2, 500)}, {from_clock(1, 750), from_clock(2, 250)}},
             // Plain ratios of a half, which without any delay would be 2 and 4.
             {{helped(setup(500), 1000), helped(setup(1000, 2000), 6000)},
              {helped(setup(500), 3000), helped(setup(1000, 2000), 2000)}},
         }) {
        // In the second row the first edge could reach (1000 + 1000) / 1000 = 2 in one subdomain
        // and (2000 + 6000) / 2000 = 4 in the other. The smaller counts, so its ratio is 0.5 / 2 =
        // 0.25; taking the 4 would give 0.125.
        SCRIPTED_HOST host("r1 > r2 > r3");
        host.report("r1>r2", first);
        host.report("r2>r3", second);
        host.m_options.use_max_possible_slack_for_sr_computation = true;
        EXPECT_THAT(host.run().ratios, ElementsAre(0.25F, 0.25F));
    }
}

TEST(SlackRatios, ADomainsFloorIsItsGuardbandOrItsSmallestRatio)
{
    SCRIPTED_HOST host("r1 > r2 > r3");
    host.report_each({setup(200), setup(1000)});
    const auto ratios_with = [&](float guardband) {
        host.m_params->set_frac_base(VEL_FRACTION(guardband), VEL_LPSP_TYPE::LP,
                                     VEL_IO_SUBDOMAIN_TYPE::NON_IO_SUBDOMAIN);
        return host.run().ratios;
    };
    // The floor is the smaller of the guardband and 0.2, the domain's smallest ratio. With a
    // guardband of 0.3 it therefore stays at 0.2, and the first edge comes to 0 instead of going
    // negative.
    EXPECT_THAT(ratios_with(0.05F), ElementsAre((0.2F - 0.05F) / (1 - 0.05F), 1));
    EXPECT_THAT(ratios_with(0.3F), ElementsAre(0, 1));

    // There is none under an override, and none for skew.
    const SILENT_UTILITY utility;
    host.m_options.racad_mode = 1;
    host.m_params->set_racad_gb_override(VEL_RACAD_GB_OVERRIDE_SYS::make_instance(true, utility));
    EXPECT_THAT(ratios_with(0.3F), ElementsAre(0.2F, 1));

    // The override has to go first, or it would hide whether skew alone does without the floor.
    host.m_options.racad_mode = 0;
    host.m_params->set_racad_gb_override(nullptr);
    // As skew, 1000 is divided by 5000, which gives the same 0.2 as before.
    host.m_slacks[0] = {setup(1000).max_skew(0, 0)};
    EXPECT_THAT(ratios_with(0.3F), ElementsAre(0.2F, 1));

    host.m_slacks[0] = {setup(1000)};
    // Ratios and floor are all 1 here, so the stretch has 1 - 1 = 0 above and below the line; the
    // result must be 0, not NaN.
    EXPECT_THAT(ratios_with(1.0F), ElementsAre(0, 0));
}

TEST(SlackRatios, TighteningMovesTheWorstEdgeToZero)
{
    SCRIPTED_HOST host("r1 > r2 > r3 > r4 > r5");
    host.m_options.enable_slack_ratio_tightening = true;
    EXPECT_EQ(host.run().flow.worst_slack_ratio.value(), 0);

    host.report_each({setup(1000), setup(1000), setup(1000)});
    // A worst ratio of 1 leaves no room to stretch, so these edges stay at 1.
    EXPECT_THAT(host.run().ratios, ElementsAre(1, 1, 1, IsNan()));

    // The third edge still has its 1000. The worst ratio is 0.25, so 0.625 becomes (0.625 - 0.25)
    // / (1 - 0.25) = 0.5.
    host.report_each({setup(250), setup(625)});
    EXPECT_THAT(host.run().ratios, ElementsAre(0, 0.5F, 1, IsNan()));
}
