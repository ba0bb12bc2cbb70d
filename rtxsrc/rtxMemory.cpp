/* rtxMemory.cpp - the context memory heap.
 *
 * Decoding one request makes many small allocations and frees few of them
 * one by one, then gives everything back at once. The heap therefore carves
 * small requests out of large element blocks: it prefers the untouched tail
 * of a block (newest block first), then the block's free list, and only then
 * asks the system for a new block. Freed elements coalesce with free
 * neighbours; the last element of a block gives its units back to the tail.
 * Requests above 65,534 units get a raw block of their own. Releasing the
 * heap costs one system free per block.
 *
 * Two upper bounds in the heap record (tail room of the older blocks, size
 * of any free element) let a request that no older block can serve skip the
 * walk over them; the walks that do run keep the placement exactly as the
 * rule above says.
 *
 * Layout and invariants are in rtxMemoryInt.h. Every function that reads or
 * writes block internals is RTX_MEM_NO_ASAN: under AddressSanitizer those
 * bytes are poisoned so that an overrun of a live allocation is caught. */
#include "rtxMemoryInt.h"
#include "rtxContext.h"

#include <cstdlib>
#include <cstring>

uint32_t g_defBlkSize = 4096;
RtxMallocFunc g_malloc_func = malloc;
RtxReallocFunc g_realloc_func = realloc;
RtxFreeFunc g_free_func = free;

namespace {

/* ---- element helpers ---------------------------------------------------- */

RTX_MEM_NO_ASAN inline RtxMemElem* elemOfPtr(const void* ptr) {
    return reinterpret_cast<RtxMemElem*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) -
                                         RTXMEM_UNIT);
}

RTX_MEM_NO_ASAN inline uint8_t* elemData(RtxMemElem* pElem) {
    return reinterpret_cast<uint8_t*>(pElem) + RTXMEM_UNIT;
}

/* Block of an element in use (its beginIndex is its own position). */
RTX_MEM_NO_ASAN inline RtxMemBlock* blockOfElem(RtxMemElem* pElem) {
    return reinterpret_cast<RtxMemBlock*>(reinterpret_cast<uint8_t*>(pElem) -
                                          RTXMEM_UNIT * (size_t)pElem->beginIndex -
                                          RTXMEM_HEADER_SIZE);
}

/* The block of the element at ptr when the element is in use; null when it
 * was freed: into the free list (FREE flag), back to the block's tail, or by
 * a reset (at or beyond the tail either way). A header past the tail is
 * stale, so the tail is checked before the header is trusted further. */
RTX_MEM_NO_ASAN inline RtxMemBlock* blockOfLiveElem(RtxMemElem* pElem) {
    if (pElem->flags & RTXELEM_FREE)
        return nullptr;
    RtxMemBlock* pBlock = blockOfElem(pElem);
    return pElem->beginIndex < pBlock->tailIndex ? pBlock : nullptr;
}

RTX_MEM_NO_ASAN inline uint32_t nextIndex(const RtxMemElem* pElem, uint32_t index) {
    return index + pElem->units + 1;
}

/* Exposes exactly the requested bytes of an element; the rest up to the next
 * unit stays poisoned. */
RTX_MEM_NO_ASAN inline void exposeElem(RtxMemElem* pElem, uint32_t oldUnits, uint32_t nbytes) {
    uint32_t units = (pElem->units > oldUnits) ? pElem->units : oldUnits;
    RTX_MEM_POISON(elemData(pElem), (size_t)units * RTXMEM_UNIT);
    RTX_MEM_UNPOISON(elemData(pElem), nbytes);
    (void)units;
}

/* ---- free list ----------------------------------------------------------- */

/* The free element that comes last before unit `index`, or null. */
RTX_MEM_NO_ASAN RtxMemElem* freeBefore(RtxMemBlock* pBlock, uint32_t index, uint32_t* pPredIndex) {
    RtxMemElem* pPred = nullptr;
    if (pBlock->firstFree == 0)
        return nullptr;
    uint32_t fi = pBlock->firstFree - 1u;
    while (fi < index) {
        RtxMemElem* pFree = rtxMemElemAt(pBlock, fi);
        pPred = pFree;
        *pPredIndex = fi;
        if (pFree->beginIndex == 0)
            break;
        fi += pFree->beginIndex;
    }
    return pPred;
}

/* Takes the free element at `index` out of the free list. */
RTX_MEM_NO_ASAN void unlinkFree(RtxMemBlock* pBlock, RtxMemElem* pFree, uint32_t index) {
    uint16_t dist = pFree->beginIndex;
    if (pBlock->firstFree == index + 1u) {
        pBlock->firstFree = (dist != 0) ? (uint16_t)(index + dist + 1u) : 0;
        return;
    }
    uint32_t predIndex = 0;
    RtxMemElem* pPred = freeBefore(pBlock, index, &predIndex);
    if (pPred != nullptr)
        pPred->beginIndex = (dist != 0) ? (uint16_t)(index + dist - predIndex) : 0;
}

/* Puts a free element into the free list at its place by address. */
RTX_MEM_NO_ASAN void linkFree(RtxMemBlock* pBlock, RtxMemElem* pFree, uint32_t index) {
    uint32_t predIndex = 0;
    RtxMemElem* pPred = freeBefore(pBlock, index, &predIndex);
    if (pPred == nullptr) {
        pFree->beginIndex =
            (pBlock->firstFree != 0) ? (uint16_t)(pBlock->firstFree - 1u - index) : 0;
        pBlock->firstFree = (uint16_t)(index + 1u);
    } else {
        pFree->beginIndex =
            (pPred->beginIndex != 0) ? (uint16_t)(predIndex + pPred->beginIndex - index) : 0;
        pPred->beginIndex = (uint16_t)(index - predIndex);
    }
}

/* Absorbs the element after the free element at `index` when that one is
 * free too, then points the following element back at the merged one. The
 * element at `index` is never the last one. */
