#include "configuration_variables.h"
#include "support/reported_slacks.h"
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using testing::AllOf;
using testing::AnyOf;
using testing::Contains;
using testing::ContainsRegex;
using testing::Each;
using testing::ElementsAre;
using testing::EndsWith;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

struct OUTCOME {
    int m_status;
    std::string m_out;
    std::string m_err;
};

void PrintTo(const OUTCOME& outcome, std::ostream* out)
{
    *out << "status " << outcome.m_status << "\n" << outcome.m_out << outcome.m_err;
}

class VelRun : public testing::Test {
protected:
    VelRun()
    {
        m_folder.write("n.xml", TOGGLE_XML);
        m_folder.write("c.sdc", "create_clock -name clk -period 1 [get_ports clk]");
    }

    OUTCOME run(const std::string& arguments, const std::string& shell_prefix = "") const
    {
        const int status = std::system((shell_prefix + "'" VEL_RUN "' >out 2>err " + arguments).c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, m_folder.read("out"), m_folder.read("err")};
    }

    SCRATCH_FOLDER m_folder;
};

// Empty if there is no such file.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

// With its output thrown away, and `signal` as it is by default, whatever this process does with it.
pid_t start_vel_run(std::vector<const char*> arguments, int signal)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    arguments.insert(arguments.begin(), VEL_RUN);
    arguments.push_back(nullptr);
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, VEL_RUN, &actions, &attributes, const_cast<char* const*>(arguments.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), VEL_RUN);
    }
    return pid;
}

} // namespace

TEST_F(VelRun, PrintsTheScalarsAndARowForEveryEdge)
{
    const std::string options = "n.xml c.sdc --analysis hold --abs-guardband +70 --threads 3 --edges ";
    const OUTCOME outcome = run(options + "e");
    EXPECT_THAT(outcome, FieldsAre(0,
                                   EndsWith("worst_non_skew_raw_slack: 570\nworst_non_skew_guardbanded_slack: 500\n"
                                            "triggered_short_path_hold_backoff: false\nworst_slack_ratio: --\n"),
                                   ""));
    EXPECT_THAT(m_folder.read("e"), AllOf(StartsWith("edge\traw_slack\t"), HasSubstr("\n2\t570\t500\t"),
                                          EndsWith("\n3\t--\t--\t--\t--\t--\t--\t--\n")));
    EXPECT_THAT(run(options + "-"), FieldsAre(0, outcome.m_out + m_folder.read("e"), ""));
    EXPECT_THAT(m_folder.file_names(), Not(Contains("-")));

    EXPECT_THAT(run("--analysis hold --hold-optimization off --edges e --verbose --set racad_mode=0 n.xml c.sdc"),
                FieldsAre(0, HasSubstr("worst_non_skew_raw_slack: --\n"), HasSubstr("\nSkipping short path")));
    EXPECT_THAT(m_folder.read("e"), HasSubstr("\n2\t--\t--\t--\t--\t--\t--\t--\n"));
    // Of the hold paths only the one to the output is timed, with the slack (100 + 100) + 400 - 0 - (-100) = 700.
    m_folder.write("io.sdc", "create_clock -name clk -period 1 [get_ports clk]\nset_output_delay -clock clk 0.1 led");
    EXPECT_THAT(run("n.xml io.sdc --analysis hold --hold-optimization io --edges -"),
                FieldsAre(0,
                          AllOf(HasSubstr("worst_non_skew_raw_slack: 700\n"), HasSubstr("\n2\t--\t--\t"),
                                HasSubstr("\n3\t700\t700\t")),
                          ""));

    m_folder.write("c.sdc", "puts -nonewline {hello }");
    EXPECT_THAT(run("n.xml c.sdc --repeat 3 --profile"),
                FieldsAre(0, ContainsRegex("^hello figure.*\nfirst_flow_seconds: [0-9].*\nflow_seconds: [0-9]"),
                          ContainsRegex(" 3 +VEL_SYS::run_flow\n")));
}

