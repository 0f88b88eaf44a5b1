/*
 * Runs one large random design on one to 64 threads and checks that the result's bits, the log's
 * cookies and the host's marks stay the same. This is repeated for three sets of options in both
 * netlist modes, and each combination has a reference of its own, taken from its first call.
 */
#include "support/random_design.h"

namespace {

// The result's bits, and the cookies, which also cover what comes before it.
auto observe_call(SCRIPTED_HOST& host, VEL_NETLIST_MODE mode)
{
    CAPTURED_LOG log;
    std::vector bits = host.run(mode).bits();
    std::vector cookies = log.take();
    std::erase_if(cookies, [](const std::string& line) { return line.find(" cookie ") == std::string::npos; });
    return std::tuple(std::move(bits), std::move(cookies), host.m_marks);
}

} // namespace

// With some 80,000 edges, 4,000 domains and 900 synchronisers, every parallel loop and sort is split.
TEST(Determinism, ResultsAreBitIdenticalOnAnyNumberOfThreads)
{
    SCRIPTED_HOST host;
    script_random_design(host, 50000, 7);
    // On a design with too few chains or net delays the loops might not be split, and the test
    // would pass without testing anything.
    ASSERT_GT(host.m_chain_finder->m_chains.size(), 500);
    ASSERT_GT(host.m_net_delays.m_max.size(), VEL_LIGHT_GRAIN);

    for (const auto& [lpsp, is_second_variant] :
         {std::pair{VEL_LPSP_TYPE::LP, false}, {VEL_LPSP_TYPE::LP, true}, {VEL_LPSP_TYPE::SP, false}}) {
        host.m_options.lpsp = lpsp;
        host.m_options.use_max_possible_slack_for_sr_computation = is_second_variant;
        host.m_options.enable_slack_ratio_tightening = is_second_variant;

        for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
            std::optional<decltype(observe_call(host, mode))> expected;
            for (const int threads : {1, 2, 3, 8, 64}) {
                on_threads(threads, [&] {
                    const VEL_NETLIST_KEEP_ALIVE keep_alive(mode);
                    for (const char* call : {"first", "second"}) {
                        const auto observed = observe_call(host, mode);
                        // The first call on one thread is stored and so compared with itself; the
                        // nine calls after it are held against it.
                        EXPECT_TRUE(observed == (expected ? *expected : expected.emplace(observed)))
                            << "in the " << call << " call on " << threads << " threads";
                    }
                });
            }
        }
    }
}
