/*
 * Walks the host's edges in parallel and turns the slacks that the analyser reports for them into
 * raw entries and subdomain metadata. The id range is cut into pieces, and each piece has its own
 * callback object. For one edge, `collect_edge` notes which edge is at hand and starts the
 * analyser's iteration, which calls back into `on_slack`; that filters the slack, builds its key
 * and hands both to `record`. The entry goes to the edge, while the metadata goes to a table that
 * belongs to the thread. Those tables are still separate when the collector is returned, so a
 * later step has to merge them.
 */
#include "timing_analysis/slack_callback.h"

#include "vel_utils.h"

namespace {

using HELPER = STA_SLACK_CALCULATOR_HELPER;

bool is_raw_slacks_cookie_on()
{
    VEL_RETURN_CACHED_SWITCH("vel_compute_sta_raw_slacks_cookie", true);
}

VEL_LPSP_TYPE get_lpsp(const HELPER& helper)
{
    return helper.is_long_path_analysis() ? VEL_LPSP_TYPE::LP : VEL_LPSP_TYPE::SP;
}

// How much shorter than the longest path of a max-skew assignment a path may be before it counts as too short.
STA_SAFE_TIME get_max_skew_allowance(const HELPER& helper)
{
    constexpr STA_SAFE_TIME MARGIN{1000};
    const STA_SAFE_TIME clock_uncertainty = helper.get_max_skew_clock_uncertainty();
    // A requirement of 3000 with an uncertainty of 200 allows 3000 - 200 - 1000 = 1800.
    const STA_SAFE_TIME user_requirement = helper.get_max_skew_user_requirement() - clock_uncertainty - MARGIN;
    VEL_CHECK(user_requirement.is_strictly_legal());
    // A requirement smaller than the two deductions would give a negative allowance: 900 - 200 -
    // 1000 = -300 becomes 0, so that a path as long as the longest is not called too short.
    return std::max(user_requirement, STA_SAFE_TIME(0));
}

// The analyser reports a path's length; this measures it against the assignment's longest path.
STA_SAFE_TIME adjust_max_skew_slack(STA_SAFE_TIME slack, const HELPER& helper)
{
    const bool is_long_path = helper.is_long_path_analysis();
    const STA_SAFE_TIME allowance = is_long_path ? STA_SAFE_TIME(0) : get_max_skew_allowance(helper);
    const STA_SAFE_TIME longest = helper.get_max_skew_max_arrival_time();
    // With a longest arrival of 5000, a long-path slack of -4000 becomes 1000. A short-path slack
    // of 3000 with an allowance of 1800 becomes 3000 + 1800 - 5000 = -200.
    const STA_SAFE_TIME adjustment = is_long_path ? longest : allowance - longest;
    VEL_CHECK(adjustment.is_strictly_legal());
    const STA_SAFE_TIME new_slack = slack + adjustment;
    VEL_CHECK(new_slack.is_strictly_legal());
    // A short path within the allowance gets 0 and no credit for the rest: 4000 + 1800 - 5000 =
    // 800 is cut to 0.
    return is_long_path ? new_slack : std::min(new_slack, STA_SAFE_TIME(0));
}

constexpr unsigned flag_if(bool condition, unsigned flag)
{
    return condition ? flag : 0;
}

VEL_CLOCK_TRANSFER_KEY make_clock_transfer_key(const HELPER& helper)
{
    using enum VEL_CLOCK_TRANSFER_KEY::FLAG;
    unsigned flags = flag_if(!helper.is_long_path_analysis(), SHORT_PATH);
    flags |= flag_if(helper.is_minmax_constraint(), MINMAX);
    flags |= flag_if(helper.src_is_io(), SRC_IS_IO);
    flags |= flag_if(helper.dst_is_io(), DST_IS_IO);
    flags |= flag_if(helper.is_async_path(), ASYNC);
    flags |= flag_if(helper.is_datapath_constraint(), DATAPATH);
    flags |= flag_if(helper.is_dst_clock_inverted(), DST_INVERTED);
    const VEL_CLOCK_INDEX dst_clk = vel_to_clock_index(helper.get_dst_clock_id());
    const VEL_CLOCK_INDEX src_clk = vel_to_clock_index(helper.get_src_clock_id());
    // The time is part of the key, so transfers between the same two clocks with different
    // latch-minus-launch times fall into different subdomains.
    const STA_SAFE_TIME result(helper.get_latch_minus_launch_time(true, false, TDB_BORROW_RF::WORST));
    VEL_CHECK(result.is_strictly_legal());
    // The seven flags add up to at most 127, so the cast to 8 bits loses nothing.
    return {result, src_clk, dst_clk, static_cast<std::uint8_t>(flags)};
}

// The CRPR credit stays unset here, because it depends on the edge's destination; `record` fills
// it in.
VEL_SUBDOMAIN_METADATA make_io_metadata(const HELPER& helper, const TDB_EDGE& tdb_edge)
{
    using enum VEL_SUBDOMAIN_METADATA::IO_FLAG;
    const HELPER::IO_ATTRIBUTES input = helper.get_input_io_attributes(tdb_edge);
    const HELPER::IO_ATTRIBUTES output = helper.get_output_io_attributes(tdb_edge);

    VEL_SUBDOMAIN_METADATA metadata;
    metadata.m_min_input_delay_outside_of_device = input.m_delay_outside_of_device;
    metadata.m_min_output_delay_outside_of_device = output.m_delay_outside_of_device;
    metadata.m_io_flags =
        static_cast<std::uint8_t>(flag_if(input.m_is_io, INPUT_IO) | flag_if(input.m_is_virtual, INPUT_VIRTUAL) |
                                  flag_if(output.m_is_io, OUTPUT_IO) | flag_if(output.m_is_virtual, OUTPUT_VIRTUAL));
    return metadata;
}

// Serves the edges of one piece of the loop, one after the other. It writes only to the entries of the edge at hand
// and to its own thread's table, so it takes no lock.
template <VEL_NETLIST_MODE MODE>
class VEL_SLACK_CALCULATOR_CALLBACK_INTERFACE final : public STA_SLACK_CALCULATOR_CALLBACK_BASE {
public:
    // The thread's table is looked up once, here, so the object must be used on the thread that
    // constructs it.
    VEL_SLACK_CALCULATOR_CALLBACK_INTERFACE(const VEL_NETLIST<MODE>& netlist, VEL_TIMING_RESULTS_COLLECTOR& collector)
        : m_netlist(&netlist), m_collector(&collector),
          m_thread_subdomain_table(&collector.m_thread_subdomain_tables.local())
    {}

