// The words of one SDC command, sorted into options and positional arguments. Every complaint, here and in the
// commands, is a std::invalid_argument; the interpreter adds the command's name, the file and the line.
#pragma once

#include <tcl.h>

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDC_SYNTAX {
    std::vector<std::string_view> m_options{};     // Each is followed by its value.
    std::vector<std::string_view> m_flags{};       // Each stands alone.
    std::vector<std::string_view> m_positionals{}; // What the command calls them, in their order.
};

class SDC_ARGUMENTS {
public:
    SDC_ARGUMENTS(const SDC_SYNTAX& syntax, std::span<Tcl_Obj* const> words);

    // By the name of an option, a flag or a positional argument. What a command gets is thereby required.
    bool has(std::string_view name) const { return m_values.contains(name); }
    Tcl_Obj* get(std::string_view name) const;
    int get_time(std::string_view name) const;

private:
    std::map<std::string_view, Tcl_Obj*> m_values;
};

// From nanoseconds to the nearest picosecond, halves away from zero.
int sdc_parse_time(const std::string& text);
