// docs/results.md works a design through by hand, step by step. Here each of its marked tables is held to what the
// engine gives for that design: its result, its dump files and, for what no file shows, a call of its own.
#include "support/reported_slacks.h"
#include "support/test_support.h"

#include "compiler/design.h"
#include "vel_interface_sys.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <sstream>

using testing::ElementsAreArray;

namespace {

const std::string PAGE = VEL_SOURCE_DIR "/docs/results.md";
const std::string EXAMPLES = VEL_SOURCE_DIR "/examples/";

// Keeps all white space. A file that cannot be opened gives an empty string, which for the page
// shows later as an empty command line and missing tables.
std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty parts between separators are kept, but a separator at the end adds none: "a||b|" gives
// "a", "" and "b". An empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// Takes spaces and backquotes off both ends but leaves those inside. A cell with nothing else
// becomes empty.
std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" `");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" `") - first + 1);
}

// The rows of a table of the page or of a dump file, by the names of its columns.
class TABLE {
public:
    // An empty table stands for a dump without the wanted header, and operator[] of std::map needs
    // this constructor to make room for a new name.
    TABLE() = default;
    TABLE(std::vector<std::string> header, std::vector<std::vector<std::string>> rows)
        : m_header(std::move(header)), m_rows(std::move(rows))
    {}

    std::size_t size() const { return m_rows.size(); }
    const std::vector<std::string>& row(std::size_t index) const { return m_rows.at(index); }

    // Cells are found by the column's name, so the order of the columns does not matter. A wrong
    // name, a wrong row or a row with too few cells throws, and the test fails instead of
    // comparing nothing.
    const std::string& at(std::size_t index, const std::string& column) const
    {
        const auto found = std::ranges::find(m_header, column);
        if (found == m_header.end()) {
            throw std::out_of_range("no column " + column);
        }
        return m_rows.at(index).at(static_cast<std::size_t>(found - m_header.begin()));
    }

    // The first row whose cells in these columns hold these values.
    std::size_t find(const std::vector<std::pair<std::string, std::string>>& keys) const
    {
        // A misspelt column throws from at() as soon as there is a row. The message below names
        // the first key, so callers pass at least one.
        for (std::size_t index = 0; index < size(); ++index) {
            if (std::ranges::all_of(keys, [&](const auto& key) { return at(index, key.first) == key.second; })) {
                return index;
            }
        }
        throw std::out_of_range("no row for " + keys.front().second);
    }

private:
    std::vector<std::string> m_header;
    std::vector<std::vector<std::string>> m_rows;
};

// Each table of the page that follows a "<!-- checked: NAME -->" line, by its name.
std::map<std::string, TABLE> read_checked_tables(const std::string& page)
{
    const auto cells_of = [](const std::string& line) {
        // Without its first bar, "| a | b |" splits into " a " and " b ", as the last bar adds no
        // part.
        std::vector<std::string> cells = split(line.substr(1), '|');
        std::ranges::transform(cells, cells.begin(), trimmed);
        return cells;
    };
    std::map<std::string, TABLE> tables;
    const std::vector<std::string> lines = split(page, '\n');
    const std::regex marker("<!-- checked: ([a-z-]+) -->");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch name;
        // The marker must fill its line, with the header right below it and the dashes below that.
        // The length is checked before the next line is read. The marker of the command matches
        // too, but no bar follows it.
        if (!std::regex_match(lines[i], name, marker) || i + 2 >= lines.size() || !lines[i + 1].starts_with('|')) {
            continue;
        }
        std::vector<std::vector<std::string>> rows;
        for (std::size_t j = i + 3; j < lines.size() && lines[j].starts_with('|'); ++j) {
            rows.push_back(cells_of(lines[j]));
        }
        // A name used twice keeps its last table.
        tables[name[1]] = TABLE(cells_of(lines[i + 1]), std::move(rows));
    }
    return tables;
}

// The arguments of the command line that the page shows.
std::string read_command(const std::string& page)
{
    // The match holds iterators into the page, not copies, and the page outlives it. If the search
    // fails the match is empty, and so is the result.
    const std::smatch command = [&] {
        std::smatch match;
        // The dot does not match a line break, so the group ends with the command's own line.
        std::regex_search(page, match, std::regex("<!-- checked: command -->\n```console\n\\$ scripts/run (.*)\n"));
        return match;
    }();
    return command.empty() ? "" : command[1].str();
}

