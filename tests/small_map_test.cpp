/*
 * Checks the small sorted map, alone and as the element of a table, against std::map and against
 * results written out by hand. Entries go in through `edit`, which gives access to one element of
 * the table, and are read back through the table's index operator. The other tests cover merging,
 * moving, misuse, and whether a new table is empty when its memory was used before.
 */
#include "support/test_support.h"

#include "vel_small_vector_sys.h"

#include <atomic>
#include <map>
#include <random>

namespace {

// Twelve bytes, so that every other slot is misaligned for the heap pointer.
struct ENTRY {
    VEL_DOMAIN_ID m_key;
    int second = 0;
    int m_padding = 0;

    const VEL_DOMAIN_ID& key() const { return m_key; }
};

using TABLE = VEL_SMALL_MAP_VEC<VEL_DOMAIN_ID, ENTRY, 1, VEL_EDGE_ID>;
using PAIRS = std::vector<std::pair<const unsigned, int>>;

// The key is const in PAIRS to match the value type of std::map, so a model's range can be
// compared directly.
PAIRS pairs_of(std::span<const ENTRY> entries)
{
    PAIRS pairs;
    for (const ENTRY& entry : entries) {
        pairs.emplace_back(entry.m_key.value(), entry.second);
    }
    return pairs;
}

} // namespace

TEST(SmallMap, EveryWayToInsertAgreesWithAnOrderedMap)
{
    constexpr unsigned COUNT = 40;
    std::mt19937 random(1);
    TABLE table{VEL_EDGE_ID(COUNT)};
    std::vector<std::map<unsigned, int>> expected(COUNT);

    for (int value = 0; value < 600; ++value) {
        const auto index = static_cast<unsigned>(random() % COUNT);
        // Keys stay at or below the index, so element 0 can hold just one key while later ones
        // grow longer and see fewer repeats.
        const auto key = static_cast<unsigned>(random() % (index + 1));
        const ENTRY entry{VEL_DOMAIN_ID(key), value};
        // `emplace` leaves an existing key's value alone. As `value` differs in each round, a map
        // that overwrote on a repeat would be caught.
        const auto [model, is_new] = expected[index].emplace(key, value);

        TABLE::ELEMENT map = table.edit(VEL_EDGE_ID(index));
        if (value % 2 == 0) {
            const auto [found, inserted] = map.find_or_insert(entry);
            EXPECT_EQ(inserted, is_new);
            EXPECT_EQ(found->second, model->second);
        } else {
            // The hint is any position from begin to end, mostly a wrong one, and must not affect
            // the result. The + 1 also keeps the modulus above zero for an empty map.
            EXPECT_EQ(map.insert_with_hint(map.begin() + random() % (map.size() + 1), entry)->second, model->second);
        }
        // One entry fits inside the element, so the second distinct key is what moves it to the
        // heap.
        EXPECT_EQ(map.is_on_heap(), expected[index].size() > 1);
    }
    for (const VEL_EDGE_ID index : vel_ids_below(table.size())) {
        const auto& model = expected[index.value()];
        EXPECT_EQ(pairs_of(table[index]), PAIRS(model.begin(), model.end()));
        // Keys above the index were never inserted, so lookups that miss are covered too.
        for (unsigned key = 0; key < COUNT; ++key) {
            EXPECT_EQ(vel_find(table[index], VEL_DOMAIN_ID(key)) != nullptr, model.contains(key));
        }
    }
}

TEST(SmallMap, MergingCombinesEqualKeysAndKeepsTheOrder)
{
    VEL_SMALL_MAP<VEL_DOMAIN_ID, ENTRY> map;
    const auto merge = [&](const std::vector<ENTRY>& others) { map.merge(others, std::identity(), std::plus<>()); };
    merge({{VEL_DOMAIN_ID(4), 1}});
    merge({{VEL_DOMAIN_ID(2), 10}, {VEL_DOMAIN_ID(4), 20}, {VEL_DOMAIN_ID(6), 30}});
    // Key 3 has to go between existing entries, while key 6 is already there and becomes 30 + 200
    // = 230.
    merge({{VEL_DOMAIN_ID(3), 100}, {VEL_DOMAIN_ID(6), 200}});
    EXPECT_EQ(pairs_of(map.entries()), (PAIRS{{2, 10}, {3, 100}, {4, 21}, {6, 230}}));

    const auto moved = std::move(map);
    EXPECT_EQ(moved.size(), 4);
    EXPECT_TRUE(map.empty()); // NOLINT(bugprone-use-after-move)
}

TEST(SmallMap, MisuseIsAnInternalError)
{
    TABLE table{VEL_EDGE_ID(2)};
    EXPECT_INTERNAL_ERROR(table[VEL_EDGE_ID(2)], "idx < m_size");
    EXPECT_INTERNAL_ERROR(table.edit(VEL_EDGE_ID()), "is_valid()");
    // This must come before the append below, as it needs the element to be empty.
    EXPECT_INTERNAL_ERROR(table.edit(VEL_EDGE_ID(0)).back(), "!empty()");
    // With one entry in place, the invalid key that follows has something to be compared with.
    table.edit(VEL_EDGE_ID(0)).append({VEL_DOMAIN_ID(1)});
    EXPECT_INTERNAL_ERROR(table.edit(VEL_EDGE_ID(0)).find_or_insert({}), "a.is_valid() && b.is_valid()");
    EXPECT_THROW(VEL_TABLE_MEMORY::allocate(std::size_t{1} << 60), std::bad_alloc);
}

TEST(SmallMap, ATableComesOutEmptyEvenInACancelledTask)
{
    const VEL_EDGE_ID count(200000);
    const auto count_used_elements = [&] {
        TABLE table(count);
        int used = 0;
        for (const VEL_EDGE_ID edge : vel_ids_below(count)) {
            // The element is read before the append, so the count covers only what the table held
            // when it was made.
            used += table[edge].empty() ? 0 : 1;
            table.edit(edge).append({VEL_DOMAIN_ID(1)});
        }
        return used;
    };
    // The first table leaves its size bytes set in the block that the second one gets.
    EXPECT_EQ(count_used_elements(), 0);

    tbb::task_group group;
    group.run_and_wait([&] {
        // TBB skips the work of parallel loops started under a cancelled group, so a table that
        // relied on such a loop to clear itself would show old entries here.
        group.cancel();
        EXPECT_EQ(count_used_elements(), 0);
    });
}
