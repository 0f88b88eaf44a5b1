// What the engine keeps for each subdomain beside its key.
#pragma once

#include "vel_memory_sys.h"
#include "vel_types_sys.h"

#include <cstdint>

struct VEL_SUBDOMAIN_METADATA {
    // The two flags of the host's input IO attributes, and those of its output IO attributes.
    enum IO_FLAG : std::uint8_t { INPUT_IO = 1, INPUT_VIRTUAL = 2, OUTPUT_IO = 4, OUTPUT_VIRTUAL = 8 };

    VEL_TABLE<VEL_EDGE_ID> m_edge_list; // Ascending. Empty while slacks are still being collected.
    STA_SAFE_TIME m_min_input_delay_outside_of_device;
    STA_SAFE_TIME m_min_output_delay_outside_of_device;
    STA_SAFE_TIME m_min_crpr_credit_across_all_transfers;
    STA_SAFE_TIME m_best_slack;
    STA_SAFE_TIME m_worst_slack;
    std::uint8_t m_io_flags = 0;

    STA_SAFE_TIME get_io_delay() const
    {
        return m_min_input_delay_outside_of_device + m_min_output_delay_outside_of_device;
    }

    // Takes in what another thread, or another slack, has to say. The best and worst slack are worked out later.
    void merge(const VEL_SUBDOMAIN_METADATA& other)
    {
        VEL_CHECK(m_edge_list.empty() && other.m_edge_list.empty());
        lower_to(m_min_input_delay_outside_of_device, other.m_min_input_delay_outside_of_device);
        lower_to(m_min_output_delay_outside_of_device, other.m_min_output_delay_outside_of_device);
        lower_to(m_min_crpr_credit_across_all_transfers, other.m_min_crpr_credit_across_all_transfers);
        m_io_flags |= other.m_io_flags;
    }

    // What every phase after the timing analysis takes for granted.
    void validate() const
    {
        VEL_CHECK(!m_edge_list.empty());
        VEL_CHECK(m_min_input_delay_outside_of_device.is_strictly_legal());
        VEL_CHECK(m_min_output_delay_outside_of_device.is_strictly_legal());
        VEL_CHECK(m_min_crpr_credit_across_all_transfers.is_strictly_legal());
        VEL_CHECK(m_best_slack.is_strictly_legal());
        VEL_CHECK(m_worst_slack.is_strictly_legal());
    }
};
