/*
 * Takes VEL_UTST_INITIALIZER::env_init through failing set-ups, a lite one and at last a complete
 * one, checking the error, log or flag that each stage leaves. The order matters: configuration
 * values and input files stay in place from one call to the next, and each step adds just enough
 * to reach the next failure. The end checks that the flag, profile and design are usable after
 * env_finalize.
 */
#include "support/reported_slacks.h"
#include "support/test_support.h"

#include "base/configuration.h"
#include "base/profile.h"
#include "vel_utst_sys.h"

#include <tbb/global_control.h>

#include <fstream>

using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

// One story, because the flag is never cleared and the inputs have one place.
TEST(UnitTestEnvironment, OnlyACompleteSetUpSetsTheFlagAndEachStartsAfresh)
{
    const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string netlist = folder / "krs_vel_test_input.tdb_netlist.xml";
    const std::string constraints = folder / "krs_vel_test_input.sdc";
    // Inputs left by an earlier run would hide the missing-file errors expected below.
    std::filesystem::remove(netlist);
    std::filesystem::remove(constraints);
    const SCRATCH_FOLDER elsewhere;
    CAPTURED_LOG log;

    cfg_set("vel_utst_num_parallel_processors", 0);
    EXPECT_INTERNAL_ERROR(VEL_UTST_INITIALIZER::env_init(), "cpu_count > 0");

    cfg_set("vel_utst_num_parallel_processors", 3);
    // The lite set-up succeeds although neither input file exists, as it stops after its first two
    // messages.
    cfg_set("vel_utst_lite", 1);
    VEL_UTST_INITIALIZER::env_init();
    EXPECT_THAT(log.take(), ElementsAre("Will be using 3 parallel CPUs.", "Unit test setup..."));
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 3);

    cfg_set("vel_utst_lite", 0);
    // Both files are missing, and the netlist is reported first; once it is written, the
    // constraints are.
    EXPECT_INTERNAL_ERROR(VEL_UTST_INITIALIZER::env_init(), "Netlist file doesn't exist!!");
    std::ofstream(netlist) << TOGGLE_XML;
    EXPECT_INTERNAL_ERROR(VEL_UTST_INITIALIZER::env_init(), "file_exists(filepath.c_str())");
    for (const auto& [script, error] :
         {std::pair{"foreach name {clk none} {\n get_ports $name\n}", R"(:3: get_ports: "none" matches no port)"},
          {"\x1A\nset_max_delay 1", ":2: text follows a Ctrl-Z"}}) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // env_init reads it.
        std::ofstream(constraints) << "create_clock -name clk -period 5 clk\n" << script;
        EXPECT_THAT(input_error_of(VEL_UTST_INITIALIZER::env_init), StartsWith(constraints + error));
    }
    // Not even the lite set-up, which returned normally, has set the flag.
    EXPECT_FALSE(vel_is_in_unit_test_mode());

    std::ofstream(constraints) << "create_clock -name clk -period 1 clk\n";
    // Drops what the failed attempts logged, so that the next check sees one set-up alone.
    log.take();
    VEL_UTST_INITIALIZER::env_init();
    EXPECT_THAT(log.take(), ElementsAre("Will be using 3 parallel CPUs.", "Unit test setup...",
                                        "Setting up HDB Name Manager (Cap Inst)...", "Setting up Compiler Facade...",
                                        StartsWith("Cap Inst Pointer: 0x"), "Setting up TDB Netlist...",
                                        EndsWith(R"(/"krs_vel_test_input.tdb_netlist.xml")"), "Reading SDC File..."));
    VEL_UTST_INITIALIZER::env_finalize();

    std::vector<std::string> scopes;
    std::ranges::transform(gen_get_profile(), std::back_inserter(scopes), &GEN_PROFILE_ROW::m_name);
    EXPECT_THAT(scopes, ElementsAre("VEL_TEST::set_up", "Setup Compiler Facade", "Parse TDB Netlist", "read_sdc_file"));
    EXPECT_TRUE(vel_is_in_unit_test_mode());
    // The 1000 follows from the period of 1 written last, not from the 5 of the failed attempts.
    EXPECT_THAT(slacks_on(1, STA_SETUP), ElementsAre("0>0 @1000: 230"));
}
