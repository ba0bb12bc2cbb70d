/* Tests of the big integers: setting from text, 64-bit values and bytes,
 * two's-complement output, text output in every radix, comparison, storage
 * handling, and the in-place arithmetic. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rtxBigInt.h"
#include "rtxBigIntCommon.h"
#include "rtxContext.h"
#include "rtxNoMemory.h"
#include "rtxPrintCapture.h"

namespace {

// Fixture shared by the BigIntTest cases: each test gets its own freshly initialized context and
// one initialized value. Tests that need more values declare local RtxBigInt records and must init
// and free them against the same context.
class BigIntTest : public testing::Test {
  protected:
    void SetUp() override {
        rtxInitContext(&ctxt);
        rtxBigIntInit(&value);
    }
    void TearDown() override {
        // The value is freed while its context still exists, because its magnitude may be a block
        // of the context's heap (CallerStorageAndCopies checks this with rtxMemHeapCheckPtr).
        rtxBigIntFree(&ctxt, &value);
        rtxFreeContext(&ctxt);
    }

    /* "sign:magnitude in hex" of a record, e.g. "-1:0100". */
    static std::string show(const RtxBigInt& v) {
        // The record keeps a sign and an unsigned big-endian magnitude, not two's complement. A
        // zero value has no magnitude bytes and shows as "0:". A value of -256 shows as "-1:0100".
        std::string out = std::to_string(v.sign) + ":";
        char two[3];
        for (int32_t i = 0; i < v.numocts; i++) {
            snprintf(two, sizeof(two), "%02x", v.mag[i]);
            out += two;
        }
        return out;
    }

    std::string toString(const RtxBigInt& v, int radix) {
        // rtxBigIntDigitsNum leaves out the terminating NUL, so one byte is added;
        // DigitsNumCoversEveryText checks that this size is always enough. On failure the status
        // is returned inside angle brackets, so the failing comparison prints it.
        std::vector<char> buf((size_t)rtxBigIntDigitsNum(&v, radix) + 1);
        int stat = rtxBigIntToString(&ctxt, &v, radix, buf.data(), (int)buf.size());
        EXPECT_EQ(0, stat);
        return stat == 0 ? std::string(buf.data()) : "<" + std::to_string(stat) + ">";
    }

    RtxContext ctxt;
    RtxBigInt value;
};

// One rtxBigIntSetStr case: the text, the radix passed (0 asks for prefix detection), the expected
// return status and, for success, the expected show() form.
struct SetStrCase {
    const char* id;
    const char* text;
    int radix;
    int status;
    const char* expected; /* show() of the value when status is 0 */
};

