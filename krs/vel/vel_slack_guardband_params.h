// The engine's side of the guardband parameter set: what margin it demands of a given subdomain or domain.
#pragma once

#include "vel_domains.h"
#include "vel_slack_guardband_params_sys.h"

#include <iosfwd>

// Many threads may query it at once. Skew subdomains and skew domains get no guardband.
class VEL_SLACK_GUARDBAND_PARAMS : public VEL_SLACK_GUARDBAND_PARAMS_SYS {
public:
    // An internal error unless the set comes from make_instance.
    static const VEL_SLACK_GUARDBAND_PARAMS& from(const VEL_SLACK_GUARDBAND_PARAMS_SYS* host_params);

    virtual STA_SAFE_TIME get_abs_guardband(VEL_CORNER_TYPE corner, const VEL_SUBDOMAIN_VIEW& subdomain) const = 0;
    virtual VEL_FRACTION get_frac_guardband(VEL_CORNER_TYPE corner, const VEL_SUBDOMAIN_VIEW& subdomain) const = 0;
    virtual VEL_FRACTION get_domain_frac_guardband(VEL_CORNER_TYPE corner, const DOMAIN& domain) const = 0;
    virtual VEL_FRACTION get_relaxed_guardbanded_slack_relaxation_fractional_target() const = 0;
    virtual void print(std::ostream& out) const = 0;
};