// Four clocks, IO, exceptions, skew and net-delay constraints and synchronisers, all at once. Hosts rely on every bit
// of these figures, so a change that alters one is at fault.
TEST_F(VelRun, ARealisticDesignGivesItsKnownTableAndCookies)
{
    std::filesystem::copy(VEL_SOURCE_DIR "/tests/mixed", m_folder.path());
    for (const auto& [options, table, raw_cookie, final_cookie] : std::initializer_list<std::array<std::string, 4>>{
             {"--abs-guardband 30 --frac-guardband 0.05 --relaxation-target 0.05", "setup.tsv", "1732033748",
              "3224845984"},
             {"--analysis hold", "hold.tsv", "1644819352", "977266369"},
         }) {
        EXPECT_THAT(run("mixed.xml mixed.sdc --verbose --edges e " + options).m_err,
                    AllOf(HasSubstr("STA raw slacks cookie is " + raw_cookie + "\n"),
                          HasSubstr("Final timing cookie is " + final_cookie + "\n")));
        EXPECT_EQ(m_folder.read("e"), m_folder.read(table));
    }
}

// Standard error goes on after a table that is written to it.
TEST_F(VelRun, WithVerboseItSaysEachStageAsItStartsAndAsItEnds)
{
    for (const char* table : {"e", "/dev/stderr"}) {
        const OUTCOME outcome = run(std::string("n.xml c.sdc --verbose --repeat 2 --edges ") + table);
        std::vector<std::string> stages;
        std::istringstream lines(outcome.m_err);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("vel_run: ")) {
                stages.push_back(
                    std::regex_replace(line.substr(9), std::regex(R"( in [0-9]+\.[0-9]{2} s$)"), " in # s"));
            }
        }
        EXPECT_THAT(stages,
                    ElementsAre("reading the netlist", "read the netlist in # s", "reading the constraints",
                                "read the constraints in # s", "analysing the design", "analysed the design in # s",
                                "calling the engine (1 of 2)", "called the engine (1 of 2) in # s",
                                "calling the engine (2 of 2)", "called the engine (2 of 2) in # s", "writing the table",
                                "wrote the table in # s"))
            << table;
        EXPECT_THAT(outcome.m_err, ContainsRegex("\nvel_run: calling the engine .1 of 2.\n.*Final timing cookie is "
                                                 "[0-9]+\nvel_run: called the engine"));
    }
}

TEST_F(VelRun, TheConstraintsMayComeThroughAPipe)
{
    EXPECT_THAT(run("n.xml /dev/stdin", "cat c.sdc | "), FieldsAre(0, HasSubstr("raw_slack: 230\n"), ""));
}

TEST_F(VelRun, WithoutFilesItRunsTheExampleBesideIt)
{
    const OUTCOME from_files =
        run("'" VEL_SOURCE_DIR "'/examples/sampler.xml '" VEL_SOURCE_DIR "'/examples/sampler.sdc");
    EXPECT_THAT(from_files.m_out, HasSubstr("worst_non_skew_raw_slack: -120\n"));
    EXPECT_THAT(
        run("--threads 2 --verbose"),
        FieldsAre(0, from_files.m_out, StartsWith("vel_run: setting up the example\nWill be using 2 parallel")));
}