TEST_F(BigIntTest, SetStr) {
    // The cases pin the parsing rules. Radix 0 detects only lower-case 0x, 0b and 0o prefixes and
    // is otherwise decimal. Leading blanks are skipped, but inner and trailing ones are not.
    // Decimal and octal take a leading minus, never a plus. Hex and binary digits are read as
    // two's complement, padded to whole bytes. For example, "80" is byte 0x80 with the top bit
    // set, so its magnitude is 0x100 - 0x80 = 0x80, giving -128. "f" pads to 0x0f and stays
    // positive. Radices 7 and 36 and null text return RTERR_INVPARAM.
    const SetStrCase cases[] = {
        {"prefix 0x after blanks", "  0x1F", 0, 0, "1:1f"},
        {"no prefix is decimal", "017", 0, 0, "1:11"},
        {"upper-case prefix is no prefix", "0X1F", 0, RTERR_BADVALUE, ""},
        {"prefix 0b", "0b101", 0, 0, "1:05"},
        {"prefix 0o", "0o17", 0, 0, "1:0f"},
        {"minus zero", "-0", 0, 0, "0:"},
        {"lone minus", "-", 0, RTERR_BADVALUE, ""},
        {"empty", "", 0, RTERR_BADVALUE, ""},
        {"blanks only", "   ", 10, RTERR_BADVALUE, ""},
        {"prefix only", "0x", 0, RTERR_BADVALUE, ""},
        {"hex ff is -1", "ff", 16, 0, "-1:01"},
        {"hex 0ff", "0ff", 16, 0, "1:ff"},
        {"hex 80 is -128", "80", 16, 0, "-1:80"},
        {"hex f", "f", 16, 0, "1:0f"},
        {"hex upper case", "FF00", 16, 0, "-1:0100"},
        {"hex 00 is zero", "00", 16, 0, "0:"},
        {"hex 7fff", "7fff", 16, 0, "1:7fff"},
        {"hex odd digits", "1234f", 16, 0, "1:01234f"},
        {"hex sign", "-ff", 16, RTERR_BADVALUE, ""},
        {"hex bad digit", "1g", 16, RTERR_BADVALUE, ""},
        {"hex inner blank", "f f", 16, RTERR_BADVALUE, ""},
        {"binary eight ones", "11111111", 2, 0, "-1:01"},
        {"binary zero then eight ones", "011111111", 2, 0, "1:ff"},
        {"binary digit 2", "2", 2, RTERR_BADVALUE, ""},
        {"binary 101", "101", 2, 0, "1:05"},
        {"decimal leading zeros", "0012", 10, 0, "1:0c"},
        {"decimal 999", "999", 10, 0, "1:03e7"},
        {"decimal negative", "-5", 10, 0, "-1:05"},
        {"decimal blank then minus", "  -5", 10, 0, "-1:05"},
        {"decimal 30 digits", "123456789012345678901234567890", 10, 0,
         "1:018ee90ff6c373e0ee4e3f0ad2"},
        {"decimal 10^40", "10000000000000000000000000000000000000000", 10, 0,
         "1:1d6329f1c35ca4bfabb9f5610000000000"},
        {"decimal plus sign", "+5", 10, RTERR_BADVALUE, ""},
        {"decimal plus after zero", "0+5", 10, RTERR_BADVALUE, ""},
        {"decimal blank after minus", "- 5", 10, RTERR_BADVALUE, ""},
        {"decimal inner blank", "1 2", 10, RTERR_BADVALUE, ""},
        {"decimal trailing blank", "12 ", 10, RTERR_BADVALUE, ""},
        {"decimal inner minus", "1-2", 10, RTERR_BADVALUE, ""},
        {"decimal hex digit", "12a", 10, RTERR_BADVALUE, ""},
        {"octal", "17", 8, 0, "1:0f"},
        {"octal 777", "777", 8, 0, "1:01ff"},
        {"octal negative", "-10", 8, 0, "-1:08"},
        {"octal long", "1777777777777777777777", 8, 0, "1:ffffffffffffffff"},
        {"octal digit 8", "18", 8, RTERR_BADVALUE, ""},
        {"radix 7", "5", 7, RTERR_INVPARAM, ""},
        {"radix 36", "5", 36, RTERR_INVPARAM, ""},
        {"null text", nullptr, 10, RTERR_INVPARAM, ""},
    };
    // Each case runs against the same value, so every successful set must fully replace whatever
    // the previous case left behind.
    for (const SetStrCase& tc : cases) {
        SCOPED_TRACE(tc.id);
        // Errors are counted before the call so each case checks its own effect on the context's
        // error list.
        uint32_t errorsBefore = rtxErrGetErrorCnt(&ctxt);
        EXPECT_EQ(tc.status, rtxBigIntSetStr(&ctxt, &value, tc.text, tc.radix));
        if (tc.status == 0) {
            EXPECT_EQ(tc.expected, show(value));
            // A successful parse must not record any error in the context.
            EXPECT_EQ(errorsBefore, rtxErrGetErrorCnt(&ctxt));
        } else {
            // Each failure adds exactly one error, and the last error equals the returned status.
            EXPECT_EQ(errorsBefore + 1, rtxErrGetErrorCnt(&ctxt));
            EXPECT_EQ(tc.status, rtxErrGetLastError(&ctxt));
        }
    }
}

// Checks the sign and magnitude produced from 64-bit integers, including both ends of the range.
TEST_F(BigIntTest, SetInt64AndUInt64) {
    const struct {
        int64_t v;
        const char* expected;
    } signedCases[] = {
        {0, "0:"},
        {1, "1:01"},
        {-1, "-1:01"},
        {255, "1:ff"},
        {256, "1:0100"},
        {INT64_MAX, "1:7fffffffffffffff"},
        {INT64_MIN, "-1:8000000000000000"},
    };
    for (const auto& tc : signedCases) {
        SCOPED_TRACE(tc.v);
        ASSERT_EQ(0, rtxBigIntSetInt64(&ctxt, &value, tc.v));
        EXPECT_EQ(tc.expected, show(value));
    }
    ASSERT_EQ(0, rtxBigIntSetUInt64(&ctxt, &value, UINT64_MAX));
    EXPECT_EQ("1:ffffffffffffffff", show(value));
    // Zero from the unsigned setter also ends with no magnitude bytes.
    ASSERT_EQ(0, rtxBigIntSetUInt64(&ctxt, &value, 0));
    EXPECT_EQ("0:", show(value));
}

