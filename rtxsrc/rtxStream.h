/* rtxStream.h - the stream record attached to a context, and the generic
 * stream operations that every other layer uses to reach it.
 *
 * A stream is a record whose first eight members are the operations of its
 * kind (memory, socket or direct buffer), followed by its state. Callers
 * never call the operations themselves: the generic functions below check
 * that a stream is attached and has the operation and the direction asked
 * for, call it, keep a running byte count and record failures in the
 * context's error list (module "rtxStream"). The kinds' own operations
 * return statuses without recording them.
 *
 * Transport statuses (texts in the common status table):
 *   -1  RTERR_BUFOVFLW    write or skip beyond a caller's fixed block
 *   -2  RTERR_ENDOFBUF    a direct-buffer stream met the end of its source
 *   -10 RTERR_NOMEM       no heap memory
 *   -17 RTERR_ENDOFFILE   an HTTP line stopped at the byte 0xFF
 *   -20 RTERR_INVPARAM    wrong kind or direction, missing argument
 *   -22 RTERR_NOTINIT     no stream attached, operation not supported
 *   -29 RTERR_READERR     peer closed before a blocking read was satisfied
 *   -32 RTERR_INVSOCKET   a socket call failed, or no socket given
 *   -37 RTERR_HOSTNOTFOU  host lookup failed
 *   -38 RTERR_HTTPERR     HTTP status refused, bad framing, limits exceeded
 *   -46 RTERR_STRMINUSE   a stream is attached already
 *   -99 RTERR_NOTSUPP     the stream has no mark or no reset operation */
#ifndef RTXSTREAM_H
#define RTXSTREAM_H

#include "rtxContext.h"

struct RtxStream;

/* Read up to count bytes; returns the number read (0 at the end) or < 0. */
typedef int (*RtxStreamReadFunc)(struct RtxStream* pStream, uint8_t* pbuf, uint32_t count);
/* Write count bytes; returns 0 or < 0. */
typedef int (*RtxStreamWriteFunc)(struct RtxStream* pStream, const uint8_t* data, uint32_t count);
typedef int (*RtxStreamFlushFunc)(struct RtxStream* pStream);
typedef int (*RtxStreamCloseFunc)(struct RtxStream* pStream);
typedef int (*RtxStreamSkipFunc)(struct RtxStream* pStream, uint32_t count);
typedef int (*RtxStreamMarkFunc)(struct RtxStream* pStream, uint32_t readAheadLimit);
typedef int (*RtxStreamResetFunc)(struct RtxStream* pStream);
/* Lend the input that can be read without waiting (see rtxStreamPeek). */
typedef int (*RtxStreamPeekFunc)(struct RtxStream* pStream, const uint8_t** ppData);

/* Stream kinds (RtxStream.kind); 0 while no kind has filled the record. */
typedef enum RtxStreamKind {
    RTXSTRM_KIND_NONE = 0,
    RTXSTRM_KIND_SOCKET = 2,
    RTXSTRM_KIND_MEMORY = 3,
    RTXSTRM_KIND_DIRECTBUF = 5
} RtxStreamKind;

/* Stream flag bits (RtxStream.flags) */
#define RTXSTRM_INPUT      0x0001u /* readable */
#define RTXSTRM_OUTPUT     0x0002u /* writable; close flushes first */
#define RTXSTRM_MARKED     0x2000u /* a reset point is set */
#define RTXSTRM_UNBUFFERED 0x4000u /* rtxWriteBytes writes straight to it */

typedef struct RtxStream {
    RtxStreamReadFunc read;
    RtxStreamReadFunc blockingRead; /* reads count bytes, waiting as needed */
    RtxStreamWriteFunc write;
    RtxStreamFlushFunc flush; /* may be empty: nothing to flush */
    RtxStreamCloseFunc close; /* releases what the kind holds */
    RtxStreamSkipFunc skip;
    RtxStreamMarkFunc mark;
    RtxStreamResetFunc reset;
    void* extra;             /* the kind's private record */
    uint32_t capacity;       /* direct-buffer stream: buffer size; else 0 */
    uint32_t readAheadLimit; /* limit given to the last mark */
    uint32_t basePos;        /* stream offset of the direct buffer's first byte */
    uint32_t markBasePos;    /* basePos at the mark */
    uint32_t ioBytes;        /* bytes moved by the generic operations */
    uint32_t pendingSkip;    /* bytes the next mark skips after a reset */
    int32_t kind;            /* RtxStreamKind */
    uint16_t flags;          /* RTXSTRM_ bits */
    RtxStreamPeekFunc peek;  /* readable memory and socket streams; else empty */
} RtxStream;

/* Attaches a new zero-filled stream record (marked saved in the heap) and
 * clears RTXCTXT_BUFFER_MODE. An attached record is replaced, not closed.
 * Returns 0 or -10 (recorded; pStream is then null). */
int rtxStreamInit(RtxContext* pctxt);

/* Closes an open stream (result ignored), frees the record and leaves
 * pStream null. Does nothing without a stream. Returns 0. */
int rtxStreamRelease(RtxContext* pctxt);

/* Reads up to count bytes; returns the number read or a recorded status. */
int rtxStreamRead(RtxContext* pctxt, uint8_t* pbuf, uint32_t count);

/* Reads count bytes, waiting as needed; returns the number read (a memory
 * stream may return fewer at its end) or a recorded status. */
int rtxStreamBlockingRead(RtxContext* pctxt, uint8_t* pbuf, uint32_t count);

/* Writes count bytes; returns 0 or a recorded status. */
int rtxStreamWrite(RtxContext* pctxt, const uint8_t* data, uint32_t count);

/* Passes buffered output on; a stream without flush gives 0. */
int rtxStreamFlush(RtxContext* pctxt);

/* Flushes a writable stream, closes it and frees the record; pStream is
 * null afterwards even when the flush or the close failed. */
int rtxStreamClose(RtxContext* pctxt);

/* Passes over count input bytes. */
int rtxStreamSkip(RtxContext* pctxt, uint32_t count);

/* Lends the bytes that can be read next without waiting: stores their
 * address through ppData and returns their count, 0 at the end of the
 * input, or a recorded status (-22 when the stream cannot lend its input).
 * A socket stream that holds none receives once into its own buffer first.
 * The bytes stay unread until rtxStreamSkip passes over them (which then
 * waits for nothing); the address is valid until the next operation. Lets
 * a reader look for a delimiter without a call per byte. */
int rtxStreamPeek(RtxContext* pctxt, const uint8_t** ppData /* OUT */);

/* Stores the running byte count through pPos (when not null). */
int rtxStreamGetIOBytes(RtxContext* pctxt, uint32_t* pPos);

/* Sets the reset point, first replaying a pending skip from the old one. */
int rtxStreamMark(RtxContext* pctxt, uint32_t readAheadLimit);

/* Returns to the reset point. */
int rtxStreamReset(RtxContext* pctxt);

OSBOOL rtxStreamMarkSupported(RtxContext* pctxt);
OSBOOL rtxStreamIsOpened(RtxContext* pctxt);
OSBOOL rtxStreamIsReadable(RtxContext* pctxt);
OSBOOL rtxStreamIsWritable(RtxContext* pctxt);

#endif
