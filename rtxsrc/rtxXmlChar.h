/* rtxXmlChar.h - character classes of XML 1.0 (productions Char, S,
 * PubidChar and the classes of Appendix B) for the pattern escapes \i, \c
 * and the matcher's XML-character check.
 *
 * Every test takes the code point as uint32_t and answers 1 or 0; values
 * above 0x10FFFF (a -1 from a caller included) belong to no class. The
 * Ideographic class also holds F900-FA2D (CJK compatibility ideographs),
 * as this runtime has always accepted them in names. */
#ifndef RTXXMLCHAR_H
#define RTXXMLCHAR_H

#include "rtxCommonDefs.h"

/* 1 for 0x41-0x5A, 0x61-0x7A, 0xC0-0xD6, 0xD8-0xF6, 0xF8-0xFF: the base
 * characters below 0x100. */
extern const int32_t xmlBaseArray[256];

OSBOOL rtxUCSIsChar(uint32_t c);        /* [2] Char */
OSBOOL rtxUCSIsBlank(uint32_t c);       /* [3] S: 0x20, 0x09, 0x0D, 0x0A */
OSBOOL rtxUCSIsBaseChar(uint32_t c);    /* [85] BaseChar */
OSBOOL rtxUCSIsIdeographic(uint32_t c); /* [86] Ideographic, plus F900-FA2D */
OSBOOL rtxUCSIsLetter(uint32_t c);      /* [84] Letter: BaseChar or Ideographic */
OSBOOL rtxUCSIsDigit(uint32_t c);       /* [88] Digit */
OSBOOL rtxUCSIsCombining(uint32_t c);   /* [87] CombiningChar */
OSBOOL rtxUCSIsExtender(uint32_t c);    /* [89] Extender */
OSBOOL rtxUCSIsPubidChar(uint32_t c);   /* [13] PubidChar */

#endif
