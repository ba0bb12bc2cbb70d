/* Tests of the pattern compiler and matcher: a table of pattern / text /
 * expected result, the compiler's errors and limits, the dump, and texts
 * that make a backtracking matcher loop, give up or take exponential time. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rtxPattern.h"
#include "rtxPatternTestUtil.h"
#include "rtxRegExp.h"

namespace {

// Checks the pattern compiler and matcher directly: rtxRegexpCompile builds an RtxRegexp in a
// context, rtxRegexpExec tests a whole text against it, and rtxRegFreeRegexp releases it, in that
// order, while compile errors are read from the context's error list through the fixture's
// helpers. Tables fix the results for syntax, class escapes, Unicode categories and blocks, class
// subtraction, counted repetition and texts that cannot be tested, and the first error message of
// each invalid pattern. Other cases cover the nesting and size limits, the printed dump and the
// single-character checks, long texts that must stay fast, and random patterns over a, b and c
// compared with a reference built from sets of positions.
struct MatchCase {
    const char* id;
    const char* pattern;
    const char* text;
    // 1 is a match and 0 none; the table expects -4 where the text holds a character that cannot
    // be tested or the pattern names an unknown block.
    int expected; /* result of rtxRegexpExec */
};

/* clang-format off */
const MatchCase kMatchCases[] = {
    /* syntax */
    {"empty pattern, empty text", "", "", 1},
    {"empty pattern, text", "", "a", 0},
    {"star on empty", "a*", "", 1},
    {"char on empty", "a", "", 0},
    {"empty alternative 1", "a|", "", 1},
    {"empty alternative 2", "a|", "a", 1},
    {"alternatives 1", "a|b", "a", 1},
    {"alternatives 2", "a|b", "b", 1},
    {"alternatives 3", "a|b", "c", 0},
    {"sequence", "abc", "abc", 1},
    {"sequence short", "abc", "ab", 0},
    {"group alt", "(a|b)c", "bc", 1},
    {"group alt bad", "(a|b)c", "cc", 0},
    {"quantifiers", "a?b+c*", "abbcc", 1},
    {"quantifiers min", "a?b+c*", "b", 1},
    {"quantifiers plus needs one", "a?b+c*", "ac", 0},
    {"brace as char", "{a}", "{a}", 1},
    {"caret and dash as chars", "^-", "^-", 1},
    {"n or more", "x{2,}", "xxxxx", 1},
    {"n or more short", "x{2,}", "x", 0},
    {"up to m", "x{,2}", "", 1},
    {"up to m full", "x{,2}", "xx", 1},
    {"up to m over", "x{,2}", "xxx", 0},
    {"max below min", "x{2,1}", "xx", 0},
    {"max 0 is min", "x{3,0}", "xxx", 1},
    {"any char", ".", "a", 1},
    {"any char not LF", ".", "\n", 0},
    {"any char not CR", ".", "\r", 0},
    {"LF escape", "\\n", "\n", 1},
    {"CR escape", "\\r", "\r", 1},
    {"TAB escape", "\\t", "\t", 1},
    {"escapes in class", "[\\n\\r\\t]", "\t", 1},
    {"escaped metachars", "\\.\\?\\*\\+\\(\\)\\{\\}\\|\\[\\]\\^\\-\\\\", ".?*+(){}|[]^-\\", 1},
    {"char ref outside class is text", "&#x41;", "&#x41;", 1},
    {"char ref hex", "[&#x41;]", "A", 1},
    {"char ref lower hex", "[&#x6a;]", "j", 1},
    {"char ref upper hex", "[&#x6A;]", "j", 1},
    {"char ref decimal", "[&#65;]", "A", 1},
    {"unknown escape in class", "[\\x]", "x", 1},
    {"trailing dash 1", "[a-]", "-", 1},
    {"trailing dash 2", "[a-]", "a", 1},
    {"trailing dash 3", "[a-]", "b", 0},
    {"leading dash", "[-a]", "-", 1},
    {"escaped dash", "[+\\-]", "-", 1},
    {"escape as range start", "[\\t-\\r]", "\n", 1},
    {"range", "[b-d]+", "bcd", 1},
    {"range out", "[b-d]", "e", 0},
    {"UTF-8 literal", "\xC3\xA9+", "\xC3\xA9\xC3\xA9", 1},
    {"UTF-8 range", "[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", 1},
    {"four-byte char", "\xF0\x90\x8C\xB0", "\xF0\x90\x8C\xB0", 1},

    /* class escapes */
    {"\\s space", "\\s", " ", 1},
    {"\\s letter", "\\s", "a", 0},
    {"\\S", "\\S", "a", 1},
    {"\\S space", "\\S", "\t", 0},
    {"\\i letter", "\\i", "a", 1},
    {"\\i underscore", "\\i", "_", 1},
    {"\\i colon", "\\i", ":", 1},
    {"\\i digit", "\\i", "1", 0},
    {"\\I digit", "\\I", "1", 1},
    {"\\c digit", "\\c", "1", 1},
    {"\\c dot", "\\c", ".", 1},
    {"\\c extender", "\\c", "\xC2\xB7", 1},
    {"\\c combining", "\\c", "\xCC\x80", 1},
    {"\\c space", "\\c", " ", 0},
    {"\\C space", "\\C", " ", 1},
    {"\\d ascii", "\\d", "5", 1},
    {"\\d arabic-indic", "\\d", "\xD9\xA0", 1},
    {"\\d superscript two", "\\d", "\xC2\xB2", 0},
    {"\\D", "\\D", "a", 1},
    {"\\w letter", "\\w", "a", 1},
    {"\\w punct", "\\w", ".", 0},
    {"\\w space", "\\w", " ", 0},
    {"\\W punct", "\\W", ".", 1},
    {"\\W letter", "\\W", "a", 0},

    /* categories and blocks (Unicode 3.1, full ranges) */
    {"Lu", "\\p{Lu}", "A", 1},
    {"Lu lower", "\\p{Lu}", "a", 0},
    {"not Lu", "\\P{Lu}", "a", 1},
    {"not Lu upper", "\\P{Lu}", "A", 0},
    {"L inside CJK range", "\\p{L}", "\xE4\xB8\x81", 1},           /* U+4E01 */
    {"Lo inside Hangul range", "\\p{Lo}", "\xEA\xB0\x81", 1},      /* U+AC01 */
    {"Co inside private use", "\\p{Co}", "\xEE\x80\x81", 1},       /* U+E001 */
    {"Nd", "\\p{Nd}", "\xD9\xA0", 1},
    {"Cn never", "\\p{Cn}", "a", 0},
    {"Zs 200B in 3.1", "\\p{Zs}", "\xE2\x80\x8B", 1},
    {"Cf 180B in 3.1", "\\p{Cf}", "\xE1\xA0\x8B", 1},
    {"Me 06DD in 3.1", "\\p{Me}", "\xDB\x9D", 1},
    {"Mc 0B83 in 3.1", "\\p{Mc}", "\xE0\xAE\x83", 1},
    {"Po 17D7 in 3.1", "\\p{Po}", "\xE1\x9F\x97", 1},
    {"block BasicLatin", "\\p{IsBasicLatin}+", "az", 1},
    {"block BasicLatin out", "\\p{IsBasicLatin}", "\xC3\xA9", 0},
    {"block with hyphen", "\\p{IsLatin-1Supplement}", "\xC3\xA9", 1},
    {"block inside CJK", "\\p{IsCJKUnifiedIdeographs}", "\xE4\xB8\x81", 1},
    {"block PrivateUse first range", "\\p{IsPrivateUse}", "\xEE\x80\x80", 1},
    {"block Specials FEFF", "\\p{IsSpecials}", "\xEF\xBB\xBF", 1},
    {"unknown block", "\\p{IsNoSuchBlock}", "a", -4},
    {"unknown block inverted", "\\P{IsNoSuchBlock}", "a", 0},
    {"unknown block member", "[\\p{IsNoSuchBlock}]", "a", 1},
    {"category in class", "[\\p{Lu}\\d]+", "A1B2", 1},

    /* class semantics: union, then negation, then subtraction */
    {"negated class", "[^abc]", "d", 1},
    {"negated class member", "[^abc]", "b", 0},
    {"inverted member is positive", "[a\\P{L}]", "a", 1},
    {"inverted member is positive 2", "[a\\P{L}]", "1", 1},
    {"inverted member is positive 3", "[a\\P{L}]", "b", 0},
    {"caret not first is a char", "[a^b]", "^", 1},
    {"caret not first 2", "[a^b]", "b", 1},
    {"caret not first 3", "[a^b]", "c", 0},
    {"negated inverted", "[^\\P{L}]", "a", 1},
    {"negated inverted 2", "[^\\P{L}]", "1", 0},
    {"Lu or not L", "[a\\P{Lu}]", "x", 1},
    {"Lu or not L 2", "[a\\P{Lu}]", "B", 0},
    {"subtraction", "[a-z-[aeiou]]", "b", 1},
    {"subtraction removed", "[a-z-[aeiou]]", "a", 0},
    {"subtract negated", "[a-z-[^aeiou]]", "a", 1},
    {"subtract negated 2", "[a-z-[^aeiou]]", "b", 0},
    {"nested subtraction", "[a-z-[aeiou-[e]]]", "e", 1},
    {"nested subtraction 2", "[a-z-[aeiou-[e]]]", "a", 0},
    {"negated minus", "[^a-[b]]", "c", 1},
    {"negated minus 2", "[^a-[b]]", "b", 0},
    {"char before subtraction", "[ab-[b]]", "a", 1},
    {"char before subtraction 2", "[ab-[b]]", "b", 0},
    {"dash before subtraction", "[--[x]]", "-", 1},

    /* counted groups and atoms */
    {"(ab){2}", "(ab){2}", "abab", 1},
    {"(ab){2} one", "(ab){2}", "ab", 0},
    {"(ab){2} three", "(ab){2}", "ababab", 0},
    {"(ab){1,3}", "(ab){1,3}", "ababab", 1},
    {"(ab){1,3} four", "(ab){1,3}", "abababab", 0},
    {"(ab){0,2} empty", "(ab){0,2}", "", 1},
    {"(a|bc){2,}", "(a|bc){2,}", "abca", 1},
    {"(a|bc){2,} one", "(a|bc){2,}", "a", 0},
    {"nested counters", "((ab){2}c){2}", "ababcababc", 1},
    {"nested counters short", "((ab){2}c){2}", "ababcabc", 0},
    {"nested counters with empty ones", "((a?){2}b?){2}", "aabaab", 1},
    {"nested counters with empty ones over", "((a?){2}b?){2}", "aaaaa", 0},
    {"counted group with star inside", "(a|(c){0,}c){2}", "ac", 1},
    {"counted atom zero pass", "ab{0,2}c", "ac", 1},
    {"counted atom one", "ab{0,2}c", "abc", 1},
    {"counted atom two", "ab{0,2}c", "abbc", 1},
    {"counted atom three", "ab{0,2}c", "abbbc", 0},
    {"counted atom short", "a{2,3}", "aab", 0},
    {"counted atom 2", "a{2,3}", "aa", 1},
    {"counted atom 3", "a{2,3}", "aaa", 1},

    /* the patterns of the test schema */
    {"schema 1 ok", "\\d{3}", "123", 1},
    {"schema 1 short", "\\d{3}", "12", 0},
    {"schema 1 long", "\\d{3}", "1234", 0},
    {"schema 1 letter", "\\d{3}", "12a", 0},
    {"schema 2 zero", "[+\\-]?([1-9][0-9]*)|0", "0", 1},
    {"schema 2 seven", "[+\\-]?([1-9][0-9]*)|0", "7", 1},
    {"schema 2 plus", "[+\\-]?([1-9][0-9]*)|0", "+12", 1},
    {"schema 2 minus", "[+\\-]?([1-9][0-9]*)|0", "-305", 1},
    {"schema 2 leading zero", "[+\\-]?([1-9][0-9]*)|0", "012", 0},
    {"schema 2 empty", "[+\\-]?([1-9][0-9]*)|0", "", 0},
    {"schema 2 signed zero", "[+\\-]?([1-9][0-9]*)|0", "+0", 0},
    {"schema 2 two signs", "[+\\-]?([1-9][0-9]*)|0", "--1", 0},
    {"schema 3 date", "[^\\-]{4}\\-[^\\-]{2}\\-[^\\-]{2}", "2004-12-31", 1},
    {"schema 3 short month", "[^\\-]{4}\\-[^\\-]{2}\\-[^\\-]{2}", "2004-1-31", 0},
    {"schema 3 dash in year", "[^\\-]{4}\\-[^\\-]{2}\\-[^\\-]{2}", "20-4-12-31", 0},
    {"schema 4 decimal", "\\d{4}\\.\\d{2}", "1234.50", 1},
    {"schema 4 one decimal", "\\d{4}\\.\\d{2}", "1234.5", 0},
    {"schema 4 comma", "\\d{4}\\.\\d{2}", "1234,50", 0},

    /* faults of a backtracking matcher and of the automaton, mended */
    {"a{0} only empty", "a{0}", "", 1},
    {"a{0} not a", "a{0}", "a", 0},
    {"(ab){0} only empty", "(ab){0}", "", 1},
    {"(ab){0} not ab", "(ab){0}", "ab", 0},
    {"x(ab){0}y", "x(ab){0}y", "xy", 1},
    {"loop of empty repetitions ends", "(a{0,2})*", "b", 0},
    {"loop of empty repetitions matches", "(a{0,2})*", "aaaaa", 1},
    {"counted atom gives back", "a{0,2}a", "a", 1},
    {"counted atom gives back 2", "a{1,3}ab", "aab", 1},
    {"empty repetitions make up the minimum", "(a?){3}", "a", 1},
    {"empty repetitions make up the minimum 2", "(a?){3}", "", 1},
    {"empty repetitions over", "(a?){3}", "aaaa", 0},
    {"empty first alternative", "(|a)b", "b", 1},
    {"empty first alternative 2", "(|a)b", "aab", 0},
    {"empty first alternative top", "|a", "aa", 0},
    {"empty last alternative in group", "(a|)b", "b", 1},
    {"loop of a branch end is its own", "a*|b", "ba", 0},
    {"loop of a shared target is its own", "(b|a*)", "ba", 0},
    {"group skip misses inner loop", "(bd*)*", "d", 0},
    {"group skip misses inner loop 2", "(bd*)*", "bddb", 1},
    {"optional group before a shared target", "(b|(b)?)b", "b", 1},
    {"optional group before a shared target 2", "(a|(bc)?)d", "d", 1},

    /* characters that cannot be tested */
    {"not an XML char", "a", "\x01", -4},
    {"not an XML char late", "ab", "a\x01", -4},
    {"malformed UTF-8", "a", "\xC3", -4},
    {"surrogate encoded", ".", "\xED\xA0\x80", -4},
    {"dead before bad char", "b", "a\x01", 0},
};
/* clang-format on */

