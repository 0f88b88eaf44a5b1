// consumer NETLIST CONSTRAINTS: prints the design's worst setup slack.
#include <compiler/design.h>
#include <vel_interface_sys.h>

#include <iostream>

int main(int argc, char** argv)
{
    // Any argument count but two exits with 2, before anything is loaded.
    if (argc != 3) {
        return 2;
    }
    zcu_load_design(argv[1], argv[2]);

    const auto guardbands = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    VEL_SYS::FLOW_OPTIONS options;
    // options holds only a bare pointer here, so guardbands has to outlive the run_flow call.
    options.slack_guardband_params = guardbands.get();

    const VEL_NETLIST_KEEP_ALIVE keep_alive(VEL_NETLIST_MODE::SPEED);
    std::cout << VEL_SYS::run_flow(options).worst_non_skew_raw_slack.value() << '\n';
}
