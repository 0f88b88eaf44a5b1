/*
 * Turns relaxed slack ratios into three criticalities for each edge. The ratios become raw
 * criticalities by edge and domain, from these come the flow ratios, and from both the node
 * weights; finalize then reduces the domains of an edge to their largest value. Each step reads
 * the results of those before it, so their order is fixed. The maps by domain live only within one
 * call, and are copied to the debug data, if that is wanted, before they are released.
 */
#include "vel_edge_criticalities.h"

#include "criticalities/node_weights.h"
#include "vel_debug.h"
#include "vel_utils.h"

namespace {

using CRIT_DEBUG = VEL_CRITICALITY_UNIFORM_DEBUG;

// Never 0, so that a node's sum of them can be divided by. Multiplied in this order because the cookies hash the bits.
VEL_FRACTION criticality_from_slack_ratio(VEL_FRACTION sr)
{
    // The products build x^3, x^7 and x^15. A ratio of 0 gives 1, 0.1 gives about 0.21, and 0.5
    // only about 0.00003, so criticality gathers on the edges closest to the worst slack.
    const float x = 1.0F - sr.value();
    const float x3 = x * x * x;
    const float x7 = x3 * x * x3;
    const VEL_FRACTION x15(x7 * x * x7);
    // The bounds matter at the ends: a ratio of 1 gives 0 and one above 1 a negative power, which
    // are both raised to the smallest positive value, while a ratio below 0 would give more than
    // 1.
    return min_if_set(max_if_set(x15, VEL_SMALLEST_POSITIVE), VEL_ONE);
}

VEL_EDGE_CRITS compute_raw_criticalities(const VEL_RELAXED_SR& slack_ratios, const VEL_DOMAINS& domains)
{
    VEL_PROFILE("compute_raw_criticalities", VEL_STEP);
    VEL_EDGE_CRITS raw_crits(slack_ratios.num_edges());
    vel_parallel_for(raw_crits.size(), [&](VEL_EDGE_ID edge) {
        const VEL_DOMAIN_FRACTIONS ratios = slack_ratios.get_ratios(edge);
        auto crits = raw_crits.edit(edge);
        // An upper bound, since the net-delay domains are skipped below.
        crits.reserve(ratios.size());
        for (const auto& [domain, sr] : ratios) {
            // The flows and node weights are computed from these maps, so a domain left out here
            // does not bring its ratios into them either.
            if (!domains.get_key(domain).is_net_delay()) {
                crits.append({domain, criticality_from_slack_ratio(sr)});
            }
        }
    });
    return raw_crits;
}

// Writes one column of the debug table, for edges or nodes depending on the type of id. Rows are
// keyed by the host's ids and by domain hashes instead of this run's own numbering. The debug
// object must have domain hashes, which the caller checks.
template <VEL_NETLIST_MODE MODE, class ID, class COLUMN>
void save_debug_column(const VEL_NETLIST<MODE>& netlist, const VEL_DOMAIN_FRACTION_MAPS<ID>& maps, COLUMN column,
                       VEL_DEBUG& debug)
{
    for (const ID id : vel_ids_below(maps.size())) {
        for (const auto& [domain, value] : maps[id]) {
            const VEL_DOMAIN_HASH hash = debug.get_domain_hashes()->at(domain);
            if constexpr (std::is_same_v<ID, VEL_EDGE_ID>) {
                debug.get_criticality_debug().set_edge_value(vel_host_id(netlist, id), hash, column, value);
            } else {
                debug.get_criticality_debug().set_node_value(vel_host_id(netlist, id), hash, column, value);
            }
        }
    }
}

template <VEL_NETLIST_MODE MODE>
void save_edge_domain_debug_data(const VEL_NETLIST<MODE>& netlist, const VEL_EDGE_CRITS& raw_crits,
                                 const VEL_CRIT_FLOW_RATIO_CALCULATOR& flows, VEL_DEBUG& debug)
{
    VEL_PROFILE("save_edge_domain_debug_data", VEL_STEP);
    save_debug_column(netlist, raw_crits, CRIT_DEBUG::RAW_CRIT, debug);
    save_debug_column(netlist, flows.flow_from_dst, CRIT_DEBUG::FLOW_FROM_DST, debug);
    save_debug_column(netlist, flows.flow_from_src, CRIT_DEBUG::FLOW_FROM_SRC, debug);
}

template <VEL_NETLIST_MODE MODE>
void save_node_domain_debug_data(const VEL_NETLIST<MODE>& netlist, const VEL_CRIT_NODE_WEIGHTS& weights,
                                 VEL_DEBUG& debug)
{
    VEL_PROFILE("save_node_domain_debug_data", VEL_STEP);
    save_debug_column(netlist, weights.node_weight_fwd, CRIT_DEBUG::NODE_WEIGHT_FWD, debug);
    save_debug_column(netlist, weights.node_weight_bwd, CRIT_DEBUG::NODE_WEIGHT_BWD, debug);
}

VEL_FRACTION largest_value(VEL_DOMAIN_FRACTIONS crits)
{
    // Starting from 0 instead of unset gives an edge without domains a valid result.
    VEL_FRACTION largest = VEL_ZERO;
    for (const auto& [domain, crit] : crits) {
        raise_to(largest, crit);
    }
    return largest;
}

VEL_FRACTION largest_share(VEL_DOMAIN_FRACTIONS weights, VEL_DOMAIN_FRACTIONS flows)
{
    VEL_FRACTION largest = VEL_ZERO;
    for (const auto& [domain, flow] : flows) {
        if (const VEL_DOMAIN_FRACTION* weight = vel_find(weights, domain)) {
            raise_to(largest, weight->second * flow);
        }
    }
    return largest;
}

template <VEL_NETLIST_MODE MODE>
std::unique_ptr<VEL_EDGE_CRITICALITIES> finalize(const VEL_NETLIST<MODE>& netlist, const VEL_EDGE_CRITS& raw_crits,
                                                 const VEL_CRIT_FLOW_RATIO_CALCULATOR& flows,
                                                 const VEL_CRIT_NODE_WEIGHTS& weights)
{
    VEL_PROFILE("finalize", VEL_STEP);
    auto result = std::make_unique<VEL_EDGE_CRITICALITIES>();
    // Returns a task instead of allocating at once, so that the three large vectors can be made in
    // parallel.
    const auto sized = [&](VEL_EDGE_FRACTIONS& crits) {
        return [&] { crits = vel_make_large_vec<VEL_FRACTION>(netlist.get_num_edges()); };
    };
    vel_parallel_invoke(sized(result->m_raw), sized(result->m_input), sized(result->m_output));

    vel_parallel_for(netlist.get_num_edges(), [&](VEL_EDGE_ID edge) {
        // A hole has no end nodes to look up, so its entries stay as they were allocated.
        if (netlist.has_edge(edge)) {
            result->m_raw[edge] = largest_value(raw_crits[edge]);
            // Each share pairs a node's weight with the flow at that same end: the backward weight
            // at the source, and the forward weight at the sink.
            result->m_input[edge] =
                largest_share(weights.node_weight_bwd[netlist.get_src_node(edge)], flows.flow_from_src[edge]);
            result->m_output[edge] =
                largest_share(weights.node_weight_fwd[netlist.get_dst_node(edge)], flows.flow_from_dst[edge]);
        }
    });
    return result;
}

template <class... MAPS>
void destruct_in_parallel(MAPS&... maps)
{
    VEL_PROFILE("Parallel Destruct", VEL_STEP);
    // Assigning an empty value drops a map's contents inside its own task, instead of one map
    // after another when the caller's scope ends.
    const auto release = [](auto& map) { return [&map] { map = {}; }; };
    vel_parallel_invoke(release(maps)...);
}

} // namespace

