/* rtXmlDecimalFmt.h - the xsd:decimal formatter: a double written in fixed
 * point, rounded to the fractionDigits and totalDigits facets, with the
 * number format of the generated encoders. */
#ifndef RTXMLDECIMALFMT_H
#define RTXMLDECIMALFMT_H

#include "rtxContext.h"

/* Number format of a decimal type. Negative values of the first five
 * fields mean "not set". */
typedef struct RtXmlDecimalFormat {
    int8_t totalDigits;          /* maximum significant digits; used when > 0 */
    int8_t fractionDigits;       /* maximum fraction digits */
    int8_t fractionMinDigits;    /* minimum fraction digits (zeros kept or added) */
    int8_t integerMaxDigits;     /* 0 drops the integer zero of a value below 1 */
    int8_t integerMinDigits;     /* minimum integer digits (zeros in front) */
    OSBOOL signPresent;          /* "+" before a value that is not negative */
    OSBOOL pointPresent;         /* keep a point that no fraction digit follows */
    uint8_t nPatterns;           /* number of pattern texts */
    const char* const* patterns; /* patterns the text must match (rtXmlEncDecimal) */
} RtXmlDecimalFormat;

/* Writes value as decimal text. Defaults: 16 significant digits, 10
 * fraction digits. The format (null = defaults) replaces them; a pending
 * one-shot fractionDigits or totalDigits of the XML information (set by
 * rtXmlSetDigitsFacets) replaces the format's and is consumed. Rounding
 * adds half a unit of the last written place in double arithmetic; a value
 * below half a unit of the last allowed fraction digit is written as 0
 * (with "-" when negative).
 *
 * destSize 0 (or a null dest) writes to the context's output; otherwise the
 * text and its NUL go into dest. Returns 0; -12 for an infinity or NaN;
 * -1 when the text would exceed the 512-byte text area or dest; or the
 * status of the output. All failures are recorded; nothing is written on
 * failure. The context must carry its XML information (asserted). */
int rtXmlEncDecimalValue(RtxContext* pctxt, double value,
                         const RtXmlDecimalFormat* pFmt, /* format, or null */
                         char* dest,                     /* OUT: text area, or null */
                         int destSize);

#endif
