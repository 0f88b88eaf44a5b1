#include "vel_interface_sys.h"

#include "flow/flow_mgr.h"
#include "vel_utils.h"

VEL_SYS::FLOW_RESULT VEL_SYS::run_flow(const FLOW_OPTIONS& options)
{
    VEL_PROFILE("VEL_SYS::run_flow", VEL_PHASE, VEL_MODULE_NAME);
    return FLOW_MGR().run(options);
}
