/* rtXmlEncEndElement.cpp - end tags and the empty-element form. */
#include "rtXmlEncInt.h"
#include "rtXmlEncStartElement.h"
#include "rtXmlNamespace.h"
#include "rtxUTF8.h"

#define RTX_THIS_MODULE "rtXmlEncEndElement"

/* Writes "</" [prefix ":"] name ">" and an uncounted NUL behind it. */
static int writeEndTag(RtxContext* pctxt, const char* prefix, const char* elemName) {
    size_t plen = (prefix != nullptr) ? strlen(prefix) : 0;
    size_t nlen = strlen(elemName);
    size_t total = 3 + (plen > 0 ? plen + 1 : 0) + nlen + 1;
    if (total > 0xFFFF0000u)
        return LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
    int stat = rtXmlReserve(pctxt, (uint32_t)total);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    rtXmlPutReserved(pctxt, "</", 2);
    if (plen > 0) {
        rtXmlPutReserved(pctxt, prefix, plen);
        rtXmlPutReserved(pctxt, ":", 1);
    }
    rtXmlPutReserved(pctxt, elemName, nlen);
    rtXmlPutReserved(pctxt, ">", 1);
    rtXmlPutUncountedNul(pctxt);
    return 0;
}

/* Does the output go into the context buffer (not to a stream)? */
static bool writesToBuffer(const RtxContext* pctxt) {
    return pctxt->pStream == nullptr || (pctxt->flags & RTXCTXT_BUFFER_MODE) != 0;
}

int rtXmlEncEndElement(RtxContext* pctxt, const char* elemName, RtXmlNamespace* pNS) {
    (void)pNS; /* the end tag repeats the prefix its start tag used */
    if (elemName == nullptr || elemName[0] == 0)
        return 0;
    RTX_ASSERT(pctxt->elemNameStack.count > 0);
    const char* openName = (const char*)pctxt->elemNameStack.tail->data;
    if (!rtxUTF8StrEqual(openName, elemName)) {
        rtxErrAddStrParm(pctxt, openName);
        rtxErrAddStrParm(pctxt, elemName);
        return LOG_RTERRNEW(pctxt, RTERR_IDNOTFOU);
    }
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pInfo && 0 != pInfo->nsScopeTop);
    const char* prefix = pInfo->nsScopeTop->elemPrefix;
    int stat;

    if (pctxt->state == XMLENC_START_TAG) {
        /* Nothing since the start tag: the empty-element form. */
        RtxCtxtBuffer* pbuf = &pctxt->buffer;
        if (pctxt->flags & RTXCTXT_START_TAG_OPEN) {
            rtxCtxtSetFlag(pctxt, RTXCTXT_EMPTY_ELEM);
            stat = rtXmlEncTermStartElement(pctxt);
        } else if (pbuf->byteIndex > 0 && pbuf->data[pbuf->byteIndex - 1] == '>' &&
                   (pbuf->size - pbuf->byteIndex >= 2 || writesToBuffer(pctxt))) {
            /* Turn the closed start tag's ">" into "/>" (the buffer holds
             * the last bytes written, also in front of a stream). Making
             * room here never flushes: there is room, or no stream. */
            stat = (pbuf->size - pbuf->byteIndex >= 2) ? 0 : rtxCheckBuffer(pctxt, 2);
            if (stat == 0) {
                pbuf->data[pbuf->byteIndex - 1] = '/';
                rtXmlPutReserved(pctxt, ">", 1);
                rtXmlPutUncountedNul(pctxt);
            }
        } else if (writesToBuffer(pctxt)) {
            return LOG_RTERRNEW(pctxt, RTERR_XMLSTATE);
        } else {
            /* The start tag has already been passed on to the stream. */
            stat = writeEndTag(pctxt, prefix, elemName);
        }
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
        pctxt->state = XMLENC_END_TAG;
        pctxt->level--;
    } else {
        pctxt->level--;
        if (pctxt->state == XMLENC_END_TAG) {
            stat = rtXmlEncIndent(pctxt);
            if (stat != 0)
                return LOG_RTERR(pctxt, stat);
        }
        pctxt->state = XMLENC_END_TAG;
        stat = writeEndTag(pctxt, prefix, elemName);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }

    /* Closing the scope also takes the name off elemNameStack. */
    stat = rtXmlNSPop(pctxt);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    return 0;
}
