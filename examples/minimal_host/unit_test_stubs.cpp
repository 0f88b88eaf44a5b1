// What only VEL_UTST_INITIALIZER calls. This host never uses that, but the engine's library needs the symbols.
#include <vel_host/cfg.h>
#include <vel_host/gen_machine.h>
#include <vel_host/gen_profiler.h>
#include <vel_host/hdb_names.h>
#include <vel_host/ktcl.h>
#include <vel_host/os.h>
#include <vel_host/tdb_xml.h>
#include <vel_host/zcu_framework.h>
#include <vel_host/zhd_root.h>

// Gives the linker definitions that do no work: arguments are ignored, apart from the default that
// cfg_get_int_value() hands back, and the other functions with a result return null, 0 or false.
int cfg_get_int_value(const char*, int default_value) { return default_value; }
void PUT_PROCESSOR_MANAGER::initialize(int, int) {}
void GEN_PROFILE_BINS::initialize(const char*, bool, bool) {}
void GEN_PROFILE_BINS::finalize(const char*, bool) {}
HDB_NAMESPACE* HDB_NAMESPACE::create(const char*, const char*) { return nullptr; }
void HDB_NAME_MGR::init(HDB_NAMESPACE*) {}
// The two functions below that take an interpreter ignore it, so this null is not dereferenced in
// them.
Tcl_Interp* ktcl_get_interpreter() { return nullptr; }
void ktcl_package_require(Tcl_Interp*, const char*, const char*, bool, bool) {}
void ktcl_assert_successful_tcl_eval(Tcl_Interp*, const char*) {}
void ktcl_read_constraints(const char*) {}
// The buffer is left unwritten, so its contents mean nothing after the call.
unsigned os_get_executable_path(char*, unsigned) { return 0; }
void tdb_xml_parse(const TDB_XML_ATTRIBUTES&, const char*, bool) {}
ZCU_FRAMEWORK::ZCU_FRAMEWORK(FSTR_EXECUTABLE_ENUM, bool) {}
ZCU_FRAMEWORK::~ZCU_FRAMEWORK() = default;
bool ZCU_FRAMEWORK::create_facade() { return false; }
void sta_set_cmp_facade(ZCU_FACADE*) {}
void ZHD_UNIT_TEST::set_unit_test_mode() {}
ZHD_ROOT* ZHD_ROOT::get() { return nullptr; }