TEST_F(VelRun, AFailurePrintsOneMessageAndLeavesNoResult)
{
    m_folder.write("bad.xml", "<tdb_netlist>\n<wire/>");
    m_folder.write("bad.sdc", "\nexit 0");
    m_folder.write("hidden.sdc", "interp create -safe k\ninterp invokehidden k exit 0");
    const std::vector<std::tuple<std::string, int, std::string>> cases{
        {"n.xml", 2, "CONSTRAINTS"},
        {"--fast", 2, "--fast"},
        {"--mode fast", 2, R"("fast" is not speed|space)"},
        {"--threads 0", 2, "--threads"},
        {"--frac-guardband nan", 2, "--frac-guardband"},
        {"--frac-guardband +-1", 2, "not a finite number"},
        {"--frac-guardband 1e-50", 2, "not within the range of a float"},
        {"--frac-guardband 1e6", 2, R"(--frac-guardband: "1e6" is not a share from 0 to 1)"},
        {"--frac-guardband -0.5", 2, R"(--frac-guardband: "-0.5" is not a share from 0 to 1)"},
        {"--repeat 0", 2, R"(--repeat: "0" is not an integer from 1 to)"},
        {"--set lpsp=1", 2, "lpsp"},
        {"--set enable_slack_ratios=1", 2, "true or false"},
        {"--set sta_db_mgr_setting=256", 2, "from 0 to 255"},
        {"--config vel_debug_dump", 2, "NAME=VALUE"},
        {"--config vel_compute_cookies=ON", 2, R"(vel_compute_cookies: "ON" is not on, off or a 32-bit integer)"},
        {"--edges ''", 2, R"(--edges: "" is not a file's path, or -)"},
        {"none.xml c.sdc", 2, "none.xml: cannot be read"},
        {"bad.xml c.sdc", 2, "bad.xml:2: "},
        {"n.xml bad.sdc", 2, "bad.sdc:2: "},
        {"n.xml hidden.sdc", 2, "hidden.sdc:2: exit is not allowed"},
        // What the engine itself would refuse, as an internal error.
        {"--abs-guardband -100", 2, R"(--abs-guardband: "-100" is not an integer from 0 to 100000000)"},
        {"--abs-guardband 1e20", 2, R"(--abs-guardband: "1e20" is not an integer from 0 to 100000000)"},
        {"--relaxation-target -1", 2, R"(--relaxation-target: "-1" is not a share from 0 to 1)"},
        {"--relaxation-target 1e6", 2, R"(--relaxation-target: "1e6" is not a share from 0 to 1)"},
        {"--set racad_mode=1", 2, R"(racad_mode: "1" is not 0)"},
        {"--set fom_use_sum_of_worst_slacks=true", 2, "needs fom_return_baseline_domain_info=true"},
        {"--set fom_use_sum_of_worst_slacks=true --set fom_return_baseline_domain_info=true", 2,
         "and a fom_slack_range_in_ps other than 0"},
        {"n.xml c.sdc --set enable_net_delay_analysis=false", 2,
         "enable_net_delay_skew_analysis=true needs enable_net_delay_analysis=true"},
        {"--config vel_utst_num_parallel_processors=0", 2,
         R"(vel_utst_num_parallel_processors: "0" is not an integer from 1 to 1024)"},
        {"--config vel_utst_num_parallel_processors=1000000", 2,
         R"(vel_utst_num_parallel_processors: "1000000" is not an integer from 1 to 1024)"},
        {"--config vel_debug_dmp=on", 2,
         R"("vel_debug_dmp" is not a configuration variable of VEL: did you mean vel_debug_dump?)"},
        {"--config vel_utst_lite=on", 2, "vel_utst_lite=on sets up no design, which leaves vel_run nothing to run"},
        {"--config vel_utst_lite=2", 2, "vel_utst_lite=on sets up no design"},
        {"--config vel_utst_lite=on --analysis hold --hold-optimization off", 2, "vel_utst_lite=on sets up no design"},
        {">&-", 1, "standard output cannot be written"},
    };
    for (const auto& [arguments, status, message] : cases) {
        const OUTCOME outcome = run(arguments + " --edges e");
        EXPECT_THAT(outcome, FieldsAre(status, "", HasSubstr(message))) << arguments;
        EXPECT_EQ(std::ranges::count(outcome.m_err, '\n'), 1) << outcome.m_err;
    }
    // Each before anything is printed. Where the table cannot go is found before anything runs, as a shell opens a
    // redirection before the command, and so before the netlist's fault.
    using MESSAGE = testing::Matcher<const std::string&>;
    const std::string folder = m_folder.path().string();
    std::vector<std::tuple<std::string, std::string, MESSAGE>> before_anything{
        {"", "--edges none/e", HasSubstr("none: cannot be written")},
        {"", "--edges e >/dev/full", HasSubstr("standard output cannot be written")},
        {"", "--edges " + std::string(NAME_MAX + 1, 'e'), HasSubstr("cannot be written: File name too long")},
        {"", "--verbose --edges /dev/fd/9 9>&-", "vel_run: /dev/fd/9: cannot be written: Bad file descriptor\n"},
        {"", "--edges /dev/stderr 2>&-", ""}, // Which leaves the message nowhere to go.
        {"", "--edges /dev/fd/01", HasSubstr("No such file or directory")},
        {"", "--edges /dev/fd/-1", HasSubstr("No such file or directory")},
        {"", "bad.xml c.sdc --edges none/e",
         "vel_run: " + folder + "/none: cannot be written: No such file or directory\n"},
        {"", "bad.xml c.sdc --edges /proc/self/fd/01",
         "vel_run: /proc/self/fd: cannot be written: No such file or directory\n"},
        {"", "bad.xml c.sdc --edges .", HasSubstr("/.: cannot be written: Is a directory\n")},
        {"", "bad.xml c.sdc --edges /proc/self/fd/3 3<n.xml",
         "vel_run: /proc/self/fd/3: cannot be written: Bad file descriptor\n"},
    };
    if (geteuid() == 0) { // The superuser may write anywhere.
        std::filesystem::permissions(m_folder.path(), std::filesystem::perms(0755));
        const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        before_anything.emplace_back(as_nobody, "bad.xml c.sdc --edges bad.sdc",
                                     "vel_run: " + folder + "/bad.sdc: cannot be written: Permission denied\n");
        before_anything.emplace_back(as_nobody, "bad.xml c.sdc --edges e",
                                     "vel_run: " + folder + ": cannot be written: Permission denied\n");
    }
    for (const auto& [shell_prefix, arguments, message] : before_anything) {
        EXPECT_THAT(run(arguments, shell_prefix), FieldsAre(1, "", message)) << arguments;
    }
    EXPECT_THAT(run("--edges e", "ulimit -f 1; "), FieldsAre(1, "", HasSubstr("e: cannot be written")));
    EXPECT_THAT(m_folder.file_names(), ElementsAre("bad.sdc", "bad.xml", "c.sdc", "err", "hidden.sdc", "n.xml", "out"));

    // An installation that has lost half of its example.
    const std::filesystem::path program = VEL_RUN;
    const std::string netlist = "krs_vel_test_input.tdb_netlist.xml";
    const std::string constraints = "krs_vel_test_input.sdc";
    for (const auto& [kept, lost] : {std::pair(netlist, constraints), std::pair(constraints, netlist)}) {
        std::filesystem::remove_all("lost");
        std::filesystem::create_directory("lost");
        std::filesystem::copy(program, "lost");
        std::filesystem::copy(program.parent_path() / kept, "lost");
        const int status = std::system("lost/vel_run >out 2>err");
        EXPECT_THAT((OUTCOME{WEXITSTATUS(status), m_folder.read("out"), m_folder.read("err")}),
                    FieldsAre(2, "", EndsWith("/lost/" + lost + ": cannot be read: No such file or directory\n")));
    }
}

