/*
 * Checks basic services, namely internal errors, profiling, worker limits and paths, and then how
 * netlist records are looked up, filtered and iterated. The netlist tests build small designs from
 * text, where nodes and edges get ids in order of appearance, and compare the ids that come back.
 */
#include "support/netlist_builder.h"
#include "support/test_support.h"

#include "base/profile.h"
#include "tdb_edge_compound_iter_sys.h"
#include "vel_host/fio.h"
#include "vel_parallel_sys.h"
#include "vel_utils.h"

#include <mutex>
#include <set>
#include <thread>

using testing::ElementsAre;
using testing::FieldsAre;

TEST(Host, AnInternalErrorCarriesItsTextModuleFileAndLine)
{
    try {
        VEL_NODE_ID().value();
        // Reached only if value() returns instead of throwing.
        FAIL();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& error) {
        EXPECT_STREQ(error.what(), "is_valid()");
        EXPECT_EQ(error.m_module, "VEL");
        EXPECT_EQ(error.m_file, "h/vel_utils_sys.h");
        EXPECT_GT(error.m_line, 0);
    }
}

TEST(Host, ProfilerScopesAddUpInATreeUntilTheBinsAreClosed)
{
    const auto work = [] {
        VEL_PROFILE("outer", VEL_PHASE, "category");
        for (int i = 0; i < 3; ++i) {
            VEL_PROFILE("inner", VEL_STEP);
        }
    };
    GEN_PROFILE_BINS::initialize("root", true, true);
    work();
    GEN_PROFILE_BINS::finalize("test", false);
    // Runs after the bins are closed and must leave no trace: the counts stay at 1 and 3 instead
    // of 2 and 6.
    work();

    EXPECT_THAT(gen_get_profile(), ElementsAre(FieldsAre("outer", "category", 0x7FFFFFFF, 0, 1, testing::_),
                                               FieldsAre("inner", "", 0x7FFFFEFF, 1, 3, testing::_)));
}

TEST(Host, TheProcessorManagerLimitsTheWorkerPool)
{
    std::mutex mutex;
    std::set<std::thread::id> threads;
    on_threads(2, [&] {
        vel_parallel_for_tasks(VEL_POSITION(200), [&](VEL_POSITION) {
            // Gives other workers time to take tasks; otherwise one thread might finish them all
            // and the limit would go untested.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            const std::scoped_lock lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
    });
    EXPECT_LE(threads.size(), 2);
}

TEST(Host, PathsBecomeFullAndLoseOnlyTheQuotesAroundTheName)
{
    EXPECT_EQ(fio_get_unc_full_path("a.dump"), std::filesystem::current_path() / "a.dump");
    EXPECT_EQ(fio_get_unc_full_path(R"(/od"d/"a.sdc")"), R"(/od"d/a.sdc)");
}

TEST(HostNetlist, LookupsFindOnlyPresentRecords)
{
    NETLIST_BUILDER design("in > a");
    // Nodes 0 and 1 exist, so skipping 1000 ids makes "out" node 1002, while the new edge, after
    // edge 0, becomes 1001. Node id 1001 thus stays absent although an edge has that number.
    design.skip_ids(1000).add("a > out");

    for (const int id : {-1, 2, 255, 256, 1001, 1003, 5000}) {
        EXPECT_EQ(tdb_get_node_record(*design.get(), id), nullptr) << id;
    }
    EXPECT_EQ(tdb_get_node_record(*design.get(), 1002), &design.node("out"));
    EXPECT_EQ(tdb_get_edge_record(*design.get(), 1001)->get_dst_node(), &design.node("out"));
    // A page without records stays null, so a lookup has to test the page before the record.
    EXPECT_EQ(design.get()->get_nodes().m_pages[1], nullptr);
}

TEST(HostNetlist, TheEdgeFilterReadsThreeFlagBits)
{
    // Bit 0 always excludes an edge. Bit 29 excludes it too unless bit 1 is set, which is why
    // 0x20000002 passes and 0x20000000 doesn't.
    for (const auto& [flags, is_in] : std::initializer_list<std::pair<std::uint32_t, bool>>{
             {0, true}, {0x2, true}, {0x20000000, false}, {0x20000002, true}, {0x1, false}, {0x20000003, false}}) {
        TDB_EDGE edge;
        edge.m_id = 0;
        edge.m_flags = flags;
        EXPECT_EQ(tdb_is_netlist_edge(&edge), is_in) << flags;
    }
}

TEST(HostNetlist, TheCompoundIteratorYieldsTheFirstRunOfSelectedEdges)
{
    NETLIST_BUILDER design("a > r, b => r, c => r, d ~> r, e > r, r > x, r > y, a > x");
    const auto ids = [&](const char* node, unsigned mask) {
        std::vector<int> result;
        for (const int id : TDB_EDGE_COMPOUND_ITER(*design.get(), design.node(node), TDB_EDGE_LIST_MASK{mask})) {
            result.push_back(id);
        }
        return result;
    };
    // The fan-in is grouped by kind, not by id: the => edges 1 and 2, then the > edges 0 and 4,
    // then the ~> edge 3. Mask 8 selects the fan-out instead.
    EXPECT_THAT(ids("r", 7), ElementsAre(1, 2, 0, 4, 3));
    EXPECT_THAT(ids("r", 4), ElementsAre(1, 2));
    EXPECT_THAT(ids("r", 1), ElementsAre(0, 4));
    EXPECT_THAT(ids("r", 3), ElementsAre(0, 4, 3));
    EXPECT_THAT(ids("r", 0), ElementsAre());
    EXPECT_THAT(ids("r", 8), ElementsAre(5, 6));
    // With mask 0, x yields its two > edges, while r, whose list starts with => edges, yields
    // none.
    EXPECT_THAT(ids("x", 0), ElementsAre(5, 7));
    EXPECT_INTERNAL_ERROR(ids("r", 2), "Unsupported 'edge_list_mask'");

    // The last edge turns into a clock edge, but stays behind those of other kinds.
    design.edge("d>r").m_flags = 0;
    // Edge 3 now matches the mask, but the run ends at edge 0, before edge 3 is reached.
    EXPECT_THAT(ids("r", 4), ElementsAre(1, 2));
}
