/* rtxDList.cpp - doubly linked list of untyped items, its text join and the
 * segmented list buffer.
 *
 * Linking is kept apart from allocating: the ...Node operations link a
 * caller's node and cannot fail; the others allocate a node from the context
 * heap first and return null (recording nothing) when memory is lacking.
 * Lists grow at the tail (error list, element-name stack); insertion at the
 * front serves the pattern cache. Nothing here checks that a node belongs
 * to the list it is given: that is the caller's contract. */
#include "rtxDList.h"

#include <cstring>

#include "rtxContext.h"
#include "rtxMemory.h"

#define RTX_THIS_MODULE "rtxDList"

/* Largest byte count one heap allocation can take. */
static const size_t kMaxAllocBytes = UINT32_MAX;

// Only the header is cleared, and no node is freed. Nodes still linked stay allocated in the heap,
// so callers free them first; rtxDListFreeNodes and rtxDListFreeAll call this as their last step.
void rtxDListInit(RtxDList* pList) {
    if (pList != nullptr) {
        pList->count = 0;
        pList->head = nullptr;
        pList->tail = nullptr;
    }
}

/* Allocates a node carrying pData; null when memory is lacking. */
static RtxDListNode* newNode(RtxContext* pctxt, void* pData) {
    // All links start null, and the linking helpers below set them. A null result reaches
    // rtxDListAppendNode and rtxDListInsertNode as a null node, which they return unchanged.
    RtxDListNode* node = (RtxDListNode*)rtxMemHeapAlloc(pctxt, sizeof(RtxDListNode));
    if (node != nullptr) {
        node->data = pData;
        node->next = nullptr;
        node->prev = nullptr;
    }
    return node;
}

// Head and tail are either both null or both set. On an empty list the new head also becomes the
// tail, which keeps that rule.
static void linkFront(RtxDList* pList, RtxDListNode* node) {
    node->prev = nullptr;
    node->next = pList->head;
    if (pList->head != nullptr)
        pList->head->prev = node;
    else
        pList->tail = node;
    pList->head = node;
    pList->count++;
}

/* Links node between prev and prev->next; prev is not the tail. */
static void linkAfter(RtxDList* pList, RtxDListNode* prev, RtxDListNode* node) {
    // prev->next must be non-null, because callers send the tail case to rtxDListAppendNode
    // instead. The new node's links are written from prev->next before prev->next is overwritten.
    node->prev = prev;
    node->next = prev->next;
    prev->next->prev = node;
    prev->next = node;
    pList->count++;
}

// The node's old links are overwritten, so it must not be linked in any list at this point.
RtxDListNode* rtxDListAppendNode(RtxDList* pList, RtxDListNode* pNode) {
    if (pNode == nullptr)
        return nullptr;
    pNode->next = nullptr;
    pNode->prev = pList->tail;
    if (pList->tail != nullptr)
        pList->tail->next = pNode;
    // Head is null only on an empty list, and tail was null there too. The node is then both ends.
    if (pList->head == nullptr)
        pList->head = pNode;
    pList->tail = pNode;
    pList->count++;
    return pNode;
}

RtxDListNode* rtxDListAppend(RtxContext* pctxt, RtxDList* pList, void* pData) {
    return rtxDListAppendNode(pList, newNode(pctxt, pData));
}

RtxDListNode* rtxDListInsertNode(RtxDList* pList, uint32_t idx, RtxDListNode* pNode) {
    if (pNode == nullptr)
        return nullptr;
    // Index 0 goes to the front, and any index from count upward appends. An index equal to count
    // is an ordinary append.
    if (idx == 0) {
        linkFront(pList, pNode);
    } else if (idx >= pList->count) {
        /* An index above count is outside the contract; appending keeps the
         * list sound. */
        rtxDListAppendNode(pList, pNode);
    } else {
        // The loop walks to the node at idx-1. Example: with count 3 and idx 2, prev starts at
        // index 0 and moves to index 1, so the new node lands at index 2.
        RtxDListNode* prev = pList->head;
        for (uint32_t i = 1; i < idx; i++)
            prev = prev->next;
        linkAfter(pList, prev, pNode);
    }
    return pNode;
}

RtxDListNode* rtxDListInsert(RtxContext* pctxt, RtxDList* pList, uint32_t idx, void* pData) {
    // The node is allocated before the list is touched. A failed allocation therefore leaves the
    // list as it was.
    RtxDListNode* node = newNode(pctxt, pData);
    if (node == nullptr)
        return nullptr;
    if (idx > pList->count)
        return rtxDListAppendNode(pList, node);
    return rtxDListInsertNode(pList, idx, node);
}

