/* rtXmlDoubleFmt.cpp - xsd:float and xsd:double text of a double.
 *
 * Two ways to the digits, one placement. rtXmlEncDoubleValue takes
 * precision + 1 digits from the mantissa by double arithmetic (add half a
 * unit of the last place, truncate); rtXmlEncDoubleShortValue takes the
 * shortest digits that read back as the same number (std::to_chars), so an
 * echoed value keeps its value. Both then place the digits the same way:
 * fixed form for decimal exponents 0 to 9, exponent form otherwise, unless
 * the format says otherwise. Workload: one call per float or double value. */
#include "rtXmlDoubleFmt.h"

#include "rtXmlNumFmtInt.h"
#include "rtxBuffer.h"
#include "rtxError.h"
#include "rtxReal.h"

#include <algorithm>
#include <charconv>

#define RTX_THIS_MODULE "rtXmlDoubleFmt"

namespace {

/* Shortest round-trip digits of a non-negative value: value =
 * d0.d1d2... x 10^E, no trailing zeros ("0" and E 0 for zero). */
struct ShortDigits {
    char digits[40];
    int count;
    int E;
};

template <typename Real> void shortestDigits(Real mag, ShortDigits* sd) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), mag, std::chars_format::scientific);
    const char* p = buf;
    int n = 0;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.' && n < (int)sizeof(sd->digits))
            sd->digits[n++] = *p;
    }
    int e = 0;
    bool negExp = false;
    if (p < res.ptr)
        ++p; /* the 'e' */
    if (p < res.ptr && (*p == '-' || *p == '+'))
        negExp = (*p++ == '-');
    for (; p < res.ptr; ++p)
        e = e * 10 + (*p - '0');
    while (n > 1 && sd->digits[n - 1] == '0')
        n--;
    sd->count = n;
    sd->E = negExp ? -e : e;
}

/* Rounds the digit string half-up to keep digits; a carry out of the first
 * digit leaves "1" and raises the exponent. */
void roundDigits(ShortDigits* sd, int64_t keep, int64_t* pE) {
    if (keep >= sd->count)
        return;
    bool up = sd->digits[keep] >= '5';
    sd->count = (int)keep;
    if (up) {
        int i = (int)keep - 1;
        while (i >= 0 && sd->digits[i] == '9')
            sd->digits[i--] = '0';
        if (i < 0) {
            sd->digits[0] = '1';
            sd->count = 1;
            *pE += 1;
        } else {
            sd->digits[i] += 1;
        }
    }
    while (sd->count > 1 && sd->digits[sd->count - 1] == '0')
        sd->count--;
}

/* The value as a float (converted as the hardware rounds, beyond the
 * float range to an infinity), back in a double. */
double asFloatValue(double value) {
    if (std::isnan(value))
        return value;
    if (std::fabs(value) >= 0x1.ffffffp127) /* rounds past FLT_MAX */
        return std::copysign(HUGE_VAL, value);
    return (double)(float)value;
}

/* Facets of one call, with the defaults filled in. */
struct RealParms {
    int64_t T, F, IMAX, IMIN, FMIN;
    bool iminSet, minExpSet, maxExpSet;
    int64_t minExp, maxExp, minExpDigits;
    char expChar;
    bool sign, point, expAlways, expSign;

    RealParms(const RtXmlDoubleFormat* f, int precision) {
        T = (f != nullptr && f->totalDigits > 0) ? f->totalDigits : (int64_t)precision + 1;
        F = (f != nullptr && f->fractionDigits >= 0) ? f->fractionDigits : RTXML_NUMFMT_UNLIMITED;
        IMAX = (f != nullptr && f->integerMaxDigits >= 0) ? f->integerMaxDigits
                                                          : RTXML_NUMFMT_UNLIMITED;
        iminSet = f != nullptr && f->integerMinDigits >= 0;
        IMIN = iminSet ? f->integerMinDigits : 1;
        FMIN = (f != nullptr && f->fractionMinDigits >= 0) ? f->fractionMinDigits : 0;
        minExpSet = f != nullptr && f->minExp != RTXML_MINEXP_UNSET;
        maxExpSet = f != nullptr && f->maxExp != RTXML_MAXEXP_UNSET;
        minExp = minExpSet ? f->minExp : 0;
        maxExp = maxExpSet ? f->maxExp : 0;
        minExpDigits = (f != nullptr) ? f->minExpDigits : 0;
        expChar = (f != nullptr && f->expSymbol == 'e') ? 'e' : 'E';
        sign = f != nullptr && f->signPresent;
        point = f != nullptr && f->pointPresent;
        expAlways = f != nullptr && f->exponentPresent;
        expSign = f != nullptr && f->expSignPresent;
    }
};

/* Builds the text of a finite or special value. sd null: digits from the
 * mantissa with the given precision; otherwise the given digits. */
