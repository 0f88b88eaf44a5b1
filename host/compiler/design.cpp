#include "compiler/design.h"

#include "compiler/analyser_owner.h"
#include "sta/sdc/interpreter.h"
#include "tdb/xml_reader.h"
#include "vel_host/gen_profiler.h"
#include "vel_host/tdb_manager.h"

void zcu_load_design(const std::string& netlist_path, const std::string& constraints_path)
{
    const GEN_PROFILER scope("ZCU", "Load design", GEN_PROFILER::PHASE_LEVEL);
    tdb_read_netlist(zcu_create_netlist(), netlist_path);
    zcu_constrain_from_file(constraints_path);
}

TDB_NETLIST_STORE& zcu_create_netlist()
{
    TDB_MANAGER::get()->create_empty_tdb_netlist("design", "stand_in_device", false);
    return *tdb_get_current_store();
}

void zcu_constrain_from_file(const std::string& path)
{
    const std::shared_ptr analyser = zcu_install_new_analyser();
    SDC_INTERPRETER(analyser).run_file(path);
    analyser->update();
}

void zcu_constrain_from_text(const std::string& script)
{
    const std::shared_ptr analyser = zcu_install_new_analyser();
    SDC_INTERPRETER(analyser).run_text(script);
    analyser->update();
}

void zcu_read_constraints(const std::string& path)
{
    SDC_INTERPRETER(zcu_install_new_analyser()).run_file(path);
}
