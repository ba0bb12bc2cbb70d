/* rtXmlpUtil.cpp - private helpers of the pull-parser interface (see the
 * header). */
#include "rtXmlpUtil.h"

#include "rtXmlpMatch.h"
#include "rtxError.h"
#include "rtxMemory.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#define RTX_THIS_MODULE "rtXmlpUtil"

// Both the XML info and its reader are asserted present, so callers use the returned reader
// without a null test.
RtXmlReader* rtXmlpReaderOf(RtxContext* pctxt) {
    RTX_ASSERT(0 != pctxt->pXMLInfo);
    RtXmlReader* pXmlReader = rtXmlGetCtxtAppInfo(pctxt)->pXmlReader;
    RTX_ASSERT(0 != pXmlReader);
    return pXmlReader;
}

// Once RTXMLP_MAX_ERRORS errors are on the stack, a new one is not recorded: the parameters
// already added for it are freed and the status is passed back unchanged, which keeps the error
// stack bounded on bad input.
int rtXmlpErrSetNewData(RtxContext* pctxt, int status, const char* module, int line) {
    if (rtxErrGetErrorCnt(pctxt) >= RTXMLP_MAX_ERRORS) {
        rtxErrFreeNodeParms(pctxt, &pctxt->errInfo);
        return status;
    }
    return rtxErrSetNewData(pctxt, status, module, line);
}

// Returns 0 with the name of a start tag one level below `level`, XML_OK_EOB when the element at
// `level` has ended, or a recorded error for any other tag; -1 stands for the reader's consumed
// level.
int rtXmlpNextChildTag(RtxContext* pctxt, RtXmlReader* pReader, int32_t level, RtXmlStrFrag* pName,
                       int16_t* pNsIndex, const char* module) {
    if (level == -1)
        level = pReader->mConsumedLevel;
    // A consumed level below `level` means the element at `level` is already closed, so it has no
    // more children.
    if (pReader->mConsumedLevel < level)
        return XML_OK_EOB;
    RtXmlReaderEvent event = rtXmlRdGetLastEvent(pReader);
    if (event.kind == XMLRD_END_ELEMENT && event.level == level)
        return XML_OK_EOB;
    // A start tag that is already the last event is used as it is, so a tag an earlier caller
    // stopped on is not skipped over.
    if (event.kind != XMLRD_START_ELEMENT) {
        int stat =
            rtXmlRdNextEvent(pReader, XMLRD_START_ELEMENT | XMLRD_END_ELEMENT, level, &event);
        if (stat < 0)
            return rtxErrSetData(pctxt, stat, module, __LINE__);
        if (event.kind == XMLRD_END_ELEMENT && event.level == level)
            return XML_OK_EOB;
    }
    int stat = rtXmlRdGetTagName(pReader, pName, pNsIndex);
    if (stat < 0)
        return rtxErrSetData(pctxt, stat, module, __LINE__);
    /* Only a start tag one level down is a child; anything else is a tag
     * out of place (an unclosed child, or a closed parent). */
    if (event.kind != XMLRD_START_ELEMENT || event.level != level + 1) {
        // The tag name is added as a parameter before the error is recorded, so that it appears in
        // the error entry.
        rtxErrAddStrnParm(pctxt, pName->value, (int)pName->length);
        return rtXmlpErrSetNewData(
            pctxt, (event.kind == XMLRD_START_ELEMENT) ? XML_E_UNEXPSTARTTAG : XML_E_UNEXPENDTAG,
            module, __LINE__);
    }
    return 0;
}

// An empty value counts as a format error (subject to the error cap), any other negative status is
// recorded as it is, and every other status becomes 0.
int rtXmlpValueStatus(RtxContext* pctxt, int stat, const char* module, int line) {
    if (stat == RTXMLP_EMPTY_VALUE)
        return rtXmlpErrSetNewData(pctxt, RTERR_INVFORMAT, module, line);
    if (stat < 0)
        return rtxErrSetData(pctxt, stat, module, line);
    return 0;
}

/* ---- the element path ---- */

void rtXmlpPushElemName(RtxContext* pctxt, RtXmlReader* pReader, const char* name) {
    // Nodes left on the reader's spare list by rtXmlpPopElemName are reused before the heap is
    // asked; if allocation fails, the name is simply not pushed.
    RtxDListNode* node = pReader->mpSpareNameNodes;
    if (node != nullptr)
        pReader->mpSpareNameNodes = node->next;
    else
        node = (RtxDListNode*)rtxMemHeapAlloc(pctxt, (uint32_t)sizeof(RtxDListNode));
    if (node == nullptr)
        return;
    node->data = (void*)name;
    rtxDListAppendNode(&pctxt->elemNameStack, node);
}

