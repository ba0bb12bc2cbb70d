/* rtXmlpDecInt64.h - decoder of signed 64-bit integers. */
#ifndef RTXMLPDECINT64_H
#define RTXMLPDECINT64_H
#include "rtxContext.h"

/* As rtXmlpDecInt (rtXmlpDecInt.h) for the range -9223372036854775808 to
 * 9223372036854775807. */
int rtXmlpDecInt64(RtxContext* pctxt, int64_t* pvalue /* OUT */);

#endif
