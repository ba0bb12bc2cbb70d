/* rtXmlpDecBigInt.h - decoder of integers of any size, held as text. */
#ifndef RTXMLPDECBIGINT_H
#define RTXMLPDECBIGINT_H
#include "rtxContext.h"

/* Decodes the current value (white space collapsed) as an optional "+" or
 * "-" followed by digits, and returns it as written in a NUL-terminated
 * text of the context heap. Returns 0; -14 for a character that is not a
 * digit, -21 for an empty value (recorded); a memory or reader failure
 * with a stack entry. A lone sign is accepted. ppvalue may be null; it
 * holds null after a failure. */
int rtXmlpDecBigInt(RtxContext* pctxt, const char** ppvalue /* OUT */);

#endif
