// A subdomain is one distinct requirement under which edges have slacks. Its key identifies it, and subdomains are
// numbered in the order of their keys.
#pragma once

#include "vel_types_sys.h"

#include <cstdint>
#include <tuple>
#include <variant>

// A host clock id in 16 bits. The invalid one is "no clock".
using VEL_CLOCK_INDEX = VEL_STRONG_ID<struct VEL_CLOCK_INDEX_TAG, std::uint16_t>;
using VEL_MAX_SKEW_ASSIGNMENT_ID = VEL_STRONG_ID<struct VEL_MAX_SKEW_ASSIGNMENT_ID_TAG, unsigned int>;
using VEL_NET_DELAY_ID = VEL_STRONG_ID<struct VEL_NET_DELAY_ID_TAG, unsigned int>;

// The host has a negative id for no clock.
inline VEL_CLOCK_INDEX vel_to_clock_index(int clock_id)
{
    return clock_id < 0 ? VEL_CLOCK_INDEX() : VEL_CLOCK_INDEX::narrow(clock_id);
}

// The way back from `vel_to_clock_index`, except that any negative host id returns as -1.
template <class TAG, class INT>
int vel_to_int_or_minus_one(VEL_STRONG_ID<TAG, INT> id)
{
    return id.is_valid() ? static_cast<int>(id.value()) : -1;
}

// Each kind of key gives its fields in the order in which they sort, and its hash.

struct VEL_CLOCK_TRANSFER_KEY {
    // One bit each, so that they combine in `m_flags`. The values take part in sorting and
    // hashing, and changing them can renumber the subdomains.
    enum FLAG : std::uint8_t {
        DATAPATH = 1,
        MINMAX = 2,
        DST_IS_IO = 4,
        SRC_IS_IO = 8,
        DST_INVERTED = 16,
        ASYNC = 32,
        SHORT_PATH = 64,
    };

    STA_SAFE_TIME m_latch_minus_launch_time;
    VEL_CLOCK_INDEX m_src_clk;
    VEL_CLOCK_INDEX m_dst_clk;
    std::uint8_t m_flags = 0;

    // True if at least one of the given flags is set: 72 (SRC_IS_IO and SHORT_PATH) against the
    // mask 12 of `is_io` leaves 8.
    bool has_any(unsigned flags) const { return (m_flags & flags) != 0; }
    bool is_io() const { return has_any(SRC_IS_IO | DST_IS_IO); }
    // Two missing clocks compare equal and do not count as a crossing; a clock at one end only
    // does.
    bool is_cross_clock() const { return m_src_clk != m_dst_clk; }

    bool is_short_path() const { return has_any(SHORT_PATH); }
    // Constant for this kind, but present so that the generic visitors of `VEL_SUBDOMAIN_KEY` can
    // call it on whichever kind they get.
    static bool is_skew() { return false; }
    STA_SAFE_TIME get_required_time() const { return m_latch_minus_launch_time; }

    auto sort_fields() const
    {
        // Transfers into one destination clock get neighbouring ids, and within them those from
        // one source clock. Either clock may be missing, hence `value_or_invalid`.
        return std::tuple(m_dst_clk.value_or_invalid(), m_src_clk.value_or_invalid(), m_latch_minus_launch_time,
                          m_flags);
    }

    std::uint32_t hash() const
    {
        const auto time = static_cast<std::uint32_t>(m_latch_minus_launch_time.value());
        // The destination starts at bit 0, the source at bit 8, the time at bit 16 and the flags
        // at bit 24, overlapping where a field is wider than 8 bits. Flags 64, time 0, source 2
        // and destination 3 give 0x40000203 before the constant is mixed in. Bits of the time
        // above the lowest 16 are shifted out, so such times collide and are told apart by
        // `operator==`.
        return (((std::uint32_t{m_flags} << 8 ^ time) << 8 ^ m_src_clk.value_or_invalid()) << 8) ^
               m_dst_clk.value_or_invalid() ^ 0xD7BD0E3F;
    }

    bool operator==(const VEL_CLOCK_TRANSFER_KEY&) const = default;
};

struct VEL_MAX_SKEW_KEY {
    // An assignment has no period of its own to measure its slacks against.
    static constexpr STA_SAFE_TIME NOMINAL_REQUIRED_TIME{5000};

