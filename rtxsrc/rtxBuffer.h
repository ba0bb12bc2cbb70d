/* rtxBuffer.h - writing encoded output to wherever it goes: the context
 * buffer, or the stream attached to the context.
 *
 * Writers that store bytes straight into the context buffer call
 * rtxCheckBuffer first to make room; everything else goes through
 * rtxWriteBytes. With a stream attached and RTXCTXT_BUFFER_MODE off, output
 * goes to the stream (through a direct-buffer stream unless the stream is
 * RTXSTRM_UNBUFFERED); otherwise it goes into the buffer, and a dynamic
 * buffer grows by at least 16384 bytes at a time. */
#ifndef RTXBUFFER_H
#define RTXBUFFER_H

#include "rtxContext.h"

/* Smallest growth step of a dynamic context buffer. */
#define RTXBUF_MIN_GROWTH 16384u

/* Makes room for nbytes more bytes at buffer.byteIndex.
 * Returns 0; -1 when a caller's buffer is full (recorded); -10 when a
 * dynamic buffer cannot grow (recorded; the buffer stays as it was); or the
 * status of flushing an attached stream. */
int rtxCheckBuffer(RtxContext* pctxt, uint32_t nbytes /* bytes about to be written */);

/* Writes nbytes bytes to the context's output (buffer or stream).
 * nbytes 0 writes nothing and returns 0. Returns 0 or a recorded status. */
int rtxWriteBytes(RtxContext* pctxt, const uint8_t* data, /* bytes to write */
                  uint32_t nbytes);

/* Writes a NUL-terminated text without its NUL; null or empty writes
 * nothing. Returns 0 or the status of rtxWriteBytes. */
int rtxCopyAsciiText(RtxContext* pctxt, const char* text);

#endif