// Each is a step away from a mistake above, into what the engine takes: vel_run is to be no stricter than the engine.
TEST_F(VelRun, WhatTheEngineTakesIsNotRefused)
{
    const std::string baseline = "--set fom_use_sum_of_worst_slacks=true --set fom_return_baseline_domain_info=true";
    for (const std::string& options : std::initializer_list<std::string>{
             "--abs-guardband 0 --relaxation-target -0",
             "--relaxation-target 1",
             "--analysis hold --hold-optimization off --set racad_mode=1",
             baseline + " --set fom_slack_range_in_ps=-5",
             "--set enable_net_delay_analysis=false --set enable_net_delay_skew_analysis=false",
             "--threads 2 --config vel_utst_num_parallel_processors=0",
             "--config vel_utst_num_parallel_processors=1024",
             "n.xml c.sdc --config vel_utst_num_parallel_processors=0 --config vel_utst_lite=on",
             "--frac-guardband 1",
         }) {
        EXPECT_THAT(run(options), FieldsAre(0, HasSubstr("figure_of_merit: "), "")) << options;
    }
}

// The engine reads each variable by a literal name, through the host's two functions or the macro that caches a
// switch; anything else passes a name on.
TEST(VelRunConfiguration, TheKnownVariablesAreThoseThatTheEngineReadsAndTheDocumentsList)
{
    const std::regex read(R"(\b(?:cfg_is_on|cfg_get_int_value|VEL_RETURN_CACHED_SWITCH)\(\s*([^,)]*))");
    std::set<std::string> read_names;
    std::set<std::string> passed_on;
    for (const char* folder : {VEL_SOURCE_DIR "/krs", VEL_SOURCE_DIR "/host"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::ifstream file(entry.path());
            const std::string text{std::istreambuf_iterator<char>(file), {}};
            for (auto match = std::sregex_iterator(text.begin(), text.end(), read); match != std::sregex_iterator();
                 ++match) {
                const std::string argument = (*match)[1];
                if (argument.starts_with('"')) {
                    read_names.insert(argument.substr(1, argument.size() - 2));
                } else {
                    passed_on.insert(argument);
                }
            }
        }
    }
    const std::set<std::string> known(CONFIGURATION_VARIABLES.begin(), CONFIGURATION_VARIABLES.end());
    EXPECT_EQ(read_names, known);
    EXPECT_THAT(passed_on, Each(AnyOf("name", "const char* name")));

    // The rows of the table of variables, which comes before that of the dump files.
    std::ifstream page(VEL_SOURCE_DIR "/docs/configuration.md");
    std::set<std::string> documented;
    for (std::string line; std::getline(page, line) && line != "## Dump files";) {
        std::smatch row;
        if (std::regex_search(line, row, std::regex(R"(^\| `(\w+)` \|)"))) {
            documented.insert(row[1]);
        }
    }
    EXPECT_EQ(documented, known);
}

