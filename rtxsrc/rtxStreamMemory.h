/* rtxStreamMemory.h - the memory stream: reading takes bytes from a block of
 * memory, writing puts them into it.
 *
 * The block is either the caller's (attached with its length, never grown
 * or freed by the stream) or owned by the stream (context heap, grown by
 * the shortfall plus 512 bytes as writing needs). The echo server attaches
 * a reading stream over each request body; the pull parser reads through
 * it. Module "rtxStreamMemory". */
#ifndef RTXSTREAMMEMORY_H
#define RTXSTREAMMEMORY_H

#include "rtxStream.h"

/* Private record of a memory stream (RtxStream.extra). */
typedef struct RtxMemStreamDesc {
    RtxContext* pctxt;
    uint8_t* data;   /* the block; null for an owned block before a write */
    uint32_t pos;    /* next byte to read or write */
    uint32_t size;   /* reading: bytes in the block; writing: capacity */
    OSBOOL attached; /* 1 = the caller's block */
    uint32_t markPos;
} RtxMemStreamDesc;

/* Makes the context's stream a memory stream over the caller's block of
 * size bytes, for reading (RTXSTRM_INPUT) or writing (RTXSTRM_OUTPUT; wins
 * when both are given). Returns 0, -20 (null data, no direction) or -10. */
int rtxStreamMemoryAttach(RtxContext* pctxt, const uint8_t* data, uint32_t size, uint16_t flags);

/* Makes the context's stream a memory stream with an owned block. */
int rtxStreamMemoryCreate(RtxContext* pctxt, uint16_t flags);

/* Reading stream over the caller's block; -20 for null data or size 0. */
int rtxStreamMemoryCreateReader(RtxContext* pctxt, const uint8_t* data, uint32_t size);

/* Writing stream into the caller's block, or into an owned growing block
 * when data is null or size is 0. */
int rtxStreamMemoryCreateWriter(RtxContext* pctxt, uint8_t* data, uint32_t size);

/* Returns the block, or null without an open memory stream; stores the
 * bytes in the block (reading) or written (writing) through pLength. */
uint8_t* rtxStreamMemoryGetBuffer(RtxContext* pctxt, uint32_t* pLength /* OUT */);

#endif
