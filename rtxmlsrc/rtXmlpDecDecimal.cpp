/* rtXmlpDecDecimal.cpp - decoder of xsd:decimal values. A three-state
 * machine checks the form and counts digits; the accepted text is
 * collected and converted once at the end, correctly rounded. The double
 * must hold the value unchanged: a value that reads back as another one
 * is refused rather than narrowed. */
#include "rtXmlpDecDecimal.h"

#include "rtXmlContext.h"
#include "rtXmlDecimalFmt.h"
#include "rtXmlpUtil.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#define RTX_THIS_MODULE "rtXmlpDecDecimal"

enum { DEC_START, DEC_INT, DEC_FRAC };

typedef struct DecimalState {
    int state;
    int totalDigits, fractionDigits; /* limits */
    int total, fraction;             /* digits counted */
    OSBOOL counting;                 /* a non-zero integer digit was seen */
    OSBOOL anyDigit;
    RtXmlpTextBuf text; /* "-", digits and "." as accepted */
} DecimalState;

static int feedDecimal(void* state, const char* chunk, uint32_t len) {
    DecimalState* st = (DecimalState*)state;
    for (uint32_t i = 0; i < len; i++) {
        char c = chunk[i];
        if (st->state == DEC_START) {
            if (c == '+' || c == '-') {
                st->state = DEC_INT;
                if (c == '-' && rtXmlpTextBufAppend(&st->text, "-", 1) != 0)
                    return RTERR_NOMEM;
                continue;
            }
            if (c == '.') {
                st->state = DEC_FRAC;
                if (rtXmlpTextBufAppend(&st->text, ".", 1) != 0)
                    return RTERR_NOMEM;
                continue;
            }
            if (!rtXmlpIsDigit(c))
                return RTERR_INVCHAR;
            st->state = DEC_INT;
        }
        if (rtXmlpIsDigit(c)) {
            st->anyDigit = TRUE;
            if (st->state == DEC_INT) {
                if (c != '0')
                    st->counting = TRUE;
                if (st->counting && ++st->total > st->totalDigits)
                    return RTERR_INVREAL;
            } else {
                st->total++;
                st->fraction++;
                if (c != '0' && (st->total > st->totalDigits || st->fraction > st->fractionDigits))
                    return RTERR_INVREAL;
            }
        } else if (c != '.' || st->state == DEC_FRAC) {
            return RTERR_INVCHAR;
        } else {
            st->state = DEC_FRAC;
        }
        if (rtXmlpTextBufAppend(&st->text, &c, 1) != 0)
            return RTERR_NOMEM;
    }
    return 0;
}

/* A decimal number as its significant digits (no leading or trailing
 * zeros; none for zero) and the power of ten of the first: the value is
 * 0.d1d2... x 10^exp. The text is an optional sign, digits with at most
 * one point, and an optional exponent "e<int>". The sign is not kept:
 * both texts compared below carry the same one. */
typedef struct DecimalDigits {
    const char* digits; /* into the text */
    size_t count;       /* significant digits, inner zeros included */
    long long exp;
} DecimalDigits;