RTX_MEM_NO_ASAN void mergeNextFree(RtxMemBlock* pBlock, RtxMemElem* pFree, uint32_t index) {
    uint32_t ni = nextIndex(pFree, index);
    RtxMemElem* pNext = rtxMemElemAt(pBlock, ni);
    if (pNext->flags & RTXELEM_FREE) {
        /* pNext directly follows pFree in the address-ordered list too */
        pFree->beginIndex =
            (pNext->beginIndex != 0) ? (uint16_t)(ni + pNext->beginIndex - index) : 0;
        pFree->units = (uint16_t)(pFree->units + pNext->units + 1u);
        pBlock->freeUnits = (uint16_t)(pBlock->freeUnits + 1u);
        ni = nextIndex(pFree, index);
        pNext = rtxMemElemAt(pBlock, ni);
    }
    pNext->prevDistance = (uint16_t)(ni - index);
}

/* Places the free element split off behind the element at `prevIndex`; its
 * `units` are set by the caller. */
RTX_MEM_NO_ASAN void initNewFreeElement(RtxMemBlock* pBlock, uint32_t prevIndex,
                                        RtxMemElem* pFree) {
    uint32_t index = rtxMemElemIndex(pBlock, pFree);
    pFree->flags = RTXELEM_FREE;
    pFree->reserved = 0;
    pFree->prevDistance = (uint16_t)(index - prevIndex);
    linkFree(pBlock, pFree, index);
    pBlock->freeUnits = (uint16_t)(pBlock->freeUnits + pFree->units);
    mergeNextFree(pBlock, pFree, index);
}

/* Cuts an element in use down to `units` when more than one unit is left
 * over; the rest becomes a free element behind it. */
RTX_MEM_NO_ASAN void splitElem(RtxMemBlock* pBlock, RtxMemElem* pElem, uint32_t index,
                               uint32_t units) {
    if (pElem->units - units <= 1u)
        return;
    RtxMemElem* pRest = rtxMemElemAt(pBlock, index + units + 1u);
    pRest->units = (uint16_t)(pElem->units - units - 1u);
    pRest->reserved = 0;
    pElem->units = (uint16_t)units;
    initNewFreeElement(pBlock, index, pRest);
}

/* ---- links --------------------------------------------------------------- */

/* Puts a link at the front of the list and hands the raw chain on. */
RTX_MEM_NO_ASAN void rtxMemHeapAddBlock(RtxMemHeap* pHeap, RtxMemLink* pLink) {
    RtxMemLink* pOld = pHeap->firstLink;
    pLink->prev = nullptr;
    pLink->next = pOld;
    pLink->nextRaw = nullptr;
    if (pOld != nullptr) {
        if (pOld->type & RTXLINK_ELEMENTS) { /* it joins the older blocks */
            RtxMemBlock* pBlock = static_cast<RtxMemBlock*>(pOld->block);
            uint32_t room = (uint32_t)pBlock->capacity - pBlock->tailIndex;
            if (room > pHeap->tailRoomBound)
                pHeap->tailRoomBound = room;
        }
        pOld->prev = pLink;
        if (pOld->type & RTXLINK_RAW) {
            pLink->nextRaw = pOld;
        } else {
            pLink->nextRaw = pOld->nextRaw;
            pOld->nextRaw = nullptr;
        }
    }
    pHeap->firstLink = pLink;
}

/* Takes one link out of the list, keeping the raw chain. */
RTX_MEM_NO_ASAN void removeLink(RtxMemHeap* pHeap, RtxMemLink* pLink) {
    if (pHeap->firstLink == pLink) {
        RtxMemLink* pNext = pLink->next;
        if (pNext != nullptr && !(pNext->type & RTXLINK_RAW))
            pNext->nextRaw = pLink->nextRaw;
        pHeap->firstLink = pNext;
    } else if (pLink->type & RTXLINK_RAW) {
        RtxMemLink* pChain = pHeap->firstLink;
        while (pChain != nullptr && pChain->nextRaw != pLink)
            pChain = pChain->nextRaw;
        if (pChain != nullptr)
            pChain->nextRaw = pLink->nextRaw;
    }
    if (pLink->prev != nullptr)
        pLink->prev->next = pLink->next;
    if (pLink->next != nullptr)
        pLink->next->prev = pLink->prev;
    pLink->next = pLink->prev = pLink->nextRaw = nullptr;
}

/* Takes a link out of the list without minding the raw chain; for the
 * passes that remove several links and rebuild the chain at the end. */
RTX_MEM_NO_ASAN void unlinkOnly(RtxMemHeap* pHeap, RtxMemLink* pLink) {
    if (pLink->prev != nullptr)
        pLink->prev->next = pLink->next;
    else
        pHeap->firstLink = pLink->next;
    if (pLink->next != nullptr)
        pLink->next->prev = pLink->prev;
}

/* Rebuilds the raw chain after several links went at once. */
RTX_MEM_NO_ASAN void rebuildRawChain(RtxMemHeap* pHeap) {
    RtxMemLink* pTail = pHeap->firstLink;
    if (pTail == nullptr)
        return;
    for (RtxMemLink* pLink = pTail->next; pLink != nullptr; pLink = pLink->next) {
        if (pLink->type & RTXLINK_RAW) {
            pTail->nextRaw = pLink;
            pTail = pLink;
        } else {
            pLink->nextRaw = nullptr;
        }
    }
    pTail->nextRaw = nullptr;
}

RTX_MEM_NO_ASAN size_t blockAllocSize(RtxMemBlock* pBlock) {
    return RTXMEM_LINK_SIZE + RTXMEM_HEADER_SIZE + (size_t)pBlock->capacity * RTXMEM_UNIT;
}

/* ---- block cache ---------------------------------------------------------- */

/* A context that lives for one job (one request) creates its heap, takes a
 * block or two from the system and gives them back when it is freed, over
 * and over. Element blocks of the usual sizes that a heap gives back are
 * kept here, per thread, and handed to the next heap that asks for a block
 * of exactly that size, which saves the system allocator's work and keeps
 * the same memory in use from one job to the next. Only with the standard
 * malloc and free: with hooks installed every block comes from and goes
 * back to them, so that they see each allocation. A cached block stays
 * poisoned under AddressSanitizer, as freed memory would be. The record of
 * a released heap is kept for the next heap likewise. */
