/*
 * Checks that netlist XML survives reading and writing, and that faulty input is refused with a
 * file name, a line and the offending item. Text is read into a newly created netlist, which then
 * becomes the current store; the tests write that store out again or compare the error message.
 * Most faults are set into a small valid netlist, so that each has one cause and a known line.
 */
#include "support/reported_slacks.h"
#include "support/test_support.h"

#include "compiler/design.h"
#include "tdb/xml_reader.h"
#include "vel_host/tdb_xml.h"

#include <sstream>

using testing::StartsWith;

namespace {

// The name "n.xml" opens no file; it is just what the error messages begin with. The netlist has
// to be read before the current store is fetched, since the result refers to that store.
TDB_NETLIST_STORE& read(const std::string& xml)
{
    std::istringstream text(xml);
    tdb_read_netlist(zcu_create_netlist(), text, "n.xml");
    return *tdb_get_current_store();
}

// The records start on line 6.
std::string with_four_nodes(const std::string& records)
{
    return R"(<tdb_netlist>
        <node id="0" name="in" type="input"/>
        <node id="1" name="a" type="logic"/>
        <node id="2" name="b" type="logic"/>
        <node id="3" name="out" type="output"/>
        )" +
           records + "</tdb_netlist>";
}

} // namespace

TEST(NetlistFile, WhatIsWrittenReadsBackTheSame)
{
    // The written form puts nodes before edges, sorts both by id, leaves out default attributes
    // such as kind="data" and escapes special characters by number, while é stays as it is.
    const std::string canonical = R"(<tdb_netlist name="a&#38;b">
  <node id="0" name="&#60;&#34;é&#9;&#10;&#62;" type="input"/>
  <node id="2" name="r" type="register" setup="-5" hold="6" clock_to_out="7" trigger="falling"/>
  <node id="3" name="g" type="logic"/>
  <node id="700" name="out" type="output"/>
  <edge id="1" from="0" to="2" min="-1" max="2" kind="clock"/>
  <edge id="2" from="3" to="2" min="3" max="4" kind="async"/>
  <edge id="3" from="3" to="3" min="0" max="0" disabled="true"/>
  <edge id="900" from="2" to="700" min="5" max="6"/>
</tdb_netlist>
)";
    // Says the same in another order, with edges ahead of the nodes they name, so references can't
    // be resolved until the whole file has been read.
    const std::string shuffled = R"(<?xml version="1.0"?><!-- comment --><tdb_netlist name='a&amp;b'>
        <edge max="6" min="5" to="700" from="2" id="900" kind="data" disabled="false"></edge>
        <node id="700" name="out" type="output"/><node id="3" name="g" type="logic"/>
        <edge id="3" from="3" to="3" min="0" max="0" disabled="true"/>
        <edge id="2" from="3" to="2" min="3" max="4" kind="async"/>
        <edge id="1" from="0" to="2" min="-1" max="2" kind="clock"/>
        <node id="2" name="r" type="register" trigger="falling" clock_to_out="7" hold="6" setup="-5"/>
        <node id="0" name="&lt;&quot;é&#9;&#10;>" type="input"/></tdb_netlist>)";

    const SCRATCH_FOLDER folder;
    // The second round feeds the written form back in, which must come out unchanged.
    for (const std::string& xml : {shuffled, canonical}) {
        const TDB_NETLIST_STORE& netlist = read(xml);
        // The count is the highest id plus one, not the four edges present.
        EXPECT_EQ(netlist.get_edges().m_count, 901);
        EXPECT_FALSE(netlist.get_edges().m_pages.at(1));
        tdb_xml_write(&netlist, "out.xml", false, {});
        EXPECT_EQ(folder.read("out.xml"), canonical);
    }
    // A file that can't be written is not an error for the caller.
    EXPECT_NO_THROW(tdb_xml_write(tdb_get_current_store(), "no/such/folder.xml", false, {}));
}

TEST(NetlistFile, GapsAreCountedOverTheWholeFile)
{
    const auto with_first_id = [](const std::string& id) {
        return "<tdb_netlist><node id='" + id + "' name='far' type='logic'/><node id='0' name='near' type='logic'/>" +
               "</tdb_netlist>";
    };
    // Between 0 and 1048577 lie exactly 1048576 unused ids, the most allowed. The far node comes
    // first, when id 0 still looks unused too, so counting at that point would refuse a valid
    // file.
    EXPECT_EQ(read(with_first_id("1048577")).get_node_name(1048577), "far");
    EXPECT_EQ(input_error_of([&] { read(with_first_id("1048578")); }),
              "n.xml:1: node id 1048578 leaves more than 1048576 ids unused");
}

