// vel_debug_dump is read once for a whole process, so these tests are a program of their own, which has it on.
#include "support/random_design.h"

#include "base/configuration.h"
#include "debug/hashes.h"
#include "vel_debug.h"

using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using enum VEL_NETLIST_MODE;

namespace {

struct Debug : testing::Test {
    // Has to come before the first run of the process, since a later change of the setting is not
    // seen.
    Debug() { cfg_set("vel_debug_dump", 1); }

    // With a space for each tab and an underscore for each space, and without the time after "Time stamp:".
    std::string read(const std::string& pattern) const
    {
        constexpr std::string_view STAMP = "Time stamp:";
        std::string text = folder.read(pattern);
        // Spaces have to go first: the other way round, tabs turned into spaces would become
        // underscores as well.
        std::ranges::replace(text, ' ', '_');
        std::ranges::replace(text, '\t', ' ');
        // Searched for with an underscore because the text is already translated; STAMP then puts
        // the heading back with its plain space.
        const std::size_t stamp = text.find("Time_stamp:");
        return stamp == std::string::npos ? text : text.substr(0, stamp).append(STAMP);
    }

    // The files' contents, which are then deleted.
    std::vector<std::string> take_files() const
    {
        std::vector<std::string> contents;
        for (const std::string& name : folder.file_names()) {
            contents.push_back(read(name));
            // Runs add files to the folder instead of replacing earlier ones, so a test with
            // several runs empties it before it reads the next run's files by pattern.
            std::filesystem::remove(name);
        }
        return contents;
    }

    SCRATCH_FOLDER folder;
};

} // namespace

