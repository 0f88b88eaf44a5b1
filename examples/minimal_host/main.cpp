// Calls the engine once, and prints each edge's figures under the host's own id.
#include <vel_interface_sys.h>

#include <cstdio>

// Asks for ratios and criticalities along with the slacks, then reads all three results by the
// same engine id, which is turned into the host's id only for printing.
int main()
{
    const auto guardbands = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    VEL_SYS::FLOW_OPTIONS options;
    // The options take a bare pointer, so guardbands has to outlive the call of run_flow().
    options.slack_guardband_params = guardbands.get();
    options.enable_slack_ratios = true;
    options.enable_edge_criticalities = true;

    const VEL_NETLIST_KEEP_ALIVE keep_alive(VEL_NETLIST_MODE::SPEED);
    const VEL_SYS::FLOW_RESULT result = VEL_SYS::run_flow(options);
    vel_visit_netlist(*result.netlist, [&](const auto& netlist) {
        for (const VEL_EDGE_ID edge : result.raw_slacks.ids()) {
            // Edges without a slack are skipped before value() is called on them.
            if (result.raw_slacks[edge].is_set()) {
                std::printf("edge %d: slack %d, ratio %.3g, criticality %.3g\n", vel_host_id(netlist, edge),
                            result.raw_slacks[edge].value(), result.slack_ratios[edge].value(),
                            result.raw_criticalities[edge].value());
            }
        }
    });
}
