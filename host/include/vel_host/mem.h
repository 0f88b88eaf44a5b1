// The host's memory manager.
#pragma once

#include "host_api.h"

// Each module makes one as it loads, before it allocates anything.
class HOST_API MEM_INITIALIZER {
public:
    explicit MEM_INITIALIZER(const char* module) noexcept;
};
