/*
 * Builds random netlists and fills a scripted host with slacks, constraints, clock arrivals and
 * guardbands for them. `add_component` makes one connected stretch of nodes at a time, and
 * `add_random_netlist` repeats it and links the result. `script_random_design` then passes that
 * netlist to the scripting functions. They share one DICE, so adding, removing or reordering a
 * draw changes everything drawn after it.
 */
#include "support/random_design.h"

#include <random>

namespace {

// The standard fixes the output of mt19937 but not that of its distributions, so the range is cut
// down by a plain remainder. Limits must be above zero, and `pick` needs a list that is not empty.
class DICE {
public:
    explicit DICE(unsigned seed) : m_engine(seed) {}

    int below(std::size_t limit) { return static_cast<int>(m_engine() % limit); }
    bool one_in(int chances) { return below(chances) == 0; }
    auto pick(const auto& items) { return items[below(items.size())]; }

private:
    std::mt19937 m_engine;
};

void add_component(NETLIST_BUILDER& design, int num_nodes, DICE& dice, RANDOM_NETLIST& netlist)
{
    // One edge in 30 is disabled or hidden. One in 100 has 1 << 28 added to the id of one end, far
    // above the ids given out here, so that this end names no node.
    const auto add_edge = [&](const TDB_NODE* src, const TDB_NODE* dst, TDB_EDGE_FANIN_TYPE kind) {
        TDB_EDGE& edge = design.add_edge(*src, *dst, kind);
        edge.m_max_delay = dice.below(500);
        edge.m_flags |= dice.one_in(30) ? dice.pick(std::array{TDB_EDGE_IS_DISABLED, TDB_EDGE_IS_HIDDEN}) : 0;
        (dice.one_in(2) ? edge.m_src_node_id : edge.m_dst_node_id) += dice.one_in(100) ? 1 << 28 : 0;
        netlist.m_edges.push_back(&edge);
    };

    std::vector<const TDB_NODE*> nodes;
    std::vector<const TDB_NODE*> registers;
    for (int i = 0; i < num_nodes; ++i) {
        // One node in 200 may follow a gap. It is mostly 0 to 5 ids, and in one case of ten up to
        // 599.
        design.skip_ids(dice.one_in(200) ? dice.below(600) / (dice.one_in(10) ? 1 : 100) : 0);
        // The first node is always an input, so `nodes` is not empty when a later node picks its
        // fanin.
        const bool is_input = i == 0 || dice.one_in(50);
        const bool is_register = !is_input && dice.one_in(7);
        const TDB_NODE* node = &design.add_node(is_input ? TDB_NODE_IS_INPUT : is_register ? TDB_NODE_IS_REGISTER : 0);
        if (is_register) {
            registers.push_back(node);
        }
        // Logic may draw no fanin at all, which gives the logic that no keeper reaches.
        for (int fanin = is_input || is_register ? 0 : dice.pick(std::array{0, 1, 1, 1, 1, 2, 2, 4}); fanin; --fanin) {
            // Sources come from earlier nodes only, so logic alone cannot form a cycle. Taking the
            // previous node one time in three makes for long paths.
            add_edge(dice.one_in(3) ? nodes.back() : dice.pick(nodes), node, TDB_EDGE_FANIN_TYPE::DATA);
        }
        nodes.push_back(node);
    }
    // Registers are connected once all nodes exist, so their data may come from later nodes, which
    // closes cycles through them.
    for (const TDB_NODE* node : registers) {
        add_edge(dice.pick(nodes), node, TDB_EDGE_FANIN_TYPE::DATA);
        // Clocks come from the first twentieth or so of the nodes: with 40 nodes the index is 0, 1
        // or 2. For tiny components it is 0, the input.
        add_edge(nodes[dice.below(1 + nodes.size() / 20)], node, TDB_EDGE_FANIN_TYPE::CLOCK);
    }
    netlist.m_nodes.insert(netlist.m_nodes.end(), nodes.begin(), nodes.end());
}

std::vector<SLACK> make_requirements()
{
    std::vector<SLACK> requirements;
    for (const SLACK& base : {setup(0, 4000), hold(0)}) {
        // The base is listed twice so that it is picked twice as often as each variant.
        for (const SLACK& slack : {base, base, base.clocks(1, 1), base.clocks(0, 1), base.clocks(2, 0).from_input(100),
                                   base.with(&SLACK::m_is_async), base.clocks(-1, 2), base.max_skew(3, 900)}) {
            requirements.push_back(slack);
        }
    }
    return requirements;
}

void script_slacks(SCRIPTED_HOST& host, const RANDOM_NETLIST& netlist, DICE& dice)
{
    const std::vector<SLACK> requirements = make_requirements();
    for (const TDB_EDGE* edge : netlist.m_edges) {
        for (int count = dice.below(5); count > 0; --count) {
            SLACK slack = dice.pick(requirements);
            // Slacks run from -1000 to 2999, so about a quarter of them are negative.
            slack.m_slack = STA_SAFE_TIME(dice.below(4000) - 1000);
            slack.m_helper_time = STA_SAFE_TIME(dice.below(300));
            slack.m_crpr_credit = STA_SAFE_TIME(20 + dice.below(50));
            host.m_slacks[edge->m_id].push_back(slack);
        }
    }
    // Every subdomain must end at some keeper.
    host.add("in > out").link();
    // This edge takes one slack of each requirement, so a subdomain is present even if no random
    // edge drew it.
    host.report("in>out", requirements);
}

void script_constraints(SCRIPTED_HOST& host, const RANDOM_NETLIST& netlist, DICE& dice)
{
    // The first of each is long enough to be sorted and hashed in parallel.
    for (std::size_t i = 0; i < 2 + netlist.m_edges.size() / 40; ++i) {
        std::vector<std::pair<const TDB_EDGE*, int>> slacks;
        std::vector<STA_NET_DELAY_PATH> paths;
        for (std::size_t count = i == 0 ? 2 + netlist.m_edges.size() / 20 : 3; count > 0; --count) {
            slacks.emplace_back(dice.pick(netlist.m_edges), dice.below(600) - 200);
            // The first number is below 300 and the second is not, so they never come in the wrong
            // order.
            paths.push_back({dice.below(300), 300 + dice.below(300), {dice.pick(netlist.m_edges)}});
        }
        host.add_net_delay(host.m_net_delays.m_max, 700, slacks);
        host.add_net_delay(host.m_net_delays.m_min, 100, slacks);
        host.add_net_skew(paths);
    }
    for (const TDB_NODE* node : netlist.m_nodes) {
        if ((node->m_flags & TDB_NODE_IS_INPUT) != 0 || dice.one_in(100)) {
            host.m_clock_targets.push_back({0, node->m_id});
        }
        if ((node->m_flags & TDB_NODE_IS_REGISTER) != 0) {
            const STA_SAFE_TIME early(dice.below(200));
            // The late arrival is 0 to 99 after the early one, never before it.
            host.m_arrivals[node->m_id] = {{dice.below(3), early, early + STA_SAFE_TIME(dice.below(100))}};
            if (dice.one_in(8)) {
                host.m_chain_finder->m_chains.push_back({.m_registers = {node}, .m_length = 1});
            }
        }
    }
}

} // namespace

