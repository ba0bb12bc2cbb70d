/* rtXmlpDecDecimal.h - decoder of xsd:decimal values. */
#ifndef RTXMLPDECDECIMAL_H
#define RTXMLPDECDECIMAL_H
#include "rtxContext.h"

/* Decodes the current value (white space collapsed) as a decimal number:
 * an optional sign, digits, an optional "." and digits. A negative limit
 * means none. Integer digits count towards totalDigits from the first
 * non-zero one; fraction digits count towards both limits, checked at each
 * non-zero fraction digit. The value is converted correctly rounded.
 * Returns 0; -20 (before reading) when totalDigits < 1 or fractionDigits >
 * totalDigits; -24 for a character the form does not allow; -12 for a
 * digit beyond a limit; -23 when the value is too large for a double; -21
 * for an empty value; a reader failure with a stack entry. A number needs
 * a digit: a lone sign or point gives -24. pvalue may be null; it holds 0.0 after a failure. */
int rtXmlpDecDecimal(RtxContext* pctxt, double* pvalue, /* OUT */
                     int totalDigits, int fractionDigits);

#endif
