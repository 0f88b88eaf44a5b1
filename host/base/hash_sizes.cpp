#include "vel_host/ztl.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint64_t LARGEST_32_BIT_PRIME = 4294967291;

bool is_prime(std::uint64_t number)
{
    for (std::uint64_t divisor = 2; divisor * divisor <= number; ++divisor) {
        if (number % divisor == 0) {
            return false;
        }
    }
    return true;
}

unsigned next_prime(std::uint64_t least)
{
    std::uint64_t number = std::clamp<std::uint64_t>(least, 2, LARGEST_32_BIT_PRIME);
    while (!is_prime(number)) {
        ++number;
    }
    return static_cast<unsigned>(number);
}

} // namespace

unsigned ztl_hash_lite_get_next_prime(unsigned count)
{
    return next_prime(count);
}

unsigned ztl_hash_lite_50_percent_increase_size(unsigned count)
{
    return next_prime(std::uint64_t{count} + count / 2 + 1);
}
