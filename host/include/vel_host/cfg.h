// The host's configuration variables. Any thread may read them.
#pragma once

#include "host_api.h"

HOST_API bool cfg_is_on(const char* name, bool default_value);
HOST_API int cfg_get_int_value(const char* name, int default_value);
