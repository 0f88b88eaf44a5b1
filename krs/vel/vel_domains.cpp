/*
 * Sorts the subdomains of a timing run into domains and keeps the mapping in both directions. The
 * constructor reduces each subdomain's key to a domain key and collects the subdomains in a map,
 * so operator< alone decides which of them merge and how the domains are numbered. The reverse
 * table is then filled from the finished groups, and domain hashes are computed from the same
 * groups on request.
 */
#include "vel_domains.h"

#include "debug/hashes.h"
#include "vel_utils.h"

#include <map>

namespace {

template <class TEST>
bool test_fields(const DOMAIN::FIELDS& fields, const TEST& test, const char* blank_error = "Shouldn't get here.")
{
    const auto test_kind = [&]<class KIND>(const KIND& kind) -> bool {
        // Keeps the tests from being instantiated for the blank alternative, which has none of the
        // members they call.
        if constexpr (std::is_same_v<KIND, std::monostate>) {
            VEL_FAIL(blank_error);
        } else {
            return test(kind);
        }
    };
    return std::visit(test_kind, fields);
}

// Only the destination clock and two flag bits survive, so transfers that differ in anything else
// share a domain. Two transfers into clock 3 merge if their ASYNC and SHORT_PATH bits agree, and
// stay apart if just one has ASYNC set.
DOMAIN domain_of(const VEL_CLOCK_TRANSFER_KEY& transfer)
{
    constexpr std::uint8_t DOMAIN_FLAGS = VEL_CLOCK_TRANSFER_KEY::ASYNC | VEL_CLOCK_TRANSFER_KEY::SHORT_PATH;
    return DOMAIN(VEL_CLOCK_DOMAIN_KEY{transfer.m_dst_clk, static_cast<std::uint8_t>(transfer.m_flags & DOMAIN_FLAGS)});
}

DOMAIN domain_of(const auto& other_kind)
{
    return DOMAIN(other_kind);
}

} // namespace

bool DOMAIN::is_skew() const
{
    return test_fields(m_fields, [](const auto& kind) { return kind.is_skew(); });
}

bool DOMAIN::is_short_path() const
{
    return test_fields(m_fields, [](const auto& kind) { return kind.is_short_path(); });
}

bool operator<(const DOMAIN& a, const DOMAIN& b)
{
    // Kinds rank by their position in FIELDS, so reordering that variant would renumber the
    // domains. Past this test both keys hold the same kind, and std::get cannot throw.
    if (a.m_fields.index() != b.m_fields.index()) {
        return a.m_fields.index() < b.m_fields.index();
    }
    const auto is_before_b = [&]<class KIND>(const KIND& kind) { return kind < std::get<KIND>(b.m_fields); };
    return test_fields(a.m_fields, is_before_b, "Shouldn't get here");
}

DOMAIN make_domain_key(const VEL_SUBDOMAIN_KEY& key)
{
    return key.visit([](const auto& kind) { return domain_of(kind); });
}

VEL_DOMAINS::VEL_DOMAINS(const VEL_TIMING_RESULTS& timing_results)
{
    VEL_PROFILE("Constructor VEL_DOMAINS", VEL_STEP);
    const VEL_SUBDOMAIN_ID num_subdomains = timing_results.num_subdomains();
    std::map<DOMAIN, std::vector<VEL_SUBDOMAIN_ID>> groups;
    // Visiting the ids in ascending order is what leaves each group sorted.
    for (const VEL_SUBDOMAIN_ID subdomain : vel_ids_below(num_subdomains)) {
        groups[make_domain_key(timing_results.get_subdomain(subdomain).m_key)].push_back(subdomain);
    }

    m_domain_keys.container().reserve(groups.size());
    m_subdomains_per_domain.container().reserve(groups.size());
    // Both vectors grow in step and in key order, so a position in either is the domain's id.
    for (auto& [key, subdomains] : groups) {
        VEL_CHECK_MSG(!subdomains.empty(), "Created a domain out of no subdomain. How is it even possible?");
        m_domain_keys.push_back(key);
        m_subdomains_per_domain.push_back(std::move(subdomains));
    }
    build_domain_per_subdomain(num_subdomains);

    VEL_LOG("Final: %llu subdomains, %llu domains.", vel_llu(num_subdomains), vel_llu(num_domains()));
    VEL_LOG("Average domain has %.3f subdomains", static_cast<double>(num_subdomains.value()) / num_domains().value());
}

void VEL_DOMAINS::build_domain_per_subdomain(VEL_SUBDOMAIN_ID num_subdomains)
{
    m_domain_per_subdomain.resize(num_subdomains, VEL_DOMAIN_ID());
    for (const VEL_DOMAIN_ID domain : m_subdomains_per_domain.ids()) {
        for (const VEL_SUBDOMAIN_ID subdomain : m_subdomains_per_domain[domain]) {
            m_domain_per_subdomain.at(subdomain) = domain;
        }
    }
    // An id still invalid here would mean a subdomain that no group contains.
    for (const VEL_DOMAIN_ID idomain : m_domain_per_subdomain) {
        VEL_CHECK(idomain.is_valid());
    }
}

std::unique_ptr<VEL_DOMAIN_HASHES>
VEL_DOMAINS::generate_domain_hash_vec(const VEL_SUBDOMAIN_HASHES* subdomain_hash_vec) const
{
    if (!subdomain_hash_vec) {
        return nullptr;
    }
    VEL_PROFILE("VEL_DOMAINS::generate_domain_hash_vec", VEL_PHASE);
    auto hashes = std::make_unique<VEL_DOMAIN_HASHES>(num_domains());
    vel_parallel_for_tasks(num_domains(), [&](VEL_DOMAIN_ID domain) {
        (*hashes)[domain] = compute_domain_hash(m_subdomains_per_domain[domain], *subdomain_hash_vec);
    });
    return hashes;
}
