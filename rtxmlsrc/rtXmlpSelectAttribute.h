/* rtXmlpSelectAttribute.h - selecting an attribute of the current start
 * tag as the data of the next value decode. */
#ifndef RTXMLPSELECTATTRIBUTE_H
#define RTXMLPSELECTATTRIBUTE_H
#include "rtXmlPull.h"

/* Fills the name parts and namespace index of attribute attrIndex and
 * makes its value the data of the next value decode. Returns 0, or a
 * failure with a stack entry (the callers pass such an attribute over). */
int rtXmlpSelectAttribute(RtxContext* pctxt, RtXmlAttrName* pAttrName, /* OUT */
                          int16_t* pNsIndex,                           /* OUT */
                          size_t attrIndex);

#endif
