// The kinds of clock transfer that one analysis has met, each under the number that its slacks carry.
#pragma once

#include "sta/constraints.h"
#include "tdb/netlist_store.h"
#include "vel_host/sta_slack_calculator.h"

#include <compare>
#include <map>
#include <vector>

struct STA_TRANSFER {
    int m_src_clock_id = STA_NO_CLOCK;
    int m_dst_clock_id = STA_NO_CLOCK;
    int m_relationship = 0;
    bool m_is_minmax = false;
    bool m_src_is_io = false;
    bool m_dst_is_io = false;
    bool m_is_dst_clock_inverted = false;
    bool m_is_async = false;

    // Set only on an edge that leaves an input, or enters an output.
    STA_SAFE_TIME m_input_delay;
    STA_SAFE_TIME m_output_delay;

    auto operator<=>(const STA_TRANSFER&) const = default;
};

class STA_TRANSFER_NUMBERING {
public:
    STA_TRANSFER_NUMBERING(const TDB_NETLIST_STORE& netlist, int first_number)
        : m_netlist(netlist), m_first_number(first_number)
    {}

    // The edge is where the transfer was met, and takes the blame if there are too many.
    int get_number(const STA_TRANSFER& transfer, const TDB_EDGE& edge);

    const STA_TRANSFER& operator[](int number) const { return *m_transfers[number - m_first_number]; }

    // In the order of their numbers.
    void append_reports(STA_ANALYSIS analysis, std::vector<STA_SLACK_CALCULATOR_HELPER>& reports) const;

private:
    const TDB_NETLIST_STORE& m_netlist;
    int m_first_number;
    std::map<STA_TRANSFER, int> m_numbers;
    std::vector<const STA_TRANSFER*> m_transfers;
};
