/* rtXmlEncDecimal_test.cpp - xsd:decimal element and attribute forms: the
 * pattern list of the format (match, no match, a pattern that does not
 * compile), special values, and the attribute form without pattern test. */
#include "encTestUtil.h"

#include "rtXmlEncDecimal.h"
#include "rtXmlEncStartElement.h"
#include "rtxReal.h"

namespace {

// Adds to the encoder fixture a way to read back the error listing that the context records, so
// tests can check the message and module of a failure.
class EncDecimalTest : public EncTest {
  protected:
    /* The listing of the recorded errors. */
    std::string errorText() {
        // size goes in as the capacity of the 2000-byte stack buffer, and a null result from
        // rtxErrGetText becomes an empty string.
        char buf[2000];
        size_t size = sizeof(buf);
        return (rtxErrGetText(pctxt, buf, &size) != nullptr) ? buf : "";
    }
};

// Copies the generated decimal format and swaps only its pattern list, so each row differs from
// the generated encoders just in which patterns are tried; n must match the length of the array
// passed.
RtXmlDecimalFormat withPatterns(const char* const* patterns, uint8_t n) {
    RtXmlDecimalFormat f = kGenDecimalFormat;
    f.patterns = patterns;
    f.nPatterns = n;
    return f;
}

// Each row formats one value and checks which listed pattern, if any, accepts the text. For
// example, 12345.678 formats as 12345.68, which fails \d{4}\.\d{2} but passes \d{5}\.\d{2}. With
// no patterns listed, the text is kept. On a failure only the start tag <v> has been written.
TEST_F(EncDecimalTest, PatternList) {
    static const char* const kTwo[] = {"\\d{5}\\.\\d{2}", "\\d{4}\\.\\d{2}"};
    static const char* const kNever[] = {"\\d{3}"};
    struct {
        const char* id;
        RtXmlDecimalFormat fmt;
        double value;
        int status;
        const char* text;
    } const rows[] = {
        {"generated format, match", kGenDecimalFormat, 12.5, 0, "<v>0012.50</v>"},
        {"generated format, negative", kGenDecimalFormat, -3.14159, RTERR_PATMATCH, "<v>"},
        {"generated format, five integer digits", kGenDecimalFormat, 12345.678, RTERR_PATMATCH,
         "<v>"},
        {"second pattern matches", withPatterns(kTwo, 2), 12.5, 0, "<v>0012.50</v>"},
        {"first pattern matches", withPatterns(kTwo, 2), 12345.678, 0, "<v>12345.68</v>"},
        {"no pattern can match", withPatterns(kNever, 1), 12.5, RTERR_PATMATCH, "<v>"},
        {"no patterns listed", withPatterns(nullptr, 0), 12345.678, 0, "<v>12345.68</v>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        clearOutput();
        EXPECT_EQ(row.status, rtXmlEncDecimal(pctxt, row.value, "v", nullptr, &row.fmt));
        EXPECT_EQ(row.text, out());
        // A failed match is both returned and recorded as the context's last error.
        if (row.status != 0) {
            EXPECT_EQ(row.status, rtxErrGetLastError(pctxt));
            /* The element stays open after a failure: close it. */
            ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "v", nullptr));
        }
    }
}

/* No match records -35 without parameters: both places print "?". */
TEST_F(EncDecimalTest, NoMatchListing) {
    // 99999.5 formats as 99999.50, with five integer digits against the pattern's four, so the
    // match fails.
    EXPECT_EQ(RTERR_PATMATCH, rtXmlEncDecimal(pctxt, 99999.5, "v", nullptr, &kGenDecimalFormat));
    std::string text = errorText();
    EXPECT_NE(std::string::npos, text.find("Pattern match violation: field ?, value ?")) << text;
    EXPECT_NE(std::string::npos, text.find("Module: rtXmlEncDecimal")) << text;
    // Exactly one error is recorded for the failed value.
    EXPECT_EQ(1u, rtxErrGetErrorCnt(pctxt));
}

TEST_F(EncDecimalTest, PatternThatDoesNotCompile) {
    // The unbalanced parenthesis keeps this pattern from compiling, so the encoder returns
    // RTERR_REGEXP instead of a match result.
    static const char* const kBad[] = {"\\d{4}(\\.\\d{2}"};
    RtXmlDecimalFormat f = withPatterns(kBad, 1);
    EXPECT_EQ(RTERR_REGEXP, rtXmlEncDecimal(pctxt, 12.5, "v", nullptr, &f));
    EXPECT_EQ(RTERR_REGEXP, rtxErrGetLastError(pctxt));
    // As with a failed match, the start tag is already out when the pattern is rejected.
    EXPECT_EQ("<v>", out());
    EXPECT_NE(std::string::npos, errorText().find("Module: rtXmlEncDecimal")) << errorText();
    /* The failed pattern is tried again at the next value, with the same
     * answer. */
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "v", nullptr));
    EXPECT_EQ(RTERR_REGEXP, rtXmlEncDecimal(pctxt, 12.5, "w", nullptr, &f));
    EXPECT_EQ(RTERR_REGEXP, rtxErrGetLastError(pctxt));
}

/* Each pattern is compiled once per context and found again by address. */
TEST_F(EncDecimalTest, PatternsAreCompiledOncePerContext) {
    // 12345.0 formats with five integer digits and fails the match; its status is ignored because
    // only the cache size matters here.
    for (double v : {12.5, 1.0, 99.99, 12345.0}) {
        clearOutput();
        rtXmlEncDecimal(pctxt, v, nullptr, nullptr, &kGenDecimalFormat);
    }
    EXPECT_EQ(1u, ctxt.patternCache.count);
}

TEST_F(EncDecimalTest, SpecialValuesAndContentForm) {
    // NaN has no decimal text. The call fails with RTERR_INVREAL after the start tag is written,
    // so the element is closed before the output is cleared.
    EXPECT_EQ(RTERR_INVREAL, rtXmlEncDecimal(pctxt, rtxGetNaN(), "v", nullptr, nullptr));
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "v", nullptr));
    clearOutput();
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "p", nullptr, nullptr, FALSE));
    // Without a format or facets the value gets ten rounded fraction digits, so 2/3 gives
    // 0.6666666667. The name-less call first closes the open <p> start tag.
    EXPECT_EQ(0, rtXmlEncDecimal(pctxt, 2.0 / 3, nullptr, nullptr, nullptr));
    EXPECT_EQ("<p>0.6666666667", out());
    EXPECT_EQ(XMLENC_CONTENT, ctxt.state);
}

TEST_F(EncDecimalTest, AttributeFormHasNoPatternTest) {
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "p", nullptr, nullptr, FALSE));
    clearOutput();
    // clearOutput zeroes the state, so the open-tag state is restored by hand before the attribute
    // calls.
    ctxt.state = XMLENC_START_TAG;
    // 12345.68 fails the generated pattern in element form, yet the attribute form writes it with
    // status 0.
    EXPECT_EQ(0, rtXmlEncDecimalAttr(pctxt, 12345.678, "a", 1, &kGenDecimalFormat));
    EXPECT_EQ(" a=\"12345.68\"", out());
    // An infinite value fails, but the attribute is still written with an empty value and a
    // closing quote, and the start-tag state is unchanged.
    EXPECT_EQ(RTERR_INVREAL, rtXmlEncDecimalAttr(pctxt, rtxGetPlusInfinity(), "b", 1, nullptr));
    EXPECT_EQ(" a=\"12345.68\" b=\"\"", out());
    EXPECT_EQ(XMLENC_START_TAG, ctxt.state);
}

} // namespace