// A tab-separated dump, from the line that starts with `first_column` to the next empty one.
TABLE read_dump(const std::string& text, const std::string& first_column)
{
    const std::vector<std::string> lines = split(text, '\n');
    // The tab makes the whole name of the first column count: "edge" does not find a line that
    // starts with "edge_id".
    auto line = std::ranges::find_if(lines, [&](const std::string& l) { return l.starts_with(first_column + '\t'); });
    if (line == lines.end()) {
        // No header gives an empty table, so a comparison with the page's number of rows fails.
        return {};
    }
    const std::vector<std::string> header = split(*line, '\t');
    std::vector<std::vector<std::string>> rows;
    while (++line != lines.end() && !line->empty()) {
        // split() drops an empty last cell, so such a row is one cell short and reading that
        // column throws.
        rows.push_back(split(*line, '\t'));
    }
    return {header, rows};
}

// As vel_run writes a float, with nine significant digits, where the dumps use scientific notation.
std::string as_vel_run_writes(const std::string& text)
{
    // Text that is not a number as a whole comes back as it is. An empty text needs its own test,
    // since strtof then stops at the terminating zero, as it does after a full number. For
    // example, "-1.5e+02" becomes "-150".
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0') {
        return text;
    }
    std::array<char, 32> written{};
    // Nine digits are enough to tell any two floats apart, and the longest result fits in the
    // buffer.
    std::snprintf(written.data(), written.size(), "%.9g", value);
    return written.data();
}

void expect_figure(const std::string& page, const std::string& engine, const std::string& where)
{
    // The engine's figure alone is converted, so the page has to show a number just as vel_run
    // prints it: "-150.0" would not equal "-150".
    EXPECT_EQ(page, as_vel_run_writes(engine)) << where;
}

std::vector<std::string> list_of(const std::string& cell)
{
    std::vector<std::string> items = split(cell, ',');
    std::ranges::transform(items, items.begin(), trimmed);
    return items;
}

// The engine's figures of the example, as its dump files give them, with subdomains and domains by their ids.
struct DUMPS {
    // Reads files that a run with the debug dumps on has left in the folder, so the run must come
    // first. The criticality file of the nodes has its ids under the heading iedge too.
    explicit DUMPS(const SCRATCH_FOLDER& folder)
        : m_subdomains(read_dump(folder.read("vel_subdomains_#.dump"), "hash")),
          m_slacks(read_dump(folder.read("vel_slacks_#.dump"), "iedge")),
          m_ratios(read_dump(folder.read("vel_slack_ratios_#.dump"), "iedge")),
          m_crit_edges(read_dump(folder.read("vel_crit_#.dump.edges.dump"), "iedge")),
          m_crit_nodes(read_dump(folder.read("vel_crit_#.dump.nodes.dump"), "iedge"))
    {
        // The other files name subdomains and domains by hash, and the page by id. The maps from
        // hashes have to be complete before the third map is built from them, where an unknown
        // hash throws.
        for (std::size_t row = 0; row < m_subdomains.size(); ++row) {
            m_subdomain_of_hash[m_subdomains.at(row, "hash")] = m_subdomains.at(row, "subdomain_id");
        }
        const TABLE domain_hashes = read_dump(folder.read("vel_domain_hashes_#.dump"), "domain_id");
        for (std::size_t row = 0; row < domain_hashes.size(); ++row) {
            m_domain_of_hash[domain_hashes.at(row, "domain_hash")] = domain_hashes.at(row, "domain_id");
        }
        const TABLE maps = read_dump(folder.read("vel_subdomain_to_domain_#.dump"), "subdomain_hash");
        for (std::size_t row = 0; row < maps.size(); ++row) {
            m_domain_of_subdomain[m_subdomain_of_hash.at(maps.at(row, "subdomain_hash"))] =
                m_domain_of_hash.at(maps.at(row, "domain_hash"));
        }
    }

