/* rtXmlEncHexBinary.h - xsd:hexBinary values: two hex digits per byte,
 * high half first, lower case (upper case when the context carries
 * RTXCTXT_UPPER_HEX), no separators. */
#ifndef RTXMLENCHEXBINARY_H
#define RTXMLENCHEXBINARY_H

#include "rtxContext.h"

struct RtXmlNamespace;

/* Writes the digits of nocts bytes as content (state XMLENC_CONTENT),
 * reserving all 2 x nocts bytes at once. Returns 0 or a recorded status
 * (-1 when they do not fit a fixed buffer). */
int rtXmlEncHexStrValue(RtxContext* pctxt, uint32_t nocts, const uint8_t* data);

/* Writes <name>digits</name>. No bytes: the empty-element form for any
 * non-null name (an empty name only closes the open start tag), state
 * XMLENC_END_TAG; nothing without a name. Returns 0 or a recorded status. */
int rtXmlEncHexBinary(RtxContext* pctxt, uint32_t nocts, const uint8_t* data, const char* elemName,
                      struct RtXmlNamespace* pNS);

/* Writes ' name="digits"' into the open start tag; the state is not
 * touched; the closing quote is written also when the digits failed.
 * attrName must not be null (asserted). */
int rtXmlEncHexBinaryAttr(RtxContext* pctxt, uint32_t nocts, const uint8_t* data,
                          const char* attrName, size_t attrNameLen);

#endif
