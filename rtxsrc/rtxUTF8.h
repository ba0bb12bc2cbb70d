/* rtxUTF8.h - UTF-8 text toolkit: decoding and validating, counting
 * characters, encoding one character, comparing, heap copies, trimming and
 * splitting, and the UTF-8 bounded copies.
 *
 * Texts are NUL-terminated byte strings (char*); a null pointer counts as an
 * absent text. Byte comparisons are by unsigned byte value. None of these
 * functions keeps state. Only the decoders record errors (-18 "Invalid UTF-8
 * character", -1 "Encode buffer overflow") and only when given a context. */
#ifndef RTXUTF8_H
#define RTXUTF8_H

#include "rtxCommonDefs.h"

struct RtxContext;

/* Decodes a whole text into 16-bit units (the low 16 bits of each code).
 * Returns the number of characters, -1 (recorded) when the array is full
 * before the text ends, or -18 (recorded, parameter: byte index of the bad
 * character) for malformed UTF-8: a stray or invalid lead byte, a bad
 * continuation byte, a character cut off by the end of the text, an overlong
 * form, a surrogate code, a code above 0x10FFFF or a 5- or 6-byte form.
 * With a null array only counts and validates. */
int rtxUTF8ToUnicode(struct RtxContext* pctxt, /* for error recording */
                     const char* text,         /* NUL-terminated UTF-8 */
                     uint16_t* out,            /* OUT: units, or null */
                     uint32_t capacity);       /* units that fit in out */

/* rtxUTF8ToUnicode without an array: number of characters or -18. */
int rtxValidateUTF8(struct RtxContext* pctxt, const char* text);

/* Number of characters in nbytes bytes, stepping by lead bytes only; 0 when
 * a lead byte is malformed. A final cut-off character counts. */
uint32_t rtxCalcUTF8Len(const char* text, uint32_t nbytes);

/* rtxCalcUTF8Len over the whole text (0 for null). */
uint32_t rtxUTF8Len(const char* text);

/* Byte length of the text, 0 for null. */
uint32_t rtxUTF8LenBytes(const char* text);

/* Number of bytes (1 to 6) the code needs in UTF-8. */
int rtxUTF8CharSize(uint32_t code);

/* Writes the UTF-8 form of code into buf. Returns the bytes written, or -1
 * with nothing written when they exceed bufsize. */
int rtxUTF8EncodeChar(uint32_t code, char* buf, uint32_t bufsize);

/* Decodes one character. *pnbytes holds the bytes available on entry and
 * the bytes used on return. Returns the full code, or -18 (recorded with
 * parameter 0 when pctxt is given) for a null argument or a malformed or
 * incomplete character. */
int rtxUTF8DecodeChar(struct RtxContext* pctxt,             /* may be null */
                      const char* text, uint32_t* pnbytes); /* IN: available; OUT: used */

/* Decodes one character of a NUL-terminated text without a context.
 * Returns the code and stores the bytes used in *pnbytes, or -1 (with
 * *pnbytes 0) for a malformed character. */
int rtxUTF8CharToWC(const char* text, uint32_t* pnbytes /* OUT */);

/* Decodes one character of a NUL-terminated text strictly, as XML needs
 * it: shortest form of at most four bytes, no surrogate code, nothing above
 * 0x10FFFF. Returns the code with its byte count in *pnbytes; 0 with
 * *pnbytes 0 at the NUL; -1 with *pnbytes 1 for a malformed character or a
 * null text. Reads no byte past the NUL. */
int32_t rtxUTF8DecodeStrict(const char* text, uint32_t* pnbytes /* OUT */);

/* Heap copy of the text with its NUL; null for a null text or no memory
 * (nothing recorded: the caller records -10). */
char* rtxUTF8Strdup(struct RtxContext* pctxt, const char* text);

/* Heap copy of exactly n bytes plus a NUL; null for a null text, negative n
 * or no memory. */
char* rtxUTF8Strndup(struct RtxContext* pctxt, const char* text, int n);

/* TRUE when both texts are present and have the same bytes. */
OSBOOL rtxUTF8StrEqual(const char* text1, const char* text2);

/* TRUE when both are present, n > 0 and they agree in their first n bytes
 * (or up to a common end before n). */
OSBOOL rtxUTF8StrnEqual(const char* text1, const char* text2, uint32_t n);

/* -1, 0 or 1; a null text sorts first, a proper beginning before the
 * longer text. */
int rtxUTF8Strcmp(const char* text1, const char* text2);

/* Compares at most n bytes; returns the difference of the bytes where the
 * comparison stopped (0 when n is 0 or both are null; -1 / 1 when only the
 * first / second is null). */
int rtxUTF8Strncmp(const char* text1, const char* text2, uint32_t n);

/* Position of the first character with the given code, or null. */
const char* rtxUTF8StrChr(const char* text, uint32_t code);

/* Trims white space (bytes 9 to 13 and 32) from both ends of nbytes bytes.
 * *ppstart receives the first byte kept; returns the trimmed length, or -20
 * for a null text. */
int rtxUTF8RemoveWhiteSpace(const char* text, uint32_t nbytes, const char** ppstart /* OUT */);

/* Next white-space separated token of a writable text; the white space
 * after it becomes a NUL and *ppnext receives the position after that (or
 * the terminating NUL when the token ends the text). Null when no token is
 * left. */
char* rtxUTF8StrNextTok(char* text, char** ppnext /* OUT */);

/* Bounded copies: the result is buf, or null with nothing written when
 * buf or text is null or the text and its NUL do not fit in bufsize. */
char* rtxUTF8Strcpy(char* buf, uint32_t bufsize, const char* text);
char* rtxUTF8Strncpy(char* buf, uint32_t bufsize, const char* text, uint32_t n);

#endif
