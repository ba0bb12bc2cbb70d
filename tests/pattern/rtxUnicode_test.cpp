/* Unicode 3.1 blocks and general categories: the dispatchers, the full
 * ranges of blocks and First/Last ranges, and the size of every category. */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "rtxUnicode.h"

namespace {

TEST(UnicodeTest, BlockDispatcher) {
    struct BlockCase {
        uint32_t c;
        const char* name;
        int expected;
    };
    const BlockCase cases[] = {
        {0x41, "BasicLatin", 1},
        {0x80, "BasicLatin", 0},
        {0x41, "basiclatin", -1},
        {0xE9, "Latin-1Supplement", 1},
        {0xE9, "Latin1Supplement", -1},
        {0x100, "LatinExtended-A", 1},
        {0xFE70, "ArabicPresentationForms-B", 1},
        /* a block listed more than once keeps all its ranges */
        {0xE000, "PrivateUse", 1},
        {0xF0000, "PrivateUse", 1},
        {0x100000, "PrivateUse", 1},
        {0xFEFF, "Specials", 1},
        {0xFFF0, "Specials", 1},
        {0xFFFE, "Specials", 0},
        {0x4DB5, "CJKUnifiedIdeographsExtensionA", 1},
        {0x4DB6, "CJKUnifiedIdeographsExtensionA", 0},
        {0x2A6D6, "CJKUnifiedIdeographsExtensionB", 1},
        {0x370, "Greek", 1},
        {0x20D0, "CombiningMarksforSymbols", 1},
        {0x41, "", -1},
        {0x41, nullptr, -1},
        {0xFFFFFFFFu, "BasicLatin", 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        EXPECT_EQ(c.expected, rtxUCSIsBlock(c.c, c.name)) << std::hex << c.c;
    }
    EXPECT_TRUE(rtxUCSIsBasicLatin(0x7F));
    EXPECT_TRUE(rtxUCSIsLatin1Supplement(0xFF));
    EXPECT_TRUE(rtxUCSIsArabicPresentationFormsA(0xFB50));
}

TEST(UnicodeTest, CategoryDispatcherAndFullRanges) {
    EXPECT_EQ(1, rtxUCSIsCat(0x41, "Lu"));
    EXPECT_EQ(1, rtxUCSIsCat(0x41, "L"));
    EXPECT_EQ(-1, rtxUCSIsCat(0x41, "Cn"));
    EXPECT_EQ(-1, rtxUCSIsCat(0x41, "Lx"));
    EXPECT_TRUE(rtxUCSIsCatLo(0x4E00));
    EXPECT_TRUE(rtxUCSIsCatLo(0x4E01)); /* between First and Last */
    EXPECT_TRUE(rtxUCSIsCatLo(0x9FA5));
    EXPECT_FALSE(rtxUCSIsCatLo(0x9FA6));
    EXPECT_TRUE(rtxUCSIsCatLo(0xAC01));
    EXPECT_TRUE(rtxUCSIsCatLo(0x20001));
    EXPECT_TRUE(rtxUCSIsCatCs(0xD801));
    EXPECT_TRUE(rtxUCSIsCatCo(0xE001));
    EXPECT_TRUE(rtxUCSIsCatCo(0x10FFFD));
    EXPECT_TRUE(rtxUCSIsCatNd(0x0660));
    EXPECT_FALSE(rtxUCSIsCatNd(0x00B2));
    EXPECT_TRUE(rtxUCSIsCatNo(0x00B2));
    EXPECT_FALSE(rtxUCSIsCatL(0xFFFFFFFFu));
}

/* Code points per category. Where Unicode 3.1 lists no First/Last range the
 * count is that of its UnicodeData.txt; Lo, Cs and Co (and so L and C) hold
 * every code point of their First/Last ranges. Each one-letter category is
 * the disjoint union of its two-letter ones. */
TEST(UnicodeTest, CategorySizes) {
    struct Size {
        const char* name;
        uint32_t count;
    };
    const Size sizes[] = {
        {"Cc", 65},    {"Cf", 129},  {"Co", 137468}, {"Cs", 2048}, {"Ll", 1331}, {"Lm", 46},
        {"Lo", 87186}, {"Lt", 31},   {"Lu", 1168},   {"Mc", 126},  {"Me", 10},   {"Mn", 469},
        {"Nd", 248},   {"Nl", 53},   {"No", 185},    {"Pc", 11},   {"Pd", 17},   {"Pe", 37},
        {"Pf", 4},     {"Pi", 6},    {"Po", 185},    {"Ps", 38},   {"Sc", 31},   {"Sk", 69},
        {"Sm", 309},   {"So", 2432}, {"Zl", 1},      {"Zp", 1},    {"Zs", 17},
    };
    std::map<char, uint32_t> majors;
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        uint32_t n = 0;
        for (uint32_t c = 0; c <= 0x10FFFF; c++)
            n += (uint32_t)rtxUCSIsCat(c, s.name);
        EXPECT_EQ(s.count, n);
        majors[s.name[0]] += s.count;
    }
    for (const auto& [major, total] : majors) {
        const char name[2] = {major, '\0'};
        SCOPED_TRACE(name);
        uint32_t n = 0, overlap = 0;
        for (uint32_t c = 0; c <= 0x10FFFF; c++) {
            int in = rtxUCSIsCat(c, name);
            n += (uint32_t)in;
            uint32_t parts = 0;
            for (const Size& s : sizes)
                if (s.name[0] == major)
                    parts += (uint32_t)rtxUCSIsCat(c, s.name);
            if (parts != (uint32_t)in)
                overlap++;
        }
        EXPECT_EQ(total, n);
        EXPECT_EQ(0u, overlap);
    }
}

} // namespace
