/*
 * Finds the lowest valid plain ratio for each domain and relaxation group, by noting every edge's
 * entries in per-thread tables and then merging these into m_minima.
 */
#include "slack_ratios/min_neg_sr.h"

#include "vel_utils.h"

VEL_MIN_NEG_SR::VEL_MIN_NEG_SR(const VEL_SIMPLE_SR_COLLECTOR& collector, const VEL_DOMAINS& domains,
                               const VEL_RELAXATION_GROUPS& relax_groups)
{
    VEL_PROFILE("VEL_MIN_NEG_SR", VEL_STEP);
    const VEL_EDGE_ID num_edges = collector.num_edges();
    VEL_CHECK(num_edges == relax_groups.get_num_edges());

    const auto collect_edge = [&](VEL_EDGE_ID edge, auto& notes) {
        const VEL_RELAXATION_GROUP_ID group = relax_groups.get_group(edge);
        for (const VEL_SIMPLE_SR_ENTRY& entry : collector.get_entries(edge)) {
            // An entry has no plain ratio if all its subdomains in the domain got relative ones,
            // and an edge without a group has no minimum to lower.
            if (entry.m_sr.is_valid() && group.is_valid()) {
                notes.note(entry.m_domain, group, entry.m_sr);
            }
        }
    };
    VEL_THREAD_GROUP_MINIMA<VEL_DOMAIN_ID, VEL_FRACTION> thread_notes(domains.num_domains());
    {
        VEL_PROFILE("Collect", VEL_STEP);
        vel_parallel_for_with(thread_notes, num_edges, collect_edge);
    }
    VEL_PROFILE("Merge", VEL_STEP);
    if (!thread_notes.empty()) {
        m_minima = merge_thread_local_small_map_vecs(thread_notes);
    }
}