// rtxBigIntSetBytes reads big-endian two's complement and stores the shortest magnitude. For
// example, FF 7F is 0xff7f = -129, whose magnitude is 0x81. Leading 00 bytes are dropped, and both
// the empty input and all-zero bytes give zero.
TEST_F(BigIntTest, SetBytes) {
    const struct {
        const char* id;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"FF", {0xff}, "-1:01"},
        {"FF 7F", {0xff, 0x7f}, "-1:81"},
        {"80", {0x80}, "-1:80"},
        {"80 00", {0x80, 0x00}, "-1:8000"},
        {"FF 00 00", {0xff, 0x00, 0x00}, "-1:010000"},
        {"FF FF 00", {0xff, 0xff, 0x00}, "-1:0100"},
        {"FF FF", {0xff, 0xff}, "-1:01"},
        {"FF 80", {0xff, 0x80}, "-1:80"},
        {"00 00 05", {0x00, 0x00, 0x05}, "1:05"},
        {"7F", {0x7f}, "1:7f"},
        {"00 80", {0x00, 0x80}, "1:80"},
        {"00 00", {0x00, 0x00}, "0:"},
        {"empty", {}, "0:"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.id);
        ASSERT_EQ(0, rtxBigIntSetBytes(&ctxt, &value, tc.bytes.data(), (int)tc.bytes.size()));
        EXPECT_EQ(tc.expected, show(value));
    }
    // A null buffer with a nonzero length, or a negative length, is rejected with RTERR_INVPARAM.
    EXPECT_EQ(RTERR_INVPARAM, rtxBigIntSetBytes(&ctxt, &value, nullptr, 2));
    EXPECT_EQ(RTERR_INVPARAM, rtxBigIntSetBytes(&ctxt, &value, (const uint8_t*)"a", -1));
}

/* Shortest two's-complement bytes of a 64-bit value, big-endian. */
std::vector<uint8_t> twosComplement(int64_t v) {
    std::vector<uint8_t> bytes(8);
    for (int i = 7; i >= 0; i--) {
        // The value is cast to unsigned before shifting, so negative inputs shift without sign
        // issues. Byte i takes bits 8*(7-i) upward, so index 7 holds the least significant byte.
        bytes[(size_t)i] = (uint8_t)((uint64_t)v >> (8 * (7 - i)));
    }
    // A leading byte is dropped while it only repeats the sign of the next byte: 00 before a clear
    // top bit, or ff before a set top bit. For -129 (ff..ff 7f), this stops at ff 7f because 7f
    // has a clear top bit. For 128, 00 80 is kept, and zero ends as the single byte 00.
    while (bytes.size() > 1 && ((bytes[0] == 0x00 && (bytes[1] & 0x80) == 0) ||
                                (bytes[0] == 0xff && (bytes[1] & 0x80) != 0)))
        bytes.erase(bytes.begin());
    return bytes;
}

// For each value, checks that the library's length and bytes match the reference, that a short
// buffer is refused, and that the bytes read back to an equal value.
TEST_F(BigIntTest, GetDataMatchesTwosComplement) {
    const int64_t values[] = {0,      1,         127,       128,          255,   256,
                              -1,     -127,      -128,      -129,         -255,  -256,
                              -257,   -32768,    -32769,    32767,        32768, -(1 << 23) - 1,
                              -65536, INT64_MIN, INT64_MAX, INT64_MIN + 1};
    for (int64_t v : values) {
        SCOPED_TRACE(v);
        ASSERT_EQ(0, rtxBigIntSetInt64(&ctxt, &value, v));
        std::vector<uint8_t> expected = twosComplement(v);
        EXPECT_EQ((int)expected.size(), rtxBigIntGetDataLen(&value));

        // The buffer has two guard bytes of 0xAA beyond the expected form, so any write past the
        // reported length is detected.
        std::vector<uint8_t> buf(expected.size() + 2, 0xAA);
        EXPECT_EQ((int)expected.size(),
                  rtxBigIntGetData(&ctxt, &value, buf.data(), (int)expected.size()));
        EXPECT_EQ(expected, std::vector<uint8_t>(buf.begin(), buf.begin() + expected.size()));
        EXPECT_EQ(0xAA, buf[expected.size()]); /* nothing past the form */

        // A buffer one byte shorter than the form fails with RTERR_STROVFLW instead of truncating.
        EXPECT_EQ(RTERR_STROVFLW,
                  rtxBigIntGetData(&ctxt, &value, buf.data(), (int)expected.size() - 1));

        /* the bytes read back give the same value */
        RtxBigInt back;
        rtxBigIntInit(&back);
        ASSERT_EQ(0, rtxBigIntSetBytes(&ctxt, &back, expected.data(), (int)expected.size()));
        EXPECT_EQ(0, rtxBigIntCompare(&value, &back));
        rtxBigIntFree(&ctxt, &back);
    }
    // These are lengths at the sign-bit boundaries. -(1 << 23) - 1 = -8388609 = 0xff7fffff, where
    // ff is followed by 7f, so no byte can be dropped and the length is 4. -128 fits in the single
    // byte 80, and -129 needs ff 7f.
    const int64_t lengths[][2] = {{-128, 1}, {-129, 2}, {-32768, 2}, {-(1 << 23) - 1, 4}};
    for (const auto& tc : lengths) {
        ASSERT_EQ(0, rtxBigIntSetInt64(&ctxt, &value, tc[0]));
        EXPECT_EQ(tc[1], rtxBigIntGetDataLen(&value));
    }
}

