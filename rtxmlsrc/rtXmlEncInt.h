/* rtXmlEncInt.h - helpers private to the XML writer modules: storing bytes
 * straight into the context buffer after making room for them. */
#ifndef RTXMLENCINT_H
#define RTXMLENCINT_H

#include "rtxBuffer.h"
#include "rtxContext.h"

#include <cstring>

/* rtxCheckBuffer with its common case, room in the buffer, decided here. */
static inline int rtXmlReserve(RtxContext* pctxt, uint32_t nbytes) {
    if ((uint64_t)pctxt->buffer.byteIndex + nbytes <= pctxt->buffer.size)
        return 0;
    return rtxCheckBuffer(pctxt, nbytes);
}

/* Makes room for n bytes (rtxCheckBuffer records its own failure) and
 * copies them to the buffer. Returns 0 or the status of making room. */
static inline int rtXmlPutBytes(RtxContext* pctxt, const void* data, size_t n) {
    if (n == 0)
        return 0;
    if (n > 0xFFFFFFFFu - pctxt->buffer.byteIndex) /* beyond any buffer: */
        return rtxCheckBuffer(pctxt, 0xFFFFFFFFu); /* it records the failure */
    if (n > pctxt->buffer.size - pctxt->buffer.byteIndex) {
        int stat = rtxCheckBuffer(pctxt, (uint32_t)n);
        if (stat != 0)
            return stat;
    }
    memcpy(pctxt->buffer.data + pctxt->buffer.byteIndex, data, n);
    pctxt->buffer.byteIndex += (uint32_t)n;
    return 0;
}

/* Copies n bytes into room reserved before (no check). */
static inline void rtXmlPutReserved(RtxContext* pctxt, const void* data, size_t n) {
    memcpy(pctxt->buffer.data + pctxt->buffer.byteIndex, data, n);
    pctxt->buffer.byteIndex += (uint32_t)n;
}

/* Stores a NUL behind the last byte without counting it; room for it must
 * have been reserved. */
static inline void rtXmlPutUncountedNul(RtxContext* pctxt) {
    pctxt->buffer.data[pctxt->buffer.byteIndex] = 0;
}

#endif