    VEL_MAX_SKEW_KEY(VEL_MAX_SKEW_ASSIGNMENT_ID id, VEL_LPSP_TYPE lpsp)
        : m_max_skew_assignment_id(id), m_is_short_path(lpsp == VEL_LPSP_TYPE::SP)
    {
        VEL_CHECK(id.is_valid());
    }

    VEL_MAX_SKEW_ASSIGNMENT_ID m_max_skew_assignment_id;
    bool m_is_short_path;

    bool is_short_path() const { return m_is_short_path; }
    static bool is_skew() { return true; }
    static STA_SAFE_TIME get_required_time() { return NOMINAL_REQUIRED_TIME; }
    // The long-path key comes before the short-path key of the same assignment, as false sorts
    // before true.
    auto sort_fields() const { return std::tuple(m_max_skew_assignment_id, m_is_short_path); }
    // The long-path and short-path keys of an assignment share a hash; equality separates them.
    std::uint32_t hash() const { return m_max_skew_assignment_id.value() ^ 0x47358F43; }
    bool operator==(const VEL_MAX_SKEW_KEY&) const = default;
};

enum class VEL_NET_DELAY_KIND { NON_SKEW, SKEW };

// The constraint's id alone does not identify the subdomain: one constraint with two required
// times, or with a skew and a non-skew part, has several.
struct VEL_NET_DELAY_KEY {
    VEL_NET_DELAY_KEY(VEL_NET_DELAY_ID id, STA_SAFE_TIME required_time, VEL_LPSP_TYPE lpsp, VEL_NET_DELAY_KIND kind)
        : m_net_delay_id(id), m_required_time(required_time), m_is_short_path(lpsp == VEL_LPSP_TYPE::SP),
          m_is_skew(kind == VEL_NET_DELAY_KIND::SKEW)
    {
        VEL_CHECK(m_required_time.is_strictly_legal());
        VEL_CHECK(id.is_valid());
    }

    VEL_NET_DELAY_ID m_net_delay_id; // The constraint's place in the host's list.
    STA_SAFE_TIME m_required_time;
    bool m_is_short_path;
    bool m_is_skew;

    bool is_short_path() const { return m_is_short_path; }
    bool is_skew() const { return m_is_skew; }
    STA_SAFE_TIME get_required_time() const { return m_required_time; }
    auto sort_fields() const { return std::tuple(m_net_delay_id, m_required_time, m_is_skew, m_is_short_path); }

    std::uint32_t hash() const
    {
        // The tag ends up in bit 30 and marks only long-path skew; the other three combinations
        // share a hash when id and time agree. Long-path skew with time 5 and id 7 gives
        // 0x40050007 before the constant.
        const std::uint32_t tag = m_is_skew && !m_is_short_path ? 0x4000 : 0;
        return (tag ^ static_cast<std::uint32_t>(m_required_time.value())) << 16 ^ m_net_delay_id.value() ^ 0xA9B1C645;
    }

    bool operator==(const VEL_NET_DELAY_KEY&) const = default;
};

struct VEL_DEFAULT_SKEW_KEY {
    VEL_DEFAULT_SKEW_KEY(VEL_NODE_ID clk_target, STA_SAFE_TIME required_time, VEL_LPSP_TYPE lpsp)
        : m_clk_target(clk_target), m_required_time(required_time), m_is_short_path(lpsp == VEL_LPSP_TYPE::SP)
    {
        VEL_CHECK(m_clk_target.is_valid());
        VEL_CHECK(m_required_time.is_strictly_legal());
    }

    VEL_NODE_ID m_clk_target;
    STA_SAFE_TIME m_required_time; // The clock's latest arrival at any keeper.
    bool m_is_short_path;

    bool is_short_path() const { return m_is_short_path; }
    static bool is_skew() { return true; }
    STA_SAFE_TIME get_required_time() const { return m_required_time; }
    auto sort_fields() const { return std::tuple(m_clk_target, m_required_time, m_is_short_path); }

    std::uint32_t hash() const
    {
        // Shifted by 16, the tag flips bit 31, so the long-path and short-path keys of one target
        // and time hash differently.
        const std::uint32_t tag = m_is_short_path ? 0x8000 : 0;
        return (tag ^ static_cast<std::uint32_t>(m_required_time.value())) << 16 ^ m_clk_target.value() ^ 0x2448277F;
    }

    bool operator==(const VEL_DEFAULT_SKEW_KEY&) const = default;
};

