/* rtxStreamDirectBuf.h - the direct-buffer stream: a stream put in front of
 * another stream of the same context that uses the context buffer between
 * the two.
 *
 * Writing collects small writes in the buffer and passes them on in larger
 * pieces; reading serves bytes from the buffer and refills it from the
 * wrapped stream, keeping a mark window (context markByteIndex/markFlags)
 * for a later reset. While it exists the context buffer belongs to it:
 * for writing, byteIndex counts the collected bytes and size is the buffer
 * size; for reading, byteIndex is the next byte to hand out and size the
 * number of bytes held, while the stream's capacity is the memory size.
 * rtxWriteBytes and rtxCheckBuffer create it; module "rtxStreamDirectBuf". */
#ifndef RTXSTREAMDIRECTBUF_H
#define RTXSTREAMDIRECTBUF_H

#include "rtxStream.h"

/* Size of the buffer installed when the context has none. */
#define RTXDIRBUF_DEF_SIZE 43u

/* Private record of a direct-buffer stream (RtxStream.extra). */
typedef struct RtxDirectBufDesc {
    RtxContext* pctxt;
    RtxStream* wrapped; /* the stream this one stands in front of */
} RtxDirectBufDesc;

/* Puts a direct-buffer stream in front of the context's stream.
 * Returns 0, -20 without a stream, or -10; on failure the original stream
 * stays attached. */
int rtxStreamDirectBufCreate(RtxContext* pctxt);

/* Makes sure the context's stream is a direct-buffer stream. Returns 0,
 * -22 (not recorded) without a stream or in RTXCTXT_BUFFER_MODE, or the
 * recorded status of the creation. */
int rtxStreamDirectBufCheck(RtxContext* pctxt);

/* Makes nbytes bytes from the read index on available in the buffer,
 * keeping the mark window. Returns 0, -10, -20 or -2 (end of the source). */
int rtxStreamDirectBufPreRead(RtxContext* pctxt, uint32_t nbytes);

#endif
