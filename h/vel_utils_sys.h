// Typed indices, and vectors that accept no other index. A host compiles against both, so their layouts are fixed.
#pragma once

#include "vel_check_sys.h"

#include <boost/numeric/conversion/cast.hpp>
#include <tbb/blocked_range.h>

#include <compare>
#include <concepts>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// Throws boost's positive_overflow or negative_overflow if the value does not fit.
template <std::integral TO, std::integral FROM>
TO vel_narrow(FROM value)
{
    return KOVREL_LIKELY(std::in_range<TO>(value)) ? static_cast<TO>(value) : boost::numeric_cast<TO>(value);
}

constexpr std::size_t vel_round_up(std::size_t size, std::size_t step)
{
    return (size + step - 1) / step * step;
}

// The vector's own shrink_to_fit is only a request, and would pass over a failed allocation in silence.
template <class T>
void vel_shrink_to_fit(std::vector<T>& vector)
{
    if (vector.capacity() != vector.size()) {
        std::vector<T>(vector).swap(vector);
    }
}

// An integer with one value that means "none". Only equality, copying and printing accept that value.
template <class TAG, class INTERNAL_INT>
class VEL_STRONG_ID {
public:
    using INT = INTERNAL_INT;
    static constexpr INT INVALID =
        std::is_signed_v<INT> ? std::numeric_limits<INT>::min() : std::numeric_limits<INT>::max();

    constexpr VEL_STRONG_ID() = default;
    constexpr explicit VEL_STRONG_ID(INT id) : m_id(id) {}

    // For a count, a position or a host id, whose type is wider or signed.
    static VEL_STRONG_ID narrow(std::integral auto id) { return VEL_STRONG_ID(vel_narrow<INT>(id)); }

    constexpr bool is_valid() const { return m_id != INVALID; }

    constexpr INT value() const
    {
        VEL_CHECK(is_valid());
        return m_id;
    }

    constexpr INT value_or_invalid() const { return m_id; }

    std::string to_string() const { return is_valid() ? std::to_string(m_id) : "--"; }

    constexpr bool operator==(const VEL_STRONG_ID&) const = default;

    friend constexpr std::strong_ordering operator<=>(VEL_STRONG_ID a, VEL_STRONG_ID b)
    {
        VEL_CHECK(a.is_valid() && b.is_valid());
        return a.m_id <=> b.m_id;
    }

    constexpr VEL_STRONG_ID operator+(VEL_STRONG_ID other) const
    {
        VEL_CHECK(is_valid() && other.is_valid());
        return from_bits(bits() + other.bits());
    }

    constexpr VEL_STRONG_ID operator-(VEL_STRONG_ID other) const
    {
        VEL_CHECK(is_valid() && other.is_valid());
        return from_bits(bits() - other.bits());
    }

    constexpr VEL_STRONG_ID operator*(VEL_STRONG_ID other) const { return from_bits(bits() * other.bits()); }
    constexpr VEL_STRONG_ID operator/(VEL_STRONG_ID other) const { return VEL_STRONG_ID(value() / other.value()); }

    constexpr VEL_STRONG_ID& operator++()
    {
        VEL_CHECK(m_id != std::numeric_limits<INTERNAL_INT>::max());
        ++m_id;
        VEL_CHECK(is_valid());
        return *this;
    }

    constexpr VEL_STRONG_ID operator++(int)
    {
        const VEL_STRONG_ID before = *this;
        ++*this;
        return before;
    }

    constexpr VEL_STRONG_ID& operator--()
    {
        *this = from_bits(static_cast<BITS>(m_id) - 1);
        VEL_CHECK(is_valid());
        return *this;
    }

private:
    // Arithmetic is done on the unsigned bits, where wrapping is defined.
    using BITS = std::common_type_t<std::make_unsigned_t<INT>, unsigned>;

    constexpr BITS bits() const { return static_cast<BITS>(value()); }
    static constexpr VEL_STRONG_ID from_bits(BITS bits) { return VEL_STRONG_ID(static_cast<INT>(bits)); }

