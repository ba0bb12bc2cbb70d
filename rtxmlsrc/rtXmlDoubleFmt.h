/* rtXmlDoubleFmt.h - the xsd:float / xsd:double formatter: digits with an
 * optional exponent, or INF, -INF, NaN, with the number format of the
 * generated encoders.
 *
 * Placement (both writers): values from 1 up to below 10^10 in fixed form,
 * everything else as mantissa and exponent with one digit before the point
 * ("5E-1", "1.2345678901E10"), unless the format asks for another number
 * of integer digits or for exponent limits. */
#ifndef RTXMLDOUBLEFMT_H
#define RTXMLDOUBLEFMT_H

#include "rtxContext.h"

/* Number format of a float or double type. */
typedef struct RtXmlDoubleFormat {
    int8_t totalDigits;       /* significant digits; used when > 0 */
    int8_t fractionDigits;    /* maximum fraction digits; used when >= 0 */
    int8_t fractionMinDigits; /* minimum fraction digits; used when >= 0 */
    int8_t integerMaxDigits;  /* 0 drops the integer zero; used when >= 0 */
    int8_t integerMinDigits;  /* digits before the point; used when >= 0 */
    char expSymbol;           /* 'E' or 'e'; anything else means 'E' */
    int16_t minExp;           /* lowest exponent to write; -32768 = not set */
    int16_t maxExp;           /* highest exponent to write; 32767 = not set */
    int8_t minExpDigits;      /* minimum exponent digits (zeros in front) */
    OSBOOL signPresent;       /* "+" before a value that is not negative */
    OSBOOL pointPresent;      /* keep a point that no fraction digit follows */
    OSBOOL exponentPresent;   /* write the exponent also when it is 0 */
    OSBOOL expSignPresent;    /* "+" before an exponent that is not negative */
} RtXmlDoubleFormat;

#define RTXML_MINEXP_UNSET ((int16_t)-32768)
#define RTXML_MAXEXP_UNSET ((int16_t)32767)

/* Writes value with precision + 1 significant digits (the format's
 * totalDigits when set), rounded by adding half a unit of the last place
 * in double arithmetic; trailing zero fraction digits are dropped. A carry
 * out of the first digit raises the written exponent (9.9999999 with
 * precision 6 is "1E1"). Returns 0, -1 (recorded) when the text would
 * exceed the 512-byte text area (only extreme formats come near it), or the
 * recorded status of the output. Nothing is written on failure. */
int rtXmlEncDoubleValue(RtxContext* pctxt, double value,
                        const RtXmlDoubleFormat* pFmt, /* format, or null */
                        int precision);

/* Writes the shortest digits that read back (strtod / strtof) as the same
 * double, or with asFloat as the same float (value converted to float
 * first), placed like rtXmlEncDoubleValue. A format's fractionDigits
 * rounds those digits half-up; a format that sets totalDigits is written by
 * rtXmlEncDoubleValue with precision 6 (float) or 10 (double) instead.
 * Returns as rtXmlEncDoubleValue. */
int rtXmlEncDoubleShortValue(RtxContext* pctxt, double value, const RtXmlDoubleFormat* pFmt,
                             OSBOOL asFloat);

#endif
