/* Generic stream operations, the memory stream and the direct-buffer
 * stream. */
#include <cstring>
#include <functional>
#include <string>

#include "TransportTestUtil.h"
#include "rtxStream.h"
#include "rtxStreamDirectBuf.h"
#include "rtxStreamMemory.h"
#include "rtxStreamSocket.h"

// Runs every stream operation on a fresh context with no stream attached. Read, blocking read,
// write, close and the byte count fail with RTERR_NOTINIT, while flush, skip, mark and reset fail
// with RTERR_INVPARAM. Each failure logs exactly one error, and that error's status is the one
// returned.
TEST(rtxStream, EveryOperationFailsWithoutStream) {
    uint8_t buf[4];
    uint32_t pos;
    struct Case {
        const char* id;
        std::function<int(RtxContext*)> op;
        int expect;
    } cases[] = {
        {"read", [&](RtxContext* c) { return rtxStreamRead(c, buf, 4); }, RTERR_NOTINIT},
        {"blocking read", [&](RtxContext* c) { return rtxStreamBlockingRead(c, buf, 4); },
         RTERR_NOTINIT},
        {"write", [&](RtxContext* c) { return rtxStreamWrite(c, buf, 4); }, RTERR_NOTINIT},
        {"close", [](RtxContext* c) { return rtxStreamClose(c); }, RTERR_NOTINIT},
        {"io bytes", [&](RtxContext* c) { return rtxStreamGetIOBytes(c, &pos); }, RTERR_NOTINIT},
        {"flush", [](RtxContext* c) { return rtxStreamFlush(c); }, RTERR_INVPARAM},
        {"skip", [](RtxContext* c) { return rtxStreamSkip(c, 1); }, RTERR_INVPARAM},
        {"mark", [](RtxContext* c) { return rtxStreamMark(c, 1); }, RTERR_INVPARAM},
        {"reset", [](RtxContext* c) { return rtxStreamReset(c); }, RTERR_INVPARAM},
    };
    // Each case gets its own TestContext, so the count of one error is not inflated by earlier
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestContext ctx;
        EXPECT_EQ(c.expect, c.op(&ctx));
        EXPECT_EQ(1u, rtxErrGetErrorCnt(&ctx));
        EXPECT_EQ(c.expect, lastErrorStatus(&ctx));
    }
}

// Two contexts share one block. The output-only writer refuses reads with RTERR_NOTINIT. The
// input-only reader refuses flush with RTERR_INVPARAM and write with RTERR_NOTINIT.
TEST(rtxStream, DirectionIsChecked) {
    TestContext ctx;
    uint8_t block[8] = {0};
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, block, sizeof(block), RTXSTRM_OUTPUT));
    uint8_t buf[4];
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamRead(&ctx, buf, 4));

    TestContext reader;
    ASSERT_EQ(0, rtxStreamMemoryAttach(&reader, block, sizeof(block), RTXSTRM_INPUT));
    EXPECT_EQ(RTERR_INVPARAM, rtxStreamFlush(&reader));
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamWrite(&reader, buf, 1));
}

// A successful close leaves no stream and logs no error, so a second close meets the no-stream
// case and fails.
TEST(rtxStream, CloseDetachesAndSecondCloseFails) {
    TestContext ctx;
    const uint8_t data[] = "abcd";
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 4, RTXSTRM_INPUT));
    EXPECT_EQ(0, rtxStreamClose(&ctx));
    EXPECT_EQ(nullptr, (&ctx)->pStream);
    EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctx));
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamClose(&ctx));
}

// The count covers reads, blocking reads and skips alike: 10 + 7 + 5 = 22 of the 40 bytes.
TEST(rtxStream, IOBytesCountReadsAndSkips) {
    TestContext ctx;
    std::string data(40, 'x');
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, (const uint8_t*)data.data(), 40, RTXSTRM_INPUT));
    uint8_t buf[16];
    EXPECT_EQ(10, rtxStreamRead(&ctx, buf, 10));
    EXPECT_EQ(7, rtxStreamBlockingRead(&ctx, buf, 7));
    EXPECT_EQ(0, rtxStreamSkip(&ctx, 5));
    uint32_t count = 0;
    EXPECT_EQ(0, rtxStreamGetIOBytes(&ctx, &count));
    EXPECT_EQ(22u, count);
}

