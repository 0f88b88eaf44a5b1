#include "vel_metastability.h"

#include "vel_host/tdc_accessories.h"
#include "vel_utils.h"
#include "ztl_hash_lite_sys.h"

#include <boost/container/small_vector.hpp>

#include <queue>

namespace {

using SYNCH_CHAIN_VIEW = boost::container::small_vector<VEL_NODE_ID, 4>;

std::vector<const STA_TDC_SYNCHRONIZER_CHAIN*> identify_chains(const STA_SYNCH_CHAIN_FINDER& finder)
{
    VEL_PROFILE("Identify", VEL_STEP);
    std::vector<const STA_TDC_SYNCHRONIZER_CHAIN*> chains;
    for (const STA_TDC_SYNCHRONIZER_CHAIN& chain : finder.m_chains) {
        const STA_SYNCH_CHAIN_TYPE type = chain.get_chain_type(e_STA_SYNCH_CHAIN_CONDITIONS::AS_CONSTRAINED);
        if (type != STA_SYNCH_CHAIN_TYPE::NOT_A_SYNCHRONIZER && chain.m_is_usable) {
            chains.push_back(&chain);
        }
    }
    VEL_LOG("Identified %llu synch chains", vel_llu(VEL_POSITION::narrow(chains.size())));
    return chains;
}

template <VEL_NETLIST_MODE MODE>
std::vector<SYNCH_CHAIN_VIEW> make_views(const VEL_NETLIST<MODE>& netlist,
                                         const std::vector<const STA_TDC_SYNCHRONIZER_CHAIN*>& chains)
{
    VEL_PROFILE("Cache", VEL_STEP);
    std::vector<SYNCH_CHAIN_VIEW> views;
    for (const STA_TDC_SYNCHRONIZER_CHAIN* chain : chains) {
        SYNCH_CHAIN_VIEW& view = views.emplace_back();
        for (const TDB_NODE* tdb_node : chain->m_registers | std::views::take(std::max(chain->m_length, 0))) {
            const VEL_NODE_ID node = tdb_node ? netlist.get_node_id(tdb_node->m_id) : VEL_NODE_ID();
            if (node.is_valid()) {
                view.push_back(node);
            }
        }
    }
    return views;
}

// Sorted, because one chain's adjustment can change the next one's, and the host's order means nothing.
template <VEL_NETLIST_MODE MODE>
std::vector<SYNCH_CHAIN_VIEW> SYNCH_CHAIN_CACHE_BUILDER(const VEL_NETLIST<MODE>& netlist,
                                                        const STA_SYNCH_CHAIN_FINDER& finder)
{
    VEL_PROFILE("SYNCH_CHAIN_CACHE_BUILDER", VEL_STEP);
    std::vector<SYNCH_CHAIN_VIEW> views = make_views(netlist, identify_chains(finder));
    VEL_PROFILE("Sort", VEL_STEP);
    vel_parallel_sort(views);
    return views;
}

STA_SAFE_TIME compute_worst_negative_slack_in_subdomain(const VEL_TIMING_RESULTS& results, VEL_SUBDOMAIN_ID id)
{
    VEL_PROFILE("VEL Metastability - compute_worst_negative_slack_in_subdomain", VEL_STEP);
    const VEL_SUBDOMAIN_VIEW subdomain = results.get_subdomain(id);
    const auto edge_range = subdomain.get_range_entries_in_subdomain();
    VEL_CHECK(!edge_range.empty());
    const auto slack_at = [&](VEL_POSITION position) {
        const STA_SAFE_TIME edge_slack = results.find_slack(edge_range[position.value()].m_edge_id, id);
        VEL_CHECK(edge_slack.is_strictly_legal());
        return edge_slack;
    };
    return vel_parallel_reduce(subdomain.num_edges(), STA_SAFE_TIME(0), slack_at, min_if_set);
}

// Each subdomain's worst negative slack as it was when a chain first needed it.
class worst_neg_slack_store {
public:
    explicit worst_neg_slack_store(const VEL_TIMING_RESULTS& results)
        : m_results(results), m_cache(results.num_subdomains())
    {}

