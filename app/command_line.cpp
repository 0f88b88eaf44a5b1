/*
 * Turns the program's arguments into one RUN_REQUEST, throws COMMAND_LINE_ERROR for what it cannot
 * accept, or prints the help and returns nothing. The table FLOW_FIELDS supplies the defaults, the
 * names that --set takes and the list in the help, so that the three agree. Defaults are written
 * first; CLI11 then hands the options' texts to functions that hold references into the request
 * and overwrite them. Checks that weigh one option against another come last, once the whole
 * command line is read, since options may come in any order.
 */
#include "command_line.h"
#include "configuration_variables.h"

#include "tdb/netlist_rules.h"
#include "vel_host/zcu_facade.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <variant>

namespace {

using VEL_SYS::FLOW_OPTIONS;

// Bounds both --threads and vel_utst_num_parallel_processors, which reach the request by different
// routes.
constexpr int MAX_THREADS = 1024;

// Ties a name to a member of FLOW_OPTIONS, so that a new row in the table is enough to give a
// field its default, its --set and its line in the help.
struct FLOW_FIELD {
    std::string_view m_name;
    // The alternative held decides how the text is parsed, and so what is accepted: a std::uint8_t
    // member refuses 256, and a bool member refuses 1.
    std::variant<bool FLOW_OPTIONS::*, std::int32_t FLOW_OPTIONS::*, std::uint8_t FLOW_OPTIONS::*> m_member;
    // Text rather than a value, because it goes through the same parser as a --set and is printed
    // as it stands in the help.
    std::string_view m_default;
};

constexpr auto FLOW_FIELDS = std::to_array<FLOW_FIELD>({
    {"sta_db_mgr_setting", &FLOW_OPTIONS::sta_db_mgr_setting, "0"},
    {"enable_max_skew_slacks", &FLOW_OPTIONS::enable_max_skew_slacks, "true"},
    {"enable_net_delay_analysis", &FLOW_OPTIONS::enable_net_delay_analysis, "true"},
    {"enable_net_delay_skew_analysis", &FLOW_OPTIONS::enable_net_delay_skew_analysis, "true"},
    {"enable_default_skew_analysis", &FLOW_OPTIONS::enable_default_skew_analysis, "true"},
    {"enable_compute_unrelaxed_slacks", &FLOW_OPTIONS::enable_compute_unrelaxed_slacks, "true"},
    {"enable_compute_relaxed_slacks", &FLOW_OPTIONS::enable_compute_relaxed_slacks, "true"},
    {"enable_hold_backoff", &FLOW_OPTIONS::enable_hold_backoff, "false"},
    {"fom_use_sum_of_worst_slacks", &FLOW_OPTIONS::fom_use_sum_of_worst_slacks, "false"},
    {"fom_slack_range_in_ps", &FLOW_OPTIONS::fom_slack_range_in_ps, "0"},
    {"fom_return_baseline_domain_info", &FLOW_OPTIONS::fom_return_baseline_domain_info, "false"},
    {"enable_slack_ratios", &FLOW_OPTIONS::enable_slack_ratios, "true"},
    {"use_max_possible_slack_for_sr_computation", &FLOW_OPTIONS::use_max_possible_slack_for_sr_computation, "false"},
    {"enable_slack_ratio_tightening", &FLOW_OPTIONS::enable_slack_ratio_tightening, "false"},
    {"enable_edge_criticalities", &FLOW_OPTIONS::enable_edge_criticalities, "true"},
    {"return_clock_network_edges", &FLOW_OPTIONS::return_clock_network_edges, "false"},
    {"racad_mode", &FLOW_OPTIONS::racad_mode, "0"},
});

// The words in expected have to follow "is not": --threads 0 gives --threads: "0" is not an
// integer from 1 to 1024. Callers rely on this not returning, and go on to use what they have
// checked.
[[noreturn]] void refuse(std::string_view name, std::string_view text, const std::string& expected)
{
    throw COMMAND_LINE_ERROR(std::string(name) + ": \"" + std::string(text) + "\" is not " + expected);
}

// Stricter than CLI11, which takes octal, "nan" and an empty text.
template <class NUMBER>
NUMBER parse_number(std::string_view name, std::string_view text, NUMBER least = std::numeric_limits<NUMBER>::lowest(),
                    NUMBER greatest = std::numeric_limits<NUMBER>::max())
{
    NUMBER number{};
    // std::from_chars takes a minus but no plus, so one plus is skipped for it. "+5" gives 5,
    // while "+-5" keeps its plus and is refused rather than read as -5.
    const bool has_plus = text.starts_with('+') && !text.starts_with("+-");
    const auto [end, error] = std::from_chars(text.data() + (has_plus ? 1 : 0), text.data() + text.size(), number);
    // std::from_chars stops without an error at the first character that it cannot use, so "12x"
    // would otherwise pass as 12.
    const bool is_all_read = end == text.data() + text.size();
    // Overflow and underflow share one error code, so the message names both. 1e99 for a float
    // ends here; an integer out of range goes on to the message below, which tells its limits.
    if (std::is_floating_point_v<NUMBER> && is_all_read && error == std::errc::result_out_of_range) {
        refuse(name, text, "within the range of a float: it is too large, or too near 0");
    }
    // The range is tested as a negation because both comparisons are false for NaN, which is thus
    // refused. Infinity fails against the default limits, which are the finite extremes of the
    // type.
    if (error != std::errc() || !is_all_read || !(number >= least && number <= greatest)) {
        refuse(name, text,
               std::is_integral_v<NUMBER>
                   ? "an integer from " + std::to_string(least) + " to " + std::to_string(greatest)
                   : "a finite number");
    }
    return number;
}

// The type of the variable picks the parser. A refusal throws before the assignment, so value then
// keeps what it held.
template <class VALUE>
void parse_into(VALUE& value, std::string_view name, std::string_view text)
{
    if constexpr (std::is_same_v<VALUE, bool>) {
        if (text != "true" && text != "false") {
            refuse(name, text, "true or false");
        }
        value = text == "true";
    } else {
        value = parse_number<VALUE>(name, text);
    }
}

// Both parts are views into the assignment, and last no longer than its text.
std::pair<std::string_view, std::string_view> split_assignment(std::string_view option, std::string_view assignment)
{
    // The first equals sign divides, so "a=b=c" gives "a" and "b=c". An empty value, as in "a=",
    // passes here and is left for the value's parser to refuse; an empty name is refused at once.
    const std::size_t equals = assignment.find('=');
    if (equals == 0 || equals == std::string_view::npos) {
        refuse(option, assignment, "NAME=VALUE");
    }
    return {assignment.substr(0, equals), assignment.substr(equals + 1)};
}

void set_field(FLOW_OPTIONS& flow, const FLOW_FIELD& field, std::string_view text)
{
    // The lambda is instantiated for each member type in the variant, and flow.*member gives
    // parse_into a reference of that type to fill.
    std::visit([&](auto member) { parse_into(flow.*member, field.m_name, text); }, field.m_member);
}

void assign_field(FLOW_OPTIONS& flow, std::string_view assignment)
{
    const auto [name, text] = split_assignment("--set", assignment);
    // An exact match on the name. A field that is set twice keeps the later value, as each
    // assignment overwrites the one before.
    const auto* field = std::ranges::find(FLOW_FIELDS, name, &FLOW_FIELD::m_name);
    if (field == FLOW_FIELDS.end()) {
        refuse("--set", name, "a boolean or integer field of FLOW_OPTIONS");
    }
    set_field(flow, *field, text);
}

// The number of letters to insert, delete or replace to turn one text into the other.
std::size_t count_edits(std::string_view from, std::string_view to)
{
    // A single row of the edit distance table: row[n] is the cost of turning the letters of from
    // read so far into the first n letters of to.
    std::vector<std::size_t> row(to.size() + 1);
    // Before a letter is read, reaching n letters takes n insertions.
    std::iota(row.begin(), row.end(), 0);
    for (const char letter : from) {
        // Keeps the old row[0] for the first replacement, then raises it, since turning the read
        // letters into an empty text deletes them all.
        std::size_t diagonal = row[0]++;
        for (std::size_t column = 1; column < row.size(); ++column) {
            // The cost before this letter and without the last letter of the target. It has to
            // come from diagonal, because row[column - 1] was already overwritten in this pass.
            const std::size_t replaced = diagonal + (letter == to[column - 1] ? 0 : 1);
            diagonal = row[column];
            // The cheapest of replacing, deleting and inserting. From "ab" to "b" the row goes
            // from 0 1 to 1 1 to 2 1, and the answer is 1.
            row[column] = std::min({replaced, row[column] + 1, row[column - 1] + 1});
        }
    }
    return row.back();
}

void assign_variable(std::map<std::string, int>& configuration, std::string_view assignment)
{
    const auto [name, text] = split_assignment("--config", assignment);
    if (std::ranges::find(CONFIGURATION_VARIABLES, name) == CONFIGURATION_VARIABLES.end()) {
        // On a tie the name that stands first in CONFIGURATION_VARIABLES is suggested. The list
        // must not be empty, as std::ranges::min needs an element.
        const std::string_view nearest = std::ranges::min(
            CONFIGURATION_VARIABLES, {}, [&](std::string_view known) { return count_edits(name, known); });
        refuse("--config", name, "a configuration variable of VEL: did you mean " + std::string(nearest) + "?");
    }
    const bool is_switch = text == "on" || text == "off";
    try {
        // Stores on as 1 and off as 0. The right side is evaluated first, so a refused value
        // leaves no entry in the map.
        configuration[std::string(name)] = is_switch ? int{text == "on"} : parse_number<int>(name, text);
    } catch (const COMMAND_LINE_ERROR&) {
        // parse_number would ask for an integer alone, so its message is replaced by one that also
        // offers on and off.
        refuse(name, text, "on, off or a 32-bit integer");
    }
}

// The mistakes that the engine would stop at as internal errors of its own, so that they are told as mistakes on the
// command line.
void check_as_the_engine_would(const RUN_REQUEST& request)
{
    const FLOW_OPTIONS& flow = request.m_flow;
    // Gives the value set by --config, or otherwise the one to assume for a variable that was not
    // set.
    const auto variable = [&](const char* name, int otherwise) {
        const auto found = request.m_configuration.find(name);
        return found == request.m_configuration.end() ? otherwise : found->second;
    };
    // Both are read only in setting up the example, and --threads replaces the first.
    const int processors = variable("vel_utst_num_parallel_processors", 1);
    if (!request.m_netlist_path && !request.m_threads && (processors < 1 || processors > MAX_THREADS)) {
        refuse("vel_utst_num_parallel_processors", std::to_string(processors),
               "an integer from 1 to " + std::to_string(MAX_THREADS));
    }
    if (!request.m_netlist_path && variable("vel_utst_lite", 0) != 0) {
        throw COMMAND_LINE_ERROR("vel_utst_lite=on sets up no design, which leaves vel_run nothing to run");
    }
    // The checks above concern setting up the example and so must stay ahead of this return; those
    // below concern options that are read in the call itself.
    if (flow.lpsp == VEL_LPSP_TYPE::SP && request.m_hold_optimization == HDB_VALUE_OFF) {
        return; // The host's setting skips the call, which then reads no option.
    }
    // The parser admits the whole range of the member's type, so the limit to 0 has to be imposed
    // here.
    if (flow.racad_mode != 0) {
        refuse("racad_mode", std::to_string(flow.racad_mode),
               "0: RACAD needs a guardband override, and vel_run makes none");
    }
    // Both default to true, so --set enable_net_delay_analysis=false is refused on its own, and
    // needs enable_net_delay_skew_analysis=false beside it.
    if (flow.enable_net_delay_skew_analysis && !flow.enable_net_delay_analysis) {
        throw COMMAND_LINE_ERROR("enable_net_delay_skew_analysis=true needs enable_net_delay_analysis=true");
    }
    // With the other two at their defaults of false and 0, setting this field alone is refused;
    // the three have to be given together.
    if (flow.fom_use_sum_of_worst_slacks &&
        !(flow.fom_return_baseline_domain_info && flow.fom_slack_range_in_ps != 0)) {
        throw COMMAND_LINE_ERROR("fom_use_sum_of_worst_slacks=true needs fom_return_baseline_domain_info=true, as "
                                 "vel_run has no baseline to give, and a fom_slack_range_in_ps other than 0");
    }
}

// As cp refuses to copy a file onto itself.
void check_table_is_no_input(const RUN_REQUEST& request)
{
    for (const std::optional<std::string>& input : {request.m_netlist_path, request.m_constraints_path}) {
        std::error_code error;
        // A device may serve as input and output at once, so regular files alone are compared.
        // std::filesystem::equivalent compares the files themselves, and so sees through links and
        // other spellings of a path. The overloads with an error code make a table that does not
        // exist yet count as different instead of throwing.
        if (request.m_edges_path && input && std::filesystem::is_regular_file(*input, error) &&
            std::filesystem::equivalent(*input, *request.m_edges_path, error)) {
            refuse("--edges", *request.m_edges_path, "a file apart from the netlist and the constraints");
        }
    }
}

std::string make_footer()
{
    std::string text = "Fields for --set, with their defaults:\n";
    for (const FLOW_FIELD& field : FLOW_FIELDS) {
        text.append("  ").append(field.m_name).append("=").append(field.m_default).append("\n");
    }
    text +=
        "\nracad_mode takes only 0, as vel_run makes no guardband override. fom_use_sum_of_worst_slacks=true needs\n"
        "fom_return_baseline_domain_info=true and a fom_slack_range_in_ps other than 0, as vel_run has no baseline\n"
        "to give. enable_net_delay_skew_analysis=true needs enable_net_delay_analysis=true.\n";
    return text + "\nThe exit status is 0 for a result, 2 for a bad command line or input file, and 1 for an internal\n"
                  "error or an output that could not be written.";
}

// Declares options, each of which hands its text to a function.
class OPTIONS {
public:
    using TAKE = std::function<void(const std::string& text)>;

