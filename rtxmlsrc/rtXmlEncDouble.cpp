/* rtXmlEncDouble.cpp - xsd:float and xsd:double element and attribute
 * forms over the shortest round-trip digits. */
#include "rtXmlEncDouble.h"

#include "rtXmlEncValueInt.h"

#define RTX_THIS_MODULE "rtXmlEncDouble"

// Shared by the float and double element forms: asFloat picks the shortest digits that read back
// as the same float rather than the same double. The state is set to XMLENC_CONTENT before the
// digits are written, so it is content also when writing them fails.
static int encElement(RtxContext* pctxt, double value, const char* elemName, RtXmlNamespace* pNS,
                      const RtXmlDoubleFormat* pFmt, OSBOOL asFloat) {
    return RTXML_VAL_ELEMENT(pctxt, elemName, pNS, [&] {
        pctxt->state = XMLENC_CONTENT;
        return rtXmlEncDoubleShortValue(pctxt, value, pFmt, asFloat);
    });
}

int rtXmlEncFloat(RtxContext* pctxt, double value, const char* elemName, RtXmlNamespace* pNS,
                  const RtXmlDoubleFormat* pFmt) {
    return encElement(pctxt, value, elemName, pNS, pFmt, TRUE);
}

int rtXmlEncDouble(RtxContext* pctxt, double value, const char* elemName, RtXmlNamespace* pNS,
                   const RtXmlDoubleFormat* pFmt) {
    return encElement(pctxt, value, elemName, pNS, pFmt, FALSE);
}

// The attribute goes into the open start tag, so the writer state is left alone here, unlike
// encElement.
int rtXmlEncFloatAttr(RtxContext* pctxt, double value, const char* attrName, size_t attrNameLen,
                      const RtXmlDoubleFormat* pFmt) {
    return RTXML_VAL_ATTR(pctxt, attrName, attrNameLen, "rtXmlEncFloatAttr",
                          [&] { return rtXmlEncDoubleShortValue(pctxt, value, pFmt, TRUE); });
}

int rtXmlEncDoubleAttr(RtxContext* pctxt, double value, const char* attrName, size_t attrNameLen,
                       const RtXmlDoubleFormat* pFmt) {
    return RTXML_VAL_ATTR(pctxt, attrName, attrNameLen, "rtXmlEncDoubleAttr",
                          [&] { return rtXmlEncDoubleShortValue(pctxt, value, pFmt, FALSE); });
}
