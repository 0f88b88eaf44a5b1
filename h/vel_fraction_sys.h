// Slack ratios, criticalities and guardband factors: a single-precision float in which NaN means "none".
#pragma once

#include "vel_check_sys.h"
#include "vel_host/sta_safe_time.h"

#include <bit>
#include <compare>
#include <cstdint>
#include <string>

// Every operation checks its operands but not its result, so a NaN that arises is caught at its next use.
template <class TAG>
class VEL_GENERIC_FRACTION {
public:
    // Not the usual quiet NaN, so that "never computed" can be told from "computed badly" in a memory dump.
    static constexpr std::uint32_t INVALID_BITS = 0x7FC00001;

    constexpr VEL_GENERIC_FRACTION() = default;
    constexpr explicit VEL_GENERIC_FRACTION(float value) : m_value(value) {}

    VEL_GENERIC_FRACTION(STA_SAFE_TIME m, STA_SAFE_TIME n)
    {
        VEL_CHECK(KOVREL_LIKELY(m.is_strictly_legal()) && KOVREL_LIKELY(n.is_strictly_legal()));
        m_value = static_cast<float>(m.value()) / static_cast<float>(n.value());
    }

    // On the bits, so that a host built with -ffast-math, which may take every float to be a number, agrees.
    bool is_valid() const { return (std::bit_cast<std::uint32_t>(m_value) & ~SIGN_BIT) <= INFINITY_BITS; }

    float value() const
    {
        VEL_CHECK(is_valid());
        return m_value;
    }

    std::string to_string() const { return is_valid() ? std::to_string(m_value) : "--"; }

    friend VEL_GENERIC_FRACTION operator+(VEL_GENERIC_FRACTION a, VEL_GENERIC_FRACTION b)
    {
        check_operands(a, b);
        return VEL_GENERIC_FRACTION(a.m_value + b.m_value);
    }

    friend VEL_GENERIC_FRACTION operator-(VEL_GENERIC_FRACTION a, VEL_GENERIC_FRACTION b)
    {
        check_operands(a, b);
        return VEL_GENERIC_FRACTION(a.m_value - b.m_value);
    }

    friend VEL_GENERIC_FRACTION operator*(VEL_GENERIC_FRACTION a, VEL_GENERIC_FRACTION b)
    {
        check_operands(a, b);
        return VEL_GENERIC_FRACTION(a.m_value * b.m_value);
    }

    friend VEL_GENERIC_FRACTION operator/(VEL_GENERIC_FRACTION a, VEL_GENERIC_FRACTION b)
    {
        check_operands(a, b);
        return VEL_GENERIC_FRACTION(a.m_value / b.m_value);
    }

    VEL_GENERIC_FRACTION& operator+=(VEL_GENERIC_FRACTION b)
    {
        VEL_CHECK(is_valid() && b.is_valid());
        m_value += b.m_value;
        return *this;
    }

    VEL_GENERIC_FRACTION& operator*=(VEL_GENERIC_FRACTION b)
    {
        VEL_CHECK(is_valid() && b.is_valid());
        m_value *= b.m_value;
        return *this;
    }

    friend bool operator==(VEL_GENERIC_FRACTION lhs, VEL_GENERIC_FRACTION rhs) { return lhs <= rhs && rhs <= lhs; }
    friend bool operator<(VEL_GENERIC_FRACTION lhs, VEL_GENERIC_FRACTION rhs) { return !(rhs <= lhs); }

    friend bool operator<=(VEL_GENERIC_FRACTION lhs, VEL_GENERIC_FRACTION rhs)
    {
        VEL_CHECK(lhs.is_valid() && rhs.is_valid());
        return lhs.m_value <= rhs.m_value;
    }

    // The single-precision product, truncated toward zero.
    friend STA_SAFE_TIME operator*(STA_SAFE_TIME time, VEL_GENERIC_FRACTION frac)
    {
        VEL_CHECK(KOVREL_LIKELY(time.is_strictly_legal()) && frac.is_valid());
        const float product = static_cast<float>(time.value()) * frac.m_value;
        VEL_CHECK_MSG(product >= -0x1p31F && product < 0x1p31F,
                      "The product of a time and a fraction does not fit in 32 bits");
        return STA_SAFE_TIME(static_cast<std::int32_t>(product));
    }

private:
    static constexpr std::uint32_t SIGN_BIT = 0x80000000;
    static constexpr std::uint32_t INFINITY_BITS = 0x7F800000;

    static void check_operands(VEL_GENERIC_FRACTION a, VEL_GENERIC_FRACTION b)
    {
        VEL_CHECK(a.is_valid() && b.is_valid());
    }

    float m_value = std::bit_cast<float>(INVALID_BITS);
};
