// The host's netlist files.
#pragma once

#include "host_api.h"
#include "tdb_netlist.h"

struct TDB_XML_ATTRIBUTES {
    TDB_NETLIST* m_netlist = nullptr; // The one to fill: empty, and made by TDB_MANAGER.
};

struct TDB_XML_WRITER_PARMS {
    bool m_with_annotations = false;
};

// Does not return if the file is faulty.
HOST_API void tdb_xml_parse(const TDB_XML_ATTRIBUTES& attributes, const char* path, bool is_incremental);

// A file that cannot be written is passed over in silence, like any other dump.
HOST_API void tdb_xml_write(const TDB_NETLIST* netlist, const char* path, bool is_incremental,
                            const TDB_XML_WRITER_PARMS& parms);
