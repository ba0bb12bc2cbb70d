/* rtXmlpDecDecimal.cpp - decoder of xsd:decimal values. A three-state
 * machine checks the form and counts digits; the accepted text is
 * collected and converted once at the end, correctly rounded. */
#include "rtXmlpDecDecimal.h"

#include "rtXmlpUtil.h"

#include <climits>
#include <cmath>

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
    if (stat == 0 && st.anyDigit) {
        const char* text = rtXmlpTextBufCStr(&st.text);
        if (text == nullptr)
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
        else if (std::isinf(value = rtXmlpStrToDouble(text)))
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
