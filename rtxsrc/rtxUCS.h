/* rtxUCS.h - NUL-terminated text of 16-bit character units (characters of
 * the Basic Multilingual Plane): length, equality, printing, and conversion
 * to 8-bit text and to UTF-8.
 *
 * Every unit is converted by itself: a surrogate pair becomes two 3-byte
 * sequences. Errors are recorded under the module "rtxUnicode". */
#ifndef RTXUCS_H
#define RTXUCS_H

#include <cstdio>

#include "rtxCommonDefs.h"

struct RtxContext;

/* Units before the 0 unit; 0 for null. */
uint32_t rtxUCSStrLen(const uint16_t* text);

/* TRUE when both are present and equal unit for unit, length included. */
OSBOOL rtxUCSStrCmp(const uint16_t* text1, const uint16_t* text2);

/* TRUE when both are present and each unit equals the 8-bit character at
 * the same place (taken as a signed byte, so bytes above 127 never match),
 * with equal lengths. */
OSBOOL rtxUCSStrCmpAsc(const uint16_t* text1, const char* text2);

/* New 8-bit text from the context heap holding the low 8 bits of each unit
 * and a NUL; null for a null text or no memory (nothing recorded). */
char* rtxUCSToCStr(struct RtxContext* pctxt, const uint16_t* text);

/* Encodes exactly nunits units as UTF-8 into buf and adds a NUL. Returns
 * the bytes written without the NUL, or -1 (recorded) when they do not fit;
 * what was written so far stays. */
int rtxUCSToUTF8(struct RtxContext* pctxt, const uint16_t* units, uint32_t nunits, char* buf,
                 uint32_t bufsize);

/* New UTF-8 text from the context heap; null for a null text or no memory. */
char* rtxUCSToDynUTF8(struct RtxContext* pctxt, const uint16_t* text);

/* Writes the text to the file: units above 127 as "\0x" and lower-case hex,
 * others as the character itself. A null text writes nothing. */
void rtxUCSStrPrintFile(FILE* fp, const uint16_t* text);

/* rtxUCSStrPrintFile on standard output. */
void rtxUCSStrPrint(const uint16_t* text);

#endif
