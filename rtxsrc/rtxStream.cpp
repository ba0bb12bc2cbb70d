/* rtxStream.cpp - generic stream operations: attach, release, read, write,
 * flush, close, skip, mark and reset on the stream attached to a context.
 *
 * These functions are the only way the rest of the runtime reaches a stream.
 * They check the stream's direction and operations, count the bytes moved
 * (ioBytes) and record every failure; the kinds' operations record nothing. */
#include "rtxStream.h"

#include "rtxMemory.h"

#define RTX_THIS_MODULE "rtxStream"

int rtxStreamInit(RtxContext* pctxt) {
    // Cleared before the allocation so that a failure leaves no record attached; a record attached
    // before is dropped here without being closed or freed.
    pctxt->pStream = nullptr;
    RtxStream* pStream = (RtxStream*)rtxMemHeapAllocZ(pctxt, sizeof(RtxStream));
    if (pStream == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    /* The record survives a heap reset; it goes with close or release. */
    rtxMemHeapMarkSaved(pctxt, pStream, TRUE);
    pctxt->pStream = pStream;
    // rtxStreamDirectBufCheck treats a context in buffer mode as having no stream, so the flag is
    // cleared for the new record.
    pctxt->flags &= ~RTXCTXT_BUFFER_MODE;
    return 0;
}

/* Frees a stream record that lies in the context heap and detaches it. */
static void freeStreamRecord(RtxContext* pctxt, RtxStream* pStream) {
    // Only a record the heap check accepts is freed; the context is detached from it only when it
    // is the attached record, so freeing some other record leaves pStream alone.
    if (rtxMemHeapCheckPtr(pctxt, pStream))
        rtxMemHeapFreePtr(pctxt, pStream);
    if (pctxt->pStream == pStream)
        pctxt->pStream = nullptr;
}

int rtxStreamRelease(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr)
        return 0;
    // A record whose flags carry neither direction counts as not opened and skips the close.
    if (rtxStreamIsOpened(pctxt))
        rtxStreamClose(pctxt);
    // rtxStreamClose normally frees the record and nulls pStream itself; this frees what is left
    // when the close was skipped or returned before freeing, for instance when the stream has no
    // close operation.
    if (pctxt->pStream != nullptr)
        freeStreamRecord(pctxt, pctxt->pStream);
    pctxt->pStream = nullptr;
    return 0;
}

int rtxStreamRead(RtxContext* pctxt, uint8_t* pbuf, uint32_t count) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || !(pStream->flags & RTXSTRM_INPUT) || pStream->read == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    int stat = pStream->read(pStream, pbuf, count);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    // The kind's read returns the byte count, so the running count grows by exactly what was
    // delivered.
    pStream->ioBytes += (uint32_t)stat;
    return stat;
}

int rtxStreamBlockingRead(RtxContext* pctxt, uint8_t* pbuf, uint32_t count) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || !(pStream->flags & RTXSTRM_INPUT) || pStream->blockingRead == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    int stat = pStream->blockingRead(pStream, pbuf, count);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    pStream->ioBytes += (uint32_t)stat;
    return stat;
}

int rtxStreamWrite(RtxContext* pctxt, const uint8_t* data, uint32_t count) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || !(pStream->flags & RTXSTRM_OUTPUT) || pStream->write == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    int stat = pStream->write(pStream, data, count);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    pStream->ioBytes += (uint32_t)stat;
    return stat;
}

int rtxStreamFlush(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    // Unlike the other operations, a missing stream or a read-only stream gives RTERR_INVPARAM
    // here, while a stream without a flush operation succeeds with 0.
    if (pStream == nullptr || !(pStream->flags & RTXSTRM_OUTPUT))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (pStream->flush == nullptr)
        return 0;
    int stat = pStream->flush(pStream);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    return stat;
}

int rtxStreamClose(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || pStream->close == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);

    int flushStat = 0;
    // Output is flushed before the kind's close, because that close releases what the kind holds
    // and anything still buffered would be lost.
    if (pStream->flags & RTXSTRM_OUTPUT)
        flushStat = rtxStreamFlush(pctxt);
    else if (!(pStream->flags & RTXSTRM_INPUT))
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);

    /* The kind releases its resources even when the flush failed. */
    int closeStat = pStream->close(pStream);

    // Flags are cleared before the free so that a record the heap check does not free still reads
    // as closed to rtxStreamIsOpened.
    pStream->flags = 0;
    freeStreamRecord(pctxt, pStream);
    pctxt->pStream = nullptr;

    // When both steps fail, the flush status is the one returned.
    if (flushStat < 0)
        return LOG_RTERR(pctxt, flushStat);
    if (closeStat < 0)
        return LOG_RTERRNEW(pctxt, closeStat);
    return 0;
}

int rtxStreamSkip(RtxContext* pctxt, uint32_t count) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || !(pStream->flags & RTXSTRM_INPUT))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (pStream->skip == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    int stat = pStream->skip(pStream, count);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    // The kind's skip returns a status, not a count, so the count adds the bytes asked for:
    // skipping 10 adds 10 to ioBytes.
    pStream->ioBytes += count;
    return stat;
}

int rtxStreamPeek(RtxContext* pctxt, const uint8_t** ppData) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || !(pStream->flags & RTXSTRM_INPUT) || pStream->peek == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    int stat = pStream->peek(pStream, ppData);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    // Peeking moves no bytes and leaves ioBytes alone; the lent bytes are counted when
    // rtxStreamSkip passes over them.
    return stat;
}

int rtxStreamGetIOBytes(RtxContext* pctxt, uint32_t* pPos) {
    if (pctxt->pStream == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    if (pPos != nullptr)
        *pPos = pctxt->pStream->ioBytes;
    return 0;
}

int rtxStreamMark(RtxContext* pctxt, uint32_t readAheadLimit) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (pStream->mark == nullptr || pStream->reset == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTSUPP);

    // pendingSkip is zeroed by every successful mark and reset, so this replay only runs when it
    // was set since the last of them.
    if (pStream->pendingSkip != 0) {
        /* Move the reset point forward: back to the old mark, then over the
         * bytes the reader no longer needs. */
        pStream->reset(pStream);
        if (pStream->skip != nullptr)
            pStream->skip(pStream, pStream->pendingSkip);
    }
    int stat = pStream->mark(pStream, readAheadLimit);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    pStream->flags |= RTXSTRM_MARKED;
    pStream->pendingSkip = 0;
    return 0;
}

int rtxStreamReset(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (pStream->mark == nullptr || pStream->reset == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTSUPP);
    // The marked flag is cleared before the kind's reset, so it is gone even when that reset
    // fails, while pendingSkip is kept on failure.
    pStream->flags &= ~RTXSTRM_MARKED;
    int stat = pStream->reset(pStream);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);
    pStream->pendingSkip = 0;
    return 0;
}

OSBOOL rtxStreamMarkSupported(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    return (OSBOOL)(pStream != nullptr && pStream->mark != nullptr && pStream->reset != nullptr);
}

OSBOOL rtxStreamIsOpened(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    // A freshly initialized record has flags 0 and so reads as not opened until a kind sets a
    // direction.
    return (OSBOOL)(pStream != nullptr && (pStream->flags & (RTXSTRM_INPUT | RTXSTRM_OUTPUT)));
}

OSBOOL rtxStreamIsReadable(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    return (OSBOOL)(pStream != nullptr && (pStream->flags & RTXSTRM_INPUT));
}

OSBOOL rtxStreamIsWritable(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    return (OSBOOL)(pStream != nullptr && (pStream->flags & RTXSTRM_OUTPUT));
}
