/* rtxCharStr.h - bounded text copies and integer-to-text conversion.
 *
 * The bounded copies never truncate: when the text and its NUL do not fit
 * in the given buffer size they write nothing and return null. The integer
 * writers put decimal text into a caller's buffer, optionally right-aligned
 * in a field filled with a given character; they take no context and record
 * nothing, returning a status for the caller to record. */
#ifndef RTXCHARSTR_H
#define RTXCHARSTR_H

#include "rtxCommonDefs.h"

/* Copies the whole text (with its NUL) into buf. Null when buf or text is
 * null, bufsize is 0 or the text does not fit; then nothing is written. */
char* rtxStrcpy(char* buf, uint32_t bufsize, const char* text);

/* Copies exactly n bytes of text (NUL bytes among them included) and a NUL.
 * Null with nothing written when buf or text is null or n >= bufsize. */
char* rtxStrncpy(char* buf, uint32_t bufsize, const char* text, uint32_t n);

/* Appends the whole text to the text already in buf (which must be shorter
 * than bufsize). Null with nothing written when it does not fit; appending
 * an empty text that fits returns buf. */
char* rtxStrcat(char* buf, uint32_t bufsize, const char* text);

/* Appends exactly n bytes of text and a NUL to the text already in buf.
 * Null with nothing written when buf or text is null, n is 0 or the bytes
 * and the NUL do not fit. */
char* rtxStrncat(char* buf, uint32_t bufsize, const char* text, uint32_t n);

/* Integer to decimal text. Returns the number of characters of the number
 * (digits, plus one for a "-"; fill not counted), -20 for a null buffer or
 * bufsize < 2, or -1 when the text with its NUL does not fit; on failure
 * nothing is written. A fill character of 0 means none; otherwise the text
 * is right-aligned in a field of bufsize - 1 characters, fill in front. */
int rtxIntToCharStr(int32_t value, char* buf, uint32_t bufsize, char fill);
int rtxUIntToCharStr(uint32_t value, char* buf, uint32_t bufsize, char fill);
int rtxInt64ToCharStr(int64_t value, char* buf, uint32_t bufsize, char fill);
int rtxUInt64ToCharStr(uint64_t value, char* buf, uint32_t bufsize, char fill);

#endif
