/* rtXmlpDecUInt.cpp - decoders of the unsigned 8-, 16- and 32-bit integer
 * types over the shared integer worker (rtXmlpDecInt.cpp). */
#include "rtXmlpDecUInt.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpDecUInt"

static const uint32_t maxUInt8 = 255, maxUInt8_10 = 25;
static const uint32_t maxUInt16 = 65535, maxUInt16_10 = 6553;
static const uint32_t maxUInt32 = 4294967295u, maxUInt32_10 = 429496729u;

// Calls the shared worker as unsigned. There "-" is taken only before zeros, so the negative flag
// it returns can be ignored, since -0 is 0.
int rtXmlpDecUIntLim(RtxContext* pctxt, uint32_t* pvalue, uint32_t max, uint32_t maxDiv10) {
    (void)maxDiv10; /* the worker derives it from max */
    if (pvalue != nullptr)
        *pvalue = 0;
    uint64_t magnitude;
    OSBOOL negative;
    int stat = rtXmlpDecIntValue(pctxt, FALSE, max, &magnitude, &negative);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (pvalue != nullptr)
        *pvalue = (uint32_t)magnitude;
    return 0;
}

int rtXmlpDecUInt(RtxContext* pctxt, uint32_t* pvalue) {
    int stat = rtXmlpDecUIntLim(pctxt, pvalue, maxUInt32, maxUInt32_10);
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

int rtXmlpDecUInt16(RtxContext* pctxt, uint16_t* pvalue) {
    uint32_t value = 0;
    // Decoding into a 32-bit local with limit 65535 makes the narrowing exact. After a failure the
    // local holds 0, so *pvalue gets 0.
    int stat = rtXmlpDecUIntLim(pctxt, &value, maxUInt16, maxUInt16_10);
    if (pvalue != nullptr)
        *pvalue = (uint16_t)value;
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

int rtXmlpDecUInt8(RtxContext* pctxt, uint8_t* pvalue) {
    uint32_t value = 0;
    int stat = rtXmlpDecUIntLim(pctxt, &value, maxUInt8, maxUInt8_10);
    if (pvalue != nullptr)
        *pvalue = (uint8_t)value;
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}
