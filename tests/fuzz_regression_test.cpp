/*
 * Replays each kept fuzzer input through time_netlist, where a name starting with "refused_" means
 * that the host must reject it.
 */
#include "fuzz/time_netlist.h"
#include "support/test_support.h"

#include <fstream>
#include <iterator>

TEST(FuzzRegressions, EachInputIsTimedOrRefusedAsItsNameSays)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VEL_SOURCE_DIR "/tests/fuzz/regressions")) {
        const std::string name = entry.path().filename();
        SCOPED_TRACE(name);
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string xml{std::istreambuf_iterator<char>(file), {}};
        EXPECT_NO_THROW(EXPECT_EQ(time_netlist(xml), !name.starts_with("refused_")));
        ++count;
    }
    // Without this, an empty folder would pass unnoticed.
    EXPECT_GT(count, 0);
}