/* A readable memory stream lends the rest of its block; other streams
 * cannot lend. */
TEST(rtxStream, PeekLendsUnreadInput) {
    // The single error counted below is the one from this stream-less peek. Peeking at the end of
    // the data returns 0 without logging one.
    TestContext ctx;
    const uint8_t data[] = "abcd";
    const uint8_t* lent = nullptr;
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamPeek(&ctx, &lent)); /* no stream */
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 4, RTXSTRM_INPUT));
    uint8_t buf[2];
    EXPECT_EQ(2, rtxStreamRead(&ctx, buf, 2));
    ASSERT_EQ(2, rtxStreamPeek(&ctx, &lent));
    EXPECT_EQ(0, memcmp(lent, "cd", 2));
    EXPECT_EQ(0, rtxStreamSkip(&ctx, 2));
    EXPECT_EQ(0, rtxStreamPeek(&ctx, &lent));
    EXPECT_EQ(1u, rtxErrGetErrorCnt(&ctx));

    TestContext writer;
    uint8_t block[8];
    ASSERT_EQ(0, rtxStreamMemoryAttach(&writer, block, sizeof(block), RTXSTRM_OUTPUT));
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamPeek(&writer, &lent));
}

// rtxStreamInit puts a fresh record of kind 0 in pStream and clears RTXCTXT_BUFFER_MODE. The test
// still reads the old record's flags afterwards, and RTXSTRM_MARKED is among them after a plain
// memory attach.
TEST(rtxStream, InitReplacesWithoutClosing) {
    TestContext ctx;
    const uint8_t data[] = "abcd";
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 4, RTXSTRM_INPUT));
    RtxStream* old = (&ctx)->pStream;
    rtxCtxtSetFlag(&ctx, RTXCTXT_BUFFER_MODE);
    ASSERT_EQ(0, rtxStreamInit(&ctx));
    EXPECT_NE(old, (&ctx)->pStream);
    EXPECT_EQ(RTXSTRM_INPUT | RTXSTRM_MARKED, old->flags); /* untouched */
    EXPECT_EQ(0, (&ctx)->pStream->kind);
    EXPECT_EQ(0u, (&ctx)->flags & RTXCTXT_BUFFER_MODE);
}

// A raw RtxContext is used so that the free is explicit. Afterwards the stream pointer is null and
// initCode is 0.
TEST(rtxStream, FreeContextClosesStream) {
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctxt, nullptr, 0));
    rtxFreeContext(&ctxt);
    EXPECT_EQ(nullptr, ctxt.pStream);
    EXPECT_EQ(0u, ctxt.initCode);
}

// Both read functions give the four bytes, then 0 once the block is used up; the end is not
// reported as an error.
TEST(rtxStreamMemory, ReadingStopsAtTheEnd) {
    for (bool blocking : {false, true}) {
        SCOPED_TRACE(blocking ? "blocking" : "plain");
        TestContext ctx;
        const uint8_t data[] = "abcd";
        ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 4, RTXSTRM_INPUT));
        uint8_t buf[10];
        auto rd = blocking ? rtxStreamBlockingRead : rtxStreamRead;
        EXPECT_EQ(4, rd(&ctx, buf, 10));
        EXPECT_EQ(0, memcmp(buf, "abcd", 4));
        EXPECT_EQ(0, rd(&ctx, buf, 10));
    }
}

// Skipping 5 of 4 bytes fails without moving the position, so the next read still starts at 'a'.
TEST(rtxStreamMemory, SkipBeyondEndFailsAndKeepsPosition) {
    TestContext ctx;
    const uint8_t data[] = "abcd";
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 4, RTXSTRM_INPUT));
    EXPECT_EQ(RTERR_BUFOVFLW, rtxStreamSkip(&ctx, 5));
    uint8_t c;
    EXPECT_EQ(1, rtxStreamRead(&ctx, &c, 1));
    EXPECT_EQ('a', c);
}

