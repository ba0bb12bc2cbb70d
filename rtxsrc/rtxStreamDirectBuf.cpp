/* rtxStreamDirectBuf.cpp - direct-buffer stream over another stream, with
 * the context buffer in between. The wrapped stream's operations are called
 * directly, so its own byte count does not see this traffic. */
#include "rtxStreamDirectBuf.h"

#include <cstring>

#define RTX_THIS_MODULE "rtxStreamDirectBuf"

// Value of markByteIndex while no mark is set.
static const uint32_t NO_MARK = 0xFFFFFFFFu;

static RtxDirectBufDesc* descOf(RtxStream* pStream) {
    return (RtxDirectBufDesc*)pStream->extra;
}

static bool isDirBuf(const RtxStream* pStream) {
    // The read, write, skip and close operations require both the kind and the descriptor; flush,
    // mark and reset check only the descriptor.
    return pStream->kind == RTXSTRM_KIND_DIRECTBUF && pStream->extra != nullptr;
}

/* Passes the collected output bytes on to the wrapped stream. */
static int passOnCollected(RtxContext* pctxt, RtxStream* wrapped) {
    // In the output direction byteIndex counts the collected bytes. It is zeroed only after the
    // wrapped write succeeds, so a failed pass-on keeps them.
    if (pctxt->buffer.byteIndex == 0)
        return 0;
    int stat = wrapped->write(wrapped, pctxt->buffer.data, pctxt->buffer.byteIndex);
    if (stat < 0)
        return stat;
    pctxt->buffer.byteIndex = 0;
    return 0;
}

static int dirbufWrite(RtxStream* pStream, const uint8_t* data, uint32_t nbytes) {
    if (!isDirBuf(pStream) || !(pStream->flags & RTXSTRM_OUTPUT))
        return RTERR_INVPARAM;
    RtxDirectBufDesc* pDesc = descOf(pStream);
    RtxContext* pctxt = pDesc->pctxt;
    RtxStream* wrapped = pDesc->wrapped;
    if (wrapped->write == nullptr)
        return RTERR_NOTINIT;

    // Collected bytes go out first whenever the new ones would not fit, which keeps the output in
    // order. With size 1024, byteIndex 1000 and nbytes 100, the 1000 bytes are passed on, then the
    // 100 are copied and byteIndex becomes 100.
    if ((uint64_t)pctxt->buffer.byteIndex + nbytes > pctxt->buffer.size) {
        int stat = passOnCollected(pctxt, wrapped);
        if (stat < 0)
            return stat;
    }
    // After the pass-on above, byteIndex is 0 here whenever the bytes would not fit, so any nbytes
    // below the buffer size fits. A block of 1024 or more bytes with size 1024 bypasses the
    // buffer.
    if (nbytes < pctxt->buffer.size) {
        memcpy(pctxt->buffer.data + pctxt->buffer.byteIndex, data, nbytes);
        pctxt->buffer.byteIndex += nbytes;
        return 0;
    }
    /* As large as the buffer or larger: straight through. */
    int stat = wrapped->write(wrapped, data, nbytes);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    return 0;
}

