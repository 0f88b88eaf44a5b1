/*
 * Checks how scripted slacks become the subdomains, per-edge values and domains of an analysis. A
 * test scripts a host, then calls `analyse` to see the subdomains or `run` to see the values of
 * each edge. Subdomain ids follow the sorted order of the keys, not that of the reports, and many
 * expectations rest on this. Expected internal errors are compared by their whole text, so
 * rewording a condition in the engine can break a test.
 */
#include "support/scripted_host.h"

#include "timing_analysis/collector.h"
#include "vel_domains.h"

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::Pair;
using enum VEL_LPSP_TYPE;
using enum VEL_NET_DELAY_KIND;

namespace {

VEL_SUBDOMAIN_KEY transfer(int relationship, int src, int dst, std::uint8_t flags = 0)
{
    return VEL_CLOCK_TRANSFER_KEY{STA_SAFE_TIME(relationship), vel_to_clock_index(src), vel_to_clock_index(dst), flags};
}

VEL_SUBDOMAIN_KEY max_skew(unsigned id, VEL_LPSP_TYPE lpsp)
{
    return VEL_MAX_SKEW_KEY(VEL_MAX_SKEW_ASSIGNMENT_ID(id), lpsp);
}

VEL_SUBDOMAIN_KEY net_delay(unsigned id, int required_time, VEL_LPSP_TYPE lpsp, VEL_NET_DELAY_KIND kind)
{
    return VEL_NET_DELAY_KEY(VEL_NET_DELAY_ID(id), STA_SAFE_TIME(required_time), lpsp, kind);
}

VEL_SUBDOMAIN_KEY default_skew(unsigned target, int required_time, VEL_LPSP_TYPE lpsp)
{
    return VEL_DEFAULT_SKEW_KEY(VEL_NODE_ID(target), STA_SAFE_TIME(required_time), lpsp);
}

// (subdomain, slack, helper time)
std::vector<std::tuple<unsigned, int, int>> entries_of(const VEL_TIMING_RESULTS& results, unsigned edge)
{
    std::vector<std::tuple<unsigned, int, int>> entries;
    for (const VEL_SLACK_ENTRY& entry : results.get_slack_entries(VEL_EDGE_ID(edge))) {
        entries.emplace_back(entry.m_subdomain.value(), entry.m_slack.value(), entry.m_helper_time.value());
    }
    return entries;
}

} // namespace

TEST(SubdomainKey, SortsByKindAndThenFieldByField)
{
    // Listed in the expected order. Transfers compare destination, source, relationship and flags
    // in turn, so transfer(900, 9, 1) comes first for its destination 1 despite the largest
    // relationship, and a clock of -1 sorts behind the others.
    const std::vector keys{transfer(900, 9, 1),
                           transfer(-5, 0, 2, 64),
                           transfer(7, 0, 2),
                           transfer(7, 0, 2, 1),
                           transfer(0, -1, 2),
                           transfer(0, 0, -1),
                           max_skew(0, SP),
                           max_skew(1, LP),
                           max_skew(1, SP),
                           net_delay(0, 50, SP, SKEW),
                           net_delay(1, -3, SP, SKEW),
                           net_delay(1, 4, LP, NON_SKEW),
                           net_delay(1, 4, SP, NON_SKEW),
                           net_delay(1, 4, LP, SKEW),
                           default_skew(0, 9, SP),
                           default_skew(1, 2, SP),
                           default_skew(1, 3, LP),
                           default_skew(1, 3, SP)};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (std::size_t j = 0; j < keys.size(); ++j) {
            EXPECT_EQ(keys[i] < keys[j], i < j) << i << ' ' << j;
            EXPECT_EQ(keys[i] == keys[j], i == j) << i << ' ' << j;
        }
    }
}