RtxDListNode* rtxDListInsertBefore(RtxContext* pctxt, RtxDList* pList, RtxDListNode* node,
                                   void* pData) {
    RtxDListNode* pNew = newNode(pctxt, pData);
    if (pNew == nullptr)
        return nullptr;
    // A node with no predecessor is at the front. Otherwise the node's predecessor cannot be the
    // tail, which is what linkAfter needs.
    if (node == nullptr)
        rtxDListAppendNode(pList, pNew);
    else if (node == pList->head || node->prev == nullptr)
        linkFront(pList, pNew);
    else
        linkAfter(pList, node->prev, pNew);
    return pNew;
}

RtxDListNode* rtxDListInsertAfter(RtxContext* pctxt, RtxDList* pList, RtxDListNode* node,
                                  void* pData) {
    RtxDListNode* pNew = newNode(pctxt, pData);
    if (pNew == nullptr)
        return nullptr;
    // The tail case appends, because linkAfter needs a successor behind the given node.
    if (node == nullptr)
        linkFront(pList, pNew);
    else if (node == pList->tail || node->next == nullptr)
        rtxDListAppendNode(pList, pNew);
    else
        linkAfter(pList, node, pNew);
    return pNew;
}

RtxDListNode* rtxDListFindByIndex(const RtxDList* pList, uint32_t idx) {
    // The index is checked against count first, so the walk takes idx steps at most.
    if (pList == nullptr || idx >= pList->count)
        return nullptr;
    RtxDListNode* node = pList->head;
    for (uint32_t i = 0; i < idx && node != nullptr; i++)
        node = node->next;
    return node;
}

int rtxDListFindIndexByData(const RtxDList* pList, void* pData) {
    if (pList == nullptr)
        return -1;
    RtxDListNode* node = pList->head;
    // The walk stops at count or at a null link, whichever comes first. Data pointers are
    // compared, not contents.
    for (uint32_t i = 0; i < pList->count && node != nullptr; i++, node = node->next) {
        if (node->data == pData)
            return (int)i;
    }
    return -1;
}

RtxDListNode* rtxDListFindByData(const RtxDList* pList, void* pData) {
    // This walks the list twice: once to find the index, and again to reach the node.
    int idx = rtxDListFindIndexByData(pList, pData);
    return (idx < 0) ? nullptr : rtxDListFindByIndex(pList, (uint32_t)idx);
}

void rtxDListRemove(RtxDList* pList, RtxDListNode* node) {
    if (node == nullptr)
        return;
    // The node's own next and prev are left as they were. Head and tail move only when the node is
    // at an end. The count is kept from going below zero.
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        pList->tail = node->prev;
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        pList->head = node->next;
    if (pList->count > 0)
        pList->count--;
}

void rtxDListFreeNode(RtxContext* pctxt, RtxDList* pList, RtxDListNode* node) {
    if (node == nullptr)
        return;
    // The node is unlinked before it is freed, so the list never points at freed memory.
    rtxDListRemove(pList, node);
    rtxMemHeapFreePtr(pctxt, node);
}

void rtxDListFreeNodes(RtxContext* pctxt, RtxDList* pList) {
    RtxDListNode* node = pList->head;
    while (node != nullptr) {
        // next is read before its node is freed.
        RtxDListNode* next = node->next;
        rtxMemHeapFreePtr(pctxt, node);
        node = next;
    }
    rtxDListInit(pList);
}

void rtxDListFreeAll(RtxContext* pctxt, RtxDList* pList) {
    RtxDListNode* node = pList->head;
    while (node != nullptr) {
        RtxDListNode* next = node->next;
        /* Data right behind its node shares the node's allocation. */
        if (node->data != nullptr &&
            node->data != (void*)((char*)node + RTX_DLIST_NODE_DATA_OFFSET))
            rtxMemHeapFreePtr(pctxt, node->data);
        rtxMemHeapFreePtr(pctxt, node);
        node = next;
    }
    rtxDListInit(pList);
}

