/*
 * Pins down the edge cases of the strong ids, id ranges, id-indexed vectors, times and fractions.
 * Each scalar type has an unset state, and the types differ in how they treat it: ids and
 * fractions raise an internal error when calculating with it, while times pass it on through sums
 * and negation. Multiplying a time by a fraction is stricter, as it needs both set and a result
 * that fits.
 */
#include "support/test_support.h"

#include "vel_types_sys.h"

#include <bit>

using testing::ElementsAre;
using testing::ThrowsMessage;

TEST(StrongId, OnlyEqualityAndPrintingAcceptTheInvalidId)
{
    VEL_EDGE_ID none;
    const VEL_EDGE_ID zero(0);
    EXPECT_EQ(none, VEL_EDGE_ID());
    EXPECT_EQ(none.to_string(), "--");
    EXPECT_EQ(VEL_EDGE_ID(0xFFFFFFFE).to_string(), "4294967294");

    EXPECT_INTERNAL_ERROR(zero < none, "a.is_valid() && b.is_valid()");
    EXPECT_INTERNAL_ERROR(zero + none, "is_valid() && other.is_valid()");
    EXPECT_INTERNAL_ERROR(zero * none, "is_valid()");
    // Checked before the step, since the invalid id is the largest value and would wrap to a
    // valid-looking 0.
    EXPECT_INTERNAL_ERROR(++none, "m_id != std::numeric_limits<INTERNAL_INT>::max()");
    // Here the check comes after the step: 0xFFFFFFFE + 1 and 0 - 1 both land on the invalid
    // 0xFFFFFFFF.
    EXPECT_INTERNAL_ERROR(++VEL_EDGE_ID(0xFFFFFFFE), "is_valid()");
    EXPECT_INTERNAL_ERROR(--VEL_EDGE_ID(0), "is_valid()");
    // 2^32 cut to 32 bits would be 0, a valid id, so narrow throws instead.
    EXPECT_THROW(VEL_EDGE_ID::narrow(1LL << 32), boost::numeric::positive_overflow);
    EXPECT_THROW(VEL_EDGE_ID::narrow(-1), boost::numeric::negative_overflow);
}

TEST(StrongId, ASignedIdIsInvalidAtItsSmallestValue)
{
    EXPECT_EQ(vel_fom_to_string(VEL_FIGURE_OF_MERIT(-1) + VEL_FIGURE_OF_MERIT(-11)), "-12");
    EXPECT_EQ(vel_fom_to_string(VEL_FIGURE_OF_MERIT(INT64_MIN)), "--");
    EXPECT_INTERNAL_ERROR(VEL_FIGURE_OF_MERIT(1) + VEL_FIGURE_OF_MERIT(), "is_valid() && other.is_valid()");
}

TEST(StrongId, ARangeSplitsWithTheSmallerHalfBelow)
{
    VEL_ID_RANGE lower(VEL_NODE_ID(5), VEL_NODE_ID(8));
    // The splitting constructor also shrinks `lower`, which is why that is not const: [5, 8) has 3
    // ids, and 3 / 2 = 1 stays below, leaving [6, 8) here.
    const VEL_ID_RANGE upper(lower, tbb::split());
    EXPECT_EQ(lower.size(), 1);
    EXPECT_EQ(*upper.begin(), VEL_NODE_ID(6));
    EXPECT_EQ(upper.size(), 2);
}

TEST(StrongVec, TakesOnlyItsOwnIdAndChecksItOnRequest)
{
    static_assert(sizeof(VEL_EDGE_SLACKS) == sizeof(std::vector<STA_SAFE_TIME>));
    // The lambda is generic so that a forbidden subscript makes `requires` false instead of
    // failing to compile; the null pointer serves only to deduce VEC.
    static_assert(![]<class VEC>(VEC*) {
        return requires(VEC v) { v[0U]; } || requires(VEC v) { v[VEL_NODE_ID()]; };
    }(static_cast<VEL_EDGE_SLACKS*>(nullptr)));

    const VEL_EDGE_SLACKS slacks(VEL_EDGE_ID(2), STA_SAFE_TIME(7));
    EXPECT_EQ(slacks.at(VEL_EDGE_ID(1)), 7);
    EXPECT_THAT([&] { slacks.at(VEL_EDGE_ID(2)); }, ThrowsMessage<std::out_of_range>("invalid vector subscript"));
    EXPECT_INTERNAL_ERROR(slacks[VEL_EDGE_ID()], "is_valid()");
}

