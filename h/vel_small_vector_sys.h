// Tiny sorted maps, by the million.
//
// An edge nearly always belongs to one subdomain and one domain, so an element here keeps its first entries in a slot
// of its own with a size byte beside it, and moves them to a heap block only when they outgrow the slot. A
// VEL_SMALL_MAP_VEC keeps the slots and size bytes of all its elements in one block.
#pragma once

#include "vel_memory_sys.h"
#include "vel_parallel_sys.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <utility>

// An entry is any trivially copyable record with a key(). This one serves where the value is a single field.
template <class KEY, class VALUE>
struct VEL_MAP_ENTRY {
    KEY first;
    VALUE second;

    const KEY& key() const { return first; }
};

// The first of the sorted entries whose key is not less than `key`.
template <class ENTRY, class KEY, class COMPARE = std::less<KEY>>
ENTRY* vel_lower_bound(std::span<ENTRY> entries, const KEY& key, COMPARE less = {})
{
    constexpr std::size_t LONGEST_SCAN = 8;
    const auto is_before = [&](const ENTRY& entry) { return less(entry.key(), key); };
    ENTRY* position = entries.data();
    ENTRY* const end = position + entries.size();
    if (entries.size() > LONGEST_SCAN) [[unlikely]] {
        return std::partition_point(position, end, is_before);
    }
    while (position != end && is_before(*position)) {
        ++position;
    }
    return position;
}

// Null if none of the sorted entries has the key.
template <class ENTRY, class KEY>
ENTRY* vel_find(std::span<ENTRY> entries, const KEY& key)
{
    ENTRY* found = entries.data();
    if (entries.size() > 1) [[unlikely]] {
        found = vel_lower_bound(entries.first(entries.size() - 1), key);
    }
    return !entries.empty() && found->key() == key ? found : nullptr;
}

namespace VEL_SMALL_INTERNAL {

// The number of entries in the slot, or ON_HEAP. Not a plain byte, a store to which could alias anything.
enum class SIZE_BYTE : std::uint8_t { EMPTY = 0, ON_HEAP = 255 };

// The head of the one allocation that holds the entries which have outgrown their slot. They follow it directly.
template <class ENTRY>
struct alignas(std::max(alignof(ENTRY), alignof(std::uint32_t))) HEAP {
    std::uint32_t m_size;
    std::uint32_t m_capacity;

    static HEAP* copy_of(std::span<const ENTRY> entries, std::size_t capacity)
    {
        const HEAP head{vel_narrow<std::uint32_t>(entries.size()), vel_narrow<std::uint32_t>(capacity)};
        HEAP* heap = new (::operator new(sizeof(HEAP) + capacity * sizeof(ENTRY))) HEAP(head);
        std::uninitialized_copy(entries.begin(), entries.end(), heap->entries().data());
        return heap;
    }

    std::span<ENTRY> entries() { return {reinterpret_cast<ENTRY*>(this + 1), m_size}; }
};

// A slot of 12 bytes is not aligned for the pointer that it may hold, so the pointer is copied in and out.
template <class ENTRY>
HEAP<ENTRY>* load_heap(const ENTRY* slot)
{
    void* heap = nullptr;
    std::memcpy(&heap, slot, sizeof(heap));
    return static_cast<HEAP<ENTRY>*>(heap);
}

inline void store_heap(void* slot, void* heap)
{
    std::memcpy(slot, &heap, sizeof(heap));
}

template <class ENTRY>
std::span<ENTRY> entries_of(ENTRY* slot, SIZE_BYTE size)
{
    if (size == SIZE_BYTE::ON_HEAP) [[unlikely]] {
        return load_heap(slot)->entries();
    }
    return {slot, static_cast<std::size_t>(size)};
}

template <class ENTRY>
void release(const ENTRY* slot, SIZE_BYTE& size) noexcept
{
    if (std::exchange(size, SIZE_BYTE::EMPTY) == SIZE_BYTE::ON_HEAP) {
        ::operator delete(load_heap(slot));
    }
}

// The storage of an element of a table.
template <class ENTRY, std::size_t N>
class BORROWED {
public:
    BORROWED(ENTRY* slot, SIZE_BYTE* size) : m_slot(slot), m_size(size) {}

protected:
    ENTRY* slot() const { return m_slot; }
    SIZE_BYTE& size_byte() const { return *m_size; }

private:
    ENTRY* m_slot;
    SIZE_BYTE* m_size;
};

// The storage of a small vector that stands alone.
template <class ENTRY, std::size_t N>
class OWNED {
public:
    OWNED() = default;
    OWNED(OWNED&& other) noexcept { take(other); }
    ~OWNED() { release(slot(), m_size); }

