/*
 * Checks how slacks behind the registers of a synchronizer chain are lowered, and when they are
 * left alone. Each test scripts a design, registers a chain, reports one slack per edge in id
 * order and compares the raw slacks of a run.
 */
#include "support/scripted_host.h"

#include "base/configuration.h"

using testing::ElementsAre;

TEST(Metastability, ARegistersFanoutIsCappedAtItsShareOfTheRequiredTime)
{
    // The second edge, r2 > r3, lies outside the chain and keeps its slack. With 1250 the cap is
    // 19 percent, 237.5, rounded to 238; a slack of 150 is already under its cap and stays. With
    // -1000 the result follows the other slack: 900 gives 0, -50 gives -50, but -500 stops at
    // -189.
    for (const auto& [slack, other_slack, expected] : std::initializer_list<std::tuple<SLACK, int, int>>{
             {setup(300), 900, 190},
             {setup(150), 900, 150},
             {setup(300, 1250), 900, 238},
             {setup(300, -1000), 900, 0},
             {setup(300, -1000), -50, -50},
             {setup(300, -1000), -500, -189},
             {setup(300).clocks(-1, 0), 900, 300},
             {setup(300).max_skew(0, 0), 900, 300},
         }) {
        SCRIPTED_HOST host("r1 > r2 > r3");
        host.add_chain({"r1"});
        host.report_each({slack, slack.with(&SLACK::m_slack, other_slack)});
        EXPECT_THAT(host.run().raw, ElementsAre(expected, other_slack));
    }
}

TEST(Metastability, TheReductionIsCarriedThroughLogicInTheFirstRegistersSubdomains)
{
    SCRIPTED_HOST host("r1 > r2 > a > b > r3 > r4, a > r5, r2 > r6, r2 > c > r7");
    host.add_chain({"r1", "r2"});
    host.report_each({setup(900), setup(300), setup(400), setup(400), setup(800), setup(250), setup(700).clocks(1, 1),
                      setup(150), setup(600)});
    const OUTCOME outcome = host.run();
    // At a, the worst fanout edge can lose only 60, from 250 to 190, so the edges at 400 lose 60
    // as well. The walk stops at r3, and c passes nothing on because r2 > c is already below 190.
    EXPECT_THAT(outcome.raw, ElementsAre(190, 190, 340, 340, 800, 190, 700, 150, 600));
}

TEST(Metastability, TheWalkEndsOnACycleWithoutAKeeper)
{
    SCRIPTED_HOST host("r1 > a > b > a, b > b, b > r2");
    host.add_chain({"r1"});
    host.report_each({setup(300), setup(400), setup(500), setup(600), setup(700)});
    host.m_options.enable_default_skew_analysis = host.m_options.enable_edge_criticalities = false;
    // Going round the loop takes off more than the first 110: a > b loses 210, and the fanouts of
    // b lose 310 each. No edge falls below 190.
    EXPECT_THAT(host.run().raw, ElementsAre(190, 190, 190, 290, 390));
}

TEST(Metastability, NothingChangesUnlessEverySwitchAndTheChainAllowIt)
{
    const std::vector<std::function<void(SCRIPTED_HOST&, STA_TDC_SYNCHRONIZER_CHAIN&)>> objections{
        [](auto&, auto& chain) { chain.m_is_usable = false; },
        [](auto&, auto& chain) { chain.m_type = STA_SYNCH_CHAIN_TYPE::NOT_A_SYNCHRONIZER; },
        [](auto&, auto& chain) { chain.m_length = -1; },
        [](auto&, auto& chain) { chain.m_registers = {nullptr}; },
        [](auto& host, auto&) { host.m_chain_finder.reset(); },
        [](auto& host, auto&) { host.m_options.lpsp = VEL_LPSP_TYPE::SP; },
        [](auto& host, auto&) { host.set_option(HDB_OPTION_ID::OPTIMIZE_FOR_METASTABILITY, HDB_VALUE_OFF); },
        [](auto&, auto&) { dev_set_trait(DEV_TRAIT::METASTABILITY_OPTIMIZATION, false); },
        [](auto&, auto&) { cfg_set("vel_disable_slack_adjustment_for_metastability", 1); },
    };
    for (const auto& object : objections) {
        with_config({}, [&] {
            SCRIPTED_HOST host("r1 > r2");
            // The hold slack gives the SP case a value to show too.
            host.report("r1>r2", {setup(300), hold(300)});
            object(host, host.add_chain({"r1"}));
            // The printed number is the index of the objection that failed to keep the slack at
            // 300.
            EXPECT_THAT(host.run().raw, ElementsAre(300)) << &object - objections.data();
        });
    }
}
