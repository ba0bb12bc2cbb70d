/* rtXmlContext.cpp - the XML information of a context: creation, free and
 * reset callbacks, duplication, setters and getters, and installing an
 * encode buffer. */
#include "rtXmlContext.h"

#include "rtXmlNamespace.h"
#include "rtxUTF8.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlContext"

/* A heap buffer of the previous document is reused when it is at least the
 * requested size and at most this large (or four times the request), so
 * that repeated responses do not grow a new buffer each time while one huge
 * document does not pin its memory. */
#define RTXML_BUF_REUSE_MAX    (4u * 1024u * 1024u)
#define RTXML_BUF_REUSE_FACTOR 4u

// The status texts are registered and the writer state is set even when an earlier step failed.
// The first failing status is still the one returned.
int rtXmlInitContext(RtxContext* pctxt) {
    int stat = rtxInitContext(pctxt);
    if (stat == 0)
        stat = rtXmlInitCtxtAppInfo(pctxt);
    rtErrXmlInit();
    pctxt->state = XMLENC_INIT;
    return stat;
}

// Used both by initialization and by reset, so a reset record gets the same defaults as a new one.
// It also puts back freeFunc, which rtXmlFreeCtxtAppInfo sets to null.
static void initSettings(RtXmlCtxtAppInfo* pInfo) {
    pInfo->freeFunc = rtXmlFreeCtxtAppInfo;
    pInfo->resetFunc = rtXmlResetCtxtAppInfo;
    pInfo->encoding = 0;
    pInfo->indent = RTXML_DEF_INDENT;
    pInfo->indentChar = RTXML_DEF_INDENT_CHAR;
    pInfo->encodingStr = nullptr;
    pInfo->nsURITableSize = 0;
    pInfo->nsURITable = nullptr;
    pInfo->pXmlReader = nullptr;
}