TEST(SubdomainKey, HashesToItsKnownValues)
{
    for (const auto& [key, hash] : std::initializer_list<std::pair<VEL_SUBDOMAIN_KEY, std::uint32_t>>{
             {transfer(1000, 2, 3, 64), 0x94550C3C},
             {max_skew(7, SP), 0x47358F44},
             {net_delay(5, 2000, LP, SKEW), 0xEE61C640},
             {net_delay(5, 2000, SP, SKEW), 0xAE61C640},
             {default_skew(12, 800, SP), 0xA7682773},
             {default_skew(12, 800, LP), 0x27682773},
         }) {
        EXPECT_EQ(VEL_SUBDOMAIN_KEY_OPS::hash(key), hash);
    }
    // A default-made key has no kind to ask, while the other two fail on construction: a required
    // time has to be legal and a target node valid.
    EXPECT_INTERNAL_ERROR(VEL_SUBDOMAIN_KEY().is_short_path(), "Dead end");
    EXPECT_INTERNAL_ERROR(net_delay(0, UNSET, LP, SKEW), "m_required_time.is_strictly_legal()");
    EXPECT_INTERNAL_ERROR(default_skew(0xFFFFFFFF, 0, LP), "m_clk_target.is_valid()");
}

TEST(TimingResults, AnEdgeKeepsTheWorstSlackAndLargestHelperTimeOfEachSubdomain)
{
    SCRIPTED_HOST host("in > a > r");
    const SLACK from_pin = setup(0).clocks(-1, 0);
    // The three from_pin slacks share one subdomain and merge to the lowest slack, 30, and the
    // largest helper time, 9, though these come from different reports. `setup(12)` has a
    // subdomain of its own, which sorts first. The hold slack plays no part in a setup run, and
    // the unset and illegal slacks are dropped.
    host.report("in>a", {from_pin.with(&SLACK::m_slack, 40).with(&SLACK::m_helper_time, 9),
                         from_pin.with(&SLACK::m_slack, 30).with(&SLACK::m_helper_time, 2),
                         from_pin.with(&SLACK::m_slack, 50), setup(12), hold(-99), setup(UNSET), setup(ILLEGAL)});
    host.report("a>r", {setup(-3), from_pin});
    const auto results = host.analyse();

    EXPECT_THAT(entries_of(*results, 0), ElementsAre(FieldsAre(0, 12, UNSET), FieldsAre(1, 30, 9)));
    const VEL_SUBDOMAIN_METADATA& metadata = results->get_subdomain(VEL_SUBDOMAIN_ID(0)).m_metadata;
    EXPECT_THAT(metadata.m_edge_list, ElementsAre(VEL_EDGE_ID(0), VEL_EDGE_ID(1)));
    EXPECT_EQ(metadata.m_worst_slack, -3);
    EXPECT_EQ(metadata.m_best_slack, 12);
    EXPECT_INTERNAL_ERROR(results->get_subdomain(VEL_SUBDOMAIN_ID(2)), "n < m_subdomains.size()");
}

// The slacks count up from 0, far beyond the relationship, so the best of them is what the ratios are measured against.
// The baseline's metric is a sum of floats, whose bits tell in what order the edges came.
TEST(TimingResults, ASubdomainSplitAmongThreadsKeepsItsExtremesAndTheOrderOfItsEdges)
{
    constexpr int COUNT = 1 << 16;
    SCRIPTED_HOST host;
    const TDB_NODE* src = &host.add_node(TDB_NODE_IS_REGISTER);
    float metric = 0;
    // Builds one chain of registers, where edge n has slack n: the exchange hands out the old
    // `src` and makes `dst` the start of the next edge.
    for (int slack = 0; slack < COUNT; ++slack) {
        const TDB_NODE* dst = &host.add_node(TDB_NODE_IS_REGISTER);
        host.m_slacks[host.add_edge(*std::exchange(src, dst), *dst).m_id] = {setup(slack).clocks(1, 0)};
        // The square reaches 65536 * 65536 = 2^32, too much for an int, so it is taken in 64 bits
        // before rounding to float.
        metric -= static_cast<float>(std::int64_t{COUNT - slack} * (COUNT - slack));
    }
    host.link();
    std::vector<float> worst_slacks;
    std::vector<float> metrics;
    host.m_options.fom_baseline_domain_worst_slacks = &worst_slacks;
    host.m_options.fom_baseline_domain_metrics = &metrics;
    host.m_options.fom_use_sum_of_worst_slacks = host.m_options.fom_return_baseline_domain_info = true;
    host.m_options.fom_slack_range_in_ps = COUNT;

    for (const int threads : {1, 2, 3, 8}) {
        for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
            on_threads(threads, [&] {
                const OUTCOME outcome = host.run(mode);
                EXPECT_EQ(outcome.flow.worst_non_skew_raw_slack, 0) << threads;
                EXPECT_EQ(outcome.ratios[COUNT / 4], 0.25F) << threads;
                // The extra 65536 * 65536 equals the term for slack 0, the worst of the domain.
                // One element is expected after each of the eight runs, so a run has to replace
                // the earlier metrics.
                EXPECT_THAT(metrics, ElementsAre(metric - float{COUNT} * COUNT)) << threads;
            });
        }
    }
}

