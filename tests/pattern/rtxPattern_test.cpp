/* Tests of the pattern checks: the compiled-pattern cache (hits by address
 * and text, failed compilations, the size cap), the buffer variant's
 * bounds, and the diagnostic output. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rtxDiag.h"
#include "rtxPattern.h"
#include "rtxPatternTestUtil.h"

namespace {

// Checks the cache of compiled patterns behind rtxMatchPattern, kept in the context's patternCache
// list, and the buffer-reading rtxMatchPattern2. A hit needs the same pattern address and, as the
// reused-buffer case shows, the same text; it moves its entry to the front and reuses its
// automaton. A failed compilation keeps an entry with a null regexp that is compiled again on each
// call, and past RTX_PATTERN_CACHE_MAX entries the least recently used one is dropped. The
// fixture's helpers read the front entry and look for an entry by address.
class MatchPatternTest : public PatternTest {
  protected:
    // The cache must not be empty, since the head node is dereferenced.
    RtxPatternCacheEntry* head() {
        return (RtxPatternCacheEntry*)ctxt.patternCache.head->data;
    }
    // Compares addresses only, as the cache keys do, so an equal text at another address is not
    // found.
    bool cached(const char* pattern) {
        for (RtxDListNode* n = ctxt.patternCache.head; n != nullptr; n = n->next)
            if (((RtxPatternCacheEntry*)n->data)->pattern == pattern)
                return true;
        return false;
    }
};

TEST_F(MatchPatternTest, SamePointerCompilesOnceAndMovesToFront) {
    static const char kDigits[] = "\\d{3}";
    static const char kOther[] = "[a-z]+";
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "123", kDigits));
    RtxRegexp* first = head()->regexp;
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "abc", kOther));
    EXPECT_EQ(kOther, head()->pattern);
    // The second kDigits call is a hit: the count stays 2, kDigits is back at the front and its
    // regexp is the one compiled first.
    EXPECT_FALSE(rtxMatchPattern(&ctxt, "12", kDigits));
    EXPECT_EQ(2u, ctxt.patternCache.count);
    EXPECT_EQ(kDigits, head()->pattern);
    EXPECT_EQ(first, head()->regexp);
}

TEST_F(MatchPatternTest, EqualTextsAtTwoAddressesAreTwoEntries) {
    // Two strings with the same text have separate buffers, so each gets its own entry.
    std::string a = "a+", b = "a+";
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "aa", a.c_str()));
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "aa", b.c_str()));
    EXPECT_EQ(2u, ctxt.patternCache.count);
}

TEST_F(MatchPatternTest, FailedCompilationUpdatesItsEntry) {
    static const char kBad[] = "(a";
    // Each call finds the entry with a null regexp, compiles again and records one more error, so
    // after call i the count is i + 1.
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(rtxMatchPattern(&ctxt, "a", kBad));
        EXPECT_EQ(1u, ctxt.patternCache.count);
        EXPECT_EQ(nullptr, head()->regexp);
        EXPECT_EQ((uint32_t)(i + 1), rtxErrGetErrorCnt(&ctxt)); /* compiled again each time */
    }
    EXPECT_EQ(RTERR_REGEXP, errorStatus());
}

TEST_F(MatchPatternTest, ReusedAddressNeverFindsAStaleAutomaton) {
    char pattern[16];
    strcpy(pattern, "a+");
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "aa", pattern));
    // Same address, new text: the entry is recompiled, not reused, so "aa" no longer matches and
    // the count stays 1.
    strcpy(pattern, "b+");
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "bb", pattern));
    EXPECT_FALSE(rtxMatchPattern(&ctxt, "aa", pattern));
    EXPECT_EQ(1u, ctxt.patternCache.count);
}

