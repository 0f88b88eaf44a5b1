/*
 * Holds the margins demanded of slacks and answers how much a given subdomain or domain gets at a
 * corner. The setters fill small tables indexed by enumerations. A query sorts its key by short
 * path, I/O and cross-clock, then multiplies a base from one table by a corner multiplier from
 * another. An optional override, owned by the parameter set, can withhold fractional margins but
 * not enlarge them. Queries take no lock, so the setters must have finished before threads start
 * to query.
 */
#include "vel_slack_guardband_params.h"

#include "vel_utils.h"

#include <array>

namespace {

// A default-made delay, which set_abs_base refuses as a target.
constexpr STA_SAFE_TIME CDB_ILLEGAL_KRS_DELAY;
constexpr VEL_FRACTION NO_GUARDBAND{0.0F};

// An array indexed by an enumeration, with checked access.
template <class ENUM, std::size_t SIZE, class T>
class ENUM_ARRAY {
public:
    // The conversion T(fill) carries one fill down through nested arrays:
    // BY_LPSP<BY_IO<STA_SAFE_TIME>>{0} builds an inner array from 0, whose two cells are built
    // from 0 in turn, and the outer array then copies that inner one into both its places.
    template <class FILL>
    explicit ENUM_ARRAY(const FILL& fill) : m_elements(make_filled(T(fill), std::make_index_sequence<SIZE>()))
    {}

    T& operator[](ENUM index) { return vel_at(m_elements, static_cast<std::size_t>(index)); }
    const T& operator[](ENUM index) const { return vel_at(m_elements, static_cast<std::size_t>(index)); }

private:
    template <std::size_t... INDEX>
    static std::array<T, SIZE> make_filled(const T& fill, std::index_sequence<INDEX...>)
    {
        // The pack only sets the number of copies: with SIZE 2 this expands to {fill, fill}. T
        // therefore needs no default constructor.
        return {(void(INDEX), fill)...};
    }

    std::array<T, SIZE> m_elements;
};

// END serves as the number of corners, so it must stay last and the corners before it must count
// up from 0.
template <class T>
using BY_CORNER = ENUM_ARRAY<VEL_CORNER_TYPE, static_cast<std::size_t>(VEL_CORNER_TYPE::END), T>;
template <class T>
using BY_LPSP = ENUM_ARRAY<VEL_LPSP_TYPE, 2, T>;
template <class T>
using BY_XCLK = ENUM_ARRAY<VEL_XCLK_TYPE, 2, T>;
template <class T>
using BY_IO = ENUM_ARRAY<VEL_IO_SUBDOMAIN_TYPE, 2, T>;

void print_lines(std::ostream& out, const std::string& label, STA_SAFE_TIME delay)
{
    vel_write_row(out, label, delay.is_set() ? std::to_string(delay.value()) : "--");
}

void print_lines(std::ostream& out, const std::string& label, VEL_FRACTION fraction)
{
    vel_write_row(out, label, fraction.to_string());
}

// Each level of nesting adds a tab and the name of its index to the label, until a cell reaches
// one of the two overloads above. A cell of abs_mult thus becomes one row of label, corner, path
// type, clock type and value. Those overloads must stay declared above this template, because its
// calls would not find them further down.
template <class ENUM, std::size_t SIZE, class T>
void print_lines(std::ostream& out, const std::string& label, const ENUM_ARRAY<ENUM, SIZE, T>& array)
{
    for (std::size_t i = 0; i < SIZE; ++i) {
        const auto index = static_cast<ENUM>(i);
        print_lines(out, label + '\t' + to_string(index), array[index]);
    }
}

// A template because both subdomain keys and domains are asked.
template <class KEY>
VEL_LPSP_TYPE get_lpsp(const KEY& key)
{
    return key.is_short_path() ? VEL_LPSP_TYPE::SP : VEL_LPSP_TYPE::LP;
}

// A clock transfer says itself whether it is I/O. Without a transfer, a net-delay key counts as
// I/O and any other key does not.
VEL_IO_SUBDOMAIN_TYPE get_io_type(const VEL_SUBDOMAIN_KEY& key)
{
    const VEL_CLOCK_TRANSFER_KEY* transfer = key.as_clock_transfer();
    const bool is_io = transfer ? transfer->is_io() : key.as<VEL_NET_DELAY_KEY>() != nullptr;
    return is_io ? VEL_IO_SUBDOMAIN_TYPE::IO_SUBDOMAIN : VEL_IO_SUBDOMAIN_TYPE::NON_IO_SUBDOMAIN;
}

// A key without a clock transfer counts as not crossing clocks, and so takes the NON_CROSS_CLK
// multiplier.
VEL_XCLK_TYPE get_xclk_type(const VEL_SUBDOMAIN_KEY& key)
{
    const VEL_CLOCK_TRANSFER_KEY* transfer = key.as_clock_transfer();
    return transfer && transfer->is_cross_clock() ? VEL_XCLK_TYPE::CROSS_CLK : VEL_XCLK_TYPE::NON_CROSS_CLK;
}

// Decides which subdomains keep their fractional margin while an override is set. It stores the
// utility's address without owning it, so the utility must outlive this object and the parameter
// set that holds it.
class VEL_RACAD_GB_OVERRIDE final : public VEL_RACAD_GB_OVERRIDE_SYS {
public:
    VEL_RACAD_GB_OVERRIDE(bool enabled, const RTM_UTILITY& utility) : m_enabled(enabled), m_utility(&utility) {}

