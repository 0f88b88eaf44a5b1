// The compiler around a unit test. The stand-in's design is its netlist and constraints and nothing more, so its name
// manager and design root have nothing to keep.
#include "vel_host/zcu_framework.h"

#include "compiler/facade.h"
#include "vel_host/hdb_names.h"
#include "vel_host/zhd_root.h"

namespace {

class STAND_IN_ROOT final : public ZHD_ROOT {
public:
    void close_designs() override {}
    void create_design(const char* /*name*/) override {}
};

// The compiler's facade for as long as it lives, unless another is installed over it.
class FRAMEWORK_FACADE final : public ZCU_STAND_IN_FACADE {
public:
    FRAMEWORK_FACADE() : m_previous(zcu_install_facade(this)) {}

    ~FRAMEWORK_FACADE() override
    {
        if (ZCU_FACADE_UTIL::get_instance() == this) {
            zcu_install_facade(m_previous);
        }
    }

private:
    ZCU_STAND_IN_FACADE* m_previous;
};

} // namespace

ZCU_FRAMEWORK::ZCU_FRAMEWORK(FSTR_EXECUTABLE_ENUM /*executable*/, bool /*is_interactive*/) {}

ZCU_FRAMEWORK::~ZCU_FRAMEWORK() = default;

bool ZCU_FRAMEWORK::create_facade()
{
    m_facade.reset(); // First, or the new one would take it for the one to go back to.
    m_facade = std::make_unique<FRAMEWORK_FACADE>();
    return true;
}

HDB_NAMESPACE* HDB_NAMESPACE::create(const char* name, const char* top_name)
{
    static HDB_NAMESPACE name_space;
    name_space = {name, top_name};
    return &name_space;
}

void HDB_NAME_MGR::init(HDB_NAMESPACE* /*name_space*/) {}

void ZHD_UNIT_TEST::set_unit_test_mode() {}

ZHD_ROOT* ZHD_ROOT::get()
{
    static STAND_IN_ROOT root;
    return &root;
}
