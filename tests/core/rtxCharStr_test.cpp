// Bounded copies (never a partial copy, never a byte past the given size)
// and integer-to-text conversion.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "rtxCharStr.h"

namespace {

// Arena size. Every row tells the call a size of at most 6, so the bytes from that size up to 24
// stay '#' and show any write past the bound.
constexpr size_t kArena = 24;

// Picks which of the four bounded copy functions runCopy calls, so one table can drive all of
// them.
enum class CopyOp { Strcpy, Strncpy, Strcat, Strncat };

// Only the Strncpy and Strncat forms receive n; the other two ignore it. The tests expect the
// buffer back on success and null on refusal.
char* runCopy(CopyOp op, char* buf, uint32_t size, const char* text, uint32_t n) {
    switch (op) {
    case CopyOp::Strcpy:
        return rtxStrcpy(buf, size, text);
    case CopyOp::Strncpy:
        return rtxStrncpy(buf, size, text, n);
    case CopyOp::Strcat:
        return rtxStrcat(buf, size, text);
    case CopyOp::Strncat:
        return rtxStrncat(buf, size, text, n);
    }
    // Reached only for a value outside the enum; returning null makes such a row count as a
    // refusal.
    return nullptr;
}

// One row of the copy table: the buffer's starting bytes, the size the call is told, the source
// text and n, and the expected outcome.
struct CopyCase {
    const char* id;
    CopyOp op;
    std::string initial; // bytes placed at the start of the buffer
    uint32_t size;       // the size the call is told
    // Held as std::string so the text can carry embedded NUL bytes, as in the "strncpy copies NUL
    // bytes" row.
    std::string text;
    uint32_t n;
    // When false, the call must return null and leave all 24 arena bytes as they were.
    bool fits;
    std::string result; // bytes of the buffer up to and with the NUL
};

// In "strcat one short", "ab" plus "cd" needs 5 bytes with the NUL but only 4 are allowed, so the
// row expects null and an unchanged arena. "strncpy n equals size" copies exactly n bytes and then
// a NUL, so 4 plus 1 does not fit in 4. The "n wraps" rows pass UINT32_MAX, where n + 1 would wrap
// to 0, and expect a refusal.
TEST(BoundedCopy, WritesWholeTextOrNothing) {
    const CopyCase cases[] = {
        {"strcpy exact fit", CopyOp::Strcpy, "", 6, "hello", 0, true, std::string("hello\0", 6)},
        {"strcpy no room for NUL", CopyOp::Strcpy, "", 5, "hello", 0, false, ""},
        {"strcpy size 0", CopyOp::Strcpy, "", 0, "", 0, false, ""},
        {"strcpy empty text", CopyOp::Strcpy, "", 1, "", 0, true, std::string("\0", 1)},
        {"strncpy part", CopyOp::Strncpy, "", 4, "abcdef", 3, true, std::string("abc\0", 4)},
        {"strncpy n equals size", CopyOp::Strncpy, "", 4, "abcdef", 4, false, ""},
        {"strncpy copies NUL bytes", CopyOp::Strncpy, "", 4, std::string("a\0b", 3), 3, true,
         std::string("a\0b\0", 4)},
        {"strncpy n wraps", CopyOp::Strncpy, "", 4, "abc", UINT32_MAX, false, ""},
        {"strcat fits", CopyOp::Strcat, std::string("ab\0", 3), 5, "cd", 0, true,
         std::string("abcd\0", 5)},
        {"strcat one short", CopyOp::Strcat, std::string("ab\0", 3), 4, "cd", 0, false, ""},
        {"strcat empty text", CopyOp::Strcat, std::string("ab\0", 3), 3, "", 0, true,
         std::string("ab\0", 3)},
        {"strcat into empty", CopyOp::Strcat, std::string("\0", 1), 3, "xy", 0, true,
         std::string("xy\0", 3)},
        {"strcat size 0", CopyOp::Strcat, "", 0, "", 0, false, ""},
        {"strcat unterminated buffer", CopyOp::Strcat, "abcd", 4, "", 0, false, ""},
        {"strncat part", CopyOp::Strncat, std::string("ab\0", 3), 5, "cdef", 2, true,
         std::string("abcd\0", 5)},
        {"strncat no room", CopyOp::Strncat, std::string("ab\0", 3), 5, "cdef", 3, false, ""},
        {"strncat n 0", CopyOp::Strncat, std::string("ab\0", 3), 5, "cd", 0, false, ""},
        {"strncat n wraps", CopyOp::Strncat, std::string("ab\0", 3), 5, "cd", UINT32_MAX, false,
         ""},
        {"strncat unterminated buffer", CopyOp::Strncat, "abcd", 4, "x", 1, false, ""},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.id);
        char arena[kArena];
        memset(arena, '#', sizeof arena);
        // Copies the initial bytes raw. Rows with an empty initial string leave the arena all '#',
        // so the strcat rows spell out their "\0".
        memcpy(arena, c.initial.data(), c.initial.size());
        // Snapshot of the arena, compared byte for byte when the call must refuse, so a partial
        // write is caught.
        char before[kArena];
        memcpy(before, arena, sizeof arena);

        // For strcpy and strcat the text ends at its first NUL. std::string's data() adds a
        // terminator after the last byte, so the embedded-NUL rows stay bounded too.
        char* res = runCopy(c.op, arena, c.size, c.text.data(), c.n);
        if (!c.fits) {
            EXPECT_EQ(res, nullptr);
            EXPECT_EQ(memcmp(arena, before, sizeof arena), 0) << "partial write";
            continue;
        }
        // This is an ASSERT inside the loop, so a wrong return ends the whole test and not just
        // this row.
        ASSERT_EQ(res, arena);
        // The compared length includes the terminating NUL, so a missing terminator fails the
        // check.
        EXPECT_EQ(std::string(arena, c.result.size()), c.result);
        // Bytes from the told size onward must still be '#'.
        for (size_t i = c.size; i < kArena; i++)
            ASSERT_EQ(arena[i], '#') << "write past the size at " << i;
    }
}

