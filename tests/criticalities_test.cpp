/*
 * Runs small scripted designs and checks three values per edge: its raw criticality, what reaches
 * it from upstream and what reaches it from downstream. A design is a path string whose edges get
 * their ids in the order of mention, and the outcome lists one value per id. Keepers, such as the
 * registers here, end the propagation, so an edge that leaves one has an input of 0 and an edge
 * into one an output of 0.
 */
#include "support/scripted_host.h"

using testing::ElementsAre;
using testing::IsNan;

namespace {

// The raw criticalities of the slacks 500, 750 and 1000 out of 1000.
constexpr float HALF = 0x1p-15F;
// These fit (1 - slack / 1000) to the power 15: a slack of 750 leaves 0.25, whose 15th power is
// 2^-30.
constexpr float QUARTER = 0x1p-30F;
constexpr float LEAST = std::numeric_limits<float>::denorm_min();

} // namespace

TEST(Criticalities, AlongAChainTheLargestIsPassedOnUpToTheKeepers)
{
    SCRIPTED_HOST host("r1 > a > b > c > r2 > r3");
    host.report_each({setup(750), setup(500), setup(1000), setup(750), setup(0)});
    const OUTCOME outcome = host.run();
    EXPECT_THAT(outcome.raw_crits, ElementsAre(QUARTER, HALF, LEAST, QUARTER, 1));
    EXPECT_THAT(outcome.input_crits, ElementsAre(0, QUARTER, HALF, HALF, 0));
    EXPECT_THAT(outcome.output_crits, ElementsAre(HALF, QUARTER, QUARTER, 0, 0));
}

TEST(Criticalities, WeightsAddUpAtAMergeAndAreSharedOutAtAFork)
{
    // All raw criticalities are 1. Three add up at a, and the two edges out of b get 3 / 2 each;
    // backwards, 2 is split three ways.
    SCRIPTED_HOST host("r1 > a, r2 > a, r3 > a, a > b > r4, b > r5");
    host.report_each(std::vector(6, setup(0)));
    const OUTCOME outcome = host.run();
    EXPECT_THAT(outcome.input_crits, ElementsAre(0, 0, 0, 3, 1.5F, 1.5F));
    EXPECT_THAT(outcome.output_crits, ElementsAre(2.0F / 3, 2.0F / 3, 2.0F / 3, 2, 0, 0));
}

TEST(Criticalities, DomainsDoNotMixAndNetDelaysDoNotCount)
{
    SCRIPTED_HOST host("r1 > a > r2, a > r3, a > r4");
    // Each domain is passed on separately: a>r2 receives the 1 of the default clocks, a>r3 only
    // the HALF of clocks 1, 1.
    host.report("r1>a", {setup(0), setup(500).clocks(1, 1)});
    host.report("a>r2", {setup(750)});
    host.report("a>r3", {setup(0).clocks(1, 1)});
    host.add_net_delay(host.m_net_delays.m_max, 100, {{&host.edge("a>r4"), -50}});
    host.skip_ids(1).add("in > out");

    const OUTCOME outcome = host.run();
    EXPECT_THAT(outcome.raw_crits, ElementsAre(1, QUARTER, 1, 0, IsNan(), 0));
    EXPECT_THAT(outcome.input_crits, ElementsAre(0, 1, HALF, 0, IsNan(), 0));
    EXPECT_EQ(outcome.output_crits[0], 1);
}

TEST(Criticalities, AnEdgeTakesItsMostCriticalDomainWhicheverComesFirst)
{
    for (const auto& [first, second] : {std::pair{500, 750}, {750, 500}}) {
        SCRIPTED_HOST host("r1 > a > b > r2");
        host.report_each(std::vector(3, setup(first)));
        host.report_each(std::vector(3, setup(second).clocks(1, 1)));
        const OUTCOME outcome = host.run();
        EXPECT_THAT(outcome.raw_crits, ElementsAre(HALF, HALF, HALF));
        EXPECT_THAT(outcome.input_crits, ElementsAre(0, HALF, HALF));
        EXPECT_THAT(outcome.output_crits, ElementsAre(HALF, HALF, 0));
    }
}
