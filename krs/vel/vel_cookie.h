// Cookies: 32-bit checksums by which two runs are compared from their logs alone. Their values are relied on, so
// nothing about how they are computed may change.
#pragma once

#include "vel_parallel_sys.h"
#include "vel_types_sys.h"

#include <bit>
#include <cstdint>
#include <ranges>
#include <utility>

namespace ZTL_COOKIE_MAKER_INTERNAL {

// Adding mixes the right operand into the left one, and is not associative.
struct HASH_VAL {
    std::uint32_t m_value = 0;

    friend HASH_VAL operator+(HASH_VAL a, HASH_VAL b)
    {
        constexpr std::uint32_t GOLDEN_RATIO = 0x9E3779B9;
        return {a.m_value ^ (b.m_value + GOLDEN_RATIO + (a.m_value << 6) + (a.m_value >> 2))};
    }
};

} // namespace ZTL_COOKIE_MAKER_INTERNAL

using VEL_COOKIE = ZTL_COOKIE_MAKER_INTERNAL::HASH_VAL;

// The cookie of the sequence `cookie_of(id)`, the same on any number of threads.
template <class ID, class COOKIE_OF>
VEL_COOKIE vel_reduce_cookie(ID count, const COOKIE_OF& cookie_of)
{
    return vel_parallel_reduce(count, VEL_COOKIE(), cookie_of, std::plus<>());
}

inline VEL_COOKIE vel_cookie_of(std::int32_t value)
{
    return {static_cast<std::uint32_t>(value)};
}

inline VEL_COOKIE vel_cookie_of(STA_SAFE_TIME time)
{
    return vel_cookie_of(time.value());
}

// All NaNs count as one; 0 and -0 do not. Without a branch, as set and unset values mix unpredictably.
inline VEL_COOKIE vel_cookie_of(VEL_FRACTION fraction)
{
    const std::uint32_t all_ones_if_nan = -static_cast<std::uint32_t>(!fraction.is_valid());
    return {std::bit_cast<std::uint32_t>(fraction) | all_ones_if_nan};
}

template <std::ranges::random_access_range SEQUENCE>
VEL_COOKIE vel_cookie_of(const SEQUENCE& sequence);

template <class FIRST, class SECOND>
VEL_COOKIE vel_cookie_of(const std::pair<FIRST, SECOND>& pair)
{
    return vel_cookie_of(pair.first) + vel_cookie_of(pair.second);
}

template <std::ranges::random_access_range SEQUENCE>
VEL_COOKIE vel_cookie_of(const SEQUENCE& sequence)
{
    const auto first = sequence.begin();
    return vel_reduce_cookie(VEL_POSITION::narrow(sequence.end() - first),
                             [first](VEL_POSITION position) { return vel_cookie_of(first[position.value()]); });
}