constexpr int kCachedBlocks = 4;
constexpr size_t kCachedBlockMax = 32u * 1024u; /* bytes of one allocation */

struct BlockCache {
    void* mem[kCachedBlocks];
    size_t size[kCachedBlocks];
    int count;
    RtxMemHeap* heapRecord; /* a heap record, kept the same way */
    ~BlockCache() {
        while (count > 0) {
            count--;
            RTX_MEM_UNPOISON(mem[count], size[count]);
            free(mem[count]);
        }
        if (heapRecord != nullptr) {
            RTX_MEM_UNPOISON(heapRecord, sizeof(RtxMemHeap));
            free(heapRecord);
        }
    }
};

thread_local BlockCache t_blockCache;

inline bool standardAllocator() {
    return g_malloc_func == malloc && g_free_func == free;
}

/* Takes a cached allocation of exactly size bytes, or null. */
RTX_MEM_NO_ASAN void* takeCachedBlock(size_t size) {
    BlockCache& cache = t_blockCache;
    for (int i = cache.count - 1; i >= 0; i--) {
        if (cache.size[i] == size) {
            void* mem = cache.mem[i];
            cache.count--;
            for (int k = i; k < cache.count; k++) { /* oldest stays first */
                cache.mem[k] = cache.mem[k + 1];
                cache.size[k] = cache.size[k + 1];
            }
            return mem;
        }
    }
    return nullptr;
}

/* Keeps an allocation of size bytes for reuse, in place of the one kept
 * longest when all places are taken; false when it must go back to the
 * system. */
bool cacheBlock(void* mem, size_t size) {
    BlockCache& cache = t_blockCache;
    if (size > kCachedBlockMax || !standardAllocator())
        return false;
    if (cache.count == kCachedBlocks) {
        RTX_MEM_UNPOISON(cache.mem[0], cache.size[0]);
        free(cache.mem[0]);
        cache.count--;
        for (int i = 0; i < cache.count; i++) {
            cache.mem[i] = cache.mem[i + 1];
            cache.size[i] = cache.size[i + 1];
        }
    }
    RTX_MEM_POISON(mem, size);
    cache.mem[cache.count] = mem;
    cache.size[cache.count] = size;
    cache.count++;
    return true;
}

/* A cached heap record (unpoisoned), or null. */
RtxMemHeap* takeCachedHeapRecord() {
    BlockCache& cache = t_blockCache;
    RtxMemHeap* pHeap = cache.heapRecord;
    if (pHeap != nullptr) {
        cache.heapRecord = nullptr;
        RTX_MEM_UNPOISON(pHeap, sizeof(RtxMemHeap));
    }
    return pHeap;
}

/* Keeps a heap record for reuse; false when it must go back to the system. */
bool cacheHeapRecord(RtxMemHeap* pHeap) {
    BlockCache& cache = t_blockCache;
    if (cache.heapRecord != nullptr || !standardAllocator())
        return false;
    RTX_MEM_POISON(pHeap, sizeof(RtxMemHeap));
    cache.heapRecord = pHeap;
    return true;
}

/* Returns the memory of a link that is already out of the list. */
RTX_MEM_NO_ASAN void freeLinkMemory(RtxMemLink* pLink, OSBOOL freeRaw) {
    if (pLink->type & RTXLINK_ELEMENTS) {
        RtxMemBlock* pBlock = static_cast<RtxMemBlock*>(pLink->block);
        size_t size = blockAllocSize(pBlock);
        RTX_MEM_UNPOISON(pLink, size);
        if (pLink->type & RTXLINK_IN_FRONT) {
            if (cacheBlock(pLink, size))
                return;
            g_free_func(pLink);
        } else {
            g_free_func(pBlock);
            g_free_func(pLink);
        }
    } else {
        if (freeRaw && (pLink->type & RTXLINK_OWNS_MEMORY))
            g_free_func(pLink->block);
        g_free_func(pLink);
    }
}

/* The raw link whose memory is `ptr`, looked up along the raw chain. */
RTX_MEM_NO_ASAN RtxMemLink* findRaw(RtxMemHeap* pHeap, const void* ptr) {
    for (RtxMemLink* pLink = pHeap->firstLink; pLink != nullptr; pLink = pLink->nextRaw) {
        if ((pLink->type & RTXLINK_RAW) && pLink->block == ptr)
            return pLink;
    }
    return nullptr;
}

RTX_MEM_NO_ASAN void dropElementBlock(RtxMemHeap* pHeap, RtxMemLink* pLink) {
    RtxMemBlock* pBlock = static_cast<RtxMemBlock*>(pLink->block);
    pHeap->usedUnits -= pBlock->capacity;
    pHeap->usedBlocks--;
    if (pBlock->tailIndex == 0) {
        pHeap->keptUnits -= pBlock->capacity;
        pHeap->keptBlocks--;
    }
}

RTX_MEM_NO_ASAN void keepEmptyBlock(RtxMemHeap* pHeap, RtxMemBlock* pBlock) {
    if (pBlock->tailIndex != 0 || pBlock->lastElem != 0) {
        pHeap->keptUnits += pBlock->capacity;
        pHeap->keptBlocks++;
    }
    pBlock->tailIndex = 0;
    pBlock->firstFree = 0;
    pBlock->lastElem = 0;
    pBlock->freeUnits = 0;
    pBlock->savedCount = 0;
    RTX_MEM_POISON(rtxMemBlockData(pBlock), (size_t)pBlock->capacity * RTXMEM_UNIT);
}

/* ---- allocation ---------------------------------------------------------- */

/* Forgets the bounds of the passes; called whenever room may have grown
 * anywhere. The next pass that visits every block sets them again. */
inline void clearRoomBounds(RtxMemHeap* pHeap) {
    pHeap->tailRoomBound = pHeap->freeRoomBound = UINT32_MAX;
}

/* Room in units at the tail of an element block. */
RTX_MEM_NO_ASAN inline uint32_t tailRoom(RtxMemLink* pLink) {
    RtxMemBlock* pBlock = static_cast<RtxMemBlock*>(pLink->block);
    return (uint32_t)pBlock->capacity - pBlock->tailIndex;
}

