/* rtXmlpMatch.h - start- and end-tag matching, levels, white-space mode,
 * namespace URI table, saved positions, the empty-element test and the
 * list-mode support of the pull-parser interface.
 *
 * Every operation takes the context first and reaches its pull reader
 * through the XML information; rtXmlpMatchStartTag creates the reader when
 * there is none, the others require it (rtxErrAssertionFailed otherwise).
 * A level argument of -1 stands for the reader's current level. */
#ifndef RTXMLPMATCH_H
#define RTXMLPMATCH_H
#include "rtXmlPull.h"

/* End-of-level code of the element lookups: the end tag of the element
 * whose children are asked for has been reached. */
#define XML_OK_EOB 0x7FFFFFFF

/* Consumes the next start tag when its local name is elemLocalName and its
 * namespace index is nsidx (-1 and 0 accept any namespace), and pushes
 * elemLocalName (the pointer) on elemNameStack. Returns 0; -213 recorded
 * with the expected and parsed names when it is another tag (nothing is
 * consumed); a reader failure (-206 at the end of the document) as the
 * reader recorded it. */
int rtXmlpMatchStartTag(RtxContext* pctxt, const char* elemLocalName, int16_t nsidx);

/* Reads on to the end tag of the element at level and consumes it, popping
 * elemNameStack. Every start tag and deeper end tag passed records -211 or
 * -212 and makes the result -41. Returns 0, -41, or a reader failure. */
int rtXmlpMatchEndTag(RtxContext* pctxt, int32_t level);

/* rtXmlpMatchEndTag for an element whose content may hold CDATA sections
 * (of any text) besides white space, comments and processing instructions,
 * such as a SOAP Header without entries; other text is refused as there. */
int rtXmlpMatchEndTagPassingCData(RtxContext* pctxt, int32_t level);

/* Reads the rest of the document after the document element's end tag:
 * only white space, comments and processing instructions may follow.
 * Returns 0, or -201 (recorded) for anything else. */
int rtXmlpMatchEndDocument(RtxContext* pctxt);

/* The level decoding stands at: after a consumed start tag that element's
 * level, after a consumed end tag its parent's. */
int32_t rtXmlpGetCurrentLevel(RtxContext* pctxt);

/* White-space mode (0 preserve, 1 replace, 2 collapse) of the next string
 * value; the string decoders apply it and set it back to 0. */
void rtXmlpSetWhiteSpaceMode(RtxContext* pctxt, int whiteSpaceMode);

/* Installs the namespace URI table (by reference; row n is namespace index
 * n). Installing the table in force again changes nothing. */
void rtXmlpSetNamespaceTable(RtxContext* pctxt, const char* const* nsTable,
                             int32_t nsTableRowCount);

/* Saved positions: push, return to the newest (kept), drop the newest. */
void rtXmlpMarkPos(RtxContext* pctxt);
void rtXmlpRewindToMarkedPos(RtxContext* pctxt);
void rtXmlpResetMarkedPos(RtxContext* pctxt);

/* TRUE when the current start tag was an empty-element tag, or is followed
 * at once by "</". */
OSBOOL rtXmlpIsEmptyElement(RtxContext* pctxt);

/* When elemId equals expectedId: consumes the last event and returns
 * TRUE; else FALSE. */
OSBOOL rtXmlpMatchElemId(RtxContext* pctxt, int32_t elemId, int32_t expectedId);

/* Sets the mixed-content flag; returns the previous one. */
OSBOOL rtXmlpSetMixedContentMode(RtxContext* pctxt, OSBOOL mixedContentMode);

/* TRUE unless an attribute value is selected as the next value's data. */
OSBOOL rtXmlpIsContentMode(RtxContext* pctxt);

/* List mode: read the current value item by item. */
void rtXmlpSetListMode(RtxContext* pctxt);
OSBOOL rtXmlpListHasItem(RtxContext* pctxt);
/* Counts the items in the buffered input before the next "<"; *itemCount
 * is set only when a "<" is found there. */
void rtXmlpCountListItems(RtxContext* pctxt, size_t* itemCount /* OUT */);

#endif
