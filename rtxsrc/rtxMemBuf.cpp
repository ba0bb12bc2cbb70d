/* rtxMemBuf.cpp - growable byte buffer over a context heap. Sizes are
 * computed in 64 bits so that no request can wrap the 32-bit fields. */
#include "rtxMemBuf.h"

#include <cstring>

#define RTX_THIS_MODULE "rtxMemBuf"

// Starts with no storage (capacity 0, data null), so the first growth takes the fresh-allocation
// path in rtxMemBufPreAllocate.
void rtxMemBufInit(RtxContext* pctxt, RtxMemBuf* pMemBuf, uint32_t granule) {
    pMemBuf->pctxt = pctxt;
    pMemBuf->granule = (granule == 0) ? RTXMEMBUF_DEF_GRANULE : granule;
    pMemBuf->startIndex = 0;
    pMemBuf->used = 0;
    pMemBuf->capacity = 0;
    pMemBuf->data = nullptr;
    pMemBuf->dynamic = TRUE;
    pMemBuf->expandable = FALSE;
}

// Caller storage is not dynamic, so rtxMemBufFree never frees it. When it is too small,
// rtxMemBufPreAllocate copies all bufsize bytes into heap storage and uses that from then on.
void rtxMemBufInitBuffer(RtxContext* pctxt, RtxMemBuf* pMemBuf, uint8_t* buf, uint32_t bufsize,
                         uint32_t granule) {
    pMemBuf->pctxt = pctxt;
    pMemBuf->granule = (granule == 0) ? RTXMEMBUF_DEF_GRANULE : granule;
    pMemBuf->startIndex = 0;
    pMemBuf->used = 0;
    pMemBuf->capacity = bufsize;
    pMemBuf->data = buf;
    pMemBuf->dynamic = FALSE;
    pMemBuf->expandable = FALSE;
}

// Only the positions go back to zero; storage and capacity stay for the next appends.
void rtxMemBufReset(RtxMemBuf* pMemBuf) {
    pMemBuf->startIndex = 0;
    pMemBuf->used = 0;
}

void rtxMemBufFree(RtxMemBuf* pMemBuf) {
    // Caller storage is left alone and keeps its capacity; only heap storage is freed and
    // forgotten.
    if (pMemBuf->dynamic && pMemBuf->data != nullptr) {
        rtxMemHeapFreePtr(pMemBuf->pctxt, pMemBuf->data);
        pMemBuf->data = nullptr;
        pMemBuf->capacity = 0;
    }
    rtxMemBufReset(pMemBuf);
}

