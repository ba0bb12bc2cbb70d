/* rtXmlEncDocument.cpp - start and end of a document. */
#include "rtXmlEncDocument.h"

#include "rtXmlEncInt.h"
#include "rtXmlEncStartElement.h"
#include "rtXmlNamespace.h"
#include "rtxDiag.h"
#include "rtxStream.h"

#define RTX_THIS_MODULE "rtXmlEncDocument"

int rtXmlEncStartDocument(RtxContext* pctxt) {
    if (pctxt->state != XMLENC_INIT)
        return 0;
    /* A failed earlier document may have left scopes and names open: they
     * must not leak into this one. */
    rtXmlNSRemoveAll(pctxt);
    rtxDListFreeNodes(pctxt, &pctxt->elemNameStack);
    rtxCtxtClearFlag(pctxt, RTXCTXT_START_TAG_OPEN | RTXCTXT_EMPTY_ELEM);
    pctxt->level = 0;
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo != nullptr) {
        /* Nor may digit facets that a failed document set for a decimal it
         * never wrote round the first decimal of this one. */
        pInfo->totalDigits = -1;
        pInfo->fractionDigits = -1;
    }
    if (pctxt->flags & RTXCTXT_NO_XML_DECL)
        return 0;
    if (pInfo == nullptr)
        return LOG_RTERR(pctxt, RTERR_NOTINIT);
    rtXmlNSClearEncoded(pctxt);

    int stat = rtXmlEncBOM(pctxt);
    if (stat == 0)
        stat = rtxCopyAsciiText(pctxt, "<?xml version=\"1.0\" encoding=\"");
    if (stat == 0)
        stat =
            rtxCopyAsciiText(pctxt, pInfo->encodingStr != nullptr ? pInfo->encodingStr : "UTF-8");
    if (stat == 0)
        stat = rtxCopyAsciiText(pctxt, "\"?>");
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    pctxt->state = XMLENC_HEADER;
    return 0;
}

int rtXmlEncBOM(RtxContext* pctxt) {
    static const struct {
        uint8_t len;
        uint8_t bytes[4];
    } kMarks[] = {
        {0, {0}},                      /* XMLBOM_NONE */
        {4, {0x00, 0x00, 0xFE, 0xFF}}, /* XMLBOM_UTF32BE */
        {4, {0xFF, 0xFE, 0x00, 0x00}}, /* XMLBOM_UTF32LE */
        {2, {0xFE, 0xFF}},             /* XMLBOM_UTF16BE */
        {2, {0xFF, 0xFE}},             /* XMLBOM_UTF16LE */
        {3, {0xEF, 0xBB, 0xBF}},       /* XMLBOM_UTF8 */
    };
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return LOG_RTERR(pctxt, RTERR_NOTINIT);
    int32_t kind = pInfo->bomKind;
    if (kind <= XMLBOM_NONE || kind > XMLBOM_UTF8)
        return 0;
    int stat = rtXmlPutBytes(pctxt, kMarks[kind].bytes, kMarks[kind].len);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncEndDocument(RtxContext* pctxt) {
    if (pctxt->state == XMLENC_INIT)
        return 0;
    int stat = rtXmlEncTermStartElement(pctxt);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (pctxt->state == XMLENC_END_TAG && pctxt->level == 0) {
        pctxt->state = XMLENC_INIT;
        rtXmlNSClearEncoded(pctxt);
    } else if (!(pctxt->flags & RTXCTXT_NO_XML_DECL)) {
        rtxDiagPrint(pctxt, "state = %d, level = %d\n", (int)pctxt->state, (int)pctxt->level);
        return LOG_RTERRNEW(pctxt, RTERR_XMLSTATE);
    }

    if (pctxt->pStream != nullptr && !(pctxt->flags & RTXCTXT_BUFFER_MODE)) {
        stat = rtxStreamFlush(pctxt);
        return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
    }
    RtxCtxtBuffer* pbuf = &pctxt->buffer;
    if (pbuf->data == nullptr)
        return 0;
    if (pbuf->byteIndex >= pbuf->size) {
        /* The terminating NUL needs one more byte: a heap buffer grows, a
         * caller's buffer cannot hold the text with its end. */
        if (!pbuf->dynamic)
            return LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
        stat = rtxCheckBuffer(pctxt, 1);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }
    rtXmlPutUncountedNul(pctxt);
    return 0;
}
