// Built with -ffast-math, as some hosts are, which lets the compiler assume that no float is NaN. What the public
// headers decide inline must not change with the flags of the program that includes them.
#include "vel_types_sys.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

TEST(FastMathHost, StillTellsAFractionThatIsNoneFromOneThatIsNot)
{
    constexpr float NAN_VALUE = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    for (const VEL_FRACTION none : {VEL_FRACTION(), VEL_FRACTION(NAN_VALUE), VEL_FRACTION(-NAN_VALUE),
                                    VEL_FRACTION(std::bit_cast<float>(0x7F800001U))}) {
        EXPECT_FALSE(none.is_valid()) << std::bit_cast<std::uint32_t>(none);
    }
    EXPECT_EQ(VEL_FRACTION().to_string(), "--");
    for (const float value : {0.0F, -0.0F, 1.0F, std::numeric_limits<float>::denorm_min(), INF, -INF}) {
        EXPECT_TRUE(VEL_FRACTION(value).is_valid()) << value;
    }
}