TEST(TimingResults, EachAttributeOfATransferSetsItsOwnFlag)
{
    SCRIPTED_HOST host("in > out");
    // All six land on one edge and differ only in flags, so subdomain n has flag 1 << n. Two
    // attributes sharing a flag would leave too few subdomains. Which attribute has which bit is
    // not checked.
    for (const auto attribute : {&SLACK::m_is_datapath, &SLACK::m_is_minmax, &SLACK::m_dst_is_io, &SLACK::m_src_is_io,
                                 &SLACK::m_is_dst_clock_inverted, &SLACK::m_is_async}) {
        host.report("in>out", {setup(0).with(attribute)});
    }
    const auto results = host.analyse();
    for (unsigned bit = 0; bit < 6; ++bit) {
        EXPECT_EQ(results->get_subdomain(VEL_SUBDOMAIN_ID(bit)).m_key.as_clock_transfer()->m_flags, 1 << bit);
    }
}

TEST(TimingResults, TheCreditCountsOnlyAtKeepersAndMissingIoDelaysBecomeZero)
{
    SCRIPTED_HOST host("in1 > a > r, in2 > r");
    // The edges are in1>a, a>r and in2>r. The credit of 1 does not count because `a` is no keeper,
    // which leaves 30 as the lower of 30 and 40. The unset input delay is passed over, so the
    // minimum is 50; no output delay was given at all, so that one becomes 0.
    host.report_each({setup(0).from_input(70).with(&SLACK::m_crpr_credit, 1),
                      setup(0).from_input(UNSET).with(&SLACK::m_crpr_credit, 30),
                      setup(0).from_input(50).with(&SLACK::m_crpr_credit, 40)});
    const auto results = host.analyse();
    const VEL_SUBDOMAIN_METADATA& metadata = results->get_subdomain(VEL_SUBDOMAIN_ID(0)).m_metadata;
    EXPECT_EQ(metadata.m_min_input_delay_outside_of_device, 50);
    EXPECT_EQ(metadata.m_min_output_delay_outside_of_device, 0);
    EXPECT_EQ(metadata.m_min_crpr_credit_across_all_transfers, 30);

    // This new subdomain has a slack only on in1>a, which ends at no keeper, so no credit is ever
    // found for it.
    host.report("in1>a", {setup(0).clocks(1, 1)});
    EXPECT_INTERNAL_ERROR(host.analyse(), "m_min_crpr_credit_across_all_transfers.is_strictly_legal()");
}

TEST(TimingResults, ABadReportIsAnErrorThatSaysWhatIsWrong)
{
    const SLACK skew = hold(0).max_skew(0, 100);
    const auto analyse = [](const SLACK& slack) {
        SCRIPTED_HOST host("in > out");
        // Without this the run would be a setup run and pass over the hold slacks that are to
        // fail.
        host.m_options.lpsp = SP;
        host.report_each({slack});
        host.analyse();
    };
    EXPECT_INTERNAL_ERROR(analyse(hold(0, UNSET)), "result.is_strictly_legal()");
    EXPECT_INTERNAL_ERROR(analyse(skew.with(&SLACK::m_max_skew_clock_uncertainty, UNSET)),
                          "user_requirement.is_strictly_legal()");
    EXPECT_INTERNAL_ERROR(analyse(hold(0).max_skew(0, UNSET)), "adjustment.is_strictly_legal()");
    // ILLEGAL - 5 is still legal, but subtracting the arrival time of -5 lands exactly on ILLEGAL.
    EXPECT_INTERNAL_ERROR(analyse(hold(ILLEGAL - 5).max_skew(0, -5)), "new_slack.is_strictly_legal()");
    // Numbers out of range throw from the Boost conversion, not as internal errors. A clock of -1
    // is accepted elsewhere, but an assignment id of -1 is not.
    EXPECT_THROW(analyse(hold(0).clocks(70000, 0)), boost::numeric::positive_overflow);
    EXPECT_THROW(analyse(hold(0).max_skew(-1, 0)), boost::numeric::negative_overflow);
}

