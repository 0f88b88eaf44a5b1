/*
 * Checks how raw slacks become guardbanded and relaxed ones. Each test scripts slacks on a small
 * netlist, sets guardband parameters through the host, runs the engine and compares vectors whose
 * numbers can be worked out by hand. Raw slacks are often 0, so that the guardbanded slack is
 * simply minus the guardband. A slack helper without a relationship of its own stands for 1000 in
 * setup, and the fractions are taken of a delay based on it. Two tests leave out the engine and
 * use the parameter object alone.
 */
#include "support/scripted_host.h"

#include "vel_slack_guardband_params.h"

#include <sstream>

using testing::ElementsAre;
using testing::Pair;
using enum VEL_CORNER_TYPE;
using enum VEL_IO_SUBDOMAIN_TYPE;
using enum VEL_LPSP_TYPE;

namespace {

// Covers both analyses and both kinds of subdomain, so a test that needs one entry to differ sets
// that entry after this call.
void set_fraction_everywhere(SCRIPTED_HOST& host, float fraction)
{
    for (const VEL_LPSP_TYPE lpsp : {LP, SP}) {
        host.m_params->set_frac_base(VEL_FRACTION(fraction), lpsp, NON_IO_SUBDOMAIN);
        host.m_params->set_frac_base(VEL_FRACTION(fraction), lpsp, IO_SUBDOMAIN);
    }
}

// Says yes to clock 1 alone.
struct CHOOSY_UTILITY : RTM_UTILITY {
    bool needs_frac_guardband(int src, int dst) const override { return src == 1 && dst == 1; }
};

} // namespace

TEST(GuardbandParams, EachSubdomainTakesTheEntryOfItsKind)
{
    SCRIPTED_HOST host("r1 > r2 > r3 > r4 > r5 > r6");
    // The slacks go to the edges in order: a plain transfer, one between two clocks, one from an
    // input and a max-skew one. The fifth edge has only the net delay added below.
    host.report_each({setup(0), setup(0).clocks(1, 0), setup(0).from_input(0), setup(0).max_skew(0, 0)});
    host.add_net_delay(host.m_net_delays.m_max, 100, {{&host.edge("r5>r6"), 0}});
    host.m_params->set_abs_base(STA_SAFE_TIME(101), LP, NON_IO_SUBDOMAIN);
    host.m_params->set_abs_base(STA_SAFE_TIME(7), LP, IO_SUBDOMAIN);
    // A decoy: these runs are for setup, so 999 must not show up anywhere.
    host.m_params->set_abs_base(STA_SAFE_TIME(999), SP, NON_IO_SUBDOMAIN);
    host.m_params->set_abs_mult(VEL_FRACTION(0.5F), MIN_CORNER, LP, VEL_XCLK_TYPE::CROSS_CLK);

    // Max skew takes no guardband, and the net delay takes the IO entry. The multiplier is set for
    // the minimum corner only, so it has no effect yet.
    EXPECT_THAT(host.run().guardbanded, ElementsAre(-101, -101, -7, 0, -7));
    host.m_options.corner = MIN_CORNER;
    // Only the transfer between clocks is halved: 50.5 comes out as 50.
    EXPECT_THAT(host.run().guardbanded, ElementsAre(-101, -50, -7, 0, -7));

    // The fractions are of 1000 for a transfer, and of 100 for the net delay.
    host.m_params->set_abs_base(STA_SAFE_TIME(0), LP, NON_IO_SUBDOMAIN);
    host.m_params->set_abs_base(STA_SAFE_TIME(0), LP, IO_SUBDOMAIN);
    set_fraction_everywhere(host, 1.0F);
    host.m_params->set_frac_base(VEL_FRACTION(0.5F), LP, NON_IO_SUBDOMAIN);
    host.m_params->set_frac_base(VEL_FRACTION(0.25F), LP, IO_SUBDOMAIN);
    host.m_params->set_frac_mult(VEL_FRACTION(2.0F), MAX_CORNER, LP);

    // 0.5 x 1000 gives 500 and 0.25 x 1000 gives 250, while the net delay gets 0.25 x 100 = 25.
    // The cross-clock multiplier of the absolute part leaves the fractions alone.
    EXPECT_THAT(host.run().guardbanded, ElementsAre(-500, -500, -250, 0, -25));
    host.m_options.corner = MAX_CORNER;
    EXPECT_THAT(host.run().guardbanded, ElementsAre(-1000, -1000, -500, 0, -50));
}

