/*
 * Computes slack ratios in two stages. The first builds the ratios by edge and domain for
 * whichever netlist mode the variant holds. The second folds them into one ratio for each edge and
 * finds the worst of all in the same parallel pass, after which tightening may rescale them.
 */
#include "vel_slack_ratios.h"

#include "vel_utils.h"

namespace VEL_SYS {

namespace {

template <VEL_NETLIST_MODE MODE>
std::unique_ptr<VEL_RELAXED_SR> compute_slack_ratios(const VEL_NETLIST<MODE>& netlist,
                                                     const VEL_SLACK_RATIO_INPUTS& inputs)
{
    VEL_PROFILE("VEL_SYS::compute_slack_ratios", VEL_PHASE);
    VEL_LOG("corner: %s", to_string(inputs.m_corner).c_str());
    VEL_LOG("use_max_possible_slack_for_sr_computation: %s", vel_bool_text(inputs.m_use_max_possible_slack));
    return std::make_unique<VEL_RELAXED_SR>(netlist, VEL_SIMPLE_SR_COLLECTOR(inputs), inputs);
}

} // namespace

} // namespace VEL_SYS

namespace {

VEL_FRACTION compute_final_edge_sr(VEL_DOMAIN_FRACTIONS ratios)
{
    VEL_FRACTION smallest;
    for (const auto& [domain, ratio] : ratios) {
        lower_to(smallest, ratio);
    }
    return smallest;
}

VEL_FRACTION tighten_edge_sr(VEL_FRACTION ratio, VEL_FRACTION worst)
{
    // Maps worst to 0, keeps 1 at 1 and clamps the rest: with worst 0.2, a ratio of 0.6 becomes
    // (0.6 - 0.2) / 0.8 = 0.5. The caller must ensure that worst is below 1. An invalid ratio
    // passes through unchanged.
    return ratio.is_valid() ? max_if_set(min_if_set((ratio - worst) / (VEL_ONE - worst), VEL_ONE), VEL_ZERO) : ratio;
}

} // namespace

std::unique_ptr<VEL_RELAXED_SR> compute_slack_ratios_visit(const VEL_NETLIST_VARIANT& variant,
                                                           const VEL_SLACK_RATIO_INPUTS& inputs)
{
    return vel_visit_netlist(variant,
                             [&](const auto& netlist) { return VEL_SYS::compute_slack_ratios(netlist, inputs); });
}

VEL_FINAL_SLACK_RATIOS compute_final_slack_ratios(const VEL_RELAXED_SR& relaxed_sr, bool enable_slack_ratio_tightening)
{
    VEL_PROFILE("compute_final_slack_ratios", VEL_PHASE);
    VEL_LOG("enable_slack_ratio_tightening: %s", vel_bool_text(enable_slack_ratio_tightening));

    VEL_EDGE_FRACTIONS ratios = vel_make_large_vec<VEL_FRACTION>(relaxed_sr.num_edges());
    const auto store_ratio = [&](VEL_EDGE_ID edge) {
        // Stores the ratio and hands it to the reduction at once, so each edge is computed only
        // once.
        return ratios[edge] = compute_final_edge_sr(relaxed_sr.get_ratios(edge));
    };
    const VEL_FRACTION worst = vel_parallel_reduce(ratios.size(), VEL_FRACTION(), store_ratio, min_if_set);
    if (!enable_slack_ratio_tightening) {
        return {std::move(ratios), worst};
    }
    // Skipped if no edge has a ratio, or if the divisor VEL_ONE - worst would not be positive.
    if (worst.is_valid() && worst < VEL_ONE) {
        vel_parallel_for(ratios.size(), [&](VEL_EDGE_ID edge) { ratios[edge] = tighten_edge_sr(ratios[edge], worst); });
    }
    return {std::move(ratios), VEL_ZERO};
}
