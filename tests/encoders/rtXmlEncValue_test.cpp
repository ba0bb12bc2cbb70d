/* rtXmlEncValue_test.cpp - value, element and attribute forms of the typed
 * value encoders: texts, empty values, writer state, attribute room and
 * the closing quote after a failed value. */
#include "encTestUtil.h"

#include "rtXmlEncBase64Binary.h"
#include "rtXmlEncBigInt.h"
#include "rtXmlEncBool.h"
#include "rtXmlEncDouble.h"
#include "rtXmlEncHexBinary.h"
#include "rtXmlEncInteger.h"
#include "rtXmlEncStartElement.h"
#include "rtxReal.h"

#include <cstring>
#include <unistd.h>
#include <functional>
#include <limits>
#include <vector>

namespace {

class EncValueTest : public EncTest {
  protected:
    /* Opens <p with the start tag left open, as element encoders do before
     * their attributes. */
    void openParent() {
        ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "p", nullptr, nullptr, FALSE));
        // Only the text <p is dropped; the state stays, so the next call still closes or extends
        // that tag.
        clearOutputKeepState();
    }
    // Empties the written text but, unlike clearOutput, leaves the writer state, so a following
    // encoder still sees the open start tag.
    void clearOutputKeepState() {
        ctxt.buffer.byteIndex = 0;
    }
};

/* Every element form on the same footing: <e>text</e>, state 4 after the
 * value and 5 after the end tag. */
TEST_F(EncValueTest, ElementForms) {
    // enc takes the element name, so one lambda serves both the named form and, when given null,
    // the content form.
    struct Row {
        const char* id;
        std::function<int(RtxContext*, const char*)> enc;
        const char* text;
    };
    // Static, so the capture-less lambdas below can refer to it.
    static const uint8_t kHex[] = {0x0A, 0xFF};
    // Values sit at the edges of their types. A nonzero boolean such as 2 writes true, and the big
    // integer 0x0ff reads as hex 255.
    const Row rows[] = {
        {"bool 2 is true",
         [](RtxContext* c, const char* n) { return rtXmlEncBool(c, 2, n, nullptr); }, "true"},
        {"bool false", [](RtxContext* c, const char* n) { return rtXmlEncBool(c, 0, n, nullptr); },
         "false"},
        {"int min",
         [](RtxContext* c, const char* n) { return rtXmlEncInt(c, INT32_MIN, n, nullptr); },
         "-2147483648"},
        {"uint max",
         [](RtxContext* c, const char* n) { return rtXmlEncUInt(c, UINT32_MAX, n, nullptr); },
         "4294967295"},
        {"int64 min",
         [](RtxContext* c, const char* n) { return rtXmlEncInt64(c, INT64_MIN, n, nullptr); },
         "-9223372036854775808"},
        {"uint64 max",
         [](RtxContext* c, const char* n) { return rtXmlEncUInt64(c, UINT64_MAX, n, nullptr); },
         "18446744073709551615"},
        {"double keeps its value",
         [](RtxContext* c, const char* n) {
             // 0.1 + 0.2 needs seventeen significant digits to read back, so the text is
             // 3.0000000000000004E-1.
             return rtXmlEncDouble(c, 0.1 + 0.2, n, nullptr, nullptr);
         },
         "3.0000000000000004E-1"},
        {"float keeps its value",
         [](RtxContext* c, const char* n) {
             // 1/3 is narrowed to a float, whose shortest text that reads back is 3.3333334E-1.
             return rtXmlEncFloat(c, 1.0 / 3, n, nullptr, nullptr);
         },
         "3.3333334E-1"},
        {"hexBinary",
         [](RtxContext* c, const char* n) { return rtXmlEncHexBinary(c, 2, kHex, n, nullptr); },
         "0aff"},
        {"base64Binary",
         [](RtxContext* c, const char* n) {
             return rtXmlEncBase64Binary(c, 3, (const uint8_t*)"abc", n, nullptr);
         },
         "YWJj"},
        {"big integer",
         [](RtxContext* c, const char* n) { return rtXmlEncBigInt(c, "0x0ff", n, nullptr); },
         "255"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        clearOutput();
        EXPECT_EQ(0, row.enc(pctxt, "e"));
        EXPECT_EQ(std::string("<e>") + row.text + "</e>", out());
        // A named element ends with its end tag written and its name popped, which leaves the
        // element name stack empty.
        EXPECT_EQ(XMLENC_END_TAG, ctxt.state);
        EXPECT_EQ(0u, ctxt.elemNameStack.count);

        /* Without a name the text is the content of the open element. */
        clearOutput();
        openParent();
        EXPECT_EQ(0, row.enc(pctxt, nullptr));
        // The leading > is the parent's start tag being closed before the content.
        EXPECT_EQ(std::string(">") + row.text, out());
        EXPECT_EQ(XMLENC_CONTENT, ctxt.state);
        ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "p", nullptr));
    }
}