    std::string subdomain(const std::string& id, const std::string& column) const
    {
        return m_subdomains.at(m_subdomains.find({{"subdomain_id", id}}), column);
    }

    // The entries of one subdomain in the slacks file.
    std::vector<std::size_t> entries_of(const std::string& subdomain) const
    {
        std::vector<std::size_t> rows;
        for (std::size_t row = 0; row < m_slacks.size(); ++row) {
            if (m_subdomain_of_hash.at(m_slacks.at(row, "subdomain_hash")) == subdomain) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    // An edge can have entries in several subdomains, so the search is limited to one.
    std::size_t entry(const std::string& edge, const std::string& subdomain) const
    {
        const std::vector<std::size_t> rows = entries_of(subdomain);
        // The projection turns each row number into its edge, so the search compares edges but
        // finds the row number.
        const auto found = std::ranges::find(rows, edge, [&](std::size_t row) { return m_slacks.at(row, "iedge"); });
        return found == rows.end() ? throw std::out_of_range("no entry of edge " + edge) : *found;
    }

    // A row of the ratio or criticality files, by edge (or node) and domain id.
    std::size_t by_domain(const TABLE& table, const std::string& id, const std::string& domain) const
    {
        // The page gives the domain's id and the file its hash, so the hash is translated before
        // it is compared.
        for (std::size_t row = 0; row < table.size(); ++row) {
            if (table.at(row, "iedge") == id && m_domain_of_hash.at(table.at(row, "domain_hash")) == domain) {
                return row;
            }
        }
        throw std::out_of_range("no row of " + id + " in domain " + domain);
    }

    TABLE m_subdomains;
    TABLE m_slacks;
    TABLE m_ratios;
    TABLE m_crit_edges;
    TABLE m_crit_nodes;
    std::map<std::string, std::string> m_subdomain_of_hash;
    std::map<std::string, std::string> m_domain_of_hash;
    std::map<std::string, std::string> m_domain_of_subdomain;
};

// GoogleTest makes a new object for each test, so every test reads the page again and has its own
// folder for the files of its run.
class ResultsPage : public testing::Test {
protected:
    const TABLE& table(const std::string& name) const
    {
        const auto found = m_tables.find(name);
        // The throw has no type of its own, so the expression stays a reference into m_tables and
        // no table is copied.
        return found == m_tables.end() ? throw std::out_of_range("the page has no table " + name) : found->second;
    }

    // Runs the page's command line in the scratch folder, and returns what it prints.
    std::string run_command(const std::string& options) const
    {
        // The page's paths are relative to the source folder, but the command runs in the scratch
        // folder, so they are made absolute.
        const std::string arguments = std::regex_replace(m_command, std::regex("examples/"), EXAMPLES);
        // The shell takes redirections before the arguments as well. The options come last, after
        // those of the page.
        const int status = std::system(("'" VEL_RUN "' >out 2>err " + arguments + " " + options).c_str());
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first. A
        // fatal ASSERT is not possible in a function that returns a value.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << m_folder.read("err");
        return m_folder.read("out");
    }

    // The example's result under these options, from a call in this process.
    VEL_SYS::FLOW_RESULT call_engine(VEL_SYS::FLOW_OPTIONS options) const
    {
        zcu_load_design(EXAMPLES + "crossing.xml", EXAMPLES + "crossing.sdc");
        const auto guardbands = VEL_SLACK_GUARDBAND_PARAMS_SYS::make_instance();
        // The options are a copy, so the pointer to the local guardbands does not reach the
        // caller, who may call again with the same options after they are gone.
        options.slack_guardband_params = guardbands.get();
        options.enable_net_delay_analysis = true;
        // Needs a name, or it would be destroyed at the end of its own line, before the run.
        const VEL_NETLIST_KEEP_ALIVE keep_alive(VEL_NETLIST_MODE::SPEED);
        return VEL_SYS::run_flow(options);
    }

    // Members are initialised in this order, so the page must stay above the two that are read
    // from it.
    std::string m_page = read_file(PAGE);
    std::map<std::string, TABLE> m_tables = read_checked_tables(m_page);
    std::string m_command = read_command(m_page);
    SCRATCH_FOLDER m_folder;
};

std::string floats_text(const std::vector<float>& values)
{
    std::ostringstream text;
    for (const float value : values) {
        // Nothing has been written before the first value, so the position is 0 and no comma is
        // added: -100 and 0 give "-100, 0".
        text << (text.tellp() > 0 ? ", " : "") << value;
    }
    return text.str();
}

void expect_scalars(const TABLE& scalars, const std::string& out)
{
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < scalars.size(); ++row) {
        lines.push_back(scalars.at(row, "field") + ": " + scalars.at(row, "value"));
    }
    // The output is compared as a whole, so a line more, a line less or another order fails.
    EXPECT_THAT(split(out, '\n'), ElementsAreArray(lines));
}

void expect_edges(const TABLE& edges, const std::string& tsv)
{
    std::vector<std::string> lines{"edge\traw_slack\tguardbanded_slack\trelaxed_slack\tslack_ratio\traw_criticality\t"
                                   "input_criticality\toutput_criticality"};
    for (std::size_t row = 0; row < edges.size(); ++row) {
        std::string line;
        // Cells are joined by position, so the page's columns must have the order of the header
        // above.
        for (const std::string& cell : edges.row(row)) {
            line += (line.empty() ? "" : "\t") + cell;
        }
        lines.push_back(line);
    }
    EXPECT_THAT(split(tsv, '\n'), ElementsAreArray(lines));
}

void expect_subdomains(const TABLE& subdomains, const DUMPS& dumps)
{
    const std::map<std::string, std::string> kinds{{"clock transfer", "clock"},
                                                   {"max skew", "max_skew"},
                                                   {"net delay", "net_delay"},
                                                   {"net-delay skew", "net_delay_skew"},
                                                   {"default skew", "default_skew"}};
    // The loop goes over the page's rows, so a subdomain missing from the page shows here and not
    // there.
    EXPECT_EQ(subdomains.size(), dumps.m_subdomains.size());
    for (std::size_t row = 0; row < subdomains.size(); ++row) {
        const std::string& id = subdomains.at(row, "subdomain");
        const std::string where = "subdomains, subdomain " + id;
        EXPECT_EQ(kinds.at(subdomains.at(row, "kind")), dumps.subdomain(id, "subdomain_type")) << where;
        expect_figure(subdomains.at(row, "required time"), dumps.subdomain(id, "required_time"), where);
        EXPECT_EQ(subdomains.at(row, "domain"), dumps.m_domain_of_subdomain.at(id)) << where;
        std::vector<std::string> edges;
        for (const std::size_t entry : dumps.entries_of(id)) {
            edges.push_back(dumps.m_slacks.at(entry, "iedge"));
        }
        EXPECT_THAT(list_of(subdomains.at(row, "edges")), ElementsAreArray(edges)) << where;
        expect_figure(subdomains.at(row, "worst slack"), dumps.subdomain(id, "worst_slack"), where);
        expect_figure(subdomains.at(row, "best slack"), dumps.subdomain(id, "best_slack"), where);
    }
}

void expect_domains(const TABLE& domains, const DUMPS& dumps)
{
    for (std::size_t row = 0; row < domains.size(); ++row) {
        // Collects the members in the order of the subdomains file, so the page's list needs that
        // order too.
        std::vector<std::string> members;
        for (std::size_t subdomain = 0; subdomain < dumps.m_subdomains.size(); ++subdomain) {
            const std::string& id = dumps.m_subdomains.at(subdomain, "subdomain_id");
            if (dumps.m_domain_of_subdomain.at(id) == domains.at(row, "domain")) {
                members.push_back(id);
            }
        }
        EXPECT_THAT(list_of(domains.at(row, "subdomains")), ElementsAreArray(members)) << "domains, " << row;
    }
}

void expect_guardbands(const TABLE& guardbands, const DUMPS& dumps)
{
    // The page's symbols, each with the column of the subdomains file that holds it.
    const std::map<std::string, std::string> columns{{"A", "abs_gb_to_apply"},
                                                     {"D", "final_clock_delay_relevant_for_gb"},
                                                     {"K", "final_clock_skew_adjustment_to_setup"},
                                                     {"B", "best_slack"},
                                                     {"P", "final_max_p2p_req"},
                                                     {"G", "total_delay_for_gb"},
                                                     {"s", "slack_shift_for_frac_gb"}};
    EXPECT_EQ(guardbands.size(), dumps.m_subdomains.size());
    for (std::size_t row = 0; row < guardbands.size(); ++row) {
        const std::string& id = guardbands.at(row, "subdomain");
        for (const auto& [column, dump_column] : columns) {
            expect_figure(guardbands.at(row, column), dumps.subdomain(id, dump_column),
                          ("guardbands, subdomain " + id).append(", ").append(column));
        }
    }
}

// The slacks file has the guardbanded slacks, from which the subdomain's margin gives back the slack.
void expect_entries(const TABLE& entries, const DUMPS& dumps)
{
    EXPECT_EQ(entries.size(), dumps.m_slacks.size());
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const std::string& subdomain = entries.at(row, "subdomain");
        const std::size_t entry = dumps.entry(entries.at(row, "edge"), subdomain);
        const std::string where = "entries, edge " + entries.at(row, "edge") + " in subdomain " + subdomain;
        // std::stoi stops at the first character that is not a digit, so these columns must hold
        // plain whole numbers: "1e+02" would be read as 1.
        const int guardbanded = std::stoi(dumps.m_slacks.at(entry, "unrelaxed_slack_for_subdomain"));
        // With a guardbanded slack of -70, a guardband of 40 and a shift of 10, the slack on the
        // page must be -70 + 50 = -20.
        const int margin = std::stoi(dumps.subdomain(subdomain, "abs_gb_to_apply")) +
                           std::stoi(dumps.subdomain(subdomain, "slack_shift_for_frac_gb"));
        expect_figure(entries.at(row, "slack r"), std::to_string(guardbanded + margin), where);
        expect_figure(entries.at(row, "guardbanded"), std::to_string(guardbanded), where);
        expect_figure(entries.at(row, "relaxed"), dumps.m_slacks.at(entry, "relaxed_slack"), where);
    }
}

