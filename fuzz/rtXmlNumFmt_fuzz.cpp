/* Fuzz target for the number formatters: any double, any format record,
 * any precision and one-shot facets. Every text stays inside the 512-byte
 * area; a failure is -1 (area) or -12 (decimal of a special value) and
 * writes nothing; the shortest digits under a placement-only format read
 * back with strtod as the same double.
 * Input: 8 bytes of double, 13 bytes of double format, 7 bytes of decimal
 * format, precision, two one-shot facets (29 bytes). */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rtXmlContext.h"
#include "rtXmlDecimalFmt.h"
#include "rtXmlDoubleFmt.h"
#include "rtxError.h"

static bool sameDouble(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : memcmp(&a, &b, sizeof a) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 29)
        return 0;
    double value;
    memcpy(&value, data, 8);
    const int8_t* b = (const int8_t*)data + 8;
    RtXmlDoubleFormat df = {b[0],
                            b[1],
                            b[2],
                            b[3],
                            b[4],
                            (char)b[5],
                            (int16_t)(b[6] * 300),
                            (int16_t)(b[7] * 300),
                            b[8],
                            (OSBOOL)(b[9] & 1),
                            (OSBOOL)(b[10] & 1),
                            (OSBOOL)(b[11] & 1),
                            (OSBOOL)(b[12] & 1)};
    if (b[6] == -128)
        df.minExp = RTXML_MINEXP_UNSET;
    if (b[7] == 127 || b[7] == -128)
        df.maxExp = RTXML_MAXEXP_UNSET;
    const int8_t* d = b + 13;
    RtXmlDecimalFormat decf = {
        d[0], d[1], d[2], d[3], d[4], (OSBOOL)(d[5] & 1), (OSBOOL)(d[6] & 1), 0, nullptr};
    int precision = (uint8_t)b[20] - 30;

    RtxContext ctxt;
    rtXmlInitContext(&ctxt);
    rtXmlSetEncBufPtr(&ctxt, nullptr, 0);
    rtXmlSetDigitsFacets(&ctxt, (uint8_t)b[19] * 8 - 1, (uint8_t)b[18] * 16 - 1);

    auto checkText = [&](int stat, bool decimal) {
        if (stat == 0 && ctxt.buffer.byteIndex > 511)
            abort();
        if (stat != 0 && (ctxt.buffer.byteIndex != 0 ||
                          (stat != RTERR_BUFOVFLW && !(decimal && stat == RTERR_INVREAL))))
            abort();
    };
    ctxt.buffer.byteIndex = 0;
    checkText(rtXmlEncDecimalValue(&ctxt, value, (b[9] & 2) ? &decf : nullptr, nullptr, 0), true);
    ctxt.buffer.byteIndex = 0;
    checkText(rtXmlEncDoubleValue(&ctxt, value, (b[9] & 4) ? &df : nullptr, precision), false);

    /* Placement-only formats keep the value. */
    df.totalDigits = -1;
    df.fractionDigits = -1;
    ctxt.buffer.byteIndex = 0;
    int stat = rtXmlEncDoubleShortValue(&ctxt, value, (b[9] & 8) ? &df : nullptr, FALSE);
    checkText(stat, false);
    if (stat == 0) {
        char text[520];
        memcpy(text, ctxt.buffer.data, ctxt.buffer.byteIndex);
        text[ctxt.buffer.byteIndex] = 0;
        if (!sameDouble(strtod(text, nullptr), value))
            abort();
    }
    rtxFreeContext(&ctxt);
    return 0;
}
