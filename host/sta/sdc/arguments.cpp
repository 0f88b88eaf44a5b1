/*
 * Sorts the words of one command by its syntax and turns time texts into whole picoseconds. The
 * constructor checks the form of the whole command and fills one map from name to value, which the
 * lookups then only read. A positional argument left out is not noticed there, but when a command
 * asks for it with `get`. The map's keys are views of the syntax's own names, so that text must
 * outlive the arguments.
 */
#include "sta/sdc/arguments.h"

#include "base/input_error.h"
#include "sta/sdc/tcl_values.h"
#include "tdb/netlist_rules.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace {

bool looks_like_an_option(std::string_view word)
{
    // A minus before a digit or a point starts a negative number, so -3 and -.5 can be positional
    // arguments, as can a lone minus.
    return word.size() > 1 && word[0] == '-' && word[1] != '.' && (word[1] < '0' || word[1] > '9');
}

bool is_option_or_flag(const SDC_SYNTAX& syntax, std::string_view word)
{
    return std::ranges::count(syntax.m_options, word) + std::ranges::count(syntax.m_flags, word) > 0;
}

} // namespace

SDC_ARGUMENTS::SDC_ARGUMENTS(const SDC_SYNTAX& syntax, std::span<Tcl_Obj* const> words)
{
    const auto add = [&](std::string_view name, Tcl_Obj* value) {
        if (!m_values.emplace(name, value).second) {
            throw std::invalid_argument(std::string(name) + " is given twice");
        }
    };
    auto positional = syntax.m_positionals.begin();
    for (auto word = words.begin(); word != words.end(); ++word) {
        const std::string text = sdc_to_text(*word);
        if (const auto option = std::ranges::find(syntax.m_options, text); option != syntax.m_options.end()) {
            // Only words that this syntax knows are refused as a value, so a negative number is
            // accepted. In `-from -to x`, -from lacks its value.
            if (++word == words.end() || is_option_or_flag(syntax, sdc_to_text(*word))) {
                throw std::invalid_argument(text + " lacks its value");
            }
            add(*option, *word);
        } else if (const auto flag = std::ranges::find(syntax.m_flags, text); flag != syntax.m_flags.end()) {
            add(*flag, *word);
        } else if (looks_like_an_option(text)) {
            throw std::invalid_argument("unknown option " + msg_quote(text));
        } else if (positional != syntax.m_positionals.end()) {
            add(*positional++, *word);
        } else {
            throw std::invalid_argument("unexpected argument " + msg_quote(text));
        }
    }
}

Tcl_Obj* SDC_ARGUMENTS::get(std::string_view name) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end()) {
        throw std::invalid_argument(std::string(name) + " is missing");
    }
    return found->second;
}

int SDC_ARGUMENTS::get_time(std::string_view name) const
{
    return sdc_parse_time(sdc_to_text(get(name)));
}

int sdc_parse_time(const std::string& text)
{
    // Not by Tcl, which would read 010 as octal.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double nanoseconds = 0;
    // The second read skips white space, so "1.5 " is a time and "1.5 x" is not.
    if (char rest = 0; !(stream >> nanoseconds) || stream >> rest) {
        throw std::invalid_argument(msg_quote(text) + " is not a time");
    }

    // 1.0005 times 1000 is a little less than 1000.5 in binary. But the half, divided down, is rounded just as the text
    // was, so comparing in nanoseconds decides as decimal arithmetic would.
    const double below = std::floor(std::abs(nanoseconds) * 1000);
    // For 1.0005, `below` is 1000, and 1000.5 / 1000 is the same double as the text gave, so the
    // result is 1001.
    const double picoseconds = std::abs(nanoseconds) >= (below + 0.5) / 1000 ? below + 1 : below;
    // This must come before the cast, as converting a double beyond the range of int is undefined.
    // The magnitude is compared, so the limit holds for both signs.
    if (picoseconds > TDB_MAX_TIME) {
        throw std::invalid_argument("the time " + msg_quote(text) + " is " + TDB_BEYOND_MAX_TIME);
    }
    return static_cast<int>(std::copysign(picoseconds, nanoseconds));
}