/* Value forms set the content state and write the bare text. */
TEST_F(EncValueTest, ValueForms) {
    EXPECT_EQ(0, rtXmlEncBoolValue(pctxt, 1));
    EXPECT_EQ(0, rtXmlEncIntValue(pctxt, -5));
    EXPECT_EQ(0, rtXmlEncUIntValue(pctxt, 7));
    EXPECT_EQ(0, rtXmlEncInt64Value(pctxt, -1));
    EXPECT_EQ(0, rtXmlEncUInt64Value(pctxt, 0));
    // The five texts run together with no separators: true, -5, 7, -1 and 0.
    EXPECT_EQ("true-57-10", out());
    EXPECT_EQ(XMLENC_CONTENT, ctxt.state);
}

TEST_F(EncValueTest, HexBinaryDigits) {
    const uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0x9b};
    // Hex digits are lower case unless the context flag below is set.
    EXPECT_EQ(0, rtXmlEncHexStrValue(pctxt, 4, bytes));
    EXPECT_EQ("0aff009b", out());
    clearOutput();
    rtxCtxtSetFlag(pctxt, RTXCTXT_UPPER_HEX);
    EXPECT_EQ(0, rtXmlEncHexStrValue(pctxt, 4, bytes));
    EXPECT_EQ("0AFF009B", out());
}

/* Base64 against an independent decoder, across the 128-character pieces
 * and all three padding cases. */
TEST_F(EncValueTest, Base64RoundTrip) {
    // Shifts each character's six bits into acc and takes a byte whenever eight or more bits are
    // pending, stopping at the first pad. For example, YWI= gives 18 bits, which make two bytes
    // with 2 bits left over and dropped.
    auto decode = [](const std::string& s) {
        std::vector<uint8_t> outBytes;
        const std::string alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        uint32_t acc = 0;
        int bits = 0;
        for (char c : s) {
            if (c == '=')
                break;
            acc = (acc << 6) | (uint32_t)alphabet.find(c);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                outBytes.push_back((uint8_t)(acc >> bits));
            }
        }
        return outBytes;
    };
    struct {
        const char* in;
        const char* out;
    } const known[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}};
    for (const auto& k : known) {
        SCOPED_TRACE(k.in);
        clearOutput();
        EXPECT_EQ(0, rtXmlEncBase64StrValue(pctxt, (uint32_t)strlen(k.in), (const uint8_t*)k.in));
        EXPECT_EQ(k.out, out());
    }
    // 94 to 97 straddle the 96 input bytes that make 128 output characters, and 1000 spans several
    // such pieces.
    for (uint32_t n : {94u, 95u, 96u, 97u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> bytes(n);
        for (uint32_t i = 0; i < n; i++)
            bytes[i] = (uint8_t)(i * 37 + 11);
        clearOutput();
        ASSERT_EQ(0, rtXmlEncBase64StrValue(pctxt, n, bytes.data()));
        std::string text = out();
        // (n + 2) / 3 * 4 is the padded length. For example, 94 bytes round up to 32 groups, which
        // make 128 characters.
        EXPECT_EQ((n + 2) / 3 * 4, text.size());
        EXPECT_EQ(bytes, decode(text));
    }
}