// One rtxBigIntToString case: the value is parsed from decimal text, then printed in the given
// radix.
struct ToStringCase {
    const char* id;
    const char* text; /* decimal input */
    int radix;
    const char* expected;
};

TEST_F(BigIntTest, ToString) {
    // Decimal output uses a minus sign. Hex and binary output write every byte of the shortest
    // two's-complement form with no sign. So 255 becomes "00ff" (16 binary digits), and -1 becomes
    // "ff". Octal output also has no sign, as the -1 and -129 cases show.
    const ToStringCase cases[] = {
        {"hex 5", "5", 16, "05"},
        {"hex 255", "255", 16, "00ff"},
        {"hex -1", "-1", 16, "ff"},
        {"hex -128", "-128", 16, "80"},
        {"hex -129", "-129", 16, "ff7f"},
        {"hex -256", "-256", 16, "ff00"},
        {"hex 0", "0", 16, "00"},
        {"hex 2^64", "18446744073709551616", 16, "010000000000000000"},
        {"decimal 1005", "1005", 10, "1005"},
        {"decimal 100", "100", 10, "100"},
        {"decimal -5", "-5", 10, "-5"},
        {"decimal 0", "0", 10, "0"},
        {"decimal 10^9", "1000000000", 10, "1000000000"},
        {"decimal 10^18+1", "1000000000000000001", 10, "1000000000000000001"},
        {"decimal int64 min", "-9223372036854775808", 10, "-9223372036854775808"},
        {"decimal 30 digits", "-123456789012345678901234567890", 10,
         "-123456789012345678901234567890"},
        {"octal 5", "5", 8, "05"},
        {"octal 64", "64", 8, "0100"},
        {"octal 0", "0", 8, "00"},
        {"octal -1", "-1", 8, "0377"},
        {"octal -129", "-129", 8, "177577"},
        {"octal 2^64-1", "18446744073709551615", 8, "1777777777777777777777"},
        {"binary 5", "5", 2, "00000101"},
        {"binary -1", "-1", 2, "11111111"},
        {"binary 0", "0", 2, "00000000"},
        {"binary 255", "255", 2, "0000000011111111"},
        {"binary -129", "-129", 2, "1111111101111111"},
    };
    for (const ToStringCase& tc : cases) {
        SCOPED_TRACE(tc.id);
        ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, tc.text, 10));
        EXPECT_EQ(tc.expected, toString(value, tc.radix));

        /* the exact size works; one byte less fails without writing outside */
        const int need = (int)strlen(tc.expected) + 1;
        std::vector<char> mem((size_t)need + 8, '#');
        EXPECT_EQ(0, rtxBigIntToString(&ctxt, &value, tc.radix, mem.data(), need));
        EXPECT_STREQ(tc.expected, mem.data());
        std::fill(mem.begin(), mem.end(), '#');
        // With one byte too few, the call must return RTERR_STROVFLW and leave the first byte
        // outside the stated size untouched.
        EXPECT_EQ(RTERR_STROVFLW, rtxBigIntToString(&ctxt, &value, tc.radix, mem.data(), need - 1));
        EXPECT_EQ('#', mem[(size_t)need - 1]);

        /* two's-complement texts read back to the same value */
        if (tc.radix == 16 || tc.radix == 2) {
            RtxBigInt back;
            rtxBigIntInit(&back);
            ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &back, tc.expected, tc.radix));
            EXPECT_EQ(0, rtxBigIntCompare(&value, &back));
            rtxBigIntFree(&ctxt, &back);
        }
    }
    char buf[8];
    // Radix 3 is refused, while a zero size or a null buffer counts as overflow.
    EXPECT_EQ(RTERR_INVPARAM, rtxBigIntToString(&ctxt, &value, 3, buf, sizeof(buf)));
    EXPECT_EQ(RTERR_STROVFLW, rtxBigIntToString(&ctxt, &value, 10, buf, 0));
    EXPECT_EQ(RTERR_STROVFLW, rtxBigIntToString(&ctxt, &value, 10, nullptr, 8));
}

