// UTF-8 toolkit: validation and decoding (with the strict forms XML needs),
// counting, single-character encoding and decoding, comparisons, heap
// copies, trimming and splitting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxError.h"
#include "rtxUTF8.h"

namespace {

class Utf8Test : public ::testing::Test {
  protected:
    void SetUp() override {
        rtxInitContext(&ctxt);
    }
    void TearDown() override {
        rtxFreeContext(&ctxt);
    }
    // Yields the most recently recorded error, or null when none is recorded, so tests can check
    // before dereferencing.
    const RtxErrInfo* lastError() const {
        if (ctxt.errInfoList.tail == nullptr)
            return nullptr;
        return static_cast<const RtxErrInfo*>(ctxt.errInfoList.tail->data);
    }
    RtxContext ctxt;
};

struct ValidateCase {
    const char* id;
    std::string bytes;
    int expected; // character count or -18
    // The index is where the faulty sequence's lead byte stands, not where the fault shows. For
    // example, "ab\xE2\x82" reports 2, not 4.
    int badIndex; // byte index staged as parameter, when expected is -18
};

TEST_F(Utf8Test, ValidateAcceptsWellFormedAndRejectsEveryMalformedForm) {
    const ValidateCase cases[] = {
        {"empty", "", 0, 0},
        {"ascii", "abc", 3, 0},
        {"two-byte",
         "a\xC3\xA9"
         "b",
         3, 0},
        {"smallest three-byte U+0800", "\xE0\xA0\x80", 1, 0},
        {"last before surrogates U+D7FF", "\xED\x9F\xBF", 1, 0},
        {"U+FFFF", "x\xEF\xBF\xBF", 2, 0},
        {"smallest four-byte U+10000", "\xF0\x90\x80\x80", 1, 0},
        {"largest code U+10FFFF", "\xF4\x8F\xBF\xBF", 1, 0},
        {"stray continuation", "a\xA9", -18, 1},
        {"bad continuation", "a\xC3(", -18, 1},
        {"lone lead at end", "\xC3", -18, 0},
        {"three-byte cut off", "ab\xE2\x82", -18, 2},
        {"four-byte cut off", "\xF0\x9F\x98", -18, 0},
        {"overlong C0 AF", "\xC0\xAF", -18, 0},
        {"overlong C0 80", "x\xC0\x80", -18, 1},
        {"overlong C1 BF", "\xC1\xBF", -18, 0},
        {"overlong E0 80 80", "\xE0\x80\x80", -18, 0},
        {"overlong E0 9F BF", "\xE0\x9F\xBF", -18, 0},
        {"overlong F0 80 80 80", "\xF0\x80\x80\x80", -18, 0},
        {"overlong F0 8F BF BF", "\xF0\x8F\xBF\xBF", -18, 0},
        {"surrogate ED A0 80", "ok\xED\xA0\x80", -18, 2},
        {"surrogate ED BF BF", "\xED\xBF\xBF", -18, 0},
        {"above 10FFFF F4 90 80 80", "\xF4\x90\x80\x80", -18, 0},
        {"lead F5", "\xF5\x80\x80\x80", -18, 0},
        {"five-byte form", "\xF8\x88\x80\x80\x80", -18, 0},
        {"six-byte form", "\xFC\x84\x80\x80\x80\x80", -18, 0},
        {"byte FE", "a\xFE", -18, 1},
        {"byte FF", "\xFF", -18, 0},
        /* ASCII runs are counted eight bytes at a time: characters and
         * faults after and inside such runs keep their count and place. */
        {"long ascii", "abcdefghijklmnopq", 17, 0},
        {"two-byte after a run", "abcdefgh\xC3\xA9xyz", 12, 0},
        {"stray after a run", "abcdefghij\x80", -18, 10},
        {"cut off inside a word", "abcdefghijklm\xE2\x82", -18, 13},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Clears errors left by the previous case, so the count checks see only this call.
        rtxErrReset(&ctxt);
        EXPECT_EQ(rtxValidateUTF8(&ctxt, c.bytes.c_str()), c.expected);
        // The -18 expectation is the one compared with RTERR_INVUTF8 here, so only failing cases
        // check the recorded error.
        if (c.expected == RTERR_INVUTF8) {
            ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
            const RtxErrInfo* err = lastError();
            ASSERT_NE(err, nullptr);
            EXPECT_EQ(err->status, RTERR_INVUTF8);
            ASSERT_EQ(err->parmCount, 1);
            // The error parameter is stored as decimal text, so the index is compared through
            // std::to_string.
            EXPECT_STREQ(err->parms[0], std::to_string(c.badIndex).c_str());
            EXPECT_STREQ(err->stack[0].module, "rtxUTF8");
        } else {
            EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);
        }
        /* The strict single-character decoder agrees character by character
         * and stops at the same byte. */
        const char* p = c.bytes.c_str();
        int count = 0;
        // n starts at 99 to prove that rtxUTF8DecodeStrict overwrites it on every path, including
        // the NUL and failure.
        uint32_t n = 99;
        int32_t code;
        // A positive result is a code point and 0 means the NUL was reached, so the loop stops at
        // the NUL or on -1. count < 100 stops a decoder that never advances.
        while ((code = rtxUTF8DecodeStrict(p, &n)) > 0 && count < 100) {
            p += n;
            count++;
        }
        if (c.expected >= 0) {
            EXPECT_EQ(code, 0);
            // At the terminating NUL the decoder reports zero bytes used.
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(count, c.expected);
        } else {
            EXPECT_EQ(code, -1);
            // On failure the decoder reports one byte, and p must have stopped at the same offset
            // that rtxValidateUTF8 recorded.
            EXPECT_EQ(n, 1u);
            EXPECT_EQ(p - c.bytes.c_str(), (long)c.badIndex);
        }
    }
    uint32_t n = 0;
    EXPECT_EQ(rtxUTF8DecodeStrict("\xF4\x8F\xBF\xBF", &n), 0x10FFFF);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(rtxUTF8DecodeStrict("\xC3\xA9", &n), 0xE9);
    EXPECT_EQ(n, 2u);
    // Null input fails with -1, like malformed text.
    EXPECT_EQ(rtxUTF8DecodeStrict(nullptr, &n), -1);
}

