/* rtXmlpDecBool.h - decoder of xsd:boolean values. */
#ifndef RTXMLPDECBOOL_H
#define RTXMLPDECBOOL_H
#include "rtxContext.h"

/* Decodes the current value (selected attribute value or element content,
 * white space collapsed) as a boolean: exactly "true", "false", "1" or "0".
 * Returns 0; -14 for any other text, -21 for an empty value (recorded);
 * a reader failure with a stack entry. pvalue may be null (checked and
 * dropped); it holds FALSE after a failure. */
int rtXmlpDecBool(RtxContext* pctxt, OSBOOL* pvalue /* OUT */);

#endif
