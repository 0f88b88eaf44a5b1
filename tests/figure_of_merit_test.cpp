/*
 * Checks the single score that a run is condensed into, alone and against a baseline. Without a
 * baseline it is built from worst slacks. With one, the options point to two vectors, which a run
 * fills while fom_return_baseline_domain_info is on and reads while it is off, so the order of
 * runs within a test matters. A clock domain then scores -10000 * metric / baseline metric, and
 * the scores are joined by a geometric mean.
 */
#include "support/scripted_host.h"

using testing::ElementsAre;

namespace {

struct Baseline : testing::Test {
    Baseline()
    {
        options.fom_baseline_domain_worst_slacks = &worst_slacks;
        options.fom_baseline_domain_metrics = &metrics;
        options.fom_use_sum_of_worst_slacks = true;
        options.fom_slack_range_in_ps = 100;
    }

    double figure_of_merit() { return static_cast<double>(host.run().flow.figure_of_merit.value()); }
    void add_net_delay() { host.add_net_delay(host.m_net_delays.m_max, 100, {{&host.edge("r1>r2"), -10}}); }

    SCRIPTED_HOST host{"r1 > r2 > r3 > r4"};
    // Refers into host, which therefore has to stay declared before it.
    VEL_SYS::FLOW_OPTIONS& options = host.m_options;
    std::vector<float> worst_slacks;
    std::vector<float> metrics;
};

} // namespace

TEST(FigureOfMerit, PositiveSlackIsWorthEverLess)
{
    // The values fit a slope of 1/2 up to 250, 1/4 up to 500, 1/16 up to 1000 and 1/256 beyond,
    // rounded: 300 gives 125 + 12.5, so 138. Negative slack counts in full.
    for (const auto& [slack, value] : std::initializer_list<std::pair<int, int>>{
             {-7, -7}, {0, 0}, {1, 1}, {3, 2}, {251, 125}, {300, 138}, {750, 203}, {1500, 221}, {100000, 605}}) {
        SCRIPTED_HOST host("r1 > r2");
        host.report_each({setup(slack)});
        EXPECT_EQ(host.run().flow.figure_of_merit.value(), value) << slack;
    }
}

TEST(FigureOfMerit, ClockDomainsAddUpButOnlyTheWorstNetDelayCounts)
{
    SCRIPTED_HOST host("r1 > r2");
    const TDB_EDGE* edge = &host.edge("r1>r2");
    host.report("r1>r2", {setup(-100), setup(-30).clocks(2, 0), setup(300).clocks(1, 1)});
    host.add_net_delay(host.m_net_delays.m_max, 100, {{edge, -50}});
    host.add_net_delay(host.m_net_delays.m_max, 100, {{edge, -20}});
    host.add_net_skew({{900, 100, {edge}}});

    const OUTCOME outcome = host.run();
    // The -30 is missing here, where -100 stands for its whole domain, but it counts in the sum
    // over subdomains below. The net skew adds to neither.
    EXPECT_EQ(outcome.flow.figure_of_merit.value(), -100 + 138 - 50);
    EXPECT_EQ(outcome.flow.sum_of_clock_subdomain_worst_neg_slacks.value(), -130);
}

TEST_F(Baseline, ARunThatWritesItScoresMinusTenThousandAndAWorseOneLess)
{
    host.report_each({setup(-40), setup(0), setup(500).clocks(1, 1)});
    add_net_delay();
    options.fom_return_baseline_domain_info = true;
    EXPECT_NEAR(figure_of_merit(), -10000, 1);
    EXPECT_THAT(worst_slacks, ElementsAre(-40, 0, -10));
    // A metric is minus the range squared, less (worst + range - slack) squared for each slack
    // within range. For the first domain the limit is -40 + 100 = 60, so its slacks of -40 and 0
    // add 100 and 60 squared. The slack of 500 is out of range and adds nothing.
    EXPECT_THAT(metrics, ElementsAre(-(100 * 100 + 60 * 60 + 100 * 100), -100 * 100, -2 * 100 * 100));

    options.fom_return_baseline_domain_info = false;
    host.report("r2>r3", {setup(-200)});
    // The first domain's metric grows from 23600 to 87600 and the second's stays, so the mean of
    // the ratios 3.71 and 1 is their square root, about 1.93. The net-delay domain has no part in
    // it.
    EXPECT_NEAR(figure_of_merit(), -10000 * std::sqrt((100 * 100 + 260 * 260 + 100 * 100) / 23600.0), 500);
}