// A caller's 4-byte block is never enlarged. The 5-byte write fails whole (length stays 0 and one
// error is logged), and an exact 4-byte fit still succeeds.
TEST(rtxStreamMemory, CallerBlockDoesNotGrow) {
    TestContext ctx;
    uint8_t block[4] = {0};
    ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctx, block, sizeof(block)));
    EXPECT_EQ(RTERR_BUFOVFLW, rtxStreamWrite(&ctx, (const uint8_t*)"12345", 5));
    EXPECT_EQ(1u, rtxErrGetErrorCnt(&ctx));
    uint32_t len = 99;
    EXPECT_EQ(block, rtxStreamMemoryGetBuffer(&ctx, &len));
    EXPECT_EQ(0u, len);
    EXPECT_EQ(0, rtxStreamWrite(&ctx, (const uint8_t*)"1234", 4));
}

// Worked number: the empty owned block is 600 bytes short of this write, so it grows to 600 + 512
// = 1112, while the written length stays 600.
TEST(rtxStreamMemory, OwnedBlockGrowsByShortfallPlus512) {
    TestContext ctx;
    ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctx, nullptr, 0));
    std::string data(600, 'q');
    EXPECT_EQ(0, rtxStreamWrite(&ctx, (const uint8_t*)data.data(), 600));
    auto* desc = (RtxMemStreamDesc*)(&ctx)->pStream->extra;
    EXPECT_EQ(1112u, desc->size);
    uint32_t len = 0;
    uint8_t* block = rtxStreamMemoryGetBuffer(&ctx, &len);
    EXPECT_EQ(600u, len);
    EXPECT_EQ(0, memcmp(block, data.data(), 600));
}

// Trace: "012" is read, the mark is set at 3, "34" is read, and reset goes back to 3, so '3'
// follows. The mark limit of 100 is larger than the whole block, so reading never ends the mark
// window.
TEST(rtxStreamMemory, MarkAndReset) {
    TestContext ctx;
    const uint8_t data[] = "0123456789";
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 10, RTXSTRM_INPUT));
    uint8_t buf[4];
    ASSERT_EQ(3, rtxStreamRead(&ctx, buf, 3));
    EXPECT_EQ(0, rtxStreamMark(&ctx, 100));
    ASSERT_EQ(2, rtxStreamRead(&ctx, buf, 2));
    EXPECT_EQ(0, rtxStreamReset(&ctx));
    ASSERT_EQ(1, rtxStreamRead(&ctx, buf, 1));
    EXPECT_EQ('3', buf[0]);
    EXPECT_EQ(0, rtxStreamReset(&ctx)); /* the mark is used up: back to 0 */
    ASSERT_EQ(1, rtxStreamRead(&ctx, buf, 1));
    EXPECT_EQ('0', buf[0]);
}

// The mark is set at 0 and 6 bytes are taken, but only 4 count as consumed. The second mark must
// start where consumption ended, so the next read yields '4' rather than '6'.
TEST(rtxStreamMemory, PendingSkipMovesTheMark) {
    TestContext ctx;
    const uint8_t data[] = "0123456789";
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 10, RTXSTRM_INPUT));
    uint8_t buf[8];
    ASSERT_EQ(0, rtxStreamMark(&ctx, 100));
    ASSERT_EQ(6, rtxStreamRead(&ctx, buf, 6));
    (&ctx)->pStream->pendingSkip = 4; /* the reader consumed 4 of the 6 */
    ASSERT_EQ(0, rtxStreamMark(&ctx, 100));
    ASSERT_EQ(1, rtxStreamRead(&ctx, buf, 1));
    EXPECT_EQ('4', buf[0]);
}

