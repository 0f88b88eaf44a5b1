/*
 * Checks the static timing analyser against slacks worked out by hand and, for random designs,
 * against a plain walk along the paths. A test builds a netlist, sets delays in picoseconds, gives
 * constraints as Tcl text with times in nanoseconds, and then asks for the slacks on an edge by
 * its number. Edges are numbered from 0 in the order in which the builder's text or add_edge makes
 * them. The slack text 0>1 @2000: 1900 is a transfer from clock 0 to clock 1 with 1900 ps left of
 * 2000, and clock -1 is an end without a clock.
 */
#include "support/netlist_builder.h"
#include "support/reported_slacks.h"
#include "support/test_support.h"

#include "compiler/design.h"
#include "sta/analyser.h"
#include "tdb/records.h"
#include "tdb/xml_reader.h"

#include <random>
#include <sstream>

using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// An edge's delay range in picoseconds. The edge is named by its two ends without spaces, and a
// clock edge in the same way, so that clk => rdiv is "clk>rdiv".
struct DELAY {
    const char* m_edge;
    int m_min;
    int m_max;
};

void set_delays(const NETLIST_BUILDER& netlist, std::initializer_list<DELAY> delays)
{
    for (const auto& [edge, min, max] : delays) {
        netlist.edge(edge).m_min_delay = min;
        netlist.edge(edge).m_max_delay = max;
    }
}

} // namespace

TEST(Analyser, ASlackTakesInClockArrivalsAndRegisterTimesAndFollowsAChange)
{
    std::istringstream xml(TOGGLE_XML);
    TDB_NETLIST_STORE& netlist = zcu_create_netlist();
    tdb_read_netlist(netlist, xml, "toggle");
    zcu_constrain_from_text("create_clock -name clk -period 1 [get_ports clk]");

    for (const int edge : {1, 2}) {
        EXPECT_THAT(slacks_on(edge, STA_SETUP), ElementsAre("0>0 @1000: 230"));
        EXPECT_THAT(slacks_on(edge, STA_HOLD), ElementsAre("0>0 @0: 570"));
    }
    EXPECT_THAT(slacks_on(0, STA_SETUP), IsEmpty());
    EXPECT_THAT(slacks_on(3, STA_SETUP), IsEmpty());

    // The constraints are not given again after this change, so the async slack below shows that
    // the analyser does not answer from its earlier results. The 230 stays beside it because async
    // transfers are listed apart from the others.
    netlist.add_edge(4, 2, 1, TDB_EDGE_FANIN_TYPE::ASYNC);
    netlist.link_edges();
    EXPECT_THAT(slacks_on(1, STA_SETUP), ElementsAre("0>0 @1000 async: 570", "0>0 @1000: 230"));
}

TEST(Analyser, ClocksSpreadThroughLogicAndStopAtRegistersAndOtherTargets)
{
    const NETLIST_BUILDER netlist("clk > a > mux, clk > mux => r1, clk > pll > mux, clk => rdiv => r2, clk > r3, "
                                  "clk > out, a => r2");
    set_delays(netlist, {{"clk>a", 10, 20}, {"a>mux", 10, 20}, {"clk>mux", 5, 6}, {"mux>r1", 100, 100}});
    set_delays(netlist, {{"clk>pll", 900, 900}, {"pll>mux", 1, 2}, {"clk>rdiv", 7, 8}, {"rdiv>r2", 3, 4}});
    // Were this edge live, clk would reach r2 by way of a, and r2 would show clock 0 beside clock
    // 2.
    netlist.edge("a>r2").m_flags |= TDB_EDGE_IS_DISABLED;
    zcu_constrain_from_text("foreach node {clk pll rdiv} {create_clock -name $node -period 1 $node}");

    const auto arrivals = [&](const char* node) {
        const std::span found = sta_get_analyser()->get_clock_arrivals(netlist.node(node));
        return std::vector(found.begin(), found.end());
    };
    // The fields are the clock's number in order of creation, its earliest arrival and its latest.
    EXPECT_THAT(arrivals("clk"), ElementsAre(FieldsAre(0, 0, 0)));
    EXPECT_THAT(arrivals("pll"), ElementsAre(FieldsAre(1, 0, 0)));
    // Clock 0 comes earliest straight from clk, 5 + 100, and latest through a, 20 + 20 + 100.
    // Clock 1 starts from 0 at pll, so the 900 on clk>pll is in neither of its times.
    EXPECT_THAT(arrivals("r1"), ElementsAre(FieldsAre(0, 105, 140), FieldsAre(1, 101, 102)));
    // rdiv is a register and also a clock's target. What arrives at it is still clk, while the
    // clock created on it starts from 0 and reaches r2 after 3 to 4.
    EXPECT_THAT(arrivals("rdiv"), ElementsAre(FieldsAre(0, 7, 8)));
    EXPECT_THAT(arrivals("r2"), ElementsAre(FieldsAre(2, 3, 4)));
    EXPECT_THAT(arrivals("r3"), IsEmpty());
    EXPECT_THAT(arrivals("out"), IsEmpty());
}