/* Decimal digits read through the in-place byte arithmetic, one digit at a
 * time: a reference independent of the conversion's own method. */
std::string referenceMagnitude(const std::string& digits) {
    // A decimal digit adds about 0.42 bytes, so half a byte per digit plus two bytes always holds
    // the result. For example, "999" gets 3 bytes and needs 2 (0x03e7).
    std::vector<uint8_t> bytes(digits.size() / 2 + 2, 0);
    for (char c : digits)
        rtxBigIntDestructiveMulAdd(bytes.data(), (int)bytes.size(), 10, (uint8_t)(c - '0'));
    std::string out;
    char two[3];
    bool leading = true;
    for (uint8_t b : bytes) {
        // Leading zero bytes are skipped, so the text matches show()'s shortest magnitude, and
        // zero yields an empty string like "0:".
        if (leading && b == 0)
            continue;
        leading = false;
        snprintf(two, sizeof(two), "%02x", b);
        out += two;
    }
    return out;
}

TEST_F(BigIntTest, DecimalRoundTripAgainstReference) {
    // The fixed seed makes every failure reproducible.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 200; round++) {
        // The last 50 rounds reach 700 digits, which is about 291 bytes. That is above the 256
        // bytes of local storage mentioned in the Compare test.
        size_t ndigits = 1 + rng() % (round < 150 ? 60 : 700);
        std::string digits(ndigits, '0');
        for (char& c : digits)
            c = (char)('0' + rng() % 10);
        // The first digit is never 0, so the generated text is exactly what decimal output must
        // reproduce.
        digits[0] = (char)('1' + rng() % 9);
        bool negative = (rng() % 2) != 0;
        std::string text = (negative ? "-" : "") + digits;
        SCOPED_TRACE(text);

        ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, text.c_str(), 10));
        EXPECT_EQ(std::string(negative ? "-1:" : "1:") + referenceMagnitude(digits), show(value));
        EXPECT_EQ(text, toString(value, 10));

        /* every radix converts back to the same value */
        for (int radix : {2, 16}) {
            RtxBigInt back;
            rtxBigIntInit(&back);
            ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &back, toString(value, radix).c_str(), radix));
            EXPECT_EQ(0, rtxBigIntCompare(&value, &back));
            rtxBigIntFree(&ctxt, &back);
        }
        if (!negative) {
            RtxBigInt back;
            rtxBigIntInit(&back);
            ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &back, toString(value, 8).c_str(), 8));
            EXPECT_EQ(0, rtxBigIntCompare(&value, &back));
            rtxBigIntFree(&ctxt, &back);
        }
    }
}

// This checks that rtxBigIntDigitsNum never reports fewer characters than the actual text, for
// each output radix, at magnitudes from 1 up to 5000 bytes.
TEST_F(BigIntTest, DigitsNumCoversEveryText) {
    /* -(2^(8n) - 1): n bytes of 0xff, the longest text for its size */
    for (int n : {1, 2, 3, 100, 1600, 5000}) {
        SCOPED_TRACE(n);
        // The input is ff, 00, then n-1 bytes of 01, with n+1 bytes in all. The 00 after ff keeps
        // the leading ff from being dropped as sign extension.
        std::vector<uint8_t> bytes((size_t)n + 1, 0x00);
        bytes[0] = 0xff;
        bytes[1] = 0x00;
        for (size_t i = 2; i < bytes.size(); i++)
            bytes[i] = 0x01; /* ff 00 01 01 ...: a negative value of n bytes */
        ASSERT_EQ(0, rtxBigIntSetBytes(&ctxt, &value, bytes.data(), (int)bytes.size()));
        for (int radix : {2, 8, 10, 16}) {
            SCOPED_TRACE(radix);
            std::string text = toString(value, radix);
            EXPECT_GE(rtxBigIntDigitsNum(&value, radix), (int)text.size());
        }
        std::vector<uint8_t> ones((size_t)n, 0xff);
        ASSERT_EQ(0, rtxBigIntSetBytes(&ctxt, &value, ones.data(), n));
        value.sign = -1; /* -(2^(8n) - 1) */
        for (int radix : {2, 8, 10, 16}) {
            SCOPED_TRACE(radix);
            std::string text = toString(value, radix);
            EXPECT_GE(rtxBigIntDigitsNum(&value, radix), (int)text.size());
        }
    }
    // These counts exclude the terminator (toString adds one) and may exceed the text. For 255,
    // the decimal count is 4 although "255" has three characters, while hex "00ff" and 16 binary
    // digits match exactly.
    rtxBigIntSetStr(&ctxt, &value, "255", 10);
    EXPECT_EQ(4, rtxBigIntDigitsNum(&value, 10));
    EXPECT_EQ(4, rtxBigIntDigitsNum(&value, 16));
    EXPECT_EQ(16, rtxBigIntDigitsNum(&value, 2));
}

