/* rtXmlEncStartElement.h - start tags, end tags, empty elements and
 * indentation: the element layer of the markup writer.
 *
 * Per element the writer opens a namespace scope, pushes the element name on
 * the context's elemNameStack and raises level; the end tag undoes all three.
 * Layout with the defaults: every start tag on a new line indented by three
 * blanks per open ancestor, text and the end tag of a text element on the
 * start tag's line, an end tag after an end tag on a new line, an element
 * without content in the empty-element form. */
#ifndef RTXMLENCSTARTELEMENT_H
#define RTXMLENCSTARTELEMENT_H

#include "rtXmlContext.h"

struct RtXmlNamespace;

/* Deepest element nesting the writer accepts (level is one byte). */
#define RTXML_MAX_LEVEL 255

/* Writes a start tag: newline and indentation, "<", the prefix bound to
 * pNS->uri (or pNS->prefix when given) and ":", the name, and ">" when
 * terminate is TRUE (else the tag stays open for attributes). The
 * declarations of pNSAttrs (null or empty: the context's namespaceList) are
 * linked in the element's scope first, so they can name the element. A null
 * prefix in *pNS is replaced by the one found (the scope's own text, valid
 * until the element's end tag). With a null or empty name only closes an
 * open start tag when terminate is TRUE. The element name is kept by
 * pointer until the end tag. Returns 0, -15 (too deep), -10, -14, or a
 * write status; all recorded. */
int rtXmlEncStartElement(RtxContext* pctxt, const char* elemName, struct RtXmlNamespace* pNS,
                         RtxDList* pNSAttrs, OSBOOL terminate);

/* Closes a start tag left open: ">" (or "/>" when RTXCTXT_EMPTY_ELEM is
 * set). Nothing unless the state is XMLENC_START_TAG with the tag open. */
int rtXmlEncTermStartElement(RtxContext* pctxt);

/* Writes the end tag of the innermost open element (the empty-element form
 * when it has no content) with the prefix its start tag used. The name must
 * be the innermost open element's: otherwise -3 is recorded with both names
 * and nothing is written. A null or empty name does nothing. */
int rtXmlEncEndElement(RtxContext* pctxt, const char* elemName, struct RtXmlNamespace* pNS);

/* Start tag and, with terminate, the empty-element form at once. */
int rtXmlEncEmptyElement(RtxContext* pctxt, const char* elemName, struct RtXmlNamespace* pNS,
                         RtxDList* pNSAttrs, OSBOOL terminate);

/* A line feed (except in state XMLENC_INIT) and level x indent indent
 * characters; nothing when indent is 0. -22 without XML information. */
int rtXmlEncIndent(RtxContext* pctxt);

#endif
