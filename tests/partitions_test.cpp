/*
 * Checks the division of a netlist into subtrees with dependency levels, and the traversal that
 * runs over it, against a plain recursive computation on random netlists. SERIAL_MODEL works out
 * levels, subtree roots and hashes from the keepers, and expect_as_serial holds the partitions and
 * a traversal with HASHING_VISITOR to them, one side at a time. Other tests give small netlists
 * with known subtrees, a very long chain, and loops without a keeper, which must end in an
 * internal error once something builds the partitions.
 */
#include "support/random_design.h"

#include "vel_netlist.h"
#include "vel_scalable_traversal_sys.h"

#include <set>

using enum VEL_NETLIST_MODE;

namespace {

// "level:name" for each subtree, in order.
std::string describe_fanout_partition(const char* paths)
{
    const NETLIST_BUILDER design(paths);
    // In space mode a node's id is its host id, so the root can be looked up by name directly.
    VEL_NETLIST_ENV env(design.get(), SPACE);
    std::string text;
    for (const VEL_SUBTREE& subtree : env.get_netlist_partitions_bidir().m_fanout_partitions.m_subtree_vec) {
        text.append(text.empty() ? "" : " ").append(subtree.m_dep_level.to_string()).append(":");
        text += tdb_get_current_store()->get_node_name(static_cast<int>(subtree.m_root.value()));
    }
    return text;
}

// Each node's value is a hash of its edges and its children's values that depends on their order. Keepers hand on 0.
template <VEL_NETLIST_MODE MODE>
struct HASHING_VISITOR {
    const VEL_NETLIST<MODE>& m_netlist;
    VEL_ID_VEC<VEL_NODE_ID, unsigned>& m_values;

    static VEL_NODE_ID make_node_data(VEL_NODE_ID node) { return node; }
    static void prefetch(VEL_NODE_ID, VEL_EDGE_ID, VEL_NODE_ID) {}
    void at_keeper(VEL_NODE_ID node) const { EXPECT_TRUE(m_netlist.is_keeper_node(node)); }

    void finish_child(VEL_NODE_ID parent, VEL_EDGE_ID edge, VEL_NODE_ID child) const
    {
        // Edges 2 and 5 to keepers give 0 * 31 + 2 = 2 and then 2 * 31 + 5 = 67, but 157 the other
        // way round. A keeper's value counts as 0, since on a path such as r1 > a > r1 it may not
        // be final yet.
        m_values[parent] =
            m_values[parent] * 31 + edge.value() + (m_netlist.is_keeper_node(child) ? 0 : m_values[child]);
    }
};

// The same values, and the levels, by plain recursion.
template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
struct SERIAL_MODEL {
    explicit SERIAL_MODEL(const VEL_NETLIST<MODE>& netlist)
        : m_netlist(netlist), m_values(netlist.get_num_nodes(), 0), m_levels(netlist.get_num_nodes(), -1)
    {
        // Every keeper starts a walk and is a root. Nodes that no keeper reaches keep level -1 and
        // value 0.
        for (const VEL_NODE_ID node : m_values.ids()) {
            if (netlist.is_keeper_node(node)) {
                expand(node, true);
            }
        }
    }

    template <VEL_SIDE ANY_SIDE>
    int degree(VEL_NODE_ID node) const
    {
        int count = 0;
        for ([[maybe_unused]] const VEL_EDGE_ID edge : vel_edges_on<ANY_SIDE>(m_netlist, node)) {
            ++count;
        }
        return count;
    }

    // Children are finished before their parent, which gets its level last, so a loop without a
    // keeper would never end here.
    void expand(VEL_NODE_ID node, bool must_be_root)
    {
        const bool forks = degree<SIDE>(node) > 1;
        int level = 0;
        for (const VEL_EDGE_ID edge : vel_edges_on<SIDE>(m_netlist, node)) {
            const VEL_NODE_ID child = vel_far_node<SIDE>(m_netlist, edge);
            if (!m_netlist.is_keeper_node(child)) {
                // A child is expanded for the first parent that reaches it. One with several
                // parents is a root whatever forks says, so the order of the parents makes no
                // difference.
                if (m_levels[child] < 0) {
                    expand(child, forks);
                }
                level = std::max(level, m_levels[child]);
            }
            HASHING_VISITOR<MODE>{m_netlist, m_values}.finish_child(node, edge, child);
        }
        if (must_be_root || forks || degree<vel_opposite(SIDE)>(node) > 1) {
            // A root is one level above its highest child, and any other node passes its
            // children's level up. In r1 > a > b > r2, a > c > r3, b and c get 1, a gets 2 and r1
            // gets 3.
            m_subtrees.emplace(++level, node.value());
        }
        m_levels[node] = level;
    }

