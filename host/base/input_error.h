// How the stand-in host refuses an input: as the user's mistake, which an internal error never is.
#pragma once

#include "vel_host/host_api.h"

#include <stdexcept>
#include <string>
#include <string_view>

// what() reads "FILE:LINE: what is wrong". Line 0 blames the file as a whole, and is left out.
class HOST_API MSG_INPUT_ERROR : public std::runtime_error {
public:
    MSG_INPUT_ERROR(const std::string& file, int line, const std::string& text)
        : std::runtime_error((line > 0 ? file + ':' + std::to_string(line) : file) + ": " + text)
    {}
};

inline std::string msg_quote(std::string_view offender)
{
    return std::string(1, '"').append(offender).append(1, '"');
}
