/* rtXmlpGetNextElem.h - stepping through child elements of any name
 * (wildcard content). */
#ifndef RTXMLPGETNEXTELEM_H
#define RTXMLPGETNEXTELEM_H
#include "rtXmlPull.h"

/* Consumes the next child start tag of the element at level (-1 = the
 * current level) whatever its name, fills pElemName with its local name
 * and namespace index and pushes a heap copy of the local name on
 * elemNameStack. Returns 0; the end-of-level code 0x7FFFFFFF at the
 * element's end tag (nothing consumed or pushed); -10 (not recorded) when
 * the name cannot be copied; -211 or -212 (recorded) for a tag at the
 * wrong level; a reader failure with a stack entry. */
int rtXmlpGetNextElem(RtxContext* pctxt, RtXmlElemName* pElemName, /* OUT */
                      int32_t level);

#endif