TEST(GuardbandParams, AnOverrideLeavesTheFractionOnlyToChosenHoldSlacks)
{
    SCRIPTED_HOST host("r1 > r2 > r3 > r4");
    // Each edge holds a hold and a setup slack with the same clocks, so the two analyses can be
    // compared on equal terms.
    host.report_each({hold(0), hold(0).clocks(1, 1), hold(0).clocks(0, 2)});
    host.report_each({setup(0), setup(0).clocks(1, 1), setup(0).clocks(0, 2)});
    set_fraction_everywhere(host, 0.5F);
    // An override is accepted only together with a RACAD mode, so without this line the runs would
    // fail.
    host.m_options.racad_mode = 1;
    const CHOOSY_UTILITY utility;

    // The 50 is half of the least base delay, 100. With the override enabled, hold keeps it for
    // clock 1, which the utility accepts, and also for the transfer from clock 0 to 2, which the
    // utility turns down. The transfer within clock 0 loses it. A disabled override, or a setup
    // run, leaves no fraction at all.
    for (const auto& [lpsp, is_enabled, expected] :
         {std::tuple{SP, true, std::vector{0, -50, -50}}, {SP, false, {0, 0, 0}}, {LP, true, {0, 0, 0}}}) {
        host.m_options.lpsp = lpsp;
        host.m_params->set_racad_gb_override(VEL_RACAD_GB_OVERRIDE_SYS::make_instance(is_enabled, utility));
        EXPECT_EQ(host.run().guardbanded, expected);
    }
}

TEST(GuardbandParams, AForeignOverrideIsDestroyedAndBadValuesAreRefused)
{
    // Derives from the interface directly instead of coming from make_instance. The shared pointer
    // lets the test see when the object dies.
    struct FOREIGN_OVERRIDE : VEL_RACAD_GB_OVERRIDE_SYS {
        std::shared_ptr<int> m_life = std::make_shared<int>();
        bool is_enabled() const override { return true; }
    };
    const auto params = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    const CHOOSY_UTILITY utility;
    params->set_racad_gb_override(VEL_RACAD_GB_OVERRIDE_SYS::make_instance(true, utility));
    auto foreign = std::make_unique<FOREIGN_OVERRIDE>();
    // Has to be taken before the move, since foreign is empty afterwards.
    const std::weak_ptr life = foreign->m_life;
    params->set_racad_gb_override(std::move(foreign));
    // The foreign object is not stored, and the valid override installed before it is gone as
    // well.
    EXPECT_EQ(params->get_racad_gb_override(), nullptr);
    EXPECT_TRUE(life.expired());

    EXPECT_INTERNAL_ERROR(params->set_abs_base(STA_SAFE_TIME(), VEL_LPSP_TYPE{2}, IO_SUBDOMAIN),
                          "target != CDB_ILLEGAL_KRS_DELAY");
    EXPECT_THAT([&] { params->set_frac_mult(VEL_FRACTION(1.0F), END, LP); },
                testing::ThrowsMessage<std::out_of_range>("invalid array<T, N> subscript"));
}

