/* rtxReal.cpp - IEEE 754 double special values.
 *
 * The values are built from their bit patterns once, at compile time, so
 * every call on every thread returns the same bits and no first-use flag is
 * needed. The tests compare bits: positive zero is not negative zero, and
 * a NaN is recognised whatever its sign and payload. */

#include "rtxReal.h"

#include <cstring>

namespace {

const uint64_t kPlusInfinityBits = 0x7FF0000000000000ull;
const uint64_t kMinusInfinityBits = 0xFFF0000000000000ull;
const uint64_t kNaNBits = 0x7FF8000000000000ull;
const uint64_t kMinusZeroBits = 0x8000000000000000ull;
const uint64_t kExponentMask = 0x7FF0000000000000ull;
const uint64_t kFractionMask = 0x000FFFFFFFFFFFFFull;

static_assert(sizeof(double) == sizeof(uint64_t), "double must be 64-bit IEEE 754");

inline double fromBits(uint64_t bits) {
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint64_t toBits(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

double rtxGetPlusInfinity(void) {
    return fromBits(kPlusInfinityBits);
}

double rtxGetMinusInfinity(void) {
    return fromBits(kMinusInfinityBits);
}

double rtxGetNaN(void) {
    return fromBits(kNaNBits);
}

double rtxGetMinusZero(void) {
    return fromBits(kMinusZeroBits);
}

OSBOOL rtxIsNaN(double value) {
    uint64_t bits = toBits(value);
    return ((bits & kExponentMask) == kExponentMask && (bits & kFractionMask) != 0) ? TRUE : FALSE;
}

int rtxIsMinusZero(double value) {
    return toBits(value) == kMinusZeroBits ? 1 : 0;
}

int rtxIsPlusInfinity(double value) {
    return toBits(value) == kPlusInfinityBits ? 1 : 0;
}

int rtxIsMinusInfinity(double value) {
    return toBits(value) == kMinusInfinityBits ? 1 : 0;
}