TEST_F(Debug, ASmallDesignsTenFilesAreTheseInBothModes)
{
    // The edge from the register comes first for the host, but last for the speed netlist.
    SCRIPTED_HOST host("r1 > a > r2, in > a");
    const auto transfer = [](int slack, int dst) { return setup(slack).clocks(0, dst).with(&SLACK::m_is_datapath); };
    host.report("r1>a", {transfer(-1, 1)});
    host.report("in>a", {transfer(-1, 1), transfer(500, 2)});
    host.report("a>r2", {transfer(-1, 1), transfer(500, 2)});
    // The 40 shows up in the subdomain to clock 1 both as clock delay and as skew adjustment. Its
    // delay for the guardband is therefore 1000 + 40 - 1 + 40 = 1079, against 999 for clock 2.
    host.set_arrival("r2", 1, 40, 50);
    // Guardbands at work: the slack of -1 loses this absolute 1 and the whole part of 0.01 * 1079,
    // which is 10, and becomes the raw slack of -12 below. The slack of 500 loses 1 and 9, and
    // becomes 490.
    host.m_params->set_abs_base(STA_SAFE_TIME(1), VEL_LPSP_TYPE::LP, VEL_IO_SUBDOMAIN_TYPE::NON_IO_SUBDOMAIN);
    host.m_params->set_frac_base(VEL_FRACTION(0.01F), VEL_LPSP_TYPE::LP, VEL_IO_SUBDOMAIN_TYPE::NON_IO_SUBDOMAIN);

    // Both modes are held to the same text. Edge 0 is r1>a in either, so the rows carry the host's
    // edge ids and not the speed netlist's own.
    for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
        host.run(mode);
        EXPECT_EQ(read("vel_subdomains_#.dump"),
                  "hash is_short_path subdomain_type src_clk dst_clk default_skew_clk_node max_skew_assignment_id "
                  "net_delay_id required_time is_io io_delay min_crpr num_edges worst_slack best_slack "
                  "final_clock_delay_relevant_for_gb final_clock_skew_adjustment_to_setup final_clock_ccpp_to_setup "
                  "final_max_p2p_req abs_gb_to_apply total_delay_for_gb slack_shift_for_frac_gb "
                  "subdomain_worst_unrelaxed_slack dst_is_inv src_is_io dst_is_io is_async is_data is_minmax "
                  "subdomain_id\n"
                  "4063764571 0 clock 0 1 -1 -1 -1 1000 0 0 0 3 -1 -1 40 40 0 1039 1 1079 10 2147483647 0 0 0 0 1 0 0\n"
                  "3620741347 0 clock 0 2 -1 -1 -1 1000 0 0 0 2 500 500 0 0 0 999 1 999 9 2147483647 0 0 0 0 1 0 1\n");
        EXPECT_EQ(read("vel_domain_hashes_#.dump"), "domain_id domain_hash\n0 1842714511\n1 3275338011\n");
        // Rows go by ascending hash, not by id: subdomain 1 comes first because its hash is the
        // smaller. The file after this one holds the same relation turned round.
        EXPECT_EQ(read("vel_subdomain_to_domain_#.dump"),
                  "subdomain_hash domain_hash\n3620741347 3275338011\n4063764571 1842714511\n\n\nTime stamp:");
        EXPECT_EQ(read("vel_domain_to_subdomain_#.dump"),
                  "1842714511 4063764571\n3275338011 3620741347\n\n\nTime stamp:");
        // Edge 0 has a single row, as r1>a was given only the transfer to clock 1. Relaxing lifts
        // the -12 to 0 and leaves the 490 alone.
        EXPECT_EQ(read("vel_slacks_#.dump"),
                  "iedge subdomain_hash unrelaxed_slack raw_slack unrelaxed_slack_for_subdomain relaxed_slack \n"
                  "0 4063764571 -2147483648 -12 -12 0\n"
                  "1 3620741347 -2147483648 490 490 490\n"
                  "1 4063764571 -2147483648 -12 -12 0\n"
                  "2 3620741347 -2147483648 490 490 490\n"
                  "2 4063764571 -2147483648 -12 -12 0\n"
                  "\n\nTime stamp:");
        EXPECT_EQ(read("vel_slack_ratios_#.dump"), "Edges_with_conflicts:\niedge domain_hash relaxed_sr\n"
                                                   "0 1842714511 0.000000000e+00\n"
                                                   "1 1842714511 0.000000000e+00\n"
                                                   "1 3275338011 4.990000129e-01\n"
                                                   "2 1842714511 0.000000000e+00\n"
                                                   "2 3275338011 4.990000129e-01\n"
                                                   "\n\nTime stamp:");
        EXPECT_EQ(read("vel_crit_#.dump.edges.dump"), "iedge domain_hash raw_crit flow_from_dst flow_from_src\n"
                                                      "0 1842714511 1.000000000e+00 5.000000000e-01 1.000000000e+00\n"
                                                      "1 1842714511 1.000000000e+00 1.000000000e+00 1.000000000e+00\n"
                                                      "1 3275338011 3.656265835e-05 1.000000000e+00 1.000000000e+00\n"
                                                      "2 1842714511 1.000000000e+00 5.000000000e-01 1.000000000e+00\n"
                                                      "2 3275338011 3.656265835e-05 1.000000000e+00 1.000000000e+00\n");
        // In the first domain two edges with a criticality of 1 enter node a, hence its backward
        // weight of 2 and the 0.5 that each of them got from downstream in the edges file. In the
        // second domain a single edge enters and takes the whole flow.
        EXPECT_EQ(read("vel_crit_#.dump.nodes.dump"), "iedge domain_hash node_weight_fwd node_weight_bwd\n"
                                                      "1 1842714511 1.000000000e+00 2.000000000e+00\n"
                                                      "1 3275338011 3.656265835e-05 3.656265835e-05\n");
        // A run creates both trace files but puts nothing in them.
        EXPECT_EQ(read("vel_crit_#.dump.trace.fwd.dump"), "");
        EXPECT_EQ(read("vel_crit_#.dump.trace.bwd.dump"), "");
        // The ten files read above are all there are. Taking them also clears the folder for the
        // second mode.
        EXPECT_EQ(take_files().size(), 10);
    }
}

TEST_F(Debug, AHoldRunWritesAllTenWithEveryKindOfSubdomain)
{
    // clk is the third node named, so its id is the 2 in the default_skew row below.
    SCRIPTED_HOST host("r1 > r2, clk => r2");
    host.m_options.lpsp = VEL_LPSP_TYPE::SP;
    host.set_clock_target("clk");
    host.report("r1>r2", {hold(0).clocks(4, -1).from_input(7), hold(0).max_skew(6, 0)});
    // One net delay on two edges, with slacks of 0 and 30, makes one subdomain with an edge count
    // of 2.
    host.add_net_delay(host.m_net_delays.m_min, 80, {{&host.edge("r1>r2"), 0}, {&host.edge("clk>r2"), 30}});
    host.add_net_skew({{90, 90, {&host.edge("r1>r2")}}});
    host.run(SPEED);

    // Rows are matched from behind the hash, so no hash is pinned here. The leading 1 is the
    // is_short_path column.
    for (const char* row :
         {" 1 clock 4 -1 -1 -1 -1 0 1 7 0 1 0 0 0 0 -2147483647 ", " 1 max_skew -1 -1 -1 6 -1 5000 0 ",
          " 1 net_delay -1 -1 -1 -1 0 80 ", " 1 net_delay_skew -1 -1 -1 -1 0 90 ", " 1 default_skew -1 -1 2 -1 -1 0 ",
          // Two edges, and so a worst and a best slack that differ.
          " net_delay -1 -1 -1 -1 0 80 0 0 0 2 0 30 "}) {
        EXPECT_THAT(read("vel_subdomains_#.dump"), HasSubstr(row));
    }
    // A hold run puts no slack ratios here, yet the file is written with its headings and belongs
    // to the ten.
    EXPECT_EQ(read("vel_slack_ratios_#.dump"), "Edges_with_conflicts:\niedge domain_hash relaxed_sr\n\n\nTime stamp:");
    EXPECT_EQ(take_files().size(), 10);
}