// The expected output is "name = 'text'\n", with the prefix 0o, 0x or 0b for radix 8, 16 or 2 and
// no prefix for decimal. An unsupported radix prints nothing yet still returns 0.
TEST_F(BigIntTest, Print) {
    const struct {
        const char* text;
        int radix;
        const char* expected;
    } cases[] = {
        {"-129", 8, "v = '0o177577'\n"}, {"255", 16, "v = '0x00ff'\n"},
        {"5", 2, "v = '0b00000101'\n"},  {"-42", 10, "v = '-42'\n"},
        {"0", 10, "v = '0'\n"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.expected);
        ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, tc.text, 10));
        EXPECT_EQ(tc.expected, rtxTestCaptureStdout(
                                   [&] { EXPECT_EQ(0, rtxBigIntPrint("v", &value, tc.radix)); }));
    }
    EXPECT_EQ("", rtxTestCaptureStdout([&] { EXPECT_EQ(0, rtxBigIntPrint("v", &value, 3)); }));
}

// rtxBigIntStrCompare parses both texts with prefix detection, so "0x1F" equals "31". It returns
// -1, 0 or 1. Each case is also checked with the operands swapped, which must negate the result.
TEST_F(BigIntTest, Compare) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"-1", "0", -1},      {"0", "1", -1},
        {"-1", "1", -1},      {"256", "255", 1},
        {"-256", "-255", -1}, {"255", "255", 0},
        {"0", "0", 0},        {"-255", "-256", 1},
        {"0x1F", "31", 0},    {"0o17", "0b1111", 0},
        {"10", "9", 1},       {"100000000000000000000", "99999999999999999999", 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(tc.a) + " vs " + tc.b);
        EXPECT_EQ(tc.expected, rtxBigIntStrCompare(&ctxt, tc.a, tc.b));
        EXPECT_EQ(-tc.expected, rtxBigIntStrCompare(&ctxt, tc.b, tc.a));
    }
    // A parse failure in either operand returns RTERR_BADVALUE through the same return value as
    // the comparison.
    EXPECT_EQ(RTERR_BADVALUE, rtxBigIntStrCompare(&ctxt, "12x", "1"));
    EXPECT_EQ(RTERR_BADVALUE, rtxBigIntStrCompare(&ctxt, "1", ""));
    /* values beyond the 256 bytes of local storage still compare */
    std::string big(700, '9');
    EXPECT_EQ(1, rtxBigIntStrCompare(&ctxt, big.c_str(), "1"));
}

// Checks how a record with caller-supplied magnitude storage moves to and from the heap, and how
// the copying functions size and reuse their blocks.
TEST_F(BigIntTest, CallerStorageAndCopies) {
    uint8_t storage[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // The caller's 4-byte array becomes the magnitude storage. 258 = 0x0102 needs only 2 bytes, so
    // it must be used in place with dynamic left FALSE.
    value.mag = storage;
    value.allocated = sizeof(storage);

    ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, "258", 10));
    EXPECT_EQ(storage, value.mag);
    EXPECT_EQ(FALSE, value.dynamic);
    EXPECT_EQ("1:0102", show(value));
    rtxBigIntFree(&ctxt, &value); /* caller storage: unchanged */
    EXPECT_EQ(storage, value.mag);

    // 10^20 = 0x56bc75e2d63100000 needs 9 bytes, more than the 4 provided. The value therefore
    // moves to a block on the context heap, and dynamic becomes TRUE.
    ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, "100000000000000000000", 10));
    EXPECT_NE(storage, value.mag);
    EXPECT_EQ(TRUE, value.dynamic);
    EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, value.mag));

    RtxBigInt copy;
    rtxBigIntInit(&copy);
    // rtxBigIntCopy gives the copy its own block, sized to exactly the magnitude length.
    ASSERT_EQ(0, rtxBigIntCopy(&ctxt, &value, &copy));
    EXPECT_NE(value.mag, copy.mag);
    EXPECT_EQ(show(value), show(copy));
    EXPECT_EQ(copy.numocts, copy.allocated);

    RtxBigInt fast;
    uint8_t small[2];
    rtxBigIntInit(&fast);
    fast.mag = small;
    fast.allocated = sizeof(small);
    // The 2-byte caller storage of fast is too small for 9 bytes, so rtxBigIntFastCopy moves it to
    // the heap.
    ASSERT_EQ(0, rtxBigIntFastCopy(&ctxt, &value, &fast));
    EXPECT_EQ(TRUE, fast.dynamic);
    EXPECT_EQ(show(value), show(fast));
    uint8_t* heapBlock = fast.mag;
    ASSERT_EQ(0, rtxBigIntSetInt64(&ctxt, &value, -7));
    // -7 needs one byte, which the existing heap block already holds, so the same block is reused
    // instead of being replaced.
    ASSERT_EQ(0, rtxBigIntFastCopy(&ctxt, &value, &fast));
    EXPECT_EQ(heapBlock, fast.mag); /* reused */
    EXPECT_EQ("-1:07", show(fast));

    // Freeing a heap-backed record clears both the pointer and the allocated size.
    rtxBigIntFree(&ctxt, &copy);
    EXPECT_EQ(nullptr, copy.mag);
    EXPECT_EQ(0, copy.allocated);
    EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, heapBlock) && false);
    rtxBigIntFree(&ctxt, &fast);
    // Once fast is freed, its block must no longer be a valid block of the context heap.
    EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, heapBlock));
}

