// All else that a call may ask of its host, each with the least answer that will do.
#include <vel_host/cfg.h>
#include <vel_host/fio.h>
#include <vel_host/gen_machine.h>
#include <vel_host/gen_profiler.h>
#include <vel_host/mem.h>
#include <vel_host/msg.h>
#include <vel_host/os.h>
#include <vel_host/sta_clocks.h>
#include <vel_host/sta_net_delay.h>
#include <vel_host/tdb_xml.h>
#include <vel_host/tdc_accessories.h>
#include <vel_host/zcu_facade.h>

#include <stdexcept>
#include <thread>

// Answers the engine's requests for compiler, clock and system services, largely with fixed
// values. One object, g_compiler, stands behind both accessor functions and is its own facade, so
// they share its m_cap_inst. Switches fall back on the caller's default, while error reports, the
// CPU count, the lock and the hash table sizes do real work.
class HDB_CAP_INST {};

namespace {

struct COMPILER : TDC_ACCESSORIES, ZCU_FACADE_UTIL, ZCU_FACADE {
    int get_netlist_timestamp() const override { return 0; }
    std::uint64_t get_delay_model() const override { return 0; }
    const STA_SYNCH_CHAIN_FINDER* get_synch_chain_finder() const override { return nullptr; }

    ZCU_FACADE* get_facade() override { return this; }
    // Callers get the address of a real object and not null, though get_single_option() below
    // never looks at it.
    HDB_CAP_INST* get_cap_inst() override { return &m_cap_inst; }
    void set_namespace(HDB_NAMESPACE*, int) override {}

    HDB_CAP_INST m_cap_inst;
} g_compiler;

// A named object with static lifetime, because sta_get_corners() returns a reference that has to
// stay valid after the call.
const ZTL_SMALL_VECTOR<TDB_CORNER*> g_corners;

} // namespace

// The analyser has no corners, clock trees or net-delay constraints.
const ZTL_SMALL_VECTOR<TDB_CORNER*>& sta_get_corners() { return g_corners; }
TDB_CORNER* sta_get_current_tdb_corner() { return nullptr; }
STA_CLOCK_INTERFACE sta_make_clock_interface() { return {}; }
void STA_CLOCK_INTERFACE::prl_iterate_over_clock_targets(const STA_CLOCK_TARGET_CALLBACK&) const {}
STA_TDC_CLOCK_INTERFACE::STA_TDC_CLOCK_INTERFACE() : m_analyser(nullptr) {}
bool STA_TDC_CLOCK_INTERFACE::has_a_clock_thread_safe(const TDB_NODE*, std::vector<int>*) const { return false; }
void sta_iterate_over_clock_arrival_times(const TDB_NODE*, const STA_CLOCK_ARRIVAL_TIME_CALLBACK_INTERFACE&) {}
STA_NET_DELAY_MGR::STA_NET_DELAY_MGR(bool, bool, const ZTL_SMALL_VECTOR<TDB_CORNER*>&) {}

// The compiler has no options, and does nothing around a call.
ZCU_FACADE_UTIL* ZCU_FACADE_UTIL::get_instance() { return &g_compiler; }
TDC_ACCESSORIES* tdc_get_accessories() { return &g_compiler; }
bool DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_ENUM, DEV_TRAIT) const { return false; }
void tdc_run_post_compute_slack_script(TDC_ACCESSORIES*) {}
void tdc_alloc_skew_path_cached_data() {}
void tdc_set_edge_as_skew_edge(int, bool) {}
void tdc_set_skew_data_is_loaded() {}
void tdb_xml_write(const TDB_NETLIST*, const char*, bool, const TDB_XML_WRITER_PARMS&) {}

TDC_RACAD_SCOPED_MANAGER::TDC_RACAD_SCOPED_MANAGER(TDC_DELAY_CORNER, bool, bool was_racad_run, bool, bool)
    : m_was_racad_run(was_racad_run)
{}
TDC_RACAD_SCOPED_MANAGER::~TDC_RACAD_SCOPED_MANAGER() = default;

template <>
std::optional<HDB_ENUM_OPTION> HDB_ENUM_OPTION::get_single_option(const HDB_CAP_INST*, HDB_OPTION_ID, bool)
{
    return std::nullopt;
}

template <VEL_NETLIST_MODE MODE>
void tdc_delay_module_batch_scale_edge_slack(VEL_EDGE_SLACKS&, const VEL_NETLIST<MODE>&,
                                             e_tdc_accessories_analysis_type)
{}
// The template's body is visible in this file alone, so it is instantiated here for both netlist
// types, for callers elsewhere to link against. Slacks stay unscaled.
template HOST_API void tdc_delay_module_batch_scale_edge_slack(VEL_EDGE_SLACKS&, const VEL_SPEED_NETLIST&,
                                                               e_tdc_accessories_analysis_type);
template HOST_API void tdc_delay_module_batch_scale_edge_slack(VEL_EDGE_SLACKS&, const VEL_SPACE_NETLIST&,
                                                               e_tdc_accessories_analysis_type);

// The basic services.
void MSG_INTERNAL_ERROR::report(const char* text, const char*, const char* file, int line)
{
    throw std::logic_error(std::string(file) + ":" + std::to_string(line) + ": " + text);
}

bool GEN_MACHINE_INFO::get_core_cpu_count(int& count)
{
    count = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency() may return 0 where the number is unknown; count is then 0 and the
    // result false.
    return count > 0;
}

bool msg_local_vdebug(const char*, MSG_D_LEVEL, const char*, std::va_list) { return false; }
bool cfg_is_on(const char*, bool default_value) { return default_value; }
GEN_PROFILER::GEN_PROFILER(const char*, const char*, int, const char*) {}
GEN_PROFILER::~GEN_PROFILER() = default;
MEM_INITIALIZER::MEM_INITIALIZER(const char*) noexcept {}
// The path comes back as given: a relative one stays relative, and the disk is not consulted.
std::filesystem::path fio_get_unc_full_path(const char* path) { return path; }
void OS_CRITICAL_SECTION::lock() { m_mutex.lock(); }

// Primes spread the keys better, but the results are the same with any count that is large enough.
unsigned ztl_hash_lite_get_next_prime(unsigned count) { return count | 1; }
// Grows by half and makes the result odd: 10 gives 17, and 100 gives 151. Without the added 1, a
// count of 1 would stay 1 instead of becoming 3.
unsigned ztl_hash_lite_50_percent_increase_size(unsigned count) { return (count + count / 2 + 1) | 1; }