static DecimalDigits significantDigits(const char* text, size_t len) {
    DecimalDigits d = {nullptr, 0, 0};
    size_t end = len;
    const char* e = (const char*)memchr(text, 'e', len);
    long long exponent = 0;
    if (e != nullptr) { /* "e", an optional sign, digits */
        end = (size_t)(e - text);
        size_t i = end + 1;
        bool negative = i < len && text[i] == '-';
        if (i < len && (text[i] == '-' || text[i] == '+'))
            i++;
        for (; i < len && text[i] >= '0' && text[i] <= '9'; i++)
            exponent = exponent * 10 + (text[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    long long intDigits = 0; /* digits before the point, leading zeros included */
    bool point = false;
    size_t first = end, last = end; /* first and last non-zero digit */
    long long firstPos = 0;         /* digits before the first non-zero one */
    long long pos = 0;
    for (size_t i = 0; i < end; i++) {
        char c = text[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            continue; /* the sign */
        if (!point)
            intDigits++;
        if (c != '0') {
            if (first == end) {
                first = i;
                firstPos = pos;
            }
            last = i;
        }
        pos++;
    }
    if (first == end)
        return d; /* zero */
    d.digits = text + first;
    d.count = 0;
    for (size_t i = first; i <= last; i++)
        if (text[i] != '.')
            d.count++;
    d.exp = intDigits - firstPos + exponent;
    return d;
}

/* Whether the digits of a and b (each possibly with a point inside) are
 * the same. */
static bool sameDigits(const DecimalDigits& a, const DecimalDigits& b) {
    if (a.count != b.count || a.exp != b.exp)
        return false;
    const char* p = a.digits;
    const char* q = b.digits;
    for (size_t n = 0; n < a.count; p++, q++) {
        if (*p == '.')
            p++;
        if (*q == '.')
            q++;
        if (*p != *q)
            return false;
        n++;
    }
    return true;
}

/* TRUE when the double reads back as the decimal text it was converted
 * from: the shortest text that converts to the same double has the same
 * value as the input. A value with more digits than the double keeps, or
 * beyond its range, is not held unchanged. */
static bool holdsUnchanged(double value, const char* text) {
    char shortest[64];
    std::to_chars_result r =
        std::to_chars(shortest, shortest + sizeof(shortest), value, std::chars_format::scientific);
    if (r.ec != std::errc())
        return false;
    DecimalDigits in = significantDigits(text, strlen(text));
    DecimalDigits back = significantDigits(shortest, (size_t)(r.ptr - shortest));
    if (in.count == 0 || back.count == 0)
        return in.count == back.count;
    return sameDigits(in, back);
}

/* TRUE when the writer's decimal form (no format, no pending facets: at
 * most 16 significant and 10 fraction digits) gives the value back as the
 * text it was read from, so that an echo of it changes nothing. The
 * context's pending one-shot facets belong to a later write and are kept. */
static bool writesBackUnchanged(RtxContext* pctxt, double value, const char* text) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return true; /* no writer on this context */
    int32_t pendingTotal = pInfo->totalDigits;
    int32_t pendingFraction = pInfo->fractionDigits;
    pInfo->totalDigits = -1;
    pInfo->fractionDigits = -1;
    char written[512];
    uint32_t errors = rtxErrGetErrorCnt(pctxt);
    int stat = rtXmlEncDecimalValue(pctxt, value, nullptr, written, (int)sizeof(written));
    pInfo->totalDigits = pendingTotal;
    pInfo->fractionDigits = pendingFraction;
    if (stat != 0) {
        /* the refusal below is the one to report */
        rtxErrResetLastErrors(pctxt, (int)(rtxErrGetErrorCnt(pctxt) - errors));
        return false;
    }
    DecimalDigits in = significantDigits(text, strlen(text));
    DecimalDigits back = significantDigits(written, strlen(written));
    if (in.count == 0 || back.count == 0)
        return in.count == back.count;
    return sameDigits(in, back);
}

int rtXmlpDecDecimal(RtxContext* pctxt, double* pvalue, int totalDigits, int fractionDigits) {
    if (totalDigits < 0)
        totalDigits = INT_MAX;
    if (fractionDigits < 0)
        fractionDigits = INT_MAX;
    if (totalDigits < 1 || fractionDigits > totalDigits)
        return LOG_RTXMLPERRNEW(pctxt, RTERR_INVPARAM);
    if (pvalue != nullptr)
        *pvalue = 0.0;
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    DecimalState st = {};
    st.totalDigits = totalDigits;
    st.fractionDigits = fractionDigits;
    uint8_t local[64];
    rtXmlpTextBufInitLocal(&st.text, pctxt, local, sizeof(local) - 1);
    int stat = rtXmlpReadValue(pctxt, feedDecimal, &st, nullptr);
    double value = 0.0;
    if (stat == 0 && !st.anyDigit)
        stat = LOG_RTXMLPERRNEW(pctxt, RTERR_INVCHAR); /* a lone sign or point */
    if (stat == 0) {
        const char* text = rtXmlpTextBufCStr(&st.text);
        if (text == nullptr)
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
        else if (std::isinf(value = rtXmlpStrToDouble(text)) || !holdsUnchanged(value, text) ||
                 !writesBackUnchanged(pctxt, value, text))
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_TOOBIG);
        if (stat != 0)
            value = 0.0;
    }
    rtXmlpTextBufFree(&st.text);
    stat = LOG_RTXMLPVALUE(pctxt, stat);
    if (stat != 0)
        return stat;
    if (pvalue != nullptr)
        *pvalue = value;
    return 0;
}
