/* rtXmlpHasAttributes.h - the attribute phase flags of a start tag. */
#ifndef RTXMLPHASATTRIBUTES_H
#define RTXMLPHASATTRIBUTES_H
#include "rtxContext.h"

/* TRUE when no attribute value is selected, the attributes are pending and
 * the current start tag has at least one. */
OSBOOL rtXmlpHasAttributes(RtxContext* pctxt);

/* The attributes-pending flag alone (set by every lookup and start-tag
 * match, whether or not the tag has attributes). */
OSBOOL rtXmlpNeedDecodeAttributes(RtxContext* pctxt);

/* Clears the attributes-pending flag and leaves the attribute-value mode,
 * so that the next value decode reads the element's content. */
void rtXmlpHideAttributes(RtxContext* pctxt);

#endif