// The worst edge of a subdomain ends at its target.
void expect_relaxation(const TABLE& relaxation, const DUMPS& dumps)
{
    for (std::size_t row = 0; row < relaxation.size(); ++row) {
        const std::string& subdomain = relaxation.at(row, "subdomain");
        // Starting from 0 caps both values at 0: slacks of 20 and -30 give -30, and 20 and 5 give
        // 0.
        int worst = 0;
        int target = 0;
        for (const std::size_t entry : dumps.entries_of(subdomain)) {
            worst = std::min(worst, std::stoi(dumps.m_slacks.at(entry, "unrelaxed_slack_for_subdomain")));
            target = std::min(target, std::stoi(dumps.m_slacks.at(entry, "relaxed_slack")));
        }
        expect_figure(relaxation.at(row, "w"), std::to_string(worst), "relaxation, subdomain " + subdomain + ", w");
        expect_figure(relaxation.at(row, "T"), std::to_string(target), "relaxation, subdomain " + subdomain + ", T");
    }
}

// The engine shows a normalised ratio only as the smallest of an edge's, which the table of edges holds.
void expect_ratios(const TABLE& ratios, const TABLE& edges, const DUMPS& dumps)
{
    EXPECT_EQ(ratios.size(), dumps.m_ratios.size());
    std::map<std::string, std::string> smallest_per_edge;
    for (std::size_t row = 0; row < ratios.size(); ++row) {
        const std::string& edge = ratios.at(row, "edge");
        const std::size_t entry = dumps.by_domain(dumps.m_ratios, edge, ratios.at(row, "domain"));
        expect_figure(ratios.at(row, "relaxed"), dumps.m_ratios.at(entry, "relaxed_sr"), "ratios, edge " + edge);
        const std::string& normalised = ratios.at(row, "normalised");
        // contains() goes first, since operator[] would add an empty text that std::stof cannot
        // read. The ratios are compared as numbers but kept as the page writes them.
        if (!smallest_per_edge.contains(edge) || std::stof(normalised) < std::stof(smallest_per_edge[edge])) {
            smallest_per_edge[edge] = normalised;
        }
    }
    for (std::size_t row = 0; row < edges.size(); ++row) {
        const std::string& edge = edges.at(row, "edge");
        if (smallest_per_edge.contains(edge)) {
            // Both sides are cells of the page. The engine comes in through expect_edges, which
            // holds the table of edges to edges.tsv.
            EXPECT_EQ(smallest_per_edge[edge], edges.at(row, "slack_ratio")) << "ratios, edge " << edge;
        }
    }
}

