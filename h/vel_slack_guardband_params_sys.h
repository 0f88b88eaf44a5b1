// How a host tells the engine what timing margin to demand. It may call the virtual functions by position, so their
// order is fixed.
#pragma once

#include "vel_host/rtm_utility.h"
#include "vel_types_sys.h"

#include <memory>

// With an override in the parameter set, only hold slacks get a fractional guardband: those between different clocks,
// and those for which the utility says so. With a disabled one, nothing does.
class VEL_API VEL_RACAD_GB_OVERRIDE_SYS {
public:
    // The utility must outlive the override.
    static std::unique_ptr<VEL_RACAD_GB_OVERRIDE_SYS> make_instance(bool enabled, const RTM_UTILITY& utility);

    // The interface holds no data, so its copy and its assignment copy nothing. A parameter set owns its override: a
    // second set needs an override of its own, from make_instance.
    VEL_RACAD_GB_OVERRIDE_SYS();
    VEL_RACAD_GB_OVERRIDE_SYS(const VEL_RACAD_GB_OVERRIDE_SYS& other);
    VEL_RACAD_GB_OVERRIDE_SYS& operator=(const VEL_RACAD_GB_OVERRIDE_SYS& other);
    virtual ~VEL_RACAD_GB_OVERRIDE_SYS();

    virtual bool is_enabled() const = 0;
};

// A guardband is a base times a multiplier. The bases start at 0 and the multipliers at 1.
class VEL_API VEL_SLACK_GUARDBAND_PARAMS_SYS {
public:
    // The engine accepts no parameter set that was made otherwise: a call with one is an internal error. It tells them
    // apart by RTTI, so in a host built without RTTI a class of the host's own is a crash instead.
    static std::unique_ptr<VEL_SLACK_GUARDBAND_PARAMS_SYS> make_instance();

    // These copy nothing, as the interface holds no data: `*second = *first` leaves `second` as it was. A second set is
    // another make_instance, with each value set again.
    VEL_SLACK_GUARDBAND_PARAMS_SYS(const VEL_SLACK_GUARDBAND_PARAMS_SYS& other);
    VEL_SLACK_GUARDBAND_PARAMS_SYS& operator=(const VEL_SLACK_GUARDBAND_PARAMS_SYS& other);
    virtual ~VEL_SLACK_GUARDBAND_PARAMS_SYS();

    // The absolute guardband: a delay that is taken off every slack.
    virtual void set_abs_base(STA_SAFE_TIME target, VEL_LPSP_TYPE lpsp, VEL_IO_SUBDOMAIN_TYPE io) = 0;
    virtual void set_abs_mult(VEL_FRACTION target, VEL_CORNER_TYPE corner, VEL_LPSP_TYPE lpsp, VEL_XCLK_TYPE xclk) = 0;

    // The fractional guardband: a share of the time that a path has.
    virtual void set_frac_base(VEL_FRACTION target, VEL_LPSP_TYPE lpsp, VEL_IO_SUBDOMAIN_TYPE io) = 0;
    virtual void set_frac_mult(VEL_FRACTION target, VEL_CORNER_TYPE corner, VEL_LPSP_TYPE lpsp) = 0;

    // How far below 0 a relaxed slack may stay, as a share of the critical path's delay.
    virtual void set_relaxed_guardbanded_slack_relaxation_fractional_target(VEL_FRACTION target) = 0;

    // Null, or an override that make_instance did not make, leaves the set without one; in a host built without RTTI,
    // one of the host's own classes is a crash.
    virtual void set_racad_gb_override(std::unique_ptr<VEL_RACAD_GB_OVERRIDE_SYS> gb_override) = 0;
    virtual const VEL_RACAD_GB_OVERRIDE_SYS* get_racad_gb_override() const = 0;

protected:
    VEL_SLACK_GUARDBAND_PARAMS_SYS();
};
