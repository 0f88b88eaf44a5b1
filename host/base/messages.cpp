#include "base/messages.h"

#include "vel_host/msg.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_sink_mutex;
std::atomic<const MSG_DEBUG_SINK*> g_sink;

} // namespace

void MSG_INTERNAL_ERROR::report(const char* text, const char* module, const char* file, int line)
{
    throw MSG_INTERNAL_ERROR_EXCEPTION(text, module, file, line);
}

MSG_SCOPED_DEBUG_SINK::MSG_SCOPED_DEBUG_SINK(MSG_DEBUG_SINK sink)
    : m_sink(std::move(sink)), m_outer(g_sink.exchange(&m_sink))
{}

MSG_SCOPED_DEBUG_SINK::~MSG_SCOPED_DEBUG_SINK()
{
    const std::scoped_lock lock(g_sink_mutex);
    g_sink = m_outer;
}

bool msg_debug(const std::string& text)
{
    const std::scoped_lock lock(g_sink_mutex);
    const MSG_DEBUG_SINK* sink = g_sink;
    if (sink) {
        (*sink)(text);
    }
    return sink != nullptr;
}

bool msg_local_vdebug(const char* /*module*/, MSG_D_LEVEL /*level*/, const char* format, std::va_list arguments)
{
    if (!g_sink) {
        return false;
    }
    std::va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);

    std::string text(std::max(length, 0), '\0');
    return std::vsnprintf(text.data(), text.size() + 1, format, arguments) >= 0 && msg_debug(text);
}
