/*
 * Checks how net delay and net skew constraints become edge slacks, which broken ones are skipped
 * or refused, and what is logged and dumped about them. The fixture's chain of seven registers has
 * edges 0 to 5, and the tests fill the host's constraint lists directly before a run. Those lists
 * persist between runs, so a test that needs a fresh start clears them.
 */
#include "support/scripted_host.h"

using testing::ElementsAre;

namespace {

struct NetDelay : testing::Test {
    const TDB_EDGE* edge(int id) const { return host.get()->get_edges().find(id); }

    SCRIPTED_HOST host{"r1 > r2 > r3 > r4 > r5 > r6 > r7"};
    // Refers into host, which therefore has to be declared first.
    STA_NET_DELAY_LISTS& lists = host.m_net_delays;
};

} // namespace

TEST_F(NetDelay, SetupTakesTheMaximumListAndHoldTheMinimumList)
{
    // Null constraints, those with a negative edge count, null edges and illegal slacks are all
    // passed over without an error. Edge 3 is listed with 30 and 20 and takes the smaller.
    lists.m_max.push_back(nullptr);
    host.add_net_delay(lists.m_max, 500, {{edge(0), -1}}).m_number_of_edges = -1;
    host.add_net_delay(lists.m_max, 500, {{edge(1), 10}, {edge(2), ILLEGAL}, {nullptr, 5}, {edge(3), 30}});
    host.add_net_delay(lists.m_max, 500, {{edge(3), 20}});
    host.add_net_delay(lists.m_min, 100, {{edge(4), 40}});
    EXPECT_THAT(host.run().raw, ElementsAre(UNSET, 10, UNSET, 20, UNSET, UNSET));

    // Skipped constraints keep their places in the numbering.
    const auto results = host.analyse();
    EXPECT_EQ(results->get_subdomain(VEL_SUBDOMAIN_ID(0)).m_key.as<VEL_NET_DELAY_KEY>()->m_net_delay_id.value(), 2);

    host.m_options.lpsp = VEL_LPSP_TYPE::SP;
    EXPECT_THAT(host.run().raw, ElementsAre(UNSET, UNSET, UNSET, UNSET, 40, UNSET));
}

TEST_F(NetDelay, ASkewEdgeTakesTheWorstOfItsPathsAgainstTheLongest)
{
    lists.m_skew.push_back(nullptr);
    // The longest delay is 900, so the paths have slacks of 200 and 100. Edge 1 lies on both and
    // takes 100. The unset maximum of the second path does no harm, as the first supplies one.
    host.add_net_skew({{700, 900, {edge(0), edge(1)}}, {800, UNSET, {edge(1), edge(2)}}});
    EXPECT_THAT(host.run().raw, ElementsAre(200, 100, 100, UNSET, UNSET, UNSET));

    host.m_options.lpsp = VEL_LPSP_TYPE::SP;
    // The difference is now taken the other way, 700 - 900 and 800 - 900, so edge 1 takes -200 as
    // the worst.
    EXPECT_THAT(host.run().raw, ElementsAre(-200, -200, -100, UNSET, UNSET, UNSET));

    host.m_options.enable_net_delay_skew_analysis = false;
    EXPECT_THAT(host.run().raw, testing::Each(UNSET));
}

TEST_F(NetDelay, ABrokenConstraintIsAnError)
{
    // In the third row both delays are legal, but subtracting -1 from ILLEGAL - 1 gives exactly
    // ILLEGAL, so only the slack's own check catches it.
    for (const auto& [path, text] : std::initializer_list<std::pair<STA_NET_DELAY_PATH, const char*>>{
             {{1, UNSET, {edge(0)}}, "longest_path_delay.is_strictly_legal()"},
             {{UNSET, 2, {edge(0)}}, "path_delay.is_strictly_legal()"},
             {{-1, ILLEGAL - 1, {edge(0)}}, "islack.is_strictly_legal()"},
             {{1, 2, {nullptr}}, "edge"},
         }) {
        host.add_net_skew({path});
        EXPECT_INTERNAL_ERROR(host.run(), text);
        // Otherwise the next row would meet this row's constraint as well.
        lists.m_skew.clear();
    }
    host.add_net_delay(lists.m_max, UNSET, {{edge(0), 0}});
    EXPECT_INTERNAL_ERROR(host.run(), "required_time.is_strictly_legal()");
    // The net delay with the unset required time is still listed, yet the null path is the error
    // reported.
    host.add_net_skew({}).m_paths.push_back(nullptr);
    EXPECT_INTERNAL_ERROR(host.run(), "path");
}