TEST(Analyser, TheRelationshipIsTheClosestPairOfClockEdges)
{
    struct CASE {
        std::string m_launch, m_capture, m_falling_register, m_setup, m_hold;
    };
    // Row by row: periods 4 and 6 come closest when a launch at 4000 meets a capture at 6000,
    // which gives 2000. A launch that rises at 500 leaves 3500 to the capture at 4000, and -500
    // for hold. If r1 triggers on the fall at 1000, these become 3000 and -1000. A period of 5 ps
    // has its fall at 2, and the fall before that at -3. In the last row, the capture edge at
    // 99999999 * 99999999 ps follows a launch edge by 1 ps, about 10^16 ps in.
    const std::vector<CASE> cases{
        {"4", "6", "", "0>1 @2000: 2000", "0>1 @0: 0"},
        {"4 -waveform {0.5 1}", "4", "", "0>1 @3500: 3500", "0>1 @-500: 500"},
        {"4 -waveform {0.5 1}", "4", "r1", "0>1 @3000: 3000", "0>1 @-1000: 1000"},
        {"0.005", "0.005", "r2", "0>1 @2 inverted: 2", "0>1 @-3 inverted: 3"},
        {"100000", "99999.999", "", "0>1 @1: 1", "0>1 @0: 0"},
    };
    for (const CASE& row : cases) {
        const NETLIST_BUILDER netlist("r1 > r2, clk1 => r1, clk2 => r2");
        if (!row.m_falling_register.empty()) {
            netlist.node(row.m_falling_register).m_flags |= TDB_NODE_TRIGGERS_ON_FALL;
        }
        zcu_constrain_from_text("create_clock -name a clk1 -period " + row.m_launch +
                                "\ncreate_clock -name b clk2 -period " + row.m_capture);
        EXPECT_THAT(slacks_on(0, STA_SETUP), ElementsAre(row.m_setup));
        EXPECT_THAT(slacks_on(0, STA_HOLD), ElementsAre(row.m_hold));
    }
}

TEST(Analyser, PortDelaysEnterTheSlackAndAreReportedOnlyAtTheirPorts)
{
    const NETLIST_BUILDER netlist("in > a > b > out, in_free > b, clk => r, in > r, r > out");
    set_delays(netlist, {{"a>b", 100, 200}});
    // The second set_input_delay moves the port to clock c but keeps the -max given under early,
    // so paths from in launch on clock 1, with 300 for setup and -20 for hold. The output delay
    // has just a -min, which serves for setup too: edge 1 has 1000 - 300 - 200 - 50 = 450.
    zcu_constrain_from_text(R"(
        create_clock -name early -period 9
        create_clock -name c -period 1 clk
        set_input_delay -clock early -max 0.3 in
        set_input_delay -clock c -min -0.02 in
        set_output_delay -clock c -min 0.05 out
        set_min_delay 0.01 -from in_free
    )");
    const auto delays = [](int edge, std::uint32_t types) {
        const STA_SLACK_CALCULATOR_HELPER report = reports_on(edge, types).at(0);
        return std::pair(report.m_input_io, report.m_output_io);
    };
    const auto none = FieldsAre(STA_SAFE_TIME(), false, false);

    EXPECT_THAT(slacks_on(1, STA_SETUP), ElementsAre("1>1 @1000 input output: 450"));
    // From in_free, which has no clock, the hold slack is the output delay of 50 less the 10 of
    // set_min_delay. From in it is -20 + 100 + 50 = 130 against a relationship of 0.
    EXPECT_THAT(slacks_on(2, STA_HOLD), ElementsAre("-1>1 @10 minmax input output: 40", "1>1 @0 input output: 130"));
    EXPECT_THAT(slacks_on(3, STA_SETUP), IsEmpty());
    // One end at a port each: from an input to a register, and from a register to an output.
    EXPECT_THAT(slacks_on(5, STA_SETUP), ElementsAre("1>1 @1000 input: 700"));
    EXPECT_THAT(slacks_on(6, STA_SETUP), ElementsAre("1>1 @1000 output: 950"));
    EXPECT_THAT(delays(0, STA_SETUP), FieldsAre(FieldsAre(300, true, false), none));
    EXPECT_THAT(delays(0, STA_HOLD), FieldsAre(FieldsAre(-20, true, false), none));
    // No end of a>b is a port, so it reports no delays, although its slack took in both.
    EXPECT_THAT(delays(1, STA_SETUP), FieldsAre(none, none));
    EXPECT_THAT(delays(2, STA_SETUP), FieldsAre(none, FieldsAre(50, true, false)));
    EXPECT_THAT(delays(3, STA_HOLD), FieldsAre(FieldsAre(0, true, false), none));
}

