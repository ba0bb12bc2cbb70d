/* rtXmlpDecInt64.cpp - decoder of signed 64-bit integers over the shared
 * integer worker. */
#include "rtXmlpDecInt64.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpDecInt64"

static const uint64_t maxInt64 = 9223372036854775807ull;

int rtXmlpDecInt64(RtxContext* pctxt, int64_t* pvalue) {
    if (pvalue != nullptr)
        *pvalue = 0;
    uint64_t magnitude;
    OSBOOL negative;
    int stat = rtXmlpDecIntValue(pctxt, TRUE, maxInt64, &magnitude, &negative);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (pvalue != nullptr) /* two's complement negation, defined for 2^63 */
        *pvalue = negative ? (int64_t)(~magnitude + 1) : (int64_t)magnitude;
    return 0;
}
