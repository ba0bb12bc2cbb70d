/* rtXmlEncBool.cpp - xsd:boolean value, element and attribute forms. */
#include "rtXmlEncBool.h"

#include "rtXmlEncValueInt.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlEncBool"

// Any non-zero OSBOOL, not only 1, gives "true".
static const char* boolText(OSBOOL value) {
    return (value != 0) ? "true" : "false";
}

int rtXmlEncBoolValue(RtxContext* pctxt, OSBOOL value) {
    return RTXML_VAL_TEXT(pctxt, boolText(value));
}

int rtXmlEncBool(RtxContext* pctxt, OSBOOL value, const char* elemName, RtXmlNamespace* pNS) {
    return RTXML_VAL_ELEMENT(pctxt, elemName, pNS, [&] { return rtXmlEncBoolValue(pctxt, value); });
}

int rtXmlEncBoolAttr(RtxContext* pctxt, OSBOOL value, const char* attrName, size_t attrNameLen) {
    // The attribute form passes the literal and its strlen length directly instead of going
    // through rtXmlEncBoolValue, so "true" and "false" are written the same way in both forms.
    const char* text = boolText(value);
    return RTXML_VAL_TEXT_ATTR(pctxt, attrName, attrNameLen, text, strlen(text),
                               "rtXmlEncBoolAttr");
}
