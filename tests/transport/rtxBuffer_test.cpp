/* Output buffer and memory buffer: growth, overflow, routing of output
 * between the context buffer and an attached stream. */
#include <cstring>
#include <string>

#include "TransportTestUtil.h"
#include "rtxBuffer.h"
#include "rtxMemBuf.h"
#include "rtxStreamMemory.h"

// Each case puts the write index 4 bytes short of the 16384-byte buffer's end. Asking for 4 fits,
// so the size stays 16384. Asking for 10 needs 16390, and the expected size of 32768 is one 16384
// step. Asking for 20000 is larger than that step, so the expected growth is the request itself:
// 16384 + 20000 = 36384.
TEST(rtxCheckBuffer, DynamicBufferGrowsByAtLeast16K) {
    struct Case {
        const char* id;
        uint32_t request;
        uint32_t expectSize;
    } cases[] = {
        {"small request grows one step", 10, 32768},
        {"large request grows by itself", 20000, 36384},
        {"fits exactly", 4, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestContext ctx;
        // A null buffer with size 0 makes the context own a growable buffer; the byte at 16379
        // checks that growing keeps what was already written.
        ASSERT_EQ(0, rtxInitContextBuffer(&ctx, nullptr, 0));
        (&ctx)->buffer.byteIndex = 16380;
        (&ctx)->buffer.data[16379] = 'x';
        EXPECT_EQ(0, rtxCheckBuffer(&ctx, c.request));
        EXPECT_EQ(c.expectSize, (&ctx)->buffer.size);
        EXPECT_EQ('x', (&ctx)->buffer.data[16379]); /* contents kept */
    }
}

// The 8-byte caller buffer is filled exactly, so any further byte must fail without moving the
// write index or growing the buffer.
TEST(rtxCheckBuffer, FullCallerBufferOverflows) {
    TestContext ctx;
    uint8_t buf[8];
    ASSERT_EQ(0, rtxInitContextBuffer(&ctx, buf, sizeof(buf)));
    EXPECT_EQ(0, rtxWriteBytes(&ctx, (const uint8_t*)"12345678", 8));
    EXPECT_EQ(RTERR_BUFOVFLW, rtxCheckBuffer(&ctx, 1));
    EXPECT_EQ(RTERR_BUFOVFLW, rtxWriteBytes(&ctx, (const uint8_t*)"9", 1));
    EXPECT_EQ(8u, (&ctx)->buffer.byteIndex);
    EXPECT_NE(std::string::npos, errorListing(&ctx).find("Encode buffer overflow"));
}

TEST(rtxCheckBuffer, NoWrapNear4GiB) {
    TestContext ctx;
    uint8_t buf[8];
    ASSERT_EQ(0, rtxInitContextBuffer(&ctx, buf, sizeof(buf)));
    (&ctx)->buffer.byteIndex = 4;
    /* 4 + 0xFFFFFFFE wraps to 2 in 32 bits, which would "fit". */
    EXPECT_EQ(RTERR_BUFOVFLW, rtxCheckBuffer(&ctx, 0xFFFFFFFEu));
}

// With no buffer set up, writing zero bytes or empty or null text returns 0, leaves the data
// pointer null and records no error.
TEST(rtxWriteBytes, ZeroBytesWithoutBufferChangeNothing) {
    TestContext ctx;
    EXPECT_EQ(0, rtxWriteBytes(&ctx, nullptr, 0));
    EXPECT_EQ(nullptr, (&ctx)->buffer.data);
    EXPECT_EQ(0, rtxCopyAsciiText(&ctx, ""));
    EXPECT_EQ(0, rtxCopyAsciiText(&ctx, nullptr));
    EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctx));
}

// The memory stream is marked unbuffered, so without buffer mode each write would go straight into
// block.
TEST(rtxWriteBytes, BufferModeWritesBufferNotStream) {
    TestContext ctx;
    uint8_t block[64];
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctx, block, sizeof(block), RTXSTRM_OUTPUT));
    (&ctx)->pStream->flags |= RTXSTRM_UNBUFFERED;
    ASSERT_EQ(0, rtxInitContextBuffer(&ctx, nullptr, 0));
    rtxCtxtSetFlag(&ctx, RTXCTXT_BUFFER_MODE);

    EXPECT_EQ(0, rtxCopyAsciiText(&ctx, "<doc/>"));
    EXPECT_EQ(6u, (&ctx)->buffer.byteIndex);
    // The value 99 shows that the call really stored 0 instead of leaving the variable untouched.
    uint32_t written = 99;
    rtxStreamMemoryGetBuffer(&ctx, &written);
    EXPECT_EQ(0u, written);

    /* With the flag off the same call goes to the unbuffered stream. */
    rtxCtxtClearFlag(&ctx, RTXCTXT_BUFFER_MODE);
    EXPECT_EQ(0, rtxCopyAsciiText(&ctx, "abc"));
    rtxStreamMemoryGetBuffer(&ctx, &written);
    EXPECT_EQ(3u, written);
    EXPECT_EQ(0, memcmp(block, "abc", 3));
    // The earlier 6 bytes are still in the context buffer; the stream write did not touch them.
    EXPECT_EQ(6u, (&ctx)->buffer.byteIndex);
}