TEST(GuardbandParams, PrintOneLineForEachValue)
{
    const auto params = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    params->set_abs_mult(VEL_FRACTION(), MIN_CORNER, SP, VEL_XCLK_TYPE::NON_CROSS_CLK);
    std::stringstream text;
    VEL_SLACK_GUARDBAND_PARAMS::from(params.get()).print(text);

    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    // Two analyses by two subdomain kinds give 4 lines of abs_base, three corners by two analyses
    // by two clock relations give 12 of abs_mult, then come 4 of frac_base, 6 of frac_mult and the
    // target: 27 in all.
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[1], "abs_base\tlong_path\tio_subdomain\t0");
    // The multiplier was set to an unset fraction above, which prints as "--".
    EXPECT_EQ(lines[10], "abs_mult\tmin_corner\tshort_path\tnon_cross_clk\t--");
    EXPECT_EQ(lines[25], "frac_mult\tmax_cold_corner\tshort_path\t1.000000");
    EXPECT_EQ(lines[26], "relaxed_guardbanded_slack_relaxation_fractional_target\t0.000000");
}

// With a fraction of 1 and a raw slack of 0, the guardbanded slack is minus the base delay. That is the larger of 100
// and the relationship adjusted for skew and IO, plus the clock delay.
TEST(Guardbanding, TheBaseDelayFollowsTheClocksTheCreditAndTheIoDelay)
{
    struct ARRIVAL {
        const char* m_node;
        int m_early;
        int m_late;
    };
    // The expected delay is written as a sum to show its parts: the relationship with its
    // corrections first, the clock delay last.
    struct CASE {
        SLACK m_slack;
        std::vector<ARRIVAL> m_arrivals;
        int m_base_delay;
        bool m_has_crpr_trait = true;
    };
    // Both lists share 0, 100, 150 and 170. For setup these are the late arrivals at r1 and r2 and
    // the early ones at r3 and r4, for hold the other way round. The remaining numbers are decoys
    // that would spoil the sum.
    const std::vector<ARRIVAL> both{{"r1", -9, 0}, {"r2", 5, 100}, {"r3", 150, 160}, {"r4", 170, 999}};
    const std::vector<ARRIVAL> both_for_hold{{"r1", 0, 9}, {"r2", 100, 105}, {"r3", 1, 150}, {"r4", 2, 170}};
    // The credit reduces the clock delay but not below zero: 170 - 30 leaves 140, and a credit of
    // 500 leaves 0, so only the minimum of 100 remains. Without the device trait, or with -1 as
    // the source clock, the full 170 counts.
    const auto credit = [](SLACK slack, int amount) { return slack.with(&SLACK::m_crpr_credit, amount); };

    for (const CASE& c : std::initializer_list<CASE>{
             {setup(0), {}, 1000},
             {setup(0, -500), {}, 100},
             {setup(0).from_input(300), {}, 700},
             {setup(0).from_input(300).to_output(200), {}, 500},
             {setup(0), {{"r1", -99, -20}, {"r2", 0, 30}}, 1000 + 20 + 50},
             {setup(0), {{"r1", 0, 10}, {"r2", 0, 30}, {"r2", 0, 20}, {"r1", 0, ILLEGAL}}, 1000 - 10 + 30},
             {setup(0), {{"r3", 40, 50}, {"r4", 60, 70}}, 1000 + 40 + 60},
             {setup(0), both, 1000 + 50 + 170},
             {setup(0), {{"r1", 0, 200}, {"r3", 50, 60}}, 1000 - 150 + 150},
             {credit(setup(0, -500), 30), both, 100 + 140},
             {credit(setup(0, -500), 500), both, 100},
             {credit(setup(0, -500), 30), both, 100 + 170, false},
             {credit(hold(0, 1000), 30), both_for_hold, 1000 + 20 + 140},
             {credit(setup(0), 30).clocks(-1, 0), both, 1000 + 150 + 170},
         }) {
        SCRIPTED_HOST host("r1 > r3, r2 > r4");
        host.m_options.lpsp = c.m_slack.m_is_long_path ? LP : SP;
        host.report_each({c.m_slack, c.m_slack});
        for (const ARRIVAL& arrival : c.m_arrivals) {
            // The wild values go in under clock 1, which the slacks do not use. If they were
            // picked up, 777 would show in the result.
            host.set_arrival(arrival.m_node, 1, -777, 777);
            host.set_arrival(arrival.m_node, 0, arrival.m_early, arrival.m_late);
        }
        // Set in each case, true or false, so that no case depends on the one before it.
        dev_set_trait(DEV_TRAIT::GUARDBAND_USES_CRPR, c.m_has_crpr_trait);
        set_fraction_everywhere(host, 1.0F);
        EXPECT_EQ(host.run().guardbanded[0], -c.m_base_delay);
    }
}

