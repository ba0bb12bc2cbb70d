/* rtxMemory.h - the context memory heap.
 *
 * Every byte a job allocates comes from its context's heap and goes back at
 * once when the context is freed. Small requests are carved out of large
 * blocks counted in 8-byte units with 16-bit sizes; very large requests get
 * a system allocation of their own (a raw block). All memory comes from three
 * replaceable process-wide hooks. No heap function records an error:
 * allocation failures show as a null result and the caller records -10. */
#ifndef RTXMEMORY_H
#define RTXMEMORY_H

#include "rtxCommonDefs.h"

struct RtxContext;
struct RtxMemLink;

/* Heap flags */
#define RTXHEAP_OWN_RECORD    0x10000000u
#define RTXHEAP_ALL_RAW       0x20000000u
#define RTXHEAP_RELEASE_EMPTY 0x00000001u

typedef struct RtxMemHeap {
    struct RtxMemLink* firstLink; /* newest link first */
    uint32_t usedUnits;
    uint32_t usedBlocks;
    uint32_t keptUnits;
    uint32_t keptBlocks;
    uint32_t keepLimit;
    uint32_t blockSize;
    uint32_t refCount;
    uint32_t flags;
    /* Allocation hints, private to the heap, upper bounds that let a pass
     * skip blocks that cannot serve a request: tailRoomBound on the free
     * tail units of every element block but the newest link's, freeRoomBound
     * on the units of any free element. */
    uint32_t tailRoomBound;
    uint32_t freeRoomBound;
} RtxMemHeap;

typedef void* (*RtxMallocFunc)(size_t size);
typedef void* (*RtxReallocFunc)(void* ptr, size_t size);
typedef void (*RtxFreeFunc)(void* ptr);

int rtxMemHeapCreate(RtxMemHeap** ppHeap);
void* rtxMemHeapAlloc(struct RtxContext* pctxt, uint32_t nbytes);
void* rtxMemHeapAllocZ(struct RtxContext* pctxt, uint32_t nbytes);
void rtxMemHeapFreePtr(struct RtxContext* pctxt, void* ptr);
void* rtxMemHeapRealloc(struct RtxContext* pctxt, void* ptr, uint32_t nbytes);
void* rtxMemHeapMarkSaved(struct RtxContext* pctxt, const void* ptr, OSBOOL saved);
int rtxMemHeapCheckPtr(struct RtxContext* pctxt, const void* ptr);
void rtxMemHeapFreeAll(struct RtxContext* pctxt);
void rtxMemHeapReset(struct RtxContext* pctxt);
void rtxMemHeapAddRef(struct RtxContext* pctxt);
void rtxMemHeapRelease(struct RtxContext* pctxt);
uint32_t rtxMemHeapGetDefBlkSize(struct RtxContext* pctxt);
void rtxMemSetDefBlkSize(uint32_t blkSize);
uint32_t rtxMemGetDefBlkSize(void);
void rtxMemSetAllocFuncs(RtxMallocFunc malloc_func, RtxReallocFunc realloc_func,
                         RtxFreeFunc free_func);
OSBOOL rtxMemIsZero(const void* pmem, size_t memsiz);

#endif