int rtxMemBufPreAllocate(RtxMemBuf* pMemBuf, uint32_t nbytes) {
    RtxContext* pctxt = pMemBuf->pctxt;
    // Room is counted from used, not startIndex, so consumed bytes still take space; the 64-bit
    // sum cannot wrap.
    uint64_t need = (uint64_t)pMemBuf->used + nbytes;
    if (nbytes == 0 || need <= pMemBuf->capacity)
        return 0;

    uint64_t granule = (pMemBuf->granule == 0) ? RTXMEMBUF_DEF_GRANULE : pMemBuf->granule;
    // Rounds up to a granule multiple: used 1000, nbytes 100, granule 1024 gives need 1100 and
    // newCap 2048.
    uint64_t newCap = (need + granule - 1) / granule * granule;
    if (newCap > UINT32_MAX)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);

    uint8_t* data;
    if (pMemBuf->dynamic && pMemBuf->data != nullptr) {
        data = (uint8_t*)rtxMemHeapRealloc(pctxt, pMemBuf->data, (uint32_t)newCap);
        if (data == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    } else {
        data = (uint8_t*)rtxMemHeapAlloc(pctxt, (uint32_t)newCap);
        if (data == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        // The whole old capacity is copied, bytes past used included. The saved mark lets the new
        // storage outlive a heap reset.
        if (pMemBuf->data != nullptr && pMemBuf->capacity > 0)
            memcpy(data, pMemBuf->data, pMemBuf->capacity);
        rtxMemHeapMarkSaved(pctxt, data, TRUE);
        pMemBuf->dynamic = TRUE;
    }
    pMemBuf->data = data;
    pMemBuf->capacity = (uint32_t)newCap;
    return 0;
}

int rtxMemBufAppend(RtxMemBuf* pMemBuf, const uint8_t* data, uint32_t nbytes) {
    if (nbytes == 0)
        return 0;
    int stat = rtxMemBufPreAllocate(pMemBuf, nbytes);
    if (stat < 0)
        return LOG_RTERR(pMemBuf->pctxt, stat);
    // With null data only the room is made; used stays, so those bytes are not yet data.
    if (data != nullptr) {
        memcpy(pMemBuf->data + pMemBuf->used, data, nbytes);
        pMemBuf->used += nbytes;
    }
    return 0;
}

int rtxMemBufSet(RtxMemBuf* pMemBuf, uint8_t value, uint32_t nbytes) {
    if (nbytes == 0)
        return 0;
    int stat = rtxMemBufPreAllocate(pMemBuf, nbytes);
    if (stat < 0)
        return LOG_RTERR(pMemBuf->pctxt, stat);
    memset(pMemBuf->data + pMemBuf->used, value, nbytes);
    pMemBuf->used += nbytes;
    return 0;
}

// The data begin at startIndex; the result is null before any storage exists.
uint8_t* rtxMemBufGetData(const RtxMemBuf* pMemBuf, int* pLength) {
    if (pLength != nullptr)
        *pLength = rtxMemBufGetDataLen(pMemBuf);
    return (pMemBuf->data == nullptr) ? nullptr : pMemBuf->data + pMemBuf->startIndex;
}

int rtxMemBufGetDataLen(const RtxMemBuf* pMemBuf) {
    return (int)(pMemBuf->used - pMemBuf->startIndex);
}

int rtxMemBufCut(RtxMemBuf* pMemBuf, uint32_t fromOffset, uint32_t nbytes) {
    uint32_t dataLen = pMemBuf->used - pMemBuf->startIndex;
    // The 64-bit sum keeps a large offset plus count from wrapping past the test, and an
    // out-of-range offset fails even with nbytes 0. Example: 10 data bytes, offset 4, count 3
    // moves bytes 7-9 down to 4 and lowers used by 3.
    if ((uint64_t)fromOffset + nbytes > dataLen)
        return LOG_RTERRNEW(pMemBuf->pctxt, RTERR_INVPARAM);
    if (nbytes == 0)
        return 0;
    uint8_t* start = pMemBuf->data + pMemBuf->startIndex + fromOffset;
    memmove(start, start + nbytes, dataLen - fromOffset - nbytes);
    pMemBuf->used -= nbytes;
    return 0;
}

// Tab through carriage return (9-13) and space.
static bool isWhiteSpaceByte(uint8_t c) {
    return (c >= 9 && c <= 13) || c == 32;
}

int rtxMemBufTrimW(RtxMemBuf* pMemBuf) {
    /* The front scan looks at the first byte of each 16-bit character, the
     * back scan at the last byte of the data and every second byte before. */
    while (pMemBuf->used - pMemBuf->startIndex >= 2 &&
           isWhiteSpaceByte(pMemBuf->data[pMemBuf->startIndex]))
        pMemBuf->startIndex += 2;
    // Both loops stop once fewer than two bytes remain, so a single leftover byte is never
    // dropped.
    while (pMemBuf->used - pMemBuf->startIndex >= 2 &&
           isWhiteSpaceByte(pMemBuf->data[pMemBuf->used - 1]))
        pMemBuf->used -= 2;
    return (int)(pMemBuf->used - pMemBuf->startIndex);
}

// Only stores the flag; nothing in this file reads expandable, and growth happens either way.
OSBOOL rtxMemBufSetExpandable(RtxMemBuf* pMemBuf, OSBOOL isExpandable) {
    OSBOOL prev = pMemBuf->expandable;
    pMemBuf->expandable = isExpandable;
    return prev;
}