TEST(Guardbanding, HoldBacksOffBeyondTheCornersThreshold)
{
    // The threshold is 3000 at the minimum corner and 5000 at the maximum one, and a slack must go
    // past it: -3001 backs off, -3000 does not.
    for (const auto& [corner, raw, backs_off] : {std::tuple{MIN_CORNER, -3001, true},
                                                 {MIN_CORNER, -3000, false},
                                                 {MAX_CORNER, -5001, true},
                                                 {MAX_COLD_CORNER, -5000, false}}) {
        SCRIPTED_HOST host("r1 > r2");
        host.report_each({hold(raw)});
        host.m_options.lpsp = SP;
        host.m_options.corner = corner;
        EXPECT_EQ(host.run().guardbanded[0], raw);

        host.m_options.enable_hold_backoff = true;
        const OUTCOME outcome = host.run();
        EXPECT_EQ(outcome.flow.triggered_short_path_hold_backoff, backs_off);
        // Backing off brings the slack to 0. Otherwise it keeps its raw value, as no guardband is
        // set.
        EXPECT_EQ(outcome.guardbanded[0], backs_off ? 0 : raw);
    }

    // Only clock transfers back off. This default-skew subdomain's required time, the clock's latest arrival, is 6100.
    SCRIPTED_HOST host("clk => r1, clk => r2");
    host.set_clock_target("clk");
    host.set_delays({6000, 6100});
    host.m_options.lpsp = SP;
    host.m_options.enable_hold_backoff = true;
    const OUTCOME outcome = host.run();
    EXPECT_FALSE(outcome.flow.triggered_short_path_hold_backoff);
    // The slacks are the delays less the required time: 6000 - 6100 = -100 and 6100 - 6100 = 0.
    EXPECT_THAT(outcome.guardbanded, ElementsAre(-100, 0));
}

TEST(Guardbanding, RelaxingLiftsEachFailingSubdomainToItsTarget)
{
    SCRIPTED_HOST host("r1 > r2 > r3 > r4 > r5");
    host.report_each({setup(-80), setup(-50), setup(9).clocks(1, 1)});
    // This edge belongs to both subdomains, so its result is the lower of two slacks that are
    // relaxed separately.
    host.report("r4>r5", {setup(-60), setup(9).clocks(1, 1)});
    const auto relaxed_with = [&](float target) {
        host.m_params->set_relaxed_guardbanded_slack_relaxation_fractional_target(VEL_FRACTION(target));
        return host.run().relaxed;
    };
    // The target is 5% of 1000 + 80, so the worst slack rises from -80 to -54. The whole subdomain
    // moves by the same 26: -50 becomes -24 and -60 becomes -34. The subdomain at 9 does not fail
    // and stays.
    EXPECT_THAT(relaxed_with(0.05F), ElementsAre(-54, -24, 9, -34));
    // The lift is now 80. On the last edge -60 would become 20, so the 9 of the other subdomain
    // takes over.
    EXPECT_THAT(relaxed_with(0.0F), ElementsAre(0, 30, 9, 9));
    // A target of -1080 lies below the worst slack, and relaxing never lowers a slack.
    EXPECT_THAT(relaxed_with(1.0F), ElementsAre(-80, -50, 9, -60));
    EXPECT_INTERNAL_ERROR(relaxed_with(-0.5F), "relaxation_target <= 0");
}

