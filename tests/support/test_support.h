// What all tests share: catching internal errors and log lines, choosing threads, and a folder for dump files.
#pragma once

#include "base/messages.h"
#include "vel_types_sys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The text of the internal error that `work` ends in, or "no internal error".
std::string internal_error_of(const std::function<void()>& work);

#define EXPECT_INTERNAL_ERROR(expression, text) EXPECT_THAT(internal_error_of([&] { (void)(expression); }), text)

// Runs `work` with a worker pool of exactly that many threads, however many cores there are.
void on_threads(int count, const std::function<void()>& work);

// Runs `work` on a thread that has not cached any configuration variable yet, with these set.
void with_config(const std::vector<std::pair<std::string, int>>& variables, const std::function<void()>& work);

// Runs `work(0)` to `work(count - 1)` at once on plain threads, whose ordering the thread sanitizer can follow.
void on_plain_threads(int count, const std::function<void(int)>& work);

// The debug messages sent while it lives.
class CAPTURED_LOG {
public:
    const std::vector<std::string>& lines() const { return m_lines; }
    std::vector<std::string> take() { return std::exchange(m_lines, {}); }

private:
    std::vector<std::string> m_lines;
    MSG_SCOPED_DEBUG_SINK m_sink{[this](const std::string& line) { m_lines.push_back(line); }};
};

// An empty folder that is the current one while it lives.
class SCRATCH_FOLDER {
public:
    SCRATCH_FOLDER();
    SCRATCH_FOLDER(const SCRATCH_FOLDER&) = delete;
    SCRATCH_FOLDER& operator=(const SCRATCH_FOLDER&) = delete;
    ~SCRATCH_FOLDER();

    const std::filesystem::path& path() const { return m_path; }

    // Sorted.
    std::vector<std::string> file_names() const;

    // The one file whose name matches, where '#' stands for a number.
    std::string read(const std::string& pattern) const;
    void write(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path m_previous = std::filesystem::current_path();
    std::filesystem::path m_path;
};

inline void PrintTo(STA_SAFE_TIME time, std::ostream* out)
{
    *out << (time.is_set() ? std::to_string(time.value()) : "unset");
}

template <class TAG, class INT>
void PrintTo(VEL_STRONG_ID<TAG, INT> id, std::ostream* out)
{
    *out << id.to_string();
}
