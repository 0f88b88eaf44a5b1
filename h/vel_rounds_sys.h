// Shares numbered items among the threads, in rounds: every item of a round is done before any of the next begins.
//
// Moving a cache line between cores costs more than the work on it, so this differs from the threading library's loops
// in two ways. A thread starts with the same share of every round and every loop, where it finds what it wrote last
// time in its own cache, and only then helps the others. And the threads stay together from one round to the next.
#pragma once

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <span>
#include <thread>
#include <vector>

class VEL_ROUNDS {
public:
    using BODY = std::function<void(std::size_t item)>;

    // Items are numbered from 0, and `round_ends` has the first item beyond each round. If there are several rounds,
    // `body` may not wait for tasks: its thread could be drawn into a later round meanwhile, and wait for itself.
    static void run(std::span<const std::size_t> round_ends, const BODY& body)
    {
        VEL_ROUNDS rounds;
        const std::size_t num_threads = std::min(rounds.m_shares.size(), round_ends.empty() ? 0 : round_ends.back());
        const auto take_part = [&](std::size_t) { rounds.take_part(round_ends, body); };
        // Not the static partitioner, with which the threading library kept more memory after every call.
        tbb::parallel_for(std::size_t{0}, num_threads, take_part, tbb::simple_partitioner(), rounds.m_context);
    }

private:
    struct alignas(64) COUNTER : std::atomic<std::size_t> {};

    // Threads may come late or not at all, since one waits only for items that others are already at work on.
    void take_part(std::span<const std::size_t> round_ends, const BODY& body)
    {
        const std::size_t own_share = tbb::this_task_arena::current_thread_index();
        std::size_t first = 0;
        for (const std::size_t last : round_ends) {
            wait_until_done(first);
            const auto bound = [&](std::size_t share) { return first + (last - first) * share / m_shares.size(); };
            std::size_t count = 0;
            for (std::size_t i = 0; i < m_shares.size(); ++i) {
                const std::size_t share = (own_share + i) % m_shares.size();
                count += work_through(m_shares[share], bound(share), bound(share + 1), body);
            }
            if (count != 0) {
                m_num_done += count;
            }
            first = last;
        }
    }

    // Returns how many of the items this thread has done.
    std::size_t work_through(COUNTER& share, std::size_t first, std::size_t last, const BODY& body)
    {
        std::size_t count = 0;
        for (std::size_t seen = share; std::max(seen, first) < last && !has_failed();) {
            if (const std::size_t item = std::max(seen, first); share.compare_exchange_weak(seen, item + 1)) {
                body(item);
                seen = item + 1;
                ++count;
            }
        }
        return count;
    }

    void wait_until_done(std::size_t count)
    {
        constexpr std::size_t TURNS_BEFORE_YIELDING = 4096;
        for (std::size_t turn = 0; m_num_done < count && !has_failed(); ++turn) {
            if (turn >= TURNS_BEFORE_YIELDING) {
                std::this_thread::yield();
            }
        }
    }

    // An item has thrown, and will never be done.
    bool has_failed() { return m_context.is_group_execution_cancelled(); }

    COUNTER m_num_done{};

    // For each share, the item after the last that was taken from it in any round.
    std::vector<COUNTER> m_shares = std::vector<COUNTER>(tbb::this_task_arena::max_concurrency());
    tbb::task_group_context m_context{tbb::task_group_context::isolated};
};
