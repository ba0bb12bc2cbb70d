// 16-bit character text: length, equality, conversions and printing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxError.h"
#include "rtxUCS.h"

namespace {

// Each test gets a freshly initialised context, freed afterwards, so error lists and heap blocks
// never carry from one test to the next.
class UcsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rtxInitContext(&ctxt);
    }
    void TearDown() override {
        rtxFreeContext(&ctxt);
    }
    RtxContext ctxt;
};

const uint16_t kEmpty[] = {0};
const uint16_t kAbc[] = {'a', 'b', 'c', 0};
const uint16_t kAb[] = {'a', 'b', 0};
const uint16_t kEAcute[] = {233, 0};

TEST(UcsText, LengthAndEquality) {
    // A null text has length 0 instead of failing.
    EXPECT_EQ(rtxUCSStrLen(nullptr), 0u);
    EXPECT_EQ(rtxUCSStrLen(kEmpty), 0u);
    EXPECT_EQ(rtxUCSStrLen(kAbc), 3u);

    const struct {
        const char* id;
        const uint16_t* a;
        const uint16_t* b;
        OSBOOL expected;
    } cmp[] = {
        {"two empty texts", kEmpty, kEmpty, TRUE},  {"same text", kAbc, kAbc, TRUE},
        {"text and its prefix", kAbc, kAb, FALSE},  {"prefix and text", kAb, kAbc, FALSE},
        {"null and empty", nullptr, kEmpty, FALSE}, {"both null", nullptr, nullptr, FALSE},
    };
    // Equality needs both texts non-null: two nulls compare unequal, while two empty texts compare
    // equal.
    for (const auto& c : cmp) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rtxUCSStrCmp(c.a, c.b), c.expected);
    }

    const struct {
        const char* id;
        const uint16_t* a;
        const char* b;
        OSBOOL expected;
    } asc[] = {
        {"abc", kAbc, "abc", TRUE},
        {"shorter 8-bit text", kAbc, "ab", FALSE},
        {"longer 8-bit text", kAb, "abc", FALSE},
        {"byte above 127 never matches", kEAcute, "\xE9", FALSE},
        {"empty", kEmpty, "", TRUE},
        {"null 8-bit text", kAbc, nullptr, FALSE},
        {"null 16-bit text", nullptr, "", FALSE},
    };
    // Comparison against 8-bit text works unit by byte, but a unit above 127 never matches, even
    // the byte of the same value.
    for (const auto& c : asc) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rtxUCSStrCmpAsc(c.a, c.b), c.expected);
    }
}

TEST_F(UcsTest, ToUTF8ChecksEverySequenceAndTheNul) {
    const struct {
        const char* id;
        std::vector<uint16_t> units;
        uint32_t size;
        int expected;
        std::string bytes; // with the NUL, for a success
    } cases[] = {
        {"mixed fits", {0x41, 0xE9, 0x20AC}, 7, 6, std::string("A\xC3\xA9\xE2\x82\xAC\0", 7)},
        {"mixed one short", {0x41, 0xE9, 0x20AC}, 6, -1, ""},
        {"sequence needs one more byte", {0x41, 0xE9}, 3, -1, ""},
        {"sequence plus NUL", {0x41, 0xE9}, 4, 3, std::string("A\xC3\xA9\0", 4)},
        {"single bytes fill exactly", {'a', 'b'}, 3, 2, std::string("ab\0", 3)},
        {"no room for NUL", {'a', 'b'}, 2, -1, ""},
        {"no units", {}, 1, 0, std::string("\0", 1)},
        {"no units, no room", {}, 0, -1, ""},
        {"surrogate pair as two sequences",
         {0xD83D, 0xDE00},
         8,
         6,
         std::string("\xED\xA0\xBD\xED\xB8\x80\0", 7)},
        {"0 unit inside a counted text", {'a', 0, 'b'}, 4, 3, std::string("a\0b\0", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        rtxErrReset(&ctxt);
        // The arena is larger than any size passed and is filled with '#'. Any byte written at or
        // past c.size shows up as something other than '#'.
        char arena[16];
        memset(arena, '#', sizeof arena);
        // In "mixed fits", 'A' takes 1 byte, 0xE9 takes 2 and 0x20AC takes 3. The 6 bytes plus the
        // NUL need size 7, so with 6 the call returns -1 instead.
        const int res = rtxUCSToUTF8(&ctxt, c.units.data(), static_cast<uint32_t>(c.units.size()),
                                     arena, c.size);
        EXPECT_EQ(res, c.expected);
        for (size_t i = c.size; i < sizeof arena; i++)
            ASSERT_EQ(arena[i], '#') << "write past the size at " << i;
        // A failed conversion must record exactly one error: a buffer overflow attributed to the
        // rtxUnicode module, read from the tail of the context's error list.
        if (res < 0) {
            ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
            const RtxErrInfo* err = static_cast<const RtxErrInfo*>(ctxt.errInfoList.tail->data);
            EXPECT_EQ(err->status, RTERR_BUFOVFLW);
            EXPECT_STREQ(err->stack[0].module, "rtxUnicode");
        } else {
            EXPECT_EQ(std::string(arena, c.bytes.size()), c.bytes);
        }
    }
}

TEST_F(UcsTest, HeapConversions) {
    const uint16_t euro[] = {0x20AC, 0};
    // rtxUCSToCStr keeps only the low byte of each unit, so 0x20AC comes out as the single byte
    // 0xAC.
    char* c = rtxUCSToCStr(&ctxt, euro);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c, "\xAC");
    c = rtxUCSToCStr(&ctxt, kAbc);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c, "abc");
    EXPECT_EQ(rtxUCSToCStr(&ctxt, nullptr), nullptr);

    const uint16_t mixed[] = {'A', 0xE9, 0x20AC, 0};
    char* u = rtxUCSToDynUTF8(&ctxt, mixed);
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u, "A\xC3\xA9\xE2\x82\xAC");
    // The UTF-8 copy must be a block of the context's memory heap, so freeing the context in
    // TearDown also frees it.
    EXPECT_NE(rtxMemHeapCheckPtr(&ctxt, u), 0);
    u = rtxUCSToDynUTF8(&ctxt, kEmpty);
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u, "");
    EXPECT_EQ(rtxUCSToDynUTF8(&ctxt, nullptr), nullptr);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);
}

TEST(UcsText, PrintWritesHexForUnitsAbove127) {
    const uint16_t text[] = {'A', 233, 0x7F, 0x20AC, ' ', 0};
    FILE* fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    // A null text prints nothing, so the file holds only the first text.
    rtxUCSStrPrintFile(fp, text);
    rtxUCSStrPrintFile(fp, nullptr);
    rewind(fp);
    char out[64] = {};
    size_t n = fread(out, 1, sizeof out - 1, fp);
    fclose(fp);
    // 233 and 0x20AC print as a backslash, "0x" and lowercase hex, while 0x7F is not above 127 and
    // stays a raw byte.
    EXPECT_EQ(std::string(out, n), "A\\0xe9\x7f\\0x20ac ");
}

} // namespace