void expect_criticalities(const TABLE& criticalities, const DUMPS& dumps)
{
    EXPECT_EQ(criticalities.size(), dumps.m_crit_edges.size());
    for (std::size_t row = 0; row < criticalities.size(); ++row) {
        const std::string& edge = criticalities.at(row, "edge");
        const std::size_t entry = dumps.by_domain(dumps.m_crit_edges, edge, criticalities.at(row, "domain"));
        for (const auto& [column, dump_column] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"c", "raw_crit"}, {"from_src", "flow_from_src"}, {"from_dst", "flow_from_dst"}}) {
            expect_figure(criticalities.at(row, column), dumps.m_crit_edges.at(entry, dump_column),
                          "criticalities, edge " + edge + ", " + column);
        }
    }
}

// The page names nodes, and the dump has their ids.
void expect_weights(const TABLE& weights, const DUMPS& dumps, const std::string& netlist)
{
    EXPECT_EQ(weights.size(), dumps.m_crit_nodes.size());
    for (std::size_t row = 0; row < weights.size(); ++row) {
        std::smatch node;
        const std::string& name = weights.at(row, "node");
        // Fatal, because node[1] is read next; it ends this function but not the test. The name
        // goes into the expression as it is, so it must have no characters special to it, and id
        // must stand directly before name in the file.
        ASSERT_TRUE(std::regex_search(netlist, node, std::regex("<node id=\"([0-9]+)\" name=\"" + name + "\"")));
        const std::size_t entry = dumps.by_domain(dumps.m_crit_nodes, node[1], weights.at(row, "domain"));
        expect_figure(weights.at(row, "downstream"), dumps.m_crit_nodes.at(entry, "node_weight_fwd"),
                      "weights, " + name);
        expect_figure(weights.at(row, "upstream"), dumps.m_crit_nodes.at(entry, "node_weight_bwd"), "weights, " + name);
    }
}

