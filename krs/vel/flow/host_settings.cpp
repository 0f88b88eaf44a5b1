/*
 * Turns the host's compile options, switches and device family into decisions for one call, and
 * opens the host's RACAD scope to match the call's options. The two free functions answer what the
 * flow manager has to know before it runs the phases. The scope object builds its manager first
 * and then checks that the host and the options agree.
 */
#include "flow/host_settings.h"

#include "vel_host/dev_family.h"
#include "vel_slack_guardband_params.h"
#include "vel_utils.h"

namespace {

constexpr int RACAD_NOT_RUN = 0;
constexpr int RACAD_SECOND_MODE = 2;

bool is_metastability_adjustment_disabled()
{
    VEL_RETURN_CACHED_SWITCH("vel_disable_slack_adjustment_for_metastability", false);
}

TDC_DELAY_CORNER to_delay_corner(VEL_CORNER_TYPE corner)
{
    switch (corner) {
    case VEL_CORNER_TYPE::MAX_CORNER:
        return TDC_DELAY_CORNER::MAX;
    case VEL_CORNER_TYPE::MIN_CORNER:
        return TDC_DELAY_CORNER::MIN;
    case VEL_CORNER_TYPE::MAX_COLD_CORNER:
        return TDC_DELAY_CORNER::MAX_COLD;
    default:
        VEL_FAIL("Unknown delay corner");
    }
}

const VEL_RACAD_GB_OVERRIDE_SYS* get_override(const VEL_SYS::FLOW_OPTIONS& options)
{
    return VEL_SLACK_GUARDBAND_PARAMS::from(options.slack_guardband_params).get_racad_gb_override();
}

TDC_RACAD_SCOPED_MANAGER open_racad_manager(const VEL_SYS::FLOW_OPTIONS& options)
{
    const TDC_DELAY_CORNER corner = to_delay_corner(options.corner);
    const VEL_RACAD_GB_OVERRIDE_SYS* gb_override = get_override(options);
    // Mode 0 gives false for both RACAD flags and mode 2 gives true for both, while any other mode
    // counts as run but not as the second mode. An override counts only if it is present and
    // enabled.
    return {corner, options.lpsp == VEL_LPSP_TYPE::SP, options.racad_mode != RACAD_NOT_RUN,
            options.racad_mode == RACAD_SECOND_MODE, gb_override && gb_override->is_enabled()};
}

} // namespace

VEL_HOLD_OPTIMIZATION vel_get_hold_optimization()
{
    const std::optional<int> value = vel_get_compile_option(HDB_OPTION_ID::OPTIMIZE_HOLD_TIMING);
    // An option without a value equals neither constant and so ends up as ON, as does any value
    // other than these two.
    if (value == HDB_VALUE_OFF) {
        return VEL_HOLD_OPTIMIZATION::OFF;
    }
    return value == HDB_VALUE_IO_PATHS ? VEL_HOLD_OPTIMIZATION::IO_PATHS_ONLY : VEL_HOLD_OPTIMIZATION::ON;
}

bool should_adjust_slacks_for_metastability(const TDB_NETLIST* tdb_netlist)
{
    VEL_PROFILE("should_adjust_slacks_for_metastability", VEL_STEP);
    // Both tests come before the netlist is looked at, so a null netlist is an error only if
    // neither has ruled the adjustment out.
    if (is_metastability_adjustment_disabled() ||
        vel_get_compile_option(HDB_OPTION_ID::OPTIMIZE_FOR_METASTABILITY) == HDB_VALUE_OFF) {
        return false;
    }
    VEL_CHECK(tdb_netlist);
    return DEV_FAMILY_MANAGER().test_trait_of(tdb_netlist->get_device_family(), DEV_TRAIT::METASTABILITY_OPTIMIZATION);
}

VEL_RACAD_SCOPE::VEL_RACAD_SCOPE(const VEL_SYS::FLOW_OPTIONS& options) : m_manager(open_racad_manager(options))
{
    // This compares the mere presence of an override, enabled or not, so one that is present but
    // disabled still requires that RACAD was run.
    VEL_CHECK_MSG((get_override(options) != nullptr) == m_manager.was_racad_run(),
                  "Presense of RACAD GB Override should be equal to the fact that RACAD was run");
}
