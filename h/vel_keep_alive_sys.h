// How a host decides how long the engine's cached netlist lives, and in which mode it is built.
#pragma once

#include "vel_types_sys.h"

#include <utility>

namespace VEL_NETLIST_INTERNAL {

// Counts the keep-alives of each mode, and unloads the cache when the last one goes. Any thread may call it.
class VEL_API VEL_NETLIST_LIFETIME_MANAGER_BASE {
public:
    static VEL_NETLIST_LIFETIME_MANAGER_BASE* const s_inst;
    static VEL_NETLIST_LIFETIME_MANAGER_BASE& get_inst();

    VEL_NETLIST_LIFETIME_MANAGER_BASE() noexcept;
    VEL_NETLIST_LIFETIME_MANAGER_BASE(const VEL_NETLIST_LIFETIME_MANAGER_BASE& other);
    VEL_NETLIST_LIFETIME_MANAGER_BASE& operator=(const VEL_NETLIST_LIFETIME_MANAGER_BASE& other);
    virtual ~VEL_NETLIST_LIFETIME_MANAGER_BASE();

    // Whether any keep-alive exists, and the mode of the next call: SPEED if any of them asks for it.
    virtual std::pair<bool, VEL_NETLIST_MODE> get_keep_alive_state() = 0;
    virtual void acquire(VEL_NETLIST_MODE mode) = 0;
    virtual void release(VEL_NETLIST_MODE mode) = 0;
};

} // namespace VEL_NETLIST_INTERNAL

// At least one must outlive each call of VEL_SYS::run_flow, and all must go before the host's netlist changes. One
// may be a global, and go at any point of the process's exit.
class VEL_NETLIST_KEEP_ALIVE {
    using MANAGER = VEL_NETLIST_INTERNAL::VEL_NETLIST_LIFETIME_MANAGER_BASE;

public:
    [[nodiscard]] explicit VEL_NETLIST_KEEP_ALIVE(VEL_NETLIST_MODE mode) : m_mode(mode)
    {
        MANAGER::get_inst().acquire(mode);
    }

    VEL_NETLIST_KEEP_ALIVE(const VEL_NETLIST_KEEP_ALIVE&) = delete;
    VEL_NETLIST_KEEP_ALIVE& operator=(const VEL_NETLIST_KEEP_ALIVE&) = delete;
    ~VEL_NETLIST_KEEP_ALIVE() { MANAGER::get_inst().release(m_mode); }

private:
    VEL_NETLIST_MODE m_mode;
};