// Net-delay domains come after the clock domains, and each writes over the one entry past theirs.
TEST_F(Baseline, EachClockDomainTakesItsOwnEntryHoweverManyNetDelayDomainsFollow)
{
    host.report_each({setup(-40), setup(0), setup(500).clocks(1, 1)});
    for (const auto& [net_delay_slacks, written_worst_slacks, written_metrics] :
         {std::tuple{std::vector<int>{}, std::vector<float>{-40, 0}, std::vector<float>{-23600, -10000}},
          {{-10}, {-40, 0, -10}, {-23600, -10000, -20000}},
          {{-10, -30}, {-40, 0, -30}, {-23600, -10000, -20000}}}) {
        host.m_net_delays.m_max.clear();
        for (const int slack : net_delay_slacks) {
            host.add_net_delay(host.m_net_delays.m_max, 100, {{&host.edge("r1>r2"), slack}});
        }
        options.fom_return_baseline_domain_info = true;
        EXPECT_NEAR(figure_of_merit(), -10000, 1);
        EXPECT_EQ(worst_slacks, written_worst_slacks);
        EXPECT_EQ(metrics, written_metrics);

        // Read back, each clock domain scores its own baseline, which it matches; another's would score it apart.
        options.fom_return_baseline_domain_info = false;
        EXPECT_NEAR(figure_of_merit(), -10000, 1);
        std::swap(worst_slacks[0], worst_slacks[1]);
        // Measured from a worst slack of 0, the first domain has 140, 100 and 100 squared, or
        // 39600 against 23600. The second still matches, which makes about -12950.
        EXPECT_LT(figure_of_merit(), -11000);
    }
}

TEST_F(Baseline, ACallThatFailsLeavesItAsItWas)
{
    host.report_each({setup(-40), setup(500).clocks(1, 1)});
    options.fom_return_baseline_domain_info = true;
    worst_slacks = {-1, -2, -3};
    metrics = {-4, -5, -6};
    const auto before = std::pair(worst_slacks, metrics);

    // With a range of 0 the metric comes out as 0, which cannot serve as a divisor later.
    options.fom_slack_range_in_ps = 0;
    EXPECT_INTERNAL_ERROR(figure_of_merit(), "The baseline metric of a clock domain is not negative");
    EXPECT_EQ(std::pair(worst_slacks, metrics), before);

    // Even once it is written in full.
    options.fom_slack_range_in_ps = 100;
    // The vectors go in with three entries and two clock domains leave two, so this throws at the
    // first host call after the new metrics are in place.
    host.m_on_host_call = [&] { VEL_CHECK_MSG(metrics.size() != 2, "too late"); };
    EXPECT_INTERNAL_ERROR(figure_of_merit(), "too late");
    EXPECT_EQ(std::pair(worst_slacks, metrics), before);
}

TEST_F(Baseline, ADomainThatScoresZeroStillUsesUpItsEntry)
{
    host.report_each({setup(500), setup(500).clocks(1, 1), setup(500).clocks(2, 2)});
    worst_slacks = {0, 0, 0};
    // If the domain that scores 0 did not use up its entry, the next would be measured against
    // -1e12. The zero is left out of the mean, which is then the root of 2 * 8.
    metrics = {-1e12F, -4e7F, -1.2e7F}; // Scores of 0, -2 and -8, whose approximate mean is not quite -4.
    EXPECT_EQ(figure_of_merit(), -3);
}

TEST_F(Baseline, HugeSlacksAndScoresDoNotOverflow)
{
    host.report_each({setup(-1000000000)});
    options.fom_slack_range_in_ps = 2000000000;
    options.fom_return_baseline_domain_info = true;
    figure_of_merit();
    // The limit is -1e9 + 2e9, so the slack lies 2e9 below it: 4e18, and the range squared adds as
    // much again.
    EXPECT_THAT(metrics, ElementsAre(-8e18F));

    options.fom_return_baseline_domain_info = false;
    worst_slacks = {3e9F};
    metrics = {-1e-30F};
    // The tiny baseline makes the ratio enormous, and the score stops at the lowest 32-bit
    // integer.
    EXPECT_NEAR(figure_of_merit(), INT32_MIN, 1e4);
}

TEST_F(Baseline, AnUnusableVectorIsAnErrorThatSaysWhich)
{
    add_net_delay();
    // Empty vectors are accepted while there is no clock domain, even though a net-delay domain
    // exists. Each step below then mends one error to reach the next.
    EXPECT_EQ(figure_of_merit(), 0);

    host.report_each({setup(0)});
    EXPECT_INTERNAL_ERROR(figure_of_merit(), "fom_baseline_domain_worst_slacks has no entry for a clock domain");
    worst_slacks = {0};
    EXPECT_INTERNAL_ERROR(figure_of_merit(), "fom_baseline_domain_metrics has no entry for a clock domain");
    metrics = {0};
    EXPECT_INTERNAL_ERROR(figure_of_merit(), "The baseline metric of a clock domain is not negative");
    options.fom_baseline_domain_metrics = nullptr;
    EXPECT_INTERNAL_ERROR(figure_of_merit(), "fom_baseline_domain_metrics is null");
}