namespace VEL_SYS {

namespace {

template <VEL_NETLIST_MODE MODE>
std::unique_ptr<VEL_EDGE_CRITICALITIES>
compute_edge_criticalities(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS_BIDIR& partitions,
                           const VEL_RELAXED_SR& slack_ratios, const VEL_DOMAINS& domains)
{
    VEL_PROFILE("VEL_SYS::compute_edge_criticalities", VEL_PHASE);
    VEL_EDGE_CRITS raw_crits = compute_raw_criticalities(slack_ratios, domains);
    VEL_CRIT_FLOW_RATIO_CALCULATOR flows(netlist, raw_crits);
    VEL_CRIT_NODE_WEIGHTS weights = compute_node_weights(netlist, partitions, raw_crits, flows);

    // This has to come before the maps are emptied below. Without domain hashes there is no key to
    // store a value under.
    if (VEL_DEBUG* debug = vel_get_current_debug(); debug && debug->get_domain_hashes()) {
        save_edge_domain_debug_data(netlist, raw_crits, flows, *debug);
        save_node_domain_debug_data(netlist, weights, *debug);
    }

    std::unique_ptr result = finalize(netlist, raw_crits, flows, weights);
    destruct_in_parallel(raw_crits, flows.flow_from_dst, flows.flow_from_src, weights.node_weight_fwd,
                         weights.node_weight_bwd);
    return result;
}

} // namespace

} // namespace VEL_SYS

std::unique_ptr<VEL_EDGE_CRITICALITIES> compute_edge_criticalities_visit(const VEL_NETLIST_VARIANT& variant,
                                                                         const VEL_NETLIST_PARTITIONS_BIDIR& partitions,
                                                                         const VEL_RELAXED_SR& slack_ratios,
                                                                         const VEL_DOMAINS& domains)
{
    // Picks the netlist's mode once, so that everything below is compiled for a fixed mode.
    return vel_visit_netlist(variant, [&](const auto& netlist) {
        return VEL_SYS::compute_edge_criticalities(netlist, partitions, slack_ratios, domains);
    });
}
