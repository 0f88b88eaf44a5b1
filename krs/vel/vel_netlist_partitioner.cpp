/*
 * Runs the same three steps for the fanout side and then for the fanin side: traverse from the
 * keeper nodes, turn the result into a subtree collection, and attach a schedule. Only the
 * traversal is spread over tasks here, and its result feeds both later steps.
 */
#include "vel_netlist_partitioner.h"

#include "partitioner/level_finder.h"
#include "partitioner/schedule.h"
#include "partitioner/subtree_collection.h"
#include "vel_utils.h"

namespace {

template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
VEL_PARTITION_TRAVERSAL_RESULT perform_traversal(const VEL_NETLIST<MODE>& netlist)
{
    VEL_PROFILE("VEL Partitioner perform_traversal", VEL_STEP);
    VEL_PARTITION_TRAVERSAL_RESULT result(netlist.get_num_nodes());
    VEL_VISIT_BITS visit_bits(netlist.get_num_nodes());
    VEL_LEVEL_FINDER<SIDE, MODE> finder(netlist, result);
    const VEL_GENERIC_TRAVERSAL<SIDE, MODE, decltype(finder)> traversal(netlist, finder, visit_bits);

    // The tasks share one finder, one result and one set of visit bits through the traversal, so
    // all of these must outlive the loop. Other nodes start no walk of their own.
    vel_parallel_for_tasks(netlist.get_num_nodes(), [&](VEL_NODE_ID node) {
        if (netlist.is_keeper_node(node)) {
            traversal.run(node);
        }
    });
    return result;
}

template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
VEL_NETLIST_PARTITIONS build_partitions(const VEL_NETLIST<MODE>& netlist)
{
    VEL_PROFILE("VEL_NETLIST_PARTITIONS", VEL_PHASE);
    VEL_PARTITION_TRAVERSAL_RESULT result = perform_traversal<SIDE>(netlist);
    VEL_NETLIST_PARTITIONS partitions = VEL_SUBTREE_TRAV_FINALIZER(result).create_subtree_collection();
    // The builder takes the collection as well as the traversal result, so the finalizer has to
    // run first.
    partitions.m_schedule = VEL_SCHEDULE_BUILDER<SIDE, MODE>(netlist, partitions, result).build();
    return partitions;
}

} // namespace

VEL_NETLIST_PARTITIONS_BIDIR build_netlist_partitions_bidir(const VEL_NETLIST_VARIANT& variant)
{
    return vel_visit_netlist(variant, [](const auto& netlist) {
        return VEL_NETLIST_PARTITIONS_BIDIR{build_partitions<VEL_SIDE::FANOUT>(netlist),
                                            build_partitions<VEL_SIDE::FANIN>(netlist)};
    });
}
