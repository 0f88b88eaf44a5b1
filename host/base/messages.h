// Where the stand-in host's messages go: internal errors are thrown, and debug messages are given to a sink.
#pragma once

#include "vel_host/host_api.h"

#include <functional>
#include <stdexcept>
#include <string>

// what() is the text alone.
class HOST_API MSG_INTERNAL_ERROR_EXCEPTION : public std::runtime_error {
public:
    MSG_INTERNAL_ERROR_EXCEPTION(const char* text, const char* module, const char* file, int line)
        : std::runtime_error(text), m_module(module), m_file(file), m_line(line)
    {}

    std::string m_module;
    std::string m_file;
    int m_line;
};

using MSG_DEBUG_SINK = std::function<void(const std::string& text)>;

// Receives the debug messages while it lives, one at a time whichever threads send them. Without a sink they are
// dropped before they are formatted.
class HOST_API MSG_SCOPED_DEBUG_SINK {
public:
    explicit MSG_SCOPED_DEBUG_SINK(MSG_DEBUG_SINK sink);
    MSG_SCOPED_DEBUG_SINK(const MSG_SCOPED_DEBUG_SINK&) = delete;
    MSG_SCOPED_DEBUG_SINK& operator=(const MSG_SCOPED_DEBUG_SINK&) = delete;
    ~MSG_SCOPED_DEBUG_SINK();

private:
    MSG_DEBUG_SINK m_sink;
    const MSG_DEBUG_SINK* m_outer;
};

// Sends a finished text to the sink, and returns whether there is one.
HOST_API bool msg_debug(const std::string& text);
