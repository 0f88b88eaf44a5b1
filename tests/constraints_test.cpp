/*
 * Checks how constraint scripts are read: the rounding of times, the objects that queries return,
 * and the place and wording of errors. Good scripts are judged by the relationships and slacks
 * that they give on the edges of a small netlist. Bad ones are judged by the text that
 * input_error_of catches, which is "no input error" if nothing went wrong. Two helpers carry most
 * of this: one runs a script from a file, so that errors have line numbers, and the other gets a
 * Tcl value out through an error message.
 */
#include "support/netlist_builder.h"
#include "support/reported_slacks.h"
#include "support/test_support.h"

#include "compiler/design.h"

using testing::ElementsAre;
using testing::StartsWith;

namespace {

// The script starts on line 2.
std::string error_of_file(const SCRATCH_FOLDER& folder, const std::string& script)
{
    // Each call builds a new netlist and puts the clock c on clk, so cases can refer to that clock
    // or clash with it. The file's name is relative, so the scratch folder has to be the working
    // folder.
    const NETLIST_BUILDER netlist("clk => r1, in > a > r1 > out");
    folder.write("c.sdc", "create_clock -name c -period 1 clk\n" + script + "\n");
    return input_error_of([] { zcu_constrain_from_file("c.sdc"); });
}

// A script's way of handing a value out.
std::string value_of(const std::string& command)
{
    // Tcl's error command makes the value the message. What stands before the first space is the
    // place of the error and is cut off, so the value may itself contain spaces.
    const std::string error = input_error_of([&] { zcu_constrain_from_text("error [" + command + "]"); });
    return error.substr(error.find(' ') + 1);
}

} // namespace

TEST(Constraints, TimesRoundToThePicosecondWithHalvesAwayFromZero)
{
    const NETLIST_BUILDER netlist("in > out");
    // The results are in picoseconds. 1.0005 is 1000.5 and becomes 1001, while -.0005 is -0.5 and
    // becomes -1. 010 is ten and not an octal eight. -100000 is at the edge of the range, since
    // 100000.001 is refused further down.
    const std::vector<std::pair<std::string, int>> cases{
        {"1.0005", 1001}, {"-1.0005", -1001}, {"1.00049", 1000}, {"-.0005", -1},          {"0.5015", 502},
        {"010", 10000},   {"+25e-4", 3},      {"-0.0004", 0},    {"-100000", -100000000},
    };
    for (const auto& [text, picoseconds] : cases) {
        // The time stands between two options, so a negative one must not be taken for an option.
        zcu_constrain_from_text("set_max_delay -to out " + text + " -from in");
        EXPECT_EQ(reports_on(0, STA_SETUP).at(0).m_latch_minus_launch_time, picoseconds) << text;
    }
}

TEST(Constraints, QueriesKeepTheirOrderAndTheKindOfEachObject)
{
    NETLIST_BUILDER netlist("in_b > in[3]x, in[3] > g, in3 > g, in_a > g > r1 > out");
    const int odd_edge = netlist.add_edge(netlist.add_node(TDB_NODE_IS_INPUT, "a \\{😀"), netlist.node("out")).m_id;
    // Without flags this node is plain logic, although its name starts like that of an input.
    netlist.node("in[3]x").m_flags = 0;
    netlist.link();

    EXPECT_EQ(value_of("get_ports {out in_*}"), "port:out port:in_b port:in_a");
    // As a pattern, in[3] matches just in3, so the port really called in[3] has to be found by its
    // exact name. in[2-4] does work as a pattern.
    EXPECT_EQ(value_of("join [get_ports {in[3] in[2-4]}]"), "port:in[3] port:in3");
    EXPECT_EQ(value_of("concat [get_cells *] [get_pins ?] [all_outputs] [all_clocks]"), "cell:r1 pin:g port:out");

    // A clock and a port of one name, and a name that is no list, after the script has made plain text of them.
    zcu_constrain_from_text(R"(
        create_clock -name out -period 2
        foreach port [all_inputs] { set_input_delay -clock out 0.25 $port }
        set_output_delay -clock [get_clocks out] 0 out
        set_max_delay 1 -from "[get_clocks out] " -to [concat [get_ports out] r1]
    )");
    // The space after get_clocks in the script turns its result into a plain string, yet it still
    // means the clock and not the port. The slack is 1000 - 250 - 0, on a port whose name has a
    // space, a backslash and a brace.
    EXPECT_THAT(slacks_on(odd_edge, STA_SETUP), ElementsAre("0>0 @1000 minmax input output: 750"));
}

