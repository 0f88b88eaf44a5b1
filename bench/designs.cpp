#include "designs.h"

#include "compiler/design.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

class GENERATOR {
public:
    int num_edges() const { return m_num_edges; }
    void link() { m_netlist.link_edges(); }

    // Named by the prefix and its id.
    int add_node(const std::string& prefix, std::uint32_t flags = 0)
    {
        m_netlist.add_node(m_num_nodes, prefix + std::to_string(m_num_nodes), flags);
        return m_num_nodes++;
    }

    // The next edge takes this id, and those after it the ids that follow.
    void number_edges_from(int id) { m_num_edges = id; }

    TDB_EDGE& add_edge(int src, int dst, TDB_EDGE_FANIN_TYPE kind = TDB_EDGE_FANIN_TYPE::DATA)
    {
        TDB_EDGE& edge = m_netlist.add_edge(m_num_edges++, src, dst, kind);
        edge.m_min_delay = 20 + below(100);
        edge.m_max_delay = edge.m_min_delay + below(200);
        return edge;
    }

    int add_logic(int src)
    {
        const int node = add_node("n");
        add_edge(src, node);
        return node;
    }

    int add_register(int clock, const std::string& prefix = "r")
    {
        const int node = add_node(prefix, TDB_NODE_IS_REGISTER);
        add_edge(clock, node, TDB_EDGE_FANIN_TYPE::CLOCK);
        return node;
    }

    // Some 30 edges to a register, as in a placed and routed circuit: two thirds of the nodes only pass a signal on,
    // and a path is up to 70 nodes long.
    void add_block(int clock, int num_registers)
    {
        std::vector<int> registers(num_registers);
        std::ranges::generate(registers, [&] { return add_register(add_logic(clock)); });

        std::vector<int> signals = registers;
        const auto route_a_signal = [&] {
            int& signal = signals[signals.size() - 1 - below(std::min<std::size_t>(signals.size(), num_registers))];
            const int branch = add_logic(signal);
            signal = below(4) == 0 ? branch : signal;
            return below(8) == 0 ? branch : add_logic(branch);
        };
        for (int i = 0; i < 3 * num_registers; ++i) {
            std::vector<int> inputs(2 + below(3));
            std::ranges::generate(inputs, route_a_signal);
            const int table = add_node("n");
            for (const int input : inputs) {
                add_edge(input, table);
            }
            signals.push_back(table);
        }
        for (const int node : registers) {
            add_edge(route_a_signal(), node);
        }
    }

    // A node has one input from its own column, and one from up to 40 columns further.
    void add_mesh(int clock, int num_layers, int width)
    {
        std::vector<int> registers(width);
        std::ranges::generate(registers, [&] { return add_register(clock); });

        std::vector<int> layer = registers;
        for (int i = 0; i < num_layers; ++i) {
            const std::vector<int> inputs = layer;
            for (int column = 0; column < width; ++column) {
                layer[column] = add_logic(inputs[column]);
                add_edge(inputs[(column + 1 + below(40)) % width], layer[column]);
            }
        }
        for (int column = 0; column < width; ++column) {
            add_edge(layer[column], registers[column]);
        }
    }

private:
    int below(std::size_t limit) { return static_cast<int>(m_random() % limit); }

    TDB_NETLIST_STORE& m_netlist = zcu_create_netlist();
    std::mt19937 m_random;
    int m_num_nodes = 0;
    int m_num_edges = 0;
};

constexpr int BLOCK_REGISTERS = 450;
constexpr int SMALL_CROSSBAR_REGISTERS = 4;
constexpr int MERGING_BUNDLE_REGISTERS = 8;

int add_clock_pin(GENERATOR& design, std::string& constraints)
{
    const int pin = design.add_node("clk", TDB_NODE_IS_INPUT);
    const std::string name = "clk" + std::to_string(pin);
    constraints += "create_clock -name " + name + " -period " + std::to_string(7 + pin % 4) + " " + name + "\n";
    return pin;
}

void add_routed_blocks(GENERATOR& design, int num_edges, std::string& constraints)
{
    std::vector<int> pins(3);
    std::ranges::generate(pins, [&] { return add_clock_pin(design, constraints); });
    for (std::size_t block = 0; design.num_edges() < num_edges; ++block) {
        design.add_block(pins[block % pins.size()], BLOCK_REGISTERS);
    }
}

// Each clock has a transfer and a default skew.
void add_blocks_with_own_clocks(GENERATOR& design, int num_edges, std::string& constraints)
{
    while (design.num_edges() < num_edges) {
        design.add_block(add_clock_pin(design, constraints), 13);
    }
}

// The paths between ports have relative ratios, and the net delay gives each group a plain ratio too.
void add_islands(GENERATOR& design, int num_edges, std::string& constraints)
{
    while (design.num_edges() < num_edges) {
        int node = design.add_node("in", TDB_NODE_IS_INPUT);
        for (int i = 1; i < 20; ++i) {
            node = design.add_logic(node);
        }
        design.add_edge(node, design.add_node("out", TDB_NODE_IS_OUTPUT));
    }
    constraints = "create_clock -name virtual -period 3\n"
                  "set_input_delay -clock virtual 0 [all_inputs]\n"
                  "set_output_delay -clock virtual 0 [all_outputs]\n"
                  "net_delay_constraint -max 0.2 -from [all_inputs]\n";
}

