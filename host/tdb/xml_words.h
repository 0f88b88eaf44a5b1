// The words of the netlist file and what they stand for, shared by its reader and its writer.
#pragma once

#include "tdb/netlist_store.h"

#include <array>
#include <string_view>

template <class VALUE>
struct TDB_XML_WORD {
    std::string_view m_text;
    VALUE m_value;
};

inline constexpr std::array<TDB_XML_WORD<std::uint32_t>, 4> TDB_XML_NODE_TYPES{
    {{"logic", 0}, {"input", TDB_NODE_IS_INPUT}, {"register", TDB_NODE_IS_REGISTER}, {"output", TDB_NODE_IS_OUTPUT}}};

inline constexpr std::array<TDB_XML_WORD<std::uint32_t>, 2> TDB_XML_TRIGGERS{
    {{"rising", 0}, {"falling", TDB_NODE_TRIGGERS_ON_FALL}}};

inline constexpr std::array<TDB_XML_WORD<TDB_EDGE_FANIN_TYPE>, 3> TDB_XML_EDGE_KINDS{
    {{"data", TDB_EDGE_FANIN_TYPE::DATA},
     {"clock", TDB_EDGE_FANIN_TYPE::CLOCK},
     {"async", TDB_EDGE_FANIN_TYPE::ASYNC}}};

inline constexpr std::array<TDB_XML_WORD<std::uint32_t>, 2> TDB_XML_DISABLED{
    {{"false", 0}, {"true", TDB_EDGE_IS_DISABLED}}};
