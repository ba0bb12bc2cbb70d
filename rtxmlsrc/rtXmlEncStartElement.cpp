/* rtXmlEncStartElement.cpp - start tags, closing an open start tag, empty
 * elements and indentation. */
#include "rtXmlEncStartElement.h"

#include "rtXmlEncInt.h"
#include "rtXmlNamespace.h"

#define RTX_THIS_MODULE "rtXmlEncStartElement"

int rtXmlEncIndent(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    if (pInfo->indent == 0)
        return 0;
    uint32_t nchars = (uint32_t)pctxt->level * pInfo->indent;
    int stat = rtXmlReserve(pctxt, nchars + 1);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    uint8_t* p = pctxt->buffer.data + pctxt->buffer.byteIndex;
    if (pctxt->state != XMLENC_INIT)
        *p++ = '\n';
    memset(p, (unsigned char)pInfo->indentChar, nchars);
    p += nchars;
    pctxt->buffer.byteIndex = (uint32_t)(p - pctxt->buffer.data);
    return 0;
}

int rtXmlEncTermStartElement(RtxContext* pctxt) {
    if (pctxt->state != XMLENC_START_TAG || !(pctxt->flags & RTXCTXT_START_TAG_OPEN))
        return 0;
    int stat;
    if (pctxt->flags & RTXCTXT_EMPTY_ELEM)
        stat = rtXmlPutBytes(pctxt, "/>", 2);
    else
        stat = rtXmlPutBytes(pctxt, ">", 1);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    rtxCtxtClearFlag(pctxt, RTXCTXT_START_TAG_OPEN | RTXCTXT_EMPTY_ELEM);
    return 0;
}

int rtXmlEncStartElement(RtxContext* pctxt, const char* elemName, RtXmlNamespace* pNS,
                         RtxDList* pNSAttrs, OSBOOL terminate) {
    if (elemName == nullptr || elemName[0] == 0) {
        if (!terminate)
            return 0;
        int stat = rtXmlEncTermStartElement(pctxt);
        return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
    }
    if (pctxt->level >= RTXML_MAX_LEVEL)
        return LOG_RTERRNEW(pctxt, RTERR_TOODEEP);

    /* The element's scope, with its own declarations linked, so that they
     * can name the element itself. */
    int stat = rtXmlNSPush(pctxt);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    stat = rtXmlSetNSPrefixLinks(pctxt, pNSAttrs);
    if (stat != 0) {
        rtXmlNSPop(pctxt); /* nothing written yet: leave no scope behind */
        return LOG_RTERR(pctxt, stat);
    }

    const char* prefix = nullptr;
    bool declare = false;
    if (pNS != nullptr) {
        /* The prefix chosen for the namespace by an earlier element is
         * kept unless a declaration of this element or one in between
         * binds it to another namespace. */
        if (pNS->prefix != nullptr && pNS->uri != nullptr && pNS->uri[0] != 0 &&
            rtXmlNSPrefixRebound(pctxt, pNS->prefix, pNS->uri))
            pNS->prefix = nullptr;
        if (pNS->prefix == nullptr) {
            pNS->prefix = rtXmlNSGetPrefix(pctxt, pNS->uri);
            if (pNS->prefix[0] == 0 && pNS->uri != nullptr && pNS->uri[0] != 0 &&
                rtXmlNSLookupURI(pctxt, pNS->uri) == nullptr) {
                /* No open element binds the namespace: without a prefix of
                 * its own the element would land in whatever default
                 * namespace is in effect. Bind one and declare it here. */
                stat = rtXmlNSBindNewPrefix(pctxt, pNS->uri, &pNS->prefix);
                if (stat != 0) {
                    pNS->prefix = nullptr;
                    rtXmlNSPop(pctxt);
                    return LOG_RTERR(pctxt, stat);
                }
                /* With declarations of its own the element's list takes it
                 * too, written with them after the attributes: a reply read
                 * back has it there and writes it in the same place. */
                declare = pNSAttrs == nullptr || pNSAttrs->count == 0;
                if (!declare &&
                    rtXmlNSAddNamespace(pctxt, pNSAttrs, pNS->prefix, pNS->uri) == nullptr) {
                    pNS->prefix = nullptr;
                    rtXmlNSPop(pctxt);
                    return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
                }
            }
        }
        prefix = pNS->prefix;
    }
    size_t plen = (prefix != nullptr) ? strlen(prefix) : 0;
    /* The end tag repeats exactly this prefix. */
    rtXmlGetCtxtAppInfo(pctxt)->nsScopeTop->elemPrefix = (plen > 0) ? prefix : nullptr;

    stat = rtXmlEncTermStartElement(pctxt);
    if (stat == 0)
        stat = rtXmlEncIndent(pctxt);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    pctxt->level++;
    pctxt->state = XMLENC_START_TAG;

    size_t nlen = strlen(elemName);
    size_t total = 1 + (plen > 0 ? plen + 1 : 0) + nlen + (terminate ? 1 : 0);
    if (total > 0xFFFF0000u)
        return LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
    stat = rtXmlReserve(pctxt, (uint32_t)total);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    rtXmlPutReserved(pctxt, "<", 1);
    if (plen > 0) {
        rtXmlPutReserved(pctxt, prefix, plen);
        rtXmlPutReserved(pctxt, ":", 1);
    }
    rtXmlPutReserved(pctxt, elemName, nlen);
    if (declare) {
        stat = rtXmlNSWriteDecl(pctxt, prefix, pNS->uri, FALSE);
        if (stat == 0 && terminate)
            stat = rtXmlPutBytes(pctxt, ">", 1);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    } else if (terminate) {
        rtXmlPutReserved(pctxt, ">", 1);
    }
    if (terminate) {
        rtxCtxtClearFlag(pctxt, RTXCTXT_START_TAG_OPEN);
    } else {
        rtxCtxtSetFlag(pctxt, RTXCTXT_START_TAG_OPEN);
    }
    /* The name's list node lives in the scope record: no allocation. */
    RtXmlNSScope* scope = rtXmlGetCtxtAppInfo(pctxt)->nsScopeTop;
    scope->nameNode.data = (void*)elemName;
    rtxDListAppendNode(&pctxt->elemNameStack, &scope->nameNode);
    scope->nameLinked = TRUE;
    return 0;
}

int rtXmlEncEmptyElement(RtxContext* pctxt, const char* elemName, RtXmlNamespace* pNS,
                         RtxDList* pNSAttrs, OSBOOL terminate) {
    if (elemName == nullptr)
        return 0;
    int stat = rtXmlEncStartElement(pctxt, elemName, pNS, pNSAttrs, terminate);
    if (stat >= 0 && terminate)
        stat = rtXmlEncEndElement(pctxt, elemName, pNS);
    return (stat < 0) ? LOG_RTERR(pctxt, stat) : 0;
}