TEST_F(Debug, EachFlagOfATransferHasItsOwnColumnAndCountsInTheHash)
{
    // The six designs differ in one flag alone, so six different hashes show that the flag goes
    // into the hash.
    for (const auto& [flag, hash, columns] : {std::tuple{&SLACK::m_is_dst_clock_inverted, "2433503762", "1 0 0 0 0 0"},
                                              {&SLACK::m_src_is_io, "3268200905", "0 1 0 0 0 0"},
                                              {&SLACK::m_dst_is_io, "1834724116", "0 0 1 0 0 0"},
                                              {&SLACK::m_is_async, "2679579140", "0 0 0 1 0 0"},
                                              {&SLACK::m_is_datapath, "523121344", "0 0 0 0 1 0"},
                                              {&SLACK::m_is_minmax, "963378335", "0 0 0 0 0 1"}}) {
        SCRIPTED_HOST host("r1 > r2");
        host.report_each({setup(0).with(flag)});
        host.run(SPEED);
        // Ties the six flag columns to the end of the row, right before the subdomain id of 0, so
        // a flag that lands in the wrong column fails.
        EXPECT_THAT(read("vel_subdomains_#.dump"),
                    testing::ContainsRegex(std::string("\n") + hash + " 0 clock .* " + columns + " 0\n$"));
        take_files();
    }
}

TEST_F(Debug, TheFilesDoNotDependOnThreadsAndTheResultNotOnTheFiles)
{
    SCRIPTED_HOST host;
    script_random_design(host, 4000, 3);
    const auto run_on = [&](int threads) {
        std::vector<std::int64_t> bits;
        on_threads(threads, [&] { bits = host.run(SPEED).bits(); });
        // The contents can be compared as they are because read has cut off the time stamps.
        // Taking the files also leaves the folder empty for the next run.
        return std::pair(bits, take_files());
    };
    const auto alone = run_on(1);
    EXPECT_TRUE(run_on(8) == alone);

    // In a folder that is gone no file can be written.
    std::filesystem::remove(folder.path());
    // The folder could be removed only because run_on had emptied it: std::filesystem::remove
    // fails on a directory that still holds files.
    EXPECT_TRUE(host.run(SPEED).bits() == alone.first);
}

TEST_F(Debug, AFailedCallWritesWhatItHasAndTheNextOneWorks)
{
    SCRIPTED_HOST host("r1 > r2");
    host.m_missing_object = "timer_engine";
    EXPECT_INTERNAL_ERROR(host.run(SPEED), "timer_engine");
    // The dumps are written although the call failed: the headings first, then one line in place
    // of the rows for what had not been made yet.
    EXPECT_THAT(read("vel_subdomains_#.dump"), EndsWith("subdomain_id\nm_subdomain_debug_is_nullptr\n"));
    EXPECT_THAT(read("vel_domain_hashes_#.dump"), EndsWith("m_domain_hashes_is_nullptr\n"));

    host.m_missing_object.clear();
    host.run(SPEED);
    // Ten files from the failed call and ten from this one.
    EXPECT_EQ(folder.file_names().size(), 20);
}

TEST_F(Debug, ASecondObjectIsRefusedWithoutHarmToTheFirstOrTheNext)
{
    {
        const VEL_DEBUG_SCOPE scope;
        // Neither refused constructor may unregister the object that scope has set up, which the
        // check for a null pointer after them confirms.
        EXPECT_INTERNAL_ERROR(VEL_DEBUG_SCOPE(), "You forgot to destroy a previous VEL_DEBUG object somewhere");
        EXPECT_INTERNAL_ERROR(VEL_DEBUG(), "prev == 0");
        EXPECT_NE(vel_get_current_debug(), nullptr);
    }
    // With the first object gone a new one can be made, so what is expected here is that nothing
    // is thrown.
    EXPECT_INTERNAL_ERROR(VEL_DEBUG(), "no internal error");
}