    // Keeps a reference, so the app must outlive this object. Copies declare into the same app.
    explicit OPTIONS(CLI::App& app) : m_app(app) {}

    // The function runs on the text during app.parse, not here, so whatever it refers to must
    // still exist then.
    CLI::Option* add(const char* name, const std::string& value_name, const char* help, const TAKE& take)
    {
        return m_app.add_option(name)->description(help)->type_name(value_name)->each(take);
    }

    void add_repeatable(const char* name, const char* value_name, const char* help, const TAKE& take)
    {
        // Without this CLI11 refuses an option that is given more than once.
        add(name, value_name, help, take)->take_all();
    }

    template <class TARGET, class NUMBER>
    void add_number(const char* name, const char* value_name, const char* help, TARGET& target, NUMBER least,
                    NUMBER greatest)
    {
        // TARGET is apart from NUMBER so that an int can be parsed into a std::optional<int>,
        // which stays empty if the option is absent. The name is copied as a pointer, and so
        // should be a literal.
        add(name, value_name, help,
            [=, &target](const std::string& text) { target = parse_number(name, text, least, greatest); });
    }

    // A share of a time. A guardband's beyond 1 would take off more than the whole of it, and a relaxation target
    // beyond 1 lifts nothing that 1 does not.
    void add_share(const char* name, const char* help, float& target)
    {
        add(name, "F", help, [=, &target](const std::string& text) {
            // Refuses what is no finite number with parse_number's message, so that the one below
            // is left for numbers such as 1.5.
            parse_into(target, name, text);
            if (!(target >= 0 && target <= 1)) {
                refuse(name, text, "a share from 0 to 1");
            }
        });
    }