    bool is_enabled() const override { return m_enabled; }

    // False means that get_frac_guardband gives zero. A disabled override answers false for every
    // key, and an enabled one does so for each key that is not a short path.
    bool allows_frac_guardband(const VEL_SUBDOMAIN_KEY& key) const
    {
        if (!m_enabled || !key.is_short_path()) {
            return false;
        }
        const VEL_CLOCK_TRANSFER_KEY* transfer = key.as_clock_transfer();
        // Cross-clock short paths keep their margin without the utility being asked.
        if (transfer && transfer->is_cross_clock()) {
            return true;
        }
        // Only one clock is involved here, so it is passed as both source and destination. A key
        // without a transfer passes a default-made index instead.
        const int clock_id = vel_to_int_or_minus_one(transfer ? transfer->m_src_clk : VEL_CLOCK_INDEX());
        return m_utility->needs_frac_guardband(clock_id, clock_id);
    }

private:
    bool m_enabled;
    const RTM_UTILITY* m_utility;
};

// Fractions are stored unchecked: a NaN is reported by the query that reads it.
class VEL_SLACK_GUARDBAND_PARAMS_IMPL final : public VEL_SLACK_GUARDBAND_PARAMS {
public:
    void set_abs_base(STA_SAFE_TIME target, VEL_LPSP_TYPE lpsp, VEL_IO_SUBDOMAIN_TYPE io) override
    {
        // Checked on the way in, because get_abs_guardband multiplies the stored base without
        // looking at it.
        VEL_CHECK(target != CDB_ILLEGAL_KRS_DELAY);
        abs_base[lpsp][io] = target;
    }

    void set_abs_mult(VEL_FRACTION target, VEL_CORNER_TYPE corner, VEL_LPSP_TYPE lpsp, VEL_XCLK_TYPE xclk) override
    {
        abs_mult[corner][lpsp][xclk] = target;
    }

    void set_frac_base(VEL_FRACTION target, VEL_LPSP_TYPE lpsp, VEL_IO_SUBDOMAIN_TYPE io) override
    {
        frac_base[lpsp][io] = target;
    }

    void set_frac_mult(VEL_FRACTION target, VEL_CORNER_TYPE corner, VEL_LPSP_TYPE lpsp) override
    {
        frac_mult[corner][lpsp] = target;
    }

    void set_relaxed_guardbanded_slack_relaxation_fractional_target(VEL_FRACTION target) override
    {
        relaxed_guardbanded_slack_relaxation_fractional_target = target;
    }

    void set_racad_gb_override(std::unique_ptr<VEL_RACAD_GB_OVERRIDE_SYS> gb_override) override
    {
        // The type is tested before ownership is given up. A null pointer or an override of
        // another class clears m_override, and the foreign object stays in gb_override, which
        // destroys it.
        const bool is_ours = dynamic_cast<VEL_RACAD_GB_OVERRIDE*>(gb_override.get()) != nullptr;
        m_override.reset(is_ours ? static_cast<VEL_RACAD_GB_OVERRIDE*>(gb_override.release()) : nullptr);
    }

    // Null if no override is in force. The pointer holds only until the next
    // set_racad_gb_override.
    const VEL_RACAD_GB_OVERRIDE_SYS* get_racad_gb_override() const override { return m_override.get(); }

    STA_SAFE_TIME get_abs_guardband(VEL_CORNER_TYPE corner, const VEL_SUBDOMAIN_VIEW& subdomain) const override
    {
        const VEL_SUBDOMAIN_KEY& key = subdomain.m_key;
        if (key.is_skew()) {
            return STA_SAFE_TIME(0);
        }
        // I/O selects the base and cross-clock selects the multiplier, independently of each
        // other: a base of 40 with a multiplier of 1.5 gives 60. The override is not consulted for
        // absolute margins.
        return abs_base[get_lpsp(key)][get_io_type(key)] * abs_mult[corner][get_lpsp(key)][get_xclk_type(key)];
    }

    VEL_FRACTION get_frac_guardband(VEL_CORNER_TYPE corner, const VEL_SUBDOMAIN_VIEW& subdomain) const override
    {
        const VEL_SUBDOMAIN_KEY& key = subdomain.m_key;
        if (key.is_skew() || (m_override && !m_override->allows_frac_guardband(key))) {
            return NO_GUARDBAND;
        }
        return get_fraction(corner, get_lpsp(key), get_io_type(key));
    }

