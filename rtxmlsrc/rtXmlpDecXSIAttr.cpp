/* rtXmlpDecXSIAttr.cpp - namespace declarations and XML Schema instance
 * attributes of the current start tag. */
#include "rtXmlpDecXSIAttr.h"

#include "rtXmlNamespace.h"
#include "rtXmlpDecBool.h"
#include "rtXmlpDecXmlStr.h"
#include "rtXmlpGetAttributeCount.h"
#include "rtXmlpMatch.h"
#include "rtXmlpSelectAttribute.h"
#include "rtXmlpUtil.h"
#include "rtxError.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpDecXSIAttr"

/* Frees a heap block of the context when it is one. */
static void freeIfLive(RtxContext* pctxt, const void* p) {
    // Only a pointer that the context heap recognises is freed; null and other pointers are left
    // alone.
    if (p != nullptr && rtxMemHeapCheckPtr(pctxt, p))
        rtxMemHeapFreePtr(pctxt, (void*)p);
}

int rtXmlpGetXmlnsAttrs(RtxContext* pctxt, RtxDList* pNSAttrs) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    int count = rtXmlpGetAttributeCount(pctxt);
    // A negative count means there are no attributes to read, as when the last event is no start
    // tag. That case returns 0 and is not a failure.
    if (count < 0)
        return 0;
    int stat = 0;
    uint32_t declCount = 0;
    for (int i = 0; i < count && stat == 0; i++) {
        RtXmlAttrName attrName;
        int16_t nsIndex = 0;
        stat = rtXmlpSelectAttribute(pctxt, &attrName, &nsIndex, (size_t)i);
        if (stat < 0) {
            stat = LOG_RTERR(pctxt, stat);
            break;
        }
        if (nsIndex != XMLRD_NS_XMLNS)
            continue;
        // Only xmlns declarations count toward the bound; other attributes are passed over without
        // any limit.
        if (++declCount > RTXMLP_MAX_NSDECLS) {
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_SEQOVFLW);
            break;
        }
        RtXmlNamespace* ns = (RtXmlNamespace*)rtxMemHeapAllocZ(pctxt, sizeof(RtXmlNamespace));
        if (ns == nullptr) {
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
            break;
        }
        // For xmlns:ns1="u" the local name is the declared prefix, giving "ns1". A bare xmlns="u"
        // has no prefix and gives "", the default namespace.
        uint32_t prefixLen = (attrName.prefix.length > 0) ? attrName.localName.length : 0;
        char* prefix = (char*)rtxMemHeapAlloc(pctxt, prefixLen + 1);
        if (prefix == nullptr) {
            rtxMemHeapFreePtr(pctxt, ns);
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
            break;
        }
        memcpy(prefix, attrName.localName.value, prefixLen);
        prefix[prefixLen] = '\0';
        ns->prefix = prefix;
        rtXmlpSetWhiteSpaceMode(pctxt, XMLRD_WS_COLLAPSE);
        // The selection above made this attribute's value the data of the decode, so the URI comes
        // from the attribute and not from the element content.
        stat = rtXmlpDecDynUTF8Str(pctxt, &ns->uri);
        if (stat < 0) {
            freeIfLive(pctxt, ns->prefix);
            freeIfLive(pctxt, ns);
            stat = LOG_RTERR(pctxt, stat);
            break;
        }
        // If the append fails, the URI, prefix and record are freed, and the loop condition then
        // stops the scan with stat set.
        if (rtxDListAppend(pctxt, pNSAttrs, ns) == nullptr) {
            freeIfLive(pctxt, ns->uri);
            freeIfLive(pctxt, ns->prefix);
            freeIfLive(pctxt, ns);
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
        }
    }
    /* No attribute stays selected: a later value decode reads the
     * element's content, never an attribute's value. */
    pReader->mDataMode = 0;
    // Done only when every declaration was read without failure.
    if (stat == 0)
        rtXmlpNsScopeMarkKept(pctxt, pReader->mLevel);
    return stat;
}

