// The first stage of the slack ratios: each guardbanded slack as a fraction of the time that its path had, so that fast
// and slow clocks can be compared.
//
// Where the required time says little about that (between clocks, at IOs, under a min/max constraint) a slack gets a
// relative ratio instead: its place between the worst slack in its relaxation group and the best that it could be.
#pragma once

#include "guardbanding/subdomain_info.h"
#include "vel_domains.h"
#include "vel_relaxation_groups.h"

// What every stage of the slack ratios reads.
struct VEL_SLACK_RATIO_INPUTS {
    const VEL_RELAXATION_GROUPS& m_relaxation_groups;
    const VEL_TIMING_RESULTS& m_timing_results;
    const VEL_DOMAINS& m_domains;
    const VEL_GUARDBAND_INFOS& m_guardband_infos;
    const VEL_SLACK_GUARDBAND_PARAMS& m_params;
    VEL_CORNER_TYPE m_corner;

    // Whether a ratio of 1 stands for the largest slack that an edge could have, rather than for its required time.
    bool m_use_max_possible_slack;
};

// Each is the minimum over those of the edge's subdomains in the domain that have such a ratio, and invalid if none
// has.
struct VEL_SIMPLE_SR_ENTRY {
    VEL_DOMAIN_ID m_domain;
    VEL_FRACTION m_sr;
    VEL_FRACTION m_max_possible_sr;
    VEL_FRACTION m_relative_sr;

    const VEL_DOMAIN_ID& key() const { return m_domain; }
};

// Default-skew subdomains get no ratios.
class VEL_SIMPLE_SR_COLLECTOR {
public:
    explicit VEL_SIMPLE_SR_COLLECTOR(const VEL_SLACK_RATIO_INPUTS& inputs);

    VEL_EDGE_ID num_edges() const { return m_entries.size(); }
    std::span<const VEL_SIMPLE_SR_ENTRY> get_entries(VEL_EDGE_ID edge) const { return m_entries[edge]; }

private:
    VEL_SMALL_MAP_VEC<VEL_DOMAIN_ID, VEL_SIMPLE_SR_ENTRY, 1, VEL_EDGE_ID> m_entries;
};

using VEL_DOMAIN_RATIOS = VEL_ID_VEC<VEL_DOMAIN_ID, VEL_FRACTION>;

// The best plain ratio that any subdomain of each domain could have; invalid for a domain without plain ratios.
VEL_DOMAIN_RATIOS compute_maximum_possible_domain_slack_ratios(const VEL_SLACK_RATIO_INPUTS& inputs);