TEST_F(MatchPatternTest, CacheIsCappedLeastRecentlyUsedOut) {
    std::vector<std::string> patterns;
    // There are MAX + 6 distinct patterns and x0 is used again after each one, so it stays most
    // recent; the six evicted are the oldest others, x1 to x6.
    for (int i = 0; i < RTX_PATTERN_CACHE_MAX + 6; i++)
        patterns.push_back("x" + std::to_string(i));
    for (const std::string& p : patterns) {
        EXPECT_TRUE(rtxMatchPattern(&ctxt, p.c_str(), p.c_str()));
        /* keep the first one in use: it must survive */
        EXPECT_TRUE(rtxMatchPattern(&ctxt, "x0", patterns[0].c_str()));
    }
    EXPECT_EQ((uint32_t)RTX_PATTERN_CACHE_MAX, ctxt.patternCache.count);
    EXPECT_TRUE(cached(patterns[0].c_str()));
    EXPECT_FALSE(cached(patterns[1].c_str()));
    EXPECT_TRUE(cached(patterns.back().c_str()));
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "x1", patterns[1].c_str())); /* compiled again */
}

TEST_F(MatchPatternTest, NullTextAndErrorsGiveFalse) {
    // A null text, a text the matcher cannot test and a null pattern each give false, and none of
    // them records an error.
    EXPECT_FALSE(rtxMatchPattern(&ctxt, nullptr, "a"));
    EXPECT_FALSE(rtxMatchPattern(&ctxt, "\x01", "."));
    EXPECT_FALSE(rtxMatchPattern(&ctxt, "a", nullptr));
    EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
}

/* The buffer holds exactly its bytes (no NUL after them), so a read past
 * its end shows under AddressSanitizer. */
TEST_F(MatchPatternTest, BufferTextStaysInsideTheBuffer) {
    struct BufCase {
        const char* id;
        std::string bytes;
        uint32_t byteIndex;
        const char* pattern;
        bool expected;
    };
    const BufCase cases[] = {
        {"whole buffer", "123", 0, "\\d{3}", true},
        {"from the index", "x12", 1, "\\d{2}", true},
        {"index at the end", "123", 3, "\\d*", true},
        {"index past the end", "123", 9, "", true},
        {"stops at a NUL",
         std::string("12\0"
                     "34",
                     5),
         0, "\\d{2}", true},
        {"long text", std::string(300, '7'), 0, "7{300}", true},
        {"long text differs", std::string(300, '7'), 0, "7{299}", false},
    };
    for (const BufCase& c : cases) {
        SCOPED_TRACE(c.id);
        uint8_t* data = (uint8_t*)malloc(c.bytes.size());
        memcpy(data, c.bytes.data(), c.bytes.size());
        // Initializing the context again for each case points it at the new buffer.
        ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, data, (uint32_t)c.bytes.size()));
        // The match reads from byteIndex to the buffer's end or its first NUL, so index 3 of "123"
        // and index 9 both leave an empty text, which "\\d*" and "" accept.
        ctxt.buffer.byteIndex = c.byteIndex;
        EXPECT_EQ(c.expected, rtxMatchPattern2(&ctxt, c.pattern) != 0);
        free(data);
    }
}

TEST_F(MatchPatternTest, DiagnosticsPrintTheCheckAndTheDump) {
    static const char kDigits[] = "\\d{3}";
    // With diagnostics on, the check line and the compiled pattern's dump go to stdout; fflush
    // moves the C stream's output into the capture before it is read.
    rtxSetDiag(&ctxt, TRUE);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "123", kDigits));
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("rtxMatchPattern: text='123' pat='\\d{3}' stat=1\n"));
    EXPECT_NE(std::string::npos, out.find(" regexp: '\\d{3}' \n1 atoms:\n"));

    rtxSetDiag(&ctxt, FALSE);
    testing::internal::CaptureStdout();
    // With diagnostics off the same call, now a cache hit, prints nothing.
    EXPECT_TRUE(rtxMatchPattern(&ctxt, "123", kDigits));
    fflush(stdout);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

} // namespace
