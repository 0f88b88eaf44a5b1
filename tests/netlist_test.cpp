/*
 * Checks how VEL_NETLIST_ENV turns a host netlist into its own in both modes: which edges it
 * leaves out, how it numbers the rest, and which clock network and relaxation groups it derives.
 * The tests write a netlist as a string of paths, whose nodes and edges take host ids in the order
 * they first appear. Some change flags or ids before an environment reads them. Results come back
 * through dump files in a scratch folder or as edge ids translated to host ids, so that one
 * expectation can serve both modes.
 */
#include "support/scripted_host.h"

#include "vel_netlist.h"

using testing::Contains;
using testing::ElementsAre;
using enum VEL_NETLIST_MODE;

namespace {

template <class EDGES, class NETLIST>
std::vector<int> host_ids_of(const EDGES& edges, const NETLIST& netlist)
{
    std::vector<int> ids;
    for (const VEL_EDGE_ID edge : edges) {
        ids.push_back(vel_host_id(netlist, edge));
    }
    return ids;
}

// By host edge, with -1 for none.
std::vector<int> groups_of(const NETLIST_BUILDER& design, VEL_NETLIST_MODE mode)
{
    VEL_NETLIST_ENV env(design.get(), mode);
    std::vector<int> groups(design.get()->get_edges().m_count);
    for (int id = 0; int& group : groups) {
        // The netlist's type depends on the mode, so the lookup goes through a generic lambda. An
        // edge that the mode leaves out has no valid id, and the groups are not asked about it.
        const VEL_EDGE_ID edge =
            vel_visit_netlist(env.get_netlist(), [&](const auto& netlist) { return netlist.get_edge_id(id); });
        group = edge.is_valid() ? vel_to_int_or_minus_one(env.get_relaxation_groups().get_group(edge)) : -1;
        ++id;
    }
    return groups;
}

} // namespace

TEST(SpeedNetlist, NumbersDepthFirstFromTheInputsAndThenFromTheOtherKeepers)
{
    // Host nodes: r 0, z 1, y 2, in 3, x 4, lost 5. Host edges: r>z 0, r>y 1, in>x 2, in>y 3, x>y 4, y>r 5, lost>y 6.
    const NETLIST_BUILDER design("r > z, r > y, in > x, in > y, x > y > r, lost > y");
    const SCRATCH_FOLDER folder;
    CAPTURED_LOG log;
    with_config({{"vel_netlist_dump", 1}}, [&] {
        const VEL_NETLIST_ENV space(design.get(), SPACE);
        const VEL_NETLIST_ENV speed(design.get(), SPEED);
    });

    // The walk from in numbers x, y and r as 1, 2 and 3 and stops at r, a keeper. It then comes
    // back for in>y, edge 3, before r's own edges become 4 and 5.
    EXPECT_EQ(folder.read("vel_netlist_node_id_mapping_#.dump"), "tdb\tvel\n0\t3\n1\t4\n2\t2\n3\t0\n4\t1\n5\t--\n");
    EXPECT_EQ(folder.read("vel_netlist_edge_id_mapping_#.dump"),
              "tdb\tvel\n0\t4\n1\t5\n2\t0\n3\t3\n4\t1\n5\t2\n6\t--\n");
    EXPECT_EQ(folder.read("vel_netlist_edge_connectivity_#.dump"),
              "0\t0\t1\n1\t1\t2\n2\t2\t3\n3\t0\t2\n4\t3\t4\n5\t3\t2\n");
    // Fanin lists keep the host order: y's host edges 1, 3 and 4 are listed as 5, 3 and 1.
    EXPECT_EQ(folder.read("vel_netlist_node_fanin_#.dump"), "0\n1\t0\n2\t5\t3\t1\n3\t2\n4\t4\n");
    EXPECT_EQ(folder.read("vel_netlist_node_fanout_#.dump"), "0\t0\t3\n1\t1\n2\t2\n3\t4\t5\n4\n");
    EXPECT_EQ(folder.read("vel_netlist_keeper_nodes_#.dump"), "0\n3\n");
    EXPECT_THAT(log.lines(), Contains("VEL_NETLIST_SPEED number of edges: 6 out of 7"));
}

