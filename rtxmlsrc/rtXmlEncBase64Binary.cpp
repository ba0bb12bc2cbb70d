/* rtXmlEncBase64Binary.cpp - xsd:base64Binary value, element and attribute
 * forms. Characters are collected in a 128-character area and written
 * whenever it is full, so any size passes with bounded stack. */
#include "rtXmlEncBase64Binary.h"

#include "rtXmlEncValueInt.h"

#define RTX_THIS_MODULE "rtXmlEncBase64Binary"

static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int rtXmlEncBase64StrValue(RtxContext* pctxt, uint32_t nocts, const uint8_t* data) {
    char area[128]; /* a multiple of 4: groups never straddle two pieces */
    uint32_t n = 0;
    /* 64-bit index: i + 3 cannot wrap around for counts near 2^32. */
    for (uint64_t i = 0; data != nullptr && i < nocts; i += 3) {
        uint64_t left = nocts - i;
        uint32_t group = (uint32_t)data[i] << 16;
        if (left > 1)
            group |= (uint32_t)data[i + 1] << 8;
        if (left > 2)
            group |= data[i + 2];
        area[n++] = kAlphabet[(group >> 18) & 0x3F];
        area[n++] = kAlphabet[(group >> 12) & 0x3F];
        area[n++] = (left > 1) ? kAlphabet[(group >> 6) & 0x3F] : '=';
        area[n++] = (left > 2) ? kAlphabet[group & 0x3F] : '=';
        if (n == sizeof(area)) {
            int stat = rtxWriteBytes(pctxt, (const uint8_t*)area, n);
            if (stat != 0)
                return LOG_RTERR(pctxt, stat);
            n = 0;
        }
    }
    int stat = rtxWriteBytes(pctxt, (const uint8_t*)area, n);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    pctxt->state = XMLENC_CONTENT;
    return 0;
}

int rtXmlEncBase64Binary(RtxContext* pctxt, uint32_t nocts, const uint8_t* data,
                         const char* elemName, RtXmlNamespace* pNS) {
    if (nocts == 0)
        return RTXML_VAL_EMPTY_ELEMENT(pctxt, elemName, pNS, true);
    return RTXML_VAL_ELEMENT(pctxt, elemName, pNS,
                             [&] { return rtXmlEncBase64StrValue(pctxt, nocts, data); });
}

int rtXmlEncBase64BinaryAttr(RtxContext* pctxt, uint32_t nocts, const uint8_t* data,
                             const char* attrName, size_t attrNameLen) {
    return RTXML_VAL_ATTR(pctxt, attrName, attrNameLen, "rtXmlEncBase64BinaryAttr",
                          [&] { return rtXmlEncBase64StrValue(pctxt, nocts, data); });
}