// buf starts as "x". A null destination or a null source must give null for all four operations
// and leave buf holding "x".
TEST(BoundedCopy, NullArgumentsGiveNull) {
    char buf[8] = "x";
    for (CopyOp op : {CopyOp::Strcpy, CopyOp::Strncpy, CopyOp::Strcat, CopyOp::Strncat}) {
        // The operation shows in the trace as its enum ordinal, 0 to 3.
        SCOPED_TRACE(static_cast<int>(op));
        EXPECT_EQ(runCopy(op, nullptr, 8, "a", 1), nullptr);
        EXPECT_EQ(runCopy(op, buf, 8, nullptr, 1), nullptr);
        EXPECT_STREQ(buf, "x");
    }
}

// Picks which of the four integer-to-text functions runIntToText calls.
enum class IntKind { I32, U32, I64, U64 };

// One conversion row. expected is either the returned length or a negative error code.
struct IntCase {
    const char* id;
    IntKind kind;
    // Read by I32, which truncates it to 32 bits, and by I64.
    int64_t svalue;  // value of the signed kinds
    // Read by U32, which truncates it to 32 bits, and by U64.
    uint64_t uvalue; // value of the unsigned kinds
    uint32_t size;
    // 0 means no padding. Any other character pads the text on the left.
    char fill;
    int expected;
    const char* text; // for a non-negative result
};

int runIntToText(const IntCase& c, char* buf) {
    switch (c.kind) {
    case IntKind::I32:
        return rtxIntToCharStr(static_cast<int32_t>(c.svalue), buf, c.size, c.fill);
    case IntKind::U32:
        return rtxUIntToCharStr(static_cast<uint32_t>(c.uvalue), buf, c.size, c.fill);
    case IntKind::I64:
        return rtxInt64ToCharStr(c.svalue, buf, c.size, c.fill);
    case IntKind::U64:
        return rtxUInt64ToCharStr(c.uvalue, buf, c.size, c.fill);
    }
    // Reached only for a value outside the enum.
    return 0;
}