TEST_F(Utf8Test, ToUnicodeStoresLow16BitsAndStopsWhenArrayIsFull) {
    const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a é € U+1F600
    uint16_t units[4] = {};
    EXPECT_EQ(rtxUTF8ToUnicode(&ctxt, text, units, 4), 4);
    EXPECT_EQ(units[0], 0x61);
    EXPECT_EQ(units[1], 0xE9);
    EXPECT_EQ(units[2], 0x20AC);
    // U+1F600 does not fit in 16 bits, so only its low 16 bits, 0xF600, are stored and no
    // surrogate pair is produced.
    EXPECT_EQ(units[3], 0xF600);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);

    // The third slot lies outside the capacity of 2 and holds a sentinel to catch writes past the
    // capacity.
    uint16_t small[3] = {0, 0, 0xBEEF};
    // The text has four characters but room for two, so the call returns RTERR_BUFOVFLW and
    // records it as the context's last error.
    EXPECT_EQ(rtxUTF8ToUnicode(&ctxt, text, small, 2), RTERR_BUFOVFLW);
    EXPECT_EQ(small[0], 0x61); // what was stored stays
    EXPECT_EQ(small[1], 0xE9);
    EXPECT_EQ(small[2], 0xBEEF); // nothing beyond the capacity
    EXPECT_EQ(rtxErrGetLastError(&ctxt), RTERR_BUFOVFLW);

    // Null text converts to zero units.
    EXPECT_EQ(rtxUTF8ToUnicode(&ctxt, nullptr, units, 4), 0);
}

