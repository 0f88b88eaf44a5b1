// Every parallel loop of the engine goes through here, so that the algorithms hold only their per-item rules.
//
// Each loop runs in a context of its own. Left to the default, a loop nested in a task is cancelled when a sibling of
// that task throws, and then returns as if it were done. Here a loop that returns has finished, or it throws.
#pragma once

#include "vel_rounds_sys.h"
#include "vel_utils_sys.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <functional>

// The grain of a loop whose items cost a few nanoseconds each, and of every reduction.
inline constexpr std::size_t VEL_LIGHT_GRAIN = 1024;

// A place in a plain sequence, for loops over something that has no id of its own.
using VEL_POSITION = VEL_STRONG_ID<struct VEL_POSITION_TAG, unsigned int>;

// The innermost loop. A per-item rule is written as small functions that each cost less than a call, and is compiled
// here as one; what is rare or large in it is marked noinline. It is copied, so that its captures can stay in
// registers.
template <class ID, class BODY>
[[gnu::flatten]] void vel_for_each(const VEL_ID_RANGE<ID>& ids, const BODY body)
{
    for (const ID id : ids) {
        body(id);
    }
}

// The same for a running value, which it keeps in registers.
template <class ID, class T, class VALUE_OF, class JOIN>
[[gnu::flatten]] T vel_fold(const VEL_ID_RANGE<ID>& ids, T sum, const VALUE_OF& value_of, const JOIN& join)
{
    for (const ID id : ids) {
        sum = join(sum, value_of(id));
    }
    return sum;
}

// Calls `body` with pieces that together make up the range, as the partitioner cuts it.
template <class ID, class BODY, class PARTITIONER>
[[gnu::noinline]] void vel_parallel_for_pieces(const VEL_ID_RANGE<ID>& range, const BODY& body,
                                               const PARTITIONER& partitioner)
{
    if (range.is_divisible()) {
        tbb::task_group_context context(tbb::task_group_context::isolated);
        tbb::parallel_for(range, std::cref(body), partitioner, context);
    } else if (!range.empty()) {
        body(range);
    }
}

// The same with even pieces, for a pass over tables: each thread gets much the same ids as in the pass before.
template <class ID, class BODY>
[[gnu::noinline]] void vel_parallel_for_pieces(const VEL_ID_RANGE<ID>& range, const BODY& body)
{
    constexpr std::size_t MOST_PIECES_PER_THREAD = 64;
    if (range.is_divisible()) {
        const std::size_t count =
            std::min(range.num_grains(), MOST_PIECES_PER_THREAD * tbb::this_task_arena::max_concurrency());
        const auto run_piece = [&](std::size_t piece) { body(range.get_piece(piece, count)); };
        VEL_ROUNDS::run({&count, 1}, std::cref(run_piece));
    } else if (!range.empty()) {
        body(range);
    }
}

// Calls `body` with each id below `count`.
template <class TAG, class INT, class BODY>
void vel_parallel_for(VEL_STRONG_ID<TAG, INT> count, const BODY& body, std::size_t grain = VEL_LIGHT_GRAIN)
{
    vel_parallel_for_pieces(vel_ids_below(count, grain), [&](const auto& piece) { vel_for_each(piece, body); });
}

// The same with each id of a list.
template <class LIST, class BODY>
void vel_parallel_for_each(const LIST& ids, const BODY& body)
{
    vel_parallel_for(VEL_POSITION::narrow(ids.size()), [&](VEL_POSITION i) { body(ids[i.value()]); });
}

// The same for items that are each worth a task, and whose costs may differ widely.
template <class ID, class BODY>
void vel_parallel_for_tasks(ID count, const BODY& body)
{
    const auto run_piece = [&](const VEL_ID_RANGE<ID>& piece) {
        for (const ID id : piece) {
            body(id);
        }
    };
    vel_parallel_for_pieces(vel_ids_below(count), run_piece, tbb::auto_partitioner());
}

// Calls `body(id, local)`, where `local` is the running thread's element of `per_thread`. It is looked up once for each
// piece, not for each id.
template <class LOCAL, class ID, class BODY>
void vel_parallel_for_with(tbb::enumerable_thread_specific<LOCAL>& per_thread, ID count, const BODY& body)
{
    vel_parallel_for_pieces(vel_ids_below(count, VEL_LIGHT_GRAIN), [&](const VEL_ID_RANGE<ID>& piece) {
        LOCAL& local = per_thread.local();
        vel_for_each(piece, [&](ID id) { body(id, local); });
    });
}

template <class... TASKS>
void vel_parallel_invoke(const TASKS&... tasks)
{
    vel_parallel_for_tasks(VEL_POSITION(sizeof...(tasks)), [&](VEL_POSITION wanted) {
        unsigned position = 0;
        ((position++ == wanted.value() ? tasks() : void()), ...);
    });
}

// Folds `join(sum, value_of(id))` over the ids below `count`. The range is halved until no piece exceeds the grain;
// each piece is folded from `identity`, and neighbours are joined. That shape depends on the count alone, so the result
// is the same on any number of threads even for a `join` that is not associative. Cookies depend on the exact shape.
template <class ID, class T, class VALUE_OF, class JOIN>
[[gnu::noinline]] T vel_parallel_reduce(ID count, const T& identity, const VALUE_OF& value_of, const JOIN& join)
{
    const auto fold = [&](const VEL_ID_RANGE<ID>& piece, const T& sum) { return vel_fold(piece, sum, value_of, join); };
    const VEL_ID_RANGE<ID> range = vel_ids_below(count, VEL_LIGHT_GRAIN);
    if (!range.is_divisible()) {
        return fold(range, identity);
    }
    tbb::task_group_context context(tbb::task_group_context::isolated);
    return tbb::parallel_deterministic_reduce(range, identity, fold, join, tbb::simple_partitioner(), context);
}

// Sequential below 500 elements. Not stable, so elements that compare equal must be alike.
template <class CONTAINER, class COMPARE = std::less<>>
[[gnu::noinline]] void vel_parallel_sort(CONTAINER& container, const COMPARE& compare = {})
{
    constexpr std::size_t PARALLEL_FROM = 500;
    if (std::size(container) < PARALLEL_FROM) {
        std::sort(std::begin(container), std::end(container), compare);
        return;
    }
    // The sort takes no context, but inherits that of the task it runs in.
    tbb::task_group_context context(tbb::task_group_context::isolated);
    tbb::task_group(context).run_and_wait(
        [&] { tbb::parallel_sort(std::begin(container), std::end(container), compare); });
}