class RegExpTest : public PatternTest {
  protected:
    // Compiles, runs and frees one pattern. A failed compilation is reported with its first error
    // message and returns -100, which no table entry expects, so the case fails its comparison
    // too.
    int run(const char* pattern, const char* text) {
        RtxRegexp* re = rtxRegexpCompile(&ctxt, pattern);
        if (re == nullptr) {
            ADD_FAILURE() << "does not compile: " << pattern << " (" << errorMessage() << ")";
            return -100;
        }
        int r = rtxRegexpExec(&ctxt, re, text);
        rtxRegFreeRegexp(&ctxt, re);
        return r;
    }
};

TEST_F(RegExpTest, MatchTable) {
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.expected, run(c.pattern, c.text)) << "pattern " << c.pattern;
    }
    // No case, not even one expecting -4, may leave an error in the context.
    EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctxt));
}

TEST_F(RegExpTest, NullArguments) {
    RtxRegexp* re = rtxRegexpCompile(&ctxt, "a");
    ASSERT_NE(nullptr, re);
    // A null text or a null regexp gives -1, and freeing a null regexp must be accepted.
    EXPECT_EQ(-1, rtxRegexpExec(&ctxt, re, nullptr));
    EXPECT_EQ(-1, rtxRegexpExec(&ctxt, nullptr, "a"));
    rtxRegFreeRegexp(&ctxt, re);
    rtxRegFreeRegexp(&ctxt, nullptr);
}

