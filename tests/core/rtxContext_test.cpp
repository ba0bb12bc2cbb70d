// Context record: initialisation, buffers, app-info callbacks, heap sharing.
#include <gtest/gtest.h>

#include <cstring>

#include "rtxContext.h"

#define RTX_THIS_MODULE "rtxContext_test"

namespace {

// Scoped wrapper that initialises the context. Its destructor frees the context only while
// initCode still holds the marker, so a test that freed it already is not freed twice.
struct Ctxt {
    RtxContext c;
    Ctxt() {
        rtxInitContext(&c);
    }
    ~Ctxt() {
        if (c.initCode == RTXCTXT_INIT_CODE)
            rtxFreeContext(&c);
    }
};

// After init, only initCode and pMemHeap may be nonzero. A copy with both cleared must match an
// all-zero record byte for byte.
TEST(Context, InitLeavesOnlyMarkerAndHeap) {
    Ctxt x;
    EXPECT_EQ(RTXCTXT_INIT_CODE, x.c.initCode);
    EXPECT_NE(nullptr, x.c.pMemHeap);
    EXPECT_EQ(0, rtxCheckContext(&x.c));
    RtxContext probe = x.c;
    probe.initCode = 0;
    probe.pMemHeap = nullptr;
    RtxContext zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(0, memcmp(&probe, &zero, sizeof zero));
}

// A null data pointer makes the buffer come from the heap: size 0 gives the default size, with
// dynamic 1 and bitOffset 8. A caller's buffer sets dynamic to 0 and resets byteIndex, even though
// it was 7 before.
TEST(Context, InstallBuffers) {
    Ctxt x;
    ASSERT_EQ(0, rtxInitContextBuffer(&x.c, nullptr, 0));
    uint8_t* first = x.c.buffer.data;
    EXPECT_EQ(RTXCTXT_DEF_BUFSIZE, x.c.buffer.size);
    EXPECT_EQ(1, x.c.buffer.dynamic);
    EXPECT_EQ(0u, x.c.buffer.byteIndex);
    EXPECT_EQ(8, x.c.buffer.bitOffset);
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&x.c, first));

    // A second runtime buffer leaves the first one allocated in the heap.
    ASSERT_EQ(0, rtxInitContextBuffer(&x.c, nullptr, 100));
    EXPECT_NE(first, x.c.buffer.data);
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&x.c, first));

    uint8_t mine[100];
    x.c.buffer.byteIndex = 7;
    ASSERT_EQ(0, rtxInitContextBuffer(&x.c, mine, sizeof mine));
    EXPECT_EQ(mine, x.c.buffer.data);
    EXPECT_EQ(100u, x.c.buffer.size);
    EXPECT_EQ(0, x.c.buffer.dynamic);
    EXPECT_EQ(0u, x.c.buffer.byteIndex);
}

// A zeroed record fails with RTERR_NOTINIT. The refused buffer call leaves data null but still
// records exactly one error.
TEST(Context, UninitializedRecordIsRefused) {
    RtxContext c;
    memset(&c, 0, sizeof c);
    EXPECT_EQ(RTERR_NOTINIT, rtxCheckContext(&c));
    EXPECT_EQ(RTERR_NOTINIT, rtxInitContextBuffer(&c, nullptr, 0));
    EXPECT_EQ(nullptr, c.buffer.data);
    ASSERT_EQ(1u, rtxErrGetErrorCnt(&c));
    EXPECT_EQ(RTERR_NOTINIT, rtxErrGetLastError(&c));
    // The recording created a heap on demand; release it.
    c.initCode = RTXCTXT_INIT_CODE;
    rtxFreeContext(&c);
}

// Freeing clears the marker, the heap pointer and the error list, which makes the record fit for a
// new init.
TEST(Context, FreeClearsMarkerAndHeap) {
    RtxContext c;
    rtxInitContext(&c);
    ASSERT_NE(nullptr, rtxMemHeapAlloc(&c, 64));
    ASSERT_EQ(0, rtxInitContextBuffer(&c, nullptr, 0));
    LOG_RTERRNEW(&c, RTERR_FAILED);
    rtxFreeContext(&c);
    EXPECT_EQ(0u, c.initCode);
    EXPECT_EQ(nullptr, c.pMemHeap);
    EXPECT_EQ(0u, c.errInfoList.count);
    // The same record may be initialised again.
    EXPECT_EQ(0, rtxInitContext(&c));
    rtxFreeContext(&c);
}

// Counters bumped by the callbacks. They are globals that keep their values across tests, so
// AppInfoCallbacks zeroes them first.
int g_freeCalls;
int g_resetCalls;
int countFree(RtxContext*) {
    return ++g_freeCalls;
}
int countReset(RtxContext*) {
    return ++g_resetCalls;
}

