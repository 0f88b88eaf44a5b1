// What the host knows of the machine, and how much of it the worker pool may use.
#pragma once

#include "host_api.h"

struct HOST_API GEN_MACHINE_INFO {
    // Returns whether it could tell.
    static bool get_core_cpu_count(int& count);
};

struct HOST_API PUT_PROCESSOR_MANAGER {
    // From now on parallel work runs on at most the smaller number of threads, the calling one included.
    static void initialize(int num_processors, int max_processors);
};