void add_blocks_behind_a_clock_mux(GENERATOR& design, int num_edges, std::string& constraints)
{
    const int mux = design.add_node("mux");
    for (int i = 0; i < 4; ++i) {
        design.add_edge(add_clock_pin(design, constraints), mux);
    }
    while (design.num_edges() < num_edges) {
        design.add_block(mux, BLOCK_REGISTERS);
    }
}

void add_hub(GENERATOR& design, int num_edges, std::string& constraints)
{
    const int pin = add_clock_pin(design, constraints);
    const int hub = design.add_node("hub");
    while (design.num_edges() < num_edges) {
        design.add_edge(design.add_register(pin), hub);
        design.add_edge(hub, design.add_register(pin));
    }
}

void add_mesh(GENERATOR& design, int num_layers, int num_edges, std::string& constraints)
{
    design.add_mesh(add_clock_pin(design, constraints), num_layers, std::max(num_edges / (2 * num_layers), 1));
}

// Each buffer's worst path is to a register of its own, so that its path to the hub keeps a slack of its own.
void add_synchronised_hub(GENERATOR& design, int num_edges, std::string& constraints)
{
    const int pin = design.add_node("clk", TDB_NODE_IS_INPUT);
    const int synchroniser = design.add_register(pin);
    const int hub = design.add_node("hub");
    for (int delay = 200; design.num_edges() < num_edges; ++delay) {
        const int buffer = design.add_node("n");
        design.add_edge(synchroniser, buffer).m_max_delay = 200;
        design.add_edge(buffer, design.add_register(pin)).m_max_delay = 1000000;
        design.add_edge(buffer, hub).m_max_delay = delay;
        design.add_edge(hub, design.add_register(pin));
    }
    constraints = "create_clock -name clk -period 10000 clk" + std::to_string(pin) + "\nsynchronizer_chain r" +
                  std::to_string(synchroniser) + "\n";
}

// The exceptions set every register apart, so that each is a start point of its own on the shared node. Where the
// groups meet, each delay ends at the block's first register alone, so that every group leaves the same plain transfers
// on the edges to the others; and a max skew over all the registers comes first, whose slacks are closed before theirs.
// A block has a clock and a node of its own.
void add_crossbars(GENERATOR& design, int num_edges, int block_size, bool do_groups_meet, std::string& constraints)
{
    if (do_groups_meet) {
        constraints += "max_skew_constraint 1 -from [all_registers] -to [all_registers]\n";
    }
    for (int delay = 1000; design.num_edges() < num_edges;) {
        const int pin = add_clock_pin(design, constraints);
        const int hub = design.add_node("hub");
        const std::string to_first = do_groups_meet ? " -to r" + std::to_string(hub + 1) : "";
        for (int count = 0; count < block_size && design.num_edges() < num_edges; ++count, ++delay) {
            const int node = design.add_register(pin);
            design.add_edge(node, hub);
            design.add_edge(hub, node);
            constraints +=
                "set_max_delay " + std::to_string(delay / 1000.0) + " -from r" + std::to_string(node) + to_first + "\n";
        }
    }
}

// Registers feed one node, which feeds another over a bundle of edges, and that one feeds a last register. Each of the
// first has a false path to itself, which it does not reach, and which makes it a group of its own; the groups all
// leave the same plain transfer on the bundle, and merge their slacks there. The bundle's edges come last, `id_step`
// ids apart.
void add_merging_bundle(GENERATOR& design, int num_registers, int bundle_size, int id_step, std::string& constraints)
{
    const int pin = add_clock_pin(design, constraints);
    const int fork = design.add_node("n");
    const int join = design.add_node("n");
    design.add_edge(join, design.add_register(pin));
    for (int count = 0; count < num_registers; ++count) {
        const int node = design.add_register(pin);
        design.add_edge(node, fork);
        constraints += "set_false_path -from r" + std::to_string(node) + " -to r" + std::to_string(node) + "\n";
    }
    const int first_id = design.num_edges();
    for (int count = 0; count < bundle_size; ++count) {
        design.number_edges_from(first_id + count * id_step);
        design.add_edge(fork, join);
    }
}