static int dirbufFlush(RtxStream* pStream) {
    if (pStream->extra == nullptr)
        return RTERR_INVPARAM;
    RtxDirectBufDesc* pDesc = descOf(pStream);
    RtxContext* pctxt = pDesc->pctxt;
    RtxStream* wrapped = pDesc->wrapped;
    if (!(pStream->flags & RTXSTRM_OUTPUT))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (pctxt->buffer.byteIndex > 0) {
        if (wrapped->write == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
        int stat = passOnCollected(pctxt, wrapped);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }
    // The wrapped stream's flush status is returned as it is, without being recorded.
    return (wrapped->flush != nullptr) ? wrapped->flush(wrapped) : 0;
}

static int dirbufClose(RtxStream* pStream) {
    if (!isDirBuf(pStream))
        return RTERR_INVPARAM;
    RtxDirectBufDesc* pDesc = descOf(pStream);
    RtxContext* pctxt = pDesc->pctxt;
    RtxStream* wrapped = pDesc->wrapped;

    int flushStat = 0;
    // In the input direction there is nothing to flush; instead buffer.size, which held the fill
    // level, is set back to the buffer's memory size.
    if (pStream->flags & RTXSTRM_OUTPUT)
        flushStat = dirbufFlush(pStream);
    else if (!(pStream->flags & RTXSTRM_INPUT))
        flushStat = RTERR_NOTINIT;
    else {
        /* The buffer goes back to the context: its size is the memory
         * again, not the bytes held. */
        pctxt->buffer.size = pStream->capacity;
        pctxt->buffer.byteIndex = 0;
        pctxt->markByteIndex = NO_MARK;
    }

    // The buffer is unmarked rather than freed, so it stays with the context.
    if (pctxt->buffer.data != nullptr)
        rtxMemHeapMarkSaved(pctxt, pctxt->buffer.data, FALSE);
    // Only the wrapped stream and the descriptor are released here; rtxStreamClose frees this
    // record afterwards.
    int closeStat = (wrapped->close != nullptr) ? wrapped->close(wrapped) : 0;
    /* The wrapped record was marked saved when it was made; nothing else
     * refers to it now. */
    if (rtxMemHeapCheckPtr(pctxt, wrapped))
        rtxMemHeapFreePtr(pctxt, wrapped);
    rtxMemHeapFreePtr(pctxt, pDesc);
    pStream->extra = nullptr;

    if (flushStat < 0)
        return LOG_RTERR(pctxt, flushStat);
    if (closeStat < 0)
        return LOG_RTERR(pctxt, closeStat);
    return 0;
}

/* Gives the mark up when reading nbytes more would run past its window;
 * otherwise makes the bytes available in the buffer. */
static int keepMarkWindow(RtxStream* pStream, RtxContext* pctxt, uint32_t nbytes) {
    // Without a mark nothing is pre-read, and the caller takes what the buffer holds and reads the
    // rest from the wrapped stream directly.
    if (pctxt->markByteIndex == NO_MARK)
        return 0;
    // With a mark at 100, a limit of 50 and byteIndex 120, reading 40 would reach 160, past 150,
    // so the mark is given up. Reading 20 reaches 140, so those bytes are pre-read into the buffer
    // and a reset can still return to them.
    if ((uint64_t)pctxt->markByteIndex + pStream->readAheadLimit <
        (uint64_t)pctxt->buffer.byteIndex + nbytes) {
        pctxt->markByteIndex = NO_MARK;
        pStream->readAheadLimit = 0;
        return 0;
    }
    return rtxStreamDirectBufPreRead(pctxt, nbytes);
}

static int dirbufRead(RtxStream* pStream, uint8_t* pbuf, uint32_t nbytes) {
    // Counts above INT32_MAX are refused because the count is returned as an int.
    if (!isDirBuf(pStream) || !(pStream->flags & RTXSTRM_INPUT) || nbytes > INT32_MAX)
        return RTERR_INVPARAM;
    RtxDirectBufDesc* pDesc = descOf(pStream);
    RtxContext* pctxt = pDesc->pctxt;
    RtxStream* wrapped = pDesc->wrapped;

    int stat = keepMarkWindow(pStream, pctxt, nbytes);
    if (stat < 0)
        return stat;

    // In the input direction buffer.size is the fill level, so held is the count of buffered bytes
    // not yet read.
    uint32_t held = pctxt->buffer.size - pctxt->buffer.byteIndex;
    if (held >= nbytes) {
        memcpy(pbuf, pctxt->buffer.data + pctxt->buffer.byteIndex, nbytes);
        pctxt->buffer.byteIndex += nbytes;
        return (int)nbytes;
    }
    if (held > 0)
        memcpy(pbuf, pctxt->buffer.data + pctxt->buffer.byteIndex, held);
    // The buffer is taken as fully read before the direct reads, so the remaining bytes bypass it
    // and basePos advances by each one.
    pctxt->buffer.byteIndex = pctxt->buffer.size;
    if (wrapped->read == nullptr)
        return RTERR_NOTINIT;
    uint32_t got = held;
    while (got < nbytes) {
        int len = wrapped->read(wrapped, pbuf + got, nbytes - got);
        // An end of input and a wrapped read failure both give RTERR_ENDOFBUF, and the bytes
        // already copied into pbuf are not reported.
        if (len <= 0)
            return RTERR_ENDOFBUF;
        got += (uint32_t)len;
        pStream->basePos += (uint32_t)len;
    }
    return (int)nbytes;
}

static int dirbufSkip(RtxStream* pStream, uint32_t nbytes) {
    if (!isDirBuf(pStream))
        return RTERR_INVPARAM;
    RtxDirectBufDesc* pDesc = descOf(pStream);
    RtxContext* pctxt = pDesc->pctxt;
    RtxStream* wrapped = pDesc->wrapped;

    int stat = keepMarkWindow(pStream, pctxt, nbytes);
    if (stat < 0)
        return stat;

    uint32_t held = pctxt->buffer.size - pctxt->buffer.byteIndex;
    if (held >= nbytes) {
        pctxt->buffer.byteIndex += nbytes;
        return 0;
    }
    pctxt->buffer.byteIndex = pctxt->buffer.size;
    if (wrapped->skip == nullptr)
        return RTERR_NOTINIT;
    // With 10 bytes held and 25 to skip, the buffer is used up and the wrapped stream skips 15,
    // which basePos also gains. Any nonzero wrapped status is returned as it is.
    uint32_t rest = nbytes - held;
    stat = wrapped->skip(wrapped, rest);
    if (stat != 0)
        return stat;
    pStream->basePos += rest;
    return 0;
}

static int dirbufMark(RtxStream* pStream, uint32_t readAheadLimit) {
    if (pStream->extra == nullptr)
        return RTERR_INVPARAM;
    RtxContext* pctxt = descOf(pStream)->pctxt;
    if (!(pStream->flags & RTXSTRM_INPUT))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    pctxt->markByteIndex = pctxt->buffer.byteIndex;
    // The context flags are saved with the position because reset restores them, together with
    // basePos.
    pctxt->markFlags = pctxt->flags;
    pStream->readAheadLimit = readAheadLimit;
    pStream->markBasePos = pStream->basePos;
    return 0;
}

static int dirbufReset(RtxStream* pStream) {
    if (pStream->extra == nullptr)
        return RTERR_INVPARAM;
    RtxContext* pctxt = descOf(pStream)->pctxt;
    if (!(pStream->flags & RTXSTRM_INPUT))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    // The reset is refused with no mark, with a position before the mark, or with more than the
    // limit read since it: with the mark at 100, a limit of 50 and byteIndex 160, 60 bytes exceed
    // the limit.
    if (pctxt->markByteIndex == NO_MARK || pctxt->buffer.byteIndex < pctxt->markByteIndex ||
        pctxt->buffer.byteIndex - pctxt->markByteIndex > pStream->readAheadLimit)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    pctxt->buffer.byteIndex = pctxt->markByteIndex;
    pctxt->flags = pctxt->markFlags;
    pStream->basePos = pStream->markBasePos;
    return 0;
}

int rtxStreamDirectBufCreate(RtxContext* pctxt) {
    RtxStream* wrapped = pctxt->pStream;
    if (wrapped == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);

    // The wrapped stream is detached so that rtxStreamInit attaches the new record; each failure
    // below puts the wrapped stream back as the attached one.
    pctxt->pStream = nullptr;
    int stat = rtxStreamInit(pctxt);
    if (stat < 0) {
        pctxt->pStream = wrapped;
        return LOG_RTERR(pctxt, stat);
    }
    RtxStream* pStream = pctxt->pStream;

    if (pctxt->buffer.data == nullptr) {
        stat = rtxInitContextBuffer(pctxt, nullptr, RTXDIRBUF_DEF_SIZE);
        if (stat < 0) {
            rtxMemHeapFreePtr(pctxt, pStream);
            pctxt->pStream = wrapped;
            return LOG_RTERR(pctxt, stat);
        }
        rtxMemHeapMarkSaved(pctxt, pctxt->buffer.data, TRUE);
    }

    RtxDirectBufDesc* pDesc = (RtxDirectBufDesc*)rtxMemHeapAlloc(pctxt, sizeof(RtxDirectBufDesc));
    if (pDesc == nullptr) {
        rtxMemHeapFreePtr(pctxt, pStream);
        pctxt->pStream = wrapped;
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    }
    pDesc->pctxt = pctxt;
    pDesc->wrapped = wrapped;

    // buffer.size is reused as the fill level in the input direction, so capacity keeps the memory
    // size. The output direction is tested first, so a wrapped stream with both bits gets only the
    // write side.
    pStream->capacity = pctxt->buffer.size;
    pctxt->markByteIndex = NO_MARK;
    if (wrapped->flags & RTXSTRM_OUTPUT) {
        pStream->write = dirbufWrite;
        pStream->flush = dirbufFlush;
    } else if (wrapped->flags & RTXSTRM_INPUT) {
        pStream->read = dirbufRead;
        pStream->blockingRead = dirbufRead;
        pStream->skip = dirbufSkip;
        pStream->mark = dirbufMark;
        pStream->reset = dirbufReset;
        // An empty fill level makes the first read or pre-read go to the wrapped stream.
        pctxt->buffer.size = 0;
        pctxt->buffer.byteIndex = 0;
    }
    pStream->close = dirbufClose;
    pStream->flags = wrapped->flags;
    pStream->kind = RTXSTRM_KIND_DIRECTBUF;
    pStream->extra = pDesc;
    return 0;
}

int rtxStreamDirectBufCheck(RtxContext* pctxt) {
    // Returned unrecorded, so a caller can test for a stream without adding an error entry. A
    // stream that is already a direct buffer is not wrapped again.
    if (pctxt->pStream == nullptr || (pctxt->flags & RTXCTXT_BUFFER_MODE))
        return RTERR_NOTINIT;
    if (pctxt->pStream->kind == RTXSTRM_KIND_DIRECTBUF)
        return 0;
    int stat = rtxStreamDirectBufCreate(pctxt);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    return 0;
}

int rtxStreamDirectBufPreRead(RtxContext* pctxt, uint32_t nbytes) {
    int stat = rtxStreamDirectBufCheck(pctxt);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    RtxStream* pStream = pctxt->pStream;
    RtxStream* wrapped = descOf(pStream)->wrapped;
    RtxCtxtBuffer* pBuf = &pctxt->buffer;

    // goal is the fill level needed so that nbytes are held past the read position. A mark is
    // dropped when goal would pass its window.
    uint64_t goal = (uint64_t)pBuf->byteIndex + nbytes;
    bool marked = pctxt->markByteIndex != NO_MARK && pctxt->markByteIndex <= pBuf->byteIndex;
    if (marked && goal > (uint64_t)pctxt->markByteIndex + pStream->readAheadLimit) {
        pctxt->markByteIndex = NO_MARK;
        marked = false;
    }
    if (pBuf->size >= goal)
        return 0;

    // keep is the first byte still needed: the mark, or else the read position.
    uint32_t keep = marked ? pctxt->markByteIndex : pBuf->byteIndex;
    // The buffer is rearranged only when goal reaches its memory size. It grows to the needed
    // window when that window is larger, and then the bytes before keep are moved out.
    if (goal >= pStream->capacity) {
        uint64_t window = goal - keep;
        if (window > UINT32_MAX)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        if (window > pStream->capacity) {
            uint8_t* data = (uint8_t*)rtxMemHeapRealloc(pctxt, pBuf->data, (uint32_t)window);
            if (data == nullptr)
                return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
            pBuf->data = data;
            pStream->capacity = (uint32_t)window;
        }
        /* Drop the bytes before the first byte still needed. */
        if (keep > 0) {
            // With capacity 1024, size 1000, byteIndex 900, no mark and nbytes 200: goal is 1100
            // and keep is 900. 100 bytes move to the front, size becomes 100, byteIndex becomes 0,
            // basePos gains 900 and goal becomes 200.
            memmove(pBuf->data, pBuf->data + keep, pBuf->size - keep);
            pBuf->size -= keep;
            pBuf->byteIndex -= keep;
            if (marked)
                pctxt->markByteIndex -= keep;
            pStream->basePos += keep;
            if (marked)
                pStream->markBasePos = pStream->basePos;
            goal -= keep;
        }
    }

    if (wrapped->read == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    // Each read asks for all the free space rather than just the shortfall, so later reads find
    // their bytes in the buffer. An end of input before goal is RTERR_ENDOFBUF even when some
    // bytes were added.
    while (pBuf->size < goal && pBuf->size < pStream->capacity) {
        int len = wrapped->read(wrapped, pBuf->data + pBuf->size, pStream->capacity - pBuf->size);
        if (len <= 0)
            return LOG_RTERRNEW(pctxt, RTERR_ENDOFBUF);
        pBuf->size += (uint32_t)len;
    }
    return 0;
}
