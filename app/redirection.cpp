#include "redirection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace {

// The temporary name of the file that is pending, for a signal handler to remove.
std::atomic<const char*> g_pending_path = nullptr;
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void remove_pending_file_and_stop(int signal)
{
    if (const char* path = g_pending_path.load()) {
        unlink(path);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::runtime_error make_write_error(const std::string& path, const std::string& reason)
{
    return std::runtime_error(path + ": cannot be written: " + reason);
}

void write_file(const std::string& path, const std::string& name, const std::function<void(std::ostream&)>& write)
{
    std::ofstream out(name);
    if (out) {
        write(out);
        out.close();
    }
    if (!out) {
        throw make_write_error(path, std::strerror(errno));
    }
}

// What a new file gets, as the umask leaves it.
mode_t get_new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
}

// What a path names once its links are followed, as a shell's `>` follows them.
struct PLACE {
    std::filesystem::path m_path;        // No link: the file, or where a new one is to go.
    std::optional<struct stat> m_status; // Nothing if there is no file yet.
    std::optional<int> m_descriptor;     // If it names one of this process's open descriptors, as /dev/stdout does.
};

PLACE find_place(const std::string& path)
{
    constexpr int MAX_LINKS = 40; // As many as the kernel follows.
    std::filesystem::path place = path;
    for (int links = 0;; ++links) {
        std::error_code error;
        if (std::filesystem::equivalent(place.parent_path(), "/proc/self/fd", error) ||
            std::filesystem::equivalent(place.parent_path(), "/proc/thread-self/fd", error)) {
            const std::string name = place.filename();
            int descriptor = -1;
            std::from_chars(name.data(), name.data() + name.size(), descriptor);
            if (descriptor >= 0 && name == std::to_string(descriptor)) { // The system lists no other, such as "01".
                return {place, {}, descriptor};
            }
        }
        struct stat status {};
        if (lstat(place.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                throw make_write_error(path, std::strerror(errno));
            }
            return {place, {}, {}};
        }
        if (!S_ISLNK(status.st_mode)) {
            return {place, status, {}};
        }
        if (links == MAX_LINKS) {
            throw make_write_error(path, std::strerror(ELOOP));
        }
        place = place.parent_path() / std::filesystem::read_symlink(place);
    }
}

// A file that replaces another keeps that one's mode, and its owner and group where this process may set them, as
// editors keep them. Only the superuser may give a file away, and others only to a group of their own.
void take_attributes(int descriptor, const std::optional<struct stat>& replaced)
{
    if (!replaced) {
        fchmod(descriptor, get_new_file_mode()); // Rather than only its owner's, as mkstemp makes it.
        return;
    }
    std::ignore = fchown(descriptor, replaced->st_uid, -1);
    std::ignore = fchown(descriptor, -1, replaced->st_gid);
    fchmod(descriptor, replaced->st_mode & ALLPERMS);
}

// Whether rename(2) would refuse to put another file in its place: it is mounted on its own, or it is another user's
// in a folder with the sticky bit and the user is not the superuser.
bool cannot_be_replaced(const std::filesystem::path& place, const struct stat& status)
{
    struct statx mount {};
    if (statx(AT_FDCWD, place.c_str(), 0, STATX_BASIC_STATS, &mount) == 0 &&
        (mount.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
        return true;
    }
    struct stat folder {};
    const uid_t user = geteuid();
    return stat(place.parent_path().c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && user != 0 &&
           status.st_uid != user && folder.st_uid != user;
}

} // namespace

PENDING_FILE::PENDING_FILE(const std::string& path) : m_path(path)
{
    const PLACE place = find_place(path);
    m_place = place.m_path;
    m_status = place.m_status;
    if (m_status && S_ISDIR(m_status->st_mode)) {
        throw make_write_error(path, std::strerror(EISDIR));
    }
    // A file that may not be written is not to be replaced either.
    if (m_status && access(m_place.c_str(), W_OK) != 0) {
        throw make_write_error(path, std::strerror(errno));
    }
    if (!m_status) {
        close(make_copy()); // To try the folder now, though the file is made only once the result is ready.
        remove();
    }
}

PENDING_FILE::~PENDING_FILE()
{
    remove();
}

void PENDING_FILE::write(const std::function<void(std::ostream&)>& write)
{
    if (is_device_or_pipe()) {
        write_file(m_path, m_place, write);
        return;
    }
    m_write = write;
    const int descriptor = make_copy();
    if (descriptor < 0) {
        return; // The file may be written, so keep() writes it in place.
    }
    try {
        take_attributes(descriptor, m_status);
        write_to_descriptor(m_path, descriptor, write); // Through this descriptor, since the mode may forbid another.
        close(descriptor);
    } catch (...) {
        close(descriptor);
        remove();
        // Nor does a file that cannot be replaced need room in its folder for a copy.
        if (!m_status || !cannot_be_replaced(m_place, *m_status)) {
            throw;
        }
    }
}

void PENDING_FILE::keep()
{
    if (!m_temporary.empty()) {
        std::error_code error;
        std::filesystem::rename(m_temporary, m_place, error);
        if (!error) {
            g_pending_path = nullptr;
            m_temporary.clear();
            return;
        }
        remove();
    }
    // A file that may be written but not replaced, as one mounted on its own, another user's in a folder with the
    // sticky bit, or one in a folder that may not be written, is written in place as a shell's `>` writes it.
    if (!is_device_or_pipe()) {
        write_file(m_path, m_place, m_write);
    }
}

// The hidden file beside the place, open for writing. Where it cannot be made, throws for a new file, and is -1 for
// one that exists and so may be written in place.
int PENDING_FILE::make_copy()
{
    // Cut short, or a name of the longest would leave no room for the rest.
    const std::string name = m_place.filename().string().substr(0, NAME_MAX - 8);
    m_temporary = (m_place.parent_path() / std::string(".").append(name).append(".XXXXXX")).string();

    // Before the file exists, so that no signal can leave it behind.
    g_pending_path = m_temporary.c_str();
    const int descriptor = mkstemp(m_temporary.data());
    if (descriptor < 0) {
        g_pending_path = nullptr;
        m_temporary.clear();
        if (!m_status) {
            // What cannot be written is the folder, where the new file was to go.
            throw make_write_error(m_place.parent_path(), std::strerror(errno));
        }
    }
    return descriptor;
}

void PENDING_FILE::remove() noexcept
{
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        g_pending_path = nullptr;
        m_temporary.clear();
    }
}

std::optional<int> find_named_descriptor(const std::string& path)
{
    const std::optional<int> descriptor = find_place(path).m_descriptor;
    if (descriptor) {
        const int flags = fcntl(*descriptor, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            throw make_write_error(path, std::strerror(flags < 0 ? errno : EBADF)); // As a write to it would fail.
        }
    }
    return descriptor;
}

void write_to_descriptor(const std::string& path, int descriptor, const std::function<void(std::ostream&)>& write)
{
    const int copy = dup(descriptor);
    if (copy < 0) {
        throw make_write_error(path, std::strerror(errno));
    }
    __gnu_cxx::stdio_filebuf<char> buffer(copy, std::ios::out); // Which closes the copy.
    std::ostream out(&buffer);
    write(out);
    if (!out.flush()) {
        throw make_write_error(path, std::strerror(errno));
    }
}

void remove_pending_file_on_signals()
{
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        // An ignored signal stays ignored, as under nohup or in the background of a script.
        if (std::signal(signal, remove_pending_file_and_stop) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
}
