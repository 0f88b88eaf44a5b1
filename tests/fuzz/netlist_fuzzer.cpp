// The libFuzzer target, which scripts/fuzz runs. An internal error ends it as an uncaught exception.
#include "fuzz/time_netlist.h"

#include "vel_host/gen_machine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

// Puts another number in the place of one: a small one, which rewires the netlist, or one at the edge of what is legal.
void replace_a_number(std::string& xml, std::minstd_rand& random)
{
    constexpr std::array EXTREMES{0, 1, -1, 1000, -1000, 33'333'333, 50'000'000, 100'000'000, -100'000'000};
    const std::size_t first = xml.find_first_of("-0123456789", random() % (xml.size() + 1));
    if (first != std::string::npos && first > 0 && xml[first - 1] == '"') {
        const int number = random() % 2 == 0 ? static_cast<int>(random() % 24) : EXTREMES[random() % EXTREMES.size()];
        xml.replace(first, xml.find('"', first) - first, std::to_string(number));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    PUT_PROCESSOR_MANAGER::initialize(1, 1); // So that an input covers the same code every time.
    return 0;
}

// Changing bytes nearly always breaks the XML, so half of the changes leave it whole and get as far as the engine.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed)
{
    if (seed % 2 == 0) {
        return LLVMFuzzerMutate(data, size, max_size);
    }
    std::minstd_rand random(seed);
    std::string xml(data, data + size);
    replace_a_number(xml, random);
    xml.resize(std::min(xml.size(), max_size));
    std::ranges::copy(xml, data);
    return xml.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    time_netlist({reinterpret_cast<const char*>(data), size});
    return 0;
}
