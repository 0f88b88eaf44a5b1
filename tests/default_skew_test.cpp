#include "support/scripted_host.h"

using testing::ElementsAre;

// Default-skew slacks are left out of the raw slacks, and have no guardband, so they show in the guardbanded ones.
TEST(DefaultSkew, AnEdgesSlackIsHowMuchEarlierItsLatestPathArrives)
{
    struct CASE {
        const char* m_paths;
        std::vector<const char*> m_targets;
        std::vector<int> m_delays;
        std::vector<int> m_slacks;
    };
    for (const CASE& c : std::initializer_list<CASE>{
             {"clk > b => r1, b => r2", {"clk"}, {50, 100, 300}, {0, 200, 0}},
             {"clk > b => r1, b => r2", {}, {50, 100, 300}, {UNSET, UNSET, UNSET}},
             // Paths that reconverge.
             {"clk > a > m => r1, clk > b > m", {"clk"}, {10, 10, 5, 50, 50}, {80, 80, 0, 0, 0}},
             // Two clocks through one gate, each measured against its own latest arrival.
             {"clk1 > m => r1, clk2 > m, clk2 => r2", {"clk1", "clk2"}, {10, 5, 20, 100}, {0, 0, 75, 0}},
             // A clock source starts afresh, and the edge into it has no slack.
             {"clk > pll > b => r1, b => r2", {"clk", "pll"}, {999, 1, 10, 30}, {UNSET, 0, 20, 0}},
             // Nor has it any when the clock before it also goes round it.
             {"clk > pll > m => r1, clk > m", {"clk", "pll"}, {100, 10, 5, 20}, {UNSET, 0, 0, 0}},
             // The latest arrival is at a keeper, however late the clock comes to any other node.
             {"clk > a > pll => r1, clk => r2", {"clk", "pll"}, {500, 1, 10, 20}, {UNSET, UNSET, 0, 0}},
             // A register passes a clock on only if it is a source itself.
             {"clk => r1 => r2, r1 => r3", {"clk"}, {10, 20, 50}, {0, UNSET, UNSET}},
             {"clk => r1 => r2, r1 => r3", {"clk", "r1"}, {10, 20, 50}, {UNSET, 30, 0}},
             // An edge without a delay, and a data edge between clock nodes.
             {"clk > a => r1, clk => r2, clk > r1", {"clk"}, {ILLEGAL, 10, 5, 1}, {UNSET, UNSET, 0, UNSET}},
         }) {
        SCRIPTED_HOST host(c.m_paths);
        for (const char* target : c.m_targets) {
            host.set_clock_target(target);
        }
        host.set_delays(c.m_delays);
        const OUTCOME outcome = host.run();
        EXPECT_EQ(outcome.guardbanded, c.m_slacks) << c.m_paths;
        EXPECT_THAT(outcome.raw, testing::Each(UNSET));
        EXPECT_THAT(outcome.ratios, testing::Each(testing::IsNan()));
    }
}

TEST(DefaultSkew, HoldHasTheOppositeSignAndTheKeyHoldsTheLatestArrival)
{
    SCRIPTED_HOST host("clk > b => r1, b => r2");
    host.set_clock_target("clk");
    host.set_delays({50, 100, 300});
    host.m_options.lpsp = VEL_LPSP_TYPE::SP;
    EXPECT_THAT(host.run().guardbanded, ElementsAre(0, -200, 0));
    EXPECT_TRUE(host.analyse()->get_subdomain(VEL_SUBDOMAIN_ID(0)).m_key ==
                VEL_DEFAULT_SKEW_KEY(VEL_NODE_ID(0), STA_SAFE_TIME(350), VEL_LPSP_TYPE::SP));
}

TEST(DefaultSkew, ASourceThatNoKeeperReachesExistsOnlyInSpaceMode)
{
    SCRIPTED_HOST host("source > b => r1, b => r2");
    host.set_clock_target("source");
    host.set_delays({50, 100, 300});
    EXPECT_THAT(host.run(VEL_NETLIST_MODE::SPACE).guardbanded, ElementsAre(UNSET, 200, 0));
    EXPECT_THAT(host.run(VEL_NETLIST_MODE::SPEED).guardbanded, testing::IsEmpty());
}

TEST(DefaultSkew, AClockEdgeThatIsSwitchedOffTakesNoPartInEitherMode)
{
    SCRIPTED_HOST host("clk > b => r1, b => r2, r1 > r2");
    host.set_delays({100, 50, 80, 10});
    TDB_EDGE& off = host.add_edge(host.node("b"), host.node("r2"), TDB_EDGE_FANIN_TYPE::CLOCK);
    off.m_max_delay = 300;
    off.m_flags |= TDB_EDGE_IS_DISABLED;
    host.link();
    host.set_clock_target("clk");
    for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
        const OUTCOME outcome = host.run(mode);
        EXPECT_THAT(outcome.guardbanded, ElementsAre(0, 30, 0, UNSET, UNSET)) << int(mode);
        EXPECT_EQ(outcome.relaxed, outcome.guardbanded) << int(mode);
    }
}
