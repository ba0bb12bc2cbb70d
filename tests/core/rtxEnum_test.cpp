// Table tests of the enumeration lookups: text search by slice, prefix
// ordering, value scan and the four widths of range tests.
#include "rtxEnum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds one table row. The length field is taken from strlen(name), so a row's stored length
// always matches its name; it is narrowed to uint16_t, which holds for these short names.
RtxEnumItem row(const char* name, int32_t value, uint16_t valueIndex) {
    return RtxEnumItem{name, value, static_cast<uint16_t>(strlen(name)), valueIndex};
}

// Three rows in byte order whose values equal their positions, so a returned index and the row's
// value agree here.
const RtxEnumItem kTokens[] = {row("token1", 0, 0), row("token2", 1, 1), row("token3", 2, 2)};
// "a" sorts before "ab", so a search has to weigh length as well as the shared bytes: "abc" must
// be refused even though both rows are prefixes of it.
const RtxEnumItem kPrefix[] = {row("a", 0, 0), row("ab", 1, 1)};
// Sorted by unsigned bytes: 'J' (0x4A) before 0xC3 ('Ã...'), "Pete" before "Peter".
const RtxEnumItem kNames[] = {row("George", 2, 1), row("John", 0, 2),  row("Paul", 1, 0),
                              row("Pete", 4, 5),   row("Peter", 5, 3), row("\xC3\x89mile", 3, 4)};

// One lookup case. The search looks at the first len bytes of text within the first rows rows of
// table; expected is the row's position or RTERR_INVENUM.
struct TextCase {
    const char* id;
    const RtxEnumItem* table;
    uint16_t rows;
    const char* text;
    uint32_t len;
    int expected;
};

TEST(RtxLookupEnum, FindsExactSlicesOnly) {
    // As a length, UINT32_MAX asks the lookup to measure the text up to its NUL; the "measured to
    // NUL" rows depend on this.
    const uint32_t kNul = UINT32_MAX;
    // Only the first len bytes count. "token2" with length 5 is refused because no row is "token".
    // "token1>rest" with length 6 finds row 0 because the bytes after the slice are ignored.
    // Results are positions, not values: "Pete" has value 4 but is expected at 3.
    const TextCase cases[] = {
        {"token2 len 6", kTokens, 3, "token2", 6, 1},
        {"slice token of token2", kTokens, 3, "token2", 5, RTERR_INVENUM},
        {"token4 absent", kTokens, 3, "token4", 6, RTERR_INVENUM},
        {"measured to NUL", kTokens, 3, "token3", kNul, 2},
        {"first row", kTokens, 3, "token1", kNul, 0},
        {"slice of longer input", kTokens, 3, "token1>rest", 6, 0},
        {"empty text", kTokens, 3, "", 0, RTERR_INVENUM},
        {"prefix a", kPrefix, 2, "a", 1, 0},
        {"prefix ab", kPrefix, 2, "ab", 2, 1},
        {"prefix abc", kPrefix, 2, "abc", 3, RTERR_INVENUM},
        {"Pete not Peter", kNames, 6, "Pete", kNul, 3},
        {"Peter not Pete", kNames, 6, "Peter", kNul, 4},
        {"high byte sorts last", kNames, 6, "\xC3\x89mile", kNul, 5},
        {"George", kNames, 6, "George", kNul, 0},
        {"case matters", kNames, 6, "john", kNul, RTERR_INVENUM},
        {"before first", kNames, 6, "Aaron", kNul, RTERR_INVENUM},
        {"no rows", kTokens, 0, "token1", kNul, RTERR_INVENUM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.expected, rtxLookupEnum(c.text, c.len, c.table, c.rows));
    }
}

// Passes each row's own name and length. Expecting i, not the row's value, shows that the lookup
// returns a position: "John" has value 0 but is expected at 1.
TEST(RtxLookupEnum, EveryRowOfASortedTableIsFound) {
    for (uint16_t i = 0; i < 6; i++) {
        SCOPED_TRACE(kNames[i].name);
        EXPECT_EQ(i, rtxLookupEnum(kNames[i].name, kNames[i].length, kNames, 6));
    }
}

