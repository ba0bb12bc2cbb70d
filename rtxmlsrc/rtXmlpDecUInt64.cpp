/* rtXmlpDecUInt64.cpp - decoder of unsigned 64-bit integers over the shared
 * integer worker. */
#include "rtXmlpDecUInt64.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpDecUInt64"

static const uint64_t maxUInt64 = 18446744073709551615ull;

int rtXmlpDecUInt64(RtxContext* pctxt, uint64_t* pvalue) {
    if (pvalue != nullptr)
        *pvalue = 0;
    uint64_t magnitude;
    OSBOOL negative;
    int stat = rtXmlpDecIntValue(pctxt, FALSE, maxUInt64, &magnitude, &negative);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (pvalue != nullptr)
        *pvalue = magnitude;
    return 0;
}