void buildReal(RtXmlNumText& t, double value, const RealParms& k, int precision, ShortDigits* sd) {
    if (rtxIsPlusInfinity(value) || rtxIsMinusInfinity(value) || rtxIsNaN(value)) {
        const char* s = rtxIsNaN(value) ? "NaN" : (value > 0) ? "INF" : "-INF";
        while (*s != 0)
            t.put(*s++);
        return;
    }
    bool negative = value < 0 || rtxIsMinusZero(value);
    double mag = std::fabs(value);

    double M = 0;
    int E = 0;
    if (sd != nullptr)
        E = sd->E;
    else
        rtXmlNumSplit(mag, &M, &E);

    if (negative)
        t.put('-');
    else if (k.sign)
        t.put('+');

    /* Digits before the point (N) and the exponent that will be written. */
    int64_t N = 1, Ew = E;
    if (k.iminSet) {
        N = k.IMIN;
        Ew = E - (N - 1);
    } else if (k.minExpSet && E < k.minExp) {
        N = N - (k.minExp - E);
        Ew = k.minExp;
    } else if (k.maxExpSet && E > k.maxExp) {
        N = N + (E - k.maxExp);
        Ew = k.maxExp;
    } else if (E > 0 && E < 10) {
        N = E + 1;
        Ew = 0;
    }
    int64_t P = N - 1;
    int64_t T = k.T;

    if (sd != nullptr) {
        if (k.F != RTXML_NUMFMT_UNLIMITED) {
            int64_t keep = P + k.F + 1; /* digits down to the last fraction place */
            roundDigits(sd, (keep < 1) ? 1 : keep, &Ew);
        }
        T = sd->count;
    } else if (M != 0) {
        int64_t R;
        if (P > T - 1)
            R = 1 - T;
        else if (k.F == RTXML_NUMFMT_UNLIMITED)
            R = -(int64_t)precision;
        else if (P > 0)
            R = -std::min(k.F + P, T - 1);
        else
            R = -std::min(k.F, T - 1);
        R = std::max<int64_t>(-400, std::min<int64_t>(400, R));
        M = M + 0.5 * pow(10.0, (double)R);
        if (M >= 10) {
            M = M / 10;
            Ew += 1;
        }
    }

    RtXmlDigitParms p{P, T, k.F, 0, k.FMIN, k.point};
    if (P < 0) {
        if (k.IMAX > 0)
            t.put('0');
        t.put('.');
        t.fill('0', -P - 1);
        p.C = -P - 1;
        p.P = -1;
    } else {
        t.fill('0', k.IMIN - P - 1);
    }
    RtXmlDigitSource src;
    src.M = M;
    if (sd != nullptr) {
        src.digits = sd->digits;
        src.count = sd->count;
    }
    rtXmlNumPlaceDigits(t, src, p);

    if (Ew != 0 || k.expAlways) {
        t.put(k.expChar);
        if (Ew < 0)
            t.put('-');
        else if (k.expSign)
            t.put('+');
        uint64_t a = (uint64_t)((Ew < 0) ? -Ew : Ew);
        char digits[24];
        int n = 0;
        do {
            digits[n++] = (char)('0' + a % 10);
            a /= 10;
        } while (a != 0);
        t.fill('0', k.minExpDigits - n);
        while (n > 0)
            t.put(digits[--n]);
    }
}

int writeText(RtxContext* pctxt, RtXmlNumText& t, int line) {
    if (t.full)
        return rtxErrSetNewData(pctxt, RTERR_BUFOVFLW, RTX_THIS_MODULE, line);
    int stat = rtxCopyAsciiText(pctxt, t.finish());
    return (stat != 0) ? rtxErrSetData(pctxt, stat, RTX_THIS_MODULE, line) : 0;
}

} // namespace

int rtXmlEncDoubleValue(RtxContext* pctxt, double value, const RtXmlDoubleFormat* pFmt,
                        int precision) {
    RtXmlNumText t;
    buildReal(t, value, RealParms(pFmt, precision), precision, nullptr);
    return writeText(pctxt, t, __LINE__);
}

int rtXmlEncDoubleShortValue(RtxContext* pctxt, double value, const RtXmlDoubleFormat* pFmt,
                             OSBOOL asFloat) {
    int precision = asFloat ? 6 : 10;
    if (pFmt != nullptr && pFmt->totalDigits > 0)
        return rtXmlEncDoubleValue(pctxt, value, pFmt, precision);

    if (asFloat)
        value = asFloatValue(value);
    ShortDigits sd{};
    if (std::isfinite(value)) {
        if (asFloat)
            shortestDigits((float)std::fabs(value), &sd);
        else
            shortestDigits(std::fabs(value), &sd);
    }
    RtXmlNumText t;
    buildReal(t, value, RealParms(pFmt, precision), precision, &sd);
    return writeText(pctxt, t, __LINE__);
}
