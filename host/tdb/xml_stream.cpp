/*
 * Feeds a stream to Expat in chunks and turns each start tag into a TDB_XML_ELEMENT for the
 * caller's function. Expat's callbacks all pass through one handler, which stores the first
 * exception and stops the parser; parse() then throws it again once Expat has returned. The second
 * half gives an element its checked access to attributes, where each refusal names the file and
 * the element's line.
 */
#include "tdb/xml_stream.h"

#include "base/input_error.h"

#include <expat.h>

#include <charconv>
#include <exception>
#include <limits>
#include <memory>

namespace {

class XML_STREAM {
public:
    XML_STREAM(const std::string& file, const std::function<void(const TDB_XML_ELEMENT&)>& on_element)
        : m_file(file), m_on_element(on_element)
    {
        // XML_ParserCreate returns null when memory runs out.
        if (!m_parser) {
            throw std::bad_alloc();
        }
        // Expat hands this address back to each handler, so the object must not move while it
        // parses.
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), handler<&XML_STREAM::on_start>, handler<&XML_STREAM::on_end>);
        XML_SetCharacterDataHandler(m_parser.get(), handler<&XML_STREAM::on_text>);
        XML_SetStartDoctypeDeclHandler(m_parser.get(), handler<&XML_STREAM::on_document_type>);
    }

    void parse(std::istream& text)
    {
        constexpr int CHUNK_SIZE = 1 << 18;
        do {
            void* chunk = XML_GetBuffer(m_parser.get(), CHUNK_SIZE);
            if (!chunk) {
                throw std::bad_alloc();
            }
            // Reaching the end sets eofbit and failbit but not badbit, so a short last read is no
            // error here.
            if (text.read(static_cast<char*>(chunk), CHUNK_SIZE).bad()) {
                throw MSG_INPUT_ERROR(m_file, 0, "cannot be read");
            }
            // A read that fell short marks the last chunk. 300000 bytes go in as 262144 and then
            // 37856 with the final flag; exactly 262144 bytes are followed by an empty final
            // chunk. An empty stream is final at once, and Expat reports it as malformed.
            if (XML_ParseBuffer(m_parser.get(), static_cast<int>(text.gcount()), text ? 0 : 1) != XML_STATUS_OK) {
                throw_failure();
            }
        } while (text);
    }

private:
    // An exception may not unwind through Expat, so it waits here until the parser has stopped.
    template <auto MEMBER, class... ARGUMENTS>
    static void handler(void* user_data, ARGUMENTS... arguments)
    {
        XML_STREAM& self = *static_cast<XML_STREAM*>(user_data);
        // Expat may still make a few calls after it was told to stop, such as the end of an empty
        // element. They must not replace the first failure.
        if (self.m_failure) {
            return;
        }
        try {
            (self.*MEMBER)(arguments...);
        } catch (...) {
            self.m_failure = std::current_exception();
            // XML_FALSE stops for good, which makes XML_ParseBuffer return an error and so leads
            // to throw_failure.
            XML_StopParser(self.m_parser.get(), XML_FALSE);
        }
    }

    void on_start(const char* name, const char** attributes)
    {
        // The element gets the depth before the increment: 0 for the root, 1 for its children.
        // on_end takes the step back.
        m_on_element({m_file, get_line(), m_depth++, name, attributes});
    }

    void on_end(const char* /*name*/) { --m_depth; }

    void on_text(const char* letters, int count) const
    {
        const std::string_view text(letters, count);
        // Expat also reports the line breaks and indentation between tags, which are let through.
        // It may split a text over several calls, so the message can show just a part.
        if (const std::size_t first = text.find_first_not_of(" \t\r\n"); first != std::string_view::npos) {
            throw MSG_INPUT_ERROR(m_file, get_line(), "unexpected text " + msg_quote(text.substr(first)));
        }
    }

    // It could declare entities, which turn a small file into a huge one.
    void on_document_type(const char* /*name*/, const char* /*system*/, const char* /*id*/, int /*has_subset*/) const
    {
        throw MSG_INPUT_ERROR(m_file, get_line(), "a DOCTYPE is not allowed");
    }

    [[noreturn]] void throw_failure() const
    {
        // Comes first, because after a stop Expat's own error says no more than that parsing was
        // aborted.
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        throw MSG_INPUT_ERROR(m_file, get_line(),
                              std::string("malformed XML: ") + XML_ErrorString(XML_GetErrorCode(m_parser.get())));
    }

    int get_line() const
    {
        // Expat's count is unsigned and may be wider than int, so it is capped before the cast.
        return static_cast<int>(
            std::min<XML_Size>(XML_GetCurrentLineNumber(m_parser.get()), std::numeric_limits<int>::max()));
    }

    // References, not copies: both must outlive the parser, which they do in tdb_stream_xml.
    const std::string& m_file;
    const std::function<void(const TDB_XML_ELEMENT&)>& m_on_element;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> m_parser{XML_ParserCreate(nullptr), XML_ParserFree};
    int m_depth = 0;
    std::exception_ptr m_failure;
};