// pXMLInfo is set before the null check, so a failed allocation leaves it null. Marking the record
// saved keeps it alive through heap resets. The memset gives every field not set below a zero or
// null start, and -1 in the digit facets means no facet is pending.
int rtXmlInitCtxtAppInfo(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo =
        (RtXmlCtxtAppInfo*)rtxMemHeapAlloc(pctxt, (uint32_t)sizeof(RtXmlCtxtAppInfo));
    pctxt->pXMLInfo = (RtxAppInfo*)pInfo;
    if (pInfo == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    rtxMemHeapMarkSaved(pctxt, pInfo, TRUE);
    memset(pInfo, 0, sizeof(*pInfo));
    initSettings(pInfo);
    pInfo->totalDigits = -1;
    pInfo->fractionDigits = -1;
    pInfo->bomKind = XMLBOM_NONE;
    rtxDListInit(&pInfo->namespaceList);
    rtxDListInit(&pInfo->encodedNSList);
    rtxMemBufInit(pctxt, &pInfo->memBuf, 1024);
    return 0;
}

int rtXmlSetEncBufPtr(RtxContext* pctxt, uint8_t* bufaddr, int size) {
    if (size < 0)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    RtxCtxtBuffer* pbuf = &pctxt->buffer;
    // A null buffer with size 0 means the default size. Any other size is taken as given.
    uint32_t want = (size == 0 && bufaddr == nullptr) ? RTXCTXT_DEF_BUFSIZE : (uint32_t)size;
    // Only a heap block of an initialized context counts as a previous buffer. A caller's buffer
    // is never reused or freed here.
    OSBOOL haveHeapBuf = pbuf->dynamic && pbuf->data != nullptr &&
                         pctxt->initCode == RTXCTXT_INIT_CODE &&
                         rtxMemHeapCheckPtr(pctxt, pbuf->data);

    // Example: with a previous heap buffer of 8 MiB and a request of 16384, 8 MiB is above 4 MiB
    // and a quarter of it (2 MiB) is above the request, so the buffer is freed and a new one is
    // made. With a request of 3 MiB, the same buffer is reused.
    if (bufaddr == nullptr && haveHeapBuf && pbuf->size >= want &&
        (pbuf->size <= RTXML_BUF_REUSE_MAX || pbuf->size / RTXML_BUF_REUSE_FACTOR <= want)) {
        /* Reuse the heap buffer of the previous document. */
        pbuf->byteIndex = 0;
        pbuf->bitOffset = 8;
    } else {
        if (haveHeapBuf) {
            rtxMemHeapFreePtr(pctxt, pbuf->data);
            // Clears the record so that no field still points at the freed block when the new
            // buffer is installed.
            memset(pbuf, 0, sizeof(*pbuf));
        }
        int stat = rtxInitContextBuffer(pctxt, bufaddr, want);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }
    // An empty document then reads as an empty C string.
    if (pbuf->size > 0)
        pbuf->data[0] = 0;
    rtxCtxtSetFlag(pctxt, RTXCTXT_BUFFER_MODE);
    pctxt->state = XMLENC_INIT;
    return 0;
}

/* Frees a pending text when it lies in the heap. */
static void freeText(RtxContext* pctxt, char** ppText) {
    // Only texts that lie in the context heap are freed; any other pointer is just dropped.
    if (*ppText != nullptr && rtxMemHeapCheckPtr(pctxt, *ppText))
        rtxMemHeapFreePtr(pctxt, *ppText);
    *ppText = nullptr;
}

int rtXmlFreeCtxtAppInfo(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    // freeFunc is set to null at the end of this block, so a second call skips the release and
    // only clears pXMLInfo.
    if (pInfo->freeFunc != nullptr) {
        /* memBuf frees through the context it is bound to. */
        rtxMemBufFree(&pInfo->memBuf);
        rtXmlNSRemoveAll(pctxt);
        rtXmlNSClearEncoded(pctxt);
        rtXmlNSFreePools(pctxt);
        freeText(pctxt, &pInfo->schemaLocation);
        freeText(pctxt, &pInfo->noNSSchemaLocation);
        freeText(pctxt, &pInfo->xsiType);
        pInfo->freeFunc = nullptr;
        pInfo->nsURITableSize = 0;
        pInfo->nsURITable = nullptr;
        rtxDListFreeNodes(pctxt, &pInfo->namespaceList);
        // The saved mark is removed so that the heap can take the record back. The record itself
        // is not freed here.
        rtxMemHeapMarkSaved(pctxt, pInfo, FALSE);
    }
    pctxt->pXMLInfo = nullptr;
    return 0;
}

int rtXmlResetCtxtAppInfo(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    // memBuf is emptied but kept, unlike the free callback, which releases it.
    rtxMemBufReset(&pInfo->memBuf);
    rtXmlNSRemoveAll(pctxt);
    rtXmlNSFreePools(pctxt);
    freeText(pctxt, &pInfo->schemaLocation);
    freeText(pctxt, &pInfo->noNSSchemaLocation);
    freeText(pctxt, &pInfo->xsiType);
    initSettings(pInfo);
    /* The heap reset that follows recycles the nodes (and the declarations
     * made by rtXmlNSAddNamespace): forget them rather than keep pointers
     * into reused memory. */
    rtxDListInit(&pInfo->namespaceList);
    rtxDListInit(&pInfo->encodedNSList);
    return 0;
}

void rtXmlSetCtxtAppInfo(RtxContext* pctxt, RtXmlCtxtAppInfo* pInfo) {
    // Releases what the old record holds first. The new record is installed as it is, with no
    // defaults applied.
    if (pctxt->pXMLInfo != nullptr)
        rtXmlFreeCtxtAppInfo(pctxt);
    pctxt->pXMLInfo = (RtxAppInfo*)pInfo;
}

RtXmlCtxtAppInfo* rtXmlCtxtAppInfoDup(RtxContext* psrc, RtxContext* pdest) {
    RtXmlCtxtAppInfo* pSrcInfo = rtXmlGetCtxtAppInfo(psrc);
    if (pSrcInfo == nullptr)
        return nullptr;
    // The zeroed allocation leaves scopes, written declarations, the reader and the reuse lists
    // empty in the copy.
    RtXmlCtxtAppInfo* pInfo =
        (RtXmlCtxtAppInfo*)rtxMemHeapAllocZ(pdest, (uint32_t)sizeof(RtXmlCtxtAppInfo));
    if (pInfo == nullptr)
        return nullptr;
    pInfo->freeFunc = pSrcInfo->freeFunc;
    pInfo->resetFunc = pSrcInfo->resetFunc;
    pInfo->encoding = pSrcInfo->encoding;
    pInfo->nsURITableSize = pSrcInfo->nsURITableSize;
    // The URI table and encodingStr are shared with the source, not duplicated.
    pInfo->nsURITable = pSrcInfo->nsURITable;
    pInfo->indent = pSrcInfo->indent;
    pInfo->indentChar = pSrcInfo->indentChar;
    pInfo->saxCharsSeen = pSrcInfo->saxCharsSeen;
    pInfo->extraWord1 = pSrcInfo->extraWord1;
    pInfo->totalDigits = pSrcInfo->totalDigits;
    pInfo->fractionDigits = pSrcInfo->fractionDigits;
    pInfo->encodingStr = pSrcInfo->encodingStr;
    pInfo->bomKind = pSrcInfo->bomKind;
    rtxMemBufInit(pdest, &pInfo->memBuf, 1024);

    OSBOOL ok = TRUE;
    const char* texts[3] = {pSrcInfo->schemaLocation, pSrcInfo->noNSSchemaLocation,
                            pSrcInfo->xsiType};
    char** copies[3] = {&pInfo->schemaLocation, &pInfo->noNSSchemaLocation, &pInfo->xsiType};
    // Stops at the first failed copy. Texts not reached stay null from the zeroed allocation.
    for (int i = 0; i < 3 && ok; i++) {
        if (texts[i] != nullptr) {
            *copies[i] = rtxUTF8Strdup(pdest, texts[i]);
            ok = (*copies[i] != nullptr);
        }
    }
    for (RtxDListNode* node = pSrcInfo->namespaceList.head; node != nullptr && ok;
         node = node->next) {
        const RtXmlNamespace* pNS = (const RtXmlNamespace*)node->data;
        ok = rtXmlNSAddNamespace(pdest, &pInfo->namespaceList, pNS->prefix, pNS->uri) != nullptr;
    }
    // Rolls back every partial copy. freeText on the still-null fields does nothing, so one
    // cleanup path covers a failure at any step.
    if (!ok) {
        rtXmlNSFreeAttrList(pdest, &pInfo->namespaceList);
        for (char** pp : copies)
            freeText(pdest, pp);
        rtxMemHeapFreePtr(pdest, pInfo);
        return nullptr;
    }
    return pInfo;
}

/* Record of the context for the setters; records -22 when missing. */
#define GET_INFO_OR_FAIL(pctxt, pInfo)                                                             \
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);                                          \
    if (pInfo == nullptr)                                                                          \
    return LOG_RTERRNEW(pctxt, RTERR_NOTINIT)

