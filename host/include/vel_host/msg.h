// The host's messages: internal errors and debug output.
#pragma once

#include "host_api.h"

#include <cstdarg>

struct HOST_API MSG_INTERNAL_ERROR {
    // Never returns, and may be called on several workers at once. It should throw, _exit or abort: oneTBB crashes if a
    // worker calls exit().
    [[noreturn]] static void report(const char* text, const char* module, const char* file, int line);
};

using MSG_D_LEVEL = int;

// Returns whether the message went anywhere.
HOST_API bool msg_local_vdebug(const char* module, MSG_D_LEVEL level, const char* format, std::va_list arguments)
    __attribute__((format(printf, 3, 0)));
