/* rtXmlNumFmtInt.h - pieces shared by the decimal and float/double
 * formatters: the bounded text area, the split of a magnitude into mantissa
 * and decimal exponent, and the digit placement (digits, integer fill,
 * trailing zeros, final point).
 *
 * Both formatters build their text in one 512-byte area on the stack. A
 * character that would not fit (with the NUL) is not written and marks the
 * area full; the formatter then fails with -1 instead of writing past it.
 * Counters are 64-bit so that facets up to INT32_MAX cannot wrap. */
#ifndef RTXMLNUMFMTINT_H
#define RTXMLNUMFMTINT_H

#include "rtxCommonDefs.h"

#include <cmath>
#include <cstring>

/* Size of the text area, NUL included. */
#define RTXML_NUMFMT_AREA 512

/* "No limit" for the fraction-digit and integer-digit facets. */
#define RTXML_NUMFMT_UNLIMITED 2147483647

struct RtXmlNumText {
    char text[RTXML_NUMFMT_AREA];
    int len = 0;
    bool full = false; /* something did not fit: the text is unusable */

    void put(char c) {
        if (len < RTXML_NUMFMT_AREA - 1)
            text[len++] = c;
        else
            full = true;
    }
    /* n copies of c; nothing for n <= 0. */
    void fill(char c, int64_t n) {
        if (n <= 0)
            return;
        if (n > RTXML_NUMFMT_AREA - 1 - len) {
            full = true;
            return;
        }
        memset(text + len, c, (size_t)n);
        len += (int)n;
    }
    const char* finish() {
        text[len] = '\0';
        return text;
    }
};

/* Splits a finite magnitude into M x 10^E with 1 <= M < 10 (zero: M 0, E 0)
 * by the formatters' double arithmetic: E from the base-2 exponent, M by
 * one division by a power of ten, then corrected by tens. */
inline void rtXmlNumSplit(double mag, double* pM, int* pE) {
    int e2 = 0;
    (void)frexp(mag, &e2);
    int E = (int)(e2 * 0.3010299956639812); /* truncated toward zero */
    double M = (E == 0) ? mag : mag / pow(10.0, E);
    if (M != 0) {
        while (M >= 10) {
            M = M / 10;
            E += 1;
        }
        while (M < 1) {
            M = M * 10;
            E -= 1;
        }
    } else {
        E = 0;
    }
    *pM = M;
    *pE = E;
}

/* Where the digits come from: the mantissa by truncation (digits null), or
 * a ready digit string (zeros once it runs out). */
struct RtXmlDigitSource {
    double M = 0;
    const char* digits = nullptr;
    int count = 0;
    int next = 0;

    /* Only zeros would follow: stopping here gives the same text, because
     * trailing zero fraction digits are dropped (down to FMIN, which is
     * padded back) and integer places are filled with zeros anyway. */
    bool exhausted() const {
        return (digits != nullptr) ? next >= count : M == 0;
    }

    int take() {
        if (digits != nullptr)
            return (next < count) ? digits[next++] - '0' : 0;
        /* M stays below 10 for any sound precision; a format or precision
         * that rounds beyond the first digit must still give a digit. */
        int D = (M >= 9) ? 9 : (int)M;
        M = (M - D) * 10;
        return D;
    }
};

/* Facets of the digit placement. */
struct RtXmlDigitParms {
    int64_t P;      /* position of the next digit: 0 units, -1 first fraction */
    int64_t T;      /* significant digits still allowed */
    int64_t F;      /* maximum fraction digits */
    int64_t C;      /* fraction digits written so far */
    int64_t FMIN;   /* minimum fraction digits */
    bool keepPoint; /* a point no fraction digit follows stays */
};

/* TRUE when one of the first n characters is a digit. */
inline bool rtXmlNumHasDigit(const char* text, int n) {
    for (int i = 0; i < n; i++) {
        if (text[i] >= '0' && text[i] <= '9')
            return true;
    }
    return false;
}

/* Writes the digits (at least one; integer digits while T allows, fraction
 * digits while T and F allow), the integer places left when the
 * significant digits ran out, drops a trailing run of zero fraction digits
 * down to FMIN, pads to FMIN and drops a final point unless keepPoint.
 * Integer digits do not wait for F: with F 0, 123 stays 123, not 100. */
inline void rtXmlNumPlaceDigits(RtXmlNumText& t, RtXmlDigitSource& src, RtXmlDigitParms& p) {
    int runStart = -1; /* text index of the trailing zero run, -1 = none */
    int64_t runLen = 0;
    do {
        int D = src.take();
        t.put((char)('0' + D));
        if (p.P < 0) {
            p.C += 1;
            if (D != 0) {
                runStart = -1;
            } else {
                if (runStart < 0) {
                    runStart = t.len - 1;
                    runLen = 0;
                }
                runLen += 1;
            }
        } else if (p.P == 0) {
            t.put('.');
        }
        p.P -= 1;
        p.T -= 1;
    } while (p.T > 0 && (p.P >= 0 || p.C < p.F) && !src.exhausted() && !t.full);

    while (p.P >= 0 && !t.full) {
        t.put('0');
        if (p.P == 0)
            t.put('.');
        p.P -= 1;
    }
    if (t.full)
        return;

    if (runStart >= 0 && p.C > p.FMIN) {
        int64_t before = p.C - runLen; /* fraction digits in front of the run */
        int64_t keep = (before < p.FMIN) ? p.FMIN - before : 0;
        /* A zero without integer digit (integerMaxDigits 0) keeps one
         * fraction zero: ".0", never a text without any digit. */
        if (keep == 0 && !rtXmlNumHasDigit(t.text, runStart))
            keep = 1;
        int64_t removed = runLen - keep;
        t.len -= (int)removed;
        p.C -= removed;
        p.P += removed;
    }
    while (p.C < p.FMIN && !t.full) {
        t.put('0');
        p.C += 1;
        p.P -= 1;
    }
    if (p.P == -1 && !p.keepPoint && t.len > 0 && t.text[t.len - 1] == '.')
        t.len -= 1;
}

#endif