// A null block and a zero-length reader are both rejected as invalid parameters.
TEST(rtxStreamMemory, AttachFailures) {
    TestContext ctx;
    EXPECT_EQ(RTERR_INVPARAM, rtxStreamMemoryAttach(&ctx, nullptr, 4, RTXSTRM_INPUT));
    EXPECT_EQ(RTERR_INVPARAM, rtxStreamMemoryCreateReader(&ctx, (const uint8_t*)"a", 0));

    /* Both directions: a writing stream that keeps both bits. */
    TestContext both;
    uint8_t block[4];
    ASSERT_EQ(0,
              rtxStreamMemoryAttach(&both, block, sizeof(block), RTXSTRM_INPUT | RTXSTRM_OUTPUT));
    // Only the two direction bits are compared; other flags the attach may set are masked off.
    EXPECT_EQ(RTXSTRM_INPUT | RTXSTRM_OUTPUT, (&both)->pStream->flags & 3);
    uint8_t c;
    // Although the input bit is kept, the stream acts as a writer only, so reads are refused.
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamRead(&both, &c, 1));
}

/* A socket stream attached over a memory reader's record keeps the record
 * (and its mark and reset slots); the memory operations must not take the
 * socket stream's private record for theirs. */
TEST(rtxStreamMemory, OperationsRefuseAnotherKindsRecord) {
    // After the socket attach, kind is RTXSTRM_KIND_SOCKET. The memory calls must then answer as
    // for a foreign record: null without touching len, and RTERR_INVPARAM for reset and mark.
    TestContext ctx;
    const uint8_t data[] = "abcd";
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, data, 4, RTXSTRM_INPUT));
    SocketPair pair;
    ASSERT_GE(pair.near, 0);
    ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, pair.near, RTXSTRM_INPUT));
    ASSERT_EQ(RTXSTRM_KIND_SOCKET, (&ctx)->pStream->kind);

    uint32_t len = 99;
    EXPECT_EQ(nullptr, rtxStreamMemoryGetBuffer(&ctx, &len));
    EXPECT_EQ(99u, len);
    EXPECT_EQ(RTERR_INVPARAM, rtxStreamReset(&ctx));
    EXPECT_EQ(RTERR_INVPARAM, rtxStreamMark(&ctx, 10));
    EXPECT_EQ(0, rtxStreamClose(&ctx));
    pair.near = -1; /* closed with the stream */
}

/* A direct-buffer stream in front of an owned memory writer. */
struct DirBufWriter {
    TestContext ctx;
    // Keeps the memory writer's record, which the direct-buffer stream replaces in pStream, so the
    // test can still inspect it.
    RtxStream* memStream = nullptr;
    DirBufWriter() {
        rtxStreamMemoryCreateWriter(&ctx, nullptr, 0);
        memStream = (&ctx)->pStream;
        rtxStreamDirectBufCreate(&ctx);
    }
    // The memory writer's position, that is, how many bytes have actually reached the wrapped
    // stream.
    uint32_t passedOn() {
        return ((RtxMemStreamDesc*)memStream->extra)->pos;
    }
};

// Trace with a 43-byte buffer. Four 10-byte writes (40) all fit, so none are passed on. The fifth
// would make 50, so the 40 collected go on and the new 10 stay in the buffer. The 43-byte write
// then sends the 10 held plus itself: 40 + 10 + 43 = 93, leaving nothing for flush.
TEST(rtxStreamDirectBuf, CollectsSmallWrites) {
    DirBufWriter w;
    ASSERT_EQ(RTXSTRM_KIND_DIRECTBUF, (&w.ctx)->pStream->kind);
    EXPECT_EQ(43u, (&w.ctx)->buffer.size);
    const uint8_t ten[] = "0123456789";
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(0, rtxStreamWrite(&w.ctx, ten, 10));
    EXPECT_EQ(0u, w.passedOn());
    EXPECT_EQ(0, rtxStreamWrite(&w.ctx, ten, 10));
    EXPECT_EQ(40u, w.passedOn());
    EXPECT_EQ(10u, (&w.ctx)->buffer.byteIndex);

    std::string big(43, 'B');
    EXPECT_EQ(0, rtxStreamWrite(&w.ctx, (const uint8_t*)big.data(), 43));
    EXPECT_EQ(93u, w.passedOn());
    EXPECT_EQ(0, rtxStreamFlush(&w.ctx));
    EXPECT_EQ(93u, w.passedOn());
}