    const VEL_NETLIST<MODE>& m_netlist;
    VEL_ID_VEC<VEL_NODE_ID, unsigned> m_values;
    VEL_ID_VEC<VEL_NODE_ID, int> m_levels;
    // Sorted by level and then by node, which is the order that the partitions must have.
    std::set<std::pair<unsigned, unsigned>> m_subtrees;
};

template <VEL_SIDE SIDE, VEL_NETLIST_MODE MODE>
void expect_as_serial(const VEL_NETLIST<MODE>& netlist, const VEL_NETLIST_PARTITIONS_BIDIR& both)
{
    const SERIAL_MODEL<SIDE, MODE> model(netlist);
    const VEL_NETLIST_PARTITIONS& partitions = both.on(SIDE);

    std::vector<std::pair<unsigned, unsigned>> subtrees;
    for (const VEL_SUBTREE_RANGE& range : partitions.m_subtree_ranges) {
        for (const VEL_SUBTREE_ID subtree : VEL_ID_RANGE(range.m_ibegin, range.m_iend)) {
            subtrees.emplace_back(range.m_dep_level.value(), partitions.m_subtree_vec[subtree].m_root.value());
        }
    }
    EXPECT_TRUE(std::ranges::equal(subtrees, model.m_subtrees));

    // The visitor adds to what is there, so the values must start at 0. Nodes that the walks do
    // not reach are compared as well, and stay 0.
    VEL_ID_VEC<VEL_NODE_ID, unsigned> values(netlist.get_num_nodes(), 0);
    vel_traverse_levels<SIDE>(netlist, partitions.m_schedule, HASHING_VISITOR<MODE>{netlist, values});
    EXPECT_TRUE(values.container() == model.m_values.container());
}

} // namespace

TEST(Partitions, RootsAreKeepersForksMergesAndWhatHangsOffAFork)
{
    // The first netlist has no keeper and so no subtrees; the third has a loop, but through a
    // keeper.
    for (const auto& [paths, expected] : std::initializer_list<std::pair<const char*, const char*>>{
             {"a > b", ""},
             {"r1 > a > b > r2", "1:r1 1:r2"},
             {"r1 > a > r1", "1:r1"},
             {"r1 > a, r2 > a > r3", "1:a 1:r3 2:r1 2:r2"},
             {"r1 > a > b > r2, a > c > r3", "1:b 1:r2 1:c 1:r3 2:a 3:r1"},
         }) {
        EXPECT_EQ(describe_fanout_partition(paths), expected) << paths;
    }
}

TEST(Partitions, LevelsAndTraversalsMatchASerialComputationOnRandomNetlists)
{
    for (const unsigned seed : {1, 2, 3}) {
        NETLIST_BUILDER design;
        add_random_netlist(design, 8000, seed);
        for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
            for (const int threads : {1, 8}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << threads << " threads");
                on_threads(threads, [&] {
                    VEL_NETLIST_ENV env(design.get(), mode);
                    vel_visit_netlist(env.get_netlist(), [&](const auto& netlist) {
                        expect_as_serial<VEL_SIDE::FANIN>(netlist, env.get_netlist_partitions_bidir());
                        expect_as_serial<VEL_SIDE::FANOUT>(netlist, env.get_netlist_partitions_bidir());
                    });
                });
            }
        }
    }
}

