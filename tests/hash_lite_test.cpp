/*
 * Drives the hash table and its node pool to the states where they could go wrong: crowded
 * buckets, growth, clearing, lookups that fail and allocations of mixed sizes. A std::map filled
 * alongside supplies the expected contents.
 */
#include "support/test_support.h"

#include "ztl_hash_lite_sys.h"

#include <map>
#include <span>

using TABLE = ZTL_HASH_LITE<VEL_EDGE_ID, STA_SAFE_TIME>;

TEST(HashLite, GrowsPastFourFifthsWithoutMovingAnEntry)
{
    TABLE table;
    const std::uint32_t first_bucket_count = table.bucket_count();
    const unsigned max_load = 4 * first_bucket_count / 5;
    // The lookup inserts an unset entry. The reference is held through the growth below and
    // compared at the end, but clear() ends its life.
    const STA_SAFE_TIME& first = table[VEL_EDGE_ID(0)];
    EXPECT_FALSE(first.is_set());

    std::map<VEL_EDGE_ID, STA_SAFE_TIME> expected;
    for (unsigned i = 0; i < 5000; ++i) {
        // Multiples of the first bucket count all fall into bucket 0 until the table grows. Key 0
        // is already present, so step i leaves i + 1 entries.
        const VEL_EDGE_ID key(i * first_bucket_count);
        table[key] = expected[key] = STA_SAFE_TIME(static_cast<int>(i));
        ASSERT_EQ(table.bucket_count() > first_bucket_count, i + 1 > max_load) << i;
    }
    EXPECT_EQ(&table.at(VEL_EDGE_ID(0)), &first);
    EXPECT_EQ(std::map(table.begin(), table.end()), expected);

    table.clear();
    EXPECT_EQ(table.bucket_count(), first_bucket_count);
    EXPECT_FALSE(table.contains(VEL_EDGE_ID(0)));
    EXPECT_FALSE(table[VEL_EDGE_ID(0)].is_set());
}

TEST(HashLite, AnIntegerKeyIsItsOwnHash)
{
    ZTL_HASH_LITE<std::uint32_t, char> table;
    table[3] = 'c';
    // Falls into bucket 2, so buckets 1, 2 and 3 are visited as a, b, c although the insertions
    // ran the other way.
    table[table.bucket_count() + 2] = 'b';
    table[1] = 'a';

    std::string in_bucket_order;
    for (const auto& [key, letter] : table) {
        in_bucket_order += letter;
    }
    EXPECT_EQ(in_bucket_order, "abc");
}

TEST(HashLite, APresizedTableDoesNotGrow)
{
    TABLE table;
    table.reserve(1000);
    const std::uint32_t bucket_count = table.bucket_count();
    for (const VEL_EDGE_ID key : vel_ids_below(VEL_EDGE_ID(1000))) {
        table[key];
    }
    EXPECT_EQ(table.bucket_count(), bucket_count);
}

TEST(HashLite, AMissingKeyAndAStaleIteratorAreErrors)
{
    TABLE table;
    EXPECT_THAT([&] { table.at(VEL_EDGE_ID(1)); },
                testing::ThrowsMessage<std::out_of_range>("ZTL_HASH_LITE key-not-found"));

    table[VEL_EDGE_ID(1)];
    auto stale = table.begin();
    // The iterator remembers the bucket count it was made with, and that no longer agrees with the
    // table's.
    table.rehash(0);
    EXPECT_INTERNAL_ERROR(++stale, "(m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count())");
}

TEST(HashLite, ThePoolHandsOutZeroedPiecesThatNeverOverlap)
{
    ZTL_HASH_LITE_NODE_POOL pool(512);
    for (std::size_t i = 0; i < 2000; ++i) {
        const std::size_t size = 1 + (i * i) % (i % 7 == 0 ? 9000 : 300);
        const std::span piece(static_cast<char*>(pool.allocate(size)), size);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(piece.data()) % 8, 0);
        ASSERT_EQ(std::ranges::count(piece, 0), size);
        // Earlier pieces stay filled with ones, so an overlap would spoil the count of zeros in a
        // later piece.
        std::ranges::fill(piece, 1);
    }
}
