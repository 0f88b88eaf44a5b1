// The last stage of the slack ratios: one ratio in [0, 1] for each edge and domain.
//
// A plain ratio is stretched so that the worst in its relaxation group becomes 0 and its upper bound 1, and is then
// capped by the relative ratio. Last, each domain is stretched so that its smallest ratio, or its fractional guardband
// if that is smaller, becomes 0.
#pragma once

#include "slack_ratios/simple_sr.h"

// A fraction for each domain of each edge, or of each node.
template <class INDEX>
using VEL_DOMAIN_FRACTION_MAPS = VEL_SMALL_MAP_VEC<VEL_DOMAIN_ID, VEL_FRACTION, 1, INDEX>;
using VEL_DOMAIN_FRACTION = VEL_MAP_ENTRY<VEL_DOMAIN_ID, VEL_FRACTION>;
using VEL_DOMAIN_FRACTIONS = std::span<const VEL_DOMAIN_FRACTION>;

inline constexpr VEL_FRACTION VEL_ZERO{0.0F};
inline constexpr VEL_FRACTION VEL_ONE{1.0F};

// Subnormal, so the engine must never run with those flushed to zero.
inline constexpr VEL_FRACTION VEL_SMALLEST_POSITIVE{std::numeric_limits<float>::denorm_min()};

class VEL_RELAXED_SR {
public:
    template <VEL_NETLIST_MODE MODE>
    VEL_RELAXED_SR(const VEL_NETLIST<MODE>& netlist, const VEL_SIMPLE_SR_COLLECTOR& collector,
                   const VEL_SLACK_RATIO_INPUTS& inputs);

    VEL_EDGE_ID num_edges() const { return m_ratios.size(); }
    VEL_DOMAIN_FRACTIONS get_ratios(VEL_EDGE_ID edge) const { return m_ratios[edge]; }

private:
    struct BOUNDS;

    void relax_edge(VEL_EDGE_ID edge, const VEL_SIMPLE_SR_COLLECTOR& collector, const BOUNDS& bounds,
                    VEL_DOMAIN_RATIOS& thread_minima);
    void apply_fractional_gb(const VEL_SLACK_RATIO_INPUTS& inputs, VEL_DOMAIN_RATIOS min_sr_per_domain);

    VEL_DOMAIN_FRACTION_MAPS<VEL_EDGE_ID> m_ratios;
};
