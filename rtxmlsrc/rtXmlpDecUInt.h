/* rtXmlpDecUInt.h - decoders of the unsigned integer types of 8, 16 and 32
 * bits (the 64-bit one is in rtXmlpDecUInt64.h). */
#ifndef RTXMLPDECUINT_H
#define RTXMLPDECUINT_H
#include "rtxContext.h"

/* As the signed decoders (rtXmlpDecInt.h), with "+" the only sign: "-"
 * gives -24. */
int rtXmlpDecUInt(RtxContext* pctxt, uint32_t* pvalue /* OUT */);
int rtXmlpDecUInt16(RtxContext* pctxt, uint16_t* pvalue /* OUT */);
int rtXmlpDecUInt8(RtxContext* pctxt, uint8_t* pvalue /* OUT */);

/* Worker: the range 0 to max; maxDiv10 is max / 10. */
int rtXmlpDecUIntLim(RtxContext* pctxt, uint32_t* pvalue, /* OUT */
                     uint32_t max, uint32_t maxDiv10);

#endif