    STA_SAFE_TIME get(VEL_SUBDOMAIN_ID isub)
    {
        VEL_CHECK(isub < m_cache.size());
        if (!m_cache[isub].is_strictly_legal()) {
            m_cache[isub] = compute_worst_negative_slack_in_subdomain(m_results, isub);
        }
        VEL_CHECK(m_cache[isub].is_strictly_legal());
        return m_cache[isub];
    }

private:
    const VEL_TIMING_RESULTS& m_results;
    VEL_ID_VEC<VEL_SUBDOMAIN_ID, STA_SAFE_TIME> m_cache;
};

// Truncated toward zero after the half is added, so a negative time does not round to nearest.
STA_SAFE_TIME share_of_required_time(STA_SAFE_TIME required_time)
{
    constexpr float SHARE = 0.19F;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return STA_SAFE_TIME(static_cast<std::int32_t>(static_cast<float>(required_time.value()) * SHARE + 0.5F));
}

// Moves `slack` down by as much as `from` lies above `to`, and returns whether that is anything.
bool lower_by_gap(STA_SAFE_TIME& slack, STA_SAFE_TIME from, STA_SAFE_TIME to)
{
    const STA_SAFE_TIME gap = to - from;
    const bool is_lowered = to < from && gap.is_set() && gap < 0;
    if (is_lowered) {
        slack = slack + gap;
    }
    return is_lowered;
}

// The adjustment for one chain, which concerns only the subdomains found on its first register's fanout.
template <VEL_NETLIST_MODE MODE>
class CHAIN_ADJUSTER {
public:
    CHAIN_ADJUSTER(VEL_TIMING_RESULTS& results, const VEL_NETLIST<MODE>& netlist, worst_neg_slack_store& store,
                   VEL_NODE_ID first_register)
        : m_results(results), m_netlist(netlist), m_store(store)
    {
        for (const VEL_EDGE_ID edge : netlist.get_fanout_edges(first_register)) {
            for (const VEL_SLACK_ENTRY& entry : results.get_slack_entries(edge)) {
                m_subdomains[entry.m_subdomain];
            }
        }
    }

    // Only along edges that were lowered. Slacks only fall, so every order ends with the same ones. No slack that
    // leaves a node is below the one that lowered it, so taking the worst first lowers a node once, however many
    // paths meet there. That also ends the walk on a cycle without a keeper.
    void adjust_behind(VEL_NODE_ID chain_register)
    {
        for (const VEL_EDGE_ID edge : m_netlist.get_fanout_edges(chain_register)) {
            bool is_lowered = false;
            for (VEL_SLACK_ENTRY& entry : m_results.edit_slack_entries(edge)) {
                is_lowered |= m_subdomains.contains(entry.m_subdomain) && cap_at_target(entry);
            }
            if (is_lowered) {
                hand_to_sink(edge);
            }
        }
        while (!m_arrivals.empty()) {
            const ARRIVAL worst = m_arrivals.top();
            m_arrivals.pop();
            if (worst.m_slack == least_slack_into(worst.m_node, worst.m_subdomain)) {
                carry_forward(worst);
            }
        }
    }

private:
    // The slack of a lowered edge in one subdomain, on its way into the edge's sink.
    struct ARRIVAL {
        STA_SAFE_TIME m_slack;
        VEL_NODE_ID m_node;
        VEL_SUBDOMAIN_ID m_subdomain;

        auto operator<=>(const ARRIVAL&) const = default;
    };

    STA_SAFE_TIME& least_slack_into(VEL_NODE_ID node, VEL_SUBDOMAIN_ID subdomain)
    {
        return m_least_slacks[node].find_or_insert({subdomain, STA_SAFE_TIME()}).first->second;
    }

    // All of the chain's subdomains go on, not only those in which the edge was lowered.
    void hand_to_sink(VEL_EDGE_ID lowered_edge)
    {
        const VEL_NODE_ID node = m_netlist.get_dst_node(lowered_edge);
        if (m_netlist.is_keeper_node(node)) {
            return;
        }
        for (const VEL_SLACK_ENTRY& entry : m_results.get_slack_entries(lowered_edge)) {
            if (!m_subdomains.contains(entry.m_subdomain) || !entry.m_slack.is_strictly_legal()) {
                continue;
            }
            if (STA_SAFE_TIME& least = least_slack_into(node, entry.m_subdomain);
                !least.is_set() || entry.m_slack < least) {
                least = entry.m_slack;
                m_arrivals.push({least, node, entry.m_subdomain});
            }
        }
    }