    OWNED& operator=(OWNED&& other) noexcept
    {
        if (this != &other) {
            release(slot(), m_size);
            take(other);
        }
        return *this;
    }

protected:
    ENTRY* slot() const { return m_slot.data(); }
    SIZE_BYTE& size_byte() const { return m_size; }

private:
    void take(OWNED& other)
    {
        std::memcpy(slot(), other.slot(), sizeof(m_slot));
        m_size = std::exchange(other.m_size, SIZE_BYTE::EMPTY);
    }

    mutable std::array<ENTRY, N> m_slot{};
    mutable SIZE_BYTE m_size = SIZE_BYTE::EMPTY;
};

template <class VALUE>
concept HAS_KEY = requires(VALUE value) { value.key(); };

template <class KEY, class VALUE>
using ENTRY_OF = std::conditional_t<HAS_KEY<VALUE>, VALUE, VEL_MAP_ENTRY<KEY, VALUE>>;

} // namespace VEL_SMALL_INTERNAL

// If an allocation fails, the vector is left as it was.
template <class ENTRY, std::size_t N = 1, template <class, std::size_t> class STORAGE = VEL_SMALL_INTERNAL::OWNED>
class VEL_SMALL_VECTOR : private STORAGE<ENTRY, N> {
    using SIZE_BYTE = VEL_SMALL_INTERNAL::SIZE_BYTE;
    using STORAGE<ENTRY, N>::slot;
    using STORAGE<ENTRY, N>::size_byte;

    static_assert(std::is_trivially_copyable_v<ENTRY> && N * sizeof(ENTRY) >= sizeof(void*) && N < 255);

public:
    using STORAGE<ENTRY, N>::STORAGE;

    std::span<ENTRY> entries() { return VEL_SMALL_INTERNAL::entries_of(slot(), size_byte()); }
    std::span<const ENTRY> entries() const { return VEL_SMALL_INTERNAL::entries_of(slot(), size_byte()); }

    ENTRY* begin() { return entries().data(); }
    ENTRY* end() { return begin() + size(); }
    std::size_t size() const { return entries().size(); }
    bool empty() const { return size() == 0; }
    bool is_on_heap() const { return size_byte() == SIZE_BYTE::ON_HEAP; }

    ENTRY& back()
    {
        VEL_CHECK(!empty());
        return entries().back();
    }

    // Returns the new entry's position.
    [[gnu::noinline]] ENTRY* insert(const ENTRY* position, ENTRY entry)
    {
        const auto index = static_cast<std::size_t>(position - begin());
        const std::size_t count = size();
        if (count == capacity()) {
            move_to_heap(std::max(2 * count, SMALLEST_GROWN_CAPACITY));
        }
        ENTRY* const first = begin();
        std::copy_backward(first + index, first + count, first + count + 1);
        first[index] = entry;
        set_size(count + 1);
        return first + index;
    }

    ENTRY* push_back(const ENTRY& entry)
    {
        if (!is_unused()) [[unlikely]] {
            return insert(end(), entry);
        }
        size_byte() = SIZE_BYTE{1};
        return new (slot()) ENTRY(entry);
    }

    void reserve(std::size_t count)
    {
        if (count > N && count > capacity()) [[unlikely]] {
            move_to_heap(count);
        }
    }

    void shrink_to_fit()
    {
        if (is_on_heap() && size() < capacity()) [[unlikely]] {
            move_to_heap(size());
        }
    }

    // Keeps the first `count` entries, and the heap block if there is one.
    void truncate(std::size_t count) { set_size(count); }

    // Drops the entries and the heap block.
    void release() { VEL_SMALL_INTERNAL::release(slot(), size_byte()); }

protected:
    // Empty, and without a heap block: the state in which nearly every insertion finds an element.
    bool is_unused() const { return size_byte() == SIZE_BYTE::EMPTY; }

private:
    using HEAP = VEL_SMALL_INTERNAL::HEAP<ENTRY>;
    static constexpr std::size_t SMALLEST_GROWN_CAPACITY = 4;