/* Empty values of hexBinary, base64Binary and big integers. */
TEST_F(EncValueTest, EmptyValues) {
    struct Row {
        const char* id;
        std::function<int(RtxContext*, const char*)> enc;
        bool emptyNameClosesTag; /* base64Binary needs a non-empty name */
    };
    const Row rows[] = {
        {"hexBinary",
         [](RtxContext* c, const char* n) { return rtXmlEncHexBinary(c, 0, nullptr, n, nullptr); },
         true},
        {"base64Binary",
         [](RtxContext* c, const char* n) {
             return rtXmlEncBase64Binary(c, 0, nullptr, n, nullptr);
         },
         false},
        {"big integer, null text",
         [](RtxContext* c, const char* n) { return rtXmlEncBigInt(c, nullptr, n, nullptr); }, true},
        {"big integer, empty text",
         [](RtxContext* c, const char* n) { return rtXmlEncBigInt(c, "", n, nullptr); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        clearOutput();
        EXPECT_EQ(0, row.enc(pctxt, "e"));
        // A named empty value becomes a self-closed element.
        EXPECT_EQ("<e/>", out());
        EXPECT_EQ(XMLENC_END_TAG, ctxt.state);

        clearOutput();
        openParent();
        EXPECT_EQ(0, row.enc(pctxt, nullptr));
        // With no name nothing at all is written, not even the > that would close the parent's
        // tag.
        EXPECT_EQ("", out());
        EXPECT_EQ(0, row.enc(pctxt, ""));
        // With an empty name, hexBinary and big integers close the parent's tag and reach the
        // end-tag state, while base64Binary writes nothing and leaves the tag open.
        EXPECT_EQ(row.emptyNameClosesTag ? ">" : "", out());
        EXPECT_EQ(row.emptyNameClosesTag ? XMLENC_END_TAG : XMLENC_START_TAG, ctxt.state);
        ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "p", nullptr));
    }
}

/* Attribute forms: ' name="text"', state untouched. */
TEST_F(EncValueTest, AttributeForms) {
    static const uint8_t kHex[] = {0x0A, 0xFF};
    struct Row {
        const char* id;
        std::function<int(RtxContext*)> enc;
        const char* text;
    };
    // The length argument, not the string's end, decides how much of the name is written:
    // "flagged" with 4 gives flag. The generated double format keeps three integer digits, so 1.5
    // becomes 150E-2.
    const Row rows[] = {
        {"bool", [](RtxContext* c) { return rtXmlEncBoolAttr(c, 0, "flag", 4); },
         " flag=\"false\""},
        {"int", [](RtxContext* c) { return rtXmlEncIntAttr(c, INT32_MIN, "i", 1); },
         " i=\"-2147483648\""},
        {"uint", [](RtxContext* c) { return rtXmlEncUIntAttr(c, 42, "u", 1); }, " u=\"42\""},
        {"int64", [](RtxContext* c) { return rtXmlEncInt64Attr(c, -42, "l", 1); }, " l=\"-42\""},
        {"uint64", [](RtxContext* c) { return rtXmlEncUInt64Attr(c, UINT64_MAX, "ul", 2); },
         " ul=\"18446744073709551615\""},
        {"float", [](RtxContext* c) { return rtXmlEncFloatAttr(c, 1.5, "f", 1, nullptr); },
         " f=\"1.5\""},
        {"double", [](RtxContext* c) { return rtXmlEncDoubleAttr(c, 0.1 + 0.2, "d", 1, nullptr); },
         " d=\"3.0000000000000004E-1\""},
        {"double format",
         [](RtxContext* c) { return rtXmlEncDoubleAttr(c, 1.5, "d", 1, &kGenDoubleFormat); },
         " d=\"150E-2\""},
        {"hexBinary", [](RtxContext* c) { return rtXmlEncHexBinaryAttr(c, 2, kHex, "h", 1); },
         " h=\"0aff\""},
        {"empty hexBinary",
         [](RtxContext* c) { return rtXmlEncHexBinaryAttr(c, 0, nullptr, "h", 1); }, " h=\"\""},
        {"base64Binary",
         [](RtxContext* c) { return rtXmlEncBase64BinaryAttr(c, 2, (const uint8_t*)"ab", "b", 1); },
         " b=\"YWI=\""},
        {"name length counts", [](RtxContext* c) { return rtXmlEncBoolAttr(c, 1, "flagged", 4); },
         " flag=\"true\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        clearOutput();
        openParent();
        EXPECT_EQ(0, row.enc(pctxt));
        EXPECT_EQ(row.text, out());
        // Attributes leave the start tag open, both in the state and in the RTXCTXT_START_TAG_OPEN
        // flag, so more attributes may follow.
        EXPECT_EQ(XMLENC_START_TAG, ctxt.state);
        EXPECT_TRUE(ctxt.flags & RTXCTXT_START_TAG_OPEN);
        ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "p", nullptr));
    }
}

/* A fixed buffer too small for an attribute: -1 and nothing written; a
 * number attribute whose closing quote has no room: -1. */
