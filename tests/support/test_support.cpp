/*
 * Runs a test's work under conditions that it sets up first and undoes afterwards, such as a pool
 * size, configuration variables or a temporary current folder. Errors from the work reach the
 * caller after the cleanup, except internal errors, which internal_error_of turns into text.
 */
#include "support/test_support.h"

#include "base/configuration.h"
#include "base/machine.h"
#include "vel_host/gen_machine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>

namespace {

std::string with_numbers_as_hashes(const std::string& name)
{
    std::string pattern;
    for (const char letter : name) {
        // A run of digits becomes one '#': "dump_012_r7" gives "dump_#_r#".
        if (std::isdigit(letter) == 0) {
            pattern += letter;
        } else if (!pattern.ends_with('#')) {
            pattern += '#';
        }
    }
    return pattern;
}

} // namespace

std::string internal_error_of(const std::function<void()>& work)
{
    try {
        work();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& error) {
        return error.what();
    }
    return "no internal error";
}

void on_threads(int count, const std::function<void()>& work)
{
    // The destructor resets the pool even if the work throws, to the machine's core count rather
    // than to its earlier size.
    struct BACK_TO_ALL_CORES {
        ~BACK_TO_ALL_CORES()
        {
            int cores = 1;
            GEN_MACHINE_INFO::get_core_cpu_count(cores);
            PUT_PROCESSOR_MANAGER::initialize(cores, cores);
        }
    } const guard;
    PUT_PROCESSOR_MANAGER::initialize(count, count);
    put_run_on_processors(work);
}

void with_config(const std::vector<std::pair<std::string, int>>& variables, const std::function<void()>& work)
{
    for (const auto& [name, value] : variables) {
        cfg_set(name, value);
    }
    std::future<void> done = std::async(std::launch::async, work);
    // `wait` does not rethrow, so the variables are reset even if the work failed; `get` then
    // passes the error on.
    done.wait();
    cfg_reset_all();
    done.get();
}

void on_plain_threads(int count, const std::function<void(int)>& work)
{
    std::latch all_started(count);
    std::vector<std::future<void>> threads;
    threads.reserve(count);
    for (int i = 0; i < count; ++i) {
        // A deferred call would start only at `get` and, with a count above 1, wait at the latch
        // for threads that never come. `i` is copied because the loop changes it.
        threads.push_back(std::async(std::launch::async, [&, i] {
            all_started.arrive_and_wait();
            work(i);
        }));
    }
    for (std::future<void>& thread : threads) {
        thread.get();
    }
}

SCRATCH_FOLDER::SCRATCH_FOLDER()
{
    std::string name = std::filesystem::temp_directory_path() / "vel_test_XXXXXX";
    // mkdtemp fills in the X's in place, so `name` is the real path afterwards.
    if (!mkdtemp(name.data())) {
        throw std::runtime_error("Cannot make " + name);
    }
    m_path = name;
    std::filesystem::current_path(m_path);
}

SCRATCH_FOLDER::~SCRATCH_FOLDER()
{
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> SCRATCH_FOLDER::file_names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        names.push_back(entry.path().filename());
    }
    std::ranges::sort(names);
    return names;
}

std::string SCRATCH_FOLDER::read(const std::string& pattern) const
{
    std::vector<std::string> names = file_names();
    // Either the exact name or the name with all its numbers as '#' has to match: "a1_#" does not
    // find "a1_2", which becomes "a#_#".
    std::erase_if(names, [&](const auto& name) { return name != pattern && with_numbers_as_hashes(name) != pattern; });
    if (names.size() != 1) {
        return std::to_string(names.size()) + " files match " + pattern;
    }
    std::ifstream file(m_path / names.front());
    return {std::istreambuf_iterator<char>(file), {}};
}

void SCRATCH_FOLDER::write(const std::string& name, const std::string& text) const
{
    std::ofstream(m_path / name) << text;
}