// The size counts the NUL. "five in 2" fits "5" plus NUL, but "-5" needs 3 bytes, and any size
// below 2 is an invalid parameter. Fill right-aligns the text in size - 1 characters, and the
// return value counts only the sign and digits. For example, "space fill" writes -42 into 8 bytes
// as 4 spaces plus "-42" and returns 3. A '0' fill still goes before the sign.
TEST(IntToText, WritesDecimalTextWithOptionalFill) {
    const IntCase cases[] = {
        {"zero in 2", IntKind::I32, 0, 0, 2, 0, 1, "0"},
        {"five in 2", IntKind::I32, 5, 0, 2, 0, 1, "5"},
        {"minus five in 2", IntKind::I32, -5, 0, 2, 0, RTERR_BUFOVFLW, nullptr},
        {"size 1", IntKind::I32, 0, 0, 1, 0, RTERR_INVPARAM, nullptr},
        {"size 0", IntKind::U64, 0, 0, 0, 0, RTERR_INVPARAM, nullptr},
        {"space fill", IntKind::I32, -42, 0, 8, ' ', 3, "    -42"},
        {"digit fill goes before the sign", IntKind::I32, -42, 0, 8, '0', 3, "0000-42"},
        {"digit fill of zero", IntKind::I32, 0, 0, 4, '0', 1, "000"},
        {"fill with exact width", IntKind::I64, -42, 0, 4, '*', 3, "-42"},
        {"fill that does not fit", IntKind::I64, -42, 0, 3, '*', RTERR_BUFOVFLW, nullptr},
        {"INT32_MIN", IntKind::I32, INT32_MIN, 0, 12, 0, 11, "-2147483648"},
        {"INT32_MIN one short", IntKind::I32, INT32_MIN, 0, 11, 0, RTERR_BUFOVFLW, nullptr},
        {"INT32_MAX", IntKind::I32, INT32_MAX, 0, 13, 0, 10, "2147483647"},
        {"UINT32_MAX", IntKind::U32, 0, UINT32_MAX, 11, 0, 10, "4294967295"},
        {"UINT32_MAX one short", IntKind::U32, 0, UINT32_MAX, 10, 0, RTERR_BUFOVFLW, nullptr},
        {"INT64_MIN", IntKind::I64, INT64_MIN, 0, 21, 0, 20, "-9223372036854775808"},
        {"INT64_MIN one short", IntKind::I64, INT64_MIN, 0, 20, 0, RTERR_BUFOVFLW, nullptr},
        {"INT64_MAX", IntKind::I64, INT64_MAX, 0, 40, 0, 19, "9223372036854775807"},
        {"UINT64_MAX", IntKind::U64, 0, UINT64_MAX, 21, 0, 20, "18446744073709551615"},
        {"UINT64_MAX one short", IntKind::U64, 0, UINT64_MAX, 20, 0, RTERR_BUFOVFLW, nullptr},
        {"UINT64_MAX filled", IntKind::U64, 0, UINT64_MAX, 23, '.', 20, "..18446744073709551615"},
        {"powers of ten", IntKind::U32, 0, 1000000000u, 11, 0, 10, "1000000000"},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.id);
        // At 48 bytes the arena exceeds the largest size in the table (40), leaving '#' bytes to
        // check past it.
        char arena[48];
        memset(arena, '#', sizeof arena);
        const int res = runIntToText(c, arena);
        EXPECT_EQ(res, c.expected);
        // On failure, none of the 48 bytes may have been written.
        if (res < 0) {
            EXPECT_EQ(std::string(arena, sizeof arena), std::string(sizeof arena, '#'))
                << "written on failure";
            continue;
        }
        EXPECT_STREQ(arena, c.text);
        // On success, nothing beyond the told size may change.
        for (size_t i = c.size; i < sizeof arena; i++)
            ASSERT_EQ(arena[i], '#') << "write past the size at " << i;
    }
}

// Each of the four functions rejects a null buffer even when the size is ample.
TEST(IntToText, NullBufferIsInvalid) {
    EXPECT_EQ(rtxIntToCharStr(1, nullptr, 16, 0), RTERR_INVPARAM);
    EXPECT_EQ(rtxUIntToCharStr(1, nullptr, 16, 0), RTERR_INVPARAM);
    EXPECT_EQ(rtxInt64ToCharStr(1, nullptr, 16, 0), RTERR_INVPARAM);
    EXPECT_EQ(rtxUInt64ToCharStr(1, nullptr, 16, 0), RTERR_INVPARAM);
}

TEST(IntToText, AgreesWithPrintfAcrossMagnitudes) {
    // every digit count and both signs, against the C library's text
    int64_t v = 1; // 10^step
    // v runs through 1, 10, ..., 10^18. Step 0 tests 0, 1, -1, 0 and 8.
    for (int step = 0; step < 19; step++) {
        // For each power v, the five values cover both signs and both digit counts around it (v-1
        // and v differ by one digit), plus v+7 inside v's own digit count.
        for (int64_t value : {v - 1, v, -v, -(v - 1), v + 7}) {
            SCOPED_TRACE(value);
            char expected[32];
            // The C library's %lld text is the reference. The cast to long long matches the format
            // for any int64_t.
            snprintf(expected, sizeof expected, "%lld", static_cast<long long>(value));
            char buf[32];
            // The return value must equal the reference text's length, with no NUL counted.
            EXPECT_EQ(rtxInt64ToCharStr(value, buf, sizeof buf, 0),
                      static_cast<int>(strlen(expected)));
            EXPECT_STREQ(buf, expected);
        }
        // The guard stops at 10^18, because multiplying that by 10 would overflow int64_t, whose
        // maximum is about 9.22e18.
        if (step < 18)
            v *= 10;
    }
}

} // namespace
