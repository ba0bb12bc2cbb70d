/* rtxMemBuf.h - a growable byte buffer over a context heap with a read
 * position.
 *
 * The data are the bytes from startIndex to used; the capacity is always a
 * multiple of the growth granule. The HTTP body reader collects a chunked
 * body in one, the XML string and binary decoders collect text chunks, and
 * the XML information keeps one. Storage comes from the context heap and is
 * marked saved, so a heap reset keeps it; a caller's storage is never freed
 * (when it is too small it is replaced by heap storage). */
#ifndef RTXMEMBUF_H
#define RTXMEMBUF_H

#include "rtxContext.h"

#define RTXMEMBUF_DEF_GRANULE 1024u

typedef struct RtxMemBuf {
    RtxContext* pctxt;   /* context whose heap holds the data */
    uint32_t granule;    /* growth step; capacity is a multiple of it */
    uint32_t startIndex; /* first data byte (earlier bytes consumed) */
    uint32_t used;       /* just past the last data byte */
    uint32_t capacity;   /* bytes allocated */
    uint8_t* data;       /* storage, null before the first growth */
    OSBOOL dynamic;      /* 1 = heap storage the buffer resizes and frees */
    OSBOOL expandable;   /* kept for rtxMemBufSetExpandable only */
} RtxMemBuf;

/* Initialises an empty dynamic buffer; granule 0 means 1024. */
void rtxMemBufInit(RtxContext* pctxt, RtxMemBuf* pMemBuf, uint32_t granule);

/* Initialises a buffer over the caller's storage of bufsize bytes. */
void rtxMemBufInitBuffer(RtxContext* pctxt, RtxMemBuf* pMemBuf, uint8_t* buf, uint32_t bufsize,
                         uint32_t granule);

/* Frees dynamic storage, then resets. */
void rtxMemBufFree(RtxMemBuf* pMemBuf);

/* Empties the buffer; the storage stays. */
void rtxMemBufReset(RtxMemBuf* pMemBuf);

/* Appends nbytes bytes; with null data only the room is made.
 * Returns 0 or -10 (recorded; the buffer is unchanged). */
int rtxMemBufAppend(RtxMemBuf* pMemBuf, const uint8_t* data, uint32_t nbytes);

/* Makes room for nbytes more bytes after used. Returns 0 or -10 (recorded;
 * the buffer is unchanged), also when the size would pass 4 GiB. */
int rtxMemBufPreAllocate(RtxMemBuf* pMemBuf, uint32_t nbytes);

/* Appends nbytes copies of value. Returns 0 or -10. */
int rtxMemBufSet(RtxMemBuf* pMemBuf, uint8_t value, uint32_t nbytes);

/* Returns the data; stores their length through pLength when not null. */
uint8_t* rtxMemBufGetData(const RtxMemBuf* pMemBuf, int* pLength /* OUT: used - startIndex */);

int rtxMemBufGetDataLen(const RtxMemBuf* pMemBuf);

/* Removes nbytes bytes at offset (from the start of the data).
 * Returns 0 or -20 (recorded) when the range is not within the data. */
int rtxMemBufCut(RtxMemBuf* pMemBuf, uint32_t fromOffset, uint32_t nbytes);

/* Drops white space (codes 9-13 and 32) of 16-bit characters from both
 * ends; returns the remaining length in bytes. */
int rtxMemBufTrimW(RtxMemBuf* pMemBuf);

/* Stores the flag and returns the previous one. */
OSBOOL rtxMemBufSetExpandable(RtxMemBuf* pMemBuf, OSBOOL isExpandable);

#endif
