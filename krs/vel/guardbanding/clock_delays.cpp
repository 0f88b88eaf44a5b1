/*
 * Collects the clock arrival times of the nodes once, in parallel, and later reduces them for a
 * subdomain to the smallest and largest arrival at each end of its edges. The cache's constructor
 * has the host report arrivals to a callback, which keeps the latest late time and the earliest
 * early time for each node and clock. The gathering function only reads the cache, so the cache
 * must be complete before it is used.
 */
#include "guardbanding/clock_delays.h"

#include "vel_host/sta_clocks.h"
#include "vel_utils.h"

namespace {

STA_SAFE_TIME find_arrival(const VEL_NODE_CLOCK_DELAY_CACHE::ARRIVALS& arrivals, VEL_NODE_ID node,
                           VEL_CLOCK_INDEX clock)
{
    // An invalid clock is not looked up at all. Like a clock with no entry at the node, it gives
    // an unset time and not an error.
    const auto* entry = clock.is_valid() ? vel_find(arrivals[node], clock) : nullptr;
    return entry ? entry->second : STA_SAFE_TIME();
}

} // namespace

// Writes only to the elements of its own node.
class VEL_NODE_CLOCK_DELAY_CACHE::MY_CALLBACK final : public STA_CLOCK_ARRIVAL_TIME_CALLBACK_INTERFACE {
public:
    MY_CALLBACK(VEL_NODE_ID node, VEL_NODE_CLOCK_DELAY_CACHE& cache) : m_node_id(node), m_cache(cache) {}

    void on_arrival_time(int clock_id, STA_SAFE_TIME early, STA_SAFE_TIME late) const override
    {
        if (clock_id < 0) {
            return;
        }
        const VEL_CLOCK_INDEX clock = vel_to_clock_index(clock_id);
        // An illegal time is dropped before arrival_in is called, so it does not even create an
        // entry. If a clock is reported more than once for a node, late times of 90 and 120 leave
        // 120, and early times of 70 and 60 leave 60.
        if (late.is_strictly_legal()) {
            raise_to(arrival_in(m_cache.m_max_clock_arrival, clock), late);
        }
        if (early.is_strictly_legal()) {
            lower_to(arrival_in(m_cache.m_min_clock_arrival, clock), early);
        }
    }

private:
    STA_SAFE_TIME& arrival_in(ARRIVALS& arrivals, VEL_CLOCK_INDEX clock) const
    {
        return arrivals.edit(m_node_id).find_or_insert({clock, STA_SAFE_TIME()}).first->second;
    }

    VEL_NODE_ID m_node_id;
    VEL_NODE_CLOCK_DELAY_CACHE& m_cache;
};

template <VEL_NETLIST_MODE MODE>
VEL_NODE_CLOCK_DELAY_CACHE::VEL_NODE_CLOCK_DELAY_CACHE(const VEL_NETLIST<MODE>& netlist)
{
    VEL_PROFILE("VEL_NODE_CLOCK_DELAY_CACHE", VEL_STEP);
    const STA_TDC_CLOCK_INTERFACE clock_interface;
    // Both tables get their full size before the loop, so the threads only edit elements that
    // already exist.
    m_max_clock_arrival = ARRIVALS(netlist.get_num_nodes());
    m_min_clock_arrival = ARRIVALS(netlist.get_num_nodes());

    // In the order of the host's ids, in which its records and its analyser's tables lie in memory.
    const TDB_NETLIST& tdb_netlist = netlist.get_tdb_netlist();
    vel_parallel_for(VEL_POSITION::narrow(tdb_netlist.get_nodes().m_count), [&](VEL_POSITION id) {
        const TDB_NODE* tdb_node = tdb_get_node_record(tdb_netlist, static_cast<int>(id.value()));
        // A position may hold no record, and a record may have no node in this netlist. Both end
        // as an invalid id and are passed over.
        const VEL_NODE_ID node = tdb_node ? netlist.get_node_id(tdb_node->m_id) : VEL_NODE_ID();
        if (node.is_valid() && (tdb_node_has_any(tdb_node, TDB_END_POINT_FLAGS) ||
                                clock_interface.has_a_clock_thread_safe(tdb_node, nullptr))) {
            sta_iterate_over_clock_arrival_times(tdb_node, MY_CALLBACK(node, *this));
        }
    });
}

// The constructor is defined only in this source file, so each netlist mode that uses it needs an
// instantiation here.
template VEL_NODE_CLOCK_DELAY_CACHE::VEL_NODE_CLOCK_DELAY_CACHE(const VEL_SPEED_NETLIST&);
template VEL_NODE_CLOCK_DELAY_CACHE::VEL_NODE_CLOCK_DELAY_CACHE(const VEL_SPACE_NETLIST&);

template <VEL_NETLIST_MODE MODE>
VEL_CLOCK_DELAYS gather_subdomain_clock_delays(const VEL_NETLIST<MODE>& netlist, const VEL_SUBDOMAIN_VIEW& subdomain,
                                               VEL_LPSP_TYPE lpsp, const VEL_NODE_CLOCK_DELAY_CACHE& cache)
{
    const VEL_CLOCK_TRANSFER_KEY* transfer = subdomain.m_key.as_clock_transfer();
    if (!transfer) {
        return {};
    }
    const bool is_short_path = lpsp == VEL_LPSP_TYPE::SP;
    VEL_CHECK(is_short_path == subdomain.is_short_path());
    const auto edges = subdomain.get_range_entries_in_subdomain();
    VEL_CHECK_MSG(!edges.empty(), "begin_edge != end_edge");

    const auto& src_arrivals = is_short_path ? cache.get_early_arrivals() : cache.get_late_arrivals();
    const auto& dst_arrivals = is_short_path ? cache.get_late_arrivals() : cache.get_early_arrivals();
    const auto delays_at = [&](VEL_POSITION position) {
        const VEL_EDGE_ID edge = edges[position.value()].m_edge_id;
        return VEL_CLOCK_DELAYS(find_arrival(src_arrivals, netlist.get_src_node(edge), transfer->m_src_clk),
                                find_arrival(dst_arrivals, netlist.get_dst_node(edge), transfer->m_dst_clk));
    };
    const auto merged = [](VEL_CLOCK_DELAYS a, const VEL_CLOCK_DELAYS& b) {
        a.merge(b);
        return a;
    };
    // On a setup run, two edges with late source arrivals of 100 and 130 and early destination
    // arrivals of 90 and 80 give 100 to 130 for the source and 80 to 90 for the destination. The
    // maximum at the destination is thus the largest of the early arrivals, not a late one.
    const VEL_CLOCK_DELAYS delays = vel_parallel_reduce(subdomain.num_edges(), VEL_CLOCK_DELAYS(), delays_at, merged);
    delays.validate();
    return delays;
}

VEL_INSTANTIATE_PER_MODE(gather_subdomain_clock_delays);