TEST(Context, AppInfoCallbacks) {
    g_freeCalls = g_resetCalls = 0;
    Ctxt x;
    auto* inHeap = (RtxAppInfo*)rtxMemHeapAllocZ(&x.c, sizeof(RtxAppInfo) + 32);
    ASSERT_NE(nullptr, inHeap);
    // No callbacks: still freed because it lies in the heap.
    rtxFreeAppInfo(&x.c, inHeap);
    EXPECT_EQ(0, rtxMemHeapCheckPtr(&x.c, inHeap));

    // The first member is the free callback and the second the reset callback, as the counts below
    // show.
    RtxAppInfo outside = {countFree, countReset};
    rtxResetAppInfo(&x.c, &outside);
    EXPECT_EQ(1, g_resetCalls);
    rtxFreeAppInfo(&x.c, &outside); // callback runs, record left alone
    EXPECT_EQ(1, g_freeCalls);
    // Null records are accepted; the counts checked below show that neither callback ran.
    rtxFreeAppInfo(&x.c, nullptr);
    rtxResetAppInfo(&x.c, nullptr);

    // Attaching the record as pXMLInfo makes the context reset and the context free each invoke
    // its callback once more.
    x.c.pXMLInfo = &outside;
    rtxResetContext(&x.c);
    EXPECT_EQ(2, g_resetCalls);
    rtxFreeContext(&x.c);
    EXPECT_EQ(2, g_freeCalls);
}

// A reset clears unsaved heap memory and logged errors but keeps blocks marked saved. Error
// logging still works afterwards.
TEST(Context, ResetKeepsSavedMemoryOnly) {
    Ctxt x;
    char* kept = (char*)rtxMemHeapAlloc(&x.c, 32);
    char* gone = (char*)rtxMemHeapAlloc(&x.c, 32);
    ASSERT_TRUE(kept && gone);
    strcpy(kept, "survives");
    ASSERT_NE(nullptr, rtxMemHeapMarkSaved(&x.c, kept, TRUE));
    LOG_RTERRNEW(&x.c, RTERR_FAILED);
    rtxResetContext(&x.c);
    EXPECT_STREQ("survives", kept);
    EXPECT_EQ(0u, rtxErrGetErrorCnt(&x.c));
    EXPECT_EQ(RTERR_FAILED, LOG_RTERRNEW(&x.c, RTERR_FAILED));
    EXPECT_EQ(1u, rtxErrGetErrorCnt(&x.c));
}

// Setting and then clearing both bits leaves NS_SET as the only flag. The copy shares the caller's
// buffer pointer and the flags, but each context keeps its own heap.
TEST(Context, FlagsAndCopy) {
    Ctxt a, b;
    a.c.flags = RTXCTXT_NS_SET;
    rtxCtxtSetFlag(&a.c, RTXCTXT_DIAG | RTXCTXT_BUFFER_MODE);
    rtxCtxtClearFlag(&a.c, RTXCTXT_DIAG | RTXCTXT_BUFFER_MODE);
    EXPECT_EQ(RTXCTXT_NS_SET, a.c.flags);

    uint8_t buf[10];
    ASSERT_EQ(0, rtxInitContextBuffer(&a.c, buf, sizeof buf));
    rtxCopyContext(&b.c, &a.c);
    EXPECT_EQ(buf, b.c.buffer.data);
    EXPECT_EQ(RTXCTXT_NS_SET, b.c.flags);
    EXPECT_NE(a.c.pMemHeap, b.c.pMemHeap);
}

// Passing a null source or the context's own heap leaves pMemHeap unchanged. Sharing raises
// refCount to 2; freeing b drops it to 1, and memory b allocated stays valid in a's heap.
TEST(Context, SharedHeapGoesWithLastContext) {
    Ctxt a;
    RtxContext b;
    rtxInitContext(&b);
    RtxMemHeap* own = a.c.pMemHeap;
    rtxCtxtSetMemHeap(&a.c, &a.c); // same heap: nothing changes
    rtxCtxtSetMemHeap(&a.c, nullptr);
    EXPECT_EQ(own, a.c.pMemHeap);

    rtxCtxtSetMemHeap(&b, &a.c);
    EXPECT_EQ(a.c.pMemHeap, b.pMemHeap);
    EXPECT_EQ(2u, a.c.pMemHeap->refCount);
    char* p = (char*)rtxMemHeapAlloc(&b, 16);
    ASSERT_NE(nullptr, p);
    rtxFreeContext(&b);
    EXPECT_EQ(1u, a.c.pMemHeap->refCount);
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&a.c, p));
}

} // namespace
