/* rtxMemoryInt.h - internal layout of the context memory heap: links, element
 * blocks and element headers. Only rtxMemory.cpp and the heap's own tests use
 * it; everyone else goes through rtxMemory.h.
 *
 * An element block is one system allocation: its link record, the block
 * header and a data area of `capacity` 8-byte units. Every allocation carved
 * out of the data area is an element: an 8-byte header followed by `units`
 * units of data. Positions and sizes inside a block are 16-bit unit counts.
 *
 * With AddressSanitizer on, everything in an element block except the
 * requested bytes of live elements is poisoned (link, block header, element
 * headers, free elements, the tail and the padding up to the next unit), so
 * code that walks a block must not be instrumented: see RTX_MEM_NO_ASAN. */
#ifndef RTXMEMORYINT_H
#define RTXMEMORYINT_H

#include "rtxMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RTX_MEM_ASAN           1
#define RTX_MEM_NO_ASAN        __attribute__((no_sanitize_address))
#define RTX_MEM_POISON(p, n)   ASAN_POISON_MEMORY_REGION((p), (n))
#define RTX_MEM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define RTX_MEM_ASAN 0
#define RTX_MEM_NO_ASAN
#define RTX_MEM_POISON(p, n)   ((void)(p), (void)(n))
#define RTX_MEM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

/* Process-wide settings: block size of new heaps and the allocation hooks. */
extern uint32_t g_defBlkSize;
extern RtxMallocFunc g_malloc_func;
extern RtxReallocFunc g_realloc_func;
extern RtxFreeFunc g_free_func;

/* Link type bits */
#define RTXLINK_ELEMENTS    0x01u /* element block */
#define RTXLINK_RAW         0x02u /* raw block: one system allocation of its own */
#define RTXLINK_OWNS_MEMORY 0x04u /* the heap frees the raw memory with the link */
#define RTXLINK_SAVED       0x08u /* free-all and reset leave the block alone */
#define RTXLINK_IN_FRONT    0x10u /* link lies in the block's allocation, in front */

/* Element flag bits */
#define RTXELEM_FREE  0x01u
#define RTXELEM_LAST  0x02u
#define RTXELEM_SAVED 0x04u

#define RTXMEM_UNIT         8u     /* bytes per unit */
#define RTXMEM_MAX_UNITS    65534u /* largest element, in units */
#define RTXMEM_MAX_CAPACITY 65535u /* largest data area, in units */

typedef struct RtxMemLink {
    struct RtxMemLink* next;    /* next older link, null at the end */
    struct RtxMemLink* prev;    /* next newer link, null for the first */
    struct RtxMemLink* nextRaw; /* raw chain */
    void* block;                /* element block header or raw memory */
    uint8_t type;               /* RTXLINK_ bits */
    uint32_t rawSize;           /* raw block byte size; all ones = unknown */
} RtxMemLink;

typedef struct RtxMemBlock {
    RtxMemLink* link;
    uint16_t tailIndex;  /* first unit never handed out */
    uint16_t freeUnits;  /* sum of the free elements' units */
    uint16_t capacity;   /* units of the data area */
    uint16_t lastElem;   /* 1 + unit index of the last element; 0 = none */
    uint16_t firstFree;  /* 1 + unit index of the first free element; 0 = none */
    uint16_t savedCount; /* saved elements */
} RtxMemBlock;

typedef struct RtxMemElem {
    uint8_t flags; /* RTXELEM_ bits */
    uint8_t reserved;
    uint16_t units;        /* data units, header not counted */
    uint16_t prevDistance; /* units back to the previous header; 0 for the first */
    uint16_t beginIndex;   /* in use: own unit index; free: distance to next free */
} RtxMemElem;

/* The link record in front of an element block and the block header both keep
 * the data area 8-byte aligned. */
#define RTXMEM_LINK_SIZE   ((sizeof(RtxMemLink) + 7u) & ~(size_t)7u)
#define RTXMEM_HEADER_SIZE ((sizeof(RtxMemBlock) + 7u) & ~(size_t)7u)

static_assert(sizeof(RtxMemElem) == RTXMEM_UNIT, "element header is one unit");

RTX_MEM_NO_ASAN inline uint8_t* rtxMemBlockData(RtxMemBlock* pBlock) {
    return reinterpret_cast<uint8_t*>(pBlock) + RTXMEM_HEADER_SIZE;
}

RTX_MEM_NO_ASAN inline RtxMemElem* rtxMemElemAt(RtxMemBlock* pBlock, uint32_t index) {
    return reinterpret_cast<RtxMemElem*>(rtxMemBlockData(pBlock) + RTXMEM_UNIT * index);
}

RTX_MEM_NO_ASAN inline uint32_t rtxMemElemIndex(RtxMemBlock* pBlock, const RtxMemElem* pElem) {
    return (uint32_t)((reinterpret_cast<const uint8_t*>(pElem) - rtxMemBlockData(pBlock)) /
                      RTXMEM_UNIT);
}

#endif