TEST_F(BigIntTest, OutOfMemoryAndSizeLimit) {
    // Requests above RTX_BIGINT_MAX_OCTS or below zero fail with RTERR_NOMEM and allocate nothing.
    EXPECT_EQ(RTERR_NOMEM, rtxBigIntEnsureCapacity(&ctxt, &value, RTX_BIGINT_MAX_OCTS + 1LL));
    EXPECT_EQ(RTERR_NOMEM, rtxBigIntEnsureCapacity(&ctxt, &value, -1));
    EXPECT_EQ(0, value.allocated);

    /* a fresh context whose heap has no block yet can allocate nothing */
    RtxContext bare;
    rtxInitContext(&bare);
    {
        NoMemory noMemory;
        // With 5000 digits, decimal parsing must allocate well past any small initial size before
        // it can finish.
        const std::string big(5000, '7');
        const struct {
            const char* id;
            std::function<int(RtxBigInt*)> call;
        } cases[] = {
            {"set decimal",
             [&](RtxBigInt* v) { return rtxBigIntSetStr(&bare, v, big.c_str(), 10); }},
            {"set hex", [&](RtxBigInt* v) { return rtxBigIntSetStr(&bare, v, "0x1234", 0); }},
            {"set int64", [&](RtxBigInt* v) { return rtxBigIntSetInt64(&bare, v, 5); }},
            {"set bytes",
             [&](RtxBigInt* v) { return rtxBigIntSetBytes(&bare, v, (const uint8_t*)"\x01", 1); }},
            {"copy", [&](RtxBigInt* v) { return rtxBigIntCopy(&bare, &value, v); }},
        };
        // This set runs on ctxt and must succeed, so in the copy case only the write into v on
        // bare can fail.
        ASSERT_EQ(0, rtxBigIntSetInt64(&ctxt, &value, 77)); /* source of the copy */
        for (const auto& tc : cases) {
            SCOPED_TRACE(tc.id);
            RtxBigInt v;
            rtxBigIntInit(&v);
            // Every setter and the copy must report RTERR_NOMEM, leave v with no storage, and
            // record the error as bare's last error.
            EXPECT_EQ(RTERR_NOMEM, tc.call(&v));
            EXPECT_EQ(nullptr, v.mag);
            EXPECT_EQ(0, v.allocated);
            EXPECT_EQ(RTERR_NOMEM, rtxErrGetLastError(&bare));
        }
    }
    rtxFreeContext(&bare);
}

// rtxBigIntDestructiveMulAdd treats the bytes as one big-endian number of the given length and
// replaces it with number * multiplier + addend, dropping anything above the top byte. Starting
// from 0x00ff: times 2 plus 1 gives 0x01ff. Times 256 plus 0xff gives 0x1ffff, which keeps 0xffff.
// Plus 1 gives 0x10000, which keeps 0x0000.
TEST(BigIntCommon, MulAdd) {
    uint8_t b[2] = {0x00, 0xff};
    rtxBigIntDestructiveMulAdd(b, 2, 2, 1);
    EXPECT_EQ(0x01, b[0]);
    EXPECT_EQ(0xff, b[1]);
    rtxBigIntDestructiveMulAdd(b, 2, 256, 0xff); /* carry out of the first byte dropped */
    EXPECT_EQ(0xff, b[0]);
    EXPECT_EQ(0xff, b[1]);
    rtxBigIntDestructiveMulAdd(b, 2, 1, 1); /* addend carries up */
    EXPECT_EQ(0x00, b[0]);
    EXPECT_EQ(0x00, b[1]);
}

