// Runs the engine on one design under the stand-in host. It uses the engine as any host would, through libvel's
// exports.
#include "command_line.h"
#include "redirection.h"
#include "report.h"

#include "base/configuration.h"
#include "base/input_error.h"
#include "base/machine.h"
#include "base/messages.h"
#include "base/profile.h"
#include "compiler/design.h"
#include "compiler/facade.h"
#include "sta/analyser.h"
#include "tdb/xml_reader.h"
#include "vel_host/gen_machine.h"
#include "vel_host/gen_profiler.h"
#include "vel_utst_sys.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace {

constexpr int STATUS_FAILURE = 1;
constexpr int STATUS_BAD_INPUT = 2;

// Does one stage of the run and returns the seconds that it took. With --verbose it says on standard error when the
// stage starts and, once it is done, how long it took.
double run_stage(const RUN_REQUEST& request, const std::string& doing, const std::string& done,
                 const std::function<void()>& work)
{
    if (request.m_is_verbose) {
        std::cerr << "vel_run: " << doing << '\n';
    }
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (request.m_is_verbose) {
        std::array<char, 32> text{};
        const char* end = std::to_chars(text.begin(), text.end(), seconds, std::chars_format::fixed, 2).ptr;
        std::cerr << "vel_run: " << done << " in " << std::string_view(text.data(), end) << " s\n";
    }
    return seconds;
}

void load_files(const RUN_REQUEST& request)
{
    if (request.m_threads) {
        PUT_PROCESSOR_MANAGER::initialize(*request.m_threads, *request.m_threads);
    }
    if (request.m_with_profile) {
        GEN_PROFILE_BINS::initialize("vel_run", true, true);
    }
    run_stage(request, "reading the netlist", "read the netlist",
              [&] { tdb_read_netlist(zcu_create_netlist(), *request.m_netlist_path); });
    run_stage(request, "reading the constraints", "read the constraints",
              [&] { zcu_read_constraints(*request.m_constraints_path); });
}

void load_example(const RUN_REQUEST& request)
{
    // The unit-test environment takes a missing one for its own fault.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (const char* name : {"krs_vel_test_input.tdb_netlist.xml", "krs_vel_test_input.sdc"}) {
        if (!std::ifstream(folder / name)) {
            throw MSG_INPUT_ERROR(folder / name, 0, std::string("cannot be read: ") + std::strerror(errno));
        }
    }
    if (request.m_threads) {
        cfg_set("vel_utst_num_parallel_processors", *request.m_threads);
    }
    run_stage(request, "setting up the example", "set up the example", [] { VEL_UTST_INITIALIZER::env_init(); });
}

void set_hold_optimization(int value)
{
    HDB_CAP_INST* cap_inst = ZCU_FACADE_UTIL::get_instance()->get_facade()->get_cap_inst();
    cap_inst->m_options[HDB_OPTION_ID::OPTIMIZE_HOLD_TIMING] = value;
}

std::unique_ptr<VEL_SLACK_GUARDBAND_PARAMS_SYS> make_guardband_params(const RUN_REQUEST& request)
{
    using enum VEL_IO_SUBDOMAIN_TYPE;
    std::unique_ptr params = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    for (const VEL_LPSP_TYPE lpsp : {VEL_LPSP_TYPE::LP, VEL_LPSP_TYPE::SP}) {
        for (const VEL_IO_SUBDOMAIN_TYPE io : {NON_IO_SUBDOMAIN, IO_SUBDOMAIN}) {
            params->set_abs_base(STA_SAFE_TIME(request.m_abs_guardband), lpsp, io);
            params->set_frac_base(VEL_FRACTION(request.m_frac_guardband), lpsp, io);
        }
    }
    params->set_relaxed_guardbanded_slack_relaxation_fractional_target(VEL_FRACTION(request.m_relaxation_target));
    return params;
}

struct TIMED_RESULT {
    VEL_SYS::FLOW_RESULT m_last;
    std::vector<double> m_seconds;
};

TIMED_RESULT call_engine(const RUN_REQUEST& request)
{
    const std::unique_ptr guardband_params = make_guardband_params(request);
    std::vector<float> baseline_worst_slacks;
    std::vector<float> baseline_metrics;
    VEL_SYS::FLOW_OPTIONS options = request.m_flow;
    options.slack_guardband_params = guardband_params.get();
    options.fom_baseline_domain_worst_slacks = &baseline_worst_slacks;
    options.fom_baseline_domain_metrics = &baseline_metrics;

    TIMED_RESULT result;
    const std::string calls = std::to_string(request.m_repeat.value_or(1));
    for (int call = 1; call <= request.m_repeat.value_or(1); ++call) {
        result.m_last = {}; // Or two results would be in memory at once, and freeing one would be timed.
        const std::string count = " (" + std::to_string(call) + " of " + calls + ")";
        result.m_seconds.push_back(run_stage(request, "calling the engine" + count, "called the engine" + count,
                                             [&] { result.m_last = VEL_SYS::run_flow(options); }));
    }
    return result;
}

