/* rtxStreamMemory.cpp - memory stream over a caller's or an owned block. */
#include "rtxStreamMemory.h"

#include <cstring>

// Module name of this file; the header also names it "rtxStreamMemory".
#define RTX_THIS_MODULE "rtxStreamMemory"

/* Growth beyond the shortfall when an owned block is resized. */
static const uint32_t MEM_GROWTH = 512;

// Hands back the private record only when the stream is a memory stream with a record and, for a
// nonzero needFlag, has that direction flag. Otherwise it returns null and the operation answers
// RTERR_INVPARAM. Close, reset and rtxStreamMemoryGetBuffer pass 0, so they skip the direction
// test.
static RtxMemStreamDesc* memDesc(RtxStream* pStream, uint16_t needFlag) {
    if (pStream->kind != RTXSTRM_KIND_MEMORY || pStream->extra == nullptr)
        return nullptr;
    if (needFlag != 0 && !(pStream->flags & needFlag))
        return nullptr;
    return (RtxMemStreamDesc*)pStream->extra;
}

static int memRead(RtxStream* pStream, uint8_t* pbuf, uint32_t count) {
    RtxMemStreamDesc* pDesc = memDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // Read and skip never move pos past size, so this cannot wrap. Example: size 10, pos 7, count
    // 5 gives n = 3 and a result of 3; at the end of the block the result is 0.
    uint32_t left = pDesc->size - pDesc->pos;
    uint32_t n = (count < left) ? count : left;
    // Caps n so that the int result stays non-negative.
    if (n > INT32_MAX)
        n = INT32_MAX;
    if (n > 0)
        memcpy(pbuf, pDesc->data + pDesc->pos, n);
    pDesc->pos += n;
    return (int)n;
}

