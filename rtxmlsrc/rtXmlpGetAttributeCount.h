/* rtXmlpGetAttributeCount.h - number of attributes of the current start
 * tag. */
#ifndef RTXMLPGETATTRIBUTECOUNT_H
#define RTXMLPGETATTRIBUTECOUNT_H
#include "rtxContext.h"

/* The number of attributes of the current start tag (namespace
 * declarations included), or -205 (recorded) when the last event is not a
 * start tag. */
int rtXmlpGetAttributeCount(RtxContext* pctxt);

#endif