TEST(Guardbanding, ASlackThatDoesNotFitIn32BitsIsAnErrorAndNeverANumber)
{
    struct CASE {
        SLACK m_slack;
        float m_fraction;
        std::optional<int> m_guardbanded; // If it fits.
    };
    // In the second case the guardband, 5000 x 429400 = 2147000000, still fits in 32 bits. Only
    // taking it from -500000 goes past the limit, so a check of the guardband alone would miss it.
    for (const CASE& c : std::initializer_list<CASE>{
             {setup(-500000, 4000), 429400.0F, -500000 - 1717600000},
             {setup(-500000, 5000), 429400.0F, std::nullopt},
             // Down to the unset value itself, which is no slack either.
             {setup(STA_SAFE_TIME::UNSET + 1000), 1.0F, std::nullopt},
         }) {
        SCRIPTED_HOST host("r1 > r2");
        host.report_each({c.m_slack});
        set_fraction_everywhere(host, c.m_fraction);
        if (c.m_guardbanded) {
            EXPECT_EQ(host.run().guardbanded[0], *c.m_guardbanded);
        } else {
            EXPECT_INTERNAL_ERROR(host.run(), "A guardbanded slack does not fit in 32 bits");
        }
    }
}

TEST(Guardbanding, TheHostScalesBothVectorsButNotTheWorstSlack)
{
    SCRIPTED_HOST host("r1 > r2");
    host.report_each({hold(200, 970)});
    host.m_options.lpsp = SP;
    host.m_options.corner = MIN_CORNER;
    host.m_params->set_abs_base(STA_SAFE_TIME(30), SP, NON_IO_SUBDOMAIN);
    set_fraction_everywhere(host, 0.1F);
    // Multiplies by the number of the analysis type, so the result shows both that scaling took
    // place and which type was passed.
    host.m_scaling = [](std::span<STA_SAFE_TIME> slacks, e_tdc_accessories_analysis_type type) {
        slacks[0] = STA_SAFE_TIME(slacks[0].value() * static_cast<int>(type));
    };
    const OUTCOME outcome = host.run();
    // The guardband is 130: the absolute 30 plus a tenth of 970 + 30. That leaves 200 - 130 = 70,
    // which the worst slack reports unscaled while both vectors hold 70 x 3 = 210.
    EXPECT_EQ(outcome.flow.worst_non_skew_guardbanded_slack, 70);
    EXPECT_THAT(std::pair(outcome.guardbanded[0], outcome.relaxed[0]), Pair(210, 210));

    host.m_params->set_abs_base(STA_SAFE_TIME(-1), SP, NON_IO_SUBDOMAIN);
    // The setter takes the negative value without complaint, and the error comes only when the
    // engine runs.
    EXPECT_INTERNAL_ERROR(host.run(), "m_abs_gb_unscaled >= 0");
}

TEST(Guardbanding, TheHostScalesForTheCornerAndTheAnalysisOfTheCall)
{
    using enum e_tdc_accessories_analysis_type;
    for (const auto& [corner, lpsp, expected] : {std::tuple{MAX_CORNER, LP, MAX_SETUP},
                                                 {MAX_CORNER, SP, MAX_HOLD},
                                                 {MIN_CORNER, LP, MIN_SETUP},
                                                 {MIN_CORNER, SP, MIN_HOLD},
                                                 {MAX_COLD_CORNER, LP, MAX_COLD_SETUP},
                                                 {MAX_COLD_CORNER, SP, MAX_COLD_HOLD}}) {
        SCRIPTED_HOST host("r1 > r2");
        host.m_options.corner = corner;
        host.m_options.lpsp = lpsp;
        std::vector<e_tdc_accessories_analysis_type> types;
        host.m_scaling = [&](auto, auto type) { types.push_back(type); };
        host.run(VEL_NETLIST_MODE::SPEED);
        // Two calls, one for the guardbanded and one for the relaxed vector. Running in a single
        // mode keeps other calls out of the record.
        EXPECT_THAT(types, ElementsAre(expected, expected));
    }
}
