/* Tests of the hex dumps: every form writes the same lines, and the text
 * form never writes outside its buffer. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxHexDump.h"
#include "rtxPrintCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// n bytes counting up from first. The uint8_t cast wraps past 0xff.
Bytes iota(size_t n, uint8_t first) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (uint8_t)(first + i);
    return b;
}

std::string fileDump(const Bytes& data, int unit) {
    // A tmpfile failure is recorded as a test failure and returns "". Otherwise everything written
    // is read back from the start.
    FILE* fp = tmpfile();
    EXPECT_NE(nullptr, fp);
    if (fp == nullptr)
        return "";
    rtxHexDumpToFileEx(fp, data.data(), (uint32_t)data.size(), unit);
    std::string out;
    rewind(fp);
    int ch;
    while ((ch = fgetc(fp)) != EOF)
        out += (char)ch;
    fclose(fp);
    return out;
}

std::string streamDump(const Bytes& data, int unit) {
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    std::string out;
    // The fresh context's print stream goes to the capture callback, which collects into out.
    EXPECT_EQ(0, rtxSetPrintStream(&ctxt, rtxTestCaptureCallback, &out));
    rtxHexDumpToStreamEx(&ctxt, data.data(), (uint32_t)data.size(), unit);
    rtxFreeContext(&ctxt);
    return out;
}

struct DumpCase {
    const char* id;
    Bytes data;
    int unit;
    std::string expected;
};

/* The machine stores the low byte first (x86-64). */
std::vector<DumpCase> dumpCases() {
    // One full 16-byte line, used both alone and as the first line of the 17-byte case.
    const std::string full0 =
        rtxTestDumpLine("30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 3f", "0123456789:;<=>?");
    // A unit wider than one byte is printed low byte first: 34 12 with unit 2 gives "1234", and
    // its text column ".4" follows that order. Unit 8 prints as two 4-byte units per line.
    return {
        {"three bytes", {0x41, 0x42, 0x43}, 1, rtxTestDumpLine("41 42 43", "ABC")},
        {"no bytes", {}, 1, ""},
        {"one full line", iota(16, 0x30), 1, full0},
        {"full line and one unit", iota(17, 0x30), 1, full0 + rtxTestDumpLine("40", "@")},
        {"unprintable bytes",
         {0x00, 0x1f, 0x7f, 0xff, 0x20, 0x7e},
         1,
         rtxTestDumpLine("00 1f 7f ff 20 7e", ".... ~")},
        {"trailing blanks of last line cut",
         {0x41, 0x20, 0x20},
         1,
         rtxTestDumpLine("41 20 20", "A")},
        {"only blanks on last line", {0x20}, 1, rtxTestDumpLine("20", "")},
        {"unit 2 low byte first", {0x34, 0x12}, 2, rtxTestDumpLine("1234", ".4")},
        {"unit 4",
         {0x78, 0x56, 0x34, 0x12, 0x41, 0x42, 0x43, 0x44},
         4,
         rtxTestDumpLine("12345678 44434241", ".4VxDCBA")},
        {"unit 8 as two 4-byte units per line", iota(16, 0x41), 8,
         rtxTestDumpLine("44434241 48474645", "DCBAHGFE        ") +
             rtxTestDumpLine("4c4b4a49 504f4e4d", "LKJIPONM        ")},
        {"unit 2 full line", iota(16, 0x61), 2,
         rtxTestDumpLine("6261 6463 6665 6867 6a69 6c6b 6e6d 706f", "badcfehgjilknmpo")},
    };
}

TEST(HexDump, EveryFormWritesTheSameLines) {
    // Each case goes through the file, stream and stdout forms, and through rtxHexDump when the
    // unit is 1. The text form must return the length it wrote.
    for (const DumpCase& tc : dumpCases()) {
        SCOPED_TRACE(tc.id);
        const uint8_t* data = tc.data.data();
        uint32_t n = (uint32_t)tc.data.size();
        EXPECT_EQ(tc.expected, fileDump(tc.data, tc.unit));
        EXPECT_EQ(tc.expected, streamDump(tc.data, tc.unit));
        EXPECT_EQ(tc.expected, rtxTestCaptureStdout([&] { rtxHexDumpEx(data, n, tc.unit); }));
        if (tc.unit == 1) {
            EXPECT_EQ(tc.expected, rtxTestCaptureStdout([&] { rtxHexDump(data, n); }));
        }

        std::vector<char> buf(4096, '#');
        // An empty text at index 0, so the dump is written from the start of the buffer.
        buf[0] = '\0';
        int len = rtxHexDumpToStringEx(data, n, buf.data(), 0, (uint32_t)buf.size(), tc.unit);
        EXPECT_EQ((int)tc.expected.size(), len);
        EXPECT_EQ(tc.expected, std::string(buf.data()));
    }
}

