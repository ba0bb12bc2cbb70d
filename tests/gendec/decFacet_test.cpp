// Decoding the facet tests: patterns tested on the raw text before a number
// is read, range bounds, lengths counted in characters after the type's
// white-space handling, and the fraction-digits limit, in one piece and one
// byte per read.
#include "decTestUtil.h"

#include <cstdio>

namespace {

// One decoding case: the element text given to the decoder, the status expected back, and further
// checks that depend on that status.
struct FacetCase {
    const char* content;
    // The decoder's expected return. 0 selects the comparison of want, -35 and -16 select the
    // comparison of the newest error, and any other status is compared alone.
    int stat;
    std::string want;               // the value printed, when stat is 0
    std::vector<std::string> parms; // of the newest error, for -35 and -16
};

// Prints a decoded string member. A null value becomes "<null>", so no null pointer reaches the
// std::string constructor.
std::string show(const RtXmlString& s) {
    return s.value == nullptr ? "<null>" : s.value;
}
std::string show(double d) {
    char buf[64];
    // Seventeen significant digits show the stored double exactly. A decimal of 1234.56 is
    // therefore expected as "1234.5599999999999", not as a rounded text.
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
}
// Integer members print through std::to_string, so the text "007" decoded to 7 is compared as "7".
template <class T> std::string show(T v) {
    return std::to_string(v);
}

// Decodes each case as element child inside the echo element, using decode. It reads the decoded
// member through value and prints it with show for comparison.
template <class Rec, class Value>
void checkFacet(const char* echo, const char* child, int (*decode)(RtxContext*, Rec*), Value value,
                const std::vector<FacetCase>& cases) {
    for (const FacetCase& c : cases) {
        // Names the echo element and the content on every failure, because many cases run through
        // the same lambda.
        SCOPED_TRACE(std::string(echo) + " '" + c.content + "'");
        decodeEach<Rec>(echoDoc(echo, elem(child, c.content)), decode,
                        [&](int stat, Rec& v, DecSession& s) {
                            EXPECT_EQ(c.stat, stat);
                            if (c.stat == 0) {
                                EXPECT_EQ(c.want, show(value(v)));
                            } else if (c.stat == -35 || c.stat == -16) {
                                // The session's newest error must carry the returned status, so
                                // the parms read next belong to this failure and not to an earlier
                                // one.
                                EXPECT_EQ(c.stat, s.newestStatus());
                                EXPECT_EQ(c.parms, s.parms());
                            }
                        });
    }
}

// Builds the extractor for checkFacet from the generated record name: MEMBER(IntSimpleTypePattern,
// intSimpleTypePattern) reads v.intSimpleTypePattern from an echoIntSimpleTypePattern_ELEM.
#define MEMBER(T, m) [](const echo##T##_ELEM& v) { return v.m; }

TEST(DecFacet, IntegerPatternsAreTestedOnTheRawText) {
    // "007" passes and stores 7, while " 123" and "0123" fail. The pattern therefore sees the raw
    // text, blanks and leading zeros included, before it is read as a number, and the parms repeat
    // that raw text.
    checkFacet("echoIntSimpleTypePattern", "intSimpleTypePattern", XmlD_echoIntSimpleTypePattern,
               MEMBER(IntSimpleTypePattern, intSimpleTypePattern),
               {{"123", 0, "123", {}},
                {"007", 0, "7", {}},
                {" 123", -35, "", {"ptm", " 123"}},
                {"0123", -35, "", {"ptm", "0123"}},
                {"12", -35, "", {"ptm", "12"}},
                {"-12", -35, "", {"ptm", "-12"}},
                {"", -35, "", {"ptm", ""}}});
    // "+12" is stored as 12. "12345678901" expects -23 rather than a pattern status, so only the
    // returned status is compared for it.
    checkFacet("echoIntegerSimpleTypePattern", "integerSimpleTypePattern",
               XmlD_echoIntegerSimpleTypePattern,
               MEMBER(IntegerSimpleTypePattern, integerSimpleTypePattern),
               {{"0", 0, "0", {}},
                {"+12", 0, "12", {}},
                {"-7", 0, "-7", {}},
                {"007", -35, "", {"ptm", "007"}},
                {"+0", -35, "", {"ptm", "+0"}},
                {"-0", -35, "", {"ptm", "-0"}},
                {"12345678901", -23, "", {}}});
    checkFacet("echoShortSimpleTypePattern", "shortSimpleTypePattern",
               XmlD_echoShortSimpleTypePattern,
               MEMBER(ShortSimpleTypePattern, shortSimpleTypePattern),
               {{"999", 0, "999", {}}, {"1000", -35, "", {"ptm", "1000"}}});
    checkFacet("echoLongSimpleTypePattern", "longSimpleTypePattern", XmlD_echoLongSimpleTypePattern,
               MEMBER(LongSimpleTypePattern, longSimpleTypePattern), {{"042", 0, "42", {}}});
    checkFacet("echoUnsignedLongSimpleTypePattern", "unsignedLongSimpleTypePattern",
               XmlD_echoUnsignedLongSimpleTypePattern,
               MEMBER(UnsignedLongSimpleTypePattern, unsignedLongSimpleTypePattern),
               {{"100", 0, "100", {}}, {"+10", -35, "", {"ptm", "+10"}}});
    checkFacet("echoUnsignedShortSimpleTypePattern", "unsignedShortSimpleTypePattern",
               XmlD_echoUnsignedShortSimpleTypePattern,
               MEMBER(UnsignedShortSimpleTypePattern, unsignedShortSimpleTypePattern),
               {{"655", 0, "655", {}}});
    checkFacet("echoNonNegativeIntegerSimpleTypePattern", "nonNegativeIntegerSimpleTypePattern",
               XmlD_echoNonNegativeIntegerSimpleTypePattern,
               MEMBER(NonNegativeIntegerSimpleTypePattern, nonNegativeIntegerSimpleTypePattern),
               {{"000", 0, "0", {}}});
    // "000" passes the pattern but fails with -16. Its parms name the type and the converted value
    // "0", not the raw text.
    checkFacet("echoPositiveIntegerSimpleTypePattern", "positiveIntegerSimpleTypePattern",
               XmlD_echoPositiveIntegerSimpleTypePattern,
               MEMBER(PositiveIntegerSimpleTypePattern, positiveIntegerSimpleTypePattern),
               {{"001", 0, "1", {}}, {"000", -16, "", {"PositiveIntegerSimpleTypePattern", "0"}}});
}

TEST(DecFacet, DecimalAndFloatPatterns) {
    // "1234.5", "+1234.56" and "12345.67" each fail the pattern on their raw text. The accepted
    // value prints with the double's full digits.
    checkFacet("echoDecimalSimpleTypePattern", "decimalSimpleTypePattern",
               XmlD_echoDecimalSimpleTypePattern,
               MEMBER(DecimalSimpleTypePattern, decimalSimpleTypePattern),
               {{"1234.56", 0, "1234.5599999999999", {}},
                {"1234.5", -35, "", {"ptm", "1234.5"}},
                {"+1234.56", -35, "", {"ptm", "+1234.56"}},
                {"12345.67", -35, "", {"ptm", "12345.67"}}});
    checkFacet("echoFloatSimpleTypePattern", "floatSimpleTypePattern",
               XmlD_echoFloatSimpleTypePattern,
               MEMBER(FloatSimpleTypePattern, floatSimpleTypePattern),
               {{"050", 0, "50", {}}, {"1.5", -35, "", {"ptm", "1.5"}}});
    checkFacet("echoDoubleSimpleTypePattern", "doubleSimpleTypePattern",
               XmlD_echoDoubleSimpleTypePattern,
               MEMBER(DoubleSimpleTypePattern, doubleSimpleTypePattern), {{"123", 0, "123", {}}});
}

TEST(DecFacet, StringPatternsAfterTheTypesWhiteSpace) {
    // String patterns give the type name as the first parm instead of the name the integer
    // patterns give.
    checkFacet("echoStringSimpleTypePattern", "stringSimpleTypePattern",
               XmlD_echoStringSimpleTypePattern,
               MEMBER(StringSimpleTypePattern, stringSimpleTypePattern),
               {{"123", 0, "123", {}},
                {" 123", -35, "", {"StringSimpleTypePattern", " 123"}},
                {"", -35, "", {"StringSimpleTypePattern", ""}}});
    // The surrounding blanks are removed before the date pattern is tested, and they are not kept
    // in the stored value.
    checkFacet("echoDateSimpleTypePattern", "dateSimpleTypePattern", XmlD_echoDateSimpleTypePattern,
               MEMBER(DateSimpleTypePattern, dateSimpleTypePattern),
               {{"  1999-12-31  ", 0, "1999-12-31", {}},
                {"1999-1-31", -35, "", {"DateSimpleTypePattern", "1999-1-31"}}});
}

TEST(DecFacet, RangeBounds) {
    // " 1 " is read as 1 once its blanks are removed. 0 is refused at the bound, with the type
    // name and value as parms. Empty text expects -21 and no parms are checked.
    checkFacet(
        "echoRestrictedMinInclusive", "restrictedMinInclusive", XmlD_echoRestrictedMinInclusive,
        MEMBER(RestrictedMinInclusive, restrictedMinInclusive),
        {{" 1 ", 0, "1", {}}, {"0", -16, "", {"RestrictedMinInclusive", "0"}}, {"", -21, "", {}}});
    checkFacet("echoRestrictedMaxInclusive", "restrictedMaxInclusive",
               XmlD_echoRestrictedMaxInclusive,
               MEMBER(RestrictedMaxInclusive, restrictedMaxInclusive),
               {{"3", 0, "3", {}}, {"4", -16, "", {"RestrictedMaxInclusive", "4"}}});
    checkFacet("echoRestrictedMinExclusive", "restrictedMinExclusive",
               XmlD_echoRestrictedMinExclusive,
               MEMBER(RestrictedMinExclusive, restrictedMinExclusive),
               {{"2", 0, "2", {}}, {"1", -16, "", {"RestrictedMinExclusive", "1"}}});
    // The smallest 32-bit int is accepted, and 3 is refused at the bound.
    checkFacet(
        "echoRestrictedMaxExclusive", "restrictedMaxExclusive", XmlD_echoRestrictedMaxExclusive,
        MEMBER(RestrictedMaxExclusive, restrictedMaxExclusive),
        {{"-2147483648", 0, "-2147483648", {}}, {"3", -16, "", {"RestrictedMaxExclusive", "3"}}});
}

TEST(DecFacet, LengthsCountCharactersAfterTheTypesWhiteSpace) {
    // " ab " is counted after its blanks are removed, while "a b" keeps its inner blank and is
    // refused. The second value is four bytes but two UTF-8 characters, so the length is counted
    // in characters.
    checkFacet("echoRestrictedLength", "restrictedLength", XmlD_echoRestrictedLength,
               MEMBER(RestrictedLength, restrictedLength),
               {{" ab ", 0, "ab", {}},
                {"\xc3\xa9\xc3\xa9", 0, "\xc3\xa9\xc3\xa9", {}},
                {"a b", -16, "", {"RestrictedLength", "a b"}}});
    // The accepted value is fifteen bytes but twelve characters. " abcdefghijk " is refused, and
    // its parms give the text with its blanks.
    checkFacet("echoRestrictedMaxLength", "restrictedMaxLength", XmlD_echoRestrictedMaxLength,
               MEMBER(RestrictedMaxLength, restrictedMaxLength),
               {{"\xe2\x82\xac\xc3\xa9"
                 "abcdefghij",
                 0,
                 "\xe2\x82\xac\xc3\xa9"
                 "abcdefghij",
                 {}},
                {" abcdefghijk ", -16, "", {"RestrictedMaxLength", " abcdefghijk "}}});
    // " a" keeps its leading blank, so this type preserves white space before the length is
    // counted. The empty text is refused.
    checkFacet("echoRestrictedMinLength", "restrictedMinLength", XmlD_echoRestrictedMinLength,
               MEMBER(RestrictedMinLength, restrictedMinLength),
               {{" a", 0, " a", {}}, {"", -16, "", {"RestrictedMinLength", ""}}});
}

TEST(DecFacet, FractionDigits) {
    // "12.340" passes and prints as 12.34, so a trailing zero does not push it past the limit.
    // "12.345" expects -12, and exponent notation expects -24.
    checkFacet("echoDecimalSimpleTypeFractionDigits", "decimalSimpleTypeFractionDigits",
               XmlD_echoDecimalSimpleTypeFractionDigits,
               MEMBER(DecimalSimpleTypeFractionDigits, decimalSimpleTypeFractionDigits),
               {{"12.340", 0, "12.34", {}},
                {"-0.5", 0, "-0.5", {}},
                {"12.345", -12, "", {}},
                {"1e2", -24, "", {}}});
}

// The pattern is tested before any number is stored.
TEST(DecFacet, FailedPatternStoresNoNumber) {
    // Each read size gets a fresh session and record, so one run's stored value cannot carry into
    // the next.
    for (uint32_t n : readSizes()) {
        DecSession s(echoDoc("echoIntSimpleTypePattern", elem("intSimpleTypePattern", "1")), n,
                     false);
        echoIntSimpleTypePattern_ELEM v{};
        v.intSimpleTypePattern = 99; // Init_ keeps numbers
        // "1" fails the pattern, just as "12" does in the pattern cases above.
        EXPECT_EQ(-35, XmlD_echoIntSimpleTypePattern(s.pctxt, &v));
        // The 99 set before decoding survives, so the refused text never reached the member.
        EXPECT_EQ(99, v.intSimpleTypePattern);
    }
}

} // namespace