TEST(NetlistFile, AFaultIsReportedWithItsLineAndTheOffender)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<node id='4' name=x/>", "6: malformed XML"},
        {"<wire/>", R"(6: unknown or misplaced element "wire")"},
        {"<node id='4' name='x' type='logic'><edge/></node>", R"(6: unknown or misplaced element "edge")"},
        {"stray", R"(6: unexpected text "stray")"},
        {"<node id='4' name='x' type='logic' size='1'/>", R"(6: node has the unknown attribute "size")"},
        {"<node id='4' type='logic'/>", R"(6: node lacks the attribute "name")"},
        {"<node id='4' name='x' type='latch'/>", R"(6: node type="latch" is unknown)"},
        {"<node id='4' name='x' type='logic' hold='0'/>", R"(6: node hold="0" is for registers only)"},
        {"<node id='-4' name='x' type='logic'/>", R"(6: node id="-4" is negative)"},
        {"<node id='3' name='x' type='logic'/>", "6: node id 3 is repeated"},
        {"<node id='4' name='a' type='logic'/>", R"(6: node "a" repeats the name of the node on line 3)"},
        {"<node id='4' name='x' type='register' setup='-100000001'/>", R"(6: node "x" has setup -100000001, which)"},
        {"<edge id='2147483647' from='0' to='1' min='0' max='0'/>", "6: edge id 2147483647 leaves more than"},
        {"<edge id='0' from='0' to='1' min='0' max='1.5'/>", R"(6: edge max="1.5" is not a whole number)"},
        {"<edge id='0' from='0' to='1' min='0' max='4294967296'/>", R"(6: edge max="4294967296" is out of range)"},
        {"<edge id='0' from='0' to='1' min='2' max='1'/>", "6: edge 0 has min 2 above max 1"},
        {"<edge id='0' from='0' to='9' min='0' max='0'/>", "6: edge 0 ends at the missing node 9"},
        {"<edge id='0' from='9' to='1' min='0' max='0'/>", "6: edge 0 starts at the missing node 9"},
        {"<edge id='0' from='1' to='0' min='0' max='0' disabled='true'/>", R"(6: edge 0 ends at the input "in")"},
        {"<edge id='0' from='3' to='1' min='0' max='0'/>", R"(6: edge 0 starts at the output "out")"},
        {"<edge id='0' from='0' to='1' min='0' max='0' kind='clock'/>", "6: edge 0 is a clock or async edge, but"},
        {"<edge id='0' from='0' to='1' min='0' max='0'/>\n<edge id='0' from='0' to='2' min='0' max='0'/>",
         "7: edge id 0 is repeated"},
        {"<edge id='0' from='2' to='1' min='0' max='0'/><edge id='1' from='2' to='4' min='0' max='0'/>"
         "<edge id='2' from='4' to='2' min='0' max='0'/><node id='4' name='c' type='logic'/>",
         R"(4: node "b" is on a combinational loop: b -> c -> b)"},
        {"<edge id='0' from='0' to='1' min='0' max='100000000'/><edge id='1' from='1' to='3' min='0' max='1'/>",
         R"(5: node "out" ends a path whose delays add up to 100000001)"},
        {"<edge id='0' from='1' to='2' min='-100000000' max='0'/><edge id='1' from='2' to='3' min='-1' max='0'/>",
         R"(5: node "out" ends a path whose delays add up to -100000001)"},
    };
    for (const auto& row : cases) {
        EXPECT_THAT(input_error_of([&] { read(with_four_nodes(row.first)); }), StartsWith("n.xml:" + row.second));
    }
    // Even empty text gets a line number, 1.
    EXPECT_THAT(input_error_of([] { read(""); }), StartsWith("n.xml:1: malformed XML"));
    EXPECT_EQ(input_error_of([] { read("<!DOCTYPE a [<!ENTITY b 'c'>]><a/>"); }), "n.xml:1: a DOCTYPE is not allowed");
    // This overload takes a path and opens it itself. A folder can't be read as a file, and the
    // message then has no line number.
    EXPECT_EQ(input_error_of([] { tdb_read_netlist(zcu_create_netlist(), "."); }), ".: cannot be read");
}
