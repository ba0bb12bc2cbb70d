/* rtXmlpDecAny.h - raw copies of wildcard content: the markup exactly as
 * written in the input. */
#ifndef RTXMLPDECANY_H
#define RTXMLPDECANY_H
#include "rtxContext.h"

/* Copies the content of the element whose start tag was consumed last (its
 * child tags, text with references as written, comments, processing
 * instructions from their "<?", CDATA sections with their markers) into a
 * NUL-terminated UTF-8 text of the context heap, up to, not including, the
 * element's end tag, which stays the current unconsumed event. References
 * must be one of the five predefined entities or a valid character
 * reference. When a copied element uses a prefix declared outside the
 * copy, the copy's top start tag gets that declaration added, so that the
 * text is namespace-well-formed on its own. An element without content
 * leaves *ppvalue null. Returns 0; -206 (recorded) when the document ends
 * first; -204 for a bad reference, -10 when memory runs out, a reader
 * failure, each with a stack entry; *ppvalue is null after a failure.
 * ppvalue may be null (the content is passed over). */
int rtXmlpDecAny(RtxContext* pctxt, const char** ppvalue /* OUT */);

/* Worker of rtXmlpDecAny and rtXmlpDecAnyElem: withTags copies the
 * element's own start and end tags too. */
int rtXmlpDecAnyCopy(RtxContext* pctxt, const char** ppvalue, /* OUT */
                     OSBOOL withTags);

#endif
