/*
 * Turns arbitrary text into a netlist, constrains it with a fixed Tcl script and runs the engine
 * on it four times, for setup and hold in each of the two modes. The script names no object:
 * "every 3 1" takes places 1, 4, 7 and so on from a list, so it fits whatever netlist was read.
 * Only a refusal while reading is handled; later exceptions reach the caller.
 */
#include "fuzz/time_netlist.h"

#include "compiler/design.h"
#include "tdb/xml_reader.h"
#include "vel_interface_sys.h"

#include <sstream>

namespace {

// Objects are picked by their place in the netlist, so that changing the file changes the constraints too.
constexpr const char* CONSTRAINTS = R"tcl(
proc every {step first objects} {
    set place -1
    lmap object $objects {expr {[incr place] % $step == $first ? $object : [continue]}}
}

# Runs the command unless one of its lists is empty.
proc if_any {args} {
    if {"" ni $args} {{*}$args}
}

set registers [all_registers]
if {[catch {get_pins *} pins]} {set pins {}}
set starts [concat [all_inputs] $registers]
set ends [concat [all_outputs] $registers]

set periods {2 5 0.001 100000}
set clocks 0
foreach target [concat [every 2 0 [all_inputs]] [every 7 6 $pins] [every 9 8 $registers]] {
    create_clock -name c$clocks -period [lindex $periods [expr {$clocks % 4}]] $target
    incr clocks
}
create_clock -name virtual -period 3 -waveform {0.5 2}

if_any set_input_delay -clock virtual 0.4 [every 4 1 [all_inputs]]
if_any set_output_delay -clock [lindex [all_clocks] 0] -0.2 [every 2 0 [all_outputs]]
if_any set_max_delay 1 -from [every 5 3 $starts]
if_any set_max_delay 0 -to [every 7 2 $ends]
if_any set_min_delay 0.2 -to [every 3 1 $ends]
if_any set_false_path -from [every 6 5 $starts] -to [every 2 1 $ends]
if_any max_skew_constraint 1.5 -from [every 2 0 $starts] -to [every 3 0 $ends]
if_any net_delay_constraint -max 0.5 -from [every 3 0 $pins]
if_any net_delay_constraint -min 0 -from [every 3 1 $starts]
if_any net_skew_constraint -from [every 3 2 [concat $starts $pins]]
if_any synchronizer_chain [lrange $registers 0 1]
if_any synchronizer_chain [every 3 1 $registers]
)tcl";

// Runs one analysis with all optional outputs requested. The variant picks the rest by its
// remainders, so a given input repeats the same choice. For example, 10 is even and sets
// guardbands, leaves 1 when divided by 3 and tightens the ratios, and divides by 5 and uses the
// maximum possible slack.
void run_engine(VEL_LPSP_TYPE lpsp, std::size_t variant)
{
    using enum VEL_IO_SUBDOMAIN_TYPE;
    const std::unique_ptr params = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    if (variant % 2 == 0) {
        params->set_abs_base(STA_SAFE_TIME(30), lpsp, NON_IO_SUBDOMAIN);
        params->set_frac_base(VEL_FRACTION(0.05F), lpsp, NON_IO_SUBDOMAIN);
        params->set_frac_base(VEL_FRACTION(0.1F), lpsp, IO_SUBDOMAIN);
        params->set_relaxed_guardbanded_slack_relaxation_fractional_target(VEL_FRACTION(0.05F));
    }

    VEL_SYS::FLOW_OPTIONS options;
    options.lpsp = lpsp;
    // The options take a plain pointer, so params must outlive the call to run_flow below.
    options.slack_guardband_params = params.get();
    options.enable_max_skew_slacks = true;
    options.enable_net_delay_analysis = true;
    options.enable_net_delay_skew_analysis = true;
    options.enable_default_skew_analysis = true;
    options.enable_compute_unrelaxed_slacks = true;
    options.enable_compute_relaxed_slacks = true;
    options.enable_slack_ratios = true;
    options.enable_edge_criticalities = true;
    options.return_clock_network_edges = true;
    options.enable_hold_backoff = variant % 3 == 0;
    options.enable_slack_ratio_tightening = variant % 3 == 1;
    options.use_max_possible_slack_for_sr_computation = variant % 5 == 0;
    VEL_SYS::run_flow(options);
}

} // namespace

bool time_netlist(std::string_view xml)
{
    try {
        // The inner braces matter: with round brackets this line would declare a function.
        std::istringstream text{std::string(xml)};
        tdb_read_netlist(zcu_create_netlist(), text, "input");
    } catch (const MSG_INPUT_ERROR&) {
        return false;
    }
    // Stands outside the try block, so an error raised by the constraints counts as a fault and
    // not as a refused input.
    zcu_constrain_from_text(CONSTRAINTS);

    for (const VEL_NETLIST_MODE mode : {VEL_NETLIST_MODE::SPEED, VEL_NETLIST_MODE::SPACE}) {
        // Lives for one pass of the loop, so the first mode's keep-alive is gone before the second
        // one starts.
        const VEL_NETLIST_KEEP_ALIVE keep_alive(mode);
        // The input's length picks among the options.
        run_engine(VEL_LPSP_TYPE::LP, xml.size());
        run_engine(VEL_LPSP_TYPE::SP, xml.size());
    }
    return true;
}
