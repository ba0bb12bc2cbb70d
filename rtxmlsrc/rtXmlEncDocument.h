/* rtXmlEncDocument.h - framing a document: byte-order mark and XML
 * declaration at its start; the completeness check and the flush or NUL
 * termination at its end. */
#ifndef RTXMLENCDOCUMENT_H
#define RTXMLENCDOCUMENT_H

#include "rtXmlContext.h"

/* Starts a document unless one is under way (state not XMLENC_INIT: writes
 * nothing). Closes whatever scopes and element names an unfinished earlier
 * document left open, drops pending one-shot digit facets
 * (rtXmlSetDigitsFacets) and sets level 0; then, unless RTXCTXT_NO_XML_DECL is
 * set, forgets the declarations written before, writes the byte-order mark
 * and the XML declaration and sets state XMLENC_HEADER. Returns 0, -22
 * without XML information, or a write status. */
int rtXmlEncStartDocument(RtxContext* pctxt);

/* Writes the configured byte-order mark (bomKind). 0 or -22 / write status. */
int rtXmlEncBOM(RtxContext* pctxt);

/* Ends a document: closes an open start tag, checks that every element was
 * closed (-25, with a diagnostic line, unless RTXCTXT_NO_XML_DECL is set),
 * then flushes an attached stream or stores a NUL behind the last byte of
 * the buffer (not counted). A heap buffer grows for the NUL; a caller's
 * buffer that the document fills exactly gives -1, since the text could not
 * be terminated. Returns 0 when nothing was begun. */
int rtXmlEncEndDocument(RtxContext* pctxt);

#endif
