/*
 * Adapts the host's messages, machine data, file paths and compile options to the forms the engine
 * uses. The functions keep no state apart from a core count cached in each thread. Failed Boost
 * assertions are also led from here into the engine's internal error report.
 */
#include "vel_utils.h"

#include "vel_host/fio.h"
#include "vel_host/gen_machine.h"
#include "vel_parallel_sys.h"

#include <boost/assert.hpp>

#include <algorithm>
#include <cstdarg>

namespace {

std::size_t get_core_count()
{
    constexpr int ASSUMED_CORE_COUNT = 32;
    int count = -1;
    // A failed query or a count below 1 gives the assumed count, so compute_grain_size cannot
    // divide by zero.
    return GEN_MACHINE_INFO::get_core_cpu_count(count) && count >= 1 ? count : ASSUMED_CORE_COUNT;
}

} // namespace

void vel_debug_printf(MSG_D_LEVEL level, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    // Each va_start needs its va_end, also when the message call throws.
    try {
        msg_local_vdebug(VEL_MODULE_NAME, level, format, arguments);
    } catch (...) {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
}

std::ostringstream vel_make_text_stream()
{
    std::ostringstream text;
    text.exceptions(std::ios::badbit);
    return text;
}

std::size_t compute_grain_size(std::size_t n)
{
    static thread_local const std::size_t cores = get_core_count();
    // Rounds up, so that there are no more pieces than cores: 100 items on 32 cores give 131 / 32
    // = 4, unless VEL_LIGHT_GRAIN is larger.
    return std::max(VEL_LIGHT_GRAIN, (n + cores - 1) / cores);
}

template <class STREAM>
void VEL_FILE_STREAM<STREAM>::open(const char* path)
{
    if (!this->is_open()) {
        STREAM::open(fio_get_unc_full_path(path));
    }
}

// The body of open is in this file, so a further stream type needs its own line here to link.
template class VEL_FILE_STREAM<std::ofstream>;
template class VEL_FILE_STREAM<std::ifstream>;

std::optional<int> vel_get_compile_option(HDB_OPTION_ID id)
{
    ZCU_FACADE_UTIL* zcu_util = ZCU_FACADE_UTIL::get_instance();
    VEL_CHECK(zcu_util);
    ZCU_FACADE* facade = zcu_util->get_facade();
    VEL_CHECK(facade);
    const HDB_CAP_INST* cap_inst = facade->get_cap_inst();
    VEL_CHECK(cap_inst);

    const std::optional option = HDB_ENUM_OPTION::get_single_option(cap_inst, id, true);
    if (!option) {
        return std::nullopt;
    }
    // The value is read as a signed 16-bit number: 65535 comes back as -1.
    return static_cast<std::int16_t>(option->get_value());
}

// The checks inside the Boost headers come here, because the engine is compiled with BOOST_ENABLE_ASSERT_HANDLER.
void boost::assertion_failed(const char* expr, const char* /*function*/, const char* file, long line)
{
    vel_report_internal_error(expr, file, static_cast<int>(line));
}

void boost::assertion_failed_msg(const char* expr, const char* /*msg*/, const char* function, const char* file,
                                 long line)
{
    assertion_failed(expr, function, file, line);
}
