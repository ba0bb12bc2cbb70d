/* rtXmlpDecUInt64.h - decoder of unsigned 64-bit integers. */
#ifndef RTXMLPDECUINT64_H
#define RTXMLPDECUINT64_H
#include "rtxContext.h"

/* As rtXmlpDecUInt (rtXmlpDecUInt.h) for the range 0 to
 * 18446744073709551615. */
int rtXmlpDecUInt64(RtxContext* pctxt, uint64_t* pvalue /* OUT */);

#endif