    bool cap_at_target(VEL_SLACK_ENTRY& entry)
    {
        const VEL_SUBDOMAIN_VIEW subdomain = m_results.get_subdomain(entry.m_subdomain);
        VEL_CHECK(!subdomain.is_short_path());
        const VEL_CLOCK_TRANSFER_KEY* transfer = subdomain.m_key.as_clock_transfer();
        if (!transfer || !transfer->m_src_clk.is_valid()) {
            return false;
        }
        const STA_SAFE_TIME required_time = transfer->get_required_time();
        VEL_CHECK(required_time.is_strictly_legal());
        const STA_SAFE_TIME raw_slack = entry.m_slack;
        VEL_CHECK(raw_slack.is_strictly_legal());
        const STA_SAFE_TIME subdomain_worst_neg_slack = m_store.get(entry.m_subdomain);
        VEL_CHECK(subdomain_worst_neg_slack.is_strictly_legal());

        const STA_SAFE_TIME target = std::max(share_of_required_time(required_time), subdomain_worst_neg_slack);
        return lower_by_gap(entry.m_slack, raw_slack, target);
    }

    // The edges out of the node move down together, until the worst is as bad as the edge into it.
    void carry_forward(const ARRIVAL& arrival)
    {
        STA_SAFE_TIME worst_out;
        for (const VEL_EDGE_ID edge : m_netlist.get_fanout_edges(arrival.m_node)) {
            lower_to(worst_out, m_results.find_slack(edge, arrival.m_subdomain));
        }
        for (const VEL_EDGE_ID edge : m_netlist.get_fanout_edges(arrival.m_node)) {
            VEL_SLACK_ENTRY* entry = vel_find(m_results.edit_slack_entries(edge), arrival.m_subdomain);
            if (entry && lower_by_gap(entry->m_slack, worst_out, arrival.m_slack)) {
                hand_to_sink(edge);
            }
        }
    }

    VEL_TIMING_RESULTS& m_results;
    const VEL_NETLIST<MODE>& m_netlist;
    worst_neg_slack_store& m_store;
    ZTL_HASH_LITE<VEL_SUBDOMAIN_ID, ZTL_NO_VALUE> m_subdomains;
    ZTL_HASH_LITE<VEL_NODE_ID, VEL_SMALL_MAP<VEL_SUBDOMAIN_ID, STA_SAFE_TIME>> m_least_slacks;
    std::priority_queue<ARRIVAL, std::vector<ARRIVAL>, std::greater<>> m_arrivals;
};

template <VEL_NETLIST_MODE MODE>
void process_synch_chain(VEL_TIMING_RESULTS& results, const VEL_NETLIST<MODE>& netlist, const SYNCH_CHAIN_VIEW& chain,
                         worst_neg_slack_store& store)
{
    if (chain.empty()) {
        return;
    }
    CHAIN_ADJUSTER adjuster(results, netlist, store, chain.front());
    for (const VEL_NODE_ID chain_register : chain) {
        adjuster.adjust_behind(chain_register);
    }
}

} // namespace

template <VEL_NETLIST_MODE MODE>
void vel_run_metastability_analysis(VEL_TIMING_RESULTS& timing_results, const VEL_NETLIST<MODE>& netlist)
{
    VEL_PROFILE("vel_run_metastability_analysis", VEL_PHASE);
    const TDC_ACCESSORIES* tdc_accessories = tdc_get_accessories();
    VEL_CHECK(tdc_accessories);
    const STA_SYNCH_CHAIN_FINDER* finder = tdc_accessories->get_synch_chain_finder();
    if (!finder) {
        VEL_LOG("Skipping metastability optimization due to uninitialized synch chain finder");
        return;
    }
    VEL_LOG("Performing metastability optimization!");

    const std::vector<SYNCH_CHAIN_VIEW> chains = SYNCH_CHAIN_CACHE_BUILDER(netlist, *finder);
    worst_neg_slack_store store(timing_results);
    VEL_PROFILE("process_all_synch_chains", VEL_STEP);
    for (const SYNCH_CHAIN_VIEW& chain : chains) {
        process_synch_chain(timing_results, netlist, chain, store);
    }
}

VEL_INSTANTIATE_PER_MODE(vel_run_metastability_analysis);
