/*
 * Prints the outcome of a run as text: named scalars, the times of the calls, and a tab-separated
 * table with a row for each edge of the host's netlist. The to_text overloads turn a value into
 * text, or into NO_VALUE where there is none, so that lines and columns keep their place. For the
 * table, the host's edge is first translated to the engine's own, which then indexes the result's
 * arrays.
 */
#include "report.h"

#include "tdb/records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace {

constexpr const char* NO_VALUE = "--";

// As "%.9g", which tells any two floats apart.
std::string to_text(double number)
{
    // Nine digits with sign, point and exponent take at most 16 characters, so the conversion
    // cannot run out of room.
    std::array<char, 32> text{};
    // std::to_chars writes no closing zero, so the string is built from the start and the returned
    // end.
    return {text.data(), std::to_chars(text.begin(), text.end(), number, std::chars_format::general, 9).ptr};
}

std::string to_text(VEL_FRACTION fraction)
{
    return fraction.is_valid() ? to_text(fraction.value()) : NO_VALUE;
}

std::string to_text(STA_SAFE_TIME time)
{
    return time.is_strictly_legal() ? std::to_string(time.value()) : NO_VALUE;
}

template <class VALUES>
std::string to_text(const VALUES& values, VEL_EDGE_ID edge)
{
    // The order matters: at() is reached only with a valid edge and an array that has elements.
    return edge.is_valid() && !values.empty() ? to_text(values.at(edge)) : NO_VALUE;
}

// A run that was skipped has no netlist.
VEL_EDGE_ID find_engine_edge(const VEL_SYS::FLOW_RESULT& result, const TDB_EDGE& edge)
{
    if (!result.netlist) {
        return {};
    }
    // The netlist may be of more than one type, hence the visit with a generic lambda; the lookup
    // goes by the host's id.
    return vel_visit_netlist(*result.netlist, [&](const auto& netlist) { return netlist.get_edge_id(edge.m_id); });
}

// Needs at least one value. It sorts its own copy, so the caller's order is kept.
double get_median(std::vector<double> values)
{
    std::ranges::sort(values);
    // An odd count picks the middle value twice, as 5 gives the indices 2 and 2; an even one
    // averages the middle two, as 4 gives 1 and 2.
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

} // namespace

void print_scalars(std::ostream& out, const VEL_SYS::FLOW_RESULT& result)
{
    out << "figure_of_merit: " << result.figure_of_merit.to_string() << '\n'
        << "sum_of_clock_subdomain_worst_neg_slacks: " << result.sum_of_clock_subdomain_worst_neg_slacks.to_string()
        << '\n'
        << "worst_non_skew_raw_slack: " << to_text(result.worst_non_skew_raw_slack) << '\n'
        << "worst_non_skew_guardbanded_slack: " << to_text(result.worst_non_skew_guardbanded_slack) << '\n'
        << "triggered_short_path_hold_backoff: " << std::boolalpha << result.triggered_short_path_hold_backoff << '\n'
        << "worst_slack_ratio: " << to_text(result.worst_slack_ratio) << '\n';
}

// Needs at least one time, in the order of the calls. 3, 1 and 2 print 3 as the first and 1.5 as
// the median of the rest; a single time prints NO_VALUE for the median.
void print_flow_seconds(std::ostream& out, std::vector<double> seconds)
{
    out << "first_flow_seconds: " << to_text(seconds.front()) << '\n';
    seconds.erase(seconds.begin());
    out << "flow_seconds: " << (seconds.empty() ? NO_VALUE : to_text(get_median(seconds))) << '\n';
}

void print_edge_table(std::ostream& out, const TDB_NETLIST& netlist, const VEL_SYS::FLOW_RESULT& result)
{
    // The headings have to match the order of the arguments to print_columns below.
    out << "edge\traw_slack\tguardbanded_slack\trelaxed_slack\tslack_ratio\traw_criticality\tinput_criticality"
           "\toutput_criticality\n";
    tdb_for_each(netlist.get_edges(), [&](const TDB_EDGE& host_edge) {
        const VEL_EDGE_ID edge = find_engine_edge(result, host_edge);
        // The fold over the comma runs from left to right, and puts a tab before each value.
        const auto print_columns = [&](const auto&... columns) { ((out << '\t' << to_text(columns, edge)), ...); };
        out << host_edge.m_id;
        print_columns(result.raw_slacks, result.guardbanded_slacks, result.relaxed_guardbanded_slacks,
                      result.slack_ratios, result.raw_criticalities, result.input_criticalities,
                      result.output_criticalities);
        out << '\n';
    });
}
