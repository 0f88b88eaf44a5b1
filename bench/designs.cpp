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

    int add_register(int clock)
    {
        const int node = add_node("r", TDB_NODE_IS_REGISTER);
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

// The exceptions set every register apart, so that each is a start point of its own on the shared node.
void add_crossbar(GENERATOR& design, int num_edges, std::string& constraints)
{
    const int pin = add_clock_pin(design, constraints);
    const int hub = design.add_node("hub");
    for (int delay = 1000; design.num_edges() < num_edges; ++delay) {
        const int node = design.add_register(pin);
        design.add_edge(node, hub);
        design.add_edge(hub, node);
        constraints += "set_max_delay " + std::to_string(delay / 1000.0) + " -from r" + std::to_string(node) + "\n";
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
        add_crossbar(design, num_edges, constraints);
        break;
    }
    design.link();
    return constraints;
}