// Pairs an invalid pattern with the first error message its compilation must record.
struct ErrorCase {
    const char* id;
    const char* pattern;
    const char* message; /* of the first error */
};

/* clang-format off */
const ErrorCase kErrorCases[] = {
    {"open group", "(a", "xmlFAParseAtom: expecting ')'"},
    {"open class", "[ab", "xmlFAParseCharClass: ']' expected"},
    {"stray paren", "a)", "xmlFAParseRegExp: extra characters"},
    {"leading star", "*a", "xmlFAParseRegExp: extra characters"},
    {"double star", "a**", "xmlFAParseRegExp: extra characters"},
    {"unknown property", "\\p{Xx}", "Unknown char property"},
    {"property without brace", "\\pL", "Expecting '{'"},
    {"Cs has no escape", "\\p{Cs}", "Expecting '}'"},
    {"I without s", "\\p{Ixx}", "IsXXXX expected"},
    {"unknown escape", "a\\x", "internal: no atom generated"},
    {"lone backslash", "\\", "internal: no atom generated"},
    {"unterminated quantifier", "a{2", "Unterminated quantifier"},
    {"improper quantifier", "a{2,x}", "Improper quantifier"},
    {"minimum overflows", "a{2147483648}", "Improper quantifier: bound too large"},
    {"maximum overflows", "a{1,99999999999}", "Improper quantifier: bound too large"},
    {"range backwards", "[z-a]", "End of range is before start of range"},
    {"range cut off by the end", "[a-", "End of range is before start of range"},
    {"char ref hex digit", "[&#xZ;]", "Char ref: expecting [0-9A-F]"},
    {"char ref digit", "[&#;]", "Char ref: expecting [0-9]"},
    {"char ref semicolon", "[&#65]", "Char ref: expecting ';'"},
    {"bracket as member", "[[]", "Expecting a char range"},
    {"bad escape as range end", "[a-\\x]", "Invalid escape value"},
    {"open subtraction", "[a-[b", "charClassExpr: ']' expected"},
    {"class after subtraction", "[a-[b]", "xmlFAParseCharClass: ']' expected"},
    {"malformed UTF-8 in class", "[\xC3]", "Invalid UTF-8 sequence in character class"},
    {"surrogate in class", "[\xED\xA0\x80]", "Invalid UTF-8 sequence in character class"},
};
/* clang-format on */

