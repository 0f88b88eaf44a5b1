// How vel_run writes an output file: where a shell's `>` would write it, and, where the file may be replaced, whole or
// not at all.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

// The open descriptor of this process that a path names, as /dev/stdout and /dev/fd/N do, if it names one. Throws
// std::runtime_error if its links cannot be followed, or if the descriptor that it names is not open for writing.
std::optional<int> find_named_descriptor(const std::string& path);

// Writes to an open descriptor as it stands: at its offset, or at its end if it appends. Throws std::runtime_error if
// it cannot.
void write_to_descriptor(const std::string& path, int descriptor, const std::function<void(std::ostream&)>& write);

// A file that is written whole beside its place, and takes that place only when it is kept, so that the place holds
// either what it held before or all of the new file. Symbolic links are followed as a shell's `>` follows them, to a
// file that may not exist yet; a file that is replaced keeps its mode, owner and group, as far as they may be set, and
// its other names, if it has any, keep what it held. A file that may be written but not replaced is written in place
// once it is kept. A device or a pipe has no place to keep, and is written as it stands. A path that names an open
// descriptor is for find_named_descriptor. One such file exists at a time.
class PENDING_FILE {
public:
    // Before anything runs, as a shell opens a redirection before the command. Throws std::runtime_error, and leaves
    // nothing behind, if the file cannot be written, as far as that can be told before it is.
    explicit PENDING_FILE(const std::string& path);
    PENDING_FILE(const PENDING_FILE&) = delete;
    PENDING_FILE& operator=(const PENDING_FILE&) = delete;
    // Removes the file unless it was kept.
    ~PENDING_FILE();

    // Which is to be written only once the result is out, as a descriptor is.
    bool is_device_or_pipe() const { return m_status && !S_ISREG(m_status->st_mode); }

    // Writes the file beside its place, or nothing yet where keep() is to write it in place; a device or a pipe it
    // writes at once. Throws std::runtime_error if it cannot, and then leaves nothing behind but what was written of
    // a device or a pipe. What `write` writes must last until keep().
    void write(const std::function<void(std::ostream&)>& write);

    // Throws std::runtime_error if the file cannot be written in place, which may leave part of it there.
    void keep();

private:
    int make_copy();
    void remove() noexcept;

    std::string m_path;
    std::filesystem::path m_place;
    std::optional<struct stat> m_status; // Nothing if there is no file yet.
    std::string m_temporary;             // Empty once there is nothing to remove.
    std::function<void(std::ostream&)> m_write;
};

// Lets SIGHUP, SIGINT, SIGQUIT and SIGTERM remove a file that is pending before they end the process as they would
// have.
void remove_pending_file_on_signals();
