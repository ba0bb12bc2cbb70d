/* rtXmlpEvent.h - giving back the last consumed start tag. */
#ifndef RTXMLPEVENT_H
#define RTXMLPEVENT_H
#include "rtxContext.h"

/* Makes the last event unconsumed again (a start tag: the current level
 * goes back to the parent's), so that the next lookup reads it anew, and
 * removes the last entry of elemNameStack. Returns 0. */
int rtXmlpMarkLastEventActive(RtxContext* pctxt);

#endif
