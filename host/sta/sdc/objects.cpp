/*
 * Translates between the text elements of a script and the ids of nodes and clocks. A query splits
 * its patterns, matches each and writes the objects found as tagged names. An argument goes the
 * other way: its elements are resolved to objects, and most callers then reduce these to a sorted
 * set of ids. Nodes and clocks are numbered separately, so an id means nothing without its kind.
 * The search for nodes relies on the netlist's ids being sorted by name.
 */
#include "sta/sdc/objects.h"

#include "base/input_error.h"
#include "sta/sdc/tcl_values.h"
#include "tdb/records.h"

#include <algorithm>

namespace {

// Bounds the recursion of `find_all`: at this depth an element that names nothing is refused and
// not parsed once more.
constexpr int MAX_LIST_DEPTH = 16;

template <class ELEMENT>
std::vector<ELEMENT> require_some(std::vector<ELEMENT> elements)
{
    if (elements.empty()) {
        throw std::invalid_argument("a list of objects is empty");
    }
    return elements;
}

// Inputs and outputs share one tag, so the text does not tell the direction. Whoever needs it must
// test the kind of the object found.
std::string_view get_tag(SDC_KINDS::BIT kind)
{
    switch (kind) {
    case SDC_KINDS::CLOCK:
        return "clock:";
    case SDC_KINDS::REGISTER:
        return "cell:";
    case SDC_KINDS::LOGIC:
        return "pin:";
    default:
        return "port:";
    }
}

bool is_of(const SDC_KINDS& kinds, SDC_OBJECT object)
{
    return (kinds.m_bits & object.m_kind) != 0;
}

// Clocks together with other kinds do not count, so with the mask that `get_points` builds, a bare
// name is still a node.
bool is_only_clocks(const SDC_KINDS& kinds)
{
    return kinds.m_bits == SDC_KINDS::CLOCK;
}

// Objects of other kinds are dropped without complaint. `get_points` relies on this to divide one
// list into clocks and nodes.
STA_ID_SET make_set(const std::vector<SDC_OBJECT>& objects, const SDC_KINDS& kinds)
{
    STA_ID_SET ids;
    for (const SDC_OBJECT object : objects) {
        if (is_of(kinds, object)) {
            ids.push_back(object.m_id);
        }
    }
    // `unique` removes only equal neighbours, so the ids must be sorted first: 7 3 7 becomes 3 7.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

Tcl_Obj* SDC_OBJECTS::query(Tcl_Obj* patterns, const SDC_KINDS& kinds) const
{
    std::vector<SDC_OBJECT> objects;
    for (const std::string& pattern : require_some(split(patterns))) {
        const std::vector<SDC_OBJECT> matches = match(pattern, kinds);
        // Every pattern must match something, so one that matches nothing fails the query even if
        // the others match.
        if (matches.empty()) {
            throw std::invalid_argument(msg_quote(pattern) + " matches no " + kinds.m_name);
        }
        // An object that two patterns match is listed twice.
        objects.insert(objects.end(), matches.begin(), matches.end());
    }
    return make_list(objects);
}

Tcl_Obj* SDC_OBJECTS::query_all(const SDC_KINDS& kinds) const
{
    // Every name starts with the empty prefix. If there are no such objects the list is empty,
    // which is no error here.
    return make_list(get_with_prefix("", kinds));
}

std::vector<SDC_OBJECT> SDC_OBJECTS::get_list(Tcl_Obj* list, const SDC_KINDS& kinds) const
{
    return require_some(find_all(split(list), kinds));
}

STA_ID_SET SDC_OBJECTS::get_set(Tcl_Obj* list, const SDC_KINDS& kinds) const
{
    return make_set(get_list(list, kinds), kinds);
}

STA_ID_SET SDC_OBJECTS::get_set_or_none(Tcl_Obj* list, const SDC_KINDS& kinds) const
{
    return make_set(find_all(split(list), kinds), kinds);
}

STA_POINTS SDC_OBJECTS::get_points(Tcl_Obj* list, const SDC_KINDS& kinds) const
{
    // Clocks are let in, but the name stays, so a message still speaks of a "start point". A clock
    // must be written with its tag, as in "clock:clk", because the bare name is sought among the
    // nodes.
    const std::vector<SDC_OBJECT> objects = get_list(list, {kinds.m_bits | SDC_KINDS::CLOCK, kinds.m_name});
    return {make_set(objects, SDC_CLOCKS), make_set(objects, kinds)};
}

// The id must be one of the netlist's, as the result of the search is used unchecked. What is
// neither logic, register nor input counts as an output.
SDC_OBJECT SDC_OBJECTS::make_node(int id) const
{
    const TDB_NODE& node = *m_netlist.get_nodes().find(id);
    if (tdb_is_logic(node)) {
        return {SDC_KINDS::LOGIC, id};
    }
    if (tdb_is_register(node)) {
        return {SDC_KINDS::REGISTER, id};
    }
    return {tdb_is_input(node) ? SDC_KINDS::INPUT : SDC_KINDS::OUTPUT, id};
}

std::string_view SDC_OBJECTS::get_name(SDC_OBJECT object) const
{
    if (object.m_kind == SDC_KINDS::CLOCK) {
        return m_constraints.m_clocks[object.m_id].m_name;
    }
    return m_netlist.get_node_name(object.m_id);
}

Tcl_Obj* SDC_OBJECTS::make_list(const std::vector<SDC_OBJECT>& objects) const
{
    // The new list has no owner yet. It gets one when `run_command` makes it the interpreter's
    // result.
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const SDC_OBJECT object : objects) {
        Tcl_ListObjAppendElement(nullptr, list,
                                 sdc_from_text(std::string(get_tag(object.m_kind)).append(get_name(object))));
    }
    return list;
}

// The kinds decide only whether clocks or nodes are searched. The node found may be of another
// kind, so callers test it with `is_of` or by its tag.
std::optional<SDC_OBJECT> SDC_OBJECTS::find_bare(std::string_view name, const SDC_KINDS& kinds) const
{
    if (is_only_clocks(kinds)) {
        const auto found = m_constraints.m_clock_of_name.find(std::string(name));
        if (found != m_constraints.m_clock_of_name.end()) {
            return SDC_OBJECT{SDC_KINDS::CLOCK, found->second};
        }
    } else if (const std::span ids = get_nodes_from(name); !ids.empty() && m_netlist.get_node_name(ids[0]) == name) {
        return make_node(ids[0]);
    }
    return std::nullopt;
}

std::optional<SDC_OBJECT> SDC_OBJECTS::find_tagged(std::string_view element) const
{
    // The first colon ends the tag, so a name may hold colons itself: "port:a:b" is the port
    // "a:b".
    const std::size_t colon = element.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view tag = element.substr(0, colon + 1);
    const std::optional object =
        find_bare(element.substr(tag.size()), tag == get_tag(SDC_KINDS::CLOCK) ? SDC_CLOCKS : SDC_NODES);
    // The tag must fit the object, so "cell:clk" finds nothing if clk is a port. An unknown tag
    // fits no object.
    return object && get_tag(object->m_kind) == tag ? object : std::nullopt;
}

std::optional<SDC_OBJECT> SDC_OBJECTS::find(std::string_view element, const SDC_KINDS& kinds) const
{
    // If the tagged reading fails, the whole text is tried as a bare name, so a node whose own
    // name holds a colon can still be found.
    const std::optional tagged = find_tagged(element);
    return tagged ? tagged : find_bare(element, kinds);
}

std::vector<std::string> SDC_OBJECTS::split(Tcl_Obj* list) const
{
    // A loop over a query hands on single elements, which are no lists if their names hold spaces or backslashes.
    if (std::string whole = sdc_to_text(list); find_tagged(whole)) {
        return {std::move(whole)};
    }
    return sdc_to_list(list);
}

// An element that names nothing may be a list in its turn, as in [list [get_cells a*] [get_ports b*]].
std::vector<SDC_OBJECT> SDC_OBJECTS::find_all(const std::vector<std::string>& elements, const SDC_KINDS& kinds,
                                              int depth) const
{
    std::vector<SDC_OBJECT> objects;
    for (const std::string& element : elements) {
        const std::optional object = find(element, kinds);
        if (object && is_of(kinds, *object)) {
            objects.push_back(*object);
            continue;
        }
        // An element that names an object of the wrong kind is refused at once and not read as a
        // list.
        const std::optional inner = object || depth == MAX_LIST_DEPTH ? std::nullopt : sdc_parse_list(element);
        // A plain word parses to a list of just itself, and going deeper would bring nothing new.
        if (!inner || *inner == std::vector{element}) {
            throw std::invalid_argument(msg_quote(element) + " is no " + kinds.m_name);
        }
        const std::vector<SDC_OBJECT> nested = find_all(*inner, kinds, depth + 1);
        objects.insert(objects.end(), nested.begin(), nested.end());
    }
    return objects;
}

// The nodes whose names do not sort before this one.
std::span<const int> SDC_OBJECTS::get_nodes_from(std::string_view name) const
{
    // The binary search needs the ids in the order in which string views compare.
    const std::span ids = m_netlist.get_nodes_by_name();
    return {std::ranges::lower_bound(ids, name, {}, [&](int id) { return m_netlist.get_node_name(id); }), ids.end()};
}

std::vector<SDC_OBJECT> SDC_OBJECTS::get_with_prefix(std::string_view prefix, const SDC_KINDS& kinds) const
{
    std::vector<SDC_OBJECT> objects;
    if (is_only_clocks(kinds)) {
        for (int id = 0; id < std::ssize(m_constraints.m_clocks); ++id) {
            if (m_constraints.m_clocks[id].m_name.starts_with(prefix)) {
                objects.push_back({SDC_KINDS::CLOCK, id});
            }
        }
        return objects;
    }
    for (const int id : get_nodes_from(prefix)) {
        // Names with a common prefix stand together in sorted order, so the first one without it
        // ends the search.
        if (!m_netlist.get_node_name(id).starts_with(prefix)) {
            break;
        }
        if (const SDC_OBJECT node = make_node(id); is_of(kinds, node)) {
            objects.push_back(node);
        }
    }
    // The nodes were found in the order of their names, but queries promise ascending ids. The
    // clocks above are in that order already.
    std::ranges::sort(objects, {}, &SDC_OBJECT::m_id);
    return objects;
}

std::vector<SDC_OBJECT> SDC_OBJECTS::match(const std::string& pattern, const SDC_KINDS& kinds) const
{
    // The exact name is tried before the wildcards, so bus[3] finds the node of that name. As a
    // pattern it would match "bus3" instead.
    for (const std::optional exact : {find_bare(pattern, kinds), find_tagged(pattern)}) {
        if (exact && is_of(kinds, *exact)) {
            return {*exact};
        }
    }
    // The text before the first special character narrows the search: ff_a*_q looks only at names
    // that start with "ff_a". A pattern that starts with a star looks at all.
    std::vector<SDC_OBJECT> objects = get_with_prefix(pattern.substr(0, pattern.find_first_of("*?[\\")), kinds);
    // The whole name must match, so the pattern "clk" drops "clk2", which the prefix let through.
    std::erase_if(objects, [&](SDC_OBJECT object) {
        return Tcl_StringMatch(std::string(get_name(object)).c_str(), pattern.c_str()) == 0;
    });
    return objects;
}
