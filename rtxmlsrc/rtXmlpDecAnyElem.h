/* rtXmlpDecAnyElem.h - raw copy of a whole wildcard element. */
#ifndef RTXMLPDECANYELEM_H
#define RTXMLPDECANYELEM_H
#include "rtxContext.h"

/* As rtXmlpDecAny (rtXmlpDecAny.h), but the copy holds the element whose
 * start tag was read last (also when it was consumed by rtXmlpGetNextElem)
 * with its own start and end tags; the end tag stays the current
 * unconsumed event for rtXmlpMatchEndTag. The result is never null on
 * success. */
int rtXmlpDecAnyElem(RtxContext* pctxt, const char** ppvalue /* OUT */);

#endif
