#include "vel_interface_sys.h"

#include "flow/flow_mgr.h"
#include "vel_host/tdb_xml.h"
#include "vel_utils.h"

#include <tbb/task_arena.h>

#include <exception>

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

// If the call that is to write one of the host's baseline vectors fails, this puts the old contents back.
class BASELINE_BACKUP {
public:
    BASELINE_BACKUP(std::vector<float>* baseline, const VEL_SYS::FLOW_OPTIONS& options)
        : m_baseline(options.fom_use_sum_of_worst_slacks && options.fom_return_baseline_domain_info ? baseline
                                                                                                    : nullptr),
          m_saved(m_baseline ? *m_baseline : std::vector<float>())
    {}

    BASELINE_BACKUP(const BASELINE_BACKUP&) = delete;
    BASELINE_BACKUP& operator=(const BASELINE_BACKUP&) = delete;

    ~BASELINE_BACKUP()
    {
        if (m_baseline && std::uncaught_exceptions() > m_exceptions_before) {
            m_baseline->swap(m_saved);
        }
    }

private:
    std::vector<float>* m_baseline;
    std::vector<float> m_saved;
    int m_exceptions_before = std::uncaught_exceptions();
};

} // namespace

VEL_SYS::FLOW_RESULT VEL_SYS::run_flow(const FLOW_OPTIONS& options)
{
    VEL_PROFILE("VEL_SYS::run_flow", VEL_PHASE, VEL_MODULE_NAME);

    // Before any check, so that a call that fails can be replayed.
    if (should_dump_tdb_netlist()) {
        dump_tdb_netlist();
    }
    const BASELINE_BACKUP worst_slacks(options.fom_baseline_domain_worst_slacks, options);
    const BASELINE_BACKUP metrics(options.fom_baseline_domain_metrics, options);

    // A thread that waits for one of the call's loops must not pick up a task of the host's, which may want a lock that
    // the caller holds. Isolation sees to that within the host's own arena, and so under its thread limit.
    return tbb::this_task_arena::isolate([&] { return FLOW_MGR().run(options); });
}
