// What a host's own code does with the public headers. It sees only what the shared library exports.
#include "support/netlist_builder.h"

#include "compiler/design.h"
#include "vel_interface_sys.h"
#include "vel_small_vector_sys.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

TEST(Exports, AHostReadsTheSpeedNetlistsIdMapAndMakesEdgeTypesFromIt)
{
    const NETLIST_BUILDER design("a > out, in > a");
    zcu_constrain_from_text("");
    const auto params = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
    const VEL_NETLIST_KEEP_ALIVE keep_alive(VEL_NETLIST_MODE::SPEED);
    const VEL_SYS::FLOW_RESULT result = VEL_SYS::run_flow({.slack_guardband_params = params.get()});
    const VEL_SPEED_NETLIST& netlist = *boost::get<std::unique_ptr<VEL_SPEED_NETLIST>>(*result.netlist);

    // The speed netlist numbers edges its own way: in>a is named second in the design, but has id
    // 0 here.
    EXPECT_EQ(netlist.m_id_map.m_edge_to_tdb_edge[VEL_EDGE_ID(0)], &design.edge("in>a"));
    const VEL_NETLIST_EDGE_TYPES rebuilt(*netlist.m_tdb_netlist, netlist.m_id_map);
    // The types that the host builds from the id map have to answer as the netlist's own do: out
    // is a keeper, while a, which lies between two edges, is not.
    for (const VEL_NETLIST_EDGE_TYPES& types : {rebuilt, netlist.m_edge_types}) {
        EXPECT_TRUE(types.is_keeper_node(netlist.get_node_id(design.node("out").m_id)));
        EXPECT_FALSE(types.is_keeper_node(netlist.get_node_id(design.node("a").m_id)));
    }
}

TEST(Exports, AHostInstantiatesTheTablesThatUseTheEnginesMemory)
{
    const VEL_EDGE_ID count(1000000);
    // Ids start at 0, so this is the last of the million, and using it shows that a table has its
    // full length.
    const VEL_EDGE_ID last(999999);
    VEL_SMALL_MAP_VEC<int, int, 1, VEL_EDGE_ID> maps(count);
    maps.edit(last).append({1, 2});
    EXPECT_EQ(vel_tabulate(count, [&](VEL_EDGE_ID edge) { return maps[edge].size(); })[last], 1U);
    // The entries of a new table start out unset.
    EXPECT_FALSE(vel_make_large_vec<STA_SAFE_TIME>(count)[last].is_set());
}
