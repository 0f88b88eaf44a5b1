// The process is the host's: it may exit at any time, call from inside its own tasks, and wants its memory back.
#include "support/random_design.h"

#include "base/configuration.h"
#include "vel_memory_sys.h"

#include <sys/mman.h>
#include <tbb/task_arena.h>

#include <future>
#include <latch>

using enum VEL_NETLIST_MODE;

namespace {

// Made before the engine's statics, as in a host that loads the engine late, and so destroyed after its clean-up.
struct EARLY_GLOBAL {
    ~EARLY_GLOBAL() { m_last_words(); }
    std::function<void()> m_last_words = [] {};
};
[[gnu::init_priority(101)]] EARLY_GLOBAL g_early;

struct ExitDeathTest : testing::Test {
    ExitDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    static void print_line(const std::string& line) { std::cerr << line << '\n'; }

    SCRIPTED_HOST host{"in > a > r"};
    std::optional<VEL_NETLIST_KEEP_ALIVE> keep_alive{SPEED};
};

// A table that is written to and freed at once, of a size that the engine's own tables don't have here.
class PASSING_TABLE {
public:
    explicit PASSING_TABLE(std::size_t megabytes) : m_block(VEL_TABLE_MEMORY::allocate(megabytes << 20))
    {
        *static_cast<char*>(m_block) = 1;
        VEL_TABLE_MEMORY::deallocate(m_block, megabytes << 20);
    }

    bool is_kept() const
    {
        unsigned char is_resident = 0;
        return mincore(m_block, 1, &is_resident) == 0 && is_resident != 0;
    }

    bool operator==(const PASSING_TABLE&) const = default;

private:
    void* m_block;
};

struct TableMemory : testing::Test {
    PASSING_TABLE call_with_a_table(std::size_t megabytes)
    {
        std::optional<PASSING_TABLE> table;
        host.m_scaling = [&](auto, auto) { table.emplace(megabytes); };
        VEL_SYS::run_flow(host.m_options);
        return *table;
    }

    SCRIPTED_HOST host{"in > r"};
    std::optional<VEL_NETLIST_KEEP_ALIVE> keep_alive{SPEED};
};

} // namespace

TEST_F(ExitDeathTest, KeepAlivesStillWorkAfterTheCleanUpAndLeaveTheHostsLogAlone)
{
    const auto call_and_exit = [&] {
        VEL_SYS::run_flow(host.m_options);
        const MSG_SCOPED_DEBUG_SINK sink(print_line);
        g_early.m_last_words = [&] {
            keep_alive.emplace(SPACE);
            keep_alive.reset();
            print_line("released");
        };
        std::exit(0);
    };
    EXPECT_EXIT(call_and_exit(), testing::ExitedWithCode(0),
                "^VEL_NETLIST_ENV destructor! cookie=0 mode=0\nreleased\n$");
}

// The call stands still on another thread while the host's global keep-alive goes and the engine cleans up.
TEST_F(ExitDeathTest, ACallInProgressKeepsItsNetlistAndItsDebugObject)
{
    const auto exit_during_a_call = [&] {
        std::optional<SCRATCH_FOLDER> folder(std::in_place);
        cfg_set("vel_debug_dump", 1);
        host.report_each({setup(5), setup(7)});
        host.m_options.enable_compute_unrelaxed_slacks = false;
        std::latch has_begun(1);
        std::latch may_go_on(1);
        host.m_scaling = [&](auto, auto) {
            has_begun.count_down();
            may_go_on.wait();
        };
        std::future call = std::async(std::launch::async, [&] { return VEL_SYS::run_flow(host.m_options); });
        has_begun.wait();

        const MSG_SCOPED_DEBUG_SINK sink(print_line);
        keep_alive.reset();
        g_early.m_last_words = [&] {
            print_line(folder->read("vel_slacks_#.dump"));
            may_go_on.count_down();
            print_line("slack " + std::to_string(call.get().worst_non_skew_raw_slack.value()));
            folder.reset();
        };
        std::exit(0);
    };
    EXPECT_EXIT(exit_during_a_call(), testing::ExitedWithCode(0),
                testing::AllOf(testing::Not(testing::HasSubstr("VEL_NETLIST_ENV destructor")),
                               testing::Not(testing::HasSubstr("files match")), testing::EndsWith("slack 5\n")));
}