    void collect_edge(const TDB_EDGE* tdb_edge, const STA_SLACK_CALCULATOR& slack_calculator)
    {
        // Both members must be set before the iteration starts, since `on_slack` is not told the
        // edge and reads them. A host edge without a counterpart in the netlist is passed over.
        m_tdb_edge = tdb_edge;
        m_tdb_edge_id = vel_find_edge(*m_netlist, tdb_edge);
        if (m_tdb_edge_id.is_valid()) {
            slack_calculator.iterate_over_node_or_edge_slacks(*this, *tdb_edge);
        }
    }

    // The engine's edge ids follow another order than the host's, so each edge's entries are a cache miss.
    void prefetch(int host_id) const
    {
        if (const VEL_EDGE_ID edge = m_netlist->get_edge_id(host_id); edge.is_valid()) {
            m_collector->m_raw_slack_entries.prefetch(edge);
        }
    }

    [[gnu::flatten]] void on_slack(const HELPER& helper) override
    {
        VEL_CHECK_MSG(m_tdb_edge_id.is_valid(), "iedge.is_valid()");
        const STA_SAFE_TIME slack = helper.compute_slack(TDB_DELAY_EDGE::WORST);
        // The analyser may report slacks of both analyses for an edge. Those of the other one are
        // dropped here, so a collector holds either long-path or short-path slacks.
        if (!slack.is_strictly_legal() || get_lpsp(helper) != m_collector->m_lpsp) {
            return;
        }
        // A max-skew slack that the collector does not accept leaves no trace, neither an entry
        // nor a subdomain.
        if (!helper.is_max_skew_constraint()) [[likely]] {
            record(make_clock_transfer_key(helper), slack, helper);
        } else if (m_collector->m_accept_max_skew_slacks) {
            const STA_SAFE_TIME adjusted_slack = adjust_max_skew_slack(slack, helper);
            const auto id = VEL_MAX_SKEW_ASSIGNMENT_ID::narrow(helper.get_max_skew_assignment_id());
            record(VEL_MAX_SKEW_KEY(id, get_lpsp(helper)), adjusted_slack, helper);
        }
    }

private:
    // A template over the kind of key, so that the tests of the kind are compiled out.
    template <class KIND>
    void record(const KIND& key, STA_SAFE_TIME slack, const HELPER& helper)
    {
        m_collector->add_raw_entry(m_tdb_edge_id, {key, slack, helper.m_helper_time});

        VEL_SUBDOMAIN_METADATA metadata = make_io_metadata(helper, *m_tdb_edge);
        // For an edge that ends elsewhere the credit stays unset, and the merge passes over it. A
        // subdomain therefore needs at least one edge into a keeper to pass the later validation.
        if (m_netlist->is_keeper_node(m_netlist->get_node_id(m_tdb_edge->m_dst_node_id))) {
            metadata.m_min_crpr_credit_across_all_transfers = helper.get_crpr_credit();
        }
        // The pointer is tested first because the initial key has no kind, and comparing it would
        // fail the check in `visit`.
        if (!m_last_metadata || m_last_key != key) {
            // The callback adds to the table only here and takes the new address in the same step,
            // so it does not go on using an address from before the table grew.
            m_last_metadata = &(*m_thread_subdomain_table)[key];
            m_last_key = key;
        }
        m_last_metadata->merge(metadata);
    }

