// The second stage of the slack ratios: the most negative plain ratio in each relaxation group of each domain.
#pragma once

#include "slack_ratios/group_minima.h"
#include "slack_ratios/simple_sr.h"

class VEL_MIN_NEG_SR {
public:
    VEL_MIN_NEG_SR(const VEL_SIMPLE_SR_COLLECTOR& collector, const VEL_DOMAINS& domains,
                   const VEL_RELAXATION_GROUPS& relax_groups);

    // At most 0. Some edge of the group must have a plain ratio in the domain.
    VEL_FRACTION get(VEL_DOMAIN_ID domain, VEL_RELAXATION_GROUP_ID group) const
    {
        return vel_get_group_minimum(m_minima, domain, group);
    }

private:
    VEL_GROUP_MINIMA<VEL_DOMAIN_ID, VEL_FRACTION> m_minima;
};
