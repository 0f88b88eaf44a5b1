// The outcome of one timing analysis, which every later phase reads: each edge's slack in each of its subdomains, and
// a record for each subdomain.
#pragma once

#include "timing_analysis/subdomain_key.h"
#include "timing_analysis/subdomain_metadata.h"
#include "vel_small_vector_sys.h"

#include <memory>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

class VEL_TIMING_RESULTS_COLLECTOR;

struct VEL_SLACK_ENTRY {
    VEL_SUBDOMAIN_ID m_subdomain;
    STA_SAFE_TIME m_slack;
    STA_SAFE_TIME m_helper_time;

    const VEL_SUBDOMAIN_ID& key() const { return m_subdomain; }
};

// The entries of one edge, by ascending subdomain.
using VEL_SLACK_ENTRIES = std::span<const VEL_SLACK_ENTRY>;

struct VEL_SUBDOMAIN_EDGE_ENTRY_VIEW {
    explicit VEL_SUBDOMAIN_EDGE_ENTRY_VIEW(VEL_EDGE_ID edge) : m_edge_id(edge) { VEL_CHECK(m_edge_id.is_valid()); }

    VEL_EDGE_ID m_edge_id;
};

struct VEL_SUBDOMAIN_VIEW {
    const VEL_SUBDOMAIN_KEY& m_key;
    const VEL_SUBDOMAIN_METADATA& m_metadata;
    VEL_SUBDOMAIN_ID m_id;

    bool is_short_path() const { return m_key.is_short_path(); }

    // With random access, so that a parallel loop over the positions below `num_edges` can index it.
    auto get_range_entries_in_subdomain() const
    {
        return std::span(m_metadata.m_edge_list) |
               std::views::transform([](VEL_EDGE_ID edge) { return VEL_SUBDOMAIN_EDGE_ENTRY_VIEW(edge); });
    }

    VEL_POSITION num_edges() const { return VEL_POSITION::narrow(m_metadata.m_edge_list.size()); }
};

// What the host's settings have to say about the timing results.
struct VEL_TIMING_POLICY {
    bool m_hold_io_only = false;             // Keep only the hold subdomains that have a real IO end.
    bool m_adjust_for_metastability = false; // Has no effect on a hold run.
};

class VEL_TIMING_RESULTS {
public:
    // Consumes the collector, and frees it as early as it can.
    template <VEL_NETLIST_MODE MODE>
    VEL_TIMING_RESULTS(std::unique_ptr<VEL_TIMING_RESULTS_COLLECTOR>& temp_data, const VEL_NETLIST<MODE>& netlist,
                       VEL_LPSP_TYPE lpsp, const VEL_TIMING_POLICY& policy);

    VEL_EDGE_ID num_edges() const { return m_slack_entries.size(); }
    VEL_SUBDOMAIN_ID num_subdomains() const { return VEL_SUBDOMAIN_ID::narrow(m_subdomains.size()); }

    VEL_SLACK_ENTRIES get_slack_entries(VEL_EDGE_ID edge) const { return m_slack_entries[edge]; }

    // Unset if the edge is not in the subdomain.
    STA_SAFE_TIME find_slack(VEL_EDGE_ID edge, VEL_SUBDOMAIN_ID subdomain) const
    {
        const VEL_SLACK_ENTRY* entry = vel_find(m_slack_entries[edge], subdomain);
        return entry ? entry->m_slack : STA_SAFE_TIME();
    }

    VEL_SUBDOMAIN_VIEW get_subdomain(VEL_SUBDOMAIN_ID subdomain) const
    {
        const auto& [key, metadata] = m_subdomains[checked(subdomain)];
        return {key, metadata, subdomain};
    }

    // For the steps of the construction. Everyone else gets the results as const.
    std::span<VEL_SLACK_ENTRY> edit_slack_entries(VEL_EDGE_ID edge) { return m_slack_entries.edit(edge).entries(); }
    VEL_SUBDOMAIN_METADATA& edit_metadata(VEL_SUBDOMAIN_ID subdomain)
    {
        return m_subdomains[checked(subdomain)].second;
    }

private:
    std::size_t checked(VEL_SUBDOMAIN_ID subdomain) const
    {
        const std::size_t n = subdomain.value();
        VEL_CHECK(n < m_subdomains.size());
        return n;
    }

    void finalize_subdomains(VEL_TIMING_RESULTS_COLLECTOR& collector, const VEL_TIMING_POLICY& policy);
    void index_slack_entries(VEL_TIMING_RESULTS_COLLECTOR& collector);

    VEL_SMALL_MAP_VEC<VEL_SUBDOMAIN_ID, VEL_SLACK_ENTRY, 1, VEL_EDGE_ID> m_slack_entries;
    std::vector<std::pair<VEL_SUBDOMAIN_KEY, VEL_SUBDOMAIN_METADATA>> m_subdomains; // Sorted by key.
};