// This writer stream is not flagged unbuffered, so the first write puts a direct-buffer stream in
// front of it and collects the bytes in the context buffer until a flush empties it.
TEST(rtxWriteBytes, BufferedStreamGetsDirectBufferInFront) {
    TestContext ctx;
    ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctx, nullptr, 0));
    RtxStream* memStream = (&ctx)->pStream;
    EXPECT_EQ(0, rtxCopyAsciiText(&ctx, "hello"));
    ASSERT_NE(memStream, (&ctx)->pStream);
    EXPECT_EQ(RTXSTRM_KIND_DIRECTBUF, (&ctx)->pStream->kind);
    /* Collected, not yet passed on. */
    EXPECT_EQ(5u, (&ctx)->buffer.byteIndex);
    EXPECT_EQ(0, rtxStreamFlush(&ctx));
    EXPECT_EQ(0u, (&ctx)->buffer.byteIndex);
}

// With a segment size of 0, capacity moves in 1024-byte steps. One byte needs 1024, and 1 + 1024 =
// 1025 bytes need 2048.
TEST(rtxMemBuf, GrowsInGranules) {
    TestContext ctx;
    RtxMemBuf mb;
    rtxMemBufInit(&ctx, &mb, 0);
    EXPECT_EQ(0, rtxMemBufAppend(&mb, (const uint8_t*)"a", 1));
    EXPECT_EQ(1024u, mb.capacity);
    std::string more(1024, 'b');
    EXPECT_EQ(0, rtxMemBufAppend(&mb, (const uint8_t*)more.data(), 1024));
    EXPECT_EQ(2048u, mb.capacity);
    EXPECT_EQ(1025, rtxMemBufGetDataLen(&mb));

    EXPECT_EQ(0, rtxMemBufAppend(&mb, nullptr, 10)); /* room only */
    EXPECT_EQ(1025u, mb.used);
    // rtxMemBufSet appends 3 'z' bytes from the used length 1025, so they fill indices 1025 to
    // 1027.
    EXPECT_EQ(0, rtxMemBufSet(&mb, 'z', 3));
    EXPECT_EQ('z', mb.data[1027]);
    rtxMemBufFree(&mb);
    EXPECT_EQ(nullptr, mb.data);
    EXPECT_EQ(0u, mb.capacity);
}

// The 4-byte caller block holds "abcd" exactly. The fifth byte moves the data into a new 16-byte
// block, one segment, and the caller's bytes stay as they were.
TEST(rtxMemBuf, CallerStorageIsReplacedNotFreed) {
    TestContext ctx;
    uint8_t storage[4] = {'w', 'x', 'y', 'z'};
    RtxMemBuf mb;
    rtxMemBufInitBuffer(&ctx, &mb, storage, sizeof(storage), 16);
    EXPECT_EQ(0, rtxMemBufAppend(&mb, (const uint8_t*)"abcd", 4));
    EXPECT_EQ(storage, mb.data);
    EXPECT_EQ(0, rtxMemBufAppend(&mb, (const uint8_t*)"e", 1));
    EXPECT_NE(storage, mb.data);
    EXPECT_EQ(16u, mb.capacity);
    EXPECT_EQ(0, memcmp(mb.data, "abcde", 5));
    EXPECT_EQ(0, memcmp(storage, "abcd", 4));
}

// A failed pre-allocation leaves the capacity and the used length as they were before the call.
TEST(rtxMemBuf, HugeRequestFailsWithoutWrap) {
    TestContext ctx;
    RtxMemBuf mb;
    rtxMemBufInit(&ctx, &mb, 0);
    ASSERT_EQ(0, rtxMemBufAppend(&mb, (const uint8_t*)"abc", 3));
    EXPECT_EQ(RTERR_NOMEM, rtxMemBufPreAllocate(&mb, 0xFFFFFFFFu));
    EXPECT_EQ(1024u, mb.capacity);
    EXPECT_EQ(3u, mb.used);
}

TEST(rtxMemBuf, CutAndTrim) {
    TestContext ctx;
    RtxMemBuf mb;
    rtxMemBufInit(&ctx, &mb, 0);
    ASSERT_EQ(0, rtxMemBufAppend(&mb, (const uint8_t*)"abcd", 4));
    // Cutting 2 bytes at offset 1 removes "bc". The repeat needs bytes 1 to 2 of a 2-byte buffer,
    // so it is rejected.
    EXPECT_EQ(0, rtxMemBufCut(&mb, 1, 2));
    int len = 0;
    uint8_t* data = rtxMemBufGetData(&mb, &len);
    ASSERT_EQ(2, len);
    EXPECT_EQ(0, memcmp(data, "ad", 2));
    EXPECT_EQ(RTERR_INVPARAM, rtxMemBufCut(&mb, 1, 2));
    EXPECT_EQ(RTERR_INVPARAM, rtxMemBufCut(&mb, 0xFFFFFFFFu, 2)); /* offset + n wraps */

    rtxMemBufReset(&mb);
    /* The front scan looks at the first byte of each 16-bit character, the
     * back scan at the last byte of the data. */
    const uint8_t wide[] = {' ', 0, 'a', 0, 0, ' '};
    ASSERT_EQ(0, rtxMemBufAppend(&mb, wide, sizeof(wide)));
    // The leading ' ',0 character and the trailing 0,' ' character are dropped, which leaves the 2
    // bytes 'a',0.
    EXPECT_EQ(2, rtxMemBufTrimW(&mb));
    EXPECT_EQ('a', rtxMemBufGetData(&mb, nullptr)[0]);
    // Each call returns the setting from before the call, so the first result shows the buffer
    // began as not expandable.
    EXPECT_EQ(FALSE, rtxMemBufSetExpandable(&mb, TRUE));
    EXPECT_EQ(TRUE, rtxMemBufSetExpandable(&mb, FALSE));
}
