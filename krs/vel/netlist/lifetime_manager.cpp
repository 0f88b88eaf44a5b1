// The reference counts behind VEL_NETLIST_KEEP_ALIVE.
#include "netlist/env_manager.h"
#include "vel_host/os.h"
#include "vel_keep_alive_sys.h"
#include "vel_utils.h"

#include <mutex>

namespace VEL_NETLIST_INTERNAL {

namespace {

class VEL_NETLIST_LIFETIME_MANAGER_IMPL final : public VEL_NETLIST_LIFETIME_MANAGER_BASE {
public:
    std::pair<bool, VEL_NETLIST_MODE> get_keep_alive_state() override
    {
        const std::scoped_lock lock(m_lock);
        m_counts.check();
        return {m_counts.any(), m_counts.speed_ref_count > 0 ? VEL_NETLIST_MODE::SPEED : VEL_NETLIST_MODE::SPACE};
    }

    void acquire(VEL_NETLIST_MODE mode) override
    {
        const std::scoped_lock lock(m_lock);
        ++m_counts.of(mode);
    }

    // Unloads under the lock, so that a keep-alive made meanwhile never finds the environment half gone.
    void release(VEL_NETLIST_MODE mode) override
    {
        const std::scoped_lock lock(m_lock);
        REF_COUNTS counts = m_counts;
        --counts.of(mode);
        counts.check();
        m_counts = counts;

        if (m_counts.any()) {
            return;
        }
        if (m_is_exiting) { // The host's log and profiler may be gone.
            VEL_NETLIST_ENV_MANAGER::discard();
        } else {
            vel_best_effort([] { VEL_LOG("Unloading VEL netlist because Keep Alive object is going out of scope!"); });
            VEL_NETLIST_ENV_MANAGER::unload();
        }
    }

    void clean_up_at_exit()
    {
        const std::scoped_lock lock(m_lock);
        m_is_exiting = true;
        VEL_NETLIST_ENV_MANAGER::discard();
    }

private:
    static constexpr unsigned SPIN_COUNT = 4000;

    struct REF_COUNTS {
        int speed_ref_count = 0;
        int space_ref_count = 0;

        bool any() const { return speed_ref_count > 0 || space_ref_count > 0; }

        int& of(VEL_NETLIST_MODE mode)
        {
            if (mode == VEL_NETLIST_MODE::SPEED) {
                return speed_ref_count;
            }
            VEL_CHECK(mode == VEL_NETLIST_MODE::SPACE);
            return space_ref_count;
        }

        void check() const
        {
            VEL_CHECK(speed_ref_count >= 0);
            VEL_CHECK(space_ref_count >= 0);
        }
    };

    REF_COUNTS m_counts;
    bool m_is_exiting = false;
    OS_CRITICAL_SECTION m_lock{SPIN_COUNT};
};

// The manager is never destroyed: a host that loads the engine late may have a keep-alive in a global that goes later.
struct LIFETIME {
    VEL_NETLIST_LIFETIME_MANAGER_IMPL* m_manager = new VEL_NETLIST_LIFETIME_MANAGER_IMPL;

    ~LIFETIME() { m_manager->clean_up_at_exit(); }
};

// At exit it outlasts a debug session that is still open, but not the memory initializer.
[[gnu::init_priority(102)]] const LIFETIME g_lifetime;

} // namespace

using BASE = VEL_NETLIST_LIFETIME_MANAGER_BASE;

BASE* const BASE::s_inst = g_lifetime.m_manager;

BASE& BASE::get_inst()
{
    return *s_inst;
}

// Out of line, so that the library exports them.
BASE::VEL_NETLIST_LIFETIME_MANAGER_BASE() noexcept = default;
BASE::VEL_NETLIST_LIFETIME_MANAGER_BASE(const BASE&) = default;
BASE& BASE::operator=(const BASE&) = default;
VEL_NETLIST_LIFETIME_MANAGER_BASE::~VEL_NETLIST_LIFETIME_MANAGER_BASE() = default;

} // namespace VEL_NETLIST_INTERNAL
