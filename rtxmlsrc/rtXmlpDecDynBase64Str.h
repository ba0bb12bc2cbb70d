/* rtXmlpDecDynBase64Str.h - decoder of xsd:base64Binary values. */
#ifndef RTXMLPDECDYNBASE64STR_H
#define RTXMLPDECDYNBASE64STR_H
#include "rtXmlCommonDefs.h"
#include "rtxContext.h"

/* Decodes the current value as Base64 of the standard alphabet into bytes
 * of the context heap. Blanks, tabs, carriage returns and line feeds are
 * passed over anywhere; "=" may only stand as the third or fourth symbol of
 * a group and be followed by nothing but "=" and white space; the number of
 * symbols must be a multiple of 4. An empty value gives 0 bytes and a null
 * pointer. Returns 0; -31 (recorded) for any other form; a memory or reader
 * failure with a stack entry. pvalue may be null; it is empty after a
 * failure. */
int rtXmlpDecDynBase64Str(RtxContext* pctxt, RtxOctets* pvalue /* OUT */);

#endif