TEST(HexDump, FullLineIs66Characters) {
    Bytes data = iota(16, 0);
    char buf[100];
    // Sixteen bytes fill a line of 66 characters. The return value and strlen agree.
    EXPECT_EQ(66, rtxHexDumpToString(data.data(), 16, buf, 0, sizeof(buf)));
    EXPECT_EQ(66u, strlen(buf));
}

TEST(HexDump, UnitThatDoesNotFitLastBytesHidesThem) {
    Bytes data = {0x41, 0x42, 0x43};
    // Three bytes with unit 2: the file and stream forms print the one whole unit and leave the
    // odd byte out. The text form writes nothing and returns 0.
    EXPECT_EQ(rtxTestDumpLine("4241", "BA"), fileDump(data, 2));
    EXPECT_EQ(rtxTestDumpLine("4241", "BA"), streamDump(data, 2));
    char buf[200] = "";
    /* the text form takes whole units only */
    EXPECT_EQ(0, rtxHexDumpToStringEx(data.data(), 3, buf, 0, sizeof(buf), 2));
    EXPECT_STREQ("", buf);
}

TEST(HexDump, InvalidUnitWritesNothing) {
    Bytes data = iota(12, 0x41);
    // Each of these units is refused. Nothing is printed, the text form returns 0, and the
    // existing "x" at index 1 stays as it is.
    for (int unit : {0, 3, 5, 16, -1}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ("", fileDump(data, unit));
        EXPECT_EQ("", streamDump(data, unit));
        char buf[200] = "x";
        EXPECT_EQ(0, rtxHexDumpToStringEx(data.data(), 12, buf, 1, sizeof(buf), unit));
        EXPECT_STREQ("x", buf);
    }
}

/* Room rules of the text form: a line needs its characters and a NUL
 * between the index and the end of the buffer. */
struct RoomCase {
    // index is where the dump is appended, size is the whole buffer, and result is the return
    // value: the new text length or -1.
    const char* id;
    size_t ndata;
    uint32_t index;
    uint32_t size;
    int result;
    size_t textLen; /* characters of the buffer's text afterwards */
};

TEST(HexDump, TextFormRoom) {
    // A full line needs 66 + 1 = 67 bytes, so 66 gives -1. Three bytes need 53 + 1. After 5
    // characters, 5 + 53 + 1 = 59 fits in 60 and returns 58, while 58 fails and leaves the 5
    // characters. With 17 bytes the first line stays when the second does not fit.
    const RoomCase cases[] = {
        {"full line, 67 free", 16, 0, 67, 66, 66},
        {"full line, exactly 66 free", 16, 0, 66, -1, 0},
        {"partial line, room for it and NUL", 3, 0, 54, 53, 53},
        {"partial line, no room for NUL", 3, 0, 53, -1, 0},
        {"second line does not fit, first stays", 17, 0, 100, -1, 66},
        {"appended after text", 3, 5, 60, 58, 58},
        {"appended after text, one short", 3, 5, 58, -1, 5},
        {"index at end of buffer", 3, 10, 10, -1, 5},
        {"index beyond buffer", 3, 50, 10, -1, 5},
        {"empty buffer", 3, 0, 0, -1, 5},
    };
    for (const RoomCase& tc : cases) {
        SCOPED_TRACE(tc.id);
        Bytes data = iota(tc.ndata, 0x41);
        /* guard bytes around the caller's buffer catch any write outside it */
        std::vector<char> mem(tc.size + 16, '#');
        char* buf = mem.data() + 8;
        // The buffer is filled with index 'x' characters ended by a NUL, so its text has length
        // index. When index is not inside the buffer, the NUL goes at position 0.
        if (tc.size > 0) {
            memset(buf, 'x', tc.index < tc.size ? tc.index : tc.size);
            buf[tc.index < tc.size ? tc.index : 0] = '\0';
        }
        int result = rtxHexDumpToString(data.data(), (uint32_t)tc.ndata, buf, tc.index, tc.size);
        EXPECT_EQ(tc.result, result);
        // Eight '#' bytes on each side must be unchanged after the call.
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ('#', mem[i]);
            EXPECT_EQ('#', mem[8 + tc.size + i]);
        }
        // The text length is checked only when index lies inside the buffer.
        if (tc.size > tc.index) {
            EXPECT_EQ(tc.textLen, strlen(buf));
        }
    }
}

TEST(HexDump, ByteToHexChar) {
    char buf[4] = "zzz";
    // Two hex digits plus a NUL need 3 bytes. Size 2 or a null buffer returns -1 and leaves the
    // buffer untouched. Output is lower case with a leading zero.
    EXPECT_EQ(-1, rtxByteToHexChar(0xab, buf, 2));
    EXPECT_STREQ("zzz", buf);
    EXPECT_EQ(-1, rtxByteToHexChar(0xab, nullptr, 3));
    EXPECT_EQ(0, rtxByteToHexChar(0xab, buf, 3));
    EXPECT_STREQ("ab", buf);
    EXPECT_EQ(0, rtxByteToHexChar(0x05, buf, 4));
    EXPECT_STREQ("05", buf);
}

} // namespace