    INTERNAL_INT m_id = INVALID;
};

// The ids from `first` up to `last`, which is left out. It serves a range-based for loop, and the threading library as
// a blocked range.
template <class ID>
class VEL_ID_RANGE {
    using INT = typename ID::INT;

public:
    class ITERATOR {
    public:
        explicit ITERATOR(INT id) : m_id(id) {}
        ID operator*() const { return ID(m_id); }
        void operator++() { ++m_id; }

        // "Below the end" rather than "not at it" shows the compiler that the id is valid, and the checks fold away.
        bool operator!=(ITERATOR end) const { return m_id < end.m_id; }

    private:
        INT m_id;
    };

    VEL_ID_RANGE(ID first, ID last, std::size_t grain = 1)
        : m_first(first.value()), m_last(last.value()), m_grain(grain)
    {}

    // Takes the upper half of `lower`. Cookies depend on the halves being cut exactly here.
    VEL_ID_RANGE(VEL_ID_RANGE& lower, tbb::split)
        : m_first(lower.m_first + (lower.m_last - lower.m_first) / 2), m_last(lower.m_last), m_grain(lower.m_grain)
    {
        lower.m_last = m_first;
    }

    ITERATOR begin() const { return ITERATOR(m_first); }
    ITERATOR end() const { return ITERATOR(m_last); }

    bool empty() const { return m_first >= m_last; }
    std::size_t size() const { return empty() ? 0 : m_last - m_first; }
    bool is_divisible() const { return size() > m_grain; }
    std::size_t num_grains() const { return (size() + m_grain - 1) / m_grain; }

    // One of `count` even pieces.
    VEL_ID_RANGE get_piece(std::size_t piece, std::size_t count) const
    {
        return {ID::narrow(m_first + size() * piece / count), ID::narrow(m_first + size() * (piece + 1) / count)};
    }

private:
    INT m_first;
    INT m_last;
    std::size_t m_grain;
};

template <class TAG, class INT>
VEL_ID_RANGE<VEL_STRONG_ID<TAG, INT>> vel_ids_below(VEL_STRONG_ID<TAG, INT> count, std::size_t grain = 1)
{
    return {VEL_STRONG_ID<TAG, INT>(0), count, grain};
}

template <class CONTAINER, class ID>
class VEL_STRONG_VEC {
public:
    using value_type = typename CONTAINER::value_type;

    VEL_STRONG_VEC() = default;
    explicit VEL_STRONG_VEC(ID count) : m_container(count.value()) {}
    VEL_STRONG_VEC(ID count, const value_type& fill) : m_container(count.value(), fill) {}
    explicit VEL_STRONG_VEC(CONTAINER container) : m_container(std::move(container)) {}

    decltype(auto) operator[](ID id) { return m_container[id.value()]; }
    decltype(auto) operator[](ID id) const { return m_container[id.value()]; }
    decltype(auto) at(ID id) { return vel_at(m_container, id.value()); }
    decltype(auto) at(ID id) const { return vel_at(m_container, id.value()); }

    ID size() const { return ID::narrow(m_container.size()); }
    bool empty() const { return m_container.empty(); }
    VEL_ID_RANGE<ID> ids() const { return vel_ids_below(size()); }

    auto begin() { return m_container.begin(); }
    auto begin() const { return m_container.begin(); }
    auto end() { return m_container.end(); }
    auto end() const { return m_container.end(); }

    void push_back(value_type value) { m_container.push_back(std::move(value)); }
    void resize(ID count, const value_type& fill) { m_container.resize(count.value(), fill); }
    void clear() { m_container.clear(); }

    CONTAINER& container() { return m_container; }
    const CONTAINER& container() const { return m_container; }

private:
    CONTAINER m_container;
};

template <class ID, class T>
using VEL_ID_VEC = VEL_STRONG_VEC<std::vector<T>, ID>;