// Counting looks at lead bytes only. A stray continuation byte or an FF anywhere makes the whole
// result 0, while a cut-off final character or an overlong form still counts by its lead.
TEST(Utf8Count, CountsByLeadBytesOnly) {
    struct Case {
        const char* id;
        std::string bytes;
        uint32_t nbytes;
        uint32_t expected;
    } cases[] = {
        {"ascii", "abc", 3, 3},
        {"mixed", "a\xC3\xA9\xE2\x82\xAC", 6, 3},
        {"stray continuation makes 0",
         "a\xA9"
         "b",
         3, 0},
        {"byte FF makes 0", "ab\xFF", 3, 0},
        {"cut-off final character counts", "a\xE2\x82", 3, 2},
        {"byte count limits the walk",
         "a\xC3\xA9"
         "bc",
         3, 2},
        {"overlong is counted by its lead", "\xC0\xAF", 2, 1},
        {"zero bytes", "abc", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rtxCalcUTF8Len(c.bytes.data(), c.nbytes), c.expected);
        // rtxUTF8Len reads up to the NUL, so it is checked only where nbytes covers the whole
        // string.
        if (c.nbytes == c.bytes.size()) {
            EXPECT_EQ(rtxUTF8Len(c.bytes.c_str()), c.expected);
        }
    }
    EXPECT_EQ(rtxUTF8Len(nullptr), 0u);
    EXPECT_EQ(rtxUTF8LenBytes(nullptr), 0u);
    // rtxUTF8LenBytes counts bytes, not characters: 3 for this two-character text.
    EXPECT_EQ(rtxUTF8LenBytes("a\xC3\xA9"), 3u);
}

TEST(Utf8Char, SizeFollowsTheEncodingMasks) {
    // Sizes are not capped at U+10FFFF: 0x200000 through 0x3FFFFFF take 5 bytes, and values up to
    // 0x7FFFFFFF take 6.
    const std::pair<uint32_t, int> cases[] = {
        {0, 1},       {0x7F, 1},     {0x80, 2},     {0x7FF, 2},     {0x800, 3},     {0xFFFF, 3},
        {0x10000, 4}, {0x1FFFFF, 4}, {0x200000, 5}, {0x3FFFFFF, 5}, {0x4000000, 6}, {0x7FFFFFFF, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(rtxUTF8CharSize(c.first), c.second);
    }
}

TEST(Utf8Char, EncodeNeedsTheWholeSequenceAndRoundTrips) {
    struct Case {
        uint32_t code;
        std::string bytes;
    } cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const uint32_t k = static_cast<uint32_t>(c.bytes.size());
        char buf[8];
        memset(buf, '#', sizeof buf);
        // One byte short of the full sequence must fail with -1 and leave the whole buffer
        // untouched, so no partial sequence is ever written.
        EXPECT_EQ(rtxUTF8EncodeChar(c.code, buf, k - 1), -1);
        EXPECT_EQ(std::string(buf, sizeof buf), std::string(8, '#')); // nothing written
        ASSERT_EQ(rtxUTF8EncodeChar(c.code, buf, k), static_cast<int>(k));
        EXPECT_EQ(std::string(buf, k), c.bytes);
        // The byte after the sequence stays '#', so the encoder writes no terminating NUL.
        EXPECT_EQ(buf[k], '#');

        // DecodeChar gets exactly k available bytes and a null context, and must report all k as
        // used.
        uint32_t used = k;
        EXPECT_EQ(rtxUTF8DecodeChar(nullptr, c.bytes.data(), &used), static_cast<int>(c.code));
        EXPECT_EQ(used, k);
        // used starts at 99 to show that CharToWC overwrites it with the sequence length.
        used = 99;
        EXPECT_EQ(rtxUTF8CharToWC(c.bytes.c_str(), &used), static_cast<int>(c.code));
        EXPECT_EQ(used, k);
    }
    char buf[8];
    // Code points from 0x80000000 up fail with -1 even when the buffer has room.
    EXPECT_EQ(rtxUTF8EncodeChar(0x80000000u, buf, sizeof buf), -1); // needs FE/FF leads
}

