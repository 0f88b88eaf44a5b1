// A domain is a group of subdomains that the optimiser treats as one objective: all synchronous (or all asynchronous)
// transfers into one clock together, and every other subdomain by itself.
#pragma once

#include "timing_analysis/timing_results.h"
#include "vel_debug_sys.h"

#include <memory>
#include <variant>
#include <vector>

struct VEL_CLOCK_DOMAIN_KEY {
    VEL_CLOCK_INDEX m_dst_clk;
    std::uint8_t m_flags = 0; // ASYNC and SHORT_PATH of the transfers' flags.

    bool is_short_path() const { return (m_flags & VEL_CLOCK_TRANSFER_KEY::SHORT_PATH) != 0; }
    static bool is_skew() { return false; }
    auto sort_fields() const { return std::tuple(m_dst_clk.value_or_invalid(), m_flags); }
};

// The key of a domain. A default-constructed one is blank, and cannot be used.
class DOMAIN {
public:
    using FIELDS =
        std::variant<std::monostate, VEL_CLOCK_DOMAIN_KEY, VEL_MAX_SKEW_KEY, VEL_NET_DELAY_KEY, VEL_DEFAULT_SKEW_KEY>;

    DOMAIN() = default;
    explicit DOMAIN(FIELDS fields) : m_fields(fields) {}

    bool is_clock() const { return is<VEL_CLOCK_DOMAIN_KEY>(); }
    bool is_net_delay() const { return is<VEL_NET_DELAY_KEY>(); }
    bool is_default_skew() const { return is<VEL_DEFAULT_SKEW_KEY>(); }
    bool is_skew() const;
    bool is_short_path() const;

    friend bool operator<(const DOMAIN& a, const DOMAIN& b);

private:
    template <class KIND>
    bool is() const
    {
        VEL_CHECK_MSG(!std::holds_alternative<std::monostate>(m_fields), "Shouldn't get here.");
        return std::holds_alternative<KIND>(m_fields);
    }

    FIELDS m_fields;
};

DOMAIN make_domain_key(const VEL_SUBDOMAIN_KEY& key);

// Domains are numbered in the order of their keys, so the clock domains come first.
class VEL_DOMAINS {
public:
    explicit VEL_DOMAINS(const VEL_TIMING_RESULTS& timing_results);

    VEL_DOMAIN_ID num_domains() const { return m_domain_keys.size(); }
    const DOMAIN& get_key(VEL_DOMAIN_ID domain) const { return m_domain_keys.at(domain); }
    VEL_DOMAIN_ID get_domain(VEL_SUBDOMAIN_ID subdomain) const { return m_domain_per_subdomain.at(subdomain); }

    // Ascending, and never empty.
    std::span<const VEL_SUBDOMAIN_ID> get_subdomains(VEL_DOMAIN_ID domain) const
    {
        return m_subdomains_per_domain.at(domain);
    }

    // Null for null.
    std::unique_ptr<VEL_DOMAIN_HASHES> generate_domain_hash_vec(const VEL_SUBDOMAIN_HASHES* subdomain_hash_vec) const;

private:
    void build_domain_per_subdomain(VEL_SUBDOMAIN_ID num_subdomains);

    VEL_ID_VEC<VEL_DOMAIN_ID, std::vector<VEL_SUBDOMAIN_ID>> m_subdomains_per_domain;
    VEL_ID_VEC<VEL_SUBDOMAIN_ID, VEL_DOMAIN_ID> m_domain_per_subdomain;
    VEL_ID_VEC<VEL_DOMAIN_ID, DOMAIN> m_domain_keys;
};
