// Between Tcl's values and plain UTF-8, which differ beyond the first 65,536 characters.
#pragma once

#include <tcl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string sdc_to_text(Tcl_Obj* value);
Tcl_Obj* sdc_from_text(std::string_view text);

// Throws std::invalid_argument if the value is no list.
std::vector<std::string> sdc_to_list(Tcl_Obj* value);

// Nothing if the text is no list.
std::optional<std::vector<std::string>> sdc_parse_list(std::string_view text);
