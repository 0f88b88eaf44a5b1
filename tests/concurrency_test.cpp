// The lock-free and locked pieces, driven from plain threads. The thread sanitizer cannot see the synchronisation
// inside the packaged threading library, so these are the tests that it runs, and they keep that library to one thread.
#include "support/random_design.h"

#include "netlist/env_manager.h"
#include "partitioner/level_finder.h"
#include "vel_default_skew_analysis.h"
#include "vel_host/gen_machine.h"

#include <atomic>

namespace {

constexpr int THREADS = 8;

// The test framework makes a new fixture for each test, so the library is held to one thread
// before the test's own threads start.
struct Concurrency : testing::Test {
    Concurrency() { PUT_PROCESSOR_MANAGER::initialize(1, 1); }
};

// Each thread walks from every n-th keeper.
template <class FINISHER>
void walk_on_plain_threads(int threads, const VEL_SPACE_NETLIST& netlist, FINISHER& finisher)
{
    // The threads share these bits, the traversal and the finisher. That sharing is what the walks
    // put to the test, and all three outlive the threads' work.
    VEL_VISIT_BITS visit_bits(netlist.get_num_nodes());
    const VEL_GENERIC_TRAVERSAL<VEL_SIDE::FANOUT, VEL_NETLIST_MODE::SPACE, FINISHER> traversal(netlist, finisher,
                                                                                               visit_bits);
    on_plain_threads(threads, [&](int thread) {
        // With 8 threads, thread 3 looks at nodes 3, 11, 19 and so on. No node is the start of two
        // walks, though walks may meet further on.
        for (VEL_NODE_ID node(thread); node < netlist.get_num_nodes(); node = node + VEL_NODE_ID(threads)) {
            if (netlist.is_keeper_node(node)) {
                traversal.run(node);
            }
        }
    });
}

struct FAILING_FINISHER {
    using ACCUMULATOR = int;
    static constexpr int INITIAL = 0;

    // Takes its time, so that the other walks are waiting by then.
    static void finish_node(int*, VEL_NODE_ID, int, VEL_VISIT)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        VEL_FAIL("first error");
    }
};

} // namespace

TEST_F(Concurrency, EachBitOfASetIsWonByExactlyOneThread)
{
    const VEL_NODE_ID count(20001);
    VEL_ATOMIC_BITSET bits(count);
    std::atomic<unsigned> wins = 0;
    on_plain_threads(THREADS, [&](int) {
        for (const VEL_NODE_ID node : vel_ids_below(count)) {
            // set tells whether the bit was set already, so a win is a call that returns false.
            // The threads make 8 * 20001 calls, of which one for each bit may win.
            wins += bits.set(node) ? 0 : 1;
        }
    });
    EXPECT_EQ(wins, count.value());
}

TEST_F(Concurrency, PartitionWalksFindTheSameLevelsTogetherAsAlone)
{
    NETLIST_BUILDER design;
    add_random_netlist(design, 20000, 5);
    const VEL_SPACE_NETLIST netlist(design.get());
    const auto levels_on = [&](int threads) {
        VEL_PARTITION_TRAVERSAL_RESULT result(netlist.get_num_nodes());
        VEL_LEVEL_FINDER<VEL_SIDE::FANOUT, VEL_NETLIST_MODE::SPACE> finder(netlist, result);
        walk_on_plain_threads(threads, netlist, finder);
        // Returned by value, so the levels outlive the result that held them.
        return result.m_node_dep_level.container();
    };
    EXPECT_TRUE(levels_on(THREADS) == levels_on(1));
}

TEST_F(Concurrency, WalksThatWaitOnAFailedOneGiveUp)
{
    // Four inputs for four threads, with a as the node where their walks meet. If a waiting walk
    // did not notice the failure, the test would hang.
    const NETLIST_BUILDER design("in0, in1, in2, in3, in0 > a, in1 > a, in2 > a, in3 > a");
    FAILING_FINISHER finisher;
    EXPECT_INTERNAL_ERROR(walk_on_plain_threads(4, VEL_SPACE_NETLIST(design.get()), finisher), "first error");
}

