/*
 * Checks when a cached netlist is reused, rebuilt or unloaded. Requests go through the environment
 * manager with a timestamp and a mode, while keep-alive objects count their users by mode in a
 * shared lifetime manager. The tests read the decisions from captured log lines and from the
 * manager's state, so each keep-alive has to be released before its test ends.
 */
#include "support/scripted_host.h"

#include "netlist/env_manager.h"

using testing::Contains;
using testing::ElementsAre;
using testing::Pair;
using testing::StartsWith;
using enum VEL_NETLIST_MODE;

namespace {

auto& lifetime_manager()
{
    return VEL_NETLIST_INTERNAL::VEL_NETLIST_LIFETIME_MANAGER_BASE::get_inst();
}

} // namespace

TEST(NetlistCache, RebuildsOnlyWhenItIsEmptyOrAllowedTo)
{
    struct CASE {
        VEL_NETLIST_MODE m_cached_mode;
        int m_timestamp;
        VEL_NETLIST_MODE m_wanted_mode;
        bool m_is_reused;
        const char* m_reason;
    };
    const NETLIST_BUILDER design("in > out");
    // The cache is always built at timestamp 5. A speed netlist also serves a space request, as in
    // the second row, but a space netlist can't serve speed even at the same timestamp.
    for (const CASE& c : std::initializer_list<CASE>{
             {SPEED, 5, SPEED, true, "Current timestamp is less than or equal to previous."},
             {SPEED, 4, SPACE, true, "Current timestamp is less than or equal to previous."},
             {SPACE, 6, SPACE, false, "Current timestamp is greater than previous."},
             {SPACE, 5, SPEED, false, "Currently at space mode but requesting speed mode."},
         }) {
        for (const bool is_casual : {false, true}) {
            with_config({{"vel_netlist_casual_lazy_rebuild", is_casual}}, [&] {
                // Holds the cache between the two requests; without it the second might find
                // nothing to reuse.
                const VEL_NETLIST_KEEP_ALIVE keep_alive(SPACE);
                VEL_NETLIST_ENV_MANAGER::get_inst(design.get(), 5, c.m_cached_mode);

                // Capturing starts after the first build, so a "Building" line can come only from
                // the second request.
                CAPTURED_LOG log;
                EXPECT_INTERNAL_ERROR(VEL_NETLIST_ENV_MANAGER::get_inst(design.get(), c.m_timestamp, c.m_wanted_mode),
                                      StartsWith(c.m_is_reused || is_casual ? "no" : "Failed at lazy rebuilding"));
                EXPECT_THAT(log.lines(), Contains(StartsWith(c.m_reason)));
                EXPECT_THAT(log.lines(),
                            Contains("Building VEL Netlist cache!!!").Times(!c.m_is_reused && is_casual ? 1 : 0));
            });
        }
    }
}

TEST(KeepAlive, SpeedWinsAndTheLastOneUnloads)
{
    const NETLIST_BUILDER design("in > out");
    CAPTURED_LOG log;
    {
        const VEL_NETLIST_KEEP_ALIVE space(SPACE);
        VEL_NETLIST_ENV_MANAGER::get_inst(design.get(), 0, SPACE);
        // Drops the lines of the build, so that the final check sees the unloading alone and would
        // notice if the end of the speed object had caused one.
        log.take();
        {
            const VEL_NETLIST_KEEP_ALIVE speed(SPEED);
            EXPECT_THAT(lifetime_manager().get_keep_alive_state(), Pair(true, SPEED));
        }
        EXPECT_THAT(lifetime_manager().get_keep_alive_state(), Pair(true, SPACE));
    }
    EXPECT_THAT(lifetime_manager().get_keep_alive_state(), Pair(false, SPACE));
    EXPECT_THAT(log.lines(), ElementsAre("Unloading VEL netlist because Keep Alive object is going out of scope!",
                                         "Unloading VEL Netlist cache!!!",
                                         testing::MatchesRegex("VEL_NETLIST_ENV destructor! cookie=[0-9]+ mode=1")));
}

TEST(KeepAlive, AMisuseLeavesTheCountsAndTheLockAsTheyWere)
{
    const VEL_NETLIST_KEEP_ALIVE space(SPACE);
    // The failed release has to restore the count. Left at -1, it would reach only 0 with the
    // speed object below, and the state would read SPACE.
    EXPECT_INTERNAL_ERROR(lifetime_manager().release(SPEED), "speed_ref_count >= 0");
    EXPECT_INTERNAL_ERROR(lifetime_manager().acquire(VEL_NETLIST_MODE{2}), "mode == VEL_NETLIST_MODE::SPACE");
    // Another thread is needed here: a lock left held by this one would block it, whereas a
    // recursive lock would let this thread through unnoticed.
    on_plain_threads(1, [](int) {
        const VEL_NETLIST_KEEP_ALIVE speed(SPEED);
        EXPECT_THAT(lifetime_manager().get_keep_alive_state(), Pair(true, SPEED));
    });
}

TEST(KeepAliveDeathTest, AProcessMayExitWithACachedNetlist)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto call_and_exit = [] {
        SCRIPTED_HOST host("in > a > r");
        host.report_each({setup(1), setup(1)});
        // Has no matching release, so the netlist is still cached when the process exits.
        lifetime_manager().acquire(SPEED);
        VEL_SYS::run_flow(host.m_options);
        const MSG_SCOPED_DEBUG_SINK sink([](const std::string& line) { std::cerr << line; });
        // std::exit destroys statics but not locals, so the sink is still in place when the
        // netlist's destructor logs its line.
        std::exit(0);
    };
    EXPECT_EXIT(call_and_exit(), testing::ExitedWithCode(0), "VEL_NETLIST_ENV destructor! cookie=0 mode=0");
}