void rtXmlpPopElemName(RtxContext* pctxt, RtXmlReader* pReader) {
    RtxDListNode* node = pctxt->elemNameStack.tail;
    if (node == nullptr)
        return;
    rtxDListRemove(&pctxt->elemNameStack, node);
    if (node->data == (char*)node + RTX_DLIST_NODE_DATA_OFFSET) {
        /* A node that carries its own copy of the name (any-name lookups)
         * is of another size: freed, not kept. */
        rtxMemHeapFreePtr(pctxt, node);
        return;
    }
    // A plain node goes onto the reader's spare list, linked through next, instead of back to the
    // heap.
    node->next = pReader->mpSpareNameNodes;
    pReader->mpSpareNameNodes = node;
}

/* ---- text buffer ---- */

void rtXmlpTextBufInit(RtXmlpTextBuf* pBuf, RtxContext* pctxt, OSBOOL exact) {
    pBuf->pctxt = pctxt;
    pBuf->data = nullptr;
    pBuf->len = 0;
    pBuf->cap = 0;
    pBuf->exact = exact;
    pBuf->local = FALSE;
}

// The buffer starts on caller-owned storage: `local` makes Reserve copy out of it to the heap
// rather than reallocate it, and makes Free leave it alone.
void rtXmlpTextBufInitLocal(RtXmlpTextBuf* pBuf, RtxContext* pctxt, uint8_t* local, uint32_t cap) {
    rtXmlpTextBufInit(pBuf, pctxt, FALSE);
    pBuf->data = local;
    pBuf->cap = cap;
    pBuf->local = TRUE;
}

// The first allocation is need plus one, for the NUL. After that, exact buffers grow to need, and
// others double or grow to need, whichever is larger: with cap 10, len 9 and n 5, need is 14 and
// the new cap is 20.
int rtXmlpTextBufReserve(RtXmlpTextBuf* pBuf, uint32_t n) {
    uint64_t need = (uint64_t)pBuf->len + n;
    if (need <= pBuf->cap)
        return 0;
    uint64_t cap = need;
    if (pBuf->cap == 0) {
        cap = need + 1; /* a text that comes in one piece fits with its NUL */
    } else if (!pBuf->exact) {
        cap = (uint64_t)pBuf->cap * 2;
        if (cap < need)
            cap = need;
    }
    // Keeping the capacity below UINT32_MAX - 8 makes the uint32_t cast exact; anything larger
    // fails as RTERR_NOMEM.
    if (cap > UINT32_MAX - 8)
        return RTERR_NOMEM;
    uint8_t* data = (pBuf->data == nullptr || pBuf->local)
                        ? (uint8_t*)rtxMemHeapAlloc(pBuf->pctxt, (uint32_t)cap)
                        : (uint8_t*)rtxMemHeapRealloc(pBuf->pctxt, pBuf->data, (uint32_t)cap);
    if (data == nullptr)
        return RTERR_NOMEM;
    // Local storage is never reallocated; its len bytes are copied into the new heap block.
    if (pBuf->local) {
        memcpy(data, pBuf->data, pBuf->len);
        pBuf->local = FALSE;
    }
    pBuf->data = data;
    pBuf->cap = (uint32_t)cap;
    return 0;
}

int rtXmlpTextBufAppend(RtXmlpTextBuf* pBuf, const void* p, uint32_t n) {
    if (n == 0)
        return 0;
    int stat = rtXmlpTextBufReserve(pBuf, n);
    if (stat != 0)
        return stat;
    memcpy(pBuf->data + pBuf->len, p, n);
    pBuf->len += n;
    return 0;
}

// Returns a NUL-terminated heap string and leaves the buffer empty. The block is resized only when
// cap is not exactly len + 1; a buffer with no data gets a one-byte empty string.
char* rtXmlpTextBufTake(RtXmlpTextBuf* pBuf) {
    uint8_t* data = pBuf->data;
    if (data == nullptr || pBuf->cap != pBuf->len + 1) {
        data = (data == nullptr) ? (uint8_t*)rtxMemHeapAlloc(pBuf->pctxt, pBuf->len + 1)
                                 : (uint8_t*)rtxMemHeapRealloc(pBuf->pctxt, data, pBuf->len + 1);
        if (data == nullptr)
            return nullptr;
    }
    data[pBuf->len] = '\0';
    pBuf->data = nullptr;
    pBuf->len = pBuf->cap = 0;
    return (char*)data;
}