TEST(Constraints, ListsMayBeNestedAndAPortDelayMayHaveNoPorts)
{
    const NETLIST_BUILDER netlist("in_a > g, in_b > g, in[3] > g > out");
    // The netlist has no registers, so all_registers adds an empty list inside the others, which
    // is no error as long as something else is named.
    zcu_constrain_from_text(R"(
        create_clock -name c -period 2
        set_output_delay -clock c 0.1 {}
        set_max_delay 1 -from [list [get_ports in_*] [all_registers] [list [get_ports {in[3]}]]]
    )");
    for (const int edge : {0, 1, 2}) {
        EXPECT_EQ(reports_on(edge, STA_SETUP).at(0).m_latch_minus_launch_time, 1000) << edge;
    }
}

TEST(Constraints, ABadArgumentIsReportedWithItsLineAndTheOffender)
{
    // An option is not taken as the value of the one before it, but a negative number is, and so
    // -1 fails as a period. 0.0004 rounds to 0 and is refused for the same reason. A bare c is not
    // looked up among the clocks as a start point.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"create_clock -period 1", "-name is missing"},
        {"create_clock -name d -period", "-period lacks its value"},
        {"create_clock -period 2 -name -waveform", "-name lacks its value"},
        {"set_input_delay -clock -max 1 in", "-clock lacks its value"},
        {"create_clock -name d -period 1 -period 2", "-period is given twice"},
        {"create_clock -name d -period 1 -add", R"(unknown option "-add")"},
        {"create_clock -name d -period 0.0004", R"(the period "0.0004" is not positive)"},
        {"create_clock -name d -period -1", R"(the period "-1" is not positive)"},
        {"create_clock -name d -period 1ns", R"("1ns" is not a time)"},
        {"create_clock -name d -period NaN", R"("NaN" is not a time)"},
        {"create_clock -name d -period 100000.001", R"(the time "100000.001" is beyond)"},
        {"create_clock -name d -period 1e308", R"(the time "1e308" is beyond)"},
        {"create_clock -name d -period 1 -waveform {0 1 2}", R"(-waveform "0 1 2" is not)"},
        {"create_clock -name c -period 1", R"(the clock name "c" is repeated)"},
        {"create_clock -name d -period 1 clk", R"("clk" already has the clock "c")"},
        {"create_clock -name d -period 1 in a", R"(unexpected argument "a")"},
        {"get_ports {in r*}", R"("r*" matches no port)"},
        {"get_cells \"{r1\"", R"("{r1" is not a list)"},
        {"all_inputs in", R"(unexpected argument "in")"},
        {"set_input_delay -clock clk 1 in", R"("clk" is no clock)"},
        {"set_input_delay -clock c 1 out", R"("out" is no input)"},
        {"set_output_delay -clock c 1", "the list of objects is missing"},
        {"set_false_path -from {}", "a list of objects is empty"},
        {"set_false_path -to {{} {{}}}", "a list of objects is empty"},
        {"set_false_path -from {in {r1 x}}", R"("x" is no start point)"},
        {"set_false_path -from [string repeat \\{ 99]in[string repeat \\} 99]", R"("{{{)"},
        {"set_false_path -from c", R"("c" is no start point)"},
        {"set_max_delay 1 -to [get_pins a]", R"("pin:a" is no end point)"},
        {"set_min_delay -to r1", "the delay is missing"},
        {"max_skew_constraint 1 -from [all_clocks] -to r1", R"("clock:c" is no start point)"},
        {"net_delay_constraint 1 -from a", "exactly one of -max and -min is needed"},
        {"net_skew_constraint -to a", "-from is missing"},
        {"synchronizer_chain {r1 a}", R"("a" is no register)"},
    };
    const SCRATCH_FOLDER folder;
    for (const auto& [command, complaint] : cases) {
        const std::string start = "c.sdc:2: " + command.substr(0, command.find(' ')) + ": ";
        EXPECT_THAT(error_of_file(folder, command), StartsWith(start + complaint));
    }
}

TEST(Constraints, AnErrorAnywhereInTheScriptIsTracedToItsLine)
{
    const SCRATCH_FOLDER folder;
    folder.write("ours.tcl", "\n\nproc late {} {\n get_ports x\n}");
    folder.write("tcls.tcl", "\n\nexpr {1 / 0}");
    // The message for a command in a sourced file has the resolved path, which differs from the
    // folder's own if that goes through a link.
    const std::string here = std::filesystem::canonical(folder.path());
    const std::vector<std::pair<std::string, std::string>> cases{
        {"set_load 1", R"(c.sdc:2: unknown command "set_load")"},
        {"foreach i {1} {\n if 1 {\n set_load 1\n }\n}", R"(c.sdc:4: unknown command "set_load")"},
        {"set_false_path \\\n -from [get_cells x]", R"(c.sdc:3: get_cells: "x")"},
        {"source ours.tcl\nlate", here + R"(/ours.tcl:4: get_ports: "x")"},
        {"source tcls.tcl", "tcls.tcl:3: divide by zero"},
        {"catch {get_ports x}\nputs $nothing", R"(c.sdc:3: can't read "nothing")"},
        {"\nset a {", "c.sdc:3: missing close-brace"},
        {"exit 0", "c.sdc:2: exit is not allowed"},
        {"interp create k\nk eval {exit 3}", "c.sdc:3: exit is not allowed"},
        {"interp create k\nk eval {[interp create] eval {exit 3}}", "c.sdc:3: exit is not allowed"},
        // A safe interpreter keeps it hidden. vel_run's tests invoke it, which without a guard ends the process.
        {"interp create -safe k\nk eval {exit 0}", R"(c.sdc:3: invalid command name "exit")"},
        {"after 0 bogus\nupdate", R"(c.sdc:3: unknown command "bogus")"},
        {"after 0 bogus; after 20 {set done 1}\nvwait done", R"(c.sdc:3: unknown command "bogus")"},
        {"after 0 bogus; after 0 {set done 1}\nvwait done", R"(c.sdc:3: unknown command "bogus")"},
        {"after 0 bogus\n[interp create] eval {after 0 {set done 1}; vwait done}", R"(c.sdc: unknown command "bogus")"},
        {"\n# \x1A\nset_max_delay 1", "c.sdc:3: text follows a Ctrl-Z"},
        {"\x1A\x1A\r", "no input error"},
        {"break", R"(c.sdc:2: invoked "break" outside of a loop)"},
        {"proc f {} f\nf", "c.sdc:3: too many nested evaluations"},
        {"for {set i 0} 1 {incr i} {create_clock -name $i -period 1}", R"(c.sdc:2: create_clock: "65534" is beyond)"},
        {"set_max_delay [expr {max(1, 2)}]\nreturn\nset_load 1", "no input error"},
    };
    for (const auto& [script, error] : cases) {
        EXPECT_THAT(error_of_file(folder, script), StartsWith(error));
    }
    EXPECT_THAT(input_error_of([] { zcu_constrain_from_file("none.sdc"); }), StartsWith("none.sdc: cannot be read"));
}
