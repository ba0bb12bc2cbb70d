/* rtXmlEncSoap.cpp - the SOAP envelope and the xsi attributes. */
#include "rtXmlEncSoap.h"

#include "rtXmlEncStartElement.h"
#include "rtXmlEncString.h"
#include "rtXmlNamespace.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlEncSoap"

// Indexed by RTXML_SOAP_BODY (1) and RTXML_SOAP_FAULT (2); slot 0 is never read, because callers
// test which first.
static const char* const kSoapElemNames[] = {nullptr, "Body", "Fault"};

static RtXmlNamespace envelopeNS() {
    return RtXmlNamespace{RTXML_SOAP_ENV_PREFIX, RTXML_SOAP11_ENV_NS};
}

int rtXmlEncStartSoapEnv(RtxContext* pctxt) {
    RtXmlNamespace ns = envelopeNS();
    // Level 0 makes the envelope the outermost element.
    pctxt->level = 0;
    int stat = rtXmlEncStartElement(pctxt, "Envelope", &ns, nullptr, FALSE);
    if (stat == 0)
        stat = rtXmlNSWriteDecl(pctxt, RTXML_SOAP_ENV_PREFIX, RTXML_SOAP11_ENV_NS, FALSE);
    if (stat == 0)
        stat = rtXmlEncXSIAttrs(pctxt, TRUE);
    if (stat == 0)
        stat = rtXmlEncNSAttrs(pctxt, nullptr);
    // The start tag is closed here, so no attribute can be added to the envelope after this
    // returns.
    if (stat == 0)
        stat = rtXmlEncTermStartElement(pctxt);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncEndSoapEnv(RtxContext* pctxt) {
    RtXmlNamespace ns = envelopeNS();
    int stat = rtXmlEncEndElement(pctxt, "Envelope", &ns);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncStartSoapElems(RtxContext* pctxt, int which) {
    int stat = rtXmlEncStartSoapEnv(pctxt);
    // Any other selector gives only the envelope, without an error.
    if (stat == 0 && (which == RTXML_SOAP_BODY || which == RTXML_SOAP_FAULT)) {
        RtXmlNamespace ns = envelopeNS();
        stat = rtXmlEncStartElement(pctxt, kSoapElemNames[which], &ns, nullptr, FALSE);
    }
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncEndSoapElems(RtxContext* pctxt, int which) {
    int stat = 0;
    // End tags go in reverse order of the starts. rtXmlEncEndElement checks the name against the
    // innermost open element, so a selector that does not match the one opened fails there.
    if (which == RTXML_SOAP_BODY || which == RTXML_SOAP_FAULT) {
        RtXmlNamespace ns = envelopeNS();
        stat = rtXmlEncEndElement(pctxt, kSoapElemNames[which], &ns);
    }
    if (stat == 0)
        stat = rtXmlEncEndSoapEnv(pctxt);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncXSIAttrs(RtxContext* pctxt, OSBOOL writeDecl) {
    RtXmlCtxtAppInfo* pXMLInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pXMLInfo);
    static const struct {
        const char* name;
        // A pointer to member lets one loop read and clear all three pending fields.
        char* RtXmlCtxtAppInfo::*field;
    } kPending[] = {
        {"xsi:schemaLocation", &RtXmlCtxtAppInfo::schemaLocation},
        {"xsi:noNamespaceSchemaLocation", &RtXmlCtxtAppInfo::noNSSchemaLocation},
        {"xsi:type", &RtXmlCtxtAppInfo::xsiType},
    };
    bool anyPending = false;
    // This first pass only decides whether the xsi declaration is needed.
    for (const auto& item : kPending)
        anyPending = anyPending || pXMLInfo->*item.field != nullptr;
    int stat = 0;
    if (writeDecl || anyPending)
        stat = rtXmlNSWriteDecl(pctxt, "xsi", RTXML_XSI_NS, FALSE);
    for (const auto& item : kPending) {
        char*& value = pXMLInfo->*item.field;
        // After a failure, the remaining values are skipped and so stay pending.
        if (stat != 0 || value == nullptr)
            continue;
        stat = rtXmlEncUTF8Attr2(pctxt, item.name, strlen(item.name), value, strlen(value));
        if (stat == 0) {
            // The value is freed only when it lies on the context heap. It is set to null in
            // either case, so each value is written once.
            if (rtxMemHeapCheckPtr(pctxt, value))
                rtxMemHeapFreePtr(pctxt, value);
            value = nullptr;
        }
    }
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}