TEST_F(Debug, CollidingAndInvalidHashesStopNothing)
{
    // The first two are the hashes of the small design above, where each forms a domain alone;
    // together they give a different domain hash. The third is invalid, and a domain that contains
    // it still gets a valid hash.
    const VEL_SUBDOMAIN_HASHES hashes({VEL_SUBDOMAIN_HASH(4063764571), VEL_SUBDOMAIN_HASH(3620741347), {}});
    EXPECT_EQ(compute_domain_hash(std::array{VEL_SUBDOMAIN_ID(0), VEL_SUBDOMAIN_ID(1)}, hashes).value(), 4105100953);
    EXPECT_TRUE(compute_domain_hash(std::array{VEL_SUBDOMAIN_ID(2), VEL_SUBDOMAIN_ID(1)}, hashes).is_valid());

    CAPTURED_LOG log;
    {
        VEL_DEBUG debug;
        VEL_DOMAIN_SUBDOMAIN_MAP_DUMP& maps = debug.get_domain_subdomain_maps();
        maps.add_subdomain_to_domain({}, VEL_DOMAIN_HASH(1));
        maps.add_subdomain_to_domain(VEL_SUBDOMAIN_HASH(5), VEL_DOMAIN_HASH(1));
        // Subdomain 5 already belongs to domain 1. This second claim is logged once and not taken
        // up: the file below has no row for domain 2.
        maps.add_subdomain_to_domain(VEL_SUBDOMAIN_HASH(5), VEL_DOMAIN_HASH(2));
        debug.get_slacks_dump().get_entry(3, {});
        // Asking for an entry is enough to create its row. This row comes first in the file
        // although it is asked for last, because an invalid hash is sorted behind a valid one.
        debug.get_slacks_dump().get_entry(3, VEL_SUBDOMAIN_HASH(5));
    }
    EXPECT_THAT(log.lines(), Contains(StartsWith("Subdomain hash collision: 5 ")).Times(1));
    EXPECT_THAT(read("vel_domain_to_subdomain_#.dump"), StartsWith("1 5 --\n\n"));
    EXPECT_THAT(read("vel_slacks_#.dump"), HasSubstr("-2147483648\n3 -- "));
}

TEST_F(Debug, AValueWrittenTwiceIsFlaggedAndTheLaterOneStays)
{
    const VEL_DOMAIN_HASH hash(9);
    {
        VEL_DEBUG debug;
        VEL_CRITICALITY_UNIFORM_DEBUG& crits = debug.get_criticality_debug();
        // The second round repeats the value and the third changes it. Edge 4 is still listed only
        // once as a conflict, and 0.5 is what remains.
        for (const float value : {1.0F, 1.0F, 0.5F}) {
            debug.get_slack_ratios_dump().set_relaxed_sr(4, hash, VEL_FRACTION(value));
            crits.set_node_value(4, hash, VEL_CRITICALITY_UNIFORM_DEBUG::NODE_WEIGHT_BWD, VEL_FRACTION(value));
        }
        // The entry with e = 2 is given first but written last, as the file sorts the entries of a
        // row by e. Fields left out here are written as 0.
        crits.m_trace_fwd.get_row(4, hash) = {{.e = 2}, {.e = 1, .n = 7, .fr = 1}};
    }
    EXPECT_THAT(read("vel_slack_ratios_#.dump"),
                StartsWith("Edges_with_conflicts:_4\niedge domain_hash relaxed_sr\n4 9 5.000000000e-01\n"));
    // The warning heads the edges file, although the value written more than once was a node
    // weight.
    EXPECT_THAT(folder.read("vel_crit_#.dump.edges.dump"), StartsWith("Warning: Found key conflicts!\n\niedge"));
    // The forward weight was not set, and so reads nan.
    EXPECT_THAT(read("vel_crit_#.dump.nodes.dump"), EndsWith("\n4 9 nan 5.000000000e-01\n"));
    EXPECT_THAT(folder.read("vel_crit_#.dump.trace.fwd.dump"),
                StartsWith("n=4 domain=9\n\te=1 n=7 cp=0.000000000e+00 rc=0.000000000e+00 fc=0.000000000e+00 "
                           "nc=0.000000000e+00 fr=1.000000000e+00\n\te=2 "));
}