TEST(RtxLookupEnumByValue, ReturnsFirstRowWithValue) {
    // Value 7 sits in rows 0 and 2. The scan is expected to stop at the first match and return 0,
    // not 2.
    const RtxEnumItem dup[] = {row("x", 7, 0), row("y", 3, 0), row("z", 7, 0)};
    EXPECT_EQ(0, rtxLookupEnumByValue(7, dup, 3));
    EXPECT_EQ(1, rtxLookupEnumByValue(3, dup, 3));
    EXPECT_EQ(RTERR_INVENUM, rtxLookupEnumByValue(4, dup, 3));
    // A row count of zero means nothing is searched, so even a value that is present is refused.
    EXPECT_EQ(RTERR_INVENUM, rtxLookupEnumByValue(7, dup, 0));
}

TEST(RtxTestNumericEnum, SignedRanges) {
    // Each range holds an inclusive lower and upper bound: {2, 3} accepts both 2 and 3. The gaps
    // at 4 and 6 and the values outside the ends must be refused.
    const RtxNumericRange r[] = {{2, 3}, {5, 5}, {7, 7}};
    const struct {
        int32_t v;
        int expected;
    } cases[] = {{2, 0},
                 {3, 0},
                 {5, 0},
                 {7, 0},
                 {4, RTERR_INVENUM},
                 {1, RTERR_INVENUM},
                 {8, RTERR_INVENUM},
                 {6, RTERR_INVENUM},
                 {INT32_MIN, RTERR_INVENUM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(c.expected, rtxTestNumericEnum(c.v, r, 3));
    }
    // With zero ranges, no value is accepted.
    EXPECT_EQ(RTERR_INVENUM, rtxTestNumericEnum(2, r, 0));
}

TEST(RtxTestNumericEnum, SignednessFollowsTheFunction) {
    // 2222222222 is above INT32_MAX (2147483647), so the same bits are a valid uint32_t but a
    // negative int32_t.
    const uint32_t big = 2222222222u;
    const RtxNumericRangeU32 u[] = {
        {1111111111u, 1111111111u}, {big, big}, {3333333333u, 3333333333u}};
    EXPECT_EQ(0, rtxTestNumericEnumU32(big, u, 3));
    EXPECT_EQ(0, rtxTestNumericEnumU32(3333333333u, u, 3));
    // One above a single-value range is refused, so each range bound is compared exactly.
    EXPECT_EQ(RTERR_INVENUM, rtxTestNumericEnumU32(2222222223u, u, 3));
    // The same bits read as int32 are a negative number, below every row.
    const RtxNumericRange s[] = {{0, INT32_MAX}};
    // The cast wraps to a negative value, which falls below the range 0..INT32_MAX.
    EXPECT_EQ(RTERR_INVENUM, rtxTestNumericEnum(static_cast<int32_t>(big), s, 1));
}

TEST(RtxTestNumericEnum, SixtyFourBitWidths) {
    const RtxNumericRange64 s[] = {{7235733, 7235733}, {7816230, 7816230}, {9152052, 9152052}};
    EXPECT_EQ(0, rtxTestNumericEnum64(9152052, s, 3));
    // Low word equal, high word not: refused.
    EXPECT_EQ(RTERR_INVENUM, rtxTestNumericEnum64((int64_t{1} << 32) + 9152052, s, 3));
    // A negative value with the same size as an accepted one must not match.
    EXPECT_EQ(RTERR_INVENUM, rtxTestNumericEnum64(-9152052, s, 3));

    const RtxNumericRangeU64 u[] = {{11111111111111u, 11111111111111u},
                                    {22222222222222u, 22222222222222u},
                                    {UINT64_MAX - 1, UINT64_MAX}};
    EXPECT_EQ(0, rtxTestNumericEnumU64(22222222222222u, u, 3));
    EXPECT_EQ(0, rtxTestNumericEnumU64(UINT64_MAX, u, 3));
    EXPECT_EQ(RTERR_INVENUM, rtxTestNumericEnumU64(33333333333333u, u, 3));
    // With zero rows the U64 form also refuses the value.
    EXPECT_EQ(RTERR_INVENUM, rtxTestNumericEnumU64(1, u, 0));
}

} // namespace
