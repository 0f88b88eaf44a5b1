// A small chained hash table. Its nodes are bumped off a pool, so an insertion rarely allocates and no entry ever
// moves.
#pragma once

#include "vel_check_sys.h"
#include "vel_host/ztl.h"
#include "vel_utils_sys.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Hands out zeroed memory, and takes it back only all at once.
class ZTL_HASH_LITE_NODE_POOL {
public:
    explicit ZTL_HASH_LITE_NODE_POOL(std::size_t first_block_size) : m_block_size(first_block_size) {}

    void* allocate(std::size_t bytes)
    {
        bytes = vel_round_up(bytes, ALIGNMENT);
        if (m_blocks.empty() || m_blocks.front().m_bytes_left < bytes) {
            if (m_blocks.size() > 1 && std::next(m_blocks.begin())->m_bytes_left >= bytes) {
                m_blocks.splice(m_blocks.begin(), m_blocks, std::next(m_blocks.begin()));
            } else {
                m_blocks.emplace_front(next_block_size(bytes));
                if (m_blocks.front().m_bytes_left - bytes <= RETIRE_THRESHOLD) {
                    m_blocks.splice(m_blocks.end(), m_blocks, m_blocks.begin());
                    return m_blocks.back().take(bytes);
                }
            }
            refile_second_block();
        }
        return m_blocks.front().take(bytes);
    }

    void destroy() { m_blocks.clear(); }

private:
    static constexpr std::size_t ALIGNMENT = 8;
    static constexpr std::size_t LARGEST_BLOCK_SIZE = 4096;
    static constexpr std::size_t RETIRE_THRESHOLD = ALIGNMENT - 1;
    static constexpr std::uint8_t BLOCKS_PER_SIZE = 4;

    struct BLOCK {
        explicit BLOCK(std::size_t size) : m_memory(size), m_bytes_left(size) {}

        void* take(std::size_t bytes)
        {
            m_bytes_left -= bytes;
            return m_memory.data() + (m_memory.size() - m_bytes_left - bytes);
        }

        std::vector<std::byte> m_memory;
        std::size_t m_bytes_left;
    };

    // Up to the size that an allocator would set aside anyway.
    static std::size_t size_class(std::size_t size)
    {
        constexpr std::array<std::pair<std::size_t, std::size_t>, 10> LIMITS_AND_STEPS{{
            {8, 8},
            {128, 16},
            {256, 32},
            {512, 64},
            {1024, 128},
            {1792, 1792},
            {2688, 2688},
            {4032, 4032},
            {5376, 5376},
            {8128, 8128},
        }};
        for (const auto& [limit, step] : LIMITS_AND_STEPS) {
            if (size <= limit) {
                return vel_round_up(size, step);
            }
        }
        return (size + 103) / 64 * 64 - 40;
    }

    std::size_t next_block_size(std::size_t bytes)
    {
        if (bytes >= m_block_size) {
            return bytes;
        }
        const std::size_t size = size_class(m_block_size);
        if (--m_countdown == 0) {
            m_countdown = BLOCKS_PER_SIZE;
            m_block_size = std::min(2 * m_block_size, LARGEST_BLOCK_SIZE);
        }
        return size;
    }

    // The block that was first until now goes in among the others by the room that it has left, roomiest first.
    void refile_second_block()
    {
        if (m_blocks.size() < 2) {
            return;
        }
        const auto block = std::next(m_blocks.begin());
        const auto has_no_more_room = [&](const BLOCK& other) { return other.m_bytes_left <= block->m_bytes_left; };
        const bool is_spent = block->m_bytes_left <= RETIRE_THRESHOLD;
        m_blocks.splice(is_spent ? m_blocks.end() : std::find_if(std::next(block), m_blocks.end(), has_no_more_room),
                        m_blocks, block);
    }

    std::uint8_t m_countdown = BLOCKS_PER_SIZE;
    std::size_t m_block_size;
    std::list<BLOCK> m_blocks;
};

// The key policy for a 32-bit integer or id, which is its own hash.
template <class ID>
struct ZTL_ID_OPS {
    static_assert(sizeof(ID) == sizeof(std::uint32_t));

    static std::uint32_t hash(ID id)
    {
        if constexpr (std::is_integral_v<ID>) {
            return static_cast<std::uint32_t>(id);
        } else {
            return id.value();
        }
    }

    static bool equal(ID a, ID b) { return a == b; }
};

// The value of a table that is only a set of keys.
struct ZTL_NO_VALUE {};

template <class KEY, class VALUE, class KEY_OPS>
class ZTL_HASH_LITE_CONST_ITERATOR;

// One thread at a time. A reference to a value holds until the table is cleared.
template <class KEY, class VALUE, class KEY_OPS = ZTL_ID_OPS<KEY>>
class ZTL_HASH_LITE {
public:
    using const_iterator = ZTL_HASH_LITE_CONST_ITERATOR<KEY, VALUE, KEY_OPS>;

    ZTL_HASH_LITE() = default;
    ZTL_HASH_LITE(ZTL_HASH_LITE&& other) noexcept
        : m_size(std::exchange(other.m_size, 0)), m_bucket_count(other.m_bucket_count),
          m_buckets(std::move(other.m_buckets)), m_pool(std::move(other.m_pool))
    {}
    ZTL_HASH_LITE& operator=(ZTL_HASH_LITE&&) = delete;
    ~ZTL_HASH_LITE() { destroy_nodes(); }

