// Running the engine outside the compiler, on a design that lies beside the test program:
// krs_vel_test_input.tdb_netlist.xml and krs_vel_test_input.sdc.
#pragma once

#include "vel_check_sys.h"

// Both functions are for the test program's own thread, while no keep-alive exists.
class VEL_API VEL_UTST_INITIALIZER {
public:
    VEL_UTST_INITIALIZER() = default;
    VEL_UTST_INITIALIZER(const VEL_UTST_INITIALIZER& other) = default;
    VEL_UTST_INITIALIZER(VEL_UTST_INITIALIZER&& other) = default;
    VEL_UTST_INITIALIZER& operator=(const VEL_UTST_INITIALIZER& other);
    VEL_UTST_INITIALIZER& operator=(VEL_UTST_INITIALIZER&& other) noexcept;

    // Sets the host up with a fake project and reads the design, afresh at each call. With vel_utst_lite on it sets up
    // only the threads and the profiler.
    static void env_init();

    // Closes the profiler's bins. The design stays.
    static void env_finalize();
};

// True for good once an env_init has read a design.
VEL_API bool vel_is_in_unit_test_mode();
