/* rtXmlEncBigInt.h - integers of any size given as text, written as
 * decimal digits: radix 10 text ("-0042" gives -42, "+7" gives 7) or, after
 * the lower-case prefixes "0x", "0b" and "0o", hexadecimal, binary or
 * octal text converted through a big integer (hexadecimal text of whole
 * bytes whose first digit has its top bit set is two's complement:
 * "0xff" gives -1, "0x0ff" gives 255). */
#ifndef RTXMLENCBIGINT_H
#define RTXMLENCBIGINT_H

#include "rtxContext.h"

struct RtXmlNamespace;

/* Writes the decimal digits of the text as content (state XMLENC_CONTENT).
 * A null or empty text writes nothing and returns 0. Returns -14 (recorded)
 * for a radix-10 text that is not a sign and digits (a lone sign included),
 * the recorded status of the big-integer conversion (-14, -10) or of the
 * output. Nothing is written on failure. */
int rtXmlEncBigIntValue(RtxContext* pctxt, const char* value);

/* Writes <name>digits</name>. A null or empty text: the empty-element form
 * for any non-null name (an empty name only closes the open start tag),
 * state XMLENC_END_TAG; nothing without a name. */
int rtXmlEncBigInt(RtxContext* pctxt, const char* value, const char* elemName,
                   struct RtXmlNamespace* pNS);

#endif
