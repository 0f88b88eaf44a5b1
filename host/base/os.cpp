// The services that depend on the operating system, for Linux.
#include "vel_host/os.h"

#include "vel_host/fio.h"
#include "vel_host/mem.h"

#include <malloc.h>
#include <unistd.h>

#include <string>

void OS_CRITICAL_SECTION::lock()
{
    for (unsigned spin = 0; spin < m_spin_count; ++spin) {
        if (m_mutex.try_lock()) {
            return;
        }
    }
    m_mutex.lock();
}

unsigned os_get_executable_path(char* buffer, unsigned size)
{
    const ssize_t length = readlink("/proc/self/exe", buffer, size);
    return length < 0 ? 0 : static_cast<unsigned>(length);
}

std::filesystem::path fio_get_unc_full_path(const char* path)
{
    std::filesystem::path full = path;
    const std::string name = full.filename();
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        full.replace_filename(name.substr(1, name.size() - 2));
    }
    // Without a current folder there is no full form, and it is for the opening of the file to fail.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return folder / full;
}

// The host frees each result before it asks for the next. Left to itself the allocator would hand those pages back to
// the system every time, and the next call would fault them in again.
MEM_INITIALIZER::MEM_INITIALIZER(const char* /*module*/) noexcept
{
    constexpr int MEGABYTE = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, 16 * MEGABYTE);
    mallopt(M_TRIM_THRESHOLD, 128 * MEGABYTE);
}