TEST_F(Utf8Test, DecodeCharRejectsMalformedAndIncompleteCharacters) {
    // wc: what rtxUTF8CharToWC, which has no byte limit, makes of the text
    struct Case {
        const char* id;
        const char* text;
        uint32_t avail;
        int wc;
    } cases[] = {
        {"null text", nullptr, 4, -1},
        {"stray continuation", "\xA9", 4, -1},
        {"bad continuation", "\xE2(\xAC", 4, -1},
        {"fewer bytes available than due", "\xE2\x82\xAC", 2, 0x20AC},
        {"nothing available", "a", 0, 'a'},
        {"NUL ends the character", "\xE2\x82", 8, -1},
        {"byte FE", "\xFE", 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        rtxErrReset(&ctxt);
        uint32_t n = c.avail;
        // Each case fails with RTERR_INVUTF8 in two ways: with a context, it records one error
        // whose parameter is "0"; with a null context, it records nothing.
        EXPECT_EQ(rtxUTF8DecodeChar(&ctxt, c.text, &n), RTERR_INVUTF8);
        ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
        ASSERT_EQ(lastError()->parmCount, 1);
        EXPECT_STREQ(lastError()->parms[0], "0");
        n = c.avail;
        EXPECT_EQ(rtxUTF8DecodeChar(nullptr, c.text, &n), RTERR_INVUTF8);
        uint32_t used = 7;
        // Where DecodeChar failed only for lack of available bytes (avail 2 and 0), CharToWC still
        // decodes the whole character, as the wc values show.
        EXPECT_EQ(rtxUTF8CharToWC(c.text, &used), c.wc);
        if (c.wc < 0) {
            // On failure CharToWC sets the byte count to 0.
            EXPECT_EQ(used, 0u);
        }
    }
    // A null byte-count pointer is also rejected as RTERR_INVUTF8.
    EXPECT_EQ(rtxUTF8DecodeChar(&ctxt, "\xE2\x82\xAC", nullptr), RTERR_INVUTF8);
    uint32_t n = 4;
    EXPECT_EQ(rtxUTF8DecodeChar(nullptr, "z", &n), 'z');
    EXPECT_EQ(n, 1u);
}

TEST_F(Utf8Test, HeapCopies) {
    char* copy = rtxUTF8Strdup(&ctxt, "a\xC3\xA9");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "a\xC3\xA9");
    EXPECT_NE(rtxMemHeapCheckPtr(&ctxt, copy), 0);

    // Strndup copies the first n bytes and adds a NUL: 2 gives "ab", and 0 gives an empty string
    // rather than null.
    char* part = rtxUTF8Strndup(&ctxt, "abcdef", 2);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "ab");
    char* empty = rtxUTF8Strndup(&ctxt, "abc", 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");

    EXPECT_EQ(rtxUTF8Strdup(&ctxt, nullptr), nullptr);
    EXPECT_EQ(rtxUTF8Strndup(&ctxt, nullptr, 2), nullptr);
    // A negative length yields null instead of a copy.
    EXPECT_EQ(rtxUTF8Strndup(&ctxt, "abc", -1), nullptr);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u); // copies never record
}

TEST(Utf8Compare, EqualityAndOrder) {
    // Strcmp returns only -1, 0 or 1, while Strncmp returns the byte difference. In "prefix sorts
    // first", the NUL of "ab" minus 'c' gives -'c'. A null text sorts before any other, and two
    // nulls compare 0 yet are not equal. With an n of 0, StrnEqual is FALSE.
    struct Case {
        const char* id;
        const char* a;
        const char* b;
        uint32_t n;
        OSBOOL equal, nEqual;
        int cmp, ncmp;
    } cases[] = {
        {"same", "abc", "abc", 3, TRUE, TRUE, 0, 0},
        {"both empty", "", "", 1, TRUE, TRUE, 0, 0},
        {"equal in first n, differ later", "abcX", "abcY", 3, FALSE, TRUE, -1, 0},
        {"differ within n", "abc", "abd", 3, FALSE, FALSE, -1, 'c' - 'd'},
        {"prefix sorts first", "ab", "abc", 5, FALSE, FALSE, -1, -'c'},
        {"longer sorts last", "abc", "ab", 5, FALSE, FALSE, 1, 'c'},
        {"bytes compare unsigned", "\xC3\xA9", "a", 2, FALSE, FALSE, 1, 0xC3 - 'a'},
        {"n of 0", "abc", "xyz", 0, FALSE, FALSE, -1, 0},
        {"first null", nullptr, "a", 1, FALSE, FALSE, -1, -1},
        {"second null", "a", nullptr, 1, FALSE, FALSE, 1, 1},
        {"both null", nullptr, nullptr, 1, FALSE, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rtxUTF8StrEqual(c.a, c.b), c.equal);
        EXPECT_EQ(rtxUTF8StrnEqual(c.a, c.b, c.n), c.nEqual);
        EXPECT_EQ(rtxUTF8Strcmp(c.a, c.b), c.cmp);
        EXPECT_EQ(rtxUTF8Strncmp(c.a, c.b, c.n), c.ncmp);
    }
}