/* Puts a new element of `units` at the tail of a block with the room. */
RTX_MEM_NO_ASAN void* takeTail(RtxMemHeap* pHeap, RtxMemBlock* pBlock, uint32_t units,
                               uint32_t nbytes) {
    uint32_t index = pBlock->tailIndex;
    if (index == 0) { /* a kept empty block comes back into use */
        pHeap->keptUnits -= pBlock->capacity;
        pHeap->keptBlocks--;
    }
    RtxMemElem* pElem = rtxMemElemAt(pBlock, index);
    pElem->flags = RTXELEM_LAST;
    pElem->reserved = 0;
    pElem->units = (uint16_t)units;
    pElem->beginIndex = (uint16_t)index;
    if (pBlock->lastElem != 0) {
        uint32_t lastIndex = pBlock->lastElem - 1u;
        pElem->prevDistance = (uint16_t)(index - lastIndex);
        rtxMemElemAt(pBlock, lastIndex)->flags &= (uint8_t)~RTXELEM_LAST;
    } else {
        pElem->prevDistance = 0;
    }
    pBlock->lastElem = (uint16_t)(index + 1u);
    pBlock->tailIndex = (uint16_t)(index + units + 1u);
    RTX_MEM_UNPOISON(elemData(pElem), nbytes);
    return elemData(pElem);
}

/* The tail pass: the newest block with room at its tail takes the request. */
RTX_MEM_NO_ASAN void* allocFromTail(RtxMemHeap* pHeap, uint32_t units, uint32_t nbytes) {
    RtxMemLink* pFirst = pHeap->firstLink;
    if (pFirst == nullptr)
        return nullptr;
    if ((pFirst->type & RTXLINK_ELEMENTS) && units + 1u <= tailRoom(pFirst))
        return takeTail(pHeap, static_cast<RtxMemBlock*>(pFirst->block), units, nbytes);
    if (units + 1u > pHeap->tailRoomBound)
        return nullptr; /* none of the older blocks has the room */
    uint32_t maxRoom = 0;
    for (RtxMemLink* pLink = pFirst->next; pLink != nullptr; pLink = pLink->next) {
        if (!(pLink->type & RTXLINK_ELEMENTS))
            continue;
        uint32_t room = tailRoom(pLink);
        if (units + 1u <= room)
            return takeTail(pHeap, static_cast<RtxMemBlock*>(pLink->block), units, nbytes);
        if (room > maxRoom)
            maxRoom = room;
    }
    pHeap->tailRoomBound = maxRoom; /* exact now */
    return nullptr;
}

RTX_MEM_NO_ASAN void* allocFromFreeList(RtxMemHeap* pHeap, uint32_t units, uint32_t nbytes) {
    /* A request of no units is never worth a free element. */
    if (units == 0)
        return nullptr;
    if (units > pHeap->freeRoomBound)
        return nullptr; /* no free element is that large */
    uint32_t maxFree = 0;
    for (RtxMemLink* pLink = pHeap->firstLink; pLink != nullptr; pLink = pLink->next) {
        if (!(pLink->type & RTXLINK_ELEMENTS))
            continue;
        RtxMemBlock* pBlock = static_cast<RtxMemBlock*>(pLink->block);
        if (pBlock->freeUnits < units || pBlock->firstFree == 0) {
            if (pBlock->freeUnits > maxFree)
                maxFree = pBlock->freeUnits;
            continue;
        }
        uint32_t index = pBlock->firstFree - 1u;
        for (;;) {
            RtxMemElem* pElem = rtxMemElemAt(pBlock, index);
            if (pElem->units > maxFree)
                maxFree = pElem->units;
            if (pElem->units >= units) {
                unlinkFree(pBlock, pElem, index);
                pElem->flags &= (uint8_t)~RTXELEM_FREE;
                pElem->beginIndex = (uint16_t)index;
                pBlock->freeUnits = (uint16_t)(pBlock->freeUnits - pElem->units);
                splitElem(pBlock, pElem, index, units);
                RTX_MEM_UNPOISON(elemData(pElem), nbytes);
                return elemData(pElem);
            }
            if (pElem->beginIndex == 0)
                break;
            index += pElem->beginIndex;
        }
    }
    pHeap->freeRoomBound = maxFree;
    return nullptr;
}

RTX_MEM_NO_ASAN void* allocNewBlock(RtxMemHeap* pHeap, uint32_t units, uint32_t nbytes) {
    /* S: block header and data area in bytes */
    uint64_t size = RTXMEM_HEADER_SIZE + (uint64_t)(units + 1u) * RTXMEM_UNIT;
    uint64_t blockSize = pHeap->blockSize;
    if (size < blockSize)
        size = blockSize;
    else if (blockSize > 0)
        size = (size + blockSize - 1u) / blockSize * blockSize;
    uint64_t capacity = (size - RTXMEM_HEADER_SIZE) / RTXMEM_UNIT;
    if (capacity > RTXMEM_MAX_CAPACITY)
        capacity = RTXMEM_MAX_CAPACITY;

    size_t allocSize = RTXMEM_LINK_SIZE + RTXMEM_HEADER_SIZE + capacity * RTXMEM_UNIT;
    RtxMemLink* pLink =
        static_cast<RtxMemLink*>(standardAllocator() ? takeCachedBlock(allocSize) : nullptr);
    if (pLink == nullptr)
        pLink = static_cast<RtxMemLink*>(g_malloc_func(allocSize));
    if (pLink == nullptr)
        return nullptr;
    RtxMemBlock* pBlock =
        reinterpret_cast<RtxMemBlock*>(reinterpret_cast<uint8_t*>(pLink) + RTXMEM_LINK_SIZE);
    pLink->type = RTXLINK_ELEMENTS | RTXLINK_IN_FRONT;
    pLink->rawSize = UINT32_MAX;
    pLink->block = pBlock;
    pBlock->link = pLink;
    pBlock->capacity = (uint16_t)capacity;
    pBlock->tailIndex = (uint16_t)(units + 1u);
    pBlock->lastElem = 1;
    pBlock->freeUnits = 0;
    pBlock->firstFree = 0;
    pBlock->savedCount = 0;
    RtxMemElem* pElem = rtxMemElemAt(pBlock, 0);
    pElem->flags = RTXELEM_LAST;
    pElem->reserved = 0;
    pElem->units = (uint16_t)units;
    pElem->prevDistance = 0;
    pElem->beginIndex = 0;
    rtxMemHeapAddBlock(pHeap, pLink);
    pHeap->usedUnits += (uint32_t)capacity;
    pHeap->usedBlocks++;

    RTX_MEM_POISON(pLink, blockAllocSize(pBlock));
    RTX_MEM_UNPOISON(elemData(pElem), nbytes);
    return elemData(pElem);
}

