#include "compiler/facade.h"

#include <set>
#include <utility>

namespace {

ZCU_STAND_IN_FACADE g_plain_facade;
ZCU_STAND_IN_FACADE* g_facade = &g_plain_facade;
std::set<DEV_TRAIT> g_missing_traits;

} // namespace

ZCU_STAND_IN_FACADE* zcu_install_facade(ZCU_STAND_IN_FACADE* facade)
{
    return std::exchange(g_facade, facade);
}

ZCU_FACADE_UTIL* ZCU_FACADE_UTIL::get_instance()
{
    return g_facade;
}

template <int TYPE, int SUBTYPE>
std::optional<HDB_DERIVED_OPTION<TYPE, SUBTYPE>>
HDB_DERIVED_OPTION<TYPE, SUBTYPE>::get_single_option(const HDB_CAP_INST* cap_inst, HDB_OPTION_ID id,
                                                     bool /*with_default*/)
{
    const auto found = cap_inst->m_options.find(id);
    if (found == cap_inst->m_options.end()) {
        return std::nullopt;
    }
    return HDB_DERIVED_OPTION(found->second);
}

template class HDB_DERIVED_OPTION<6, 0>;

void dev_set_trait(DEV_TRAIT trait, bool is_present)
{
    if (is_present) {
        g_missing_traits.erase(trait);
    } else {
        g_missing_traits.insert(trait);
    }
}

bool DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_ENUM /*family*/, DEV_TRAIT trait) const
{
    return !g_missing_traits.contains(trait);
}