// The NUL is written past len without being counted, so a later append overwrites it, and the
// pointer holds only until the buffer next grows.
const char* rtXmlpTextBufCStr(RtXmlpTextBuf* pBuf) {
    if (rtXmlpTextBufReserve(pBuf, 1) != 0)
        return nullptr;
    pBuf->data[pBuf->len] = '\0';
    return (const char*)pBuf->data;
}

// Ownership of the bytes passes to pvalue, shrunk to len where the reallocation succeeds. An empty
// buffer or a null pvalue just frees the buffer and leaves pvalue untouched.
void rtXmlpTextBufTakeOctets(RtXmlpTextBuf* pBuf, RtxOctets* pvalue) {
    uint8_t* data = pBuf->data;
    uint32_t n = pBuf->len;
    if (pvalue == nullptr || n == 0) {
        rtXmlpTextBufFree(pBuf);
        return;
    }
    if (pBuf->cap != n) {
        uint8_t* fitted = (uint8_t*)rtxMemHeapRealloc(pBuf->pctxt, data, n);
        if (fitted != nullptr)
            data = fitted;
    }
    pvalue->numocts = n;
    pvalue->data = data;
    pBuf->data = nullptr;
    pBuf->len = pBuf->cap = 0;
}

void rtXmlpTextBufFree(RtXmlpTextBuf* pBuf) {
    if (pBuf->data != nullptr && !pBuf->local)
        rtxMemHeapFreePtr(pBuf->pctxt, pBuf->data);
    pBuf->data = nullptr;
    pBuf->len = pBuf->cap = 0;
}

/* ---- reading a value ---- */

/* Whether the selected attribute value reads as its raw bytes in one chunk:
 * no reference and no white space that the active mode would turn into a
 * space or collapse (control bytes other than those are refused by the
 * reader's check of the input, so any byte below 0x20 takes the general
 * path too). */
static bool attrValueIsPlain(const RtXmlReader* pReader) {
    // Only an attribute value (mDataMode 1) read outside raw and list modes can skip the cursor.
    if (pReader->mDataMode != 1 || pReader->mRawMode || pReader->mListMode)
        return false;
    // Under collapse, a space can also change the value, so the threshold moves up to 0x21 to send
    // spaces down the general path as well.
    uint8_t lowest = (pReader->mWhiteSpaceMode == XMLRD_WS_COLLAPSE) ? 0x21 : 0x20;
    return !rtXmlRdHasByteBelowOr(pReader->mpData, pReader->mDataLen, lowest, '&', '&');
}

// Hands the value to func chunk by chunk (a null func just consumes it). Returns
// RTXMLP_EMPTY_VALUE for an empty value, and records a negative status from func or the reader.
int rtXmlpReadValue(RtxContext* pctxt, RtXmlpChunkFunc func, void* state, OSBOOL* pCData) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    if (pCData != nullptr)
        *pCData = FALSE;
    if (attrValueIsPlain(pReader)) {
        /* The value is its one chunk: hand it over as the cursor would,
         * without cutting it byte by byte. */
        uint32_t len = pReader->mDataLen;
        if (len > 0 && func != nullptr) {
            int stat = func(state, pReader->mpData, len);
            if (stat < 0)
                return LOG_RTXMLPERRNEW(pctxt, stat);
        }
        // Clearing the attribute selection makes the next read take element content.
        pReader->mDataMode = 0;
        return (len == 0) ? RTXMLP_EMPTY_VALUE : 0;
    }
    RtXmlRdDataCtxt cursor;
    memset(&cursor, 0, sizeof(cursor));
    int len = rtXmlRdFirstData(pReader, &cursor);
    if (len < 0)
        return LOG_RTERR(pctxt, len);
    // On an empty value *pCData stays FALSE.
    if (len == 0)
        return RTXMLP_EMPTY_VALUE;
    while (len > 0) {
        if (func != nullptr) {
            int stat = func(state, cursor.pChunk, (uint32_t)len);
            if (stat < 0)
                return LOG_RTXMLPERRNEW(pctxt, stat);
        }
        len = rtXmlRdNextData(pReader, &cursor);
    }
    if (len < 0)
        return LOG_RTERR(pctxt, len);
    if (pCData != nullptr)
        *pCData = cursor.cdata;
    return 0;
}

// The C locale is built once, on the first call, and reused; parsing through it makes '.' the
// decimal point whatever the process locale is.
static locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}

// The end pointer is discarded, so text left after the number goes undetected here.
double rtXmlpStrToDouble(const char* text) {
    return strtod_l(text, nullptr, cLocale());
}

float rtXmlpStrToFloat(const char* text) {
    return strtof_l(text, nullptr, cLocale());
}
