/* rtXmlpDecInt.h - decoders of the signed integer types of 8, 16 and 32
 * bits (the 64-bit one is in rtXmlpDecInt64.h). */
#ifndef RTXMLPDECINT_H
#define RTXMLPDECINT_H
#include "rtxContext.h"

/* Each decodes the current value (white space collapsed) as an optional
 * "+" or "-" followed by decimal digits (leading zeros allowed) in the
 * range of its type. Returns 0; -24 for another character, -23 out of
 * range, -21 for an empty value (recorded); a reader failure with a stack
 * entry. A lone sign is no number (-24). pvalue may be null; it holds 0
 * after a failure. */
int rtXmlpDecInt(RtxContext* pctxt, int32_t* pvalue /* OUT */);
int rtXmlpDecInt16(RtxContext* pctxt, int16_t* pvalue /* OUT */);
int rtXmlpDecInt8(RtxContext* pctxt, int8_t* pvalue /* OUT */);

/* Worker: the range -(max + 1) to max; maxDiv10 is max / 10. */
int rtXmlpDecIntLim(RtxContext* pctxt, int32_t* pvalue, /* OUT */
                    uint32_t max, uint32_t maxDiv10);

#endif
