/*
 * Manages the one debug object a process may have at a time, and sees that its files are written
 * once, whether the call ends or the process exits first. VEL_DEBUG_SCOPE creates and deletes the
 * object, and phases reach it through vel_get_current_debug. The steps build on each other:
 * subdomain records, then subdomain hashes, then domain hashes.
 */
#include "vel_debug.h"

#include "debug/hashes.h"

#include <atomic>
#include <exception>

namespace {

// Raised even by a construction that then fails, so that attempt uses up its number.
std::atomic<unsigned> g_vel_debug_ctor_count;
std::atomic<int> g_vel_debug_live_count;
VEL_DEBUG* g_current_vel_debug = nullptr; // Owned by the open VEL_DEBUG_SCOPE.

// A process that exits during a call gets the files, but the object stays for the threads that still use it.
const struct WRITE_FILES_AT_EXIT {
    ~WRITE_FILES_AT_EXIT()
    {
        if (g_current_vel_debug) {
            vel_best_effort([] { g_current_vel_debug->write_files(); });
        }
    }
} g_write_files_at_exit;

} // namespace

VEL_DEBUG::LIVE_MARK::LIVE_MARK()
{
    int prev = 0;
    // Goes from 0 to 1 or not at all. A second object finds 1 in `prev` and fails the check; as
    // its mark was never fully constructed, no destructor runs to lower the first object's count.
    g_vel_debug_live_count.compare_exchange_strong(prev, 1);
    VEL_CHECK(prev == 0);
}

VEL_DEBUG::LIVE_MARK::~LIVE_MARK()
{
    --g_vel_debug_live_count;
}

VEL_DEBUG::VEL_DEBUG() : m_call_count(g_vel_debug_ctor_count++)
{
    VEL_PROFILE("VEL_DEBUG ctor", VEL_PHASE);
    // Taken before the dumps are made. If one of them throws, the optional is destroyed with the
    // other members and the count returns to 0.
    m_live_mark.emplace();
    VEL_LOG("VEL_DEBUG ctor call count: %u", m_call_count);
    m_domain_subdomain_maps = std::make_unique<VEL_DOMAIN_SUBDOMAIN_MAP_DUMP>(
        make_file_name("vel_subdomain_to_domain_"), make_file_name("vel_domain_to_subdomain_"));
    m_slacks_dump = std::make_unique<VEL_SLACKS_UNIFORM_DEBUG_DUMP>(make_file_name("vel_slacks_"));
    m_slack_ratios_dump = std::make_unique<VEL_SLACK_RATIO_UNIFORM_DEBUG_DUMP>(make_file_name("vel_slack_ratios_"));
    m_criticality_debug = std::make_unique<VEL_CRITICALITY_UNIFORM_DEBUG>(make_file_name("vel_crit_"));
}

VEL_DEBUG::~VEL_DEBUG()
{
    vel_best_effort([&] { write_files(); });
}

VEL_SUBDOMAIN_DEBUG_RECORD* VEL_DEBUG::get_subdomain_debug_record(VEL_SUBDOMAIN_ID subdomain)
{
    return m_subdomain_debug ? &m_subdomain_debug->at(subdomain) : nullptr;
}

void VEL_DEBUG::generate_subdomain_hashes()
{
    VEL_CHECK_MSG(!m_subdomain_hashes, "Subdomain hashes are to be generated once per debug session.");
    VEL_CHECK(m_subdomain_debug);
    m_subdomain_hashes = std::make_unique<VEL_SUBDOMAIN_HASHES>(m_subdomain_debug->size());
    // Both tables have the same size and are walked in the same order, so each hash lands at the
    // id of its record.
    std::ranges::transform(*m_subdomain_debug, m_subdomain_hashes->begin(), compute_subdomain_hash);
}

const VEL_DOMAIN_HASHES* VEL_DEBUG::generate_domain_hashes(const VEL_DOMAINS& domains)
{
    VEL_CHECK(m_subdomain_hashes);
    // The object keeps ownership. Another call replaces the table and leaves pointers to the old
    // one dangling.
    m_domain_hashes = domains.generate_domain_hash_vec(m_subdomain_hashes.get());
    return m_domain_hashes.get();
}

void VEL_DEBUG::write_files()
{
    // Set before anything is written, so a failed attempt is not repeated by the destructor or at
    // exit.
    if (std::exchange(m_are_files_written, true)) {
        return;
    }

    // One file's failure does not cost the others.
    std::exception_ptr first_failure;
    const auto attempt = [&](const auto& write) {
        try {
            write();
        } catch (...) {
            first_failure = first_failure ? first_failure : std::current_exception();
        }
    };
    attempt([&] {
        VEL_PROFILE("VEL_DEBUG dtor", VEL_PHASE);
        // The inner attempts let the domain hashes be written even if the log line or the
        // subdomains fail. The outer one catches a failure of the last step.
        attempt([&] { VEL_LOG("VEL_DEBUG dtor call count: %u", m_call_count); });
        attempt([&] { write_subdomains_dump(make_file_name("vel_subdomains_"), m_subdomain_debug.get()); });
        write_domain_hashes_dump(make_file_name("vel_domain_hashes_"), m_domain_hashes.get());
    });
    attempt([&] { m_criticality_debug->dump(); });
    attempt([&] { m_slack_ratios_dump->dump(); });
    attempt([&] { m_slacks_dump->dump(); });
    attempt([&] { m_domain_subdomain_maps->dump(); });
    if (first_failure) {
        std::rethrow_exception(first_failure);
    }
}

std::string VEL_DEBUG::make_file_name(const char* prefix) const
{
    return prefix + std::to_string(m_call_count) + ".dump";
}

VEL_DEBUG* vel_get_current_debug()
{
    return g_current_vel_debug;
}

VEL_DEBUG_SCOPE::VEL_DEBUG_SCOPE()
{
    static const bool is_on = cfg_is_on("vel_debug_dump", false);
    if (is_on) {
        VEL_CHECK_MSG(!g_current_vel_debug, "You forgot to destroy a previous VEL_DEBUG object somewhere");
        g_current_vel_debug = new VEL_DEBUG;
    }
}

VEL_DEBUG_SCOPE::~VEL_DEBUG_SCOPE()
{
    // The pointer is cleared before the destructor runs, so nobody can fetch the object while it
    // writes its files and goes away. With the switch off it is null, and deleting null does
    // nothing.
    delete std::exchange(g_current_vel_debug, nullptr);
}