// Had the host's tasks taken turns under a mutex, the caller would have locked it twice.
TEST(HostTasks, NoneRunsOnAThreadThatWaitsInACall)
{
    SCRIPTED_HOST host;
    script_random_design(host, 5000, 3);
    const VEL_NETLIST_KEEP_ALIVE keep_alive(SPEED);
    const std::thread::id caller = std::this_thread::get_id();
    bool is_in_call = false;
    std::atomic<int> intruders = 0;

    // The one worker leaves a task of the host's in the queue, and holds the call up so that the caller has to wait.
    on_threads(2, [&] {
        tbb::task_group host_tasks;
        std::atomic<bool> has_queued = false;
        const auto intrude = [&] { intruders += std::this_thread::get_id() == caller && is_in_call ? 1 : 0; };
        host.m_on_host_call = [&] {
            if (std::this_thread::get_id() != caller && !has_queued.exchange(true)) {
                tbb::this_task_arena::enqueue(host_tasks.defer(intrude));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        };
        while (!has_queued) {
            is_in_call = true;
            VEL_SYS::run_flow(host.m_options);
            is_in_call = false;
        }
        host_tasks.wait();
    });
    EXPECT_EQ(intruders, 0);
}

TEST_F(TableMemory, ABlockIsKeptUntilFourCallsInARowHaveHadNoUseForItsSize)
{
    const PASSING_TABLE seldom = call_with_a_table(6);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(call_with_a_table(6), seldom);
        for (int call = 0; call < 3; ++call) {
            call_with_a_table(4);
        }
        EXPECT_TRUE(seldom.is_kept());
    }
    const PASSING_TABLE often = call_with_a_table(4);
    EXPECT_FALSE(seldom.is_kept());
    EXPECT_TRUE(often.is_kept());

    keep_alive.reset();
    EXPECT_FALSE(often.is_kept());
}

TEST_F(TableMemory, ASpareBlockStaysWhileItsSizeIsInUse)
{
    std::optional<PASSING_TABLE> spare;
    host.m_scaling = [&](auto, auto) {
        const VEL_TABLE<char> first(4 << 20);
        spare.emplace(4);
    };
    VEL_SYS::run_flow(host.m_options);
    for (int call = 0; call < 5; ++call) {
        EXPECT_NE(call_with_a_table(4), *spare);
    }
    EXPECT_TRUE(spare->is_kept());
}

TEST_F(TableMemory, TheHostsOwnTablesAreNotKeptAndDoNotCostTheEngineItsBlocks)
{
    EXPECT_FALSE(PASSING_TABLE(4).is_kept());
    const PASSING_TABLE of_the_call = call_with_a_table(4);
    EXPECT_FALSE(PASSING_TABLE(4).is_kept());
    EXPECT_TRUE(of_the_call.is_kept());
}

TEST_F(TableMemory, NothingIsKeptIfTheNetlistCannotBeBuilt)
{
    std::optional<PASSING_TABLE> table;
    const MSG_SCOPED_DEBUG_SINK sink([&](const std::string& line) {
        if (line.starts_with("VEL_NETLIST_ENV constructor")) {
            table.emplace(4);
            EXPECT_TRUE(table->is_kept());
            VEL_FAIL("no netlist");
        }
    });
    EXPECT_INTERNAL_ERROR(VEL_SYS::run_flow(host.m_options), "no netlist");
    EXPECT_FALSE(table->is_kept());
}