    template <class VALUE>
    void add_choice(const char* name, const char* help, VALUE& target,
                    const std::vector<std::pair<std::string, VALUE>>& choices)
    {
        // Makes a text such as "setup|hold", which serves both as the value's name in the help and
        // as the expected words in an error.
        const std::string words = CLI::detail::join(
            choices, [](const auto& choice) { return choice.first; }, "|");
        // The choices are captured by copy, because callers pass a temporary list that is gone
        // before the command line is parsed.
        add(name, words, help, [=, &target](const std::string& text) {
            const auto choice = std::ranges::find(choices, text, &std::pair<std::string, VALUE>::first);
            if (choice == choices.end()) {
                refuse(name, text, words);
            }
            target = choice->second;
        });
    }

private:
    CLI::App& m_app;
};

void declare_analysis_options(OPTIONS options, RUN_REQUEST& request)
{
    using enum VEL_CORNER_TYPE;
    // The defaults in parentheses, here and below, are plain text, and have to be changed together
    // with the initial values in the request.
    options.add_choice("--analysis", "The kind of slack (setup)", request.m_flow.lpsp,
                       {{"setup", VEL_LPSP_TYPE::LP}, {"hold", VEL_LPSP_TYPE::SP}});
    options.add_choice("--corner", "The delay corner (max)", request.m_flow.corner,
                       {{"max", MAX_CORNER}, {"min", MIN_CORNER}, {"max_cold", MAX_COLD_CORNER}});
    options.add_choice("--mode", "Work on a compact copy of the netlist, or on the host's (speed)", request.m_mode,
                       {{"speed", VEL_NETLIST_MODE::SPEED}, {"space", VEL_NETLIST_MODE::SPACE}});
    // "on" stores an empty optional, the same as leaving the option out.
    options.add_choice("--hold-optimization", "The host's setting: all hold paths, those at ports, or none (on)",
                       request.m_hold_optimization,
                       {{"on", std::nullopt}, {"io", HDB_VALUE_IO_PATHS}, {"off", HDB_VALUE_OFF}});
    options.add_number("--abs-guardband", "PS", "Picoseconds to take off every slack, from 0 (0)",
                       request.m_abs_guardband, 0, TDB_MAX_TIME);
    options.add_share("--frac-guardband", "The share of a path's time to take off its slack, from 0 to 1 (0)",
                      request.m_frac_guardband);
    options.add_share("--relaxation-target", "How far below 0 a relaxed slack may stay, as a share from 0 to 1 (0)",
                      request.m_relaxation_target);
    options.add_repeatable("--set", "FIELD=VALUE", "A field of FLOW_OPTIONS, from the list below; repeatable",
                           [&](const std::string& text) { assign_field(request.m_flow, text); });
    options.add_repeatable("--config", "NAME=VALUE",
                           "A configuration variable of the engine: on, off or an integer; repeatable",
                           [&](const std::string& text) { assign_variable(request.m_configuration, text); });
}

void declare_options(CLI::App& app, RUN_REQUEST& request)
{
    OPTIONS options(app);
    CLI::Option* netlist = options.add("NETLIST", "FILE", "The timing netlist, in XML",
                                       [&](const std::string& path) { request.m_netlist_path = path; });
    // CLI11 fills positional arguments in the order of declaration, so a lone file is the netlist,
    // and this requirement then refuses it. That keeps the rule of both or neither.
    netlist->needs(options.add("CONSTRAINTS", "FILE", "Its constraints, in SDC: a Tcl script, which is run",
                               [&](const std::string& path) { request.m_constraints_path = path; }));
    declare_analysis_options(options, request);
    options.add_number("--threads", "N", "The number of threads (every core)", request.m_threads, 1, MAX_THREADS);
    options.add_number("--repeat", "N", "Call the engine N times, and print the first time and the others' median",
                       request.m_repeat, 1, std::numeric_limits<int>::max());
    // In full, because the constraints may change the current folder.
    options.add("--edges", "FILE", "Write each edge's figures as a tab-separated table; - is standard output",
                [&](const std::string& path) {
                    if (path.empty()) {
                        refuse("--edges", path, "a file's path, or -");
                    }
                    // "-" stays as it is, or it would become the path of a file with that name.
                    // Such a file can still be given as ./-.
                    request.m_edges_path = path == STANDARD_OUTPUT ? path : std::filesystem::absolute(path).string();
                });
    app.add_flag("--verbose", request.m_is_verbose,
                 "Say each stage and its time, and print the engine's debug messages, on standard error");
    app.add_flag("--profile", request.m_with_profile, "Print the profiler's tree on standard error");
}

} // namespace

std::optional<RUN_REQUEST> parse_command_line(int argc, const char* const* argv)
{
    RUN_REQUEST request;
    for (const FLOW_FIELD& field : FLOW_FIELDS) {
        // Must come before the parse, or the defaults would overwrite what --set gave.
        set_field(request.m_flow, field, field.m_default);
    }

    CLI::App app("Runs the VEL timing engine on a design and prints the result. Without files it runs the example that "
                 "lies beside it.",
                 "vel_run");
    app.footer(make_footer());
    // The options now refer to request, which is declared before app and so outlives it.
    declare_options(app, request);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        // Leaves the caller one type to catch for a bad command line. A COMMAND_LINE_ERROR from
        // refuse is no ParseError, and passes both handlers unchanged.
        throw COMMAND_LINE_ERROR(error.what());
    }
    check_table_is_no_input(request);
    check_as_the_engine_would(request);
    return request;
}