RTX_MEM_NO_ASAN void* allocRaw(RtxMemHeap* pHeap, uint32_t nbytes) {
    void* pMem = g_malloc_func(nbytes);
    if (pMem == nullptr)
        return nullptr;
    RtxMemLink* pLink = static_cast<RtxMemLink*>(g_malloc_func(sizeof(RtxMemLink)));
    if (pLink == nullptr) {
        g_free_func(pMem);
        return nullptr;
    }
    pLink->type = RTXLINK_RAW | RTXLINK_OWNS_MEMORY;
    pLink->rawSize = nbytes;
    pLink->block = pMem;
    rtxMemHeapAddBlock(pHeap, pLink);
    return pMem;
}

/* Units for a byte count; false when they cannot be formed in 32 bits. */
inline bool unitsFor(uint32_t nbytes, uint32_t* pUnits) {
    if (nbytes > UINT32_MAX - (RTXMEM_UNIT - 1u))
        return false;
    *pUnits = (nbytes + (RTXMEM_UNIT - 1u)) / RTXMEM_UNIT;
    return true;
}

/* heapAlloc's way when the newest block's tail cannot take the request. */
RTX_MEM_NO_ASAN __attribute__((noinline)) void* heapAllocSlow(RtxMemHeap* pHeap, uint32_t nbytes) {
    uint32_t units;
    if (!unitsFor(nbytes, &units))
        return nullptr;
    if ((pHeap->flags & RTXHEAP_ALL_RAW) || units > RTXMEM_MAX_UNITS)
        return allocRaw(pHeap, nbytes);
    void* pMem = allocFromTail(pHeap, units, nbytes);
    if (pMem == nullptr)
        pMem = allocFromFreeList(pHeap, units, nbytes);
    if (pMem == nullptr)
        pMem = allocNewBlock(pHeap, units, nbytes);
    return pMem;
}

/* Most requests fit at the tail of the newest block, which the tail pass
 * tries first: that case stays small enough to be inlined. */
RTX_MEM_NO_ASAN inline void* heapAlloc(RtxMemHeap* pHeap, uint32_t nbytes) {
    RtxMemLink* pFirst = pHeap->firstLink;
    if (pFirst != nullptr && (pFirst->type & RTXLINK_ELEMENTS) &&
        !(pHeap->flags & RTXHEAP_ALL_RAW) && nbytes <= RTXMEM_MAX_UNITS * RTXMEM_UNIT) {
        uint32_t units = (nbytes + (RTXMEM_UNIT - 1u)) / RTXMEM_UNIT;
        if (units + 1u <= tailRoom(pFirst))
            return takeTail(pHeap, static_cast<RtxMemBlock*>(pFirst->block), units, nbytes);
    }
    return heapAllocSlow(pHeap, nbytes);
}

/* ---- freeing ------------------------------------------------------------- */

/* A block that lost its last element is released or kept for reuse. */
RTX_MEM_NO_ASAN void emptyBlock(RtxMemHeap* pHeap, RtxMemBlock* pBlock) {
    RtxMemLink* pLink = pBlock->link;
    bool release =
        (pHeap->flags & RTXHEAP_RELEASE_EMPTY) ||
        (pHeap->keepLimit > 0 && (uint64_t)pHeap->keptUnits + pBlock->capacity > pHeap->keepLimit);
    if (release) {
        pHeap->usedUnits -= pBlock->capacity;
        pHeap->usedBlocks--;
        removeLink(pHeap, pLink);
        freeLinkMemory(pLink, TRUE);
    } else {
        keepEmptyBlock(pHeap, pBlock);
    }
}

/* Gives the last element, and a free element before it, back to the tail. */
RTX_MEM_NO_ASAN void freeLastElem(RtxMemHeap* pHeap, RtxMemBlock* pBlock, RtxMemElem* pElem,
                                  uint32_t index) {
    pElem->flags = RTXELEM_FREE; /* a second free of it changes nothing */
    pBlock->tailIndex = (uint16_t)index;
    uint32_t last = 0; /* 1 + index of the new last element */
    if (index > 0) {
        uint32_t pi = index - pElem->prevDistance;
        RtxMemElem* pPrev = rtxMemElemAt(pBlock, pi);
        if (pPrev->flags & RTXELEM_FREE) {
            pBlock->tailIndex = (uint16_t)pi;
            pBlock->freeUnits = (uint16_t)(pBlock->freeUnits - pPrev->units);
            if (pi > 0) {
                unlinkFree(pBlock, pPrev, pi); /* the last member of the list */
                last = pi - pPrev->prevDistance + 1u;
            }
        } else {
            last = pi + 1u;
        }
    }
    if (last == 0) {
        emptyBlock(pHeap, pBlock);
        return;
    }
    pBlock->lastElem = (uint16_t)last;
    rtxMemElemAt(pBlock, last - 1u)->flags |= RTXELEM_LAST;
}