// Measures no length, which matters at a few dozen comparisons for each of millions of elements.
bool is_same(const char* terminated, std::string_view text)
{
    for (const char letter : text) {
        // A shorter name ends the loop here, as its terminator differs from the next letter: "i"
        // against "id" stops at the second step. A longer one, "ids", fails the test after the
        // loop.
        if (*terminated++ != letter) {
            return false;
        }
    }
    return *terminated == '\0';
}

} // namespace

void TDB_XML_ELEMENT::refuse(const std::string& text) const
{
    throw MSG_INPUT_ERROR(m_file, m_line, text);
}

void TDB_XML_ELEMENT::refuse_value(std::string_view attribute, const std::string& text) const
{
    // The attribute must be present, or get_text refuses the element for lacking it instead.
    refuse(std::string(m_name) + " " + std::string(attribute) + "=" + msg_quote(get_text(attribute)) + " " + text);
}

void TDB_XML_ELEMENT::allow_only(std::initializer_list<std::string_view> attributes) const
{
    // Names sit at every second place. Without this check a misspelt optional attribute would
    // silently count as absent and take its default.
    for (const char** given = m_attributes; *given; given += 2) {
        if (std::ranges::none_of(attributes, [&](std::string_view allowed) { return is_same(*given, allowed); })) {
            refuse(std::string(m_name) + " has the unknown attribute " + msg_quote(*given));
        }
    }
}

std::optional<std::string_view> TDB_XML_ELEMENT::find(std::string_view attribute) const
{
    for (const char** given = m_attributes; *given; given += 2) {
        if (is_same(*given, attribute)) {
            // A view of Expat's own memory, to be copied if it is needed after the callback. An
            // attribute with an empty value is found, and differs from an absent one.
            return given[1];
        }
    }
    return std::nullopt;
}

std::string_view TDB_XML_ELEMENT::get_text(std::string_view attribute) const
{
    const std::optional text = find(attribute);
    if (!text) {
        refuse(std::string(m_name) + " lacks the attribute " + msg_quote(attribute));
    }
    return *text;
}

int TDB_XML_ELEMENT::get_int(std::string_view attribute) const
{
    const std::string_view text = get_text(attribute);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The syntax is judged before the range. "12ps" stops before the end and "" or "+5" has no
    // number at its start, so none is whole; "99999999999" is read to its end and goes on to the
    // range test.
    if (error == std::errc::invalid_argument || end != text.data() + text.size()) {
        refuse_value(attribute, "is not a whole number");
    }
    if (error != std::errc()) {
        refuse_value(attribute, "is out of range");
    }
    return value;
}

void tdb_stream_xml(std::istream& text, const std::string& file,
                    const std::function<void(const TDB_XML_ELEMENT&)>& on_element)
{
    XML_STREAM(file, on_element).parse(text);
}
