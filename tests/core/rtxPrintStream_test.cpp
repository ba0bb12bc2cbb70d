/* Tests of the print streams: setting, routing, reset and release. */
#include <gtest/gtest.h>

#include <string>

#include "rtxContext.h"
#include "rtxError.h"
#include "rtxNoMemory.h"
#include "rtxPrintCapture.h"
#include "rtxPrintStream.h"

namespace {

// Each test gets a freshly initialized context, and the global print stream is cleared both before
// and after, so a global stream installed by one test cannot catch the output of the next.
class PrintStreamTest : public testing::Test {
  protected:
    void SetUp() override {
        rtxInitContext(&ctxt);
        g_PrintStream = {nullptr, nullptr};
    }
    void TearDown() override {
        g_PrintStream = {nullptr, nullptr};
        rtxFreeContext(&ctxt);
    }
    // ctxt is set up in SetUp and freed in TearDown; ctxtOut and globalOut are the strings passed
    // as user data to the context stream and the global stream, so each sink can be checked on its
    // own.
    RtxContext ctxt;
    std::string ctxtOut;
    std::string globalOut;
};

/* Where one rtxPrintToStream call lands for each combination of streams. */
TEST_F(PrintStreamTest, Routing) {
    // A case chooses which streams are installed and whether a null context is passed; exactly one
    // of the three expected strings holds "v=1\n", naming the only sink that may receive the text.
    struct Case {
        const char* id;
        bool contextStream;
        bool globalStream;
        bool nullContext;
        const char* expectCtxt;
        const char* expectGlobal;
        const char* expectStdout;
    };
    const Case cases[] = {
        {"neither: standard output", false, false, false, "", "", "v=1\n"},
        {"global only", false, true, false, "", "v=1\n", ""},
        {"context only", true, false, false, "v=1\n", "", ""},
        {"both: context wins", true, true, false, "v=1\n", "", ""},
        {"null context uses global", true, true, true, "", "v=1\n", ""},
        {"null context, no global", true, false, true, "", "", "v=1\n"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.id);
        // Releasing the context stream and clearing the global one at the start of every pass
        // keeps a stream left by an earlier case from catching this case's output.
        rtxPrintStreamRelease(&ctxt);
        g_PrintStream = {nullptr, nullptr};
        ctxtOut.clear();
        globalOut.clear();
        if (tc.contextStream) {
            ASSERT_EQ(0, rtxSetPrintStream(&ctxt, rtxTestCaptureCallback, &ctxtOut));
        }
        if (tc.globalStream) {
            ASSERT_EQ(0, rtxSetGlobalPrintStream(rtxTestCaptureCallback, &globalOut));
        }
        // With nullContext set, the context stream may still be installed but is unreachable, so
        // only the global stream or standard output can receive the text.
        RtxContext* target = tc.nullContext ? nullptr : &ctxt;
        std::string out = rtxTestCaptureStdout(
            [&] { EXPECT_EQ(0, rtxPrintToStream(target, "%s=%d\n", "v", 1)); });
        EXPECT_EQ(tc.expectStdout, out);
        EXPECT_EQ(tc.expectCtxt, ctxtOut);
        EXPECT_EQ(tc.expectGlobal, globalOut);
    }
}

// A null callback is refused with RTERR_INVPARAM by both setters. The global stream keeps its
// earlier user data, the context stream stays unset, exactly one error is recorded in the context,
// and a null context is refused as well.
TEST_F(PrintStreamTest, NullCallbackRefused) {
    ASSERT_EQ(0, rtxSetGlobalPrintStream(rtxTestCaptureCallback, &globalOut));
    EXPECT_EQ(RTERR_INVPARAM, rtxSetGlobalPrintStream(nullptr, &ctxtOut));
    EXPECT_EQ(&globalOut, g_PrintStream.pPrntStrmInfo); /* unchanged */

    EXPECT_EQ(RTERR_INVPARAM, rtxSetPrintStream(&ctxt, nullptr, &ctxtOut));
    EXPECT_EQ(nullptr, ctxt.pPrintStream);
    EXPECT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
    EXPECT_EQ(RTERR_INVPARAM, rtxErrGetLastError(&ctxt));
    EXPECT_EQ(RTERR_INVPARAM, rtxSetPrintStream(nullptr, rtxTestCaptureCallback, &ctxtOut));
}

// With one unrelated error already recorded, the failing setter must add its own entry, taking the
// count from 1 to 2, and that entry becomes the last error.
TEST_F(PrintStreamTest, FailureStartsItsOwnError) {
    /* an older error of another status must not swallow this one */
    rtxErrSetNewData(&ctxt, RTERR_XMLPARSE, "other", 1);
    EXPECT_EQ(RTERR_INVPARAM, rtxSetPrintStream(&ctxt, nullptr, nullptr));
    EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctxt));
    EXPECT_EQ(RTERR_INVPARAM, rtxErrGetLastError(&ctxt));
}

// The stream record comes from the context heap, so when every system allocation fails the setter
// returns RTERR_NOMEM, leaves pPrintStream null and records the error.
TEST_F(PrintStreamTest, NoMemory) {
    int stat;
    {
        NoMemory noMemory; /* the fresh context's heap has no block yet */
        stat = rtxSetPrintStream(&ctxt, rtxTestCaptureCallback, &ctxtOut);
    }
    EXPECT_EQ(RTERR_NOMEM, stat);
    EXPECT_EQ(nullptr, ctxt.pPrintStream);
    EXPECT_EQ(RTERR_NOMEM, rtxErrGetLastError(&ctxt));
}

// The record lives in the context heap but is kept through rtxResetContext. Setting a stream again
// reuses that record, and release frees it, nulls the pointer and sends output back to standard
// output.
TEST_F(PrintStreamTest, SurvivesResetAndIsReleased) {
    ASSERT_EQ(0, rtxSetPrintStream(&ctxt, rtxTestCaptureCallback, &ctxtOut));
    RtxPrintStream* record = ctxt.pPrintStream;
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, record));

    rtxResetContext(&ctxt);
    EXPECT_TRUE(rtxMemHeapCheckPtr(&ctxt, record));
    rtxPrintToStream(&ctxt, "after reset\n");
    EXPECT_EQ("after reset\n", ctxtOut);

    /* setting again refills the same record instead of leaking a new one */
    std::string other;
    ASSERT_EQ(0, rtxSetPrintStream(&ctxt, rtxTestCaptureCallback, &other));
    EXPECT_EQ(record, ctxt.pPrintStream);
    rtxPrintToStream(&ctxt, "x");
    EXPECT_EQ("x", other);

    EXPECT_EQ(0, rtxPrintStreamRelease(&ctxt));
    EXPECT_EQ(nullptr, ctxt.pPrintStream);
    EXPECT_FALSE(rtxMemHeapCheckPtr(&ctxt, record));
    // A second release finds no record and still returns 0, while a null context counts as an
    // invalid parameter.
    EXPECT_EQ(0, rtxPrintStreamRelease(&ctxt)); /* nothing left to release */
    EXPECT_EQ(RTERR_INVPARAM, rtxPrintStreamRelease(nullptr));
    EXPECT_EQ("y\n", rtxTestCaptureStdout([&] { rtxPrintToStream(&ctxt, "y\n"); }));
}

} // namespace
