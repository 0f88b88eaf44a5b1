// vel_bench [EDGES] [--benchmark_...]: times the engine on designs of about a million edges, or of EDGES, and ends with
// a table of ratios. Times mean little across machines, so the yardstick is a "sort": a serial std::sort of as many
// random 32-bit integers as the design has edges, timed in the same run.
#include "designs.h"

#include "base/machine.h"
#include "compiler/design.h"
#include "sta/analyser.h"
#include "tdb/records.h"
#include "vel_host/gen_machine.h"
#include "vel_host/sta_db_mgr.h"
#include "vel_host/tdb_xml.h"
#include "vel_interface_sys.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <tuple>

namespace {

// The labels in print_table speak of 8 threads, so changing this number makes them false. It is
// also the default of CALL_CASE, which the one_thread cases override.
constexpr int THREADS = 8;

// Set in main before add_benchmarks, which already works out some sizes from it. The other
// benchmarks read it when they run.
int g_num_edges = 1000000;

// What the benchmarks have measured, for the closing table.
std::map<std::string, double> g_figures;

// The clock is a steady one, so a change to the system's time during the work does not spoil the
// result.
template <class WORK>
double seconds_of(const WORK& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the benchmark's iterations, each of which gives its own time, and returns the median.
template <class ITERATION>
double median_of_iterations(benchmark::State& state, const ITERATION& iteration)
{
    // There must be at least one iteration, or there is no element to return. With 9 times the
    // element at index 4 is the true median; with 1,000 it is the one at index 500, the upper of
    // the two in the middle.
    std::vector<double> times;
    while (state.KeepRunning()) {
        // UseManualTime in add_benchmark makes the library report this time and not its own, so
        // whatever an iteration does outside its own clock stays out of the figures.
        state.SetIterationTime(times.emplace_back(iteration()));
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

// Calls with vel_run's default options, under one keep-alive.
class CALLER {
public:
    explicit CALLER(VEL_NETLIST_MODE mode) : m_keep_alive(mode) {}

    // The result is declared outside the timed work, so freeing it comes after the clock has
    // stopped. It is gone when the method returns, and so neither outlives the keep-alive nor is
    // in memory during the next call.
    double time_a_call() const
    {
        VEL_SYS::FLOW_RESULT result;
        return seconds_of([&] { result = VEL_SYS::run_flow(m_options); });
    }

private:
    // First of the members, so it is made before the others and destroyed after them.
    VEL_NETLIST_KEEP_ALIVE m_keep_alive;
    std::unique_ptr<VEL_SLACK_GUARDBAND_PARAMS_SYS> m_params = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    // Must stay below m_params: members are initialised in the order of their declaration, and
    // this one takes the pointer that m_params holds.
    VEL_SYS::FLOW_OPTIONS m_options{.enable_max_skew_slacks = true,
                                    .enable_net_delay_analysis = true,
                                    .enable_net_delay_skew_analysis = true,
                                    .enable_default_skew_analysis = true,
                                    .enable_compute_unrelaxed_slacks = true,
                                    .enable_compute_relaxed_slacks = true,
                                    .slack_guardband_params = m_params.get(),
                                    .enable_slack_ratios = true,
                                    .enable_edge_criticalities = true};
};

// Rates are taken over this count and not over the number asked for, since the generator makes
// only about that many: most shapes add whole blocks until the number is reached, and so may go
// past it.
int count_edges()
{
    return tdb_get_current_store()->get_edges().m_count;
}

// The engine's own analyses add to these, so the time for each slack entry is a little less than it seems.
double count_reported_slacks(std::uint32_t analyses = STA_SETUP)
{
    // Counts callbacks, not distinct paths: a slack that is reported on several edges counts once
    // on each. The count is a double, so that dividing seconds by it needs no conversion.
    struct COUNTER : STA_SLACK_CALCULATOR_CALLBACK_BASE {
        void on_slack(const STA_SLACK_CALCULATOR_HELPER&) override { ++m_count; }
        double m_count = 0;
    } counter;
    std::unique_ptr<STA_SLACK_CALCULATOR> calculator;
    sta_get_db_mgr()->get_timer_engine()->make_slack_calculator(calculator);
    calculator->set_analysis_types(analyses, sta_get_corners(), false);
    tdb_for_each(tdb_get_current_store()->get_edges(),
                 [&](const TDB_EDGE& edge) { calculator->iterate_over_node_or_edge_slacks(counter, edge); });
    return counter.m_count;
}

// Gives the yardstick. Other benchmarks can run without it, but then print_row drops the rows that
// are measured in sorts.
void time_sort(benchmark::State& state)
{
    std::mt19937 random;
    std::vector<std::uint32_t> numbers(g_num_edges);
    g_figures["sort"] = median_of_iterations(state, [&] {
        // Fresh numbers for each iteration, made outside the clock; otherwise every sort after the
        // first would be given numbers already in order. The generator has its default seed, so
        // each run of the program sorts the same sequences.
        std::ranges::generate(numbers, [&] { return static_cast<std::uint32_t>(random()); });
        return seconds_of([&] { std::sort(numbers.begin(), numbers.end()); });
    });
    g_figures["sort per edge"] = g_figures["sort"] / g_num_edges;
}

// One row of the benchmarks that time calls. The name is also the key in g_figures, alone and with
// " per edge" or " per slack" after it, and print_table looks it up by that spelling. The size is
// a multiple of g_num_edges: 0.06 of a million asks for 60,000 edges.
struct CALL_CASE {
    std::string m_name;
    SHAPE m_shape = SHAPE::ROUTED;
    double m_size = 1;
    VEL_NETLIST_MODE m_mode = VEL_NETLIST_MODE::SPEED;
    int m_threads = THREADS;
};

// Times calls after the first under one keep-alive, and files the median three ways: as it is, per
// edge and per slack.
void time_warm_calls(benchmark::State& state, const CALL_CASE& call)
{
    zcu_constrain_from_text(generate_design(call.m_shape, static_cast<int>(call.m_size * g_num_edges)));
    // Set for each case, because the benchmark before it may have left another number of threads.
    PUT_PROCESSOR_MANAGER::initialize(call.m_threads, call.m_threads);
    put_run_on_processors([&] {
        const CALLER caller(call.m_mode);
        // Not timed: it takes the work that only the first call under a keep-alive has to do,
        // which time_first_calls measures.
        caller.time_a_call();
        const double seconds = median_of_iterations(state, [&] { return caller.time_a_call(); });
        g_figures[call.m_name] = seconds;
        // The inner assignment files seconds per edge for the table, and the counter shows the
        // same in nanoseconds: 0.05 s over a million edges is 5e-8 s, or 50 ns.
        state.counters["ns_per_edge"] = 1e9 * (g_figures[call.m_name + " per edge"] = seconds / count_edges());
        state.counters["ns_per_slack"] =
            1e9 * (g_figures[call.m_name + " per slack"] = seconds / count_reported_slacks());
    });
}

// Each under a keep-alive of its own, as after a change to the netlist.
void time_first_calls(benchmark::State& state)
{
    zcu_constrain_from_text(generate_design(SHAPE::ROUTED, g_num_edges));
    PUT_PROCESSOR_MANAGER::initialize(THREADS, THREADS);
    put_run_on_processors([&] {
        // The temporary lives until the whole expression is done, so the keep-alive is made before
        // the clock starts and released after it has stopped.
        const auto first_call = [] { return CALLER(VEL_NETLIST_MODE::SPEED).time_a_call(); };
        g_figures["first call per edge"] = median_of_iterations(state, first_call) / count_edges();
    });
}

// The host's analyser alone, timing the design afresh each time as after a change to the netlist.
void time_analysis(benchmark::State& state, const std::string& name, SHAPE shape, int num_edges)
{
    zcu_constrain_from_text(generate_design(shape, num_edges));
    const double seconds = median_of_iterations(state, [] {
        // Stands for the change to the netlist, without which later iterations would not time the
        // design afresh. Like the trimming below, it is outside the clock.
        tdb_get_current_store()->link_edges();
        malloc_trim(0); // So that it starts on fresh pages, as in a process of its own.
        return seconds_of([] { sta_get_analyser()->prepare({}); });
    });
    // The plain time serves for comparing designs of like size; the time per slack serves where
    // the sizes differ, as with crossbars of 1,000 and 2,000 registers. Both setup and hold slacks
    // are counted here, unlike in time_warm_calls.
    g_figures[name] = seconds;
    g_figures[name + " per slack"] = seconds / count_reported_slacks(STA_SETUP | STA_HOLD);
}

// Returns the process's peak memory in bytes.
double run_vel_run(const std::string& netlist_path, const std::string& constraints_path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sent to /dev/null and not closed, as vel_run gives up at once if its standard output is
    // closed.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Four places for three words: the last is left null, which ends the argument list.
    const std::array<const char*, 4> words{VEL_RUN_PATH, netlist_path.c_str(), constraints_path.c_str()};

    pid_t child = 0;
    // Stays -1 if the process cannot be started, so that case ends in the same exception as a
    // non-zero exit or death by a signal.
    int status = -1;
    rusage usage{};
    if (posix_spawn(&child, words[0], &actions, nullptr, const_cast<char* const*>(words.data()), environ) == 0) {
        // Gives the usage of this child alone. The total for all children would keep the largest
        // peak of any earlier one.
        wait4(child, &status, 0, &usage);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        throw std::runtime_error("vel_run failed");
    }
    // Linux gives the peak in units of 1,024 bytes.
    return 1024.0 * static_cast<double>(usage.ru_maxrss);
}

// A child's peak memory starts at its parent's, so this must run while this process is still small.
void time_whole_process(benchmark::State& state)
{
    // The process id keeps two benchmarks that run at once from writing to the same files.
    const std::string stem = std::filesystem::temp_directory_path() / ("vel_bench_" + std::to_string(getpid()));
    // Must come before the netlist is written, since generating the constraints also makes the
    // netlist the current one. The stream is a temporary, so the file is closed, and complete, by
    // the end of the statement.
    std::ofstream(stem + ".sdc") << generate_design(SHAPE::ROUTED, g_num_edges);
    tdb_xml_write(tdb_get_current_store(), (stem + ".xml").c_str(), false, {});

    // The reference stays good while other figures are added, as a std::map does not move its
    // elements. Each iteration overwrites the value, so the last one's peak is what remains.
    double& peak_bytes = g_figures["peak bytes per edge"];
    const auto run = [&] { peak_bytes = run_vel_run(stem + ".xml", stem + ".sdc") / count_edges(); };
    g_figures["process per edge"] = median_of_iterations(state, [&] { return seconds_of(run); }) / count_edges();
    std::filesystem::remove(stem + ".xml");
    std::filesystem::remove(stem + ".sdc");
}

// What the process has in memory, once its allocator has let go of what is free.
double get_resident_megabytes()
{
    malloc_trim(0);
    double pages = 0;
    // The first field is the total size and the second the resident part, both in pages; reading
    // twice into one variable keeps the second. With pages of 4,096 bytes, 25,000 of them give
    // 102.4 MB.
    std::ifstream("/proc/self/statm") >> pages >> pages;
    return pages * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Shows whether memory grows from call to call. All three figures are differences from a reading
// taken once the design and the threads exist, so they leave those out.
void watch_memory_over_many_calls(benchmark::State& state)
{
    zcu_constrain_from_text(generate_design(SHAPE::ROUTED, g_num_edges / 10));
    PUT_PROCESSOR_MANAGER::initialize(THREADS, THREADS);
    const double before = get_resident_megabytes();
    {
        // The braces end the caller's life, and with it the keep-alive, before the last reading.
        const CALLER caller(VEL_NETLIST_MODE::SPEED);
        for (int call = 0; call < 10; ++call) {
            caller.time_a_call();
        }
        g_figures["megabytes at first"] = get_resident_megabytes() - before;
        // Run for its calls; the median is not used. The number of calls is the iteration count
        // given in add_benchmarks.
        median_of_iterations(state, [&] { return caller.time_a_call(); });
        g_figures["megabytes at last"] = get_resident_megabytes() - before;
    }
    g_figures["megabytes afterwards"] = get_resident_megabytes() - before;
}

// The number of iterations is fixed, so the library does not choose one by how long they take. It
// keeps copies of the arguments, which the callers need: their loop variables are gone by the time
// the benchmarks run.
template <class... FUNCTION_AND_ARGUMENTS>
void add_benchmark(const std::string& name, int iterations, const FUNCTION_AND_ARGUMENTS&... function_and_arguments)
{
    benchmark::RegisterBenchmark(name.c_str(), function_and_arguments...)
        ->Iterations(iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void add_benchmarks()
{
    add_benchmark("sort", 9, time_sort);
    // Kept near the front, as time_whole_process needs this process to be small. Only the sort
    // comes before it, with 4 MB of numbers for a million edges.
    add_benchmark("process", 3, time_whole_process);
    add_benchmark("memory", 1000, watch_memory_over_many_calls);
    add_benchmark("first_call", 9, time_first_calls);
    for (const CALL_CASE& call : std::initializer_list<CALL_CASE>{
             {.m_name = "routed"},
             {.m_name = "one_thread", .m_threads = 1},
             {.m_name = "space_mode", .m_mode = VEL_NETLIST_MODE::SPACE},
             {.m_name = "many_subdomains", .m_shape = SHAPE::MANY_SUBDOMAINS},
             {.m_name = "many_groups", .m_shape = SHAPE::MANY_GROUPS},
             {.m_name = "many_per_edge", .m_shape = SHAPE::MANY_PER_EDGE},
             {.m_name = "hub", .m_shape = SHAPE::HUB, .m_size = 0.4},
             {.m_name = "synchronised_hub", .m_shape = SHAPE::SYNCHRONISED_HUB, .m_size = 0.06},
             {.m_name = "larger_synchronised_hub", .m_shape = SHAPE::SYNCHRONISED_HUB, .m_size = 0.24},
             {.m_name = "ten_times_larger", .m_size = 10},
         }) {
        add_benchmark(call.m_name, 21, time_warm_calls, call);
    }
    // A register of a crossbar brings three edges: from its clock, to the hub and back from it. So
    // 3,000 edges make 1,000 registers. These sizes do not follow EDGES.
    for (const int num_start_points : {1000, 2000}) {
        const std::string name = "crossbar_" + std::to_string(num_start_points);
        add_benchmark(name, 5, time_analysis, name, SHAPE::CROSSBAR, 3 * num_start_points);
    }
    for (const auto& [name, shape, num_registers] : std::initializer_list<std::tuple<std::string, SHAPE, int>>{
             {"meeting_crossbar", SHAPE::MEETING_CROSSBAR, 2000},
             {"small_crossbars", SHAPE::SMALL_CROSSBARS, 64000},
             {"small_meeting_crossbars", SHAPE::SMALL_MEETING_CROSSBARS, 64000},
             {"delay_by_clock_on_top", SHAPE::DELAY_BY_CLOCK_ON_TOP, 8000},
             {"delay_by_clock_after_each", SHAPE::DELAY_BY_CLOCK_AFTER_EACH, 8000},
             {"false_path_to_one", SHAPE::FALSE_PATH_TO_ONE, 8000},
             {"false_path_to_all", SHAPE::FALSE_PATH_TO_ALL, 8000},
             {"false_path_to_all_first", SHAPE::FALSE_PATH_TO_ALL_FIRST, 8000},
             {"bundle_on_ids_2048_apart", SHAPE::BUNDLE_ON_IDS_2048_APART, 500},
             {"bundle_on_ids_2049_apart", SHAPE::BUNDLE_ON_IDS_2049_APART, 500},
         }) {
        add_benchmark(name, 5, time_analysis, name, shape, 3 * num_registers);
    }
    // A million edges give 31,250 and 4 million, 128 times as many, which is why print_table
    // compares these two per slack.
    for (const auto& [name, num_edges] : std::initializer_list<std::pair<std::string, int>>{
             {"short_merging_bundle", g_num_edges / 32},
             {"long_merging_bundle", 4 * g_num_edges},
         }) {
        add_benchmark(name, 5, time_analysis, name, SHAPE::MERGING_BUNDLE, num_edges);
    }
    // Taken by value, since the body changes it: each mesh is registered with 8 threads, and then
    // again with one under a longer name. The first registration has its own copy and is not
    // affected.
    for (CALL_CASE call : std::initializer_list<CALL_CASE>{
             {.m_name = "small_mesh", .m_shape = SHAPE::SHALLOW_MESH, .m_size = 0.04},
             {.m_name = "middling_mesh", .m_shape = SHAPE::DEEP_MESH, .m_size = 0.4},
             {.m_name = "large_mesh", .m_shape = SHAPE::DEEP_MESH, .m_mode = VEL_NETLIST_MODE::SPACE},
         }) {
        add_benchmark(call.m_name, 51, time_warm_calls, call);
        call.m_name += "_one_thread";
        call.m_threads = 1;
        add_benchmark(call.m_name, 21, time_warm_calls, call);
    }
}

// Leaves out a row whose benchmarks did not run.
void print_row(const char* what, const char* target, const std::string& figure, const std::string& unit = "one")
{
    // Looked up with contains first, because the subscript would add a missing figure as zero. The
    // target is only printed, not compared with the figure.
    if (g_figures.contains(figure) && g_figures.contains(unit)) {
        std::printf("| %s | %s | %.2f |\n", what, target, g_figures[figure] / g_figures[unit]);
    }
}

void print_table()
{
    // The default unit of print_row. Without it the rows that show a plain figure, such as the
    // megabytes, would be left out.
    g_figures["one"] = 1;
    std::printf("\n| what | target | measured |\n|---|---|---|\n");
    // At 25 ns an edge for the call and 80 ns for the sort, this prints 0.31.
    print_row("a warm call on 8 threads, in sorts", "at most 0.36", "routed per edge", "sort per edge");
    print_row("the same in space mode", "at most 0.8", "space_mode per edge", "sort per edge");
    print_row("the first call after the netlist changes", "at most 3", "first call per edge", "sort per edge");
    print_row("1 thread against 8", "at least 5", "one_thread per edge", "routed per edge");
    print_row("the same, a mesh of 40,000 edges", "at least 3", "small_mesh_one_thread", "small_mesh");
    print_row("the same, a mesh of 400,000 edges", "at least 5", "middling_mesh_one_thread", "middling_mesh");
    print_row("the same, a mesh of a million edges in space mode", "at least 5", "large_mesh_one_thread", "large_mesh");
    print_row("time per edge at ten times the size", "at most 1.3", "ten_times_larger per edge", "routed per edge");
    print_row("time per slack, 5,000 subdomains", "at most 3", "many_subdomains per slack", "routed per slack");
    print_row("time per slack, 50,000 relaxation groups", "at most 3", "many_groups per slack", "routed per slack");
    print_row("time per slack, 16 subdomains on every edge", "at most 3", "many_per_edge per slack",
              "routed per slack");
    print_row("time per slack, 100,000 fanins and fanouts", "at most 3", "hub per slack", "routed per slack");
    // Plain times, so the growth in size is part of the ratio: time in proportion to the edges
    // would give 4.
    print_row("a hub behind a synchroniser, at four times the size", "at most 6", "larger_synchronised_hub",
              "synchronised_hub");
    print_row("the analyser's time per slack, a crossbar of 2,000 registers against 1,000", "at most 1.3",
              "crossbar_2000 per slack", "crossbar_1000 per slack");
    print_row("the analyser, a crossbar of 2,000 registers whose groups merge their slacks, against the crossbar",
              "at most 2", "meeting_crossbar", "crossbar_2000");
    print_row("the same, 16,000 crossbars of four registers on clocks of their own", "at most 2",
              "small_meeting_crossbars", "small_crossbars");
    print_row("the analyser, 8,000 like lines with a max delay by clock after each, against it once on top",
              "at most 3", "delay_by_clock_after_each", "delay_by_clock_on_top");
    print_row("the analyser, a false path from 8,000 groups to 8,000 registers that none reaches, against one to one",
              "at most 3", "false_path_to_all", "false_path_to_one");
    print_row("the same, with the false path before their lines", "at most 3", "false_path_to_all_first",
              "false_path_to_one");
    print_row("the analyser, 500 groups that merge their slacks on a bundle of 500 edges whose ids lie 2,048 apart, "
              "against 2,049",
              "at most 1.5", "bundle_on_ids_2048_apart", "bundle_on_ids_2049_apart");
    print_row("the analyser's time per slack, 8 groups that merge their slacks on a bundle of 4 million edges, against "
              "31,250",
              "at most 1.5", "long_merging_bundle per slack", "short_merging_bundle per slack");
    print_row("peak memory of `vel_run`, bytes per edge", "at most 450", "peak bytes per edge");
    print_row("`vel_run` from start to finish, in sorts", "at most 60", "process per edge", "sort per edge");
    print_row("MB held after 10 calls on a tenth of the design", "", "megabytes at first");
    print_row("after 1,000 more", "the same", "megabytes at last");
    print_row("after the last keep-alive has gone", "given back", "megabytes afterwards");
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the options it knows out of argv, which leaves the program's name and perhaps EDGES to
    // be counted below.
    benchmark::Initialize(&argc, argv);
    if (argc == 2) {
        // Text that is not a number gives 0, which the check below turns away. So does an unknown
        // option that stands alone.
        g_num_edges = std::atoi(argv[1]);
    }
    if (argc > 2 || g_num_edges < 100) {
        std::fprintf(stderr, "usage: vel_bench [EDGES, at least 100] [--benchmark_...]\n");
        return 2;
    }
    // Only now, as the sizes of the merging bundles are worked out from g_num_edges on
    // registration.
    add_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // After the benchmarks, which fill in g_figures as they run. With a filter on the command line
    // only the rows whose figures exist appear.
    print_table();
    return 0;
}
