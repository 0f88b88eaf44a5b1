// The SDC commands: each checks its arguments, and then adds to the constraints or answers a query. One that complains
// has changed nothing, so a script may catch the error and go on.
#pragma once

#include "sta/sdc/arguments.h"
#include "sta/sdc/objects.h"

#include <functional>
#include <vector>

struct SDC_CALL {
    SDC_ARGUMENTS m_arguments;
    const TDB_NETLIST_STORE& m_netlist;
    STA_CONSTRAINTS& m_constraints;
    SDC_OBJECTS m_objects{m_netlist, m_constraints};
    Tcl_Obj* m_result = nullptr;
};

struct SDC_COMMAND {
    const char* m_name;
    SDC_SYNTAX m_syntax;
    std::function<void(SDC_CALL&)> m_run;
};

const std::vector<SDC_COMMAND>& sdc_get_commands();
