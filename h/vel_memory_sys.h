// Where the large per-edge and per-node tables get their pages.
//
// A call builds and frees some twenty such tables, and faulting their pages in afresh would cost several times the
// work done in them. So they come from blocks of huge pages, and a block that is freed during a call is kept until four
// calls in a row have had no use for its size, or the cached netlist goes. Between calls, tables are mapped and
// unmapped as they come and go. The process's own allocator is left alone.
#pragma once

#include "vel_parallel_sys.h"
#include "vel_utils_sys.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace VEL_TABLE_MEMORY {

// Any thread may call these. The memory is not cleared, and failure is std::bad_alloc.
VEL_API void* allocate(std::size_t bytes);
VEL_API void deallocate(void* block, std::size_t bytes) noexcept;

// The engine puts these around each call.
void begin_call() noexcept;
void end_call() noexcept;

// Gives the blocks that no table uses back to the system.
void release_idle_blocks() noexcept;

// Faults in, on all threads, memory that has to come from the process's allocator. Its contents are lost.
VEL_API void prefault(void* memory, std::size_t bytes);

} // namespace VEL_TABLE_MEMORY

template <class T>
struct VEL_TABLE_ALLOCATOR {
    static_assert(std::is_trivially_copyable_v<T>);
    using value_type = T;

    VEL_TABLE_ALLOCATOR() = default;
    template <class OTHER>
    explicit VEL_TABLE_ALLOCATOR(const VEL_TABLE_ALLOCATOR<OTHER>&)
    {}

    T* allocate(std::size_t count) { return static_cast<T*>(VEL_TABLE_MEMORY::allocate(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) { VEL_TABLE_MEMORY::deallocate(block, count * sizeof(T)); }

    // Leaves an element that is added without a value unwritten, for a parallel loop to fill.
    static void construct(T*) {}

    bool operator==(const VEL_TABLE_ALLOCATOR&) const = default;
};

// A vector in table memory. Growing it without a fill value leaves the new elements unwritten.
template <class T>
using VEL_TABLE = std::vector<T, VEL_TABLE_ALLOCATOR<T>>;

template <class ID, class T>
using VEL_ID_TABLE = VEL_STRONG_VEC<VEL_TABLE<T>, ID>;

// A table whose elements are `value_of(id)`, computed in parallel.
template <class ID, class VALUE_OF>
auto vel_tabulate(ID count, const VALUE_OF& value_of)
{
    VEL_ID_TABLE<ID, decltype(value_of(count))> table(count);
    vel_parallel_for(count, [&](ID id) { table[id] = value_of(id); });
    return table;
}

// For a large vector that a host gets to see, and which must therefore use the standard allocator. It must be empty.
template <class T>
void vel_reserve_large(std::vector<T>& elements, std::size_t count)
{
    elements.reserve(count);
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the elements may be pointers.
    VEL_TABLE_MEMORY::prefault(elements.data(), count * sizeof(T));
}

// Such a vector of default values.
template <class T, class ID>
VEL_ID_VEC<ID, T> vel_make_large_vec(ID count)
{
    std::vector<T> elements;
    vel_reserve_large(elements, count.value());
    elements.resize(count.value());
    return VEL_ID_VEC<ID, T>(std::move(elements));
}