// The table goes to the open descriptor that it names, if it names one, and otherwise to the file.
void run_and_report(const RUN_REQUEST& request, std::optional<int> named_descriptor, std::optional<PENDING_FILE>& file)
{
    const VEL_NETLIST_KEEP_ALIVE keep_alive(request.m_mode);
    const TIMED_RESULT result = call_engine(request);

    const TDB_NETLIST* netlist = tdb_get_current_store();
    const bool has_table = request.m_edges_path && netlist;
    const std::string path = has_table ? *request.m_edges_path : "";
    const std::optional<int> descriptor = has_table ? named_descriptor : std::nullopt;
    PENDING_FILE* const table = has_table && file ? &*file : nullptr;
    const auto write_table = [&](std::ostream& out) { print_edge_table(out, *netlist, result.m_last); };
    const auto in_stage = [&](const std::function<void()>& work) {
        run_stage(request, "writing the table", "wrote the table", work);
    };

    // The file first, but in its place last: if it cannot be written there is to be no result, and if the result
    // cannot be printed the place keeps what it held. What has no place to keep is written after the result.
    const bool is_after_result = descriptor || (table && table->is_device_or_pipe());
    if (table && !is_after_result) {
        in_stage([&] { table->write(write_table); });
    }
    print_scalars(std::cout, result.m_last);
    if (request.m_repeat) {
        print_flow_seconds(std::cout, result.m_seconds);
    }
    if (is_after_result) {
        in_stage([&] {
            if (descriptor == STDOUT_FILENO) {
                write_table(std::cout);
            } else if (std::cout.flush()) { // Which may share the file.
                if (descriptor) {
                    write_to_descriptor(path, *descriptor, write_table);
                } else {
                    table->write(write_table);
                }
            }
        });
    }
    if (!std::cout.flush()) {
        throw std::runtime_error("standard output cannot be written");
    }
    if (table) {
        table->keep();
    }
}

void run(const RUN_REQUEST& request)
{
    // Before anything runs, as a shell opens a redirection before the command, and before Tcl's start-up can give a
    // closed standard descriptor to /dev/null.
    const std::string path = request.m_edges_path.value_or(""); // Empty only without a table.
    const std::optional<int> descriptor = path.empty()              ? std::nullopt
                                          : path == STANDARD_OUTPUT ? STDOUT_FILENO
                                                                    : find_named_descriptor(path);
    std::optional<PENDING_FILE> file;
    if (!path.empty() && !descriptor) {
        file.emplace(path);
    }
    std::optional<MSG_SCOPED_DEBUG_SINK> sink;
    if (request.m_is_verbose) {
        sink.emplace([](const std::string& text) { std::cerr << (text.ends_with('\n') ? text : text + '\n'); });
    }
    for (const auto& [name, value] : request.m_configuration) {
        cfg_set(name, value);
    }
    if (request.m_netlist_path) {
        load_files(request);
    } else {
        load_example(request);
    }
    // Now, or the first call's time would include the analyser's.
    if (STA_ANALYSER* analyser = sta_get_analyser()) {
        run_stage(request, "analysing the design", "analysed the design", [&] { analyser->prepare({}); });
    }
    if (request.m_hold_optimization) {
        set_hold_optimization(*request.m_hold_optimization);
    }

    put_run_on_processors([&] { run_and_report(request, descriptor, file); });

    sink.reset(); // Finalising logs the profile, which is for --profile to show.
    if (!request.m_netlist_path) {
        VEL_UTST_INITIALIZER::env_finalize();
    }
    if (request.m_with_profile) {
        std::cerr << gen_format_profile();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A write that fails is to be reported and tidied up after, and not to kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    remove_pending_file_on_signals();
    // Or the first file to be opened would take its place: Tcl opens /dev/null there.
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        std::cerr << "vel_run: standard output cannot be written: " << std::strerror(errno) << '\n';
        return STATUS_FAILURE;
    }
    try {
        if (const std::optional request = parse_command_line(argc, argv)) {
            run(*request);
        }
        return 0;
    } catch (const COMMAND_LINE_ERROR& error) {
        std::cerr << "vel_run: " << error.what() << " (see --help)\n";
        return STATUS_BAD_INPUT;
    } catch (const MSG_INPUT_ERROR& error) {
        std::cerr << error.what() << '\n';
        return STATUS_BAD_INPUT;
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& error) {
        std::cerr << "vel_run: internal error in " << error.m_module << " at " << error.m_file << ':' << error.m_line
                  << ": " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "vel_run: " << error.what() << '\n';
    }
    return STATUS_FAILURE;
}
