// Writes the file that xml_reader.cpp reads, leaving out every attribute that has its default.
#include "vel_host/tdb_xml.h"

#include "tdb/records.h"
#include "tdb/xml_words.h"
#include "vel_host/fio.h"

#include <fstream>

namespace {

void write_text(std::ostream& out, const char* attribute, std::string_view text)
{
    out << ' ' << attribute << "=\"";
    // Bytes outside this set, such as those of UTF-8 letters, pass unchanged. The file declares no
    // encoding, so XML has it read as UTF-8.
    for (const char letter : text) {
        // A reader would turn a plain tab or line break into a space.
        if (std::string_view("<>&\"\t\n\r").find(letter) == std::string_view::npos) {
            out << letter;
        } else {
            // The braces make the stream print the letter's number: a quote becomes &#34; and a
            // tab &#9;.
            out << "&#" << int{letter} << ';';
        }
    }
    out << '"';
}

void write_int(std::ostream& out, const char* attribute, int value)
{
    out << ' ' << attribute << "=\"" << value << '"';
}

void write_int_unless_zero(std::ostream& out, const char* attribute, int value)
{
    // The counterpart of get_int_or_zero in the reader: absent means 0.
    if (value != 0) {
        write_int(out, attribute, value);
    }
}

template <class WORDS, class VALUE>
void write_word(std::ostream& out, const char* attribute, const WORDS& words, VALUE value)
{
    // A value that has no word writes no attribute at all. The search does not stop at a match, so
    // the values in a table must differ.
    for (const auto& word : words) {
        if (word.m_value == value) {
            write_text(out, attribute, word.m_text);
        }
    }
}

template <class WORDS, class VALUE>
void write_word_unless_first(std::ostream& out, const char* attribute, const WORDS& words, VALUE value)
{
    // The reader takes a table's first word when the attribute is absent. Putting another word
    // first would therefore change the meaning of files already written.
    if (value != words.front().m_value) {
        write_word(out, attribute, words, value);
    }
}

void write_node(std::ostream& out, const TDB_NODE& node, std::string_view name)
{
    out << "  <node";
    write_int(out, "id", node.m_id);
    write_text(out, "name", name);
    // Flags are compared as a whole, so a trigger flag left in would match no type and the node
    // would lose its required attribute.
    write_word(out, "type", TDB_XML_NODE_TYPES, node.m_flags & TDB_KEEPER_FLAGS);
    // The reader refuses these attributes on any other type of node, even when they are 0.
    if (tdb_is_register(node)) {
        write_int_unless_zero(out, "setup", node.m_setup);
        write_int_unless_zero(out, "hold", node.m_hold);
        write_int_unless_zero(out, "clock_to_out", node.m_clock_to_out);
        write_word_unless_first(out, "trigger", TDB_XML_TRIGGERS, node.m_flags & TDB_NODE_TRIGGERS_ON_FALL);
    }
    out << "/>\n";
}

void write_edge(std::ostream& out, const TDB_EDGE& edge)
{
    out << "  <edge";
    write_int(out, "id", edge.m_id);
    write_int(out, "from", edge.m_src_node_id);
    write_int(out, "to", edge.m_dst_node_id);
    // Both delays are written even when 0, since the reader has no default for them.
    write_int(out, "min", edge.m_min_delay);
    write_int(out, "max", edge.m_max_delay);
    write_word_unless_first(out, "kind", TDB_XML_EDGE_KINDS, edge.get_kind());
    // The mask is needed because the same flags also hold the edge's kind.
    write_word_unless_first(out, "disabled", TDB_XML_DISABLED, edge.m_flags & TDB_EDGE_IS_DISABLED);
    out << "/>\n";
}

} // namespace

void tdb_xml_write(const TDB_NETLIST* netlist, const char* path, bool /*is_incremental*/,
                   const TDB_XML_WRITER_PARMS& /*parms*/)
{
    // Without a netlist no file is created, and an existing one stays as it is.
    if (!netlist) {
        return;
    }
    // Names live only in the store, so the netlist must be a TDB_NETLIST_STORE; the cast does not
    // check it.
    const auto& store = *static_cast<const TDB_NETLIST_STORE*>(netlist);
    std::ofstream out(fio_get_unc_full_path(path));
    out << "<tdb_netlist";
    write_text(out, "name", store.get_name());
    out << ">\n";
    // Records go out in ascending id with their ids spelled out, so gaps between ids survive the
    // trip through the file.
    tdb_for_each(store.get_nodes(),
                 [&](const TDB_NODE& node) { write_node(out, node, store.get_node_name(node.m_id)); });
    tdb_for_each(store.get_edges(), [&](const TDB_EDGE& edge) { write_edge(out, edge); });
    out << "</tdb_netlist>\n";
}
