/* rtXmlpDecAny.h - raw copies of wildcard content: the markup exactly as
 * written in the input. */
#ifndef RTXMLPDECANY_H
#define RTXMLPDECANY_H
#include "rtxContext.h"
#include "rtxDList.h"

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

/* The reply writes a record's namespace declarations (pNSAttrs) on its
 * element; these note there the bindings of the request's scope that a
 * value of the record needs to mean in the reply what it meant in the
 * request. A binding the list has already is not added again; a prefix the
 * list binds to another namespace name is refused (-14, recorded with the
 * prefix), as is one that would rebind xsi. 0, -14 or -10; -8 once a
 * document has spent RTXMLP_NOTE_WORK_LIMIT steps on such notes, or a list
 * would hold more than RTXMLP_MAX_NSDECLS declarations. */

/* The attributes of the element whose start tag was consumed last (an
 * anyType or anySimpleType element) as written, each after a blank, into
 * a NUL-terminated text of the context heap (*ppattrs; null when it has
 * none), for the reply to write back on the element. Namespace declarations
 * (in scope for its content) and xsi:nil are left out. The bindings their
 * prefixes and an xsi:type value's prefix use are noted; refused (-14): an
 * undeclared prefix, two attributes of one expanded name. */
int rtXmlpDecAnyAttrs(RtxContext* pctxt, const char** ppattrs /* OUT */, RtxDList* pNSAttrs);

/* For the QName text qname (white space collapsed): the binding of its
 * prefix, or of the default namespace ("" when none) for an unprefixed
 * name, an empty text included. A prefix that no declaration in scope
 * binds is refused (-14). */
int rtXmlpNoteQNameBinding(RtxContext* pctxt, const char* qname, RtxDList* pNSAttrs);

/* For a copy that starts now (rtXmlpDecAny; with withTags rtXmlpDecAnyElem,
 * the copied element's own declarations left to the copy): every prefix
 * binding in scope (the SOAP envelope's namespace and xml aside; xsi only
 * when it is not the schema-instance namespace, refused), since values in
 * the copy may use any of them, and "no default namespace" when none is
 * declared (a declared one goes onto the copy's elements). */
int rtXmlpNoteCopyBindings(RtxContext* pctxt, RtxDList* pNSAttrs, OSBOOL withTags);

#endif