// Sixteen walks meet on one long chain, so most of them wait for long enough to go looking for a loop.
TEST(Partitions, AChainOfAMillionNodesIsNeitherALoopNorAStackOverflow)
{
    SCRIPTED_HOST host("clk > head, r");
    for (int i = 0; i < 16; ++i) {
        host.add_edge(host.add_node(TDB_NODE_IS_INPUT), host.node("head"));
    }
    // The pointer to the last node is used after another node is added, so add_node must leave
    // existing nodes where they are.
    const TDB_NODE* last = &host.node("head");
    for (int i = 0; i < 1000000; ++i) {
        const TDB_NODE& next = host.add_node(0);
        host.add_edge(*std::exchange(last, &next), next).m_max_delay = 1;
    }
    host.add_edge(*last, host.node("r"), TDB_EDGE_FANIN_TYPE::CLOCK);
    host.link();
    host.set_clock_target("clk");

    const OUTCOME outcome = host.run();
    EXPECT_EQ(outcome.guardbanded.front(), 0);
    EXPECT_EQ(outcome.guardbanded.back(), 0);
}

TEST(Partitions, ALoopWithoutAKeeperIsAnErrorThatNamesANodeOnIt)
{
    // Many walks enter the ring at different places, so they wait on each other as well as on themselves.
    NETLIST_BUILDER design("a > b > c > d > a, in > lead > a, d > tail > out");
    for (int i = 0; i < 400; ++i) {
        // A hundred inputs for each of the four ring nodes.
        design.add_edge(design.add_node(TDB_NODE_IS_INPUT), design.node(std::string(1, "abcd"[i % 4])));
    }
    design.link();

    for (const VEL_NETLIST_MODE mode : BOTH_MODES) {
        for (const int threads : {1, 2, 8, 64}) {
            on_threads(threads, [&] {
                VEL_NETLIST_ENV env(design.get(), mode);
                // A failed build must leave the environment fit for another that fails in the same
                // way.
                for (int attempt = 0; attempt < 20; ++attempt) {
                    // The ring is host nodes 0 to 3; lead and tail touch it but must not be named.
                    EXPECT_INTERNAL_ERROR(
                        env.get_netlist_partitions_bidir(),
                        testing::MatchesRegex("Combinational loop in the timing netlist: node [0-3]"));
                }
            });
        }
    }
}

// Only the partitions find such a loop, so only the calls that need them fail. Speed mode leaves out a loop that no
// keeper's fanout reaches, where space mode finds it from the keeper that it feeds.
TEST(Partitions, OnlyTheCallsThatBuildThePartitionsFailOnALoopWithoutAKeeper)
{
    constexpr const char* NONE = "no internal error";
    // Node 1 is a where the paths start with r1, and b where they start with a.
    constexpr const char* LOOP = "Combinational loop in the timing netlist: node 1";
    struct CASE {
        const char* paths;
        bool criticalities, default_skew;
        VEL_LPSP_TYPE lpsp;
        const char* in_speed_mode;
        const char* in_space_mode;
    };
    // Criticalities and default skew need the partitions under LP, while criticalities under SP do
    // not. In the last case the loop neither follows nor feeds a keeper, so neither mode meets it.
    for (const auto& [paths, criticalities, default_skew, lpsp, in_speed_mode, in_space_mode] : {
             CASE{"r1 > a > b > a, b > r2", false, false, VEL_LPSP_TYPE::LP, NONE, NONE},
             CASE{"r1 > a > b > a, b > r2", true, false, VEL_LPSP_TYPE::LP, LOOP, LOOP},
             CASE{"r1 > a > b > a, b > r2", false, true, VEL_LPSP_TYPE::LP, LOOP, LOOP},
             CASE{"r1 > a > b > a, b > r2", true, false, VEL_LPSP_TYPE::SP, NONE, NONE},
             CASE{"a > b > a, b > r2, r1 > r3", true, true, VEL_LPSP_TYPE::LP, NONE, LOOP},
             CASE{"a > b > a, r1 > r2", true, true, VEL_LPSP_TYPE::LP, NONE, NONE},
         }) {
        SCRIPTED_HOST host(paths);
        host.m_options.enable_edge_criticalities = criticalities;
        host.m_options.enable_default_skew_analysis = default_skew;
        host.m_options.lpsp = lpsp;
        EXPECT_EQ(internal_error_of([&] { host.run(SPEED); }), in_speed_mode) << paths;
        EXPECT_EQ(internal_error_of([&] { host.run(SPACE); }), in_space_mode) << paths;
    }
}