// Each domain's worst slack is that of its worst subdomain, and the values add up to the figure.
void expect_figure_of_merit(const TABLE& merit, const TABLE& scalars, const DUMPS& dumps)
{
    int sum = 0;
    for (std::size_t row = 0; row < merit.size(); ++row) {
        // No slack is above the starting value, so a domain without subdomains would show as a
        // huge number.
        int worst = std::numeric_limits<int>::max();
        for (const auto& [subdomain, domain] : dumps.m_domain_of_subdomain) {
            if (domain == merit.at(row, "domain")) {
                worst = std::min(worst, std::stoi(dumps.subdomain(subdomain, "worst_slack")));
            }
        }
        expect_figure(merit.at(row, "worst slack"), std::to_string(worst),
                      "figure of merit, domain " + merit.at(row, "domain"));
        // The page's values are held to the engine by their sum, through the scalar that
        // expect_scalars checks against the output.
        sum += std::stoi(merit.at(row, "value"));
    }
    expect_figure(scalars.at(scalars.find({{"field", "figure_of_merit"}}), "value"), std::to_string(sum),
                  "figure_of_merit");
}

} // namespace

TEST_F(ResultsPage, TheWorkedExampleIsWhatTheEngineGives)
{
    ASSERT_FALSE(m_command.empty());
    const std::string out = run_command("--config vel_debug_dump=on");
    // The dumps and edges.tsv are written by the run above, so they can be read from here on.
    const DUMPS dumps(m_folder);
    expect_scalars(table("scalars"), out);
    expect_edges(table("edges"), m_folder.read("edges.tsv"));
    expect_subdomains(table("subdomains"), dumps);
    expect_domains(table("domains"), dumps);
    expect_guardbands(table("guardbands"), dumps);
    expect_entries(table("entries"), dumps);
    expect_relaxation(table("relaxation"), dumps);
    expect_ratios(table("ratios"), table("edges"), dumps);
    expect_criticalities(table("criticalities"), dumps);
    expect_weights(table("weights"), dumps, read_file(EXAMPLES + "crossing.xml"));
    expect_figure_of_merit(table("figure-of-merit"), table("scalars"), dumps);
}

