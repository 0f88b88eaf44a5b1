/*
 * Builds a make-believe compile around the engine for unit tests. After processors and profiling,
 * env_init sets up a namespace, a mock compiler with its facade, and an empty design and netlist,
 * then loads the netlist and the constraints from files beside the test program. The steps depend
 * on this order, since later ones use the host's global objects that earlier ones create. A flag
 * shared through vel_is_in_unit_test_mode records that the full set-up has come through.
 */
#include "vel_utst_sys.h"

#include "vel_host/fio.h"
#include "vel_host/gen_machine.h"
#include "vel_host/hdb_names.h"
#include "vel_host/ktcl.h"
#include "vel_host/os.h"
#include "vel_host/tdb_manager.h"
#include "vel_host/tdb_xml.h"
#include "vel_host/tdc_accessories.h"
#include "vel_host/zcu_framework.h"
#include "vel_host/zhd_root.h"
#include "vel_utils.h"

#include <array>
#include <cctype>
#include <filesystem>

namespace {

// The host's path conversion drops the quotes.
constexpr const char* NETLIST_FILE_NAME = "\"krs_vel_test_input.tdb_netlist.xml\"";
constexpr const char* CONSTRAINTS_FILE_NAME = "\"krs_vel_test_input.sdc\"";

// A plain bool without any locking, so env_init must be over before other threads read it. Once
// set, it stays true.
bool g_is_in_unit_test_mode = false;

// A compiler with nothing to do, in which every step succeeds.
class ZCU_FRAMEWORK_MOCK final : public ZCU_FRAMEWORK {
public:
    ZCU_FRAMEWORK_MOCK() : ZCU_FRAMEWORK(FSTR_EXECUTABLE_ENUM::UNIT_TEST, false) { set_project("mock_proj"); }

    bool check_arguments() override { return true; }
    bool execute() override { return true; }

    // Unlike the steps around it this one does real work, as set_up_facade needs the facade that
    // the base class makes.
    bool create_facade() override { return ZCU_FRAMEWORK::create_facade(); }
    bool needs_license() const override { return false; }
    void print_banner() override {}
    bool needs_project_on_disk() const override { return false; }
    bool needs_device() const override { return false; }
    bool writes_reports() const override { return false; }
    void write_reports() override {}
    bool open_project() override { return true; }
    bool close_project() override { return true; }
};

// With its closing separator, or empty if the program's path has none.
std::string get_executable_folder()
{
    constexpr unsigned BUFSIZE = 4096;
    std::array<char, BUFSIZE> exe_path_raw{};
    const unsigned result = os_get_executable_path(exe_path_raw.data(), BUFSIZE);
    // A result as large as the buffer counts as a failure, since the path may then have been cut
    // short.
    VEL_CHECK(result > 0 && result < BUFSIZE);
    // The array starts out zeroed, so its last byte is 0 unless the call wrote there. That zero
    // also bounds the read when the string is built from the array below.
    VEL_CHECK_MSG(exe_path_raw.back() == 0, "exe_path_raw[BUFSIZE-1] == 0");

    std::string path = exe_path_raw.data();
    const std::size_t length = path.size();
    VEL_CHECK(length > 0);

    constexpr char SEPARATOR = std::filesystem::path::preferred_separator;
    // The first loop drops trailing separators and blanks, the second the program's name:
    // "/opt/test/run " becomes "/opt/test/run" and then "/opt/test/".
    while (!path.empty() && (path.back() == SEPARATOR || std::isspace(static_cast<unsigned char>(path.back())) != 0)) {
        path.pop_back();
    }
    while (!path.empty() && path.back() != SEPARATOR) {
        path.pop_back();
    }
    return path;
}

bool file_exists(const char* path)
{
    // Tests by opening the file for reading, so one that exists but cannot be read counts as
    // missing. The stream converts the path through the host, which deals with the quotes in the
    // file names.
    return kovrel_ifstream(path).good();
}

void set_up_processors()
{
    int core_count = 0;
    const bool success = GEN_MACHINE_INFO::get_core_cpu_count(core_count);
    VEL_CHECK(success);
    // The core count is only the default for this setting. A setting of zero or less stops the
    // set-up at the check below.
    const int cpu_count = cfg_get_int_value("vel_utst_num_parallel_processors", core_count);
    VEL_CHECK(cpu_count > 0);

    VEL_LOG("Will be using %d parallel CPUs.", cpu_count);
    PUT_PROCESSOR_MANAGER::initialize(cpu_count, cpu_count);
}

HDB_NAMESPACE* set_up_names()
{
    VEL_LOG("Setting up HDB Name Manager (Cap Inst)...");
    HDB_NAMESPACE* hdb_namespace = HDB_NAMESPACE::create("utst_fake_hdb_namespace", "utst_fake_hdb_fake_top");
    VEL_CHECK(hdb_namespace);
    HDB_NAME_MGR::init(hdb_namespace);
    return hdb_namespace;
}

void set_up_facade(HDB_NAMESPACE* hdb_namespace)
{
    VEL_LOG("Setting up Compiler Facade...");
    VEL_PROFILE("Setup Compiler Facade", VEL_PHASE);
    // Static, so that the mock and its facade outlive this function: the facade is handed to the
    // timing side below and is used long after the return.
    static ZCU_FRAMEWORK_MOCK framework;
    // The result is not looked at, because a failure shows in the null check on the facade.
    framework.create_facade();
    ZCU_FACADE* facade = framework.get_facade();
    VEL_CHECK(facade);

    facade->set_namespace(hdb_namespace, 0);
    sta_set_cmp_facade(facade);
    VEL_LOG("Cap Inst Pointer: %p", static_cast<void*>(facade->get_cap_inst()));
}

void set_up_design()
{
    ZHD_UNIT_TEST::set_unit_test_mode();
    // Designs still open are closed first, so that the fake one does not join them.
    ZHD_ROOT::get()->close_designs();
    ZHD_ROOT::get()->create_design("utst_fake_zhd_design");
}

void read_netlist_file()
{
    VEL_LOG("Setting up TDB Netlist...");
    TDB_MANAGER::get()->create_empty_tdb_netlist("utst_fake_netlist", "utst_fake_device", false);
    // The netlist has to exist by now, as the attributes tell the parser which one to fill.
    const TDB_XML_ATTRIBUTES attributes{TDB_MANAGER::get()->get_tdb_netlist()};
    const std::string filepath = get_executable_folder() + NETLIST_FILE_NAME;
    VEL_LOG("Parsing TDB Netlist from %s", filepath.c_str());

    VEL_PROFILE("Parse TDB Netlist", VEL_PHASE);
    // Checked here so that a missing input is reported in plain words before the parser gets the
    // path.
    VEL_CHECK_MSG(file_exists(filepath.c_str()), "Netlist file doesn't exist!!");
    tdb_xml_parse(attributes, filepath.c_str(), false);
}

void read_sdc_file()
{
    VEL_PROFILE("read_sdc_file", VEL_PHASE);
    const std::string filepath = get_executable_folder() + CONSTRAINTS_FILE_NAME;
    VEL_CHECK(file_exists(filepath.c_str()));

    Tcl_Interp* interpreter = ktcl_get_interpreter();
    // The packages are loaded before anything is evaluated, since a Tcl command must be defined by
    // the time it is called.
    for (const char* package : {"misc", "project", "sdc", "sdc_ext", "sta", "sta_internal"}) {
        ktcl_package_require(interpreter, package, nullptr, true, true);
    }
    ktcl_assert_successful_tcl_eval(interpreter, "enable_natural_bus_naming");
    ktcl_assert_successful_tcl_eval(interpreter, "source [file join $zorvane(tclpath) internal zsta_helper.tcl]");
    ktcl_read_constraints(fio_get_unc_full_path(filepath.c_str()).c_str());
}

} // namespace