TEST(Netlist, BothModesLeaveOutEdgesThatAreSwitchedOffAbsentOrWithoutAnEnd)
{
    NETLIST_BUILDER design("in > a > r, in > b > r, in > c > r, in > d > r, in > e > r");
    design.edge("in>a").m_flags |= TDB_EDGE_IS_DISABLED;
    design.edge("a>r").m_flags |= TDB_EDGE_IS_HIDDEN;
    design.edge("in>b").m_id = design.edge("b>r").m_id = TDB_NO_ID;
    // The second flag overrides the first, so in>c stays.
    design.edge("in>c").m_flags |= TDB_EDGE_IS_HIDDEN | TDB_EDGE_IS_ALWAYS_VISIBLE;
    // A node without an id takes both its edges with it, 6 and 7.
    design.node("d").m_id = TDB_NO_ID;

    for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
        // The temporary environment lives until the end of the whole statement, so the netlist is
        // valid throughout the visit.
        vel_visit_netlist(VEL_NETLIST_ENV(design.get(), mode).get_netlist(), [&](const auto& netlist) {
            const auto id_of = [&](const char* name) { return netlist.get_node_id(design.node(name).m_id); };
            EXPECT_THAT(host_ids_of(netlist.get_fanout_edges(id_of("in")), netlist), ElementsAre(4, 8));
            EXPECT_THAT(host_ids_of(netlist.get_fanin_edges(id_of("r")), netlist), ElementsAre(5, 9));
            EXPECT_FALSE(vel_find_edge(netlist, &design.edge("d>r")).is_valid());
        });
    }
}

TEST(Netlist, AnEnvironmentNeedsANetlistAndAMode)
{
    const NETLIST_BUILDER design("in > out");
    EXPECT_INTERNAL_ERROR(VEL_NETLIST_ENV(nullptr, SPEED), "tdb_netlist");
    EXPECT_INTERNAL_ERROR(VEL_NETLIST_ENV(design.get(), VEL_NETLIST_MODE{2}), "Wrong VEL_NETLIST_MODE");
    EXPECT_INTERNAL_ERROR(VEL_SPACE_NETLIST(nullptr).get_tdb_node(VEL_NODE_ID(0)), "m_tdb_netlist");
}

TEST(ClockNetwork, RunsBackFromClockEdgesToTheNearestKeepers)
{
    // Host nodes: in 0, r0 1, gate 2, clk 3, r1 4, r2 5, spare 6.
    SCRIPTED_HOST host("in > r0 > gate, clk > gate => r1, gate => r2, r1 > r2, clk => r0, spare");
    host.edge("clk>r0").m_flags |= TDB_EDGE_IS_DISABLED;
    host.set_clock_target("clk");
    host.set_clock_target("spare");

    // Neither mode has the clock edge that is switched off. Space mode keeps the target that nothing reaches.
    for (const auto& [mode, sources] : {std::tuple{SPEED, "3\n"}, {SPACE, "3\n6\n"}}) {
        const SCRATCH_FOLDER folder;
        with_config({{"vel_clock_network_debug", 1}},
                    [&, mode = mode] { VEL_NETLIST_ENV(host.get(), mode).get_clock_network(); });
        EXPECT_EQ(folder.read("vel_clock_source_#.dump"), sources);
        // Clock edges 3 and 4 lead back to gate, and from there 1 and 2 reach r0 and clk. Edge 0
        // is not in it, as r0 is a keeper and ends the walk.
        EXPECT_EQ(folder.read("vel_clock_network_edges_#.dump"), "1\n2\n3\n4\n");
        EXPECT_EQ(folder.read("vel_clock_network_nodes_#.dump"), "1\n2\n3\n4\n5\n");
    }
}

TEST(ClockNetwork, ATargetBeyondTheNodeCountIsAnError)
{
    SCRIPTED_HOST host("clk => r");
    // The nodes are 0 and 1, so 2 is the first id out of range.
    for (const int target : {2, 1 << 30}) {
        host.m_clock_targets = {{0, target}};
        for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
            EXPECT_THAT([&] { host.run(mode); }, testing::ThrowsMessage<std::out_of_range>("invalid vector subscript"));
        }
    }
}

TEST(RelaxationGroups, AreTheConnectedComponentsInTheOrderOfTheirLowestEdges)
{
    NETLIST_BUILDER design("r1 > r2, in1 > a, in2 > a, r2 > out, r1 > out");
    design.skip_ids(1).add("in3 > r3 > r4");
    design.edge("r1>out").m_flags |= TDB_EDGE_IS_DISABLED;
    design.node("r4").m_id = TDB_NO_ID;

    // Edges are joined at keepers too: r1>r2 and r2>out share a group. It comes last here because
    // speed mode numbers the edges from the inputs first.
    EXPECT_THAT(groups_of(design, SPEED), ElementsAre(2, 0, 0, 2, -1, -1, 1, -1));

    // In space mode the edge that is switched off is a group by itself.
    EXPECT_THAT(groups_of(design, SPACE), ElementsAre(0, 1, 1, 0, 2, -1, 3, -1));

    // Unless it comes before the other edges at its ends, and then they join its group.
    NETLIST_BUILDER bridged("in1 > r1, in1 > r2, in2 > r1");
    bridged.edge("in1>r1").m_flags |= TDB_EDGE_IS_DISABLED;
    EXPECT_THAT(groups_of(bridged, SPEED), ElementsAre(-1, 0, 1));
    // Edges 1 and 2 have no end in common, but they share in1 and r1 with edge 0.
    EXPECT_THAT(groups_of(bridged, SPACE), ElementsAre(0, 0, 0));
}
