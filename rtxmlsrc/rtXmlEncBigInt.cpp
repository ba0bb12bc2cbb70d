/* rtXmlEncBigInt.cpp - integer text of any size as decimal digits.
 *
 * Radix-10 text is checked and copied without conversion. Other radixes
 * go through a big integer whose magnitude starts in a 512-byte area on
 * the stack; its decimal text goes into a 1000-byte area, or a heap block
 * when longer. */
#include "rtXmlEncBigInt.h"

#include "rtXmlEncValueInt.h"
#include "rtxBigInt.h"
#include "rtxMemory.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlEncBigInt"

/* Radix of a prefix ("0x", "0b", "0o", lower case only), else 10. */
static int prefixRadix(const char* value) {
    if (value[0] != '0')
        return 10;
    switch (value[1]) {
    case 'x':
        return 16;
    case 'b':
        return 2;
    case 'o':
        return 8;
    default:
        return 10;
    }
}

static int encDecimalText(RtxContext* pctxt, const char* value) {
    const char* p = value;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    while (p[0] == '0' && p[1] != '\0')
        p++;
    const char* digits = p;
    if (*p == '\0') /* a sign without digits */
        return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
    for (; *p != '\0'; p++) {
        if (*p < '0' || *p > '9')
            return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
    }
    pctxt->state = XMLENC_CONTENT;
    int stat = negative ? rtxCopyAsciiText(pctxt, "-") : 0;
    if (stat == 0)
        stat = rtxCopyAsciiText(pctxt, digits);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncBigIntValue(RtxContext* pctxt, const char* value) {
    if (value == nullptr || *value == '\0')
        return 0;
    int radix = prefixRadix(value);
    if (radix == 10)
        return encDecimalText(pctxt, value);

    uint8_t magArea[512];
    RtxBigInt bigInt;
    rtxBigIntInit(&bigInt);
    bigInt.mag = magArea;
    bigInt.allocated = (int32_t)sizeof(magArea);

    char textArea[1000];
    char* text = textArea;
    int stat = rtxBigIntSetStr(pctxt, &bigInt, value + 2, radix);
    if (stat == 0) {
        int size = rtxBigIntDigitsNum(&bigInt, 10) + 1;
        if (size > (int)sizeof(textArea)) {
            text = (char*)rtxMemHeapAlloc(pctxt, (uint32_t)size);
            if (text == nullptr) {
                rtxBigIntFree(pctxt, &bigInt);
                return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
            }
        } else {
            size = (int)sizeof(textArea);
        }
        stat = rtxBigIntToString(pctxt, &bigInt, 10, text, size);
    }
    rtxBigIntFree(pctxt, &bigInt);
    if (stat == 0) {
        pctxt->state = XMLENC_CONTENT;
        stat = rtxCopyAsciiText(pctxt, text);
    }
    if (text != textArea)
        rtxMemHeapFreePtr(pctxt, text);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncBigInt(RtxContext* pctxt, const char* value, const char* elemName,
                   RtXmlNamespace* pNS) {
    if (value == nullptr || *value == '\0')
        return RTXML_VAL_EMPTY_ELEMENT(pctxt, elemName, pNS, false);
    return RTXML_VAL_ELEMENT(pctxt, elemName, pNS,
                             [&] { return rtXmlEncBigIntValue(pctxt, value); });
}