TEST_F(EncValueTest, AttributeRoomFailures) {
    uint8_t buf[16];
    // The 16-byte array is offered as 10 bytes, so anything past the tenth byte counts as
    // overflow.
    useFixedBuffer(buf, 10);
    EXPECT_EQ(RTERR_BUFOVFLW, rtXmlEncBoolAttr(pctxt, 0, "flag", 4)); /* needs 13 (+ NUL) */
    // The whole attribute is refused before any byte is written, so the index stays 0.
    EXPECT_EQ(0u, ctxt.buffer.byteIndex);
    EXPECT_EQ(RTERR_BUFOVFLW, rtxErrGetLastError(pctxt));

    // ' n="1234567"' needs 12 bytes, more than the 10 offered, and again nothing is written.
    EXPECT_EQ(RTERR_BUFOVFLW, rtXmlEncIntAttr(pctxt, 1234567, "n", 1));
    EXPECT_EQ(0u, ctxt.buffer.byteIndex);

    /* ' d="1.5' fills the ten bytes exactly, the quote has no room. */
    EXPECT_EQ(RTERR_BUFOVFLW, rtXmlEncDoubleAttr(pctxt, 1.5, "dddd", 4, nullptr));
    // Unlike the two refusals above, the name and value stay in the buffer and only the quote is
    // missing.
    EXPECT_EQ(" dddd=\"1.5", out());

    /* 2 x n beyond 32 bits is refused without wrapping to a small size. */
    clearOutput();
    const uint8_t one = 1;
    EXPECT_EQ(RTERR_BUFOVFLW, rtXmlEncHexStrValue(pctxt, 0x80000001u, &one));
    EXPECT_EQ(0u, ctxt.buffer.byteIndex);
    // A name length of SIZE_MAX - 2 is refused as overflow as well, since adding the attribute's
    // few other bytes would pass SIZE_MAX.
    EXPECT_EQ(RTERR_BUFOVFLW, rtXmlEncBoolAttr(pctxt, 0, "x", SIZE_MAX - 2));
}

/* The closing quote follows a value that failed; the failure is returned. */
TEST_F(EncValueTest, ClosingQuoteAfterFailedValue) {
    openParent();
    // A NaN decimal fails with RTERR_INVREAL, yet the next attribute still encodes with status 0.
    EXPECT_EQ(RTERR_INVREAL, rtXmlEncDecimalValue(pctxt, rtxGetNaN(), nullptr, nullptr, 0));
    clearOutputKeepState();
    int stat = rtXmlEncFloatAttr(pctxt, 1.0, "f", 1, nullptr);
    EXPECT_EQ(0, stat);
    RtXmlDoubleFormat far = unsetDoubleFormat();
    far.minExp = 30000; /* needs far more than the text area */
    clearOutputKeepState();
    EXPECT_EQ(RTERR_BUFOVFLW, rtXmlEncDoubleAttr(pctxt, 1.5, "d", 1, &far));
    // The failed double still gets its closing quote, so the start tag reads d="" with an empty
    // value.
    EXPECT_EQ(" d=\"\"", out());
    EXPECT_EQ(XMLENC_START_TAG, ctxt.state);
}

TEST_F(EncValueTest, BigIntFailureWritesNothing) {
    openParent();
    // A lone minus has no digits. The failure comes after the parent's tag is closed but before
    // any of the value is written.
    EXPECT_EQ(RTERR_BADVALUE, rtXmlEncBigInt(pctxt, "-", nullptr, nullptr));
    EXPECT_EQ(">", out()); /* only the parent's tag was closed */
    clearOutputKeepState();
    // With a name, the indentation and the <n> start tag are written before the bad digit x is
    // found.
    EXPECT_EQ(RTERR_BADVALUE, rtXmlEncBigInt(pctxt, "-12x", "n", nullptr));
    EXPECT_EQ("\n   <n>", out()); /* no "-" left behind */
}

using EncValueDeathTest = EncValueTest;

// A null attribute name ends the process with exit code 255, and the report names the failed check
// 0 != attrName.
TEST_F(EncValueDeathTest, NullAttributeNameIsACallersFault) {
    /* The report goes to standard output; the child sends it to stderr. */
    EXPECT_EXIT(
        {
            dup2(2, 1);
            rtXmlEncBoolAttr(pctxt, 1, nullptr, 0);
        },
        ::testing::ExitedWithCode(255), "0 != attrName");
    // The double attribute form makes the same check.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            rtXmlEncDoubleAttr(pctxt, 1, nullptr, 0, nullptr);
        },
        ::testing::ExitedWithCode(255), "0 != attrName");
}

} // namespace
