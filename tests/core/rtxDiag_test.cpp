/* Tests of the diagnostic switch and trace output. */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxDiag.h"
#include "rtxPrintCapture.h"

namespace {

// Each test starts with the global switch off and a fresh context whose print stream appends to
// streamed.
class DiagTest : public testing::Test {
  protected:
    void SetUp() override {
        // The global switch keeps its value across tests, so it is turned off both here and in
        // TearDown.
        rtxSetGlobalDiag(FALSE);
        rtxInitContext(&ctxt);
        ASSERT_EQ(0, rtxSetPrintStream(&ctxt, rtxTestCaptureCallback, &streamed));
    }
    void TearDown() override {
        rtxSetGlobalDiag(FALSE);
        rtxFreeContext(&ctxt);
    }
    RtxContext ctxt;
    std::string streamed; /* what reached the context's print stream */
};

// A null context follows only the global switch; the context flag never enables it. rtxSetDiag
// returns the flag's previous state.
TEST_F(DiagTest, EnabledBySwitchOrContextFlag) {
    EXPECT_EQ(FALSE, rtxDiagEnabled(nullptr));
    EXPECT_EQ(FALSE, rtxDiagEnabled(&ctxt));

    EXPECT_EQ(FALSE, rtxSetDiag(&ctxt, TRUE));
    EXPECT_NE(0u, ctxt.flags & RTXCTXT_DIAG);
    EXPECT_EQ(TRUE, rtxDiagEnabled(&ctxt));
    EXPECT_EQ(FALSE, rtxDiagEnabled(nullptr));
    EXPECT_EQ(TRUE, rtxSetDiag(&ctxt, FALSE));
    EXPECT_EQ(0u, ctxt.flags & RTXCTXT_DIAG);

    // rtxSetGlobalDiag returns the previous state: FALSE the first time, TRUE the second.
    EXPECT_EQ(FALSE, rtxSetGlobalDiag(TRUE));
    EXPECT_EQ(TRUE, rtxSetGlobalDiag(TRUE));
    EXPECT_EQ(TRUE, rtxDiagEnabled(nullptr));
    EXPECT_EQ(TRUE, rtxDiagEnabled(&ctxt));
}

// Only the DIAG bit may change; the other flags set beforehand must remain.
TEST_F(DiagTest, SetDiagTouchesOnlyItsBit) {
    ctxt.flags = RTXCTXT_BUFFER_MODE | RTXCTXT_NS_SET;
    rtxSetDiag(&ctxt, TRUE);
    EXPECT_EQ(RTXCTXT_DIAG | RTXCTXT_BUFFER_MODE | RTXCTXT_NS_SET, ctxt.flags);
    rtxSetDiag(&ctxt, FALSE);
    EXPECT_EQ(RTXCTXT_BUFFER_MODE | RTXCTXT_NS_SET, ctxt.flags);
}

// With the global switch on, the context keeps printing after its own flag is cleared.
TEST_F(DiagTest, SwitchKeepsContextPrintingAfterFlagCleared) {
    rtxSetDiag(&ctxt, TRUE);
    rtxSetGlobalDiag(TRUE);
    EXPECT_EQ(TRUE, rtxSetDiag(&ctxt, FALSE));
    EXPECT_EQ("x=1\n", rtxTestCaptureStdout([&] { rtxDiagPrint(&ctxt, "x=%d\n", 1); }));
}

/* Every output function, with the text it writes to standard output and
 * through the print stream while diagnostics are on. */
struct OutputCase {
    const char* id;
    std::function<void(RtxContext*)> call;
    std::string toStdout;
    std::string toStream;
};

// The print functions write to standard output, and the Stream functions write only to the print
// stream. The chars functions write every byte up to the count, NUL bytes included. Only the
// stdout form adds a newline, and text passed as an argument is printed as is.
std::vector<OutputCase> outputCases() {
    // Static, so the capture-less lambdas can refer to it.
    static const uint16_t ucs[] = {'h', 'i', 233, 0};
    static const uint8_t abc[] = {0x41, 0x42, 0x43};
    // The expected dump line is built by the helper, so it matches the dump format.
    const std::string abcLine = rtxTestDumpLine("41 42 43", "ABC");
    return {
        {"print", [](RtxContext* c) { rtxDiagPrint(c, "%s: %d\n", "line", 7); }, "line: 7\n", ""},
        {"print outside text as argument",
         [](RtxContext* c) { rtxDiagPrint(c, "%s\n", "100% %s %n"); }, "100% %s %n\n", ""},
        {"chars", [](RtxContext* c) { rtxDiagPrintChars(c, "abcdef", 3); }, "abc\n", ""},
        {"chars with NUL byte", [](RtxContext* c) { rtxDiagPrintChars(c, "a\0b", 3); },
         std::string("a\0b\n", 4), ""},
        {"chars count 0", [](RtxContext* c) { rtxDiagPrintChars(c, "abc", 0); }, "\n", ""},
        {"ucs", [](RtxContext* c) { rtxDiagPrintUCS(c, ucs); }, "hi\\0xe9\n", ""},
        {"hex dump", [](RtxContext* c) { rtxDiagHexDump(c, abc, 3); }, abcLine, ""},
        {"stream", [](RtxContext* c) { rtxDiagStream(c, "%s=%u\n", "n", 5u); }, "", "n=5\n"},
        {"stream hex dump", [](RtxContext* c) { rtxDiagStreamHexDump(c, abc, 3); }, "", abcLine},
        {"stream chars", [](RtxContext* c) { rtxDiagStreamPrintChars(c, "a\0b", 3); }, "",
         std::string("a\0b", 3)},
    };
}

// With the context flag on, each call must produce exactly its expected stdout and stream text.
TEST_F(DiagTest, OutputWhenOn) {
    rtxSetDiag(&ctxt, TRUE);
    for (const OutputCase& tc : outputCases()) {
        SCOPED_TRACE(tc.id);
        streamed.clear();
        EXPECT_EQ(tc.toStdout, rtxTestCaptureStdout([&] { tc.call(&ctxt); }));
        EXPECT_EQ(tc.toStream, streamed);
    }
}

// With diagnostics off, neither the context nor a null context may write anything to either
// output.
TEST_F(DiagTest, NothingWhenOff) {
    for (const OutputCase& tc : outputCases()) {
        SCOPED_TRACE(tc.id);
        streamed.clear();
        EXPECT_EQ("", rtxTestCaptureStdout([&] {
                      tc.call(&ctxt);
                      tc.call(nullptr);
                  }));
        EXPECT_EQ("", streamed);
    }
}

// The global switch alone lets a null-context print reach standard output.
TEST_F(DiagTest, GlobalSwitchEnablesNullContext) {
    rtxSetGlobalDiag(TRUE);
    EXPECT_EQ("g\n", rtxTestCaptureStdout([] { rtxDiagPrint(nullptr, "g\n"); }));
}

} // namespace
