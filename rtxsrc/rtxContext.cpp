/* rtxContext.cpp - initialising, checking, copying, resetting and freeing a
 * context record. */
#include "rtxContext.h"
#include "rtxStream.h"

#include <cstring>

#define RTX_THIS_MODULE "rtxContext"

int rtxPreInitContext(RtxContext* pctxt) {
    memset(pctxt, 0, sizeof(*pctxt));
    pctxt->initCode = RTXCTXT_INIT_CODE;
    return 0;
}

int rtxInitContext(RtxContext* pctxt) {
    rtxErrInit();
    rtxPreInitContext(pctxt);
    /* A heap that cannot be created now is created by the first allocation. */
    rtxMemHeapCreate(&pctxt->pMemHeap);
    return 0;
}

int rtxInitContextBuffer(RtxContext* pctxt, uint8_t* bufaddr, uint32_t bufsiz) {
    if (pctxt->initCode != RTXCTXT_INIT_CODE)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);

    if (bufaddr != nullptr) {
        pctxt->buffer.data = bufaddr;
        pctxt->buffer.size = bufsiz;
        pctxt->buffer.dynamic = FALSE;
    } else {
        uint32_t size = (bufsiz == 0) ? RTXCTXT_DEF_BUFSIZE : bufsiz;
        uint8_t* data = (uint8_t*)rtxMemHeapAlloc(pctxt, size);
        if (data == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        pctxt->buffer.data = data;
        pctxt->buffer.size = size;
        pctxt->buffer.dynamic = TRUE;
    }
    pctxt->buffer.byteIndex = 0;
    pctxt->buffer.bitOffset = 8;
    return 0;
}

int rtxCheckContext(RtxContext* pctxt) {
    return (pctxt != nullptr && pctxt->initCode == RTXCTXT_INIT_CODE) ? 0 : RTERR_NOTINIT;
}

/* The free function of an application record, without freeing the record. */
static void runFreeFunc(RtxContext* pctxt, RtxAppInfo* pAppInfo) {
    if (pAppInfo != nullptr && pAppInfo->freeFunc != nullptr)
        pAppInfo->freeFunc(pctxt);
}

void rtxFreeContext(RtxContext* pctxt) {
    /* The stream goes first: closing a direct-buffer stream still flushes
     * the bytes it collected in the context buffer. */
    rtxStreamRelease(pctxt);
    /* With its last holder the heap goes as a whole below: what lies in
     * its element blocks need not be given back piece by piece first. */
    bool heapGoes = pctxt->pMemHeap == nullptr || pctxt->pMemHeap->refCount <= 1;
    if (pctxt->buffer.dynamic && pctxt->buffer.data != nullptr) {
        if (pctxt->flags & RTXCTXT_SAVE_BUFFER)
            rtxMemHeapMarkSaved(pctxt, pctxt->buffer.data, TRUE);
        else if (rtxMemHeapCheckPtr(pctxt, pctxt->buffer.data))
            rtxMemHeapFreePtr(pctxt, pctxt->buffer.data);
    }
    rtxErrReset(pctxt);
    if (heapGoes) {
        runFreeFunc(pctxt, pctxt->pXMLInfo);
        runFreeFunc(pctxt, pctxt->pAppInfo2);
    } else {
        rtxFreeAppInfo(pctxt, pctxt->pXMLInfo);
        rtxFreeAppInfo(pctxt, pctxt->pAppInfo2);
    }
    rtxMemHeapRelease(pctxt);
    pctxt->initCode = 0;
}

void rtxFreeAppInfo(RtxContext* pctxt, RtxAppInfo* pAppInfo) {
    if (pAppInfo == nullptr)
        return;
    if (pAppInfo->freeFunc != nullptr)
        pAppInfo->freeFunc(pctxt);
    if (rtxMemHeapCheckPtr(pctxt, pAppInfo))
        rtxMemHeapFreePtr(pctxt, pAppInfo);
}

void rtxResetAppInfo(RtxContext* pctxt, RtxAppInfo* pAppInfo) {
    if (pAppInfo != nullptr && pAppInfo->resetFunc != nullptr)
        pAppInfo->resetFunc(pctxt);
}

void rtxResetContext(RtxContext* pctxt) {
    rtxResetAppInfo(pctxt, pctxt->pXMLInfo);
    rtxResetAppInfo(pctxt, pctxt->pAppInfo2);
    rtxMemHeapReset(pctxt);
    /* The heap reset recycled the memory of these lists and of a dynamic
     * buffer: forget them so nothing points into reused memory. */
    rtxDListInit(&pctxt->errInfoList);
    rtxDListInit(&pctxt->elemNameStack);
    rtxDListInit(&pctxt->patternCache);
    pctxt->errInfo.status = 0;
    pctxt->errInfo.parmCount = 0;
    pctxt->errInfo.elemName = nullptr;
    if (pctxt->buffer.dynamic && !rtxMemHeapCheckPtr(pctxt, pctxt->buffer.data)) {
        memset(&pctxt->buffer, 0, sizeof(pctxt->buffer));
    }
}

void rtxCopyContext(RtxContext* pdest, RtxContext* psrc) {
    pdest->buffer = psrc->buffer;
    pdest->flags = psrc->flags;
}

void rtxCtxtSetMemHeap(RtxContext* pctxt, RtxContext* pSrcCtxt) {
    if (pctxt == nullptr || pSrcCtxt == nullptr || pctxt->pMemHeap == pSrcCtxt->pMemHeap)
        return;
    rtxMemHeapRelease(pctxt);
    pctxt->pMemHeap = pSrcCtxt->pMemHeap;
    rtxMemHeapAddRef(pctxt);
}
