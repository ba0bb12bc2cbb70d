/* rtXmlpDecDynHexStr.h - decoder of xsd:hexBinary values. */
#ifndef RTXMLPDECDYNHEXSTR_H
#define RTXMLPDECDYNHEXSTR_H
#include "rtXmlCommonDefs.h"
#include "rtxContext.h"

/* Decodes the current value (white space collapsed) as hex digits of
 * either case into bytes of the context heap; an odd number of digits
 * reads as if a "0" stood before them. An empty value gives 0 bytes and a
 * null pointer. Returns 0; -11 for a character that is not a hex digit
 * (recorded); a memory or reader failure with a stack entry. pvalue may
 * be null; it is empty after a failure. */
int rtXmlpDecDynHexStr(RtxContext* pctxt, RtxOctets* pvalue /* OUT */);

#endif
