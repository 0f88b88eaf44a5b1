/*
 * Fills an empty netlist from XML. Each element that the stream delivers is parsed into a loose
 * entry, and an INTAKE either stores it at once or holds it back until the number of records is
 * known. After the last element the names are compared, the edges linked and the rules checked, in
 * that order, and only then is the netlist marked as legal. The first fault ends the reading with
 * an exception that carries the source line.
 */
#include "tdb/xml_reader.h"

#include "base/input_error.h"
#include "tdb/netlist_rules.h"
#include "tdb/xml_stream.h"
#include "vel_host/fio.h"
#include "vel_host/tdb_xml.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// The widest total gap that the ids of one kind of record may leave.
constexpr int MAX_ABSENT_RECORDS = 1 << 20;

// A record that is not in the netlist yet, and so has no owner; its name travels beside it because
// the netlist keeps names apart from the records.
struct NODE_ENTRY {
    static constexpr const char* KIND = "node";
    TDB_NODE m_record;
    std::string m_name;
};

struct EDGE_ENTRY {
    static constexpr const char* KIND = "edge";
    TDB_EDGE m_record;
    TDB_EDGE_FANIN_TYPE m_kind = TDB_EDGE_FANIN_TYPE::DATA;
};

int get_id(const TDB_XML_ELEMENT& element, std::string_view attribute)
{
    // Also used for an edge's end nodes. Whether those exist cannot be told here, since a node may
    // follow its edges in the file.
    const int id = element.get_int(attribute);
    if (id < 0) {
        element.refuse_value(attribute, "is negative");
    }
    return id;
}

NODE_ENTRY parse_node(const TDB_XML_ELEMENT& element)
{
    element.allow_only({"id", "name", "type", "setup", "hold", "clock_to_out", "trigger"});
    TDB_NODE node;
    node.m_id = get_id(element, "id");
    node.m_source_line = element.m_line;
    node.m_flags = element.get_word("type", TDB_XML_NODE_TYPES);
    // Equality is enough, as the word table yields a single type and no other flag has been added
    // yet.
    if (node.m_flags == TDB_NODE_IS_REGISTER) {
        node.m_flags |= element.get_word_or_first("trigger", TDB_XML_TRIGGERS);
        node.m_setup = element.get_int_or_zero("setup");
        node.m_hold = element.get_int_or_zero("hold");
        node.m_clock_to_out = element.get_int_or_zero("clock_to_out");
    } else {
        // Refused instead of ignored, so that a value meant to affect timing does not vanish
        // silently.
        for (const std::string_view attribute : {"setup", "hold", "clock_to_out", "trigger"}) {
            if (element.find(attribute)) {
                element.refuse_value(attribute, "is for registers only");
            }
        }
    }
    return {node, std::string(element.get_text("name"))};
}

EDGE_ENTRY parse_edge(const TDB_XML_ELEMENT& element)
{
    element.allow_only({"id", "from", "to", "min", "max", "kind", "disabled"});
    TDB_EDGE edge;
    edge.m_id = get_id(element, "id");
    edge.m_source_line = element.m_line;
    edge.m_src_node_id = get_id(element, "from");
    edge.m_dst_node_id = get_id(element, "to");
    edge.m_min_delay = element.get_int("min");
    edge.m_max_delay = element.get_int("max");
    // The kind stays out of these flags and is handed over separately, because add_edge encodes
    // it.
    edge.m_flags = element.get_word_or_first("disabled", TDB_XML_DISABLED);
    return {edge, element.get_word_or_first("kind", TDB_XML_EDGE_KINDS)};
}

template <class ENTRY>
[[noreturn]] void refuse_id(const TDB_NETLIST_STORE& netlist, const ENTRY& entry, const std::string& text)
{
    // Takes the line from the entry, because an entry that is refused for its id has no record of
    // its own in the netlist.
    throw MSG_INPUT_ERROR(netlist.get_source_file(), entry.m_record.m_source_line,
                          std::string(ENTRY::KIND) + " id " + std::to_string(entry.m_record.m_id) + " " + text);
}

void store(TDB_NETLIST_STORE& netlist, const NODE_ENTRY& entry)
{
    const TDB_NODE& given = entry.m_record;
    // Checked ahead of add_node, which would throw an invalid_argument without a file and line.
    if (netlist.get_nodes().find(given.m_id)) {
        refuse_id(netlist, entry, "is repeated");
    }
    TDB_NODE& node = netlist.add_node(given.m_id, entry.m_name, given.m_flags);
    node.m_setup = given.m_setup;
    node.m_hold = given.m_hold;
    node.m_clock_to_out = given.m_clock_to_out;
    node.m_source_line = given.m_source_line;
}

