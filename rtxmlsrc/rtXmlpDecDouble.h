/* rtXmlpDecDouble.h - decoder of xsd:double and xsd:float values. */
#ifndef RTXMLPDECDOUBLE_H
#define RTXMLPDECDOUBLE_H
#include "rtxContext.h"

/* Decodes the current value (white space collapsed) as a double: an
 * optional sign, digits, an optional "." and digits, an optional "E" or
 * "e" with an optional sign and digits; or "INF" with an optional sign, or
 * "NaN". The value is converted correctly rounded. Returns 0; -24 for a
 * character the form does not allow; -12 for a wrong or incomplete INF or
 * NaN; -23 for an exponent above 325 or a value that overflows; -21 for an
 * empty value; a reader failure with a stack entry. A mantissa needs a
 * digit and an exponent mark needs digits: a lone sign or point, ".e1",
 * "1e" and "1e+" give -24. pvalue may be null; it holds 0.0 after a
 * failure. */
int rtXmlpDecDouble(RtxContext* pctxt, double* pvalue /* OUT */);

/* rtXmlpDecDouble for xsd:float, whose value is held in a double: a
 * finite value that rounds to infinity as a float (such as 1e308 or
 * 3.4028236e38) gives -23 instead of being narrowed to INF. */
int rtXmlpDecFloat(RtxContext* pctxt, double* pvalue /* OUT */);

#endif
