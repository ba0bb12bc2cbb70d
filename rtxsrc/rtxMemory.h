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

/* Creates an empty heap record (system memory, block size from
 * rtxMemSetDefBlkSize) with one holder. Returns 0, -20 or -10. */
int rtxMemHeapCreate(RtxMemHeap** ppHeap);

/* nbytes bytes (8-byte aligned) from the context's heap, which is created
 * on first use. Null without memory or context. Alloc leaves the bytes as
 * they are, AllocZ zeroes them. */
void* rtxMemHeapAlloc(struct RtxContext* pctxt, uint32_t nbytes);
void* rtxMemHeapAllocZ(struct RtxContext* pctxt, uint32_t nbytes);

/* Gives an allocation back at once. Null is ignored, and so is a second
 * free of an allocation whose memory the heap still holds. */
void rtxMemHeapFreePtr(struct RtxContext* pctxt, void* ptr);

/* Resizes an allocation in place or by moving it (contents kept up to the
 * smaller size, the saved mark goes along); a null ptr allocates, nbytes 0
 * frees and gives null. Null without memory (the old allocation stays) or
 * for a freed allocation. */
void* rtxMemHeapRealloc(struct RtxContext* pctxt, void* ptr, uint32_t nbytes);

/* Sets or clears the saved mark: a saved allocation survives free-all and
 * reset (its block stays) until the heap is released; the memory of a
 * saved raw block then belongs to its holder. Returns the allocation's
 * block (non-null), or null when ptr is not a live allocation or an
 * element already has that mark. */
void* rtxMemHeapMarkSaved(struct RtxContext* pctxt, const void* ptr, OSBOOL saved);

/* 1 when ptr is a live allocation of the context's heap, else 0. Visits
 * every block and walks the element chain of the block that holds ptr:
 * for checks, not for hot paths. */
int rtxMemHeapCheckPtr(struct RtxContext* pctxt, const void* ptr);

/* Live allocations of the context's heap: how many, and their bytes
 * (element allocations in whole 8-byte units, raw blocks by their size).
 * Zeroes without a heap. Walks every block: for checks (a caller's memory
 * returning to its level), not for hot paths. Either result may be null. */
void rtxMemHeapInUse(struct RtxContext* pctxt, uint32_t* pCount, uint64_t* pBytes);

/* Frees every allocation that is not saved, with the blocks that hold them
 * (FreeAll), or keeps the emptied element blocks for reuse (Reset). */
void rtxMemHeapFreeAll(struct RtxContext* pctxt);
void rtxMemHeapReset(struct RtxContext* pctxt);

/* Counts one more holder of the context's heap (contexts sharing a heap,
 * rtxCtxtSetMemHeap); Release drops one and frees the heap with its last
 * holder. */
void rtxMemHeapAddRef(struct RtxContext* pctxt);
void rtxMemHeapRelease(struct RtxContext* pctxt);

/* Block size of the context's heap (process default without one). */
uint32_t rtxMemHeapGetDefBlkSize(struct RtxContext* pctxt);

/* Process-wide block size for heaps created from now on. */
void rtxMemSetDefBlkSize(uint32_t blkSize);
uint32_t rtxMemGetDefBlkSize(void);

/* Process-wide allocation hooks for all heap memory; a null malloc or free
 * means the standard one; without realloc, raw blocks move by malloc, copy
 * and free. */
void rtxMemSetAllocFuncs(RtxMallocFunc malloc_func, RtxReallocFunc realloc_func,
                         RtxFreeFunc free_func);

/* TRUE when all memsiz bytes at pmem are zero. */
OSBOOL rtxMemIsZero(const void* pmem, size_t memsiz);

#endif
