// The interpreter that the unit-test environment reads its constraints in.
#include "vel_host/ktcl.h"

#include "compiler/analyser_owner.h"
#include "sta/sdc/interpreter.h"
#include "vel_host/msg.h"
#include "vel_host/zcu_framework.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>

namespace {

// The commands are there from the start, so the packages only have to be known.
constexpr const char* PACKAGES = R"tcl(
foreach name {misc project sdc sdc_ext sta sta_internal} {
    package provide $name 1.0
}
unset name

# A name with brackets is always tried as it stands.
proc enable_natural_bus_naming {} {}
)tcl";

thread_local std::optional<SDC_INTERPRETER> t_interpreter;

// It is beside this library in the build and in an installed tree, and so moves with it.
std::filesystem::path get_script_folder()
{
    Dl_info library{};
    const bool is_known = dladdr(PACKAGES, &library) != 0 && library.dli_fname;
    return std::filesystem::path(is_known ? library.dli_fname : "").parent_path() / "vel" / "tcl";
}

[[noreturn]] void report_failure(Tcl_Interp* interpreter)
{
    MSG_INTERNAL_ERROR::report(Tcl_GetStringResult(interpreter), "KTCL", __FILE__, __LINE__);
}

// The first call of a compile must come after its netlist is created, which the constraints are then for.
SDC_INTERPRETER& get_or_start_interpreter()
{
    if (!t_interpreter) {
        Tcl_Interp* interpreter = t_interpreter.emplace(zcu_install_new_analyser()).get();
        Tcl_SetVar2(interpreter, "zorvane", "tclpath", get_script_folder().c_str(), TCL_GLOBAL_ONLY);
        ktcl_assert_successful_tcl_eval(interpreter, PACKAGES);
    }
    return *t_interpreter;
}

} // namespace

void sta_set_cmp_facade(ZCU_FACADE* /*facade*/)
{
    t_interpreter.reset();
}

Tcl_Interp* ktcl_get_interpreter()
{
    return get_or_start_interpreter().get();
}

void ktcl_package_require(Tcl_Interp* interpreter, const char* name, const char* version, bool is_exact,
                          bool is_required)
{
    if (!Tcl_PkgRequire(interpreter, name, version, is_exact ? 1 : 0) && is_required) {
        report_failure(interpreter);
    }
}

void ktcl_assert_successful_tcl_eval(Tcl_Interp* interpreter, const char* script)
{
    if (Tcl_EvalEx(interpreter, script, -1, TCL_EVAL_GLOBAL) != TCL_OK) {
        report_failure(interpreter);
    }
}

void ktcl_read_constraints(const char* path)
{
    get_or_start_interpreter().run_file(path);
}
