/* rtXmlpDecDouble.cpp - decoder of xsd:double and xsd:float values. A state
 * machine checks the form and chooses the status; the mantissa text and the
 * exponent are collected and converted once at the end, correctly
 * rounded. */
#include "rtXmlpDecDouble.h"

#include "rtXmlpUtil.h"
#include "rtxReal.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define RTX_THIS_MODULE "rtXmlpDecDouble"

static const char infStr[] = "INF";
static const char nanStr[] = "NaN";

/* The exponent above which a value is refused. */
#define MAX_EXPONENT 325

enum { DBL_START, DBL_SIGN, DBL_INT, DBL_FRAC, DBL_EXP_START, DBL_EXP, DBL_INF, DBL_NAN };

typedef struct DoubleState {
    int state;
    OSBOOL negative, expNegative, anyDigit, anyExpDigit;
    int exponent;
    uint32_t wordCount; /* letters of INF or NaN matched */
    RtXmlpTextBuf mantissa;
} DoubleState;

static int appendChar(DoubleState* st, char c) {
    return (rtXmlpTextBufAppend(&st->mantissa, &c, 1) != 0) ? RTERR_NOMEM : 0;
}

static int feedDouble(void* state, const char* chunk, uint32_t len) {
    DoubleState* st = (DoubleState*)state;
    for (uint32_t i = 0; i < len; i++) {
        char c = chunk[i];
        switch (st->state) {
        case DBL_START:
        case DBL_SIGN:
            if (st->state == DBL_START && (c == '+' || c == '-')) {
                st->negative = (c == '-');
                st->state = DBL_SIGN;
            } else if (st->state == DBL_START && c == 'N') {
                st->state = DBL_NAN;
                st->wordCount = 1;
            } else if (c == 'I') {
                st->state = DBL_INF;
                st->wordCount = 1;
            } else if (rtXmlpIsDigit(c)) {
                st->state = DBL_INT;
                i--; /* the integer part takes it */
            } else if (c == '.') {
                st->state = DBL_FRAC;
                if (appendChar(st, c) != 0)
                    return RTERR_NOMEM;
            } else {
                return RTERR_INVCHAR;
            }
            break;
        case DBL_INT:
        case DBL_FRAC:
            if (rtXmlpIsDigit(c)) {
                st->anyDigit = TRUE;
                if (appendChar(st, c) != 0)
                    return RTERR_NOMEM;
            } else if (c == '.' && st->state == DBL_INT) {
                st->state = DBL_FRAC;
                if (appendChar(st, c) != 0)
                    return RTERR_NOMEM;
            } else if (c == 'E' || c == 'e') {
                st->state = DBL_EXP_START;
            } else {
                return RTERR_INVCHAR;
            }
            break;
        case DBL_EXP_START:
            if (c == '+' || c == '-') {
                st->expNegative = (c == '-');
                st->state = DBL_EXP;
                break;
            }
            if (!rtXmlpIsDigit(c))
                return RTERR_INVCHAR;
            st->state = DBL_EXP;
            /* fall through */
        case DBL_EXP:
            if (!rtXmlpIsDigit(c))
                return RTERR_INVCHAR;
            st->anyExpDigit = TRUE;
            st->exponent = st->exponent * 10 + (c - '0');
            if (st->exponent > MAX_EXPONENT)
                return RTERR_TOOBIG;
            break;
        case DBL_INF:
        case DBL_NAN: {
            const char* word = (st->state == DBL_INF) ? infStr : nanStr;
            if (st->wordCount >= 3 || c != word[st->wordCount])
                return RTERR_INVREAL;
            st->wordCount++;
            break;
        }
        }
    }
    return 0;
}

/* The value of a finished parse, or a failure status. A mantissa needs a
 * digit and an exponent mark needs digits: a lone sign or point, ".e1" or
 * "1e" are no numbers. A float must lie within the float's range: a value
 * that would round to infinity as a float is refused, not narrowed. */
static int finishDouble(DoubleState* st, OSBOOL single, double* pValue) {
    if (st->state == DBL_INF || st->state == DBL_NAN) {
        if (st->wordCount != 3)
            return RTERR_INVREAL;
        if (st->state == DBL_NAN)
            *pValue = rtxGetNaN();
        else
            *pValue = st->negative ? rtxGetMinusInfinity() : rtxGetPlusInfinity();
        return 0;
    }
    if (!st->anyDigit || st->state == DBL_EXP_START || (st->state == DBL_EXP && !st->anyExpDigit))
        return RTERR_INVCHAR;
    char exp[16];
    snprintf(exp, sizeof(exp), "e%s%d", st->expNegative ? "-" : "", st->exponent);
    if (rtXmlpTextBufAppend(&st->mantissa, exp, (uint32_t)strlen(exp)) != 0)
        return RTERR_NOMEM;
    const char* text = rtXmlpTextBufCStr(&st->mantissa);
    if (text == nullptr)
        return RTERR_NOMEM;
    /* A float is rounded once, from the text straight to the nearest float
     * (ties to even): rounding to a double first and then to a float may
     * take a value just past the midpoint between two floats back to the
     * lower one. The double then holds that float exactly. */
    double value = single ? (double)rtXmlpStrToFloat(text) : rtXmlpStrToDouble(text);
    if (std::isinf(value))
        return RTERR_TOOBIG;
    *pValue = st->negative ? -value : value;
    return 0;
}

static int decodeReal(RtxContext* pctxt, double* pvalue, OSBOOL single) {
    if (pvalue != nullptr)
        *pvalue = 0.0;
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    DoubleState st = {};
    uint8_t local[64];
    rtXmlpTextBufInitLocal(&st.mantissa, pctxt, local, sizeof(local) - 1);
    int stat = rtXmlpReadValue(pctxt, feedDouble, &st, nullptr);
    double value = 0.0;
    if (stat == 0) {
        int fin = finishDouble(&st, single, &value);
        if (fin != 0) {
            rtXmlpTextBufFree(&st.mantissa);
            return LOG_RTXMLPERRNEW(pctxt, fin);
        }
    }
    rtXmlpTextBufFree(&st.mantissa);
    stat = LOG_RTXMLPVALUE(pctxt, stat);
    if (stat != 0)
        return stat;
    if (pvalue != nullptr)
        *pvalue = value;
    return 0;
}

int rtXmlpDecDouble(RtxContext* pctxt, double* pvalue) {
    return decodeReal(pctxt, pvalue, FALSE);
}

int rtXmlpDecFloat(RtxContext* pctxt, double* pvalue) {
    return decodeReal(pctxt, pvalue, TRUE);
}
