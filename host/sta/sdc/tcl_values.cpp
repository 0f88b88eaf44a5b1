/*
 * Copies text between Tcl values and std::string, putting it through the system encoding on the
 * way, and splits Tcl lists into strings. sdc_parse_list() wraps its text in a temporary Tcl value
 * and leaves the splitting to sdc_to_list(), which turns the elements into text one by one.
 */
#include "sta/sdc/tcl_values.h"

#include "base/input_error.h"

#include <memory>
#include <span>

namespace {

class TCL_TEXT_BUFFER {
public:
    TCL_TEXT_BUFFER() { Tcl_DStringInit(&m_buffer); }
    TCL_TEXT_BUFFER(const TCL_TEXT_BUFFER&) = delete;
    TCL_TEXT_BUFFER& operator=(const TCL_TEXT_BUFFER&) = delete;
    ~TCL_TEXT_BUFFER() { Tcl_DStringFree(&m_buffer); }

    Tcl_DString m_buffer{};
};

// The interpreter makes it UTF-8.
constexpr Tcl_Encoding SYSTEM_ENCODING = nullptr;

} // namespace

std::string sdc_to_text(Tcl_Obj* value)
{
    TCL_TEXT_BUFFER text;
    return Tcl_UtfToExternalDString(SYSTEM_ENCODING, Tcl_GetString(value), -1, &text.m_buffer);
}

Tcl_Obj* sdc_from_text(std::string_view text)
{
    TCL_TEXT_BUFFER value;
    // Tcl_NewStringObj() copies the bytes, so the buffer may go at the end of the scope.
    return Tcl_NewStringObj(
        Tcl_ExternalToUtfDString(SYSTEM_ENCODING, text.data(), static_cast<int>(text.size()), &value.m_buffer), -1);
}

std::vector<std::string> sdc_to_list(Tcl_Obj* value)
{
    int count = 0;
    Tcl_Obj** elements = nullptr;
    if (Tcl_ListObjGetElements(nullptr, value, &count, &elements) != TCL_OK) {
        throw std::invalid_argument(msg_quote(sdc_to_text(value)) + " is not a list");
    }
    std::vector<std::string> texts;
    texts.reserve(count);
    for (Tcl_Obj* element : std::span(elements, count)) {
        texts.push_back(sdc_to_text(element));
    }
    return texts;
}

std::optional<std::vector<std::string>> sdc_parse_list(std::string_view text)
{
    const auto release = [](Tcl_Obj* held) { Tcl_DecrRefCount(held); };
    const std::unique_ptr<Tcl_Obj, decltype(release)> value(sdc_from_text(text), release);
    // A new value starts with 0 references, so it needs one here for the release at the end of the
    // scope to free it.
    Tcl_IncrRefCount(value.get());
    if (int count = 0; Tcl_ListObjLength(nullptr, value.get(), &count) != TCL_OK) {
        return std::nullopt;
    }
    return sdc_to_list(value.get());
}