int rtxDListToArray(RtxContext* pctxt, RtxDList* pList, void** ppArray, uint32_t* pElemCount,
                    size_t elemSize) {
    if (pList == nullptr || ppArray == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    uint32_t count = pList->count;
    // A null pElemCount means capacity 0, so a new array is allocated whenever count > 0. Example:
    // with capacity 4, count 3 and a non-null array, the caller's array is reused and *pElemCount
    // stays 4. With count 5, a new array replaces *ppArray and *pElemCount becomes 5.
    uint32_t capacity = (pElemCount != nullptr) ? *pElemCount : 0;
    if (capacity < count || (*ppArray == nullptr && count > 0)) {
        // count × elemSize must fit in 32 bits. Example: with elemSize 8, any count above
        // 536870911 is refused. An elemSize of 0 skips the check.
        if (elemSize != 0 && count > kMaxAllocBytes / elemSize)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        void* array = rtxMemHeapAlloc(pctxt, (uint32_t)(count * elemSize));
        if (array == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        *ppArray = array;
        if (pElemCount != nullptr)
            *pElemCount = count;
    }
    char* dest = (char*)*ppArray;
    RtxDListNode* node = pList->head;
    for (uint32_t i = 0; i < count && node != nullptr; i++, node = node->next) {
        // A node with null data leaves a zero-filled slot.
        if (node->data != nullptr)
            memcpy(dest + i * elemSize, node->data, elemSize);
        else
            memset(dest + i * elemSize, 0, elemSize);
    }
    return (int)count;
}

int rtxDListToUTF8Str(RtxContext* pctxt, RtxDList* pList, char** ppstr, char sep) {
    size_t total = 0;
    RtxDListNode* node;
    // Each node adds its length plus one byte for a separator or the final NUL. Example: "ab" and
    // "c" give 3 + 2 = 5 bytes, written as "ab,c" with a NUL when sep is ','. A node with null
    // data adds one byte only.
    for (node = pList->head; node != nullptr; node = node->next)
        total += (node->data != nullptr ? strlen((const char*)node->data) : 0) + 1;
    if (total == 0) {
        *ppstr = nullptr;
        return 0;
    }
    // A total above 32 bits is treated as lack of memory.
    char* text =
        (total <= kMaxAllocBytes) ? (char*)rtxMemHeapAlloc(pctxt, (uint32_t)total) : nullptr;
    if (text == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    size_t pos = 0;
    for (node = pList->head; node != nullptr; node = node->next) {
        if (node->data != nullptr) {
            size_t len = strlen((const char*)node->data);
            memcpy(text + pos, node->data, len);
            pos += len;
        }
        // Every item except the last gets the separator, and the last gets the NUL. This writes
        // exactly total bytes.
        text[pos++] = (node->next != nullptr) ? sep : '\0';
    }
    *ppstr = text;
    return 0;
}

int rtxDListAppendArray(RtxContext* pctxt, RtxDList* pList, void* pArray, uint32_t numElements,
                        size_t elemSize) {
    if (pArray == nullptr && numElements > 0)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    for (uint32_t i = 0; i < numElements; i++) {
        // Each node points into the caller's array, which must stay alive as long as the list
        // does.
        if (rtxDListAppend(pctxt, pList, (char*)pArray + i * elemSize) == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    }
    return 0;
}

int rtxDListAppendArrayCopy(RtxContext* pctxt, RtxDList* pList, const void* pArray,
                            uint32_t numElements, size_t elemSize) {
    if (pArray == nullptr && numElements > 0)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (elemSize > kMaxAllocBytes)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    for (uint32_t i = 0; i < numElements; i++) {
        void* copy = rtxMemHeapAlloc(pctxt, (uint32_t)elemSize);
        if (copy == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        memcpy(copy, (const char*)pArray + i * elemSize, elemSize);
        // When the node cannot be allocated, the copy is freed so it is not left behind. Items
        // appended earlier stay in the list.
        if (rtxDListAppend(pctxt, pList, copy) == nullptr) {
            rtxMemHeapFreePtr(pctxt, copy);
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        }
    }
    return 0;
}

/* The list buffer. While collecting, *dataRef is the current segment, which
 * is never in `segments` at the same time: a segment handed to the list is
 * taken out of *dataRef first, so a failure can free everything once. */

void rtxDListBufInit(RtxDListBuf* pBuf, uint32_t segSize, void** ppdata, size_t elemSize) {
    if (pBuf == nullptr)
        return;
    // segCapacity 0 marks that no segment exists yet. rtxDListBufExpand and rtxDListBufToArray
    // test for that.
    pBuf->segCount = 0;
    pBuf->segCapacity = 0;
    pBuf->total = 0;
    pBuf->firstSegSize = segSize;
    pBuf->elemSize = (uint32_t)elemSize;
    rtxDListInit(&pBuf->segments);
    pBuf->dataRef = ppdata;
    if (ppdata != nullptr)
        *ppdata = nullptr;
}

/* Frees the buffer after a failed step and records -10 as a new error. */
static int listBufFail(RtxContext* pctxt, RtxDListBuf* pBuf) {
    rtxDListBufFreeAll(pctxt, pBuf);
    return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
}

int rtxDListBufExpand(RtxContext* pctxt, RtxDListBuf* pBuf) {
    if (pBuf == nullptr || pBuf->dataRef == nullptr || pBuf->firstSegSize == 0 ||
        pBuf->elemSize == 0)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    // The first call only allocates firstSegSize items. Each later call stores the full segment
    // and doubles the capacity. Example: with firstSegSize 4, capacities go 4, 8, 16; after the
    // third call the stored segments hold 4 and 8 items, and the current one holds 16.
    if (pBuf->segCapacity == 0) {
        pBuf->segCapacity = pBuf->firstSegSize;
    } else {
        if (pBuf->segCapacity > UINT32_MAX / 2)
            return listBufFail(pctxt, pBuf);
        pBuf->segCapacity *= 2;
        if (rtxDListAppend(pctxt, &pBuf->segments, *pBuf->dataRef) == nullptr)
            return listBufFail(pctxt, pBuf);
        *pBuf->dataRef = nullptr;
    }
    // The product is taken in 64 bits, so a capacity × elemSize above 32 bits fails instead of
    // wrapping.
    uint64_t nbytes = (uint64_t)pBuf->segCapacity * pBuf->elemSize;
    void* seg = (nbytes <= kMaxAllocBytes) ? rtxMemHeapAlloc(pctxt, (uint32_t)nbytes) : nullptr;
    if (seg == nullptr)
        return listBufFail(pctxt, pBuf);
    *pBuf->dataRef = seg;
    // segCount counts items in the new current segment only, while total keeps the running count.
    pBuf->segCount = 0;
    return 0;
}

int rtxDListBufToArray(RtxContext* pctxt, RtxDListBuf* pBuf) {
    if (pBuf == nullptr || pBuf->dataRef == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    // Nothing was collected, so *dataRef stays null.
    if (pBuf->segCapacity == 0)
        return 0; /* nothing collected */
    const size_t elemSize = pBuf->elemSize;
    if (pBuf->segments.count == 0) {
        // A lone segment is resized to its full capacity, not to total.
        void* seg =
            rtxMemHeapRealloc(pctxt, *pBuf->dataRef, (uint32_t)(pBuf->segCapacity * elemSize));
        if (seg == nullptr)
            return listBufFail(pctxt, pBuf);
        *pBuf->dataRef = seg;
        return 0;
    }
    // The current segment goes to the list, so every segment is stored in order and *dataRef can
    // take the joined array.
    if (rtxDListAppend(pctxt, &pBuf->segments, *pBuf->dataRef) == nullptr)
        return listBufFail(pctxt, pBuf);
    *pBuf->dataRef = nullptr;

    uint64_t nbytes = (uint64_t)pBuf->total * elemSize;
    char* array =
        (nbytes <= kMaxAllocBytes) ? (char*)rtxMemHeapAlloc(pctxt, (uint32_t)nbytes) : nullptr;
    if (array == nullptr)
        return listBufFail(pctxt, pBuf);

    uint64_t copied = 0;
    // Segment k holds firstSegSize × 2^k items, and only the last one can be partly filled.
    // Example: with firstSegSize 4 and total 10, the copy takes 4 items, then 6 of the second
    // segment's 8.
    uint64_t segCap = pBuf->firstSegSize;
    for (RtxDListNode* node = pBuf->segments.head; node != nullptr && copied < pBuf->total;
         node = node->next, segCap *= 2) {
        uint64_t n = pBuf->total - copied;
        if (n > segCap)
            n = segCap;
        memcpy(array + copied * elemSize, node->data, (size_t)(n * elemSize));
        copied += n;
    }
    /* A total beyond what the segments hold leaves zeros, not stale bytes. */
    if (copied < pBuf->total)
        memset(array + copied * elemSize, 0, (size_t)((pBuf->total - copied) * elemSize));
    // The segments are separate allocations, so rtxDListFreeAll frees each node and its segment.
    rtxDListFreeAll(pctxt, &pBuf->segments);
    *pBuf->dataRef = array;
    return 0;
}

void rtxDListBufFreeAll(RtxContext* pctxt, RtxDListBuf* pBuf) {
    if (pBuf == nullptr)
        return;
    if (pBuf->dataRef != nullptr) {
        // The current segment is freed only when rtxMemHeapCheckPtr accepts it as a pointer of the
        // context heap.
        if (*pBuf->dataRef != nullptr && rtxMemHeapCheckPtr(pctxt, *pBuf->dataRef))
            rtxMemHeapFreePtr(pctxt, *pBuf->dataRef);
        *pBuf->dataRef = nullptr;
    }
    rtxDListFreeAll(pctxt, &pBuf->segments);
    pBuf->total = 0;
}
