/*
 * Gives equal transfers one shared number and turns the collected transfers into reports. Numbers
 * run upward from the first number in the order of first meeting, and append_reports() keeps that
 * order, so they serve as indexes if the vector already holds that many reports.
 */
#include "sta/transfers.h"

#include "tdb/netlist_rules.h"

namespace {

// A thousand clocks that all meet would make this many.
constexpr std::size_t MAX_TRANSFERS = 1 << 20;

// A port with a delay of 0 still counts as one, since only an unset time means that there is no
// port.
STA_SLACK_CALCULATOR_HELPER::IO_ATTRIBUTES make_io_attributes(STA_SAFE_TIME port_delay)
{
    return {.m_delay_outside_of_device = port_delay, .m_is_io = port_delay.is_set()};
}

} // namespace

int STA_TRANSFER_NUMBERING::get_number(const STA_TRANSFER& transfer, const TDB_EDGE& edge)
{
    // With a first number of 3 and two transfers so far, a new one gets 5. For a known one the
    // offered number is ignored and its own comes back.
    const auto [entry, is_new] = m_numbers.try_emplace(transfer, m_first_number + static_cast<int>(m_transfers.size()));
    if (is_new) {
        if (m_transfers.size() == MAX_TRANSFERS) {
            tdb_refuse(m_netlist, edge,
                       "takes the design beyond the analyser's limit of " + std::to_string(MAX_TRANSFERS) +
                           " kinds of clock transfer");
        }
        // Entries of a std::map never move, so the pointer to the key stays valid as more come in.
        m_transfers.push_back(&entry->first);
    }
    return entry->second;
}

void STA_TRANSFER_NUMBERING::append_reports(STA_ANALYSIS analysis,
                                            std::vector<STA_SLACK_CALCULATOR_HELPER>& reports) const
{
    for (const STA_TRANSFER* transfer : m_transfers) {
        STA_SLACK_CALCULATOR_HELPER& report = reports.emplace_back();
        report.m_is_long_path = analysis == STA_ANALYSIS::SETUP;
        report.m_src_clock_id = transfer->m_src_clock_id;
        report.m_dst_clock_id = transfer->m_dst_clock_id;
        report.m_latch_minus_launch_time = transfer->m_relationship;
        report.m_is_minmax = transfer->m_is_minmax;
        report.m_src_is_io = transfer->m_src_is_io;
        report.m_dst_is_io = transfer->m_dst_is_io;
        report.m_is_dst_clock_inverted = transfer->m_is_dst_clock_inverted;
        report.m_is_async = transfer->m_is_async;
        report.m_input_io = make_io_attributes(transfer->m_input_delay);
        report.m_output_io = make_io_attributes(transfer->m_output_delay);
    }
}