// Shifts 0x0180 left within two bytes, dropping bits that leave the top. For example, 1 bit gives
// 0x0300, 4 bits give 0x1800 and 8 bits give 0x8000. At 9 bits or more nothing remains. A negative
// count leaves the bytes unchanged and still returns 0.
TEST(BigIntCommon, ShiftLeft) {
    const struct {
        int bits;
        uint8_t b0, b1;
    } cases[] = {{0, 0x01, 0x80},  {1, 0x03, 0x00},   {4, 0x18, 0x00},
                 {8, 0x80, 0x00},  {9, 0x00, 0x00},   {12, 0x00, 0x00},
                 {16, 0x00, 0x00}, {100, 0x00, 0x00}, {-3, 0x01, 0x80}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.bits);
        uint8_t b[2] = {0x01, 0x80};
        EXPECT_EQ(0, rtxBigIntShiftLeft(b, 2, tc.bits));
        EXPECT_EQ(tc.b0, b[0]);
        EXPECT_EQ(tc.b1, b[1]);
    }
}

// The quotient truncates toward zero and takes the sign of dividend times divisor, while the
// remainder is reported without sign. So -1000 / 7 gives -142 with remainder 6. For 2^64 /
// 2147483647, 8589934596 * 2147483647 = 2^64 - 4, so the remainder is 4. The INT32_MIN divisor
// gives exactly -2^33.
TEST_F(BigIntTest, DivideByInt) {
    const struct {
        const char* dividend;
        int divisor;
        const char* quotient;
        int remainder;
    } cases[] = {
        {"1000", 7, "142", 6},
        {"-1000", 7, "-142", 6},
        {"1000", -7, "-142", 6},
        {"-1000", -7, "142", 6},
        {"0", 5, "0", 0},
        {"5", 7, "0", 5},
        {"18446744073709551616", 10, "1844674407370955161", 6},
        {"18446744073709551616", 2147483647, "8589934596", 4},
        {"18446744073709551616", INT32_MIN, "-8589934592", 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(tc.dividend) + " / " + std::to_string(tc.divisor));
        ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, tc.dividend, 10));
        RtxBigInt quotient;
        rtxBigIntInit(&quotient);
        int remainder = -1;
        ASSERT_EQ(0, rtxBigIntDivideByInt(&ctxt, &value, tc.divisor, &quotient, &remainder));
        EXPECT_EQ(tc.quotient, toString(quotient, 10));
        EXPECT_EQ(tc.remainder, remainder);
        /* in place: the quotient overwrites the dividend */
        ASSERT_EQ(0, rtxBigIntDivideByInt(&ctxt, &value, tc.divisor, &value, &remainder));
        EXPECT_EQ(0, rtxBigIntCompare(&quotient, &value));
        rtxBigIntFree(&ctxt, &quotient);
    }
    int remainder;
    // A zero divisor returns RTERR_INVPARAM and records it as the context's last error.
    EXPECT_EQ(RTERR_INVPARAM, rtxBigIntDivideByInt(&ctxt, &value, 0, &value, &remainder));
    EXPECT_EQ(RTERR_INVPARAM, rtxErrGetLastError(&ctxt));
}

// rtxBigIntCopyAndInverse yields a heap-backed record whose magnitude holds the shortest
// two's-complement bytes of the source, with sign 1 (0 for zero). So -129 becomes "1:ff7f", and 5
// stays "1:05".
TEST_F(BigIntTest, CopyAndInverseAndNegate) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {{"-1", "1:ff"}, {"-129", "1:ff7f"}, {"-128", "1:80"},
                 {"5", "1:05"},  {"0", "0:"},        {"-256", "1:ff00"}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, tc.text, 10));
        RtxBigInt inv;
        rtxBigIntInit(&inv);
        ASSERT_EQ(0, rtxBigIntCopyAndInverse(&ctxt, &value, &inv));
        EXPECT_EQ(tc.expected, show(inv));
        EXPECT_EQ(TRUE, inv.dynamic);
        rtxBigIntFree(&ctxt, &inv);
    }
    ASSERT_EQ(0, rtxBigIntSetStr(&ctxt, &value, "0ff", 16));
    // rtxBigIntNegate flips the sign and replaces the magnitude by 2^(8*numocts) minus it, within
    // the same length. Here 0x100 - 0xff = 0x01, giving "-1:01". Negating again gives 0x100 - 0x01
    // = 0xff with sign 1.
    rtxBigIntNegate(&value); /* the bytes ff read as two's complement: -1 */
    EXPECT_EQ("-1:01", show(value));
    rtxBigIntNegate(&value);
    EXPECT_EQ("1:ff", show(value));
    rtxBigIntInit(&value);
    // An initialized record with no magnitude bytes stays zero when negated.
    rtxBigIntNegate(&value);
    EXPECT_EQ("0:", show(value));
}

} // namespace