    const VEL_NETLIST<MODE>* m_netlist;
    VEL_EDGE_ID m_tdb_edge_id;
    const TDB_EDGE* m_tdb_edge = nullptr;
    VEL_TIMING_RESULTS_COLLECTOR* m_collector;
    VEL_SUBDOMAIN_TABLE* m_thread_subdomain_table;

    // Neighbouring edges are mostly in one subdomain.
    VEL_SUBDOMAIN_KEY m_last_key;
    VEL_SUBDOMAIN_METADATA* m_last_metadata = nullptr;
};

} // namespace

template <VEL_NETLIST_MODE MODE>
std::unique_ptr<VEL_TIMING_RESULTS_COLLECTOR> vel_receive_sta_results(const VEL_NETLIST<MODE>& netlist,
                                                                      const STA_SLACK_CALCULATOR& slack_calculator,
                                                                      VEL_LPSP_TYPE lpsp, bool accept_max_skew_slacks)
{
    VEL_PROFILE("vel_receive_sta_results", VEL_STEP);
    const VEL_EDGE_ID num_edges = netlist.get_num_edges();
    auto collector = std::make_unique<VEL_TIMING_RESULTS_COLLECTOR>(lpsp, accept_max_skew_slacks, num_edges);

    // In the order of the host's ids, in which its records and its analyser's tables lie in memory.
    constexpr std::size_t LOOKAHEAD = 16;
    const TDB_NETLIST& tdb_netlist = netlist.get_tdb_netlist();
    const auto host_ids = vel_ids_below(VEL_POSITION::narrow(tdb_netlist.get_edges().m_count), VEL_LIGHT_GRAIN);
    vel_parallel_for_pieces(host_ids, [&](const VEL_ID_RANGE<VEL_POSITION>& piece) {
        // One object serves the whole piece, so the shortcut for a repeated key carries over from
        // edge to edge.
        VEL_SLACK_CALCULATOR_CALLBACK_INTERFACE<MODE> callback(netlist, *collector);
        for (const VEL_POSITION id : piece) {
            // The last 16 ids have nothing left to fetch ahead: of 100 edges, id 83 prefetches 99,
            // and id 84 would reach 100, which is past the end.
            if (const std::size_t ahead = id.value() + LOOKAHEAD;
                ahead < std::size_t(tdb_netlist.get_edges().m_count)) {
                callback.prefetch(static_cast<int>(ahead));
            }
            callback.collect_edge(tdb_get_edge_record(tdb_netlist, static_cast<int>(id.value())), slack_calculator);
        }
    });

    if (is_raw_slacks_cookie_on()) {
        VEL_LOG("STA raw slacks cookie is %u", collector->generate_cookie());
    }
    return collector;
}

VEL_INSTANTIATE_PER_MODE(vel_receive_sta_results);
