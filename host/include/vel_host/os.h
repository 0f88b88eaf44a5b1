// The little that the engine needs of the operating system.
#pragma once

#include "host_api.h"

#include <mutex>

// A recursive lock that spins for a while before it sleeps.
class HOST_API OS_CRITICAL_SECTION {
public:
    explicit OS_CRITICAL_SECTION(unsigned spin_count) noexcept : m_spin_count(spin_count) {}

    void lock();
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
    unsigned m_spin_count;
};

// Copies the running program's path, without a terminator, and returns its length: 0 on failure, `size` if it was cut.
HOST_API unsigned os_get_executable_path(char* buffer, unsigned size);
