// A set of ids that many threads may add to at once.
#pragma once

#include "vel_utils_sys.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

// A thread that sees a bit also sees what was written before the bit was set. Ids are not checked against the size.
template <class ID>
class VEL_ATOMIC_BITSET {
public:
    VEL_ATOMIC_BITSET() = default;
    explicit VEL_ATOMIC_BITSET(ID count) : m_bytes((std::size_t{count.value()} + 7) / 8), m_size(count) {}
    VEL_ATOMIC_BITSET(VEL_ATOMIC_BITSET&&) noexcept = default;

    // A vector that is moved straight onto itself loses its elements.
    VEL_ATOMIC_BITSET& operator=(VEL_ATOMIC_BITSET&& other) noexcept
    {
        m_bytes = std::exchange(other.m_bytes, {});
        m_size = other.m_size;
        return *this;
    }

    ID size() const { return m_size; }

    bool test(ID id) const { return (m_bytes[id.value() / 8].load(std::memory_order_acquire) & mask_of(id)) != 0; }

    // Returns whether the bit was set already.
    bool set(ID id) { return test(id) || (m_bytes[id.value() / 8].fetch_or(mask_of(id)) & mask_of(id)) != 0; }

private:
    static std::uint8_t mask_of(ID id) { return static_cast<std::uint8_t>(1U << (id.value() % 8)); }

    std::vector<std::atomic<std::uint8_t>> m_bytes;
    ID m_size{0};
};