TEST(TimingResults, HoldForIoPathsKeepsOnlySubdomainsWithARealIoEnd)
{
    SCRIPTED_HOST host("in > out");
    for (int flags = 0; flags < 16; ++flags) {
        // `flags` is also the slack and the relationship, so each value makes a subdomain of its
        // own that its slack identifies. Bits 1 and 2 set the input end's flags, 4 and 8 the
        // output end's.
        for (SLACK slack : {setup(flags, flags), hold(flags, flags)}) {
            slack.m_input_io = {STA_SAFE_TIME(), (flags & 1) != 0, (flags & 2) != 0};
            slack.m_output_io = {STA_SAFE_TIME(), (flags & 4) != 0, (flags & 8) != 0};
            host.report("in>out", {slack});
        }
    }
    EXPECT_EQ(host.analyse({.m_hold_io_only = true})->num_subdomains(), VEL_SUBDOMAIN_ID(16));

    host.m_options.lpsp = SP;
    CAPTURED_LOG log;
    std::vector<std::tuple<unsigned, int, int>> expected;
    // These have 1 without 2, or 4 without 8. So 6 stays for its 4, while 3 has 1 only together
    // with 2 and goes. Seven of 16 stay, hence the 9 in the message.
    for (const int flags : {1, 4, 1 | 4, 2 | 4, 1 | 2 | 4, 1 | 8, 1 | 4 | 8}) {
        expected.emplace_back(expected.size(), flags, UNSET);
    }
    EXPECT_THAT(entries_of(*host.analyse({.m_hold_io_only = true}), 0), ElementsAreArray(expected));
    EXPECT_THAT(log.lines(), Contains("Discovered 7 subdomains! An additional of 9 weren't included due to hold "
                                      "optimization ZSF settings."));
}

TEST(MaxSkew, SlacksAreMeasuredAgainstTheLongestPathAndShiftedIfAllAreNegative)
{
    const auto held = [](int slack, int user_requirement) {
        return hold(slack)
            .max_skew(0, 100)
            .with(&SLACK::m_max_skew_user_requirement, user_requirement)
            .with(&SLACK::m_max_skew_clock_uncertainty, 200);
    };
    const auto set_up = [](int slack, int id = 0) { return setup(slack).max_skew(id, 200); };
    // In the first row the arrival time of 200 is added to each slack: -300 becomes -100. In the
    // second that gives -300, -120 and -500, all negative, so 120 more is added to bring the best
    // to 0. The third puts the last slack under another assignment id, which is shifted by itself:
    // -700 + 200 = -500 becomes 0.
    for (const auto& [slacks, expected] : std::initializer_list<std::pair<std::vector<SLACK>, std::vector<int>>>{
             {{set_up(-300), set_up(-150), set_up(-200)}, {-100, 50, 0}},
             {{set_up(-500), set_up(-320), set_up(-700)}, {-180, 0, -380}},
             {{set_up(-500), set_up(-320), set_up(-700, 1)}, {-180, 0, 0}},
             {{held(-50, 1500), held(-50, 1000), held(-250, 1500)}, {0, -150, -50}},
         }) {
        SCRIPTED_HOST host("r1 > r2 > r3 > r4");
        host.m_options.lpsp = slacks.front().m_is_long_path ? LP : SP;
        host.report_each(slacks);
        const OUTCOME outcome = host.run();
        EXPECT_EQ(outcome.raw, expected);
        EXPECT_EQ(outcome.flow.worst_non_skew_raw_slack, UNSET);

        host.m_options.enable_max_skew_slacks = false;
        EXPECT_THAT(host.run().raw, testing::Each(UNSET));
    }
}

