/* rtXmlpDecStrList.h - decoders of white-space separated lists. */
#ifndef RTXMLPDECSTRLIST_H
#define RTXMLPDECSTRLIST_H
#include "rtXmlCommonDefs.h"
#include "rtxContext.h"
#include "rtxDList.h"

/* Decodes the current value (white space collapsed) as a list of items
 * separated by spaces, tabs, carriage returns and line feeds, appending one
 * NUL-terminated heap text per item. An empty value appends nothing.
 * Returns 0; -10 when an item or node cannot be allocated (recorded), a
 * reader failure with a stack entry; on failure the list is emptied. With a
 * null list the value is read and dropped. */
int rtXmlpDecStrList(RtxContext* pctxt, RtxDList* plist);

/* As rtXmlpDecStrList, each item an RtXmlString (cdata FALSE; the last
 * item's cdata tells whether a CDATA section was read). */
int rtXmlpDecXmlStrList(RtxContext* pctxt, RtxDList* plist);

/* Worker of both: items as RtXmlString records when asXmlStr is TRUE. */
int rtXmlpDecStrList_(RtxContext* pctxt, RtxDList* plist, OSBOOL asXmlStr);

#endif
