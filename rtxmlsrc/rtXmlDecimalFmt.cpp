/* rtXmlDecimalFmt.cpp - xsd:decimal text of a double.
 *
 * The steps are plain double arithmetic (split into mantissa and exponent,
 * add half a unit of the last place, take digits by truncation); the build
 * keeps floating-point contraction off so the results do not depend on
 * the compiler. Workload: one call per decimal value of a response. */
#include "rtXmlDecimalFmt.h"

#include "rtXmlContext.h"
#include "rtXmlNumFmtInt.h"
#include "rtxBuffer.h"
#include "rtxCharStr.h"
#include "rtxError.h"
#include "rtxReal.h"

#define RTX_THIS_MODULE "rtXmlDecimalFmt"

/* Takes a pending one-shot facet: its value when it is usable, and marks it
 * consumed either way. */
static int64_t takeFacet(int32_t* pFacet, int64_t current, int32_t lowest) {
    int32_t v = *pFacet;
    if (v < 0)
        return current;
    *pFacet = -1;
    return (v >= lowest) ? v : current;
}

int rtXmlEncDecimalValue(RtxContext* pctxt, double value, const RtXmlDecimalFormat* pFmt,
                         char* dest, int destSize) {
    RTX_ASSERT(0 != pctxt->pXMLInfo);
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);

    bool negative = value < 0;
    double mag = negative ? -value : value;
    if (mag == 0)
        mag = 0; /* negative zero is plain zero */

    int64_t T = 16, F = 10, IMAX = RTXML_NUMFMT_UNLIMITED, IMIN = 0, FMIN = 0;
    if (pFmt != nullptr) {
        if (pFmt->totalDigits > 0)
            T = pFmt->totalDigits;
        if (pFmt->fractionDigits >= 0)
            F = pFmt->fractionDigits;
        if (pFmt->integerMaxDigits >= 0)
            IMAX = pFmt->integerMaxDigits;
        if (pFmt->integerMinDigits >= 0)
            IMIN = pFmt->integerMinDigits;
        if (pFmt->fractionMinDigits >= 0)
            FMIN = pFmt->fractionMinDigits;
    }
    /* totalDigits must be positive to mean anything; a pending 0 is
     * consumed and ignored. */
    F = takeFacet(&pInfo->fractionDigits, F, 0);
    T = takeFacet(&pInfo->totalDigits, T, 1);

    /* Refused only now: the pending facets belonged to this value and must
     * not fall to an unrelated later one. */
    if (rtxIsPlusInfinity(value) || rtxIsMinusInfinity(value) || rtxIsNaN(value))
        return LOG_RTERRNEW(pctxt, RTERR_INVREAL);

    double M = 0;
    int E = 0;
    rtXmlNumSplit(mag, &M, &E);

    if (M != 0) {
        int64_t R = -15;
        if (F != RTXML_NUMFMT_UNLIMITED) {
            int64_t a = F + E, b = T - 1;
            R = -((a < b) ? a : b);
            if (R > 400) /* beyond any double: 10^R is infinite anyway */
                R = 400;
            if (R < -400)
                R = -400;
        }
        M = M + 0.5 * pow(10.0, (double)R);
        if (M >= 10) {
            M = M / 10;
            E += 1;
        }
    }
    if (E < -F) { /* below half a unit of the last allowed fraction digit */
        M = 0;
        E = 0;
    }

    RtXmlNumText t;
    if (negative)
        t.put('-');
    else if (pFmt != nullptr && pFmt->signPresent)
        t.put('+');

    RtXmlDigitParms p{0, T, F, 0, FMIN, pFmt != nullptr && pFmt->pointPresent};
    if (E < 0) {
        if (IMAX > 0)
            t.fill('0', (IMIN > 1) ? IMIN : 1);
        t.put('.');
        t.fill('0', -(int64_t)E - 1);
        p.C = -(int64_t)E - 1;
        p.P = -1;
    } else {
        t.fill('0', IMIN - (E + 1));
        p.P = E;
    }
    RtXmlDigitSource src;
    src.M = M;
    rtXmlNumPlaceDigits(t, src, p);
    if (t.full)
        return LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
    const char* text = t.finish();

    if (dest == nullptr || destSize == 0) {
        int stat = rtxCopyAsciiText(pctxt, text);
        return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
    }
    if (destSize < 0 || t.len + 1 > destSize ||
        rtxStrcpy(dest, (uint32_t)destSize, text) == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
    return 0;
}
