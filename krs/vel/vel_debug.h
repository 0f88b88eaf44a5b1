// The debug object: with vel_debug_dump on, each call records its intermediate figures here, and writes them to ten
// numbered files. Nothing in them but the time stamps depends on threads, so two runs can be compared with diff.
#pragma once

#include "debug/criticality_tables.h"
#include "debug/domain_maps.h"
#include "debug/slack_tables.h"
#include "debug/subdomain_records.h"
#include "vel_domains.h"

#include <memory>
#include <optional>

// Only one may exist at a time. It is filled in the order of these members.
class VEL_DEBUG {
public:
    VEL_DEBUG();
    VEL_DEBUG(const VEL_DEBUG&) = delete;
    VEL_DEBUG& operator=(const VEL_DEBUG&) = delete;

    // Writes what it can of the files, unless that has been done.
    ~VEL_DEBUG();

    template <VEL_NETLIST_MODE MODE>
    void save_subdomain_debug_records(const VEL_TIMING_RESULTS& timing_results, const VEL_NETLIST<MODE>& netlist)
    {
        auto records = std::make_unique<VEL_SUBDOMAIN_DEBUG_RECORDS>(timing_results.num_subdomains());
        for (const VEL_SUBDOMAIN_ID subdomain : records->ids()) {
            fill_subdomain_debug_record(timing_results.get_subdomain(subdomain), (*records)[subdomain], netlist);
        }
        m_subdomain_debug = std::move(records);
    }

    // Null until the records are saved.
    VEL_SUBDOMAIN_DEBUG_RECORD* get_subdomain_debug_record(VEL_SUBDOMAIN_ID subdomain);

    void generate_subdomain_hashes();
    const VEL_DOMAIN_HASHES* generate_domain_hashes(const VEL_DOMAINS& domains);

    // Null until they are generated.
    const VEL_SUBDOMAIN_HASHES* get_subdomain_hashes() const { return m_subdomain_hashes.get(); }
    const VEL_DOMAIN_HASHES* get_domain_hashes() const { return m_domain_hashes.get(); }

    VEL_DOMAIN_SUBDOMAIN_MAP_DUMP& get_domain_subdomain_maps() { return *m_domain_subdomain_maps; }
    VEL_SLACKS_UNIFORM_DEBUG_DUMP& get_slacks_dump() { return *m_slacks_dump; }
    VEL_SLACK_RATIO_UNIFORM_DEBUG_DUMP& get_slack_ratios_dump() { return *m_slack_ratios_dump; }
    VEL_CRITICALITY_UNIFORM_DEBUG& get_criticality_debug() { return *m_criticality_debug; }

    // Apart from the destructor, so that a failure can reach the caller. Only the first call does anything.
    void write_files();

private:
    // Counts the object as live. Making a second one fails, and leaves the count as it was.
    struct LIVE_MARK {
        LIVE_MARK();
        LIVE_MARK(const LIVE_MARK&) = delete;
        LIVE_MARK& operator=(const LIVE_MARK&) = delete;
        ~LIVE_MARK();
    };

    std::string make_file_name(const char* prefix) const;

    std::unique_ptr<VEL_SUBDOMAIN_DEBUG_RECORDS> m_subdomain_debug;
    std::unique_ptr<VEL_SUBDOMAIN_HASHES> m_subdomain_hashes;
    std::unique_ptr<VEL_DOMAIN_HASHES> m_domain_hashes;
    std::unique_ptr<VEL_DOMAIN_SUBDOMAIN_MAP_DUMP> m_domain_subdomain_maps;
    std::unique_ptr<VEL_SLACKS_UNIFORM_DEBUG_DUMP> m_slacks_dump;
    std::unique_ptr<VEL_SLACK_RATIO_UNIFORM_DEBUG_DUMP> m_slack_ratios_dump;
    std::unique_ptr<VEL_CRITICALITY_UNIFORM_DEBUG> m_criticality_debug;
    unsigned m_call_count;
    std::optional<LIVE_MARK> m_live_mark;
    bool m_are_files_written = false;
};

// The debug object of the running call, or null. It does not change while a phase runs.
VEL_DEBUG* vel_get_current_debug();

// Makes a debug object current if vel_debug_dump is on, which is read once for the whole process. However the call
// ends, so does the object, and the files hold what was recorded until then.
class VEL_DEBUG_SCOPE {
public:
    VEL_DEBUG_SCOPE();
    VEL_DEBUG_SCOPE(const VEL_DEBUG_SCOPE&) = delete;
    VEL_DEBUG_SCOPE& operator=(const VEL_DEBUG_SCOPE&) = delete;
    ~VEL_DEBUG_SCOPE();
};
