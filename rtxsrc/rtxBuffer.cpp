/* rtxBuffer.cpp - making room in the context buffer and writing output to
 * the buffer or the attached stream. Every encoder byte passes through here,
 * so the common case (room in the buffer) is a single comparison. */
#include "rtxBuffer.h"

#include <cstring>

#include "rtxStream.h"
#include "rtxStreamDirectBuf.h"

#define RTX_THIS_MODULE "rtxBuffer"

/* True when the output goes to the attached stream, not the buffer. */
static bool outputToStream(const RtxContext* pctxt) {
    return pctxt->pStream != nullptr && !(pctxt->flags & RTXCTXT_BUFFER_MODE);
}

static bool hasRoom(const RtxContext* pctxt, uint32_t nbytes) {
    return (uint64_t)pctxt->buffer.byteIndex + nbytes <= pctxt->buffer.size;
}

int rtxCheckBuffer(RtxContext* pctxt, uint32_t nbytes) {
    if (hasRoom(pctxt, nbytes))
        return 0;

    if (outputToStream(pctxt)) {
        /* Pass what the buffer holds on to the stream behind it. */
        int stat = rtxStreamDirectBufCheck(pctxt);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
        stat = rtxStreamFlush(pctxt);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
        if (hasRoom(pctxt, nbytes))
            return 0;
    }

    if (pctxt->buffer.dynamic) {
        uint64_t growth = (nbytes > RTXBUF_MIN_GROWTH) ? nbytes : RTXBUF_MIN_GROWTH;
        uint64_t newSize = (uint64_t)pctxt->buffer.size + growth;
        if (newSize > UINT32_MAX)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        uint8_t* data = (uint8_t*)rtxMemHeapRealloc(pctxt, pctxt->buffer.data, (uint32_t)newSize);
        if (data == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        pctxt->buffer.data = data;
        pctxt->buffer.size = (uint32_t)newSize;
        return 0;
    }
    return LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
}

int rtxWriteBytes(RtxContext* pctxt, const uint8_t* data, uint32_t nbytes) {
    if (nbytes == 0)
        return 0;

    if (!outputToStream(pctxt)) {
        int stat = rtxCheckBuffer(pctxt, nbytes);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
        memcpy(pctxt->buffer.data + pctxt->buffer.byteIndex, data, nbytes);
        pctxt->buffer.byteIndex += nbytes;
        return 0;
    }

    RtxStream* pStream = pctxt->pStream;
    if (pStream->kind != RTXSTRM_KIND_DIRECTBUF && !(pStream->flags & RTXSTRM_UNBUFFERED)) {
        int stat = rtxStreamDirectBufCreate(pctxt);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }
    return rtxStreamWrite(pctxt, data, nbytes);
}

int rtxCopyAsciiText(RtxContext* pctxt, const char* text) {
    if (text == nullptr || *text == '\0')
        return 0;
    size_t len = strlen(text);
    if (len > UINT32_MAX)
        return LOG_RTERRNEW(pctxt, RTERR_TOOBIG);
    return rtxWriteBytes(pctxt, (const uint8_t*)text, (uint32_t)len);
}
