// The most negative value in each relaxation group, for each subdomain or each domain.
#pragma once

#include "vel_small_vector_sys.h"
#include "vel_types_sys.h"

#include <tbb/enumerable_thread_specific.h>

#include <algorithm>
#include <vector>

template <class INDEX, class VALUE>
using VEL_GROUP_MINIMA = VEL_SMALL_MAP_VEC<VEL_RELAXATION_GROUP_ID, VALUE, 1, INDEX>;

// What one thread has seen. There may be tens of thousands of groups, too many to keep sorted while they come in, so it
// notes one minimum for each run of edges in the same group and sorts its notes once.
template <class INDEX, class VALUE>
class VEL_GROUP_MINIMA_NOTES {
public:
    explicit VEL_GROUP_MINIMA_NOTES(INDEX count) : m_notes(count) {}

    // A group's minimum starts at 0, also if the value is missing.
    void note(INDEX index, VEL_RELAXATION_GROUP_ID group, VALUE value)
    {
        auto notes = m_notes.edit(index);
        if (notes.empty() || notes.back().first != group) {
            notes.push_back({group, VALUE(0)});
        }
        lower_to(notes.back().second, value);
    }

    VEL_GROUP_MINIMA<INDEX, VALUE> into_minima() &&
    {
        for (const INDEX index : vel_ids_below(m_notes.size())) {
            auto notes = m_notes.edit(index);
            std::ranges::sort(notes.entries(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : a.second < b.second;
            });
            const auto repeats = std::ranges::unique(notes.entries(), {}, [](const auto& note) { return note.first; });
            notes.truncate(notes.size() - repeats.size());
        }
        return std::move(m_notes);
    }

private:
    VEL_GROUP_MINIMA<INDEX, VALUE> m_notes;
};

template <class INDEX, class VALUE>
using VEL_THREAD_GROUP_MINIMA = tbb::enumerable_thread_specific<VEL_GROUP_MINIMA_NOTES<INDEX, VALUE>>;

template <class INDEX, class VALUE>
void merge_small_map_min(VEL_GROUP_MINIMA<INDEX, VALUE>& result, const VEL_GROUP_MINIMA<INDEX, VALUE>& other)
{
    const INDEX size = other.size();
    VEL_CHECK(size == result.size());
    vel_parallel_for(size, [&](INDEX index) { result.edit(index).merge(other[index], std::identity(), min_if_set); });
}

// The outcome does not depend on how the edges were shared among the threads. Leaves `thread_notes` empty.
template <class INDEX, class VALUE>
VEL_GROUP_MINIMA<INDEX, VALUE> merge_thread_local_small_map_vecs(VEL_THREAD_GROUP_MINIMA<INDEX, VALUE>& thread_notes)
{
    VEL_CHECK_MSG(!thread_notes.empty(),
                  "I do not know how to handle an empty TLS.This is because I do not know how you intend to default"
                  "initialize the final result.So you may have to handle this case in the caller.");
    std::vector<VEL_GROUP_MINIMA<INDEX, VALUE>> tables(thread_notes.size());
    vel_parallel_for_tasks(VEL_POSITION::narrow(tables.size()), [&](VEL_POSITION i) {
        tables[i.value()] = std::move(thread_notes.begin()[i.value()]).into_minima();
    });
    thread_notes.clear();

    for (std::size_t i = 1; i < tables.size(); ++i) {
        merge_small_map_min(tables.front(), tables[i]);
    }
    return std::move(tables.front());
}

// For a group that is known to be there.
template <class INDEX, class VALUE>
VALUE vel_get_group_minimum(const VEL_GROUP_MINIMA<INDEX, VALUE>& minima, INDEX index, VEL_RELAXATION_GROUP_ID group)
{
    const auto* found = vel_find(minima[index], group);
    VEL_CHECK_MSG(found, "found_iter != inner.end()");
    return found->second;
}