TEST(Analyser, SkewAndNetConstraintsGoByTheEdgesDelaysAlone)
{
    const NETLIST_BUILDER netlist("r1 > a > r3, r2 > a > r4, a => r5");
    set_delays(netlist, {{"r1>a", 10, 20}, {"r2>a", 30, 40}, {"a>r3", 100, 200}, {"a>r4", 1, 900}, {"a>r5", 7, 8}});
    netlist.node("r1").m_clock_to_out = 5000;
    // The bare set_false_path cuts the ordinary transfers, so that the skews alone are left on the
    // edges. Skew 0 asks for paths from r1 to r2, of which there are none.
    zcu_constrain_from_text(R"(
        set_false_path
        max_skew_constraint 1 -from r1 -to r2
        max_skew_constraint 0.5 -from {r1 r2} -to {r3 r5}
        net_delay_constraint -max 0.1 -from a -to {r3 r5}
        net_delay_constraint -from {r1 r1} -min 0.1
        net_skew_constraint -from a -to r4
    )");
    EXPECT_THAT(slacks_on(0, STA_SETUP), ElementsAre("skew 1: -220"));
    EXPECT_THAT(slacks_on(1, STA_HOLD), ElementsAre("skew 1: 110"));
    EXPECT_THAT(slacks_on(3, STA_SETUP), IsEmpty());
    // r5 is in the -to list, but its edge is a clock edge, which the skew does not follow. The net
    // delay constraints do count it, with a slack of 100 - 8 = 92.
    EXPECT_THAT(slacks_on(4, STA_SETUP), IsEmpty());
    // This is the latest arrival of the whole constraint, 40 + 200 from r2, although the edge
    // asked about belongs to r1.
    EXPECT_EQ(reports_on(0, STA_HOLD).at(0).m_max_skew_max_arrival_time, 240);
    EXPECT_EQ(reports_on(0, STA_HOLD).at(0).m_max_skew_user_requirement, 500);

    const STA_NET_DELAY_LISTS& lists = sta_get_analyser()->get_net_delays();
    EXPECT_EQ(lists.m_max.at(0)->m_number_of_edges, 2);
    EXPECT_EQ(lists.m_max.at(0)->m_edge_slacks.at(&netlist.edge("a>r5")), 92);
    // r1 is listed twice but its edge counts once, with a slack of 10 - 100 = -90.
    EXPECT_EQ(lists.m_min.at(0)->m_number_of_edges, 1);
    EXPECT_EQ(lists.m_min.at(0)->m_edge_slacks.at(&netlist.edge("r1>a")), -90);
    EXPECT_THAT(*lists.m_skew.at(0)->m_paths.at(0), FieldsAre(1, 900, ElementsAre(&netlist.edge("a>r4"))));
}

