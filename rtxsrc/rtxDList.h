/* rtxDList.h - doubly linked list of untyped items; nodes come from a
 * context heap. A list header is plain data embedded in its owner; an
 * all-zero header is a valid empty list. The list never owns its items:
 * whether an item goes with its node depends on the operation used. */
#ifndef RTXDLIST_H
#define RTXDLIST_H

#include "rtxCommonDefs.h"

struct RtxContext;

typedef struct RtxDListNode {
    void* data;
    struct RtxDListNode* next;
    struct RtxDListNode* prev;
} RtxDListNode;

typedef struct RtxDList {
    uint32_t count;
    RtxDListNode* head;
    RtxDListNode* tail;
} RtxDList;

/* Offset of an item that shares one heap allocation with its node (node
 * first, item right behind it), as error records and pattern-cache entries
 * do: freeing such a node frees its item. */
#define RTX_DLIST_NODE_DATA_OFFSET ((sizeof(RtxDListNode) + 7u) & ~(size_t)7u)

typedef struct RtxDListBuf {
    uint32_t segCount;
    uint32_t segCapacity;
    uint32_t total;
    uint32_t firstSegSize;
    uint32_t elemSize;
    RtxDList segments;
    void** dataRef;
} RtxDListBuf;

/* Makes the list empty without freeing anything (null is ignored). */
void rtxDListInit(RtxDList* pList);

/* Appends a new node carrying pData, allocated from the context heap. The
 * node, or null without memory (nothing recorded: the caller records -10). */
RtxDListNode* rtxDListAppend(struct RtxContext* pctxt, RtxDList* pList, void* pData);

/* Appends the caller's node (which keeps owning its memory). The node, or
 * null for a null node. */
RtxDListNode* rtxDListAppendNode(RtxDList* pList, RtxDListNode* pNode);

/* Inserts a new node so that it gets index idx; an index above count
 * appends. The node, or null without memory (nothing recorded). */
RtxDListNode* rtxDListInsert(struct RtxContext* pctxt, RtxDList* pList, uint32_t idx, void* pData);

/* Inserts the caller's node at index idx (0 to count; above appends). The
 * node, or null for a null node. */
RtxDListNode* rtxDListInsertNode(RtxDList* pList, uint32_t idx, RtxDListNode* pNode);

/* Inserts a new node before node (a null node appends) or after it (a null
 * node inserts in front); node must belong to the list. The new node, or
 * null without memory (nothing recorded). */
RtxDListNode* rtxDListInsertBefore(struct RtxContext* pctxt, RtxDList* pList, RtxDListNode* node,
                                   void* pData);
RtxDListNode* rtxDListInsertAfter(struct RtxContext* pctxt, RtxDList* pList, RtxDListNode* node,
                                  void* pData);

/* The node at index idx, or null when idx is not below count. */
RtxDListNode* rtxDListFindByIndex(const RtxDList* pList, uint32_t idx);

/* The first node whose data pointer is pData (pointers are compared, not
 * contents), or null; rtxDListFindIndexByData gives its index or -1. */
RtxDListNode* rtxDListFindByData(const RtxDList* pList, void* pData);
int rtxDListFindIndexByData(const RtxDList* pList, void* pData);

/* Unlinks the node without freeing it or its data (null is ignored). */
void rtxDListRemove(RtxDList* pList, RtxDListNode* node);

/* Unlinks the node and frees it, not its data (null is ignored). */
void rtxDListFreeNode(struct RtxContext* pctxt, RtxDList* pList, RtxDListNode* node);

/* Frees every node, not the data; the list becomes empty. */
void rtxDListFreeNodes(struct RtxContext* pctxt, RtxDList* pList);

/* Frees every node and its data (data sharing its node's allocation goes
 * with the node); the list becomes empty. */
void rtxDListFreeAll(struct RtxContext* pctxt, RtxDList* pList);

/* Copies elemSize bytes behind each node's data into *ppArray. With a
 * capacity (*pElemCount, may be null) below count, a new heap array of
 * count items replaces *ppArray and count goes to *pElemCount. Returns
 * count, -20 or -10 (recorded as a new error). */
int rtxDListToArray(struct RtxContext* pctxt, RtxDList* pList, void** ppArray, uint32_t* pElemCount,
                    size_t elemSize);

/* Joins the nodes' texts with sep into a new heap text (*ppstr; null for
 * an empty list). Returns 0 or -10 (recorded as a new error). */
int rtxDListToUTF8Str(struct RtxContext* pctxt, RtxDList* pList, char** ppstr, char sep);

/* Appends one node per array item: pointing into the caller's array, or
 * (Copy) at a heap copy of the item. Returns 0, -20 or -10 (recorded as a
 * new error; the nodes appended so far stay). */
int rtxDListAppendArray(struct RtxContext* pctxt, RtxDList* pList, void* pArray,
                        uint32_t numElements, size_t elemSize);
int rtxDListAppendArrayCopy(struct RtxContext* pctxt, RtxDList* pList, const void* pArray,
                            uint32_t numElements, size_t elemSize);

/* List buffer: collects items of elemSize bytes in heap segments whose
 * capacity doubles; the caller writes into *ppdata and counts segCount and
 * total. Init sets it up (null is ignored) and *ppdata to null. */
void rtxDListBufInit(RtxDListBuf* pBuf, uint32_t segSize, void** ppdata, size_t elemSize);

/* Stores the full segment and allocates the next one into the caller's
 * pointer. Returns 0, -20 or -10 (recorded as a new error; the whole buffer
 * is freed). */
int rtxDListBufExpand(struct RtxContext* pctxt, RtxDListBuf* pBuf);

/* Joins the segments into one heap array of total items in the caller's
 * pointer (a lone segment stays, resized to its capacity). Returns 0, -20
 * or -10 (recorded as a new error; the whole buffer is freed). */
int rtxDListBufToArray(struct RtxContext* pctxt, RtxDListBuf* pBuf);

/* Frees the current and the stored segments; the caller's pointer becomes
 * null. */
void rtxDListBufFreeAll(struct RtxContext* pctxt, RtxDListBuf* pBuf);

#endif