TEST(TimingResults, EveryKindIsCountedMarkedAndGroupedIntoDomains)
{
    SCRIPTED_HOST host("r1 > r2, clk => r2, in > r1");
    host.set_clock_target("clk");
    host.report("r1>r2", {setup(-40), setup(1).clocks(1, 0).from_input(0), setup(2).with(&SLACK::m_is_async),
                          setup(3).clocks(0, -1)});
    host.report("clk>r2", {setup(0).max_skew(0, 0), setup(0).max_skew(1, 0)});
    host.add_net_delay(host.m_net_delays.m_max, 100, {{&host.edge("r1>r2"), 15}});
    host.add_net_skew({{1000, 100, {&host.edge("in>r1")}}});

    CAPTURED_LOG log;
    EXPECT_EQ(host.run().flow.worst_non_skew_raw_slack, -40);
    // The clock counts overlap: the transfer from clock 1 is both IO and cross-clock, and the
    // plain one from 0 to 0 is in none of the three. The total is 4 + 2 + 1 + 1 + 1 = 9.
    EXPECT_THAT(log.lines(), Contains("Subdomain Counts: \n\tSubdomains Total: 9\n\tClock Subdomains Total: 4\n"
                                      "\tClock Subdomains (IO): 1\n\tClock Subdomains (Cross Clock): 2\n"
                                      "\tClock Subdomains (Async): 1\n\tMax Skew Subdomains: 2\n"
                                      "\tNet Delay (Non-Skew): 1\n\tNet Delay (Skew): 1\n\tDefault Skew: 1\n"));
    using enum TDC_SKEW_MARK;
    // Edge 1 is clk>r2, with a mark for each of its two max skew assignments and one for the clock
    // target; edge 2 carries the net skew. Edge 0 has only transfers and a non-skew net delay, so
    // no mark.
    EXPECT_THAT(host.m_marks, ElementsAre(Pair(1, ElementsAre(CONSTRAINED, CONSTRAINED, DEFAULT)),
                                          Pair(2, ElementsAre(CONSTRAINED))));

    // The two synchronous transfers into clock 0 share a domain, though the asynchronous one sorts between them.
    const VEL_DOMAINS domains(*host.analyse());
    std::vector<unsigned> domain_ids;
    for (const VEL_SUBDOMAIN_ID subdomain : vel_ids_below(VEL_SUBDOMAIN_ID(9))) {
        domain_ids.push_back(domains.get_domain(subdomain).value());
    }
    // The sorted transfers are 0 to 0, the asynchronous one, 1 to 0 and 0 to -1, which gives
    // domains 0, 1, 0 and 2. The other five subdomains get a domain each.
    EXPECT_THAT(domain_ids, ElementsAre(0, 1, 0, 2, 3, 4, 5, 6, 7));
    EXPECT_INTERNAL_ERROR(DOMAIN().is_skew(), "Shouldn't get here.");
}

TEST(Collector, AFailedNetDelayAdditionLeavesNoEntryAndNoLock)
{
    VEL_TIMING_RESULTS_COLLECTOR collector(LP, true, VEL_EDGE_ID(1));
    const auto add = [&](int slack) {
        const std::array slacks{VEL_EDGE_SLACK(VEL_EDGE_ID(0), slack)};
        collector.add_net_delay_slacks(STA_SAFE_TIME(9), VEL_NET_DELAY_ID(0), LP, NON_SKEW, slacks);
    };
    EXPECT_INTERNAL_ERROR(add(ILLEGAL), "m_slack.is_strictly_legal()");
    EXPECT_THAT(collector.m_raw_slack_entries[VEL_EDGE_ID(0)], IsEmpty());
    // Adds to the same edge again, where a lock still held after the failed call would block.
    add(5);
    EXPECT_EQ(collector.m_raw_slack_entries[VEL_EDGE_ID(0)].size(), 1);
}