TEST_F(Concurrency, NetDelaySlacksOnSharedEdgesAreAllKept)
{
    const VEL_EDGE_ID num_edges(2000);
    VEL_TIMING_RESULTS_COLLECTOR collector(VEL_LPSP_TYPE::LP, true, num_edges);
    on_plain_threads(THREADS, [&](int thread) {
        std::vector<VEL_EDGE_SLACK> slacks;
        for (const VEL_EDGE_ID edge : vel_ids_below(num_edges)) {
            slacks.emplace_back(edge, thread);
        }
        // Threads 2k and 2k + 1 report for the same constraint, with slacks that differ by one.
        // Threads 4 and 5 both report for constraint 2, and the smaller slack, 4, is kept, so an
        // edge ends with 0, 2, 4 and 6 in the order of the constraints.
        collector.add_net_delay_slacks(STA_SAFE_TIME(9), VEL_NET_DELAY_ID(thread / 2), VEL_LPSP_TYPE::LP,
                                       VEL_NET_DELAY_KIND::NON_SKEW, slacks);
    });
    for (const VEL_EDGE_ID edge : vel_ids_below(num_edges)) {
        ASSERT_TRUE(std::ranges::equal(collector.m_raw_slack_entries[edge], std::array{0, 2, 4, 6}, std::equal_to<>(),
                                       &VEL_RAW_SLACK_ENTRY::m_slack));
    }
}

TEST_F(Concurrency, APerClockMaximumMissesNoArrival)
{
    std::vector<STA_SAFE_TIME> maxima(20000);
    on_plain_threads(THREADS, [&](int thread) {
        for (STA_SAFE_TIME& maximum : maxima) {
            // A default STA_SAFE_TIME means that there is no arrival. Thread 0 offers that and the
            // others -1 to -7, so -1 must win, which it would not if the default counted as 0.
            vel_atomic_raise_to(maximum, thread == 0 ? STA_SAFE_TIME() : STA_SAFE_TIME(-thread));
        }
    });
    EXPECT_THAT(maxima, testing::Each(-1));
}

TEST_F(Concurrency, KeepAlivesFromManyThreadsUnloadExactlyWhenTheLastOneGoes)
{
    const NETLIST_BUILDER design("in > out");
    const auto come_and_go = [](int thread) {
        for (int i = 0; i < 500; ++i) {
            const VEL_NETLIST_KEEP_ALIVE keep_alive(BOTH_MODES[(thread + i) % 2]);
        }
    };
    std::vector<std::optional<VEL_NETLIST_KEEP_ALIVE>> holders(THREADS);
    // Each thread fills its own element and the vector keeps its size, so the holders need no
    // lock.
    on_plain_threads(THREADS, [&](int thread) { holders[thread].emplace(VEL_NETLIST_MODE::SPACE); });
    VEL_NETLIST_ENV_MANAGER::get_inst(design.get(), 0, VEL_NETLIST_MODE::SPEED);

    CAPTURED_LOG log;
    on_plain_threads(THREADS, come_and_go);
    EXPECT_THAT(log.lines(), testing::IsEmpty());

    // A thread drops its holder after its own loop, so the count can reach zero just once, when
    // the last holder goes. The log must then show one unloading.
    on_plain_threads(THREADS, [&](int thread) {
        come_and_go(thread);
        holders[thread].reset();
    });
    EXPECT_THAT(log.lines(), testing::ElementsAre(testing::StartsWith("Unloading VEL netlist because"), testing::_,
                                                  testing::StartsWith("VEL_NETLIST_ENV destructor!")));
}

TEST_F(Concurrency, TableMemoryNeverGivesOneBlockToTwoThreads)
{
    const VEL_NETLIST_ENV_MANAGER::CALL_SCOPE call_scope;
    on_plain_threads(THREADS, [](int thread) {
        // A table goes back at the end of its round, so that blocks are used again. If two threads
        // had the same block, one would find the other's number in its table.
        for (int i = 0; i < 50; ++i) {
            const VEL_TABLE<int> table(20000, thread);
            ASSERT_EQ(std::ranges::count(table, thread), 20000);
        }
    });
}
