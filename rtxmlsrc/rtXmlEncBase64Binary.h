/* rtXmlEncBase64Binary.h - xsd:base64Binary values: RFC 4648 base64 with
 * the standard alphabet and "=" padding, without line breaks. */
#ifndef RTXMLENCBASE64BINARY_H
#define RTXMLENCBASE64BINARY_H

#include "rtxContext.h"

struct RtXmlNamespace;

/* Writes the base64 text of nocts bytes as content, in pieces of 128
 * characters; the state becomes XMLENC_CONTENT at the end. Returns 0 or the
 * recorded status of the output. */
int rtXmlEncBase64StrValue(RtxContext* pctxt, uint32_t nocts, const uint8_t* data);

/* Writes <name>text</name>. No bytes: the empty-element form for a
 * non-empty name, state XMLENC_END_TAG; nothing for a null or empty name.
 * Returns 0 or a recorded status. */
int rtXmlEncBase64Binary(RtxContext* pctxt, uint32_t nocts, const uint8_t* data,
                         const char* elemName, struct RtXmlNamespace* pNS);

/* Writes ' name="text"' into the open start tag; the state is not touched;
 * the closing quote is written also when the text failed. attrName must
 * not be null (asserted). */
int rtXmlEncBase64BinaryAttr(RtxContext* pctxt, uint32_t nocts, const uint8_t* data,
                             const char* attrName, size_t attrNameLen);

#endif