TEST(SafeTime, ArithmeticKeepsUnsetAndOtherwiseWraps)
{
    const STA_SAFE_TIME unset;
    const STA_SAFE_TIME five(5);
    EXPECT_THAT((std::array{unset + five, five - unset, -unset}), testing::Each(unset));
    // Wraps past the top: INT32_MAX - 1 + 5 is 4 beyond INT32_MAX, and the first step beyond is
    // INT32_MIN, hence + 3.
    EXPECT_EQ(STA_SAFE_TIME(INT32_MAX - 1) + five, INT32_MIN + 3);
    EXPECT_EQ(-STA_SAFE_TIME(INT32_MIN), INT32_MIN);

    const STA_SAFE_TIME illegal(INT32_MAX);
    // An illegal time still counts as set, so the maximum returns it, while an unset operand gives
    // way on either side.
    EXPECT_THAT((std::array{min_if_set(unset, five), min_if_set(five, unset), max_if_set(five, illegal)}),
                ElementsAre(5, 5, INT32_MAX));
}

TEST(Fraction, OperandsMustBeValid)
{
    const VEL_FRACTION none;
    VEL_FRACTION half(0.5F);
    // The unset value is a NaN, which equals nothing, itself included, so its bits are compared.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(none), 0x7FC00001);
    EXPECT_EQ(none.to_string(), "--");
    EXPECT_EQ(half.to_string(), "0.500000");
    EXPECT_EQ(VEL_FRACTION(STA_SAFE_TIME(3), STA_SAFE_TIME(4)).value(), 0.75F);
    EXPECT_EQ(min_if_set(min_if_set(none, half), none).value(), 0.5F);

    EXPECT_INTERNAL_ERROR(none + half, "a.is_valid() && b.is_valid()");
    EXPECT_INTERNAL_ERROR(half += none, "is_valid() && b.is_valid()");
    EXPECT_INTERNAL_ERROR(half == none, "lhs.is_valid() && rhs.is_valid()");
    EXPECT_INTERNAL_ERROR(VEL_FRACTION(STA_SAFE_TIME(3), STA_SAFE_TIME()),
                          "KOVREL_LIKELY(m.is_strictly_legal()) && KOVREL_LIKELY(n.is_strictly_legal())");
}

TEST(Fraction, AProductWithATimeTruncatesTowardZeroAndMustFit)
{
    EXPECT_EQ(STA_SAFE_TIME(1001) * VEL_FRACTION(0.5F), 500);
    // -500.5 becomes -500; rounding down would give -501.
    EXPECT_EQ(STA_SAFE_TIME(-1001) * VEL_FRACTION(0.5F), -500);
    EXPECT_INTERNAL_ERROR(STA_SAFE_TIME(1) * VEL_FRACTION(),
                          "KOVREL_LIKELY(time.is_strictly_legal()) && frac.is_valid()");
    // 2^30 * 2 = 2^31 is one more than INT32_MAX, -2^30 * 2.5 lies below INT32_MIN, and 0 *
    // infinity is NaN, which a plain comparison with the limits could let through.
    for (const auto& [time, factor] : {std::pair{1 << 30, 2.0F}, {-(1 << 30), 2.5F}, {0, INFINITY}}) {
        EXPECT_THAT(internal_error_of([time = time, factor = factor] { STA_SAFE_TIME(time) * VEL_FRACTION(factor); }),
                    "The product of a time and a fraction does not fit in 32 bits");
    }
}