// Limits the comparison below to the kinds of key. `VEL_SUBDOMAIN_KEY` has no `sort_fields` and
// brings its own operator.
template <class KEY>
concept VEL_SORTED_BY_FIELDS = requires(KEY key) { key.sort_fields(); };

template <VEL_SORTED_BY_FIELDS KEY>
bool operator<(const KEY& a, const KEY& b)
{
    // Each kind lists all its fields in `sort_fields`, so two keys of which neither sorts first
    // are equal. A field left out would leave the order of two distinct subdomains, and so their
    // ids, undetermined.
    return a.sort_fields() < b.sort_fields();
}

// One of the four kinds, which sort in this order. A default-constructed key has no kind, and cannot be used.
class VEL_SUBDOMAIN_KEY {
    using FIELDS =
        std::variant<std::monostate, VEL_CLOCK_TRANSFER_KEY, VEL_MAX_SKEW_KEY, VEL_NET_DELAY_KEY, VEL_DEFAULT_SKEW_KEY>;

public:
    VEL_SUBDOMAIN_KEY() = default;

    // Implicit on purpose of use: a plain key of any kind can be passed, stored or compared where
    // a `VEL_SUBDOMAIN_KEY` is expected.
    template <std::convertible_to<FIELDS> KIND>
    VEL_SUBDOMAIN_KEY(const KIND& fields) : m_fields(fields)
    {}

    // Null if the key is of another kind.
    template <class KIND>
    const KIND* as() const
    {
        return std::get_if<KIND>(&m_fields);
    }

    const VEL_CLOCK_TRANSFER_KEY* as_clock_transfer() const { return as<VEL_CLOCK_TRANSFER_KEY>(); }

    // Returns `visitor(fields)`. The commonest kind is tried first.
    template <class VISITOR>
    auto visit(const VISITOR& visitor) const
    {
        if (const auto* transfer = as_clock_transfer()) [[likely]] {
            return visitor(*transfer);
        }
        if (const auto* max_skew = as<VEL_MAX_SKEW_KEY>()) {
            return visitor(*max_skew);
        }
        if (const auto* net_delay = as<VEL_NET_DELAY_KEY>()) {
            return visitor(*net_delay);
        }
        // A key without a kind matches none of the tests and is stopped by the check.
        const auto* default_skew = as<VEL_DEFAULT_SKEW_KEY>();
        VEL_CHECK_MSG(default_skew, "Dead end");
        return visitor(*default_skew);
    }

    bool is_short_path() const
    {
        return visit([](const auto& fields) { return fields.is_short_path(); });
    }

    bool is_skew() const
    {
        return visit([](const auto& fields) { return fields.is_skew(); });
    }

    STA_SAFE_TIME get_required_time() const
    {
        return visit([](const auto& fields) { return fields.get_required_time(); });
    }

    friend bool operator==(const VEL_SUBDOMAIN_KEY& a, const VEL_SUBDOMAIN_KEY& b)
    {
        // If `b` is of another kind, `as` gives null and the keys are unequal. `a` must have a
        // kind, even when `b` has none.
        return a.visit([&]<class KIND>(const KIND& fields) { return b.as<KIND>() && fields == *b.as<KIND>(); });
    }

    friend bool operator<(const VEL_SUBDOMAIN_KEY& a, const VEL_SUBDOMAIN_KEY& b)
    {
        // The index is the place in `FIELDS`, so reordering the alternatives there renumbers the
        // subdomains.
        if (a.m_fields.index() != b.m_fields.index()) {
            return a.m_fields.index() < b.m_fields.index();
        }
        // The indices are equal here, so `std::get` finds the kind it asks for.
        return a.visit([&]<class KIND>(const KIND& fields) { return fields < std::get<KIND>(b.m_fields); });
    }

private:
    FIELDS m_fields;
};

// A key is kept with every raw slack entry, so a wider field would be paid for once per slack.
static_assert(sizeof(VEL_SUBDOMAIN_KEY) == 16);

struct VEL_SUBDOMAIN_KEY_OPS {
    static std::uint32_t hash(const VEL_SUBDOMAIN_KEY& key)
    {
        // Each kind mixes in a constant of its own, which keeps keys of two kinds with the same
        // small numbers apart. The hashes use nothing that equality ignores, as a hash table
        // requires.
        return key.visit([](const auto& fields) { return fields.hash(); });
    }

    static bool equal(const VEL_SUBDOMAIN_KEY& a, const VEL_SUBDOMAIN_KEY& b) { return a == b; }
};
