// The host's judge behind a guardband override.
#pragma once

#include "host_api.h"

class HOST_API RTM_UTILITY {
public:
    virtual ~RTM_UTILITY() = default;

    // Whether hold slacks between these clocks get the fractional guardband; -1 is no clock. Called from many threads.
    virtual bool needs_frac_guardband(int src_clock_id, int dst_clock_id) const = 0;
};