int rtXmlpDecXSIAttrs(RtxContext* pctxt) {
    int stat = rtXmlRdGetXSITypeAttr(rtXmlpReaderOf(pctxt), nullptr, nullptr, nullptr);
    return (stat < 0) ? LOG_RTERR(pctxt, stat) : stat;
}

int rtXmlpSelectXSIAttr(RtxContext* pctxt, const char* localName) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    uint32_t count = pReader->mAttrs.count;
    // Returns 0 at once, leaving any selection as it was, when there is nothing to select.
    if (count == 0 || XMLRD_KIND(pReader->mLastEvent.kind) != XMLRD_START_ELEMENT)
        return 0;
    const size_t len = strlen(localName);
    // The name offsets in the attribute stack are relative to this base pointer.
    const char* base = rtXmlRdGetPtr(pReader, 0, nullptr);
    for (uint32_t i = 0; i < count; i++) {
        /* Every element comes here: only a prefixed attribute of the local
         * name is worth selecting (and resolving its prefix). */
        const RtXmlReaderAttr* attr =
            (const RtXmlReaderAttr*)rtXmlRdStackGetByIndex(&pReader->mAttrs, i);
        if (attr->prefixLen == 0 || attr->localNameLen != len ||
            memcmp(base + attr->localNameOff, localName, len) != 0)
            continue;
        RtXmlAttrName attrName;
        int16_t nsIndex = 0;
        // Selecting resolves the prefix. A prefix bound to another namespace does not match and
        // scanning goes on, while the first schema-instance match stays selected for the caller's
        // decode.
        int stat = rtXmlpSelectAttribute(pctxt, &attrName, &nsIndex, i);
        if (stat < 0) {
            pReader->mDataMode = 0;
            return LOG_RTERR(pctxt, stat);
        }
        /* the reader refuses a second attribute of one expanded name */
        if (nsIndex == XMLRD_NS_XSI)
            return 1;
    }
    // The last selection tried was not a schema-instance one, so it is dropped.
    pReader->mDataMode = 0;
    return 0;
}

int rtXmlpRefuseXSINil(RtxContext* pctxt) {
    int stat = rtXmlpSelectXSIAttr(pctxt, "nil");
    // stat is 1 only when xsi:nil is selected; 0 or a failure skips the boolean decode.
    if (stat > 0) {
        OSBOOL nil = FALSE;
        stat = rtXmlpDecBool(pctxt, &nil);
        if (stat < 0)
            stat = LOG_RTERR(pctxt, stat);
        else if (nil)
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_BADVALUE);
    }
    /* The element's content is read next, not an attribute value. */
    rtXmlpReaderOf(pctxt)->mDataMode = 0;
    return stat;
}

/* TRUE when the fragment begins with text. */
static bool startsWith(const RtXmlStrFrag& frag, const char* text) {
    // A prefix test, not an equality test: "typeX" passes as "type", and any prefix starting with
    // "xsi" counts as xsi.
    size_t n = strlen(text);
    return frag.length >= n && memcmp(frag.value, text, n) == 0;
}

int rtXmlpDecXSIAttr(RtxContext* pctxt, const RtXmlAttrName* pAttrName) {
    // A non-xsi attribute is handled only when its qualified name starts with "SOAP-ENV:".
    if (!startsWith(pAttrName->prefix, "xsi"))
        return startsWith(pAttrName->qName, "SOAP-ENV:") ? 0 : 1;
    typedef int (*Setter)(RtxContext*, const char*);
    Setter setter = nullptr;
    if (startsWith(pAttrName->localName, "schemaLocation"))
        setter = rtXmlSetSchemaLocation;
    else if (startsWith(pAttrName->localName, "noNamespaceSchemaLocation"))
        setter = rtXmlSetNoNSSchemaLocation;
    else if (startsWith(pAttrName->localName, "type"))
        setter = rtXmlSetXSITypeAttr;
    else if (startsWith(pAttrName->localName, "nil"))
        return 0;
    else
        return 1;
    const char* value = nullptr;
    int stat = rtXmlpDecDynUTF8Str(pctxt, &value);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    // value is freed right after this call, so the setter must copy whatever it keeps.
    stat = setter(pctxt, value);
    freeIfLive(pctxt, value);
    return stat;
}