RTX_MEM_NO_ASAN void freeElem(RtxMemHeap* pHeap, RtxMemBlock* pBlock, RtxMemElem* pElem) {
    uint32_t index = pElem->beginIndex;
    if (pElem->flags & RTXELEM_SAVED) {
        pElem->flags &= (uint8_t)~RTXELEM_SAVED;
        if (--pBlock->savedCount == 0)
            pBlock->link->type &= (uint8_t)~RTXLINK_SAVED;
    }
    RTX_MEM_POISON(elemData(pElem), (size_t)pElem->units * RTXMEM_UNIT);
    if (pElem->flags & RTXELEM_LAST) {
        freeLastElem(pHeap, pBlock, pElem, index);
        return;
    }
    pElem->flags = RTXELEM_FREE;
    pBlock->freeUnits = (uint16_t)(pBlock->freeUnits + pElem->units);
    RtxMemElem* pPrev = (index > 0) ? rtxMemElemAt(pBlock, index - pElem->prevDistance) : nullptr;
    if (pPrev != nullptr && (pPrev->flags & RTXELEM_FREE)) {
        pPrev->units = (uint16_t)(pPrev->units + pElem->units + 1u);
        pBlock->freeUnits = (uint16_t)(pBlock->freeUnits + 1u);
        index -= pElem->prevDistance;
        pElem = pPrev;
    } else {
        linkFree(pBlock, pElem, index);
    }
    mergeNextFree(pBlock, pElem, index);
}

/* ---- resizing ------------------------------------------------------------ */

RTX_MEM_NO_ASAN void* reallocRaw(RtxMemHeap* pHeap, RtxMemLink* pLink, uint32_t nbytes) {
    if (!(pLink->type & RTXLINK_OWNS_MEMORY))
        return nullptr;
    if (nbytes == 0) { /* as for elements: resizing to nothing frees */
        removeLink(pHeap, pLink);
        freeLinkMemory(pLink, TRUE);
        return nullptr;
    }
    void* pMem;
    if (g_realloc_func != nullptr) {
        pMem = g_realloc_func(pLink->block, nbytes);
        if (pMem == nullptr)
            return nullptr;
    } else {
        if (pLink->rawSize == UINT32_MAX)
            return nullptr;
        pMem = g_malloc_func(nbytes);
        if (pMem == nullptr)
            return nullptr;
        memcpy(pMem, pLink->block, (pLink->rawSize < nbytes) ? pLink->rawSize : nbytes);
        g_free_func(pLink->block);
    }
    pLink->block = pMem;
    pLink->rawSize = nbytes;
    return pMem;
}

RTX_MEM_NO_ASAN void* moveElem(RtxContext* pctxt, RtxMemElem* pElem, uint32_t nbytes) {
    void* pNew = heapAlloc(pctxt->pMemHeap, nbytes);
    if (pNew == nullptr)
        return nullptr;
    if (pElem->flags & RTXELEM_SAVED)
        rtxMemHeapMarkSaved(pctxt, pNew, TRUE);
    size_t oldBytes = (size_t)pElem->units * RTXMEM_UNIT;
    RTX_MEM_UNPOISON(elemData(pElem), oldBytes); /* padding too; it goes now */
    memcpy(pNew, elemData(pElem), oldBytes);
    rtxMemHeapFreePtr(pctxt, elemData(pElem));
    return pNew;
}

RTX_MEM_NO_ASAN bool growInPlace(RtxMemBlock* pBlock, RtxMemElem* pElem, uint32_t units) {
    uint32_t index = pElem->beginIndex;
    uint32_t grow = units - pElem->units;
    if (grow > pBlock->capacity)
        return false;
    if (pElem->flags & RTXELEM_LAST) {
        if (grow > (uint32_t)pBlock->capacity - pBlock->tailIndex)
            return false;
        pBlock->tailIndex = (uint16_t)(pBlock->tailIndex + grow);
        pElem->units = (uint16_t)units;
        return true;
    }
    uint32_t ni = nextIndex(pElem, index);
    RtxMemElem* pNext = rtxMemElemAt(pBlock, ni);
    if (!(pNext->flags & RTXELEM_FREE) || pElem->units + pNext->units + 1u < units)
        return false;
    unlinkFree(pBlock, pNext, ni);
    pBlock->freeUnits = (uint16_t)(pBlock->freeUnits - pNext->units);
    pElem->units = (uint16_t)(pElem->units + pNext->units + 1u);
    uint32_t ai = nextIndex(pElem, index); /* in use: free elements never touch */
    rtxMemElemAt(pBlock, ai)->prevDistance = (uint16_t)(ai - index);
    splitElem(pBlock, pElem, index, units);
    return true;
}

} // namespace

/* ---- public interface ---------------------------------------------------- */

int rtxMemHeapCreate(RtxMemHeap** ppHeap) {
    if (ppHeap == nullptr)
        return RTERR_INVPARAM;
    RtxMemHeap* pHeap = standardAllocator() ? takeCachedHeapRecord() : nullptr;
    if (pHeap == nullptr)
        pHeap = static_cast<RtxMemHeap*>(g_malloc_func(sizeof(RtxMemHeap)));
    if (pHeap == nullptr)
        return RTERR_NOMEM;
    memset(pHeap, 0, sizeof(*pHeap));
    pHeap->blockSize = g_defBlkSize;
    pHeap->refCount = 1;
    pHeap->flags = RTXHEAP_OWN_RECORD;
    *ppHeap = pHeap;
    return 0;
}

void* rtxMemHeapAlloc(RtxContext* pctxt, uint32_t nbytes) {
    if (pctxt == nullptr)
        return nullptr;
    if (pctxt->pMemHeap == nullptr && rtxMemHeapCreate(&pctxt->pMemHeap) != 0)
        return nullptr;
    return heapAlloc(pctxt->pMemHeap, nbytes);
}

void* rtxMemHeapAllocZ(RtxContext* pctxt, uint32_t nbytes) {
    void* pMem = rtxMemHeapAlloc(pctxt, nbytes);
    if (pMem != nullptr)
        memset(pMem, 0, nbytes);
    return pMem;
}