TEST_F(NetDelay, InSpaceModeAnEdgeWithoutAnIdIsAnError)
{
    const TDB_EDGE absent;
    host.add_net_delay(lists.m_max, 500, {{&absent, 0}});
    EXPECT_THROW(host.run(VEL_NETLIST_MODE::SPACE), boost::numeric::negative_overflow);

    // Leaves the skew list as the only cause of the second throw.
    lists.m_max.clear();
    host.add_net_skew({{1, 2, {&absent}}});
    EXPECT_THROW(host.run(VEL_NETLIST_MODE::SPACE), boost::numeric::negative_overflow);
    EXPECT_THAT(host.run(VEL_NETLIST_MODE::SPEED).raw, testing::Each(UNSET));
}

TEST_F(NetDelay, TheCookiesHaveTheirKnownValues)
{
    host.add_net_delay(lists.m_max, 500, {{edge(5), 100}});
    host.add_net_skew({{700, 900, {edge(5)}}});
    CAPTURED_LOG log;
    host.run();
    EXPECT_THAT(log.lines(), testing::IsSupersetOf(
                                 {"STA net delay cookie is 3668340429", "STA net delay Skew cookie is 2829037773"}));

    // The host's table has these in another order than their ids.
    host.skip_ids(94).add("r7 > r8").skip_ids(99).add("r8 > r9").skip_ids(99).add("r9 > r10");
    lists.m_max.clear();
    // After edges 0 to 5, the skips give the new edges the ids 100, 200 and 300. They are listed
    // out of order here on purpose.
    host.add_net_delay(lists.m_max, 500, {{edge(200), 2}, {edge(5), 100}, {edge(300), 3}, {edge(100), 1}});
    host.run(VEL_NETLIST_MODE::SPEED);
    EXPECT_THAT(log.lines(), testing::Contains("STA net delay cookie is 2744630243"));
}

TEST_F(NetDelay, TheDumpsAreSortedWhateverTheHostsOrder)
{
    host.add_net_delay(lists.m_max, 500, {{edge(4), 1}, {edge(3), UNSET}});
    host.add_net_delay(lists.m_max, 500, {{edge(2), 9}});
    lists.m_max.push_back(nullptr);
    host.add_net_skew({{8, 9, {edge(5), nullptr, edge(0)}}, {7, 9, {edge(1)}}});
    // With the analysis on, the null edge would be an error. The dump is written regardless.
    host.m_options.enable_net_delay_skew_analysis = false;

    const SCRATCH_FOLDER folder;
    with_config({{"vel_dump_sta_net_delay_mgr", 1}}, [&] { host.run(VEL_NETLIST_MODE::SPEED); });
    // The null constraint takes id 0 although it was added last, and the one for edge 2 comes
    // before the one for edges 3 and 4. An unset slack is written as -2147483647.
    EXPECT_EQ(folder.read("vel_net_delay.#.dump"),
              "net_delay_id\ttdb_edge_id\tslack\n1\t2\t9\n2\t3\t-2147483647\n2\t4\t1\n");
    // The path with the smaller minimum comes first, and a null edge appears as -1 ahead of the
    // real ids.
    EXPECT_EQ(folder.read("vel_net_delay_skew.#.dump"),
              "net_delay_skew_id\tpath_id\tpath_delay_min\tpath_delay_max\ttdb_edge_id\n"
              "0\t0\t7\t9\t1\n0\t1\t8\t9\t-1\n0\t1\t8\t9\t0\n0\t1\t8\t9\t5\n");
}