// A run that is stopped while it writes its table, or that fails after, leaves the table that was there before and no
// other file.
TEST_F(VelRun, AStoppedOrFailedRunLeavesTheOldTable)
{
    // Long enough to write that the run is stopped in the middle.
    std::string netlist =
        R"(<tdb_netlist><node id="0" name="in" type="input"/><node id="1" name="out" type="output"/>)";
    for (int edge = 0; edge < 200'000; ++edge) {
        netlist += "<edge id=\"" + std::to_string(edge) + R"(" from="0" to="1" min="1" max="1"/>)";
    }
    m_folder.write("wide.xml", netlist + "</tdb_netlist>");
    m_folder.write("none.sdc", "");
    const std::string old_table = "the old table\n";
    m_folder.write("e", old_table);
    const std::vector<std::string> files = m_folder.file_names();

    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = 0; // Or SIGQUIT would leave a core file in the folder.
    setrlimit(RLIMIT_CORE, &core);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        const pid_t pid = start_vel_run({"wide.xml", "none.sdc", "--edges", "e"}, signal);
        int status = 0;
        while (m_folder.file_names() == files && std::filesystem::file_size("e") == old_table.size() &&
               waitpid(pid, &status, WNOHANG) == 0) {
        }
        kill(pid, signal);
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(m_folder.read("e"), old_table);
        EXPECT_EQ(m_folder.file_names(), files);
    }

    EXPECT_THAT(run("--edges e", "ulimit -f 1; "), FieldsAre(1, "", HasSubstr("e: cannot be written")));
    EXPECT_THAT(run("--edges e >/dev/full"), FieldsAre(1, "", HasSubstr("standard output cannot be written")));
    EXPECT_EQ(m_folder.read("e"), old_table);
    EXPECT_THAT(m_folder.file_names(), ElementsAre("c.sdc", "e", "err", "n.xml", "none.sdc", "out", "wide.xml"));
}