RTX_MEM_NO_ASAN void rtxMemHeapFreePtr(RtxContext* pctxt, void* ptr) {
    if (ptr == nullptr || pctxt == nullptr || pctxt->pMemHeap == nullptr)
        return;
    RtxMemHeap* pHeap = pctxt->pMemHeap;
    RtxMemLink* pRaw = findRaw(pHeap, ptr);
    if (pRaw != nullptr) {
        removeLink(pHeap, pRaw);
        freeLinkMemory(pRaw, TRUE);
        return;
    }
    RtxMemElem* pElem = elemOfPtr(ptr);
    RtxMemBlock* pBlock = blockOfLiveElem(pElem);
    if (pBlock == nullptr)
        return;
    if (pElem->flags & RTXELEM_LAST) {
        if (pBlock->link != pHeap->firstLink && pBlock->capacity > pHeap->tailRoomBound)
            pHeap->tailRoomBound = pBlock->capacity;
    } else {
        /* merging with both neighbours adds their headers */
        uint32_t grown = (uint32_t)pBlock->freeUnits + pElem->units + 2u;
        if (grown > pHeap->freeRoomBound)
            pHeap->freeRoomBound = grown;
    }
    freeElem(pHeap, pBlock, pElem);
}

RTX_MEM_NO_ASAN void* rtxMemHeapRealloc(RtxContext* pctxt, void* ptr, uint32_t nbytes) {
    if (pctxt == nullptr)
        return nullptr;
    RtxMemHeap* pHeap = pctxt->pMemHeap;
    if (pHeap == nullptr)
        return nullptr;
    if (ptr == nullptr)
        return heapAlloc(pHeap, nbytes);
    clearRoomBounds(pHeap);
    RtxMemLink* pRaw = findRaw(pHeap, ptr);
    if (pRaw != nullptr)
        return reallocRaw(pHeap, pRaw, nbytes);

    RtxMemElem* pElem = elemOfPtr(ptr);
    RtxMemBlock* pBlock = blockOfLiveElem(pElem);
    uint32_t units;
    if (pBlock == nullptr || !unitsFor(nbytes, &units))
        return nullptr;
    uint32_t oldUnits = pElem->units;
    if (units == oldUnits) {
        exposeElem(pElem, oldUnits, nbytes);
        return ptr;
    }
    if (units > oldUnits) {
        if (units <= RTXMEM_MAX_UNITS && growInPlace(pBlock, pElem, units)) {
            exposeElem(pElem, oldUnits, nbytes);
            return ptr;
        }
        return moveElem(pctxt, pElem, nbytes);
    }
    if (nbytes == 0) {
        freeElem(pHeap, pBlock, pElem);
        return nullptr;
    }
    if (oldUnits - units > 1u) {
        if (pElem->flags & RTXELEM_LAST) {
            pBlock->tailIndex = (uint16_t)(pBlock->tailIndex - (oldUnits - units));
            pElem->units = (uint16_t)units;
        } else {
            splitElem(pBlock, pElem, pElem->beginIndex, units);
        }
    }
    exposeElem(pElem, oldUnits, nbytes);
    return ptr;
}

RTX_MEM_NO_ASAN void* rtxMemHeapMarkSaved(RtxContext* pctxt, const void* ptr, OSBOOL saved) {
    if (pctxt == nullptr || pctxt->pMemHeap == nullptr || ptr == nullptr)
        return nullptr;
    RtxMemLink* pRaw = findRaw(pctxt->pMemHeap, ptr);
    if (pRaw != nullptr) {
        if (saved)
            pRaw->type |= RTXLINK_SAVED;
        else
            pRaw->type &= (uint8_t)~RTXLINK_SAVED;
        return pRaw->block;
    }
    RtxMemElem* pElem = elemOfPtr(ptr);
    RtxMemBlock* pBlock = blockOfLiveElem(pElem);
    if (pBlock == nullptr)
        return nullptr;
    bool isSaved = (pElem->flags & RTXELEM_SAVED) != 0;
    if (isSaved == (saved != 0))
        return nullptr;
    if (saved) {
        pElem->flags |= RTXELEM_SAVED;
        pBlock->savedCount++;
    } else {
        pElem->flags &= (uint8_t)~RTXELEM_SAVED;
        pBlock->savedCount--;
    }
    if (pBlock->savedCount > 0)
        pBlock->link->type |= RTXLINK_SAVED;
    else
        pBlock->link->type &= (uint8_t)~RTXLINK_SAVED;
    return pBlock;
}

namespace {

/* Is p the data of an element in use of the block (p within its data area)?
 * Only the chain of real headers can tell: bytes inside an element may
 * look like a header. The header before p gives the answer at once when
 * it cannot be a live element's; otherwise the chain is walked from both
 * ends at once, forwards from the first element and backwards from the
 * last one along prevDistance, so that the walk costs twice the shorter
 * way (recent allocations lie near the end). */
RTX_MEM_NO_ASAN bool isElemStart(RtxMemBlock* pBlock, const uint8_t* p) {
    uint8_t* pData = rtxMemBlockData(pBlock);
    if ((size_t)(p - pData) % RTXMEM_UNIT != 0)
        return false;
    uint32_t target = (uint32_t)((size_t)(p - pData) / RTXMEM_UNIT) - 1u;
    if (target >= pBlock->tailIndex)
        return false;
    RtxMemElem* pCand = rtxMemElemAt(pBlock, target);
    if ((pCand->flags & RTXELEM_FREE) || pCand->beginIndex != target)
        return false; /* free, or a live header would carry its own index */
    uint32_t front = 0, back = pBlock->lastElem - 1u;
    for (;;) {
        if (front == target || back == target)
            return true;
        if (front > target || back < target)
            return false;
        RtxMemElem* pFront = rtxMemElemAt(pBlock, front);
        if (pFront->flags & RTXELEM_LAST)
            return false;
        front = nextIndex(pFront, front);
        uint32_t dist = rtxMemElemAt(pBlock, back)->prevDistance;
        if (dist == 0)
            return false;
        back -= dist;
    }
}

} // namespace

RTX_MEM_NO_ASAN int rtxMemHeapCheckPtr(RtxContext* pctxt, const void* ptr) {
    if (pctxt == nullptr || pctxt->pMemHeap == nullptr || ptr == nullptr)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(ptr);
    for (RtxMemLink* pLink = pctxt->pMemHeap->firstLink; pLink != nullptr; pLink = pLink->next) {
        if (pLink->type & RTXLINK_RAW) {
            if (pLink->block == ptr)
                return 1;
            continue;
        }
        RtxMemBlock* pBlock = static_cast<RtxMemBlock*>(pLink->block);
        uint8_t* pData = rtxMemBlockData(pBlock);
        /* The data of an element of no units that closes the block lies
         * right at the end of the data area. */
        if (p <= pData || p > pData + (size_t)pBlock->capacity * RTXMEM_UNIT ||
            pBlock->lastElem == 0)
            continue;
        if (isElemStart(pBlock, p))
            return 1;
    }
    return 0;
}

