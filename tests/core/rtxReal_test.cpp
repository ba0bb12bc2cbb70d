// IEEE 754 special values: exact bit patterns and bitwise tests.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "rtxReal.h"

namespace {

// Copies the object representation with memcpy, so the tests compare the exact 64 bits of d rather
// than its numeric value. Numerically, NaN never equals itself and -0.0 equals 0.0.
uint64_t bitsOf(double d) {
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Inverse of bitsOf: builds a double from a chosen bit pattern. This makes NaNs with a sign or
// payload, and the smallest subnormal, which literals cannot spell directly.
double fromBits(uint64_t bits) {
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(SpecialValues, GettersReturnTheExactBitPatternsEveryTime) {
    const struct {
        const char* id;
        double (*getter)(void);
        uint64_t bits;
    } cases[] = {
        {"plus infinity", rtxGetPlusInfinity, 0x7FF0000000000000ull},
        {"minus infinity", rtxGetMinusInfinity, 0xFFF0000000000000ull},
        {"NaN", rtxGetNaN, 0x7FF8000000000000ull},
        {"minus zero", rtxGetMinusZero, 0x8000000000000000ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(bitsOf(c.getter()), c.bits);
        // The second call checks that the getter returns the same pattern again, not only on first
        // use.
        EXPECT_EQ(bitsOf(c.getter()), c.bits);
    }
}

TEST(SpecialValues, TestsCompareBitsNotNumbers) {
    const struct {
        const char* id;
        double value;
        int nan, minusZero, plusInf, minusInf;
    } cases[] = {
        {"NaN", rtxGetNaN(), 1, 0, 0, 0},
        {"NaN with sign", fromBits(0xFFF8000000000000ull), 1, 0, 0, 0},
        {"signalling NaN payload 1", fromBits(0x7FF0000000000001ull), 1, 0, 0, 0},
        {"library NaN", std::numeric_limits<double>::quiet_NaN(), 1, 0, 0, 0},
        {"plus infinity", HUGE_VAL, 0, 0, 1, 0},
        {"minus infinity", -HUGE_VAL, 0, 0, 0, 1},
        {"plus zero", 0.0, 0, 0, 0, 0},
        {"minus zero", -0.0, 0, 1, 0, 0},
        {"largest finite", DBL_MAX, 0, 0, 0, 0},
        {"smallest subnormal", fromBits(1), 0, 0, 0, 0},
        {"one", 1.0, 0, 0, 0, 0},
    };
    // Expectations are the ints 1 and 0, so each predicate must return exactly 1 for a match, not
    // merely nonzero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rtxIsNaN(c.value), c.nan);
        EXPECT_EQ(rtxIsMinusZero(c.value), c.minusZero);
        EXPECT_EQ(rtxIsPlusInfinity(c.value), c.plusInf);
        EXPECT_EQ(rtxIsMinusInfinity(c.value), c.minusInf);
    }
}

} // namespace