    VEL_FRACTION get_domain_frac_guardband(VEL_CORNER_TYPE corner, const DOMAIN& domain) const override
    {
        // The mere presence of an override gives zero here, since allows_frac_guardband needs a
        // subdomain key and cannot be asked about a domain.
        if (domain.is_skew() || m_override) {
            return NO_GUARDBAND;
        }
        // A domain uses the non-I/O base, so a fraction set for IO_SUBDOMAIN reaches only the
        // subdomain query.
        return get_fraction(corner, get_lpsp(domain), VEL_IO_SUBDOMAIN_TYPE::NON_IO_SUBDOMAIN);
    }

    VEL_FRACTION get_relaxed_guardbanded_slack_relaxation_fractional_target() const override
    {
        return relaxed_guardbanded_slack_relaxation_fractional_target;
    }

    void print(std::ostream& out) const override
    {
        print_lines(out, "abs_base", abs_base);
        print_lines(out, "abs_mult", abs_mult);
        print_lines(out, "frac_base", frac_base);
        print_lines(out, "frac_mult", frac_mult);
        print_lines(out, "relaxed_guardbanded_slack_relaxation_fractional_target",
                    relaxed_guardbanded_slack_relaxation_fractional_target);
        out.flush();
    }

private:
    VEL_FRACTION get_fraction(VEL_CORNER_TYPE corner, VEL_LPSP_TYPE lpsp, VEL_IO_SUBDOMAIN_TYPE io) const
    {
        return frac_mult[corner][lpsp] * frac_base[lpsp][io];
    }

    // Bases start at 0 and multipliers at 1, so an unfilled set demands no margin, and a base set
    // alone counts in full at each corner: a fractional base of 0.1 gives 0.1 * 1.0 = 0.1.
    BY_LPSP<BY_IO<STA_SAFE_TIME>> abs_base{0};
    BY_CORNER<BY_LPSP<BY_XCLK<VEL_FRACTION>>> abs_mult{1.0F};
    BY_LPSP<BY_IO<VEL_FRACTION>> frac_base{0.0F};
    BY_CORNER<BY_LPSP<VEL_FRACTION>> frac_mult{1.0F};
    VEL_FRACTION relaxed_guardbanded_slack_relaxation_fractional_target{0.0F};
    std::unique_ptr<VEL_RACAD_GB_OVERRIDE> m_override;
};

} // namespace

const VEL_SLACK_GUARDBAND_PARAMS& VEL_SLACK_GUARDBAND_PARAMS::from(const VEL_SLACK_GUARDBAND_PARAMS_SYS* host_params)
{
    const auto* slack_guardband_params = dynamic_cast<const VEL_SLACK_GUARDBAND_PARAMS*>(host_params);
    // The cast gives null both for a null pointer and for a set of another class, so one check
    // covers both.
    VEL_CHECK(slack_guardband_params);
    return *slack_guardband_params;
}

std::unique_ptr<VEL_SLACK_GUARDBAND_PARAMS_SYS> VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance()
{
    return std::make_unique<VEL_SLACK_GUARDBAND_PARAMS_IMPL>();
}

std::unique_ptr<VEL_RACAD_GB_OVERRIDE_SYS> VEL_RACAD_GB_OVERRIDE_SYS::make_instance(bool enabled,
                                                                                    const RTM_UTILITY& utility)
{
    return std::make_unique<VEL_RACAD_GB_OVERRIDE>(enabled, utility);
}

// Out of line, so that the library exports them.
VEL_SLACK_GUARDBAND_PARAMS_SYS::VEL_SLACK_GUARDBAND_PARAMS_SYS() = default;
VEL_SLACK_GUARDBAND_PARAMS_SYS::VEL_SLACK_GUARDBAND_PARAMS_SYS(const VEL_SLACK_GUARDBAND_PARAMS_SYS&) = default;
VEL_SLACK_GUARDBAND_PARAMS_SYS&
VEL_SLACK_GUARDBAND_PARAMS_SYS::operator=(const VEL_SLACK_GUARDBAND_PARAMS_SYS&) = default;
VEL_SLACK_GUARDBAND_PARAMS_SYS::~VEL_SLACK_GUARDBAND_PARAMS_SYS() = default;

VEL_RACAD_GB_OVERRIDE_SYS::VEL_RACAD_GB_OVERRIDE_SYS() = default;
VEL_RACAD_GB_OVERRIDE_SYS::VEL_RACAD_GB_OVERRIDE_SYS(const VEL_RACAD_GB_OVERRIDE_SYS&) = default;
VEL_RACAD_GB_OVERRIDE_SYS& VEL_RACAD_GB_OVERRIDE_SYS::operator=(const VEL_RACAD_GB_OVERRIDE_SYS&) = default;
VEL_RACAD_GB_OVERRIDE_SYS::~VEL_RACAD_GB_OVERRIDE_SYS() = default;
