// The synchroniser chains that the host has found in the design.
#pragma once

#include "tdb_netlist.h"

#include <vector>

enum class e_STA_SYNCH_CHAIN_CONDITIONS { AS_CONSTRAINED = 0 };
enum class STA_SYNCH_CHAIN_TYPE { USER_SPECIFIED = 0, NOT_A_SYNCHRONIZER = 4 };

struct STA_TDC_SYNCHRONIZER_CHAIN {
    std::vector<const TDB_NODE*> m_registers;
    int m_length = 0; // Only so many of the registers count.
    bool m_is_usable = true;
    STA_SYNCH_CHAIN_TYPE m_type = STA_SYNCH_CHAIN_TYPE::USER_SPECIFIED;

    STA_SYNCH_CHAIN_TYPE get_chain_type(e_STA_SYNCH_CHAIN_CONDITIONS) const { return m_type; }
};

struct STA_SYNCH_CHAIN_FINDER {
    std::vector<STA_TDC_SYNCHRONIZER_CHAIN> m_chains;
};
