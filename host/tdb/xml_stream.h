// Expat, for documents that hold only elements and attributes: one call for each element, as the text streams past.
#pragma once

#include "tdb/xml_words.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// A start tag, valid during its call. Whatever is asked of it and is not there, or not right, is an MSG_INPUT_ERROR.
struct TDB_XML_ELEMENT {
    const std::string& m_file;
    int m_line;
    int m_depth; // 0 for the root.
    std::string_view m_name;
    const char** m_attributes; // Names and values in turn, then null.

    [[noreturn]] void refuse(const std::string& text) const;
    void allow_only(std::initializer_list<std::string_view> attributes) const;

    std::optional<std::string_view> find(std::string_view attribute) const;
    std::string_view get_text(std::string_view attribute) const;
    int get_int(std::string_view attribute) const;
    int get_int_or_zero(std::string_view attribute) const { return find(attribute) ? get_int(attribute) : 0; }

    template <class WORDS>
    auto get_word(std::string_view attribute, const WORDS& words) const
    {
        const auto word = std::ranges::find(words, get_text(attribute), &WORDS::value_type::m_text);
        if (word == words.end()) {
            refuse_value(attribute, "is unknown");
        }
        return word->m_value;
    }

    template <class WORDS>
    auto get_word_or_first(std::string_view attribute, const WORDS& words) const
    {
        return find(attribute) ? get_word(attribute, words) : words.front().m_value;
    }

    [[noreturn]] void refuse_value(std::string_view attribute, const std::string& text) const;
};

// Malformed XML, text between the tags and a document type are an MSG_INPUT_ERROR that names `file`.
void tdb_stream_xml(std::istream& text, const std::string& file,
                    const std::function<void(const TDB_XML_ELEMENT&)>& on_element);