    std::uint32_t size() const { return m_size; }
    std::uint32_t bucket_count() const { return m_bucket_count; }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_buckets.size()); }

    // Null if the key is absent.
    const VALUE* find(const KEY& key) const
    {
        const NODE* node = find_node(key);
        return node ? &node->m_entry.second : nullptr;
    }

    bool contains(const KEY& key) const { return find(key) != nullptr; }

    const VALUE& at(const KEY& key) const
    {
        const VALUE* value = find(key);
        if (!value) {
            vel_throw_out_of_range("ZTL_HASH_LITE key-not-found");
        }
        return *value;
    }

    // An absent key is inserted with a default value.
    VALUE& operator[](const KEY& key)
    {
        NODE* node = find_node(key);
        return (node ? node : insert(key))->m_entry.second;
    }

    void reserve(std::uint32_t count)
    {
        if (count > max_load()) {
            rehash(ztl_hash_lite_get_next_prime(static_cast<unsigned>((5 * std::uint64_t{count} + 3) / 4)));
        }
    }

    // 0 asks for the next larger size.
    void rehash(std::uint32_t new_bucket_count)
    {
        if (new_bucket_count == 0) {
            new_bucket_count = ztl_hash_lite_50_percent_increase_size(m_bucket_count);
        }
        const std::vector<NODE*> old_buckets =
            std::exchange(m_buckets, std::vector<NODE*>(m_buckets.empty() ? 0 : new_bucket_count));
        m_bucket_count = new_bucket_count;
        for (NODE* node : old_buckets) {
            while (node) {
                link(std::exchange(node, node->m_next));
            }
        }
    }

    // Gives all memory back.
    void clear()
    {
        destroy_nodes();
        m_pool.reset();
        m_buckets = std::vector<NODE*>();
        m_bucket_count = initial_bucket_count();
        m_size = 0;
    }

private:
    friend const_iterator;

    struct NODE {
        std::pair<const KEY, VALUE> m_entry;
        NODE* m_next = nullptr;
    };

    static std::uint32_t initial_bucket_count() { return ztl_hash_lite_get_next_prime(60); }

    static std::unique_ptr<ZTL_HASH_LITE_NODE_POOL> create_node_pool()
    {
        constexpr std::size_t LEAST_SIZE = std::is_empty_v<VALUE> ? 256 : 512;
        return std::make_unique<ZTL_HASH_LITE_NODE_POOL>(std::max(LEAST_SIZE, 10 * sizeof(NODE)));
    }

    std::uint64_t max_load() const { return 4 * std::uint64_t{m_bucket_count} / 5; }

    NODE* find_node(const KEY& key) const
    {
        NODE* node = m_buckets.empty() ? nullptr : m_buckets[KEY_OPS::hash(key) % m_bucket_count];
        while (node && !KEY_OPS::equal(node->m_entry.first, key)) {
            node = node->m_next;
        }
        return node;
    }

    void link(NODE* node)
    {
        node->m_next = std::exchange(m_buckets[KEY_OPS::hash(node->m_entry.first) % m_bucket_count], node);
    }

    [[gnu::noinline]] NODE* insert(const KEY& key)
    {
        if (m_buckets.empty()) {
            m_pool = create_node_pool();
            m_buckets.resize(m_bucket_count);
        }
        NODE* node = new (m_pool->allocate(sizeof(NODE))) NODE{{key, VALUE()}};
        link(node);
        if (++m_size > max_load()) {
            rehash(0);
        }
        return node;
    }

    void destroy_nodes() noexcept
    {
        for (NODE* node : m_buckets) {
            while (node) {
                std::destroy_at(std::exchange(node, node->m_next));
            }
        }
    }

    std::uint32_t m_size = 0;
    std::uint32_t m_bucket_count = initial_bucket_count();
    std::vector<NODE*> m_buckets; // Empty until the first insertion.
    std::unique_ptr<ZTL_HASH_LITE_NODE_POOL> m_pool;
};

// Visits the buckets in order, and each along its chain. It may not be used once its table has grown.
template <class KEY, class VALUE, class KEY_OPS>
class ZTL_HASH_LITE_CONST_ITERATOR {
    using TABLE = ZTL_HASH_LITE<KEY, VALUE, KEY_OPS>;

public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<const KEY, VALUE>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    ZTL_HASH_LITE_CONST_ITERATOR() = default;

    ZTL_HASH_LITE_CONST_ITERATOR(const TABLE* table, std::size_t first_bucket)
        : m_hash(table), m_bucket_cnt(table->bucket_count()), m_next_bucket(first_bucket)
    {
        skip_empty_buckets();
    }

    reference operator*() const
    {
        check_table();
        return m_node->m_entry;
    }

    ZTL_HASH_LITE_CONST_ITERATOR& operator++()
    {
        check_table();
        m_node = m_node->m_next;
        skip_empty_buckets();
        return *this;
    }

    ZTL_HASH_LITE_CONST_ITERATOR operator++(int)
    {
        const ZTL_HASH_LITE_CONST_ITERATOR before = *this;
        ++*this;
        return before;
    }

    bool operator==(const ZTL_HASH_LITE_CONST_ITERATOR& other) const { return m_node == other.m_node; }

private:
    void check_table() const
    {
        VEL_CHECK_MSG(m_hash && m_bucket_cnt == m_hash->bucket_count(),
                      "(m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count())");
    }

    void skip_empty_buckets()
    {
        while (!m_node && m_next_bucket < m_hash->m_buckets.size()) {
            m_node = m_hash->m_buckets[m_next_bucket++];
        }
    }

    const TABLE* m_hash = nullptr;
    std::uint32_t m_bucket_cnt = 0;
    std::size_t m_next_bucket = 0;
    const typename TABLE::NODE* m_node = nullptr;
};
