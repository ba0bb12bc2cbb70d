/* rtXmlpDecInt.cpp - decoders of the signed 8-, 16- and 32-bit integer
 * types, and the integer worker that every integer decoder shares. The
 * magnitude is built digit by digit in 64 bits and checked against the
 * type's limit before every step, so it never wraps. */
#include "rtXmlpDecInt.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpDecInt"

static const uint32_t maxInt8 = 127, maxInt8_10 = 12;
static const uint32_t maxInt16 = 32767, maxInt16_10 = 3276;
static const uint32_t maxInt32 = 2147483647u, maxInt32_10 = 214748364u;

typedef struct IntState {
    OSBOOL isSigned, started, negative;
    OSBOOL anyDigit;
    uint64_t max, limit, magnitude;
} IntState;

static int feedInt(void* state, const char* chunk, uint32_t len) {
    IntState* st = (IntState*)state;
    uint32_t i = 0;
    if (!st->started) {
        st->started = TRUE;
        if (chunk[0] == '+') {
            i = 1;
        } else if (chunk[0] == '-') {
            /* An unsigned type takes "-" before zeros only: -0 is 0. */
            st->negative = TRUE;
            st->limit = st->isSigned ? st->max + 1 : 0;
            i = 1;
        }
    }
    for (; i < len; i++) {
        char c = chunk[i];
        if (!rtXmlpIsDigit(c))
            return RTERR_INVCHAR;
        st->anyDigit = TRUE;
        uint64_t d = (uint64_t)(c - '0');
        if (st->negative && !st->isSigned && d != 0)
            return RTERR_INVCHAR; /* a negative value for an unsigned type */
        if (st->magnitude > st->max / 10)
            return RTERR_TOOBIG;
        st->magnitude *= 10;
        if (st->magnitude > st->limit - d)
            return RTERR_TOOBIG;
        st->magnitude += d;
    }
    return 0;
}

int rtXmlpDecIntValue(RtxContext* pctxt, OSBOOL isSigned, uint64_t max, uint64_t* pMagnitude,
                      OSBOOL* pNegative) {
    *pMagnitude = 0;
    *pNegative = FALSE;
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    IntState st = {};
    st.isSigned = isSigned;
    st.max = st.limit = max;
    int stat = rtXmlpReadValue(pctxt, feedInt, &st, nullptr);
    if (stat == 0 && !st.anyDigit)
        stat = LOG_RTXMLPERRNEW(pctxt, RTERR_INVCHAR); /* a sign alone is no number */
    stat = LOG_RTXMLPVALUE(pctxt, stat);
    if (stat != 0)
        return stat;
    *pMagnitude = st.magnitude;
    *pNegative = st.negative;
    return 0;
}

int rtXmlpDecIntLim(RtxContext* pctxt, int32_t* pvalue, uint32_t max, uint32_t maxDiv10) {
    (void)maxDiv10; /* the worker derives it from max */
    if (pvalue != nullptr)
        *pvalue = 0;
    uint64_t magnitude;
    OSBOOL negative;
    int stat = rtXmlpDecIntValue(pctxt, TRUE, max, &magnitude, &negative);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (pvalue != nullptr)
        *pvalue = negative ? (int32_t)(0 - (int64_t)magnitude) : (int32_t)magnitude;
    return 0;
}

int rtXmlpDecInt(RtxContext* pctxt, int32_t* pvalue) {
    int stat = rtXmlpDecIntLim(pctxt, pvalue, maxInt32, maxInt32_10);
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

int rtXmlpDecInt16(RtxContext* pctxt, int16_t* pvalue) {
    int32_t value = 0;
    int stat = rtXmlpDecIntLim(pctxt, &value, maxInt16, maxInt16_10);
    if (pvalue != nullptr)
        *pvalue = (int16_t)value;
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

int rtXmlpDecInt8(RtxContext* pctxt, int8_t* pvalue) {
    int32_t value = 0;
    int stat = rtXmlpDecIntLim(pctxt, &value, maxInt8, maxInt8_10);
    if (pvalue != nullptr)
        *pvalue = (int8_t)value;
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}