int rtXmlSetIndent(RtxContext* pctxt, uint8_t indent) {
    GET_INFO_OR_FAIL(pctxt, pInfo);
    pInfo->indent = indent;
    return 0;
}

int rtXmlGetIndent(RtxContext* pctxt) {
    GET_INFO_OR_FAIL(pctxt, pInfo);
    return pInfo->indent;
}

int rtXmlSetIndentChar(RtxContext* pctxt, char indentChar) {
    GET_INFO_OR_FAIL(pctxt, pInfo);
    pInfo->indentChar = indentChar;
    return 0;
}

int rtXmlGetIndentChar(RtxContext* pctxt) {
    GET_INFO_OR_FAIL(pctxt, pInfo);
    return pInfo->indentChar;
}

int rtXmlSetFormatting(RtxContext* pctxt, OSBOOL on) {
    // On gives RTXML_DEF_INDENT (3) blanks per level; off gives 0, which writes the document on
    // one line.
    return rtXmlSetIndent(pctxt, on ? RTXML_DEF_INDENT : 0);
}

int rtXmlSetEncoding(RtxContext* pctxt, int encoding) {
    GET_INFO_OR_FAIL(pctxt, pInfo);
    if (encoding != 0)
        return LOG_RTERRNEW(pctxt, RTERR_NOTSUPP);
    pInfo->encoding = encoding;
    // The mark is changed only when one was already asked for, so setting the encoding never turns
    // a byte-order mark on.
    if (pInfo->bomKind != XMLBOM_NONE)
        rtXmlUpdateBOM(pInfo, encoding);
    return 0;
}