RANDOM_NETLIST add_random_netlist(NETLIST_BUILDER& design, int num_nodes, unsigned seed)
{
    DICE dice(seed);
    RANDOM_NETLIST netlist;
    add_component(design, num_nodes / 2, dice, netlist);
    // The first component has half of the nodes and the others 2 to 41 each, so the total can pass
    // `num_nodes` by up to 40.
    while (std::ssize(netlist.m_nodes) < num_nodes) {
        add_component(design, 2 + dice.below(40), dice, netlist);
    }
    design.link();
    return netlist;
}

void script_random_design(SCRIPTED_HOST& host, int num_nodes, unsigned seed)
{
    // A different seed from the netlist's, so the slacks do not repeat the draws that shaped the
    // netlist.
    DICE dice(seed + 1);
    const RANDOM_NETLIST netlist = add_random_netlist(host, num_nodes, seed);
    script_slacks(host, netlist, dice);
    script_constraints(host, netlist, dice);
    for (const VEL_LPSP_TYPE lpsp : {VEL_LPSP_TYPE::LP, VEL_LPSP_TYPE::SP}) {
        host.m_params->set_abs_base(STA_SAFE_TIME(25), lpsp, VEL_IO_SUBDOMAIN_TYPE::NON_IO_SUBDOMAIN);
        host.m_params->set_frac_base(VEL_FRACTION(0.03F), lpsp, VEL_IO_SUBDOMAIN_TYPE::NON_IO_SUBDOMAIN);
    }
    host.m_params->set_relaxed_guardbanded_slack_relaxation_fractional_target(VEL_FRACTION(0.05F));
}
