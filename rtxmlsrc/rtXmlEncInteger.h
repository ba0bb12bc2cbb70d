/* rtXmlEncInteger.h - declarations of the integer encoders of module
 * rtXmlEncInt (the header name rtXmlEncInt.h belongs to the writer's
 * private helpers): signed and unsigned 32- and 64-bit integers as decimal
 * text, as element content, as a whole element or as an attribute.
 *
 * Value forms set the writer state to XMLENC_CONTENT; element forms with a
 * null name write the digits as content of the element that is open;
 * attribute forms write ' name="digits"' into the open start tag without
 * touching the state (attrName must not be null: asserted). All return 0
 * or a recorded status (-1 when a fixed buffer is full). */
#ifndef RTXMLENCINTEGER_H
#define RTXMLENCINTEGER_H

#include "rtxContext.h"

struct RtXmlNamespace;

int rtXmlEncIntValue(RtxContext* pctxt, int32_t value);
int rtXmlEncUIntValue(RtxContext* pctxt, uint32_t value);
int rtXmlEncInt64Value(RtxContext* pctxt, int64_t value);
int rtXmlEncUInt64Value(RtxContext* pctxt, uint64_t value);

int rtXmlEncInt(RtxContext* pctxt, int32_t value, const char* elemName, struct RtXmlNamespace* pNS);
int rtXmlEncUInt(RtxContext* pctxt, uint32_t value, const char* elemName,
                 struct RtXmlNamespace* pNS);
int rtXmlEncInt64(RtxContext* pctxt, int64_t value, const char* elemName,
                  struct RtXmlNamespace* pNS);
int rtXmlEncUInt64(RtxContext* pctxt, uint64_t value, const char* elemName,
                   struct RtXmlNamespace* pNS);

int rtXmlEncIntAttr(RtxContext* pctxt, int32_t value, const char* attrName, size_t attrNameLen);
int rtXmlEncUIntAttr(RtxContext* pctxt, uint32_t value, const char* attrName, size_t attrNameLen);
int rtXmlEncInt64Attr(RtxContext* pctxt, int64_t value, const char* attrName, size_t attrNameLen);
int rtXmlEncUInt64Attr(RtxContext* pctxt, uint64_t value, const char* attrName, size_t attrNameLen);

#endif
