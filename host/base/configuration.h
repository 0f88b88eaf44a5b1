// Setting the stand-in host's configuration variables. All are integers; a switch is on unless it is 0.
#pragma once

#include "vel_host/host_api.h"

#include <string>

HOST_API void cfg_set(const std::string& name, int value);
HOST_API void cfg_reset_all();