TEST_F(ResultsPage, TheMaximumPossibleSlackGivesTheRatiosOfItsTable)
{
    run_command("--set use_max_possible_slack_for_sr_computation=true");
    const TABLE engine = read_dump(m_folder.read("edges.tsv"), "edge");
    const TABLE& page = table("max-possible");
    for (std::size_t row = 0; row < page.size(); ++row) {
        const std::string& edge = page.at(row, "edge");
        expect_figure(page.at(row, "slack_ratio"), engine.at(engine.find({{"edge", edge}}), "slack_ratio"),
                      "max-possible, edge " + edge);
    }
}

// The analyser's reports come before any dump: the page's are checked against the stand-in's analyser itself.
TEST_F(ResultsPage, TheReportedSlacksAreTheAnalysers)
{
    // reports_on() is called in this process, so the design must be loaded here and not by
    // vel_run.
    zcu_load_design(EXAMPLES + "crossing.xml", EXAMPLES + "crossing.sdc");
    const TABLE& subdomains = table("subdomains");
    const TABLE& entries = table("entries");
    std::map<int, std::vector<int>> page_reports;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const std::string& subdomain = entries.at(row, "subdomain");
        const int edge = std::stoi(entries.at(row, "edge"));
        // Clock transfers are compared with the analyser below. For the other kinds, the reported
        // slack on the page must equal slack r.
        if (subdomains.at(subdomains.find({{"subdomain", subdomain}}), "kind") == "clock transfer") {
            page_reports[edge].push_back(std::stoi(entries.at(row, "reported")));
        } else {
            EXPECT_EQ(entries.at(row, "reported"), entries.at(row, "slack r")) << "entries, edge " << edge;
        }
    }
    for (auto& [edge, slacks] : page_reports) {
        // Sorting both sides leaves their order out of the comparison but not their number, so two
        // equal slacks need two reports.
        std::ranges::sort(slacks);
        std::vector<int> reported;
        for (const STA_SLACK_CALCULATOR_HELPER& report : reports_on(edge, STA_SETUP)) {
            reported.push_back(report.m_slack.value());
        }
        std::ranges::sort(reported);
        EXPECT_THAT(slacks, ElementsAreArray(reported)) << "entries, edge " << edge;
    }
}

TEST_F(ResultsPage, TheBaselineExamplesAreTheEngines)
{
    std::vector<float> worst_slacks;
    std::vector<float> metrics;
    VEL_SYS::FLOW_OPTIONS options;
    // The engine gets the baseline through these pointers, so both vectors must outlive the two
    // calls.
    options.fom_baseline_domain_worst_slacks = &worst_slacks;
    options.fom_baseline_domain_metrics = &metrics;
    options.fom_use_sum_of_worst_slacks = true;
    options.fom_slack_range_in_ps = 100;
    options.fom_return_baseline_domain_info = true;
    // This first call fills the empty vectors, which the page's cells are then compared with.
    const VEL_FIGURE_OF_MERIT written = call_engine(options).figure_of_merit;

    const TABLE& baseline = table("baseline");
    const auto page_cell = [&](const std::string& vector) {
        return baseline.at(baseline.find({{"figure", vector}}), "after writing the baseline");
    };
    EXPECT_EQ(page_cell("fom_baseline_domain_worst_slacks"), floats_text(worst_slacks));
    EXPECT_EQ(page_cell("fom_baseline_domain_metrics"), floats_text(metrics));
    EXPECT_EQ(page_cell("figure_of_merit"), written.to_string());

    // The second call gets a fixed baseline as its input instead, with the flag turned off so that
    // the design is scored against it.
    worst_slacks = {-100, 0};
    metrics = {-60000, -10000};
    options.fom_return_baseline_domain_info = false;
    EXPECT_EQ(table("baseline-score").at(0, "figure_of_merit"), call_engine(options).figure_of_merit.to_string());
}