namespace {

// Registers on two like clocks, random logic between them and random exceptions, timed by following every path. An
// exception names up to `most_listed` registers on either side, so that with more than one, start points share some
// exceptions and not others.
class RANDOM_DESIGN {
public:
    RANDOM_DESIGN(unsigned seed, int most_listed) : m_random(seed), m_most_listed(most_listed)
    {
        std::vector<const TDB_NODE*> drivers;
        drivers.reserve(REGISTERS + GATES);
        // The registers must be the first nodes, so that their node ids are 0 to 5. time_path uses
        // those ids as bit numbers in the exceptions' masks, and their parity as the clock.
        for (int id = 0; id < REGISTERS; ++id) {
            drivers.push_back(&m_netlist.add_node(TDB_NODE_IS_REGISTER, std::to_string(id)));
        }
        // A gate joins the drivers after its own inputs are drawn, so it can be driven by
        // registers and earlier gates but not by itself. This keeps the logic free of loops, which
        // follow_paths needs to come to an end.
        for (int gate = 0; gate < GATES; ++gate) {
            drivers.push_back(&drive(m_netlist.add_node(0), drivers));
        }
        const std::array clocks{&m_netlist.add_node(TDB_NODE_IS_INPUT, "c0"),
                                &m_netlist.add_node(TDB_NODE_IS_INPUT, "c1")};
        for (int id = 0; id < REGISTERS; ++id) {
            m_netlist.add_edge(*clocks[id % 2], drive(*drivers[id], drivers), TDB_EDGE_FANIN_TYPE::CLOCK);
        }
        m_netlist.link();

        m_script << "foreach c {c0 c1} {create_clock -name $c -period 3 $c}\n";
        for (int count = 0; count < 8; ++count) {
            const int delay = pick(8) == 0 ? FALSE_PATH : 1000 + 1000 * pick(2);
            m_script << (delay == FALSE_PATH ? "set_false_path" : "set_max_delay " + std::to_string(delay / 1000));
            // Braces evaluate their elements from left to right, so -from is drawn and written
            // before -to. As arguments of a call, the two could run in either order and a seed
            // would not fix the design.
            m_exceptions.push_back({delay, pick_points("-from"), pick_points("-to")});
            m_script << '\n';
        }
        for (int id = 0; id < REGISTERS; ++id) {
            follow_paths(*drivers[id], {}, 0);
        }
    }

    std::string get_script() const { return m_script.str(); }
    int get_num_edges() const { return m_netlist.get()->get_edges().m_count; }

    // Gives the texts in the order of the map's keys, which has to be the order of slacks_on for
    // the comparison to hold. An edge that no timed path crosses, such as a clock edge, gives an
    // empty list.
    std::vector<std::string> get_slacks(int edge_id)
    {
        std::vector<std::string> texts;
        for (const auto& [transfer, slack] : m_slacks[edge_id]) {
            texts.push_back(transfer + std::to_string(slack));
        }
        return texts;
    }

private:
    static constexpr int REGISTERS = 6;
    static constexpr int GATES = 6;
    static constexpr int FALSE_PATH = -1;

    // A bit for each register.
    struct EXCEPTION {
        int m_delay, m_from, m_to;
    };

    int pick(std::size_t count) { return static_cast<int>(m_random() % count); }

    const TDB_NODE& drive(const TDB_NODE& node, const std::vector<const TDB_NODE*>& drivers)
    {
        for (int count = 0; count < 2; ++count) {
            m_netlist.add_edge(*drivers[pick(drivers.size())], node).m_max_delay = pick(500);
        }
        return node;
    }

    // Writes one option to the script and returns the registers it takes in. One draw in five
    // leaves the option out, which takes in all of them. Another one in five adds a clock:
    // register 3 with clock 0 gives 0b001000 | 0b010101 = 0b011101, which is registers 0, 2, 3 and
    // 4.
    int pick_points(const char* option)
    {
        const int shape = pick(5);
        if (shape == 0) {
            return ~0;
        }
        int points = 0;
        m_script << ' ' << option << " [concat";
        // Lists of one draw no count, and so give the designs that they always gave.
        for (int count = m_most_listed == 1 ? 1 : 1 + pick(m_most_listed); count > 0; --count) {
            const int id = pick(REGISTERS);
            m_script << ' ' << id;
            points |= 1 << id;
        }
        // Drawn even when the shape does not use it.
        const int clock = pick(2);
        m_script << (shape == 1 ? " [get_clocks c" + std::to_string(clock) + "]]" : "]");
        return points | (shape == 1 ? 0b010101 << clock : 0);
    }

    // Goes depth first through the logic and hands a path to time_path at the first node that is
    // not logic. Each branch extends its own copy of the path, so that its siblings do not see its
    // edges.
    void follow_paths(const TDB_NODE& node, const std::vector<const TDB_EDGE*>& path, int length)
    {
        tdb_for_each_fanout(node, [&](const TDB_EDGE& edge, const TDB_NODE& dst) {
            std::vector longer = path;
            longer.push_back(&edge);
            if (tdb_is_logic(dst)) {
                follow_paths(dst, longer, length + edge.m_max_delay);
            } else {
                time_path(longer, length + edge.m_max_delay);
            }
        });
    }

