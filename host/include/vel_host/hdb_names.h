// The names of the host's design database. Only the unit-test environment uses them.
#pragma once

#include "host_api.h"

#include <string>

class HOST_API HDB_NAMESPACE {
public:
    // The host owns it.
    static HDB_NAMESPACE* create(const char* name, const char* top_name);

    std::string m_name;
    std::string m_top_name;
};

struct HOST_API HDB_NAME_MGR {
    static void init(HDB_NAMESPACE* name_space);
};
