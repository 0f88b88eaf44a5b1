// Running work on exactly the number of threads that the processor manager was given.
#pragma once

#include "vel_host/host_api.h"

#include <functional>

// The limit holds everywhere, but by itself the worker pool never grows beyond the machine's cores. In here it does.
HOST_API void put_run_on_processors(const std::function<void()>& work);
