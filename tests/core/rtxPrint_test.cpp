/* Tests of the labelled value printers: both families write the expected
 * text (the stream family captured through a print stream, the standard
 * output family through a capture of standard output), indentation, the
 * namespace-declaration printer and file copying. */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxPrint.h"
#include "rtxPrintCapture.h"
#include "rtxPrintStream.h"

namespace {

// The fixture points the context's stream family at streamed for the whole test, while output of
// the standard-output family is captured call by call with rtxTestCaptureStdout.
class PrintTest : public testing::Test {
  protected:
    void SetUp() override {
        rtxInitContext(&ctxt);
        ASSERT_EQ(0, rtxSetPrintStream(&ctxt, rtxTestCaptureCallback, &streamed));
    }
    void TearDown() override {
        rtxFreeContext(&ctxt);
    }
    RtxContext ctxt;
    std::string streamed;
};

/* One printer call, written once and expanded for both families. */
#define PRINT_BOTH(Kind, ...)                                                                      \
    [] { rtxPrint##Kind(__VA_ARGS__); },                                                           \
        [](RtxContext* c) { rtxPrintToStream##Kind(c, __VA_ARGS__); }

// PRINT_BOTH fills toStdout and toStream with the same arguments, so one expected text checks both
// families; an empty expected text means the printer must write nothing.
struct PrintCase {
    const char* id;
    std::function<void()> toStdout;
    std::function<void(RtxContext*)> toStream;
    std::string expected;
};

// The letter, space and tilde print as themselves, while 233, 0x7f, 0x1f and 0xffff print as "0x"
// followed by four hex digits. The closing 0 ends the string when the count is -1.
const uint16_t kUnicode[] = {'A', 233, ' ', '~', 0x7f, 0x1f, 0xffff, 0};
const uint8_t kBytes3[] = {0x00, 0xab, 0x7f};
const RtxNVP kNVP = {"color", "blue"};
const RtxNVP kNullNVP = {nullptr, nullptr};

// Byte i is 0x41 + i, so the dump's text column reads "ABC..."; in the 33-byte buffer the last
// byte is 0x61, 'a'.
std::vector<uint8_t> bytes(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (uint8_t)(0x41 + i);
    return b;
}
// The expected results show 32 bytes as the largest input still printed on one "0x" line, while 33
// bytes switch the printer to the dump form.
const std::vector<uint8_t> kBytes32 = bytes(32);
const std::vector<uint8_t> kBytes33 = bytes(33);

std::vector<PrintCase> printCases() {
    // Each byte is formatted as two lowercase hex digits (0x41 gives "41"), so hex32 is 64
    // characters long and follows "h = 0x".
    std::string hex32;
    for (uint8_t b : kBytes32) {
        char two[3];
        snprintf(two, sizeof(two), "%02x", b);
        hex32 += two;
    }
    // A dump writes 16 bytes per line, so 33 bytes take lines of 16, 16 and 1. Bytes outside
    // printable ASCII show as '.' in the text column, which is why 00 ab 7f appear as "...".
    return {
        {"boolean true", PRINT_BOTH(Boolean, "rec.flag", TRUE), "rec.flag = true\n"},
        {"boolean false", PRINT_BOTH(Boolean, "rec.flag", FALSE), "rec.flag = false\n"},
        {"boolean non-zero", PRINT_BOTH(Boolean, "b", 7), "b = true\n"},
        {"integer min", PRINT_BOTH(Integer, "i", INT32_MIN), "i = -2147483648\n"},
        {"int64 min", PRINT_BOTH(Int64, "i", INT64_MIN), "i = -9223372036854775808\n"},
        {"int64 max", PRINT_BOTH(Int64, "i", INT64_MAX), "i = 9223372036854775807\n"},
        {"unsigned max", PRINT_BOTH(Unsigned, "u", UINT32_MAX), "u = 4294967295\n"},
        {"uint64 max", PRINT_BOTH(UInt64, "u", UINT64_MAX), "u = 18446744073709551615\n"},
        {"charstr", PRINT_BOTH(CharStr, "s", "it's"), "s = 'it's'\n"},
        {"charstr with format characters", PRINT_BOTH(CharStr, "%s%n", "%d%s%n"),
         "%s%n = '%d%s%n'\n"},
        {"charstr null", PRINT_BOTH(CharStr, "s", nullptr), "s = '(null)'\n"},
        {"charstr null label", PRINT_BOTH(CharStr, nullptr, "v"), "(null) = 'v'\n"},
        {"utf8 charstr", PRINT_BOTH(UTF8CharStr, "s", "caf\xc3\xa9"), "s = 'caf\xc3\xa9'\n"},
        {"utf8 charstr null", PRINT_BOTH(UTF8CharStr, "s", nullptr), "s = '(null)'\n"},
        {"unicode to NUL", PRINT_BOTH(UnicodeCharStr, "u", kUnicode, -1),
         "u = 'A0x00e9 ~0x007f0x001f0xffff'\n"},
        {"unicode counted", PRINT_BOTH(UnicodeCharStr, "u", kUnicode, 2), "u = 'A0x00e9'\n"},
        {"unicode count 0", PRINT_BOTH(UnicodeCharStr, "u", kUnicode, 0), "u = ''\n"},
        {"unicode null", PRINT_BOTH(UnicodeCharStr, "u", nullptr, 3), ""},
        {"hexstr empty", PRINT_BOTH(HexStr, "h", 0, kBytes3), "h = 0x\n"},
        {"hexstr null data", PRINT_BOTH(HexStr, "h", 5, nullptr), "h = 0x\n"},
        {"hexstr short", PRINT_BOTH(HexStr, "h", 3, kBytes3), "h = 0x00ab7f\n"},
        {"hexstr 32 bytes on one line", PRINT_BOTH(HexStr, "h", 32, kBytes32.data()),
         "h = 0x" + hex32 + "\n"},
        {"hexstr 33 bytes as dump", PRINT_BOTH(HexStr, "h", 33, kBytes33.data()),
         "h =\n" +
             rtxTestDumpLine("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50",
                             "ABCDEFGHIJKLMNOP") +
             rtxTestDumpLine("51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e 5f 60",
                             "QRSTUVWXYZ[\\]^_`") +
             rtxTestDumpLine("61", "a")},
        {"nvp", PRINT_BOTH(NVP, "p", &kNVP), "p.name  = 'color'\np.value = 'blue'\n"},
        {"nvp null texts", PRINT_BOTH(NVP, "p", &kNullNVP),
         "p.name  = '(null)'\np.value = '(null)'\n"},
        {"nvp null pair", PRINT_BOTH(NVP, "p", nullptr),
         "p.name  = '(null)'\np.value = '(null)'\n"},
        {"hexbinary", PRINT_BOTH(HexBinary, "b", 3, kBytes3),
         "b.numocts = 3\nb.data = \n" + rtxTestDumpLine("00 ab 7f", "...")},
        {"hexbinary empty", PRINT_BOTH(HexBinary, "b", 0, kBytes3), "b.numocts = 0\nb.data = \n"},
        {"hexbinary null data", PRINT_BOTH(HexBinary, "b", 9, nullptr),
         "b.numocts = 0\nb.data = \n"},
        {"real", PRINT_BOTH(Real, "r", 1.5), "r = 1.5\n"},
        {"real large", PRINT_BOTH(Real, "r", 1e20), "r = 1e+20\n"},
        {"real negative zero", PRINT_BOTH(Real, "r", -0.0), "r = -0\n"},
        {"null", PRINT_BOTH(Null, "n"), "n = <null>\n"},
    };
}

// For every case the stream call must write only to streamed, with nothing on standard output, and
// the standard-output call must produce the same text.
TEST_F(PrintTest, BothFamiliesWriteTheExpectedText) {
    for (const PrintCase& tc : printCases()) {
        SCOPED_TRACE(tc.id);
        // streamed collects text across calls, so it is cleared before each case.
        streamed.clear();
        std::string out = rtxTestCaptureStdout([&] { tc.toStream(&ctxt); });
        EXPECT_EQ("", out); /* nothing leaks to standard output */
        EXPECT_EQ(tc.expected, streamed);
        EXPECT_EQ(tc.expected, rtxTestCaptureStdout(tc.toStdout));
    }
}

// The level starts at 0 and never drops below it. An open brace prints the label and " {" at the
// current indent, then adds 3; a close brace subtracts 3 first and then prints "}". rtxPrintIndent
// supplies the three spaces before "a = 1", because the integer printer adds none of its own.
TEST_F(PrintTest, StdoutIndentationAndBraces) {
    std::string out = rtxTestCaptureStdout([] {
        EXPECT_EQ(0, rtxPrintDecrIndent()); /* stays at 0 */
        EXPECT_EQ(3, rtxPrintOpenBrace("outer"));
        rtxPrintIndent();
        rtxPrintInteger("a", 1);
        EXPECT_EQ(6, rtxPrintOpenBrace("inner"));
        rtxPrintCloseBrace();
        rtxPrintCloseBrace();
        rtxPrintCloseBrace(); /* not below 0 */
        EXPECT_EQ(3, rtxPrintIncrIndent());
        EXPECT_EQ(0, rtxPrintDecrIndent());
    });
    EXPECT_EQ("outer {\n   a = 1\n   inner {\n   }\n}\n}\n", out);
}

// The standard level is raised to 3, yet "r {" comes out unindented, which shows the stream family
// keeps a separate level. The final Indent prints nothing at level 0, and both levels are brought
// back to 0 because they are not tied to the context and would carry over into later tests.
TEST_F(PrintTest, StreamIndentationIsItsOwnLevel) {
    EXPECT_EQ(3, rtxPrintIncrIndent()); /* the other family's level */
    EXPECT_EQ(3, rtxPrintToStreamOpenBrace(&ctxt, "r"));
    rtxPrintToStreamIndent(&ctxt);
    rtxPrintToStreamNull(&ctxt, "x");
    rtxPrintToStreamCloseBrace(&ctxt);
    rtxPrintToStreamCloseBrace(&ctxt);
    EXPECT_EQ(3, rtxPrintToStreamIncrIndent());
    rtxPrintToStreamDecrIndent();
    rtxPrintToStreamDecrIndent();
    rtxPrintToStreamIndent(&ctxt);
    EXPECT_EQ(0, rtxPrintDecrIndent());
    EXPECT_EQ("r {\n   x = <null>\n}\n}\n", streamed);
}

/* Stand-in for the XML runtime's namespace record {prefix, uri}. */
struct NamespaceItem {
    // rtxPrintNSAttrs reads each node's data as a pair laid out like this, prefix first and uri
    // second.
    const char* prefix;
    const char* uri;
};

TEST_F(PrintTest, NamespaceDeclarations) {
    // An empty or null prefix prints a bare "xmlns", and a null uri prints as "(null)".
    NamespaceItem items[] = {
        {"ns1", "urn:a"}, {"", "urn:default"}, {nullptr, "urn:d2"}, {"p", nullptr}};
    // The nodes and items live on the stack and are only linked into the list by append, so the
    // list has nothing to free.
    RtxDListNode nodes[4];
    RtxDList list = {0, nullptr, nullptr};
    for (int i = 0; i < 4; i++) {
        nodes[i] = {&items[i], nullptr, nullptr};
        rtxDListAppendNode(&list, &nodes[i]);
    }
    std::string out = rtxTestCaptureStdout([&] { EXPECT_EQ(0, rtxPrintNSAttrs("rec", list)); });
    EXPECT_EQ("rec.xmlns:ns1 = \"urn:a\"\n"
              "rec.xmlns = \"urn:default\"\n"
              "rec.xmlns = \"urn:d2\"\n"
              "rec.xmlns:p = \"(null)\"\n",
              out);

    // An empty list prints nothing and still returns 0.
    RtxDList empty = {0, nullptr, nullptr};
    EXPECT_EQ("", rtxTestCaptureStdout([&] { EXPECT_EQ(0, rtxPrintNSAttrs("rec", empty)); }));
}

TEST_F(PrintTest, FilePrinters) {
    // mkstemp replaces the trailing XXXXXX with a unique name and opens the file, returning a
    // descriptor.
    char path[] = "/tmp/rtxPrintFileXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // At 1500 characters, the line is longer than one 1023-character piece, so the standard-output
    // printer splits it into 1023 plus 477.
    const std::string longLine(1500, 'x');
    // The %s and %n in the file text check that file contents are copied literally and never used
    // as a format.
    const std::string content = "first %s %n\n" + longLine + "\nlast";
    FILE* fp = fdopen(fd, "w");
    fputs(content.c_str(), fp);
    fclose(fp);

    /* puts adds a newline after each piece of at most 1023 characters */
    std::string expectStdout =
        "first %s %n\n\n" + std::string(1023, 'x') + "\n" + std::string(477, 'x') + "\n\nlast\n";
    EXPECT_EQ(expectStdout, rtxTestCaptureStdout([&] { EXPECT_EQ(0, rtxPrintFile(path)); }));

    // The stream family copies the file unchanged, with no extra newlines, so streamed must equal
    // the written content exactly.
    EXPECT_EQ(0, rtxPrintToStreamFile(&ctxt, path));
    EXPECT_EQ(content, streamed);
    // Once the file is removed, the calls below meet a missing path.
    remove(path);

    streamed.clear();
    // A missing file and a null path both give RTERR_FILNOTFOU, and neither family writes anything
    // to its sink.
    EXPECT_EQ("", rtxTestCaptureStdout([&] {
                  EXPECT_EQ(RTERR_FILNOTFOU, rtxPrintFile(path));
                  EXPECT_EQ(RTERR_FILNOTFOU, rtxPrintToStreamFile(&ctxt, path));
                  EXPECT_EQ(RTERR_FILNOTFOU, rtxPrintFile(nullptr));
              }));
    EXPECT_EQ("", streamed);
}

} // namespace
