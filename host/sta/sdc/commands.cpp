/*
 * Defines the commands that a script can call, each a name, a syntax and a function that runs on
 * an SDC_CALL. The queries leave a Tcl list in the call's result, and the other commands add to
 * its constraints. Those fetch and check their arguments before the first write, an order that new
 * commands must keep. A clock's id is its index in m_clocks, so a script must create a clock
 * before another command can refer to it.
 */
#include "sta/sdc/commands.h"

#include "base/input_error.h"
#include "sta/sdc/tcl_values.h"

namespace {

// These are both the keys of the positional arguments and the words of the messages, as in "the
// delay is missing".
constexpr std::string_view DELAY = "the delay";
constexpr std::string_view OBJECTS = "the list of objects";

// Throws if the argument is missing, and also if its list is empty.
STA_ID_SET get_set(const SDC_CALL& call, std::string_view argument, const SDC_KINDS& kinds)
{
    return call.m_objects.get_set(call.m_arguments.get(argument), kinds);
}

// An option left out gives an empty set. One that is given with an empty list is still an error,
// because get_set demands at least one object.
STA_ID_SET get_nodes_if_given(const SDC_CALL& call, std::string_view argument)
{
    return call.m_arguments.has(argument) ? get_set(call, argument, SDC_NODES) : STA_ID_SET();
}

STA_POINTS get_points_if_given(const SDC_CALL& call, std::string_view argument, const SDC_KINDS& kinds)
{
    return call.m_arguments.has(argument) ? call.m_objects.get_points(call.m_arguments.get(argument), kinds)
                                          : STA_POINTS();
}

STA_CLOCK parse_clock(const SDC_CALL& call)
{
    const SDC_ARGUMENTS& arguments = call.m_arguments;
    STA_CLOCK clock;
    clock.m_name = sdc_to_text(arguments.get("-name"));
    clock.m_period = arguments.get_time("-period");
    // The test comes after rounding, so 0.0004 ns, which is 0 ps, is refused although the text is
    // positive.
    if (clock.m_period <= 0) {
        throw std::invalid_argument("the period " + msg_quote(sdc_to_text(arguments.get("-period"))) +
                                    " is not positive in whole picoseconds");
    }
    // The fall is by default at half the period, rounded down: a period of 3333 ps falls at 1666.
    clock.m_fall = clock.m_period / 2;
    if (arguments.has("-waveform")) {
        const std::vector<std::string> times = sdc_to_list(arguments.get("-waveform"));
        if (times.size() != 2) {
            throw std::invalid_argument("-waveform " + msg_quote(sdc_to_text(arguments.get("-waveform"))) +
                                        " is not a rise and a fall time");
        }
        clock.m_rise = sdc_parse_time(times[0]);
        clock.m_fall = sdc_parse_time(times[1]);
    }
    // A clock without objects is allowed and has no targets, so it can clash with other clocks
    // only by its name.
    clock.m_targets = get_nodes_if_given(call, OBJECTS);
    return clock;
}

void create_clock(SDC_CALL& call)
{
    STA_CONSTRAINTS& constraints = call.m_constraints;
    STA_CLOCK clock = parse_clock(call);
    if (constraints.m_clock_of_name.contains(clock.m_name)) {
        throw std::invalid_argument("the clock name " + msg_quote(clock.m_name) + " is repeated");
    }
    if (constraints.m_clocks.size() == STA_MAX_CLOCKS) {
        throw std::invalid_argument(msg_quote(clock.m_name) + " is beyond the limit of " +
                                    std::to_string(STA_MAX_CLOCKS) + " clocks");
    }
    // A node can be the target of one clock only. All targets are checked before any is recorded,
    // so if the second of two is taken, the first stays free.
    for (const int node_id : clock.m_targets) {
        if (const auto other = constraints.m_clock_of_target.find(node_id);
            other != constraints.m_clock_of_target.end()) {
            throw std::invalid_argument(msg_quote(call.m_netlist.get_node_name(node_id)) + " already has the clock " +
                                        msg_quote(constraints.m_clocks[other->second].m_name));
        }
    }

    // The id is the index that push_back is about to fill, so it must be taken before. The maps
    // are also filled first, because push_back moves the name and the targets away.
    const int clock_id = static_cast<int>(constraints.m_clocks.size());
    constraints.m_clock_of_name[clock.m_name] = clock_id;
    for (const int node_id : clock.m_targets) {
        constraints.m_clock_of_target[node_id] = clock_id;
    }
    constraints.m_clocks.push_back(std::move(clock));
}

void set_port_delay(SDC_CALL& call, const SDC_KINDS& ports)
{
    const SDC_ARGUMENTS& arguments = call.m_arguments;
    const STA_ID_SET clocks = get_set(call, "-clock", SDC_CLOCKS);
    // The ids are a set, so a list that names the same clock twice still counts as one clock.
    if (clocks.size() != 1) {
        throw std::invalid_argument("-clock " + msg_quote(sdc_to_text(arguments.get("-clock"))) + " is not one clock");
    }
    const int delay = arguments.get_time(DELAY);
    // An empty list of ports sets nothing and is no error, though a missing one is. The whole list
    // is resolved before the first port is changed, so a bad name at its end leaves the earlier
    // ports as they were.
    for (const int node_id : call.m_objects.get_set_or_none(arguments.get(OBJECTS), ports)) {
        STA_PORT_DELAY& port = call.m_constraints.m_port_delays[node_id];
        // A later call for the same port replaces its clock, but only the bounds that it sets. So
        // -max 2 and then -min 1 leave a maximum of 2000 ps and a minimum of 1000 ps.
        port.m_clock_id = clocks.front();
        // With neither flag, or with both, the delay is the maximum and the minimum alike. With
        // one flag, the other bound keeps its value.
        if (arguments.has("-max") || !arguments.has("-min")) {
            port.m_max = delay;
        }
        if (arguments.has("-min") || !arguments.has("-max")) {
            port.m_min = delay;
        }
    }
}

void add_exception(SDC_CALL& call, STA_EXCEPTION::KIND kind)
{
    // The syntax of a false path has no positional argument, so asking for its delay would always
    // throw.
    const int delay = kind == STA_EXCEPTION::KIND::FALSE_PATH ? 0 : call.m_arguments.get_time(DELAY);
    // Either end may be left out, which leaves its points empty. An end may also name clocks,
    // which get_points keeps apart from the nodes.
    call.m_constraints.m_exceptions.push_back({kind, delay, get_points_if_given(call, "-from", SDC_START_POINTS),
                                               get_points_if_given(call, "-to", SDC_END_POINTS)});
}

// Unlike an exception, this needs both ends, though it shares its syntax with set_max_delay:
// get_set throws if one is missing. It takes no clocks as ends.
void max_skew_constraint(SDC_CALL& call)
{
    call.m_constraints.m_max_skews.push_back({call.m_arguments.get_time(DELAY),
                                              get_set(call, "-from", SDC_START_POINTS),
                                              get_set(call, "-to", SDC_END_POINTS)});
}

// -from is required and -to is optional. Both take nodes of every kind, but no clocks.
void add_net_constraint(SDC_CALL& call, STA_NET_CONSTRAINT::KIND kind, int required_delay)
{
    call.m_constraints.m_net_constraints.push_back(
        {kind, required_delay, get_set(call, "-from", SDC_NODES), get_nodes_if_given(call, "-to")});
}

void net_delay_constraint(SDC_CALL& call)
{
    using enum STA_NET_CONSTRAINT::KIND;
    const bool is_max = call.m_arguments.has("-max");
    // The two are equal when both flags are given or neither is.
    if (is_max == call.m_arguments.has("-min")) {
        throw std::invalid_argument("exactly one of -max and -min is needed");
    }
    add_net_constraint(call, is_max ? MAX : MIN, call.m_arguments.get_time(DELAY));
}

void net_skew_constraint(SDC_CALL& call)
{
    add_net_constraint(call, STA_NET_CONSTRAINT::KIND::SKEW, 0);
}

void synchronizer_chain(SDC_CALL& call)
{
    STA_TDC_SYNCHRONIZER_CHAIN chain;
    // A list and not a set, so the registers keep the script's order, and one that is named twice
    // counts twice in the length.
    for (const SDC_OBJECT object : call.m_objects.get_list(call.m_arguments.get(OBJECTS), SDC_REGISTERS)) {
        chain.m_registers.push_back(call.m_netlist.get_nodes().find(object.m_id));
    }
    chain.m_length = static_cast<int>(chain.m_registers.size());
    call.m_constraints.m_synchronizers.m_chains.push_back(std::move(chain));
}

SDC_COMMAND make_query(const char* name, const SDC_KINDS& kinds)
{
    // The function outlives this call, so it holds its own copy of the kinds.
    return {name, {.m_positionals = {OBJECTS}}, [kinds](SDC_CALL& call) {
                call.m_result = call.m_objects.query(call.m_arguments.get(OBJECTS), kinds);
            }};
}

SDC_COMMAND make_query_of_all(const char* name, const SDC_KINDS& kinds)
{
    // The syntax is empty, so any word after the command's name is an unexpected argument.
    return {name, {}, [kinds](SDC_CALL& call) { call.m_result = call.m_objects.query_all(kinds); }};
}

SDC_COMMAND make_port_delay(const char* name, const SDC_KINDS& ports)
{
    const SDC_SYNTAX syntax{.m_options = {"-clock"}, .m_flags = {"-max", "-min"}, .m_positionals = {DELAY, OBJECTS}};
    return {name, syntax, [ports](SDC_CALL& call) { set_port_delay(call, ports); }};
}

SDC_COMMAND make_exception(const char* name, const SDC_SYNTAX& syntax, STA_EXCEPTION::KIND kind)
{
    return {name, syntax, [kind](SDC_CALL& call) { add_exception(call, kind); }};
}

std::vector<SDC_COMMAND> make_commands()
{
    using enum STA_EXCEPTION::KIND;
    // A syntax says only which words are understood. Which of them are required is decided by what
    // each function gets. The copies stay valid because their views point to literals and
    // constants.
    const SDC_SYNTAX ends{.m_options = {"-from", "-to"}};
    const SDC_SYNTAX delay_and_ends{.m_options = ends.m_options, .m_positionals = {DELAY}};
    const SDC_SYNTAX bound_and_ends{.m_options = ends.m_options, .m_flags = {"-max", "-min"}, .m_positionals = {DELAY}};
    return {
        make_query("get_ports", SDC_PORTS),
        make_query("get_cells", SDC_REGISTERS),
        make_query("get_pins", SDC_LOGIC),
        make_query("get_clocks", SDC_CLOCKS),
        make_query_of_all("all_inputs", SDC_INPUTS),
        make_query_of_all("all_outputs", SDC_OUTPUTS),
        make_query_of_all("all_registers", SDC_REGISTERS),
        make_query_of_all("all_clocks", SDC_CLOCKS),
        {"create_clock", {.m_options = {"-name", "-period", "-waveform"}, .m_positionals = {OBJECTS}}, create_clock},
        make_port_delay("set_input_delay", SDC_INPUTS),
        make_port_delay("set_output_delay", SDC_OUTPUTS),
        make_exception("set_false_path", ends, FALSE_PATH),
        make_exception("set_max_delay", delay_and_ends, MAX_DELAY),
        make_exception("set_min_delay", delay_and_ends, MIN_DELAY),
        {"max_skew_constraint", delay_and_ends, max_skew_constraint},
        {"net_delay_constraint", bound_and_ends, net_delay_constraint},
        {"net_skew_constraint", ends, net_skew_constraint},
        {"synchronizer_chain", {.m_positionals = {OBJECTS}}, synchronizer_chain},
    };
}

} // namespace

const std::vector<SDC_COMMAND>& sdc_get_commands()
{
    // Built at the first call and kept until the process ends. Interpreters hold references to the
    // elements, so the vector must not change afterwards.
    static const std::vector<SDC_COMMAND> commands = make_commands();
    return commands;
}
