// How vel_run shows a result.
#pragma once

#include "vel_host/tdb_netlist.h"
#include "vel_interface_sys.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

void print_scalars(std::ostream& out, const VEL_SYS::FLOW_RESULT& result);

// The first call's time, and the median of the others'.
void print_flow_seconds(std::ostream& out, std::vector<double> seconds);

// The result's keep-alive must still exist.
void print_edge_table(std::ostream& out, const TDB_NETLIST& netlist, const VEL_SYS::FLOW_RESULT& result);

// The open descriptor of this process that a path names, as /dev/stdout and /dev/fd/N do, if it names one. Throws
// std::runtime_error if its links cannot be followed, or if the descriptor that it names is not open.
std::optional<int> find_named_descriptor(const std::string& path);

// Writes to an open descriptor as it stands: at its offset, or at its end if it appends. Throws std::runtime_error if
// it cannot.
void write_to_descriptor(const std::string& path, int descriptor, const std::function<void(std::ostream&)>& write);

// A file that is written whole beside its place, and takes that place only when it is kept, so that the place holds
// either what it held before or all of the new file. Links are followed as a shell's `>` follows them, to a file that
// may not exist yet; a file that is replaced keeps its mode, owner and group, as far as they may be set. A file that
// may be written but not replaced is written in place once it is kept. A device or a pipe is written in place at once,
// and a path that names an open descriptor is for find_named_descriptor. One such file exists at a time.
class PENDING_FILE {
public:
    // Throws std::runtime_error, and leaves nothing behind, if the file cannot be written. keep() may call `write`
    // again, so what it writes must last until then.
    PENDING_FILE(const std::string& path, const std::function<void(std::ostream&)>& write);
    PENDING_FILE(const PENDING_FILE&) = delete;
    PENDING_FILE& operator=(const PENDING_FILE&) = delete;
    // Removes the file unless it was kept.
    ~PENDING_FILE();

    // Throws std::runtime_error if the file cannot be written in place, which may leave part of it there.
    void keep();

private:
    void remove() noexcept;

    std::string m_path;
    std::string m_place;
    std::string m_temporary; // Empty once there is nothing to remove.
    std::function<void(std::ostream&)> m_write;
};

// Lets SIGHUP, SIGINT and SIGTERM remove a file that is pending before they end the process as they would have.
void remove_pending_file_on_signals();