// No stream remains after the close, so the wrapped memory writer is closed along with the
// direct-buffer stream.
TEST(rtxStreamDirectBuf, CloseFlushesAndClosesWrapped) {
    DirBufWriter w;
    EXPECT_EQ(0, rtxStreamWrite(&w.ctx, (const uint8_t*)"abc", 3));
    EXPECT_EQ(0, rtxStreamClose(&w.ctx));
    EXPECT_EQ(nullptr, (&w.ctx)->pStream);
}

/* A direct-buffer stream in front of a memory reader over "0123456789". */
struct DirBufReader {
    TestContext ctx;
    // Eleven bytes hold the terminating null; only the first 10 are attached.
    const uint8_t data[11] = "0123456789";
    DirBufReader() {
        rtxStreamMemoryAttach(&ctx, data, 10, RTXSTRM_INPUT);
        rtxStreamDirectBufCreate(&ctx);
    }
};

// The pre-read fills the buffer with "012". The first read takes "01"; the next takes the buffered
// '2' and then "3456" from the memory reader. Unlike the bare memory stream, the direct-buffer
// stream reports the end as RTERR_ENDOFBUF instead of 0.
TEST(rtxStreamDirectBuf, ReadsFromBufferAndWrappedStream) {
    DirBufReader r;
    uint8_t buf[10];
    /* Prime the buffer with 3 bytes through a mark window. */
    ASSERT_EQ(0, rtxStreamMark(&r.ctx, 3));
    ASSERT_EQ(0, rtxStreamDirectBufPreRead(&r.ctx, 3));
    EXPECT_GE((&r.ctx)->buffer.size, 3u);
    EXPECT_EQ(2, rtxStreamRead(&r.ctx, buf, 2));
    EXPECT_EQ(0, memcmp(buf, "01", 2));
    EXPECT_EQ(5, rtxStreamRead(&r.ctx, buf, 5));
    EXPECT_EQ(0, memcmp(buf, "23456", 5));
    EXPECT_EQ(3, rtxStreamRead(&r.ctx, buf, 3));
    EXPECT_EQ(0, memcmp(buf, "789", 3));
    EXPECT_EQ(RTERR_ENDOFBUF, rtxStreamRead(&r.ctx, buf, 1));
}

// Reading 4 bytes stays inside the 8-byte window, so reset rewinds to the start and "012" is read
// again.
TEST(rtxStreamDirectBuf, MarkWindowAndReset) {
    DirBufReader r;
    uint8_t buf[10];
    ASSERT_EQ(0, rtxStreamMark(&r.ctx, 8));
    ASSERT_EQ(4, rtxStreamRead(&r.ctx, buf, 4));
    EXPECT_EQ(0, rtxStreamReset(&r.ctx));
    ASSERT_EQ(3, rtxStreamRead(&r.ctx, buf, 3));
    EXPECT_EQ(0, memcmp(buf, "012", 3));

    /* Reading past the window gives the mark up. */
    DirBufReader r2;
    // Reading 6 bytes through a 4-byte window drops the mark, so the reset that follows has
    // nothing to return to.
    ASSERT_EQ(0, rtxStreamMark(&r2.ctx, 4));
    ASSERT_EQ(6, rtxStreamRead(&r2.ctx, buf, 6));
    EXPECT_EQ(RTERR_INVPARAM, rtxStreamReset(&r2.ctx));
}

// In buffer mode, the check fails with RTERR_NOTINIT but leaves the memory stream in place and
// logs no error.
TEST(rtxStreamDirectBuf, CheckInBufferModeCreatesNothing) {
    TestContext ctx;
    uint8_t block[4];
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, block, sizeof(block), RTXSTRM_OUTPUT));
    rtxCtxtSetFlag(&ctx, RTXCTXT_BUFFER_MODE);
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamDirectBufCheck(&ctx));
    EXPECT_EQ(RTXSTRM_KIND_MEMORY, (&ctx)->pStream->kind);
    EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctx));
}
