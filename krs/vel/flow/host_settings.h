// What the host's own settings decide about a call.
#pragma once

#include "vel_host/tdc_accessories.h"
#include "vel_interface_sys.h"

enum class VEL_HOLD_OPTIMIZATION { ON, IO_PATHS_ONLY, OFF };

VEL_HOLD_OPTIMIZATION vel_get_hold_optimization();

bool should_adjust_slacks_for_metastability(const TDB_NETLIST* tdb_netlist);

// Holds the host's RACAD scope open for a call, once it has checked that the options and the host agree about it.
class VEL_RACAD_SCOPE {
public:
    explicit VEL_RACAD_SCOPE(const VEL_SYS::FLOW_OPTIONS& options);

private:
    TDC_RACAD_SCOPED_MANAGER m_manager;
};