VEL_UTST_INITIALIZER& VEL_UTST_INITIALIZER::operator=(const VEL_UTST_INITIALIZER& /*other*/) = default;
VEL_UTST_INITIALIZER& VEL_UTST_INITIALIZER::operator=(VEL_UTST_INITIALIZER&& /*other*/) noexcept = default;

void VEL_UTST_INITIALIZER::env_init()
{
    set_up_processors();
    // The bins must be ready before the profile scope below opens.
    GEN_PROFILE_BINS::initialize("root_pbin", true, true);
    VEL_LOG("Unit test setup...");
    VEL_PROFILE("VEL_TEST::set_up", VEL_PHASE);
    // The light mode stops with processors and profiling: there is no facade, design or netlist,
    // and vel_is_in_unit_test_mode keeps answering false.
    if (cfg_is_on("vel_utst_lite", false)) {
        return;
    }

    // The argument is evaluated first, so the name manager is initialised before the facade
    // receives the namespace.
    set_up_facade(set_up_names());
    set_up_design();
    read_netlist_file();
    VEL_LOG("Reading SDC File...");
    // Constraints refer to objects in the design by name, so the netlist has to be read before
    // them.
    read_sdc_file();

    const TDC_ACCESSORIES* tdc_accessories = tdc_get_accessories();
    VEL_CHECK(tdc_accessories);
    // Not used any further: fetching it makes the set-up fail here, rather than in some later
    // test, if there is none.
    const STA_SYNCH_CHAIN_FINDER* synch_chain_finder = tdc_accessories->get_synch_chain_finder();
    VEL_CHECK(synch_chain_finder);
    // Set last, so that the flag is true only once each step above has succeeded.
    g_is_in_unit_test_mode = true;
}

void VEL_UTST_INITIALIZER::env_finalize()
{
    GEN_PROFILE_BINS::finalize("vel_utst_initializer", true);
}

bool vel_is_in_unit_test_mode()
{
    return g_is_in_unit_test_mode;
}