    // Works out the relationship of one path and lowers the slacks of its edges. A later delay
    // overrides an earlier one, while a false path drops the path wherever it stands in the list.
    // An exception applies if the start's bit in its first mask and the end's bit in its second
    // are both set.
    void time_path(const std::vector<const TDB_EDGE*>& path, int length)
    {
        const int start = path.front()->m_src_node_id;
        const int end = path.back()->m_dst_node_id;
        int relationship = 3000;
        for (const auto& [delay, from, to] : m_exceptions) {
            if ((from >> start & to >> end & 1) != 0) {
                relationship = delay;
            }
            if (relationship == FALSE_PATH) {
                return;
            }
        }
        std::ostringstream transfer;
        transfer << start % 2 << '>' << end % 2 << " @" << relationship << (relationship == 3000 ? ": " : " minmax: ");
        for (const TDB_EDGE* edge : path) {
            // The relationship is a fair first value because lengths are not negative. Paths with
            // the same text share an entry, so lengths of 300 and 700 against 1000 leave 300.
            int& slack = m_slacks[edge->m_id].try_emplace(transfer.str(), relationship).first->second;
            slack = std::min(slack, relationship - length);
        }
    }

    std::mt19937 m_random;
    int m_most_listed;
    NETLIST_BUILDER m_netlist;
    std::ostringstream m_script;
    std::vector<EXCEPTION> m_exceptions;
    std::map<int, std::map<std::string, int>> m_slacks;
};

} // namespace

TEST(Analyser, ExceptionsGiveWhatFollowingEveryPathGives)
{
    for (const int most_listed : {1, 3}) {
        for (unsigned seed = 0; seed < 300; ++seed) {
            RANDOM_DESIGN design(seed, most_listed);
            zcu_constrain_from_text(design.get_script());
            for (int edge = 0; edge < design.get_num_edges(); ++edge) {
                ASSERT_EQ(slacks_on(edge, STA_SETUP), design.get_slacks(edge))
                    << design.get_script() << "seed " << seed << ", lists of up to " << most_listed;
            }
        }
    }
}

// A delay that takes in start points by their clock, or all of them, sets two like lines before and after it apart
// wherever it may end where they do: there it wins over the first and not over the second.
TEST(Analyser, ADelayByClockBetweenLikeLinesWinsOverTheFirstWhereItsEndPointsMayMeetTheirs)
{
    struct CASE {
        const char* m_like_to;
        const char* m_between;
        const char* m_first_slack;
    };
    // The first slack is 2000 - 100 where the middle line wins. In the last row that line ends at
    // rf, which the path to re does not meet, so the first line's 1000 - 100 stands.
    const std::vector<CASE> cases{
        {"-to re", "-from [get_clocks c] -to re", "0>0 @2000 minmax: 1900"},
        {"-to re", "-from [get_clocks c] -to [get_clocks c]", "0>0 @2000 minmax: 1900"},
        {"-to [get_clocks c]", "-from [get_clocks c] -to re", "0>0 @2000 minmax: 1900"},
        {"-to [get_clocks c]", "-from [get_clocks c] -to [get_clocks c]", "0>0 @2000 minmax: 1900"},
        {"-to re", "-from [get_clocks c]", "0>0 @2000 minmax: 1900"},
        {"", "-to re", "0>0 @2000 minmax: 1900"},
        {"-to re", "-from [get_clocks c] -to rf", "0>0 @1000 minmax: 900"},
    };
    const NETLIST_BUILDER netlist("ra > re, rb > re, clk => ra, clk => rb, clk => re, clk => rf");
    set_delays(netlist, {{"ra>re", 0, 100}, {"rb>re", 0, 300}});
    for (const CASE& row : cases) {
        std::ostringstream script;
        script << "create_clock -name c -period 10 clk\nset_max_delay 1 -from ra " << row.m_like_to
               << "\nset_max_delay 2 " << row.m_between << "\nset_max_delay 1 -from rb " << row.m_like_to;
        SCOPED_TRACE(script.str());
        // A new script replaces the constraints of the one before, so the clock c can be created
        // again on the same netlist.
        zcu_constrain_from_text(script.str());
        EXPECT_THAT(slacks_on(0, STA_SETUP), ElementsAre(row.m_first_slack));
        EXPECT_THAT(slacks_on(1, STA_SETUP), ElementsAre("0>0 @1000 minmax: 700"));
    }
}