RTX_MEM_NO_ASAN void rtxMemHeapInUse(RtxContext* pctxt, uint32_t* pCount, uint64_t* pBytes) {
    uint32_t count = 0;
    uint64_t bytes = 0;
    RtxMemHeap* pHeap = (pctxt != nullptr) ? pctxt->pMemHeap : nullptr;
    for (RtxMemLink* pLink = (pHeap != nullptr) ? pHeap->firstLink : nullptr; pLink != nullptr;
         pLink = pLink->next) {
        if (pLink->type & RTXLINK_RAW) {
            count++;
            bytes += (pLink->rawSize != UINT32_MAX) ? pLink->rawSize : 0;
            continue;
        }
        RtxMemBlock* pBlock = static_cast<RtxMemBlock*>(pLink->block);
        if (pBlock->lastElem == 0)
            continue;
        uint32_t index = 0;
        for (;;) {
            RtxMemElem* pElem = rtxMemElemAt(pBlock, index);
            if (!(pElem->flags & RTXELEM_FREE)) {
                count++;
                bytes += (uint64_t)pElem->units * RTXMEM_UNIT;
            }
            if (pElem->flags & RTXELEM_LAST)
                break;
            index = nextIndex(pElem, index);
        }
    }
    if (pCount != nullptr)
        *pCount = count;
    if (pBytes != nullptr)
        *pBytes = bytes;
}

RTX_MEM_NO_ASAN void rtxMemHeapFreeAll(RtxContext* pctxt) {
    if (pctxt == nullptr || pctxt->pMemHeap == nullptr)
        return;
    RtxMemHeap* pHeap = pctxt->pMemHeap;
    clearRoomBounds(pHeap);
    /* Oldest first: the system allocator then merges the blocks into its
     * free top once, at the end, instead of giving memory back block by
     * block. */
    RtxMemLink* pLink = pHeap->firstLink;
    while (pLink != nullptr && pLink->next != nullptr)
        pLink = pLink->next;
    while (pLink != nullptr) {
        RtxMemLink* pPrev = pLink->prev;
        if (!(pLink->type & RTXLINK_SAVED)) {
            if (pLink->type & RTXLINK_ELEMENTS)
                dropElementBlock(pHeap, pLink);
            unlinkOnly(pHeap, pLink);
            freeLinkMemory(pLink, TRUE);
        }
        pLink = pPrev;
    }
    rebuildRawChain(pHeap);
}

RTX_MEM_NO_ASAN void rtxMemHeapReset(RtxContext* pctxt) {
    if (pctxt == nullptr || pctxt->pMemHeap == nullptr)
        return;
    RtxMemHeap* pHeap = pctxt->pMemHeap;
    clearRoomBounds(pHeap);
    RtxMemLink* pLink = pHeap->firstLink;
    while (pLink != nullptr) {
        RtxMemLink* pNext = pLink->next;
        if (!(pLink->type & RTXLINK_SAVED)) {
            if (pLink->type & RTXLINK_ELEMENTS) {
                keepEmptyBlock(pHeap, static_cast<RtxMemBlock*>(pLink->block));
            } else {
                unlinkOnly(pHeap, pLink);
                freeLinkMemory(pLink, TRUE);
            }
        }
        pLink = pNext;
    }
    rebuildRawChain(pHeap);
}

void rtxMemHeapAddRef(RtxContext* pctxt) {
    if (pctxt != nullptr && pctxt->pMemHeap != nullptr)
        pctxt->pMemHeap->refCount++;
}

RTX_MEM_NO_ASAN void rtxMemHeapRelease(RtxContext* pctxt) {
    if (pctxt == nullptr || pctxt->pMemHeap == nullptr)
        return;
    RtxMemHeap* pHeap = pctxt->pMemHeap;
    if (pHeap->refCount > 0 && --pHeap->refCount > 0)
        return;
    rtxMemHeapFreeAll(pctxt);
    /* Saved blocks go too, except the memory of saved raw blocks, which from
     * now on belongs to whoever holds it. */
    RtxMemLink* pLink = pHeap->firstLink;
    while (pLink != nullptr) {
        RtxMemLink* pNext = pLink->next;
        freeLinkMemory(pLink, FALSE);
        pLink = pNext;
    }
    pHeap->firstLink = nullptr;
    pHeap->usedUnits = pHeap->usedBlocks = pHeap->keptUnits = pHeap->keptBlocks = 0;
    if ((pHeap->flags & RTXHEAP_OWN_RECORD) && !cacheHeapRecord(pHeap))
        g_free_func(pHeap);
    pctxt->pMemHeap = nullptr;
}

uint32_t rtxMemHeapGetDefBlkSize(RtxContext* pctxt) {
    if (pctxt == nullptr || pctxt->pMemHeap == nullptr)
        return g_defBlkSize;
    return pctxt->pMemHeap->blockSize;
}

void rtxMemSetDefBlkSize(uint32_t blkSize) {
    g_defBlkSize = blkSize;
}

uint32_t rtxMemGetDefBlkSize(void) {
    return g_defBlkSize;
}

void rtxMemSetAllocFuncs(RtxMallocFunc malloc_func, RtxReallocFunc realloc_func,
                         RtxFreeFunc free_func) {
    /* Without a way to obtain or return memory the heap could not work at
     * all: a missing one means the standard library's. */
    g_malloc_func = (malloc_func != nullptr) ? malloc_func : malloc;
    g_realloc_func = realloc_func;
    g_free_func = (free_func != nullptr) ? free_func : free;
}

OSBOOL rtxMemIsZero(const void* pmem, size_t memsiz) {
    const uint8_t* p = static_cast<const uint8_t*>(pmem);
    for (size_t i = 0; i < memsiz; i++) {
        if (p[i] != 0)
            return FALSE;
    }
    return TRUE;
}