// Registers feed one node, which feeds them all back and an output. They all have the same max delay to the first, and
// a max delay from their clock to the output comes once on top or after each of their lines, which means the same.
void add_like_lines(GENERATOR& design, int num_edges, bool is_after_each, std::string& constraints)
{
    const int pin = add_clock_pin(design, constraints);
    const std::string clock = "clk" + std::to_string(pin);
    const int hub = design.add_node("hub");
    design.add_edge(hub, design.add_node("out", TDB_NODE_IS_OUTPUT));
    const std::string wide = "set_max_delay 2 -from [get_clocks " + clock + "] -to [all_outputs]\n";
    constraints += "set_output_delay -clock " + clock + " 0 [all_outputs]\n" + (is_after_each ? "" : wide);
    for (int first = -1; design.num_edges() < num_edges;) {
        const int node = design.add_register(pin);
        design.add_edge(node, hub);
        design.add_edge(hub, node);
        first = first < 0 ? node : first;
        constraints += "set_max_delay 0.5 -from r" + std::to_string(node) + " -to r" + std::to_string(first) + "\n" +
                       (is_after_each ? wide : "");
    }
}

// Registers each feed one node on the way to one register, with a max delay of their own to it, and as many registers
// are reached by none of them. A false path from all of the first to all of the second, or to one, does the same, and
// so does one to all that comes before their lines. The shape says which.
void add_unreached_ends(GENERATOR& design, int num_edges, SHAPE shape, std::string& constraints)
{
    const std::string false_path_to_all = "set_false_path -from [get_cells s*] -to [get_cells q*]\n";
    const int pin = add_clock_pin(design, constraints);
    constraints += shape == SHAPE::FALSE_PATH_TO_ALL_FIRST ? false_path_to_all : "";
    const int hub = design.add_node("hub");
    const int end = design.add_register(pin);
    design.add_edge(hub, end);
    int first_unreached = -1;
    for (int delay = 500; design.num_edges() < num_edges; ++delay) {
        const int start = design.add_register(pin, "s");
        design.add_edge(start, hub);
        const int unreached = design.add_register(pin, "q");
        first_unreached = first_unreached < 0 ? unreached : first_unreached;
        constraints += "set_max_delay " + std::to_string(delay / 1000.0) + " -from s" + std::to_string(start) +
                       " -to r" + std::to_string(end) + "\n";
    }
    if (shape == SHAPE::FALSE_PATH_TO_ONE) {
        constraints += "set_false_path -from [get_cells s*] -to [get_cells q" + std::to_string(first_unreached) + "]\n";
    } else if (shape == SHAPE::FALSE_PATH_TO_ALL) {
        constraints += false_path_to_all;
    }
}

} // namespace

std::string generate_design(SHAPE shape, int num_edges)
{
    GENERATOR design;
    std::string constraints;
    switch (shape) {
    case SHAPE::ROUTED:
        add_routed_blocks(design, num_edges, constraints);
        break;
    case SHAPE::MANY_SUBDOMAINS:
        add_blocks_with_own_clocks(design, num_edges, constraints);
        break;
    case SHAPE::MANY_GROUPS:
        add_islands(design, num_edges, constraints);
        break;
    case SHAPE::MANY_PER_EDGE:
        add_blocks_behind_a_clock_mux(design, num_edges, constraints);
        break;
    case SHAPE::HUB:
        add_hub(design, num_edges, constraints);
        break;
    case SHAPE::SHALLOW_MESH:
        add_mesh(design, 40, num_edges, constraints);
        break;
    case SHAPE::DEEP_MESH:
        add_mesh(design, 100, num_edges, constraints);
        break;
    case SHAPE::SYNCHRONISED_HUB:
        add_synchronised_hub(design, num_edges, constraints);
        break;
    case SHAPE::CROSSBAR:
        add_crossbars(design, num_edges, num_edges, false, constraints);
        break;
    case SHAPE::MEETING_CROSSBAR:
        add_crossbars(design, num_edges, num_edges, true, constraints);
        break;
    case SHAPE::SMALL_CROSSBARS:
        add_crossbars(design, num_edges, SMALL_CROSSBAR_REGISTERS, false, constraints);
        break;
    case SHAPE::SMALL_MEETING_CROSSBARS:
        add_crossbars(design, num_edges, SMALL_CROSSBAR_REGISTERS, true, constraints);
        break;
    case SHAPE::DELAY_BY_CLOCK_ON_TOP:
        add_like_lines(design, num_edges, false, constraints);
        break;
    case SHAPE::DELAY_BY_CLOCK_AFTER_EACH:
        add_like_lines(design, num_edges, true, constraints);
        break;
    case SHAPE::FALSE_PATH_TO_ONE:
    case SHAPE::FALSE_PATH_TO_ALL:
    case SHAPE::FALSE_PATH_TO_ALL_FIRST:
        add_unreached_ends(design, num_edges, shape, constraints);
        break;
    case SHAPE::BUNDLE_ON_IDS_2048_APART:
        add_merging_bundle(design, num_edges / 3, num_edges / 3, 2048, constraints);
        break;
    case SHAPE::BUNDLE_ON_IDS_2049_APART:
        add_merging_bundle(design, num_edges / 3, num_edges / 3, 2049, constraints);
        break;
    case SHAPE::MERGING_BUNDLE:
        add_merging_bundle(design, MERGING_BUNDLE_REGISTERS, num_edges - 2 * MERGING_BUNDLE_REGISTERS, 1, constraints);
        break;
    }
    design.link();
    return constraints;
}