// Where a shell's `>` would write it, but that a path which names an open descriptor is written to that descriptor as
// `-` is: after the scalars.
TEST_F(VelRun, TheTableGoesWhereTheShellWouldPutIt)
{
    ASSERT_EQ(run("n.xml c.sdc --edges table").m_status, 0);
    const std::string table = m_folder.read("table");
    const std::string scalars = m_folder.read("out");
    const std::string netlist = m_folder.read("n.xml");
    const std::string constraints = m_folder.read("c.sdc");
    // What a log that held "old" holds once the run has added to it.
    const std::string appended = "old\n" + scalars + table;
    const std::string longest_name(NAME_MAX, 'e');
    // Links from l0 to l40, as many as a shell follows, and from m0 to m41, one more.
    const std::string forty_links = "i=0; while [ $i -lt 40 ]; do ln -s l$((i + 1)) l$i; i=$((i + 1)); done; ";
    const std::string forty_one_links = "i=0; while [ $i -lt 41 ]; do ln -s m$((i + 1)) m$i; i=$((i + 1)); done; ";
    struct CASE {
        std::string m_before; // Shell commands.
        std::string m_arguments;
        int m_status;
        std::string m_place;
        std::string m_expected;
    };
    for (const CASE& c : std::initializer_list<CASE>{
             {"echo old >log1; ", "--edges /dev/stdout >>log1", 0, "log1", appended},
             {"echo old >log2; ", "--edges /dev/fd/1 >>log2", 0, "log2", appended},
             {"echo old >log3; ", "--edges /proc/self/fd/1 >>log3", 0, "log3", appended},
             {"", "--edges /proc/thread-self/fd/1 >thread", 0, "thread", scalars + table},
             {"", "--edges /dev/stderr 2>&1", 0, "out", scalars + table},
             // A pipe, as a shell's process substitution gives. The status is cat's; what arrives is the test.
             {"{ ", "--edges /dev/fd/3; } 3>&1 | cat >piped", 0, "piped", table},
             // A named pipe, whose reader gives up if the table never comes.
             {"mkfifo fifo; timeout 10 cat fifo >from_fifo & timeout 10 ", "--edges fifo; s=$?; wait $!; exit $s", 0,
              "from_fifo", table},
             // Which gets nothing from a run that fails, though the table was ready.
             {"mkfifo fifo2; exec 3<>fifo2; ",
              "--edges fifo2 >/dev/full; s=$?; echo end >&3; sed /^end$/q <&3 >from_fifo2; exit $s", 1, "from_fifo2",
              "end\n"},
             // Descriptor 0 is one too, and is not to be written where it is open only for reading.
             {"echo old >log4; ", "--edges /proc/self/fd/0 0>>log4", 0, "log4", "old\n" + table},
             {"echo input >input; ", "--edges /proc/self/fd/0 <input", 1, "input", "input\n"},
             // One open for reading and writing is written from where it stands.
             {"echo old >both; ", "--edges /dev/fd/3 3<>both", 0, "both", table},
             // A descriptor that cannot take the table, past the 1 KiB that a file may grow to.
             {"printf %1024s '' >limited; ulimit -f 1; ", "--edges /dev/fd/3 3>>limited", 1, "out", scalars},
             {"ln -s target link; ", "--edges link", 0, "target", table},
             // A file's other names keep what it held, as when an editor saves it.
             {"echo old >named; ln named other_name; ", "--edges named", 0, "other_name", "old\n"},
             {"mkdir sub; ln -s target sub/link; ", "--edges sub/link", 0, "sub/target", table},
             {forty_links, "--edges l0", 0, "l40", table},
             {forty_one_links, "--edges m0", 1, "out", ""},
             {"", "--edges " + longest_name, 0, longest_name, table},
             {"", "--edges c.sdc", 2, "c.sdc", constraints},
             {"", "--edges ./n.xml", 2, "n.xml", netlist},
         }) {
        EXPECT_EQ(run("n.xml c.sdc " + c.m_arguments, c.m_before).m_status, c.m_status) << c.m_arguments;
        EXPECT_EQ(read_file(c.m_place), c.m_expected) << c.m_arguments;
    }
    EXPECT_TRUE(std::filesystem::is_symlink("link"));

    std::filesystem::create_symlink("loop2", "loop1");
    std::filesystem::create_symlink("loop1", "loop2");
    EXPECT_THAT(run("n.xml c.sdc --edges loop1"),
                FieldsAre(1, "", HasSubstr("loop1: cannot be written: Too many levels of symbolic links")));
    EXPECT_EQ(std::filesystem::read_symlink("loop1"), "loop2");
    EXPECT_EQ(std::filesystem::read_symlink("loop2"), "loop1");
}

// As editors keep them. A new table has what the umask leaves of 0666.
TEST_F(VelRun, AReplacedTableKeepsItsMode)
{
    for (const auto& [old_mode, umask, mode] : std::initializer_list<std::tuple<int, std::string, int>>{
             {-1, "022", 0644}, {-1, "027", 0640}, {0600, "022", 0600}, {0640, "077", 0640}, {0664, "022", 0664}}) {
        std::filesystem::remove("e");
        if (old_mode >= 0) {
            m_folder.write("e", "the old table\n");
            chmod("e", old_mode);
        }
        EXPECT_EQ(run("n.xml c.sdc --edges e", "umask " + umask + "; ").m_status, 0);
        EXPECT_EQ(int(std::filesystem::status("e").permissions()), mode) << old_mode << ' ' << umask;
    }
}

