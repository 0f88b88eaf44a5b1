// The stand-in compiler's facade, its options and its one device family.
#pragma once

#include "vel_host/dev_family.h"
#include "vel_host/host_api.h"
#include "vel_host/zcu_facade.h"

#include <map>

class HDB_CAP_INST {
public:
    std::map<HDB_OPTION_ID, int> m_options; // An option that is not here is absent.
};

// The compiler has one facade, so it serves as its own finder.
class HOST_API ZCU_STAND_IN_FACADE : public ZCU_FACADE, public ZCU_FACADE_UTIL {
public:
    ZCU_FACADE* get_facade() override { return this; }
    HDB_CAP_INST* get_cap_inst() override { return &m_cap_inst; }
    void set_namespace(HDB_NAMESPACE* /*name_space*/, int /*partition*/) override {}

private:
    HDB_CAP_INST m_cap_inst;
};

// The facade, which may be null, is not owned. Returns the one that was installed before; at first there is one without
// options.
HOST_API ZCU_STAND_IN_FACADE* zcu_install_facade(ZCU_STAND_IN_FACADE* facade);

// The family has every trait until one is taken away here.
HOST_API void dev_set_trait(DEV_TRAIT trait, bool is_present);