    HEAP& heap() const { return *VEL_SMALL_INTERNAL::load_heap(slot()); }
    std::size_t capacity() const { return is_on_heap() ? heap().m_capacity : N; }

    void set_size(std::size_t count)
    {
        if (is_on_heap()) [[unlikely]] {
            heap().m_size = static_cast<std::uint32_t>(count);
        } else {
            size_byte() = static_cast<SIZE_BYTE>(count);
        }
    }

    [[gnu::noinline]] void move_to_heap(std::size_t new_capacity)
    {
        HEAP* const moved = HEAP::copy_of(entries(), new_capacity);
        release();
        VEL_SMALL_INTERNAL::store_heap(slot(), moved);
        size_byte() = SIZE_BYTE::ON_HEAP;
    }
};

// A small vector whose keys are unique and ascend. Inserting a key that is present leaves its entry as it is.
//
// VALUE is either the value beside the key or, if it has a key() of its own, the whole entry.
template <class KEY, class VALUE, std::size_t N = 1, class COMPARE = std::less<KEY>,
          template <class, std::size_t> class STORAGE = VEL_SMALL_INTERNAL::OWNED>
class VEL_SMALL_MAP : public VEL_SMALL_VECTOR<VEL_SMALL_INTERNAL::ENTRY_OF<KEY, VALUE>, N, STORAGE> {
public:
    using ENTRY = VEL_SMALL_INTERNAL::ENTRY_OF<KEY, VALUE>;
    using VEL_SMALL_VECTOR<ENTRY, N, STORAGE>::VEL_SMALL_VECTOR;

    // The entry with that key, and whether it is the one given.
    std::pair<ENTRY*, bool> find_or_insert(const ENTRY& entry)
    {
        if (this->is_unused()) {
            return {this->push_back(entry), true};
        }
        if (ENTRY* first = this->begin(); !this->empty() && first->key() == entry.key()) {
            return {first, false};
        }
        return search_or_insert(entry);
    }

    // Skips the search if the entry belongs right before `hint`.
    ENTRY* insert_with_hint(const ENTRY* hint, ENTRY entry)
    {
        const COMPARE less;
        const bool is_good_hint = (hint == this->begin() || less(hint[-1].key(), entry.key())) &&
                                  (hint == this->end() || less(entry.key(), hint->key()));
        return is_good_hint ? this->insert(hint, entry) : search_or_insert(entry).first;
    }

    ENTRY* insert_sorted(const ENTRY* hint, const KEY& key, const VALUE& value)
    {
        return insert_with_hint(hint, {key, value});
    }

    // For entries that come in ascending order.
    ENTRY* append(const ENTRY& entry)
    {
        return KOVREL_LIKELY(this->is_unused()) ? this->push_back(entry) : insert_with_hint(this->end(), entry);
    }

    // Takes in the sorted `others`, each as `adapt` makes it, in time linear in both sizes. Where both have a key, the
    // value becomes `combine(own, other)`.
    template <class ADAPT, class COMBINE>
    void merge(std::span<const ENTRY> others, const ADAPT& adapt, const COMBINE& combine)
    {
        if (this->empty()) {
            this->reserve(others.size());
            for (const ENTRY& other : others) {
                this->push_back(adapt(other));
            }
            return;
        }
        const std::size_t own_count = this->size();
        std::size_t own = 0;
        for (const ENTRY& unadapted : others) {
            const ENTRY other = adapt(unadapted);
            ENTRY* const first = this->begin();
            while (own < own_count && COMPARE()(first[own].key(), other.key())) {
                ++own;
            }
            if (own < own_count && first[own].key() == other.key()) {
                first[own].second = combine(first[own].second, other.second);
            } else {
                this->push_back(other);
            }
        }
        if (this->size() != own_count) {
            std::inplace_merge(this->begin(), this->begin() + own_count, this->end(),
                               [](const ENTRY& a, const ENTRY& b) { return COMPARE()(a.key(), b.key()); });
        }
    }

private:
    [[gnu::noinline]] std::pair<ENTRY*, bool> search_or_insert(ENTRY entry)
    {
        ENTRY* position = vel_lower_bound(this->entries(), entry.key(), COMPARE());
        if (position != this->end() && position->key() == entry.key()) {
            return {position, false};
        }
        return {this->insert(position, entry), true};
    }
};