// A table that replaces a file keeps what of its owner and group the user may set. A file that the user may write but
// not replace has the table written into it once the result is out, as a shell's `>` writes it.
TEST_F(VelRun, AsRootAReplacedTableKeepsItsOwnerAndAFileThatCannotBeReplacedIsWrittenInPlace)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "Only root may give a file away and run vel_run as another user";
    }
    ASSERT_EQ(run("n.xml c.sdc --edges table").m_status, 0);
    const std::string table = m_folder.read("table");
    std::filesystem::permissions(m_folder.path(), std::filesystem::perms(0755));
    constexpr uid_t NOBODY = 65534;
    constexpr gid_t GROUP = 4242; // Of root's file, and among the user's groups.
    const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    struct CASE {
        std::string m_before; // Shell commands, which end in whom to run vel_run as.
        std::string m_arguments;
        int m_status;
        std::string m_place;
        std::string m_expected;
        uid_t m_owner;
        gid_t m_group;
        int m_mode;
        std::string m_message{}; // What standard error ends with.
    };
    std::vector<CASE> cases{
        {"mkdir given; echo old >given/e; chown 65534:65534 given/e; chmod 640 given/e; ", "--edges given/e", 0,
         "given/e", table, NOBODY, NOBODY, 0640},
        // The user may set the group, but not the owner, of the file that replaces root's.
        {"mkdir -m 777 shared; echo old >shared/e; chown 0:4242 shared/e; chmod 664 shared/e; "
         "setpriv --reuid=65534 --regid=65534 --groups=4242 ",
         "--edges shared/e", 0, "shared/e", table, NOBODY, GROUP, 0664},
        // Written in place.
        {"mkdir -m 1777 sticky; echo old >sticky/e; chmod 606 sticky/e; " + as_nobody, "--edges sticky/e", 0,
         "sticky/e", table, 0, 0, 0606},
        {"mkdir locked; echo old >locked/e; chown 65534:65534 locked/e; chmod 640 locked/e; " + as_nobody,
         "--edges locked/e", 0, "locked/e", table, NOBODY, NOBODY, 0640},
        // A run that fails before the table is out leaves the file as it was.
        {"echo old >locked/e; " + as_nobody, "--edges locked/e >/dev/full", 1, "locked/e", "old\n", NOBODY, NOBODY,
         0640},
        // A new table is written though the umask leaves nobody to write it, as a shell's `>` writes it.
        {"mkdir -m 777 masked; umask 222; " + as_nobody, "--edges masked/e", 0, "masked/e", table, NOBODY, NOBODY,
         0444},
    };
    // Root in a container may not be allowed to make a device.
    if (std::system("mknod -m 666 null c 1 3 2>/dev/null") == 0) {
        cases.push_back({"", "--edges null", 0, "null", "", 0, 0, 0666});
    }
    // Nor to mount. Each script runs vel_run, "$0" "$@", in a mount namespace of its own.
    const auto with_mounts = [](const std::string& script) { return "unshare --mount sh -c '" + script + "' "; };
    const std::string vel_run = "\"$0\" \"$@\"";
    if (std::system("unshare --mount true 2>/dev/null") == 0) {
        // Runs vel_run as `user` on full/e, which `make` leaves in a full folder mounted with `options`, and copies
        // the file out to `copy`.
        const std::string fill = "cat /dev/zero >full/zeros; ";
        const auto in_full_folder = [&](const std::string& options, const std::string& make, const std::string& user,
                                        const std::string& copy) {
            return "mkdir -p full; " +
                   with_mounts("mount -t tmpfs -o size=64k," + options + " none full && " + make + " && { " + fill +
                               user + vel_run + "; s=$?; cat full/e >" + copy + "; exit $s; }");
        };
        const std::string roots_file = "seq 1000 >full/e && chmod 606 full/e";
        // A file that is written in place is cut to the table, though it was longer.
        cases.push_back({"seq 1000 >source; chmod 640 source; : >mounted; " +
                             with_mounts("mount --bind source mounted && " + vel_run),
                         "--edges mounted", 0, "source", table, 0, 0, 0640});
        // Nor does it need room for a copy in its folder, as these have none.
        cases.push_back(
            {"seq 1000 >roomy; mkdir -p full; " + with_mounts("mount -t tmpfs -o size=64k none full && : >full/e && "
                                                              "mount --bind roomy full/e && { " +
                                                              fill + vel_run + "; }"),
             "--edges full/e", 0, "roomy", table, 0, 0, 0644});
        cases.push_back({in_full_folder("mode=1777", roots_file, as_nobody, "from_full"), "--edges full/e", 0,
                         "from_full", table, 0, 0, 0644});
        // A user who may replace it after all, through CAP_FOWNER, has it written in place all the same, and not the
        // copy that could not be written. Not every container lets a capability be handed down.
        const std::string with_fowner = as_nobody + "--inh-caps=+fowner --ambient-caps=+fowner ";
        if (std::system((with_fowner + "true 2>/dev/null").c_str()) == 0) {
            cases.push_back({in_full_folder("mode=1777", roots_file, with_fowner, "from_fowner"), "--edges full/e", 0,
                             "from_fowner", table, 0, 0, 0644});
        }
        // A folder on a file system that may only be read, as a container's /etc/hosts is mounted.
        cases.push_back({"echo old >host; chmod 640 host; mkdir read_only; : >read_only/e; " +
                             with_mounts("mount --bind read_only read_only && mount -o remount,bind,ro read_only && "
                                         "mount --bind host read_only/e && " +
                                         vel_run),
                         "--edges read_only/e", 0, "host", table, 0, 0, 0640});
        // A file that may be replaced needs room for its copy, and the run fails without it, leaving the file as it
        // was: the superuser may replace another user's file in that user's folder with the sticky bit, the folder's
        // owner may replace any in it, and anyone may replace another's in a folder without it.
        const std::string no_room = "full/e: cannot be written: No space left on device\n";
        const std::string nobodys_folder = "mode=1777,uid=65534,gid=65534";
        const std::string old_file = "echo old >full/e && chmod 606 full/e";
        cases.push_back(
            {in_full_folder(nobodys_folder, "echo old >full/e && chown 65534:65534 full/e", "", "from_root"),
             "--edges full/e", 1, "from_root", "old\n", 0, 0, 0644, no_room});
        cases.push_back({in_full_folder(nobodys_folder, old_file, as_nobody, "from_owner"), "--edges full/e", 1,
                         "from_owner", "old\n", 0, 0, 0644, no_room});
        cases.push_back({in_full_folder("mode=777", old_file, as_nobody, "from_plain"), "--edges full/e", 1,
                         "from_plain", "old\n", 0, 0, 0644, no_room});
    }
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.m_before + c.m_arguments);
        const OUTCOME outcome = run("n.xml c.sdc " + c.m_arguments, c.m_before);
        EXPECT_EQ(outcome.m_status, c.m_status);
        EXPECT_THAT(outcome.m_err, EndsWith(c.m_message));
        EXPECT_EQ(read_file(c.m_place), c.m_expected);
        struct stat status {};
        EXPECT_EQ(stat(c.m_place.c_str(), &status), 0);
        EXPECT_THAT(std::tuple(status.st_uid, status.st_gid, int(status.st_mode & ALLPERMS)),
                    FieldsAre(c.m_owner, c.m_group, c.m_mode));
    }
    // No copy is left beside a file that could not be replaced.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
    }
}

