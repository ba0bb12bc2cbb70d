/* rtXmlEncDecimal.h - xsd:decimal elements and attributes: the text of the
 * decimal formatter (rtXmlDecimalFmt.h), checked against the format's
 * pattern list in the element form. */
#ifndef RTXMLENCDECIMAL_H
#define RTXMLENCDECIMAL_H

#include "rtXmlDecimalFmt.h"

struct RtXmlNamespace;

/* Writes <name>text</name>; a null name writes the text as content of the
 * element that is open. When the format lists patterns, the text must
 * match one of them, tried in order (each compiled once per context, in
 * its cache of compiled patterns): a pattern that does not compile gives
 * -34 (the compiler's error, with this module's entry); no match gives -35
 * and no content is written. Returns 0 or a recorded status (-12 for an
 * infinity or NaN, -1, output failures). */
int rtXmlEncDecimal(RtxContext* pctxt, double value, const char* elemName,
                    struct RtXmlNamespace* pNS, /* element namespace, or null */
                    const RtXmlDecimalFormat* pFmt /* format, or null */);

/* Writes ' name="text"' into the open start tag without a pattern test;
 * the state is not touched; the closing quote is written also when the
 * text failed. attrName must not be null (asserted). */
int rtXmlEncDecimalAttr(RtxContext* pctxt, double value, const char* attrName, size_t attrNameLen,
                        const RtXmlDecimalFormat* pFmt);

#endif
