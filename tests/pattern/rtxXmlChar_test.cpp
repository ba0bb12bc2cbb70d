/* The XML character classes against libxml2's for every code point. */
#include <gtest/gtest.h>
#include <libxml/chvalid.h>

#include "rtxXmlChar.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int refIdeographic(uint32_t c) {
    return xmlIsIdeographic(c);
}
int refBaseChar(uint32_t c) {
    return xmlIsBaseChar(c);
}
#pragma GCC diagnostic pop

/* Our Ideographic class also holds the compatibility ideographs. */
bool compatIdeograph(uint32_t c) {
    // Both ends are inclusive, so U+F900 and U+FA2D count, and U+FA2E does not.
    return c >= 0xF900 && c <= 0xFA2D;
}

// Pairs a class under test with its libxml2 reference. When extended is set, the reference answer
// is forced to true on the compatibility ideographs before comparing.
struct ClassPair {
    const char* id;
    OSBOOL (*ours)(uint32_t);
    int (*ref)(uint32_t);
    bool extended; /* differs from libxml2 exactly on F900-FA2D */
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Letter has no single libxml2 reference, so its reference is BaseChar or Ideographic, built from
// the wrappers above.
const ClassPair kClasses[] = {
    {"Char", rtxUCSIsChar, [](uint32_t c) { return (int)xmlIsChar(c); }, false},
    {"Blank", rtxUCSIsBlank, [](uint32_t c) { return (int)xmlIsBlank(c); }, false},
    {"BaseChar", rtxUCSIsBaseChar, [](uint32_t c) { return (int)xmlIsBaseChar(c); }, false},
    {"Ideographic", rtxUCSIsIdeographic, [](uint32_t c) { return (int)xmlIsIdeographic(c); }, true},
    {"Letter", rtxUCSIsLetter,
     [](uint32_t c) { return (int)(refBaseChar(c) || refIdeographic(c)); }, true},
    {"Digit", rtxUCSIsDigit, [](uint32_t c) { return (int)xmlIsDigit(c); }, false},
    {"Combining", rtxUCSIsCombining, [](uint32_t c) { return (int)xmlIsCombining(c); }, false},
    {"Extender", rtxUCSIsExtender, [](uint32_t c) { return (int)xmlIsExtender(c); }, false},
    {"PubidChar", rtxUCSIsPubidChar, [](uint32_t c) { return (int)xmlIsPubidChar(c); }, false},
};
#pragma GCC diagnostic pop

TEST(XmlCharTest, EveryCodePointAgreesWithLibxml2) {
    for (const ClassPair& cls : kClasses) {
        SCOPED_TRACE(cls.id);
        int mismatches = 0;
        for (uint32_t c = 0; c <= 0x10FFFF; c++) {
            bool want = cls.ref(c) != 0;
            if (cls.extended && compatIdeograph(c))
                want = true;
            OSBOOL got = cls.ours(c);
            // ASSERT stops the test on the first result other than 0 or 1, because the comparison
            // below only tests got != 0.
            ASSERT_TRUE(got == 0 || got == 1);
            // Every mismatch is counted, but only the first five are reported, so a bad table does
            // not flood the output. The check below still shows the full count.
            if ((got != 0) != want && mismatches++ < 5)
                ADD_FAILURE() << std::hex << "U+" << c;
        }
        EXPECT_EQ(0, mismatches);
        // Values past U+10FFFF, up to the largest uint32_t, must be rejected by every class.
        EXPECT_EQ(0, cls.ours(0x110000));
        EXPECT_EQ(0, cls.ours(0xFFFFFFFFu));
    }
}

TEST(XmlCharTest, BaseArrayMatchesBaseChar) {
    for (uint32_t c = 0; c < 256; c++) {
        SCOPED_TRACE(c);
        // In the Latin-1 range, base characters are A-Z, a-z, C0-D6, D8-F6 and F8-FF. That leaves
        // gaps at D7 and F7, which EdgeCases checks directly.
        bool want = (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) ||
                    (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8);
        EXPECT_EQ(want ? 1 : 0, xmlBaseArray[c]);
    }
}

TEST(XmlCharTest, EdgeCases) {
    EXPECT_TRUE(rtxUCSIsLetter(0xF900));
    EXPECT_TRUE(rtxUCSIsLetter(0xFA2D));
    EXPECT_FALSE(rtxUCSIsLetter(0xFA2E));
    EXPECT_FALSE(rtxUCSIsBaseChar(0xD7));
    EXPECT_FALSE(rtxUCSIsBaseChar(0xF7));
    EXPECT_TRUE(rtxUCSIsBaseChar(0xFF));
    EXPECT_FALSE(rtxUCSIsChar(0xFFFE));
    EXPECT_FALSE(rtxUCSIsChar(0xD800));
    EXPECT_TRUE(rtxUCSIsChar(0x10FFFF));
    EXPECT_FALSE(rtxUCSIsLetter('_'));
    EXPECT_FALSE(rtxUCSIsDigit(':'));
    EXPECT_TRUE(rtxUCSIsDigit(0x0660));
    EXPECT_TRUE(rtxUCSIsExtender(0x00B7));
    EXPECT_TRUE(rtxUCSIsCombining(0x0300));
}

} // namespace
