// How vel_run shows a result.
#pragma once

#include "vel_host/tdb_netlist.h"
#include "vel_interface_sys.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

void print_scalars(std::ostream& out, const VEL_SYS::FLOW_RESULT& result);

// The first call's time, and the median of the others'.
void print_flow_seconds(std::ostream& out, std::vector<double> seconds);

// The result's keep-alive must still exist.
void print_edge_table(std::ostream& out, const TDB_NETLIST& netlist, const VEL_SYS::FLOW_RESULT& result);

// A file that is written whole beside its place, and takes that place only when it is kept, so that the place holds
// either what it held before or all of the new file. A link is followed to the file that it names, and a device or a
// pipe is written in place. One such file exists at a time.
class PENDING_FILE {
public:
    // Throws std::runtime_error, and leaves nothing behind, if the file cannot be written.
    PENDING_FILE(const std::string& path, const std::function<void(std::ostream&)>& write);
    PENDING_FILE(const PENDING_FILE&) = delete;
    PENDING_FILE& operator=(const PENDING_FILE&) = delete;
    // Removes the file unless it was kept.
    ~PENDING_FILE();

    // Throws std::runtime_error, and removes the file, if it cannot take its place.
    void keep();

private:
    void remove() noexcept;

    std::string m_path;
    std::string m_place;
    std::string m_temporary; // Empty once there is nothing to remove.
};

// Lets SIGHUP, SIGINT and SIGTERM remove a file that is pending before they end the process as they would have.
void remove_pending_file_on_signals();
