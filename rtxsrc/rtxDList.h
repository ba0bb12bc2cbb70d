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

void rtxDListInit(RtxDList* pList);
RtxDListNode* rtxDListAppend(struct RtxContext* pctxt, RtxDList* pList, void* pData);
RtxDListNode* rtxDListAppendNode(RtxDList* pList, RtxDListNode* pNode);
RtxDListNode* rtxDListInsert(struct RtxContext* pctxt, RtxDList* pList, uint32_t idx, void* pData);
RtxDListNode* rtxDListInsertNode(RtxDList* pList, uint32_t idx, RtxDListNode* pNode);
RtxDListNode* rtxDListInsertBefore(struct RtxContext* pctxt, RtxDList* pList, RtxDListNode* node,
                                   void* pData);
RtxDListNode* rtxDListInsertAfter(struct RtxContext* pctxt, RtxDList* pList, RtxDListNode* node,
                                  void* pData);
RtxDListNode* rtxDListFindByIndex(const RtxDList* pList, uint32_t idx);
RtxDListNode* rtxDListFindByData(const RtxDList* pList, void* pData);
int rtxDListFindIndexByData(const RtxDList* pList, void* pData);
void rtxDListRemove(RtxDList* pList, RtxDListNode* node);
void rtxDListFreeNode(struct RtxContext* pctxt, RtxDList* pList, RtxDListNode* node);
void rtxDListFreeNodes(struct RtxContext* pctxt, RtxDList* pList);
void rtxDListFreeAll(struct RtxContext* pctxt, RtxDList* pList);
int rtxDListToArray(struct RtxContext* pctxt, RtxDList* pList, void** ppArray, uint32_t* pElemCount,
                    size_t elemSize);
int rtxDListToUTF8Str(struct RtxContext* pctxt, RtxDList* pList, char** ppstr, char sep);
int rtxDListAppendArray(struct RtxContext* pctxt, RtxDList* pList, void* pArray,
                        uint32_t numElements, size_t elemSize);
int rtxDListAppendArrayCopy(struct RtxContext* pctxt, RtxDList* pList, const void* pArray,
                            uint32_t numElements, size_t elemSize);
void rtxDListBufInit(RtxDListBuf* pBuf, uint32_t segSize, void** ppdata, size_t elemSize);
int rtxDListBufExpand(struct RtxContext* pctxt, RtxDListBuf* pBuf);
int rtxDListBufToArray(struct RtxContext* pctxt, RtxDListBuf* pBuf);
void rtxDListBufFreeAll(struct RtxContext* pctxt, RtxDListBuf* pBuf);

#endif