TEST_F(VelRun, TheMostExtremeLegalTimesGiveAResult)
{
    // Each time that enters a slack is P or M, which are given the two limits either way round.
    const std::string netlist = R"(<tdb_netlist>
        <node id="0" name="clk" type="input"/><node id="1" name="in" type="input"/>
        <node id="2" name="r1" type="register" setup="P" hold="P" clock_to_out="P"/>
        <node id="3" name="r2" type="register" setup="P" hold="M" clock_to_out="M" trigger="falling"/>
        <node id="4" name="out" type="output"/>
        <edge id="0" from="0" to="2" min="P" max="P" kind="clock"/>
        <edge id="1" from="0" to="3" min="M" max="M" kind="clock"/>
        <edge id="2" from="2" to="3" min="P" max="P"/><edge id="3" from="3" to="2" min="M" max="M"/>
        <edge id="4" from="1" to="3" min="-100000000" max="100000000"/><edge id="5" from="2" to="4" min="P" max="P"/>
        </tdb_netlist>)";
    const std::string constraints = R"(
        set_input_delay -clock c [expr P/1000] in
        set_output_delay -clock c [expr P/1000] out
        set_max_delay [expr M/1000] -from r1 -to r2
        set_min_delay [expr P/1000] -from r2
        max_skew_constraint [expr M/1000] -from {in r1 r2} -to {r1 r2 out}
        net_delay_constraint -max [expr M/1000] -from {r1 r2}
        net_delay_constraint -min [expr P/1000] -from {r1 r2}
        net_skew_constraint -from {in r1 r2}
        synchronizer_chain {r1 r2})";
    const auto with_limits = [](const std::string& text, int p) {
        std::string filled;
        for (const char letter : text) {
            filled += letter == 'P' || letter == 'M' ? std::to_string(letter == 'P' ? p : -p) : std::string(1, letter);
        }
        return filled;
    };
    for (const int p : {100'000'000, -100'000'000}) {
        for (const std::string period : {"0.001", "100000"}) {
            m_folder.write("n.xml", with_limits(netlist, p));
            m_folder.write("c.sdc", "create_clock -name c clk -period " + period + with_limits(constraints, p));
            for (const std::string options : {"--mode space", "--set enable_slack_ratio_tightening=true",
                                              "--analysis hold --set enable_hold_backoff=true"}) {
                EXPECT_THAT(run("n.xml c.sdc --abs-guardband 30 --frac-guardband +0.1 " + options),
                            FieldsAre(0, Not(HasSubstr("worst_non_skew_raw_slack: --")), ""))
                    << p << ' ' << period << ' ' << options;
            }
        }
    }
}