TEST_F(RegExpTest, CompileErrors) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.id);
        // Resetting clears earlier errors, so index 0 of the error list is this pattern's first
        // error.
        rtxErrReset(&ctxt);
        EXPECT_EQ(nullptr, rtxRegexpCompile(&ctxt, c.pattern));
        ASSERT_GE(rtxErrGetErrorCnt(&ctxt), 1u);
        EXPECT_EQ(RTERR_REGEXP, errorStatus());
        // The module is read from the first stack frame of that error.
        EXPECT_STREQ("rtxRegExp", errorModule());
        EXPECT_EQ(c.message, errorMessage());
    }
}

TEST_F(RegExpTest, LargestQuantifierCompiles) {
    // 2147483647 is the largest bound accepted, while 2147483648 is rejected in the error table;
    // three a's fall short of the minimum, so exec gives 0.
    RtxRegexp* re = rtxRegexpCompile(&ctxt, "a{2147483647}");
    ASSERT_NE(nullptr, re);
    EXPECT_EQ(0, rtxRegexpExec(&ctxt, re, "aaa"));
    rtxRegFreeRegexp(&ctxt, re);
}

TEST_F(RegExpTest, ErrorKeepsRestOfPattern) {
    EXPECT_EQ(nullptr, rtxRegexpCompile(&ctxt, "ab)cd"));
    // The error's second text parameter holds the unparsed rest of the pattern, starting at the
    // stray ')'.
    RtxErrInfo* info = (RtxErrInfo*)ctxt.errInfoList.head->data;
    ASSERT_EQ(2, info->parmCount);
    EXPECT_STREQ(")cd", info->parms[1]);
}