int rtXmlUpdateBOM(RtXmlCtxtAppInfo* pInfo, int encoding) {
    if (encoding == 0)
        pInfo->bomKind = XMLBOM_UTF8;
    return 0;
}

int rtXmlSetWriteBOM(RtxContext* pctxt, OSBOOL on) {
    GET_INFO_OR_FAIL(pctxt, pInfo);
    if (on)
        rtXmlUpdateBOM(pInfo, pInfo->encoding);
    else
        pInfo->bomKind = XMLBOM_NONE;
    return 0;
}

OSBOOL rtXmlGetWriteBOM(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    return (pInfo != nullptr && pInfo->bomKind != XMLBOM_NONE) ? TRUE : FALSE;
}

/* Replaces a pending text with a heap copy of length bytes (the whole text
 * when length is negative). */
static int setPendingText(RtxContext* pctxt, char* RtXmlCtxtAppInfo::*field, const char* text,
                          long length) {
    // The pointer to member selects which pending field changes. The old text is freed before the
    // copy, so a failed copy leaves the field null rather than holding the old value. Example:
    // ("a.xsd b.xsd", 5) leaves "a.xsd" pending.
    GET_INFO_OR_FAIL(pctxt, pInfo);
    freeText(pctxt, &(pInfo->*field));
    if (text != nullptr) {
        pInfo->*field =
            (length < 0) ? rtxUTF8Strdup(pctxt, text) : rtxUTF8Strndup(pctxt, text, (int)length);
    }
    return 0;
}

int rtXmlSetSchemaLocation(RtxContext* pctxt, const char* text) {
    return setPendingText(pctxt, &RtXmlCtxtAppInfo::schemaLocation, text, -1);
}

int rtXmlSetNoNSSchemaLocation(RtxContext* pctxt, const char* text) {
    return setPendingText(pctxt, &RtXmlCtxtAppInfo::noNSSchemaLocation, text, -1);
}

int rtXmlSetSchemaLocationByStrFrag(RtxContext* pctxt, const char* text, size_t length) {
    // The length is later narrowed to int for rtxUTF8Strndup, so larger values are refused.
    if (length > 0x7FFFFFFF)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    return setPendingText(pctxt, &RtXmlCtxtAppInfo::schemaLocation, text, (long)length);
}

int rtXmlSetNoNSSchemaLocationByStrFrag(RtxContext* pctxt, const char* text, size_t length) {
    if (length > 0x7FFFFFFF)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    return setPendingText(pctxt, &RtXmlCtxtAppInfo::noNSSchemaLocation, text, (long)length);
}

int rtXmlSetXSITypeAttr(RtxContext* pctxt, const char* text) {
    return setPendingText(pctxt, &RtXmlCtxtAppInfo::xsiType, text, -1);
}

// Unlike the other setters, this one returns -22 without recording it.
int rtXmlSetDigitsFacets(RtxContext* pctxt, int totalDigits, int fractionDigits) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return RTERR_NOTINIT;
    // The first pending value wins. Example: with totalDigits 5 pending, the call (7, 2) keeps 5
    // and sets fractionDigits to 2 only if it was -1.
    if (totalDigits >= 0 && pInfo->totalDigits < 0)
        pInfo->totalDigits = totalDigits;
    if (fractionDigits >= 0 && pInfo->fractionDigits < 0)
        pInfo->fractionDigits = fractionDigits;
    return 0;
}

int rtXmlSetEncDocHdr(RtxContext* pctxt, OSBOOL on) {
    if (on)
        rtxCtxtClearFlag(pctxt, RTXCTXT_NO_XML_DECL);
    else
        rtxCtxtSetFlag(pctxt, RTXCTXT_NO_XML_DECL);
    return 0;
}

void rtXmlSetNamespacesSet(RtxContext* pctxt, OSBOOL on) {
    if (on)
        rtxCtxtSetFlag(pctxt, RTXCTXT_NS_SET);
    else
        rtxCtxtClearFlag(pctxt, RTXCTXT_NS_SET);
}
