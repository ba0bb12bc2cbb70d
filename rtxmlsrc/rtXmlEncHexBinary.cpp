/* rtXmlEncHexBinary.cpp - xsd:hexBinary value, element and attribute
 * forms. The digits go straight into room reserved for all of them. */
#include "rtXmlEncHexBinary.h"

#include "rtXmlEncValueInt.h"

#define RTX_THIS_MODULE "rtXmlEncHexBinary"

int rtXmlEncHexStrValue(RtxContext* pctxt, uint32_t nocts, const uint8_t* data) {
    pctxt->state = XMLENC_CONTENT;
    if (nocts == 0 || data == nullptr)
        return 0;
    // The size is computed in 64 bits so that 2 x nocts cannot wrap: nocts 0x80000000 asks for
    // 0x100000000 bytes, not 0.
    int stat = RTXML_VAL_RESERVE(pctxt, 2 * (uint64_t)nocts);
    if (stat != 0)
        return stat;
    const char* digits =
        (pctxt->flags & RTXCTXT_UPPER_HEX) ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits go straight into the reserved room, and byteIndex moves once after the loop.
    uint8_t* out = pctxt->buffer.data + pctxt->buffer.byteIndex;
    // Each byte gives its high half first: 0x3C gives "3c", or "3C" with RTXCTXT_UPPER_HEX.
    for (uint32_t i = 0; i < nocts; i++) {
        *out++ = (uint8_t)digits[data[i] >> 4];
        *out++ = (uint8_t)digits[data[i] & 0x0F];
    }
    pctxt->buffer.byteIndex += 2 * nocts;
    return 0;
}

int rtXmlEncHexBinary(RtxContext* pctxt, uint32_t nocts, const uint8_t* data, const char* elemName,
                      RtXmlNamespace* pNS) {
    // No bytes means no content, so the element is written in its empty-element form instead.
    if (nocts == 0)
        return RTXML_VAL_EMPTY_ELEMENT(pctxt, elemName, pNS, false);
    return RTXML_VAL_ELEMENT(pctxt, elemName, pNS,
                             [&] { return rtXmlEncHexStrValue(pctxt, nocts, data); });
}

int rtXmlEncHexBinaryAttr(RtxContext* pctxt, uint32_t nocts, const uint8_t* data,
                          const char* attrName, size_t attrNameLen) {
    return RTXML_VAL_ATTR(pctxt, attrName, attrNameLen, "rtXmlEncHexBinaryAttr",
                          [&] { return rtXmlEncHexStrValue(pctxt, nocts, data); });
}