static int memWrite(RtxStream* pStream, const uint8_t* data, uint32_t count) {
    RtxMemStreamDesc* pDesc = memDesc(pStream, RTXSTRM_OUTPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    if (count == 0)
        return 0;
    // The sum is taken in 64 bits so that pos + count cannot wrap before the compare.
    uint64_t end = (uint64_t)pDesc->pos + count;
    if (pDesc->attached) {
        // A caller's block never grows: a write that does not fit whole is refused and copies
        // nothing.
        if (end > pDesc->size)
            return RTERR_BUFOVFLW;
    } else if (end > pDesc->size) {
        // An owned block starts null with size 0. Example: writing 10 bytes at pos 0 reallocates
        // to 10 + 512 = 522 bytes.
        uint64_t newSize = end + MEM_GROWTH;
        if (newSize > UINT32_MAX)
            return RTERR_NOMEM;
        RtxContext* pctxt = pDesc->pctxt;
        uint8_t* block = (uint8_t*)rtxMemHeapRealloc(pctxt, pDesc->data, (uint32_t)newSize);
        if (block == nullptr)
            return RTERR_NOMEM;
        // The grown block is marked saved, as the record is.
        rtxMemHeapMarkSaved(pctxt, block, TRUE);
        pDesc->data = block;
        pDesc->size = (uint32_t)newSize;
    }
    // Both branches leave pos + count <= size here.
    memcpy(pDesc->data + pDesc->pos, data, count);
    pDesc->pos += count;
    return 0;
}

static int memClose(RtxStream* pStream) {
    RtxMemStreamDesc* pDesc = memDesc(pStream, 0);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    RtxContext* pctxt = pDesc->pctxt;
    // Only an owned block is freed; the caller's block is left alone.
    if (!pDesc->attached && pDesc->data != nullptr)
        rtxMemHeapFreePtr(pctxt, pDesc->data);
    if (rtxMemHeapCheckPtr(pctxt, pDesc))
        rtxMemHeapFreePtr(pctxt, pDesc);
    // With extra null, memDesc rejects every later operation on this record.
    pStream->extra = nullptr;
    return 0;
}

static int memSkip(RtxStream* pStream, uint32_t count) {
    RtxMemStreamDesc* pDesc = memDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // The check is written as a remainder, so pos + count cannot overflow; the skip is all or
    // nothing.
    if (count > pDesc->size - pDesc->pos)
        return RTERR_BUFOVFLW;
    pDesc->pos += count;
    return 0;
}

static int memPeek(RtxStream* pStream, const uint8_t** ppData) {
    RtxMemStreamDesc* pDesc = memDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // Peeking lends the rest of the block without moving pos.
    uint32_t left = pDesc->size - pDesc->pos;
    *ppData = pDesc->data + pDesc->pos;
    return (left > INT32_MAX) ? INT32_MAX : (int)left;
}

static int memMark(RtxStream* pStream, uint32_t readAheadLimit) {
    RtxMemStreamDesc* pDesc = memDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // readAheadLimit is stored, but none of this file's operations check it.
    pDesc->markPos = pDesc->pos;
    pStream->readAheadLimit = readAheadLimit;
    pStream->markBasePos = pStream->basePos;
    return 0;
}

static int memReset(RtxStream* pStream) {
    /* A record reused by another kind may still hold this slot: its private
     * record is not ours to write. */
    RtxMemStreamDesc* pDesc = memDesc(pStream, 0);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // Goes back to the mark and then clears it. Example: mark at 5, read up to 9, reset gives pos
    // 5; a second reset without a new mark gives pos 0.
    pDesc->pos = pDesc->markPos;
    pStream->basePos = pStream->markBasePos;
    pDesc->markPos = 0;
    pStream->readAheadLimit = 0x7FFFFFFF;
    pStream->flags |= RTXSTRM_MARKED;
    return 0;
}

/* Installs the operations of the direction given by flags. */
static void installOps(RtxContext* pctxt, RtxStream* pStream, uint16_t flags) {
    // Only one direction's operations are installed; output wins when both flags are given.
    if (flags & RTXSTRM_OUTPUT) {
        pStream->write = memWrite;
        pStream->flush = nullptr;
    } else {
        pStream->read = memRead;
        pStream->blockingRead = memRead;
        pStream->skip = memSkip;
        pStream->peek = memPeek;
        pStream->mark = memMark;
        pStream->reset = memReset;
        // A reading stream empties the context buffer.
        pctxt->buffer.size = 0;
    }
}

static void finishStream(RtxStream* pStream, RtxMemStreamDesc* pDesc, uint16_t flags) {
    // RTXSTRM_MARKED is always added to the caller's flags.
    pStream->flags = (uint16_t)(flags | RTXSTRM_MARKED);
    pStream->kind = RTXSTRM_KIND_MEMORY;
    pStream->extra = pDesc;
    pStream->close = memClose;
}

static bool hasDirection(uint16_t flags) {
    // True when at least one of the two direction flags is set.
    return (flags & (RTXSTRM_INPUT | RTXSTRM_OUTPUT)) != 0;
}

/* Gives the context a stream when it has none yet, then, when argsValid,
 * makes the saved descriptor of a memory stream in *ppDesc. */
static int newMemDesc(RtxContext* pctxt, bool argsValid, RtxMemStreamDesc** ppDesc) {
    // The stream is made before the arguments are checked, so a stream exists even when they are
    // refused.
    if (pctxt->pStream == nullptr) {
        int stat = rtxStreamInit(pctxt);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }
    if (!argsValid)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);

    // The record is zeroed: data null, pos, size and markPos 0, and attached FALSE, which means
    // owned until Attach sets it.
    RtxMemStreamDesc* pDesc = (RtxMemStreamDesc*)rtxMemHeapAllocZ(pctxt, sizeof(RtxMemStreamDesc));
    if (pDesc == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    rtxMemHeapMarkSaved(pctxt, pDesc, TRUE);
    pDesc->pctxt = pctxt;
    *ppDesc = pDesc;
    return 0;
}

int rtxStreamMemoryAttach(RtxContext* pctxt, const uint8_t* data, uint32_t size, uint16_t flags) {
    RtxMemStreamDesc* pDesc = nullptr;
    // Null data or no direction gives RTERR_INVPARAM.
    int stat = newMemDesc(pctxt, data != nullptr && hasDirection(flags), &pDesc);
    if (stat != 0)
        return stat;
    /* A reading stream never writes through the pointer. */
    pDesc->data = const_cast<uint8_t*>(data);
    // For reading, size is the byte count; for writing, it is the fixed capacity.
    pDesc->size = size;
    pDesc->attached = TRUE;

    RtxStream* pStream = pctxt->pStream;
    installOps(pctxt, pStream, flags);
    finishStream(pStream, pDesc, flags);
    return 0;
}

int rtxStreamMemoryCreate(RtxContext* pctxt, uint16_t flags) {
    RtxMemStreamDesc* pDesc = nullptr;
    // There is no block yet: data stays null and size 0 until the first write grows it.
    int stat = newMemDesc(pctxt, hasDirection(flags), &pDesc);
    if (stat != 0)
        return stat;

    RtxStream* pStream = pctxt->pStream;
    installOps(pctxt, pStream, flags);
    finishStream(pStream, pDesc, flags);
    return 0;
}

int rtxStreamMemoryCreateReader(RtxContext* pctxt, const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == 0)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    return rtxStreamMemoryAttach(pctxt, data, size, RTXSTRM_INPUT);
}

int rtxStreamMemoryCreateWriter(RtxContext* pctxt, uint8_t* data, uint32_t size) {
    // A null or empty block falls back to an owned, growing block.
    if (data == nullptr || size == 0)
        return rtxStreamMemoryCreate(pctxt, RTXSTRM_OUTPUT);
    return rtxStreamMemoryAttach(pctxt, data, size, RTXSTRM_OUTPUT);
}

uint8_t* rtxStreamMemoryGetBuffer(RtxContext* pctxt, uint32_t* pLength) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || !(pStream->flags & (RTXSTRM_INPUT | RTXSTRM_OUTPUT)))
        return nullptr;
    /* Another kind's private record has no block to hand out. */
    RtxMemStreamDesc* pDesc = memDesc(pStream, 0);
    if (pDesc == nullptr)
        return nullptr;
    // A read-only stream reports the whole block size. Otherwise pos is reported, which is the
    // count of bytes written, e.g. 10 after writing 10 bytes into a 522-byte owned block.
    if (pLength != nullptr)
        *pLength = (pStream->flags & RTXSTRM_INPUT) && !(pStream->flags & RTXSTRM_OUTPUT)
                       ? pDesc->size
                       : pDesc->pos;
    return pDesc->data;
}