/* Limits: compilation fails with -34 instead of exhausting the stack or
 * building an automaton without bound. */
TEST_F(RegExpTest, NestingAndSizeLimits) {
    struct Limit {
        const char* id;
        std::string pattern;
        bool compiles;
    };
    // Only the 200-deep groups stay within the limits; every other pattern must fail to compile
    // and record RTERR_REGEXP.
    const Limit limits[] = {
        {"groups 200 deep", std::string(200, '(') + "a" + std::string(200, ')'), true},
        {"groups 10000 deep", std::string(10000, '(') + "a" + std::string(10000, ')'), false},
        {"subtractions 10000 deep",
         "[" +
             [] {
                 // 10000 nested "a-[" inside one outer '[' need 10001 closing brackets, one per
                 // subtraction and one for the outer class.
                 std::string s;
                 for (int i = 0; i < 10000; i++)
                     s += "a-[";
                 return s;
             }() +
             "a" + std::string(10001, ']'),
         false},
        {"automaton too large",
         [] {
             // 20000 "ab|" and a final "b" make 20001 alternatives.
             std::string s;
             for (int i = 0; i < 20000; i++)
                 s += "ab|";
             return s + "b";
         }(),
         false},
        {"many counted groups",
         [] {
             // 300 groups, each counted twice, one after another.
             std::string s;
             for (int i = 0; i < 300; i++)
                 s += "(a){2}";
             return s;
         }(),
         false},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.id);
        rtxErrReset(&ctxt);
        RtxRegexp* re = rtxRegexpCompile(&ctxt, l.pattern.c_str());
        EXPECT_EQ(l.compiles, re != nullptr);
        if (re != nullptr) {
            // A pattern that compiles must still match "a", as the 200-deep groups around a single
            // a do.
            EXPECT_EQ(1, rtxRegexpExec(&ctxt, re, "a"));
            rtxRegFreeRegexp(&ctxt, re);
        } else {
            EXPECT_EQ(RTERR_REGEXP, errorStatus());
        }
    }
}

