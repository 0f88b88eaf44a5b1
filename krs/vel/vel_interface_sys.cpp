#include "vel_interface_sys.h"

#include "flow/flow_mgr.h"
#include "vel_host/tdb_xml.h"
#include "vel_utils.h"

#include <tbb/task_arena.h>

namespace {

int g_tdb_dump_count = 0;

bool should_dump_tdb_netlist()
{
    VEL_RETURN_CACHED_SWITCH("vel_dump_tdb_netlist", false);
}

void dump_tdb_netlist()
{
    const std::string name = "vel_tdb_netlist.dump." + std::to_string(g_tdb_dump_count++);
    VEL_LOG("Dumping TDB Netlist to %s", name.c_str());
    tdb_xml_write(TDB_NODE::get_netlist(), name.c_str(), false, TDB_XML_WRITER_PARMS());
}

} // namespace

VEL_SYS::FLOW_RESULT VEL_SYS::run_flow(const FLOW_OPTIONS& options)
{
    VEL_PROFILE("VEL_SYS::run_flow", VEL_PHASE, VEL_MODULE_NAME);

    // Before any check, so that a call that fails can be replayed.
    if (should_dump_tdb_netlist()) {
        dump_tdb_netlist();
    }

    // A thread that waits for one of the call's loops must not pick up a task of the host's, which may want a lock that
    // the caller holds. Isolation sees to that within the host's own arena, and so under its thread limit.
    return tbb::this_task_arena::isolate([&] { return FLOW_MGR().run(options); });
}
