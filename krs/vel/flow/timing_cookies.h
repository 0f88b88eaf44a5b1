// The checksums of a call's result, by which two runs are compared from their logs.
#pragma once

#include "vel_interface_sys.h"

// Logs a cookie for each of the seven per-edge vectors, and a final one over those. The scalars take no part.
void compute_and_display_cookie(const VEL_SYS::FLOW_RESULT& result);