/* Texts on which a backtracking matcher loops, gives up or takes
 * exponential time; here each costs time linear in its length. */
TEST_F(RegExpTest, LongTexts) {
    struct LongCase {
        const char* id;
        const char* pattern;
        std::string text;
        int expected;
    };
    // Each text is long enough that a matcher trying the ways to split it one by one would not
    // finish; (a|aa)* alone splits 100,000 a's in exponentially many ways, and each case must
    // still return promptly.
    const LongCase cases[] = {
        {"[a-z]*x on 200,000 characters", "[a-z]*x", std::string(200000, 'q') + "x", 1},
        {"(a|aa)*b on 100,000 a", "(a|aa)*b", std::string(100000, 'a'), 0},
        {"(a|aa)*b on 100,000 a then b", "(a|aa)*b", std::string(100000, 'a') + "b", 1},
        {"(a*)*b", "(a*)*b", std::string(50000, 'a') + "c", 0},
        {"counted groups", "((a|b){1,3}c){2,}",
         [] {
             // 20000 copies of "abc" make 60000 characters, each copy being one round of
             // (a|b){1,3}c with two (a|b).
             std::string s;
             for (int i = 0; i < 20000; i++)
                 s += "abc";
             return s;
         }(),
         1},
        {"counted atom with large bounds", "(a{1,1000}b)*",
         [] {
             // 100 blocks of 999 a's and a b, each inside the 1 to 1000 bound of the counted atom.
             std::string s;
             for (int i = 0; i < 100; i++)
                 s += std::string(999, 'a') + "b";
             return s;
         }(),
         1},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.id);
        RtxRegexp* re = rtxRegexpCompile(&ctxt, c.pattern);
        ASSERT_NE(nullptr, re);
        EXPECT_EQ(c.expected, rtxRegexpExec(&ctxt, re, c.text.c_str()));
        rtxRegFreeRegexp(&ctxt, re);
    }
}

// Captures rtxRegexpPrint's output in memory through POSIX open_memstream; buf and len are valid
// only after fclose, and the buffer is then the caller's to free.
std::string dump(const RtxRegexp* re) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    rtxRegexpPrint(f, re);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}

TEST_F(RegExpTest, DumpOfD3) {
    RtxRegexp* re = rtxRegexpCompile(&ctxt, "\\d{3}");
    ASSERT_NE(nullptr, re);
    // The dump lists the pattern, one atom for \d with range 3-3, two states joined by one
    // transition on atom 0, and no counters.
    EXPECT_EQ(" regexp: '\\d{3}' \n"
              "1 atoms:\n"
              " 00  atom: decimal range 3-3 \n"
              "2 states:\n"
              " state: START 0, 1 transitions:\n"
              "  trans: atom 0, to 1\n"
              " state: FINAL 1, 0 transitions:\n"
              "0 counters:\n",
              dump(re));
    rtxRegFreeRegexp(&ctxt, re);
    // A null regexp prints a single NULL line.
    EXPECT_EQ(" regexp: NULL\n", dump(nullptr));
}

TEST_F(RegExpTest, DumpOfClassAndCounter) {
    // Only fragments of this dump are checked: the negative range atom of [^a-c], a range
    // transition on atom 0, a counter-based epsilon transition and the single counter's line.
    RtxRegexp* re = rtxRegexpCompile(&ctxt, "([^a-c]x){2}");
    ASSERT_NE(nullptr, re);
    std::string d = dump(re);
    EXPECT_NE(std::string::npos,
              d.find(" atom: ranges once 1 entries\n  range: negative charval a - c\n"));
    EXPECT_NE(std::string::npos, d.find("range charval [a-c] atom 0"));
    EXPECT_NE(std::string::npos, d.find("count based 0, epsilon to"));
    EXPECT_NE(std::string::npos, d.find("1 counters:\n 0: min 1 max 1\n"));
    rtxRegFreeRegexp(&ctxt, re);
}

