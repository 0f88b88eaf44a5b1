// The root of the host's designs. Only the unit-test environment uses it.
#pragma once

#include "host_api.h"

struct HOST_API ZHD_UNIT_TEST {
    // From now on a design needs no project on disk.
    static void set_unit_test_mode();
};

class HOST_API ZHD_ROOT {
public:
    static ZHD_ROOT* get();

    virtual void close_designs() = 0;
    virtual void create_design(const char* name) = 0;

protected:
    ~ZHD_ROOT() = default;
};