// Each register's path to itself is false, which makes it a group of its own, and the groups of a clock meet on every
// edge of their node, where their slacks merge. Those that the clocks before left are not looked into again.
TEST(Analyser, GroupsThatMeetOnTheSameEdgesMergeThereClockAfterClock)
{
    NETLIST_BUILDER netlist;
    std::ostringstream script;
    std::vector<std::pair<int, int>> clock_of_edge;
    for (int clock = 0; clock < 3; ++clock) {
        const TDB_NODE& pin = netlist.add_node(TDB_NODE_IS_INPUT, "clk" + std::to_string(clock));
        const TDB_NODE& node = netlist.add_node(0);
        script << "create_clock -name c" << clock << " -period " << clock + 1 << " clk" << clock << '\n';
        for (int index = 0; index < 4; ++index) {
            // Not "r" + std::to_string(...), of which GCC 12 wrongly warns here that its copy may overlap.
            const std::string name = std::string("r") + std::to_string(4 * clock + index);
            const TDB_NODE& reg = netlist.add_node(TDB_NODE_IS_REGISTER, name);
            netlist.add_edge(pin, reg, TDB_EDGE_FANIN_TYPE::CLOCK);
            // Both edges exist before the loop body runs, so the first one's address must stay
            // good while the second is added.
            for (TDB_EDGE* edge : {&netlist.add_edge(reg, node), &netlist.add_edge(node, reg)}) {
                edge->m_min_delay = 1;
                edge->m_max_delay = 100;
                clock_of_edge.emplace_back(edge->m_id, clock);
            }
            script << "set_false_path -from " << name << " -to " << name << '\n';
        }
    }
    netlist.link();
    zcu_constrain_from_text(script.str());

    // An edge's worst path is 100 + 100 and its shortest 1 + 1, so clock 1 with its period of 2000
    // gives 1800 and 2. The false paths take nothing away, since each edge also lies on paths
    // between different registers.
    for (const auto& [edge, clock] : clock_of_edge) {
        const int period = 1000 * (clock + 1);
        const std::string transfer = std::to_string(clock) + ">" + std::to_string(clock);
        EXPECT_THAT(slacks_on(edge, STA_SETUP),
                    ElementsAre(transfer + " @" + std::to_string(period) + ": " + std::to_string(period - 200)));
        EXPECT_THAT(slacks_on(edge, STA_HOLD), ElementsAre(transfer + " @0: 2"));
    }
}

// It has 2^200000 paths, would overflow any stack, and would take minutes with a sweep for each exception.
TEST(Analyser, DepthAndLikeExceptionsCostNoMoreThanTheEdges)
{
    NETLIST_BUILDER netlist("first");
    const TDB_NODE* last = &netlist.node("first");
    for (int stage = 0; stage < 200'000; ++stage) {
        const TDB_NODE& next = netlist.add_node(0);
        netlist.add_edge(*last, next).m_max_delay = 1;
        netlist.add_edge(*last, next).m_max_delay = 2;
        last = &next;
    }
    netlist.add_edge(*last, netlist.add_node(TDB_NODE_IS_OUTPUT, "out"));
    for (int input = 0; input < 20'000; ++input) {
        netlist.add_edge(netlist.add_node(TDB_NODE_IS_INPUT, std::to_string(input)), netlist.node("first"));
    }
    netlist.link();

    zcu_constrain_from_text("foreach port [all_inputs] {set_max_delay 400 -from $port -to out}");
    // Edge 0 is the faster of the first pair. The longest path through it is 1 + 2 * 199999 =
    // 399999, which leaves 1 of the 400000. The inputs' edges were added later and so do not shift
    // its number.
    EXPECT_THAT(slacks_on(0, STA_SETUP), ElementsAre("-1>-1 @400000 minmax input output: 1"));
}

TEST(Analyser, ADesignWhoseCombinationsExplodeIsRefused)
{
    // Edge 1 is r1's path to itself. With 1100 clocks arriving through mux, it has 1100 * 1100 =
    // 1210000 pairs of launch and capture clock.
    NETLIST_BUILDER netlist("mux => r1 > r1");
    for (int clock = 0; clock < 1100; ++clock) {
        netlist.add_edge(netlist.add_node(TDB_NODE_IS_INPUT, std::to_string(clock)), netlist.node("mux"));
    }
    netlist.link();
    EXPECT_THAT(input_error_of([] {
                    zcu_constrain_from_text("foreach port [all_inputs] {create_clock -name $port -period 1 $port}");
                }),
                HasSubstr("edge 1 takes the design beyond the analyser's limit"));
}