TEST_F(RegExpTest, CharacterTests) {
    // RTXREG_RANGES gives -1, and the unknown type 99 gives a result equal to the third argument
    // in both calls; the unknown block "Nope" gives -1 with the third argument 0 and 0 with it 1.
    EXPECT_EQ(-1, rtxRegCheckCharacterRange(RTXREG_RANGES, 'a', 1, 0, 0, nullptr));
    EXPECT_EQ(0, rtxRegCheckCharacterRange(99, 'a', 0, 0, 0, nullptr));
    EXPECT_EQ(1, rtxRegCheckCharacterRange(99, 'a', 1, 0, 0, nullptr));
    EXPECT_EQ(-1, rtxRegCheckCharacterRange(RTXREG_BLOCK, 'a', 0, 0, 0, "Nope"));
    EXPECT_EQ(0, rtxRegCheckCharacterRange(RTXREG_BLOCK, 'a', 1, 0, 0, "Nope"));
    EXPECT_EQ(1, rtxRegCheckCharacterRange(RTXREG_NOTSPACE, 'a', 0, 0, 0, nullptr));
    EXPECT_EQ(0, rtxRegCheckCharacterRange(RTXREG_REALCHAR, '.', 0, 0, 0, nullptr));
    // A character-value atom matches its own code point; 0xFFFE gives -1, as does any character
    // checked against a subexpression atom.
    RtxRegAtom atom = {};
    atom.type = RTXREG_CHARVAL;
    atom.codepoint = 'a';
    EXPECT_EQ(1, rtxRegCheckCharacter(&atom, 'a'));
    EXPECT_EQ(-1, rtxRegCheckCharacter(&atom, 0xFFFE));
    atom.type = RTXREG_SUBEXPR;
    EXPECT_EQ(-1, rtxRegCheckCharacter(&atom, 'a'));
}

/* Random patterns over a small alphabet against a reference built with
 * them: each pattern comes with a function from the set of start positions
 * to the set of end positions (bit masks over a text of at most 8
 * characters), which is the plain set semantics of regular expressions. */
struct RefPattern {
    // text is the pattern, and ends maps a mask of start positions to the mask of positions where
    // a match can end, bit i being the point before character i of the subject.
    std::string text;
    std::function<uint32_t(uint32_t)> ends;
};

// Generates random patterns with their reference functions. The functions read the subject through
// a pointer to the subject member, so the generator must outlive them and subject must point at
// the current text whenever ends is called.
class RandomPatterns {
  public:
    // A fixed seed gives the same patterns on every run.
    explicit RandomPatterns(uint32_t seed) : rng_(seed) {}
    const std::string* subject = nullptr;

    // Builds one to three quantified atoms in sequence, composing their end functions so each
    // piece starts where the one before ended; one time in six it adds a top-level alternative
    // whose ends are joined by union.
    RefPattern gen(int depth) {
        RefPattern seq{"", [](uint32_t s) { return s; }};
        int pieces = 1 + R(3);
        for (int i = 0; i < pieces; i++) {
            RefPattern atom = genAtom(depth);
            RefPattern piece = quantify(atom);
            auto f1 = seq.ends, f2 = piece.ends;
            seq = {seq.text + piece.text, [f1, f2](uint32_t s) { return f2(f1(s)); }};
        }
        if (R(6) == 0) {
            // The alternative is drawn at depth 0, so it holds no groups.
            RefPattern alt = gen(0);
            auto f1 = seq.ends, f2 = alt.ends;
            seq = {seq.text + "|" + alt.text, [f1, f2](uint32_t s) { return f1(s) | f2(s); }};
        }
        return seq;
    }

  private:
    // Returns a value in [0, n); n must be positive.
    int R(int n) {
        return (int)(rng_() % (unsigned)n);
    }

