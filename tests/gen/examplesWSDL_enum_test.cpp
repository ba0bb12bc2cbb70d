// Generated enumeration tables and helpers: text <-> code conversions,
// numeric value tests of every width, and the table invariants the binary
// searches rely on.
#include "examplesWSDL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One text-valued enumeration: the name used in traces, its two converters, its sorted table and
// the table's row count.
struct TextEnum {
    const char* id;
    const char* (*toString)(uint16_t);
    int (*toEnum)(const char*, int, uint16_t*);
    const RtxEnumItem* table;
    uint16_t rows;
};

// The macro builds a row from the names E_ToString, E_ToEnum and E_ENUMTAB. The row count comes
// from sizeof, so E_ENUMTAB must be a real array at this point, not a pointer.
#define TEXT_ENUM(E)                                                                               \
    TextEnum {                                                                                     \
#E, E##_ToString, E##_ToEnum, E##_ENUMTAB,                                                 \
            static_cast < uint16_t>(sizeof(E##_ENUMTAB) / sizeof(E##_ENUMTAB[0]))                  \
    }

// Only the enumerations listed here are covered by the table and round-trip tests below.
const TextEnum kTextEnums[] = {TEXT_ENUM(GlobalSimpleType),       TEXT_ENUM(Beatle),
                               TEXT_ENUM(NMTOKENEnumerationType), TEXT_ENUM(DoubleEnumerationType),
                               TEXT_ENUM(DecimalEnumerationType), TEXT_ENUM(FloatEnumerationType)};

TEST(GeneratedEnums, TablesAreSortedWithConsistentColumns) {
    for (const TextEnum& e : kTextEnums) {
        SCOPED_TRACE(e.id);
        for (uint16_t r = 0; r < e.rows; r++) {
            // Each row's length column must equal the byte length of its name.
            EXPECT_EQ(std::strlen(e.table[r].name), e.table[r].length);
            // the row of code r is named by row r's valueIndex
            EXPECT_EQ(r, e.table[e.table[r].valueIndex].value);
            if (r > 0) {
                // Strictly increasing names mean the rows are sorted with no duplicates.
                EXPECT_LT(std::string(e.table[r - 1].name), std::string(e.table[r].name));
            }
        }
    }
}

TEST(GeneratedEnums, EveryCodeRoundTrips) {
    for (const TextEnum& e : kTextEnums) {
        for (uint16_t code = 0; code < e.rows; code++) {
            SCOPED_TRACE(std::string(e.id) + " code " + std::to_string(code));
            const char* text = e.toString(code);
            // 0xFFFF lies outside every code tested, so a call that never wrote back cannot pass
            // by accident.
            uint16_t back = 0xFFFF;
            // A length of -1 makes the text read up to its NUL. The second call passes the
            // explicit length, and both calls must give the same code.
            EXPECT_EQ(0, e.toEnum(text, -1, &back));
            EXPECT_EQ(code, back);
            back = 0xFFFF;
            EXPECT_EQ(0, e.toEnum(text, static_cast<int>(std::strlen(text)), &back));
            EXPECT_EQ(code, back);
        }
        // Codes from rows upward have no row, so toString returns "_UNKNOWN_". This is checked
        // both just past the end and at the largest uint16_t.
        EXPECT_STREQ("_UNKNOWN_", e.toString(e.rows));
        EXPECT_STREQ("_UNKNOWN_", e.toString(65535));
    }
}

TEST(GeneratedEnums, ToStringOfSchemaCodes) {
    // The Double cases show code and table row differ: rows are sorted by text, codes follow the
    // order of the values.
    const struct {
        const char* id;
        const char* (*fn)(uint16_t);
        uint16_t code;
        const char* expected;
    } cases[] = {
        {"NMTOKEN 2", NMTOKENEnumerationType_ToString, 2, "token3"},
        {"NMTOKEN 3", NMTOKENEnumerationType_ToString, 3, "_UNKNOWN_"},
        {"Global 1", GlobalSimpleType_ToString, 1, "_UNKNOWN_"},
        {"Global 0", GlobalSimpleType_ToString, 0, "foo"},
        {"Double 1 (table row 2)", DoubleEnumerationType_ToString, 1, "7234.34541E12"},
        {"Double 2 (table row 1)", DoubleEnumerationType_ToString, 2, "5733.65565E12"},
        {"Float 1", FloatEnumerationType_ToString, 1, "7234.34541E12"},
        {"Decimal 0 keeps its sign", DecimalEnumerationType_ToString, 0, "+1000.0001"},
        {"Beatle 0", Beatle_ToString, 0, "John"},
        {"Beatle 3", Beatle_ToString, 3, "Stuart"},
        {"Beatle 5", Beatle_ToString, 5, "Ringo"},
        {"Beatle 6", Beatle_ToString, 6, "_UNKNOWN_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(c.expected, c.fn(c.code));
    }
}

TEST(GeneratedEnums, ToEnumMatchesWholeTextsByteForByte) {
    const struct {
        const char* id;
        int (*fn)(const char*, int, uint16_t*);
        const char* text;
        int length;
        int expected;
        uint16_t code;
    } cases[] = {
        {"decimal measured", DecimalEnumerationType_ToEnum, "1000.0002", -1, 0, 2},
        {"decimal not listed", DecimalEnumerationType_ToEnum, "1000.0001", -1, RTERR_INVENUM, 0},
        {"decimal 9-byte slice", DecimalEnumerationType_ToEnum, "+1000.0001", 9, RTERR_INVENUM, 0},
        {"double as text only", DoubleEnumerationType_ToEnum, "1.26743233E15", -1, RTERR_INVENUM,
         0},
        {"double row 1 is code 2", DoubleEnumerationType_ToEnum, "5733.65565E12", -1, 0, 2},
        {"shorter text", NMTOKENEnumerationType_ToEnum, "token1", 5, RTERR_INVENUM, 0},
        {"longer text", NMTOKENEnumerationType_ToEnum, "token12", -1, RTERR_INVENUM, 0},
        {"slice of longer input", NMTOKENEnumerationType_ToEnum, "token2 and more", 6, 0, 1},
        {"prefix of a name", Beatle_ToEnum, "Pet", -1, RTERR_INVENUM, 0},
        {"case matters", Beatle_ToEnum, "john", -1, RTERR_INVENUM, 0},
        {"empty", GlobalSimpleType_ToEnum, "", -1, RTERR_INVENUM, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The out value starts as a sentinel, so a failing call must leave it exactly as it was.
        const uint16_t untouched = 0xBEEF;
        uint16_t out = untouched;
        EXPECT_EQ(c.expected, c.fn(c.text, c.length, &out));
        // Only a success may write the code, and it must be the expected one.
        EXPECT_EQ(c.expected == 0 ? c.code : untouched, out);
    }
}

TEST(GeneratedEnums, NumericTestsOfEveryWidth) {
    // TestEnum returns 0 for a listed value and RTERR_INVENUM otherwise. The int cases 1, 4, 6 and
    // 8 fall in the gaps or outside the listed 2, 3, 5 and 7.
    const struct {
        const char* id;
        int result;
        int expected;
    } cases[] = {
        {"int 2", IntEnumerationType_TestEnum(2), 0},
        {"int 3", IntEnumerationType_TestEnum(3), 0},
        {"int 5", IntEnumerationType_TestEnum(5), 0},
        {"int 7", IntEnumerationType_TestEnum(7), 0},
        {"int 1", IntEnumerationType_TestEnum(1), RTERR_INVENUM},
        {"int 4", IntEnumerationType_TestEnum(4), RTERR_INVENUM},
        {"int 6", IntEnumerationType_TestEnum(6), RTERR_INVENUM},
        {"int 8", IntEnumerationType_TestEnum(8), RTERR_INVENUM},
        {"token 1", TokenEnumerationType_TestEnum(1), 0},
        {"token 3", TokenEnumerationType_TestEnum(3), 0},
        {"token 0", TokenEnumerationType_TestEnum(0), RTERR_INVENUM},
        {"token 4", TokenEnumerationType_TestEnum(4), RTERR_INVENUM},
        {"short 11", ShortEnumerationType_TestEnum(11), 0},
        {"short 12", ShortEnumerationType_TestEnum(12), RTERR_INVENUM},
        {"integer 5000000", IntegerEnumerationType_TestEnum(5000000), 0},
        {"nonNegative 24", NonNegativeIntegerEnumerationType_TestEnum(24), 0},
        {"positive 33", PositiveIntegerEnumerationType_TestEnum(33), 0},
        {"positive 34", PositiveIntegerEnumerationType_TestEnum(34), RTERR_INVENUM},
        {"unsignedShort 2222", UnsignedShortEnumerationType_TestEnum(2222), 0},
        {"unsignedInt 3333333333", UnsignedIntEnumerationType_TestEnum(3333333333u), 0},
        {"unsignedInt 2222222222", UnsignedIntEnumerationType_TestEnum(2222222222u), 0},
        {"unsignedInt 1", UnsignedIntEnumerationType_TestEnum(1u), RTERR_INVENUM},
        {"long 9152052", LongEnumerationType_TestEnum(9152052), 0},
        {"long high word set", LongEnumerationType_TestEnum((int64_t{1} << 32) + 9152052),
         RTERR_INVENUM},
        {"long negative", LongEnumerationType_TestEnum(-7235733), RTERR_INVENUM},
        {"unsignedLong 33333333333333", UnsignedLongEnumerationType_TestEnum(33333333333333u), 0},
        {"unsignedLong top bit", UnsignedLongEnumerationType_TestEnum(UINT64_MAX), RTERR_INVENUM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.expected, c.result);
    }
}

// Consecutive values are merged into one lower/upper row. IntEnumerationType's 2, 3, 5 and 7 take
// 3 rows: 2 to 3, 5, and 7. TokenEnumerationType needs only one row, 1 to 3.
TEST(GeneratedEnums, NeighbouringValuesShareARange) {
    ASSERT_EQ(3u, sizeof(IntEnumerationType_ENUMTAB) / sizeof(IntEnumerationType_ENUMTAB[0]));
    EXPECT_EQ(2, IntEnumerationType_ENUMTAB[0].lower);
    EXPECT_EQ(3, IntEnumerationType_ENUMTAB[0].upper);
    ASSERT_EQ(1u, sizeof(TokenEnumerationType_ENUMTAB) / sizeof(TokenEnumerationType_ENUMTAB[0]));
    EXPECT_EQ(1, TokenEnumerationType_ENUMTAB[0].lower);
    EXPECT_EQ(3, TokenEnumerationType_ENUMTAB[0].upper);
}

} // namespace
