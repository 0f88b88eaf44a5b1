// The host's time: whole picoseconds in 32 bits, with one value that means "unset" and survives arithmetic.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>

class STA_SAFE_TIME {
public:
    static constexpr std::int32_t UNSET = std::numeric_limits<std::int32_t>::min() + 1;
    static constexpr std::int32_t ILLEGAL = std::numeric_limits<std::int32_t>::max();

    constexpr STA_SAFE_TIME() = default;
    constexpr explicit STA_SAFE_TIME(std::int32_t picoseconds) : m_value(picoseconds) {}

    constexpr std::int32_t value() const { return m_value; }
    constexpr bool is_set() const { return m_value != UNSET; }
    constexpr bool is_strictly_legal() const { return m_value != UNSET && m_value != ILLEGAL; }

    // Comparisons are of the plain integers: the unset value is below nearly everything.
    constexpr auto operator<=>(const STA_SAFE_TIME&) const = default;
    constexpr auto operator<=>(std::int32_t picoseconds) const { return m_value <=> picoseconds; }
    constexpr bool operator==(const STA_SAFE_TIME&) const = default;
    constexpr bool operator==(std::int32_t picoseconds) const { return m_value == picoseconds; }

    // An unset operand gives an unset result. Anything else wraps as two's complement.
    friend constexpr STA_SAFE_TIME operator+(STA_SAFE_TIME a, STA_SAFE_TIME b)
    {
        return a.is_set() && b.is_set() ? from_bits(a.bits() + b.bits()) : STA_SAFE_TIME();
    }
    friend constexpr STA_SAFE_TIME operator-(STA_SAFE_TIME a, STA_SAFE_TIME b)
    {
        return a.is_set() && b.is_set() ? from_bits(a.bits() - b.bits()) : STA_SAFE_TIME();
    }
    constexpr STA_SAFE_TIME operator-() const { return STA_SAFE_TIME(0) - *this; }

private:
    constexpr std::uint32_t bits() const { return static_cast<std::uint32_t>(m_value); }
    static constexpr STA_SAFE_TIME from_bits(std::uint32_t bits)
    {
        return STA_SAFE_TIME(static_cast<std::int32_t>(bits));
    }

    std::int32_t m_value = UNSET;
};