    // For each start position i whose character satisfies pred, marks i + 1: on subject "ab" with
    // pred x == 'a', the mask 0b1 gives 0b10, and 0b10 gives 0.
    RefPattern charClass(const std::string& text, std::function<bool(char)> pred) {
        // subj holds the address of the subject member, so the text is read when ends is called,
        // not when the pattern is built.
        const std::string** subj = &subject;
        return {text, [subj, pred](uint32_t s) {
                    uint32_t out = 0;
                    const std::string& t = **subj;
                    for (size_t i = 0; i < t.size(); i++)
                        if ((s >> i & 1u) && pred(t[i]))
                            out |= 1u << (i + 1);
                    return out;
                }};
    }

    // At depth 0 only a, b, c, [ab] or [^a] come out; above it three draws in seven make a
    // parenthesized group of depth one less.
    RefPattern genAtom(int depth) {
        int k = R(depth > 0 ? 7 : 4);
        if (k < 3) {
            char c = "abc"[k];
            return charClass(std::string(1, c), [c](char x) { return x == c; });
        }
        if (k == 3) {
            if (R(2))
                return charClass("[ab]", [](char x) { return x == 'a' || x == 'b'; });
            return charClass("[^a]", [](char x) { return x != 'a'; });
        }
        RefPattern inner = gen(depth - 1);
        // One group in three gets an alternative, which one time in four is empty and gives a form
        // such as (a|).
        if (R(3) == 0) {
            RefPattern alt = R(4) ? gen(depth - 1) : RefPattern{"", [](uint32_t s) { return s; }};
            auto f1 = inner.ends, f2 = alt.ends;
            inner = {inner.text + "|" + alt.text, [f1, f2](uint32_t s) { return f1(s) | f2(s); }};
        }
        // Parentheses leave the end function unchanged.
        return {"(" + inner.text + ")", inner.ends};
    }

    RefPattern quantify(const RefPattern& atom) {
        struct Q {
            const char* text;
            int min, max; /* max -1: unbounded */
        };
        // Three of the nine entries add no quantifier, so an atom stays plain one draw in three.
        const Q quants[] = {{"", 1, 1},    {"", 1, 1},      {"", 1, 1},
                            {"?", 0, 1},   {"*", 0, -1},    {"+", 1, -1},
                            {"{2}", 2, 2}, {"{0,2}", 0, 2}, {"{1,3}", 1, 3}};
        Q q = quants[R(9)];
        auto f = atom.ends;
        /* positions are at most 9, so walks longer than min + 10 add nothing */
        int last = q.max >= 0 ? q.max : q.min + 10;
        int min = q.min;
        // Applies the atom k times and collects the ends from min applications on, starting from
        // the start set itself when min is 0: a{0,2} on "aa" from mask 0b1 gives 0b1, then 0b11,
        // then 0b111.
        return {atom.text + q.text, [f, min, last](uint32_t s) {
                    uint32_t cur = s, out = (min == 0) ? s : 0;
                    for (int k = 1; k <= last; k++) {
                        cur = f(cur);
                        if (k >= min)
                            out |= cur;
                    }
                    return out;
                }};
    }

    std::mt19937 rng_;
};

TEST_F(RegExpTest, AgreesWithReferenceOnRandomPatterns) {
    RandomPatterns gen(20261214);
    std::mt19937 textRng(7);
    std::string text;
    // The reference functions read text through this pointer, so refilling text below retargets
    // every pattern already built.
    gen.subject = &text;
    int mismatches = 0;
    for (int i = 0; i < 3000; i++) {
        RefPattern ref = gen.gen(3);
        SCOPED_TRACE(ref.text);
        RtxRegexp* re = rtxRegexpCompile(&ctxt, ref.text.c_str());
        ASSERT_NE(nullptr, re);
        for (int t = 0; t < 30; t++) {
            text.clear();
            // Texts hold 0 to 8 characters, so their positions 0 to 8 fit in the mask.
            int len = (int)(textRng() % 9);
            for (int j = 0; j < len; j++)
                text += "abc"[textRng() % 3];
            // A whole-text match starts at position 0, mask 1, and must end at bit text.size().
            int want = (ref.ends(1u) >> text.size() & 1u) ? 1 : 0;
            int got = rtxRegexpExec(&ctxt, re, text.c_str());
            // Every mismatch is counted, but only the first ten are reported.
            if (got != want && mismatches++ < 10)
                ADD_FAILURE() << "text '" << text << "' gives " << got;
        }
        rtxRegFreeRegexp(&ctxt, re);
    }
}

} // namespace