void store(TDB_NETLIST_STORE& netlist, const EDGE_ENTRY& entry)
{
    const TDB_EDGE& given = entry.m_record;
    if (netlist.get_edges().find(given.m_id)) {
        refuse_id(netlist, entry, "is repeated");
    }
    TDB_EDGE& edge = netlist.add_edge(given.m_id, given.m_src_node_id, given.m_dst_node_id, entry.m_kind);
    // add_edge has already put the kind into the flags, and a plain assignment would wipe it out.
    edge.m_flags |= given.m_flags;
    edge.m_min_delay = given.m_min_delay;
    edge.m_max_delay = given.m_max_delay;
    edge.m_source_line = given.m_source_line;
}

// The netlist's tables grow with the largest id, and only the end of the file tells whether an id leaves too wide a
// gap. So an entry that is far ahead of the others waits here, and one line cannot claim gigabytes.
template <class ENTRY>
class INTAKE {
public:
    explicit INTAKE(TDB_NETLIST_STORE& netlist) : m_netlist(netlist) {}

    void add(ENTRY entry)
    {
        // Counted before the test and whether or not the entry has to wait, so that finish()
        // compares with the full number of entries.
        ++m_count;
        if (is_too_far(entry)) {
            m_waiting.push_back(std::move(entry));
        } else {
            store(m_netlist, entry);
        }
    }

    void finish()
    {
        // An entry that came too early may fit by now. Say id 1048580 came first and waited: with
        // 10 entries in all, 1048570 is below the limit of 1048576, and it is stored.
        for (const ENTRY& entry : m_waiting) {
            if (is_too_far(entry)) {
                refuse_id(m_netlist, entry, "leaves more than " + std::to_string(MAX_ABSENT_RECORDS) + " ids unused");
            }
            store(m_netlist, entry);
        }
    }

private:
    // A table up to this id has m_id + 1 slots, so m_id + 1 - m_count of them stay empty once all
    // entries are counted. With 1 entry, id 1048576 leaves 1048576 empty and passes, and id
    // 1048577 is too far.
    bool is_too_far(const ENTRY& entry) const { return entry.m_record.m_id - m_count >= MAX_ABSENT_RECORDS; }

    TDB_NETLIST_STORE& m_netlist;
    int m_count = 0;
    std::vector<ENTRY> m_waiting;
};

void read_records(TDB_NETLIST_STORE& netlist, std::istream& text)
{
    INTAKE<NODE_ENTRY> nodes(netlist);
    INTAKE<EDGE_ENTRY> edges(netlist);
    tdb_stream_xml(text, netlist.get_source_file(), [&](const TDB_XML_ELEMENT& element) {
        // Depth 0 is the root and depth 1 its children, so a node inside a node falls through to
        // the refusal.
        if (element.m_depth == 1 && element.m_name == "edge") {
            edges.add(parse_edge(element));
        } else if (element.m_depth == 1 && element.m_name == "node") {
            nodes.add(parse_node(element));
        } else if (element.m_depth == 0 && element.m_name == "tdb_netlist") {
            element.allow_only({"name"});
            // A root without a name gives the netlist an empty one, replacing what it was
            // constructed with.
            netlist.set_name(std::string(element.find("name").value_or("")));
        } else {
            element.refuse("unknown or misplaced element " + msg_quote(element.m_name));
        }
    });
    nodes.finish();
    edges.finish();
}

void check_names_are_unique(const TDB_NETLIST_STORE& netlist)
{
    const std::span ids = netlist.get_nodes_by_name();
    // The ids are sorted by name, so equal names are neighbours and one pass finds them.
    const auto twins = std::ranges::adjacent_find(ids, {}, [&](int id) { return netlist.get_node_name(id); });
    if (twins != ids.end()) {
        const TDB_NODE* first = netlist.get_nodes().find(twins[0]);
        const TDB_NODE* second = netlist.get_nodes().find(twins[1]);
        if (second->m_source_line < first->m_source_line) {
            std::swap(first, second);
        }
        tdb_refuse(netlist, *second, "repeats the name of the node on line " + std::to_string(first->m_source_line));
    }
}

} // namespace

void tdb_read_netlist(TDB_NETLIST_STORE& netlist, std::istream& text, const std::string& file)
{
    // Must come first, since the messages of the later steps take the file's name from the
    // netlist.
    netlist.set_source_file(file);
    read_records(netlist, text);
    check_names_are_unique(netlist);
    netlist.link_edges();
    tdb_check_rules(netlist);
    // Must come last: adding a record clears the mark, and a broken rule has thrown before this
    // point.
    netlist.mark_as_legal();
}

void tdb_read_netlist(TDB_NETLIST_STORE& netlist, const std::string& path)
{
    std::ifstream text(path, std::ios::binary);
    if (!text) {
        throw MSG_INPUT_ERROR(path, 0, std::string("cannot be read: ") + std::strerror(errno));
    }
    tdb_read_netlist(netlist, text, path);
}

void tdb_xml_parse(const TDB_XML_ATTRIBUTES& attributes, const char* path, bool /*is_incremental*/)
{
    // The cast is unchecked: m_netlist must be a TDB_NETLIST_STORE, as the ones that TDB_MANAGER
    // creates are.
    tdb_read_netlist(*static_cast<TDB_NETLIST_STORE*>(attributes.m_netlist), fio_get_unc_full_path(path));
}