TEST(Utf8Search, StrChrFindsWholeCharacters) {
    const char* text = "a\xC3\xA9\xE2\x82\xAC"
                       "b";
    // The result points at the character's lead byte. The euro sign starts at offset 3, after the
    // 1-byte 'a' and the 2-byte é.
    EXPECT_EQ(rtxUTF8StrChr(text, 0x20AC), text + 3);
    EXPECT_EQ(rtxUTF8StrChr(text, 'b'), text + 6);
    EXPECT_EQ(rtxUTF8StrChr(text, 0xA9), nullptr); // a byte inside é is no character
    EXPECT_EQ(rtxUTF8StrChr(text, 'z'), nullptr);
    // The search stops at the stray continuation byte, so the 'b' after it is never reached.
    EXPECT_EQ(rtxUTF8StrChr("a\xA9"
                            "b",
                            'b'),
              nullptr); // malformed text
    EXPECT_EQ(rtxUTF8StrChr(nullptr, 'a'), nullptr);
}

TEST(Utf8Trim, RemoveWhiteSpaceFromBothEnds) {
    struct Case {
        const char* id;
        const char* text;
        uint32_t n;
        int expected;
        // expected is the trimmed byte count, and startOffset is where *start must point. In "both
        // ends", three leading blanks are skipped, the 4 bytes "ab c" remain, and \r\n\v\f are all
        // trimmed. For "only spaces", start lands past the spaces with length 0.
        int startOffset;
    } cases[] = {
        {"both ends", " \t ab c\r\n\v\f", 11, 4, 3},
        {"nothing to trim", "abc", 3, 3, 0},
        {"only spaces", "   ", 3, 0, 3},
        {"empty", "", 0, 0, 0},
        {"byte count limits the text", "  ab   cd", 5, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const char* start = nullptr;
        EXPECT_EQ(rtxUTF8RemoveWhiteSpace(c.text, c.n, &start), c.expected);
        EXPECT_EQ(start, c.text + c.startOffset);
    }
    const char* start = nullptr;
    // Null text is reported as RTERR_INVPARAM, not as an empty result.
    EXPECT_EQ(rtxUTF8RemoveWhiteSpace(nullptr, 3, &start), RTERR_INVPARAM);
}

TEST(Utf8Split, NextTokWalksTokensAndNeverPassesTheEnd) {
    char text[] = " one\ttwo  \n three";
    std::vector<std::string> tokens;
    char* p = text;
    // The guard caps the walk at 10 calls in case the tokenizer never returns null.
    for (int guard = 0; guard < 10; guard++) {
        char* next = nullptr;
        char* tok = rtxUTF8StrNextTok(p, &next);
        if (tok == nullptr)
            break;
        tokens.push_back(tok);
        // next must stay inside the array, so feeding it back as the next start never reads past
        // the text.
        ASSERT_GE(next, text);
        ASSERT_LE(next, text + sizeof text - 1); // at most the terminating NUL
        p = next;
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));

    char blank[] = "  \t ";
    char* next = nullptr;
    // Text made only of white space yields no token, and so does null text.
    EXPECT_EQ(rtxUTF8StrNextTok(blank, &next), nullptr);
    EXPECT_EQ(rtxUTF8StrNextTok(nullptr, &next), nullptr);
}

TEST(Utf8Copy, BoundedCopiesNeverTruncate) {
    char buf[8];
    memset(buf, '#', sizeof buf);
    // A copy fails with null and leaves buf untouched when the source and its NUL do not fit. The
    // 3-byte "a\xC3\xA9" needs size 4.
    EXPECT_EQ(rtxUTF8Strcpy(buf, 3, "a\xC3\xA9"), nullptr);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(rtxUTF8Strcpy(buf, 4, "a\xC3\xA9"), buf);
    EXPECT_STREQ(buf, "a\xC3\xA9");
    // Three bytes plus a NUL exceed size 3, so this fails too; the 2 bytes of "xy" fit with their
    // NUL.
    EXPECT_EQ(rtxUTF8Strncpy(buf, 3, "a\xC3\xA9", 3), nullptr);
    EXPECT_EQ(rtxUTF8Strncpy(buf, 3, "xyz", 2), buf);
    EXPECT_STREQ(buf, "xy");
}

} // namespace
