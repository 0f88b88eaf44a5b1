// Makes each host call, and each allocation, of one whole call fail in turn. This program replaces operator new.
#include "support/random_design.h"

#include "base/configuration.h"

#include <atomic>
#include <cstdlib>
#include <latch>
#include <new>

namespace {

// Counts down to the event that is to fail. Negative while none is.
class FUSE {
public:
    void set(long events_before_failure) { m_remaining = events_before_failure; }
    bool burns() { return m_remaining.load() >= 0 && m_remaining-- == 0; }

    // Returns whether it had burnt.
    bool remove() { return m_remaining.exchange(-1) < 0; }

private:
    std::atomic<long> m_remaining = -1;
};

FUSE g_allocation_fuse;
FUSE g_host_call_fuse;
std::atomic<long> g_live_allocations;

struct HOST_FAILURE : std::exception {};

void fail_if_burnt()
{
    if (g_host_call_fuse.burns()) {
        throw HOST_FAILURE();
    }
}

void* allocate(std::size_t bytes) noexcept
{
    ++g_live_allocations;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

// One attempt, which builds the cached netlist and all that is derived from it. Returns whether the fuse burnt.
template <class FAILURE>
bool attempt(SCRIPTED_HOST& host, VEL_NETLIST_MODE mode, FUSE& fuse, long n, const std::vector<std::int64_t>& expected)
{
    const VEL_NETLIST_KEEP_ALIVE keep_alive(mode);
    bool has_failed = false;
    fuse.set(n);
    try {
        VEL_SYS::run_flow(host.m_options);
    } catch (const FAILURE&) {
        has_failed = true;
    }
    const bool has_burnt = fuse.remove();
    EXPECT_EQ(has_failed, has_burnt);
    EXPECT_EQ(host.get_setting(), 3);

    // On whatever the failed call has left in the cache.
    EXPECT_TRUE(host.run(mode).bits() == expected);
    return has_burnt;
}

template <class FAILURE>
void fail_each_in_turn(FUSE& fuse)
{
    const SCRATCH_FOLDER folder;
    SCRIPTED_HOST host;
    script_random_design(host, 24, 11);
    host.add("r1 > a > r2, clk > b => r1, b => r2");
    host.add_chain({"r1"});
    host.report("r1>a", {setup(3000, 4000)});
    host.set_clock_target("clk");
    host.set_setting(3);
    host.m_on_host_call = fail_if_burnt;
    const MSG_SCOPED_DEBUG_SINK sink([](const std::string&) { fail_if_burnt(); });

    for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
        const std::vector expected = host.run(mode).bits();
        const long live_allocations = g_live_allocations;
        long n = 0;
        for (; attempt<FAILURE>(host, mode, fuse, n, expected) && !testing::Test::HasFailure(); ++n) {
            for (const std::string& name : folder.file_names()) {
                std::filesystem::remove(name);
            }
            EXPECT_EQ(g_live_allocations - live_allocations, 0);
        }
        EXPECT_FALSE(testing::Test::HasFailure()) << "when number " << n << " failed";
        EXPECT_GT(n, 100);
    }
}

// The threading library allocates as it starts a worker, so all are started before anything is counted.
void on_started_threads(const std::function<void()>& work)
{
    constexpr int THREADS = 4;
    on_threads(THREADS, [&] {
        std::latch all_started(THREADS);
        const auto wait_for_all = [&](const auto&) { all_started.arrive_and_wait(); };
        vel_parallel_for_pieces(vel_ids_below(VEL_POSITION(THREADS)), wait_for_all, tbb::simple_partitioner());
        work();
    });
}

// The parameter is vel_debug_dump, which is read once for a process; the test runner gives each test its own.
struct Faults : testing::TestWithParam<bool> {
    Faults() { cfg_set("vel_debug_dump", GetParam() ? 1 : 0); }
};

} // namespace

[[gnu::noinline]] void* operator new(std::size_t bytes)
{
    void* memory = g_allocation_fuse.burns() ? nullptr : allocate(bytes);
    return memory ? memory : throw std::bad_alloc();
}

// Whoever asks in this way copes without the memory, so there would be no failure to see.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return allocate(bytes);
}

[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    g_live_allocations -= memory ? 1 : 0;
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

TEST_P(Faults, AnyHostCallMayThrow)
{
    on_started_threads([] { fail_each_in_turn<HOST_FAILURE>(g_host_call_fuse); });
}

TEST_P(Faults, AnyAllocationMayFail)
{
    on_started_threads([] { fail_each_in_turn<std::bad_alloc>(g_allocation_fuse); });
}

INSTANTIATE_TEST_SUITE_P(, Faults, testing::Bool(),
                         [](const auto& test) { return test.param ? "WithDebugObject" : "WithoutDebugObject"; });
