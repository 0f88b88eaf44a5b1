// The engine's consistency checks. They stay on in every build, and a failed one is an internal error of the host's.
#pragma once

#include "vel_host/msg.h"

#include <cstddef>
#include <iterator>
#include <stdexcept>

#define VEL_API __attribute__((visibility("default")))

#define KOVREL_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), true)

#define VEL_FAIL(text) vel_report_internal_error(text, __FILE__, __LINE__)
#define VEL_CHECK_MSG(condition, text) (KOVREL_LIKELY(condition) ? void() : VEL_FAIL(text))

// The condition's spelling is the error's text, which users search their logs for: keep it as it is.
#define VEL_CHECK(condition) VEL_CHECK_MSG(condition, #condition)

inline constexpr const char* VEL_MODULE_NAME = "VEL";

[[noreturn, gnu::cold, gnu::noinline]] inline void vel_report_internal_error(const char* text, const char* file,
                                                                             int line)
{
    MSG_INTERNAL_ERROR::report(text, VEL_MODULE_NAME, file, line);
}

[[noreturn, gnu::cold, gnu::noinline]] inline void vel_throw_out_of_range(const char* text)
{
    throw std::out_of_range(text);
}

// Checked access to a vector or an array, worded alike under every standard library.
template <class CONTAINER>
decltype(auto) vel_at(CONTAINER& container, std::size_t index)
{
    if (index >= std::size(container)) [[unlikely]] {
        constexpr bool is_vector = requires { container.capacity(); };
        vel_throw_out_of_range(is_vector ? "invalid vector subscript" : "invalid array<T, N> subscript");
    }
    return container[index];
}