// One small map for each INDEX. Different threads may change different elements at once.
template <class KEY, class VALUE, std::size_t N, class INDEX, class COMPARE = std::less<KEY>>
class VEL_SMALL_MAP_VEC {
    using SIZE_BYTE = VEL_SMALL_INTERNAL::SIZE_BYTE;

public:
    // A handle to one element, to be passed by value.
    using ELEMENT = VEL_SMALL_MAP<KEY, VALUE, N, COMPARE, VEL_SMALL_INTERNAL::BORROWED>;
    using ENTRY = typename ELEMENT::ENTRY;

    VEL_SMALL_MAP_VEC() = default;

    // The slots stay unwritten: nothing reads a slot beyond its size byte, and the bytes are a tenth of the block.
    explicit VEL_SMALL_MAP_VEC(const INDEX& n) : m_size(n.value())
    {
        if (m_size != 0) {
            m_slots = static_cast<ENTRY*>(VEL_TABLE_MEMORY::allocate(block_bytes()));
            m_size_bytes = reinterpret_cast<SIZE_BYTE*>(m_slots + m_size * N);
            for_size_bytes([](std::span<SIZE_BYTE> sizes) { std::ranges::fill(sizes, SIZE_BYTE::EMPTY); });
        }
    }

    VEL_SMALL_MAP_VEC(VEL_SMALL_MAP_VEC&& other) noexcept { swap(other); }

    VEL_SMALL_MAP_VEC& operator=(VEL_SMALL_MAP_VEC&& other) noexcept
    {
        VEL_SMALL_MAP_VEC(std::move(other)).swap(*this);
        return *this;
    }

    ~VEL_SMALL_MAP_VEC()
    {
        if (m_size != 0) {
            destroy_elements();
            VEL_TABLE_MEMORY::deallocate(m_slots, block_bytes());
        }
    }

    INDEX size() const { return INDEX::narrow(m_size); }
    bool empty() const { return m_size == 0; }

    std::span<const ENTRY> operator[](INDEX index) const
    {
        const std::size_t idx = checked(index);
        return VEL_SMALL_INTERNAL::entries_of(m_slots + idx * N, m_size_bytes[idx]);
    }

    // Named, so that reading a table which is not const does not hand out the means to change it.
    ELEMENT edit(INDEX index)
    {
        const std::size_t idx = checked(index);
        return {m_slots + idx * N, m_size_bytes + idx};
    }

    // Starts fetching an element that is about to be used.
    void prefetch(INDEX index) const
    {
        __builtin_prefetch(m_slots + index.value() * N);
        __builtin_prefetch(m_size_bytes + index.value());
    }

private:
    std::size_t checked(INDEX index) const
    {
        const std::size_t idx = index.value();
        VEL_CHECK(idx < m_size);
        return idx;
    }

    std::size_t block_bytes() const { return m_size * (N * sizeof(ENTRY) + 1); }

    void swap(VEL_SMALL_MAP_VEC& other) noexcept
    {
        std::swap(m_size, other.m_size);
        std::swap(m_slots, other.m_slots);
        std::swap(m_size_bytes, other.m_size_bytes);
    }

    // Covers all the size bytes come what may, since the destructor trusts them. `body` must bear being run twice.
    template <class BODY>
    void for_size_bytes(const BODY& body) noexcept
    {
        constexpr std::size_t GRAIN = 32768;
        try {
            vel_parallel_for_pieces(vel_ids_below(size(), GRAIN), [&](const VEL_ID_RANGE<INDEX>& piece) {
                body({m_size_bytes + (*piece.begin()).value(), piece.size()});
            });
        } catch (...) { // The threading library could not allocate its tasks.
            body({m_size_bytes, m_size});
        }
    }

    void destroy_elements() noexcept
    {
        for_size_bytes([&](std::span<SIZE_BYTE> sizes) {
            constexpr int ON_HEAP = static_cast<int>(SIZE_BYTE::ON_HEAP);
            SIZE_BYTE* const end = sizes.data() + sizes.size();
            SIZE_BYTE* size = sizes.data();
            while ((size = static_cast<SIZE_BYTE*>(std::memchr(size, ON_HEAP, end - size)))) {
                VEL_SMALL_INTERNAL::release(m_slots + (size - m_size_bytes) * N, *size);
            }
        });
    }

    std::size_t m_size = 0;
    ENTRY* m_slots = nullptr;
    SIZE_BYTE* m_size_bytes = nullptr;
};
