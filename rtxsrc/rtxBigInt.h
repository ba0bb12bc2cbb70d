/* rtxBigInt.h - integers of any size: a sign and a magnitude of bytes.
 *
 * Set from text in radix 2, 8, 10 or 16, from 64-bit values and from
 * two's-complement byte strings; turned back into text and into
 * two's-complement bytes. The XML runtime uses them to write integer text
 * given in hexadecimal, binary or octal as decimal text.
 *
 * Memory: a record is the caller's (often a local variable). Its magnitude
 * either lies in the context heap (dynamic, obtained and freed by these
 * functions) or in storage the caller gave it after rtxBigIntInit (mag and
 * allocated set, dynamic 0); values that do not fit the caller's storage
 * move to the heap. Heap storage that is not freed goes with the context.
 *
 * Sizes are computed in 64 bits; a value that would need more than
 * RTX_BIGINT_MAX_OCTS magnitude bytes fails with -10 like any allocation.
 * Converting text of n digits costs O(n^2) at most. Failures are recorded
 * in the context's error list (module "rtxBigInt" or "rtxBigIntCommon"). */
#ifndef RTXBIGINT_H
#define RTXBIGINT_H

#include "rtxCommonDefs.h"

struct RtxContext;

/* Largest magnitude, in bytes (256 MiB); keeps every derived size, digit
 * counts included, inside an int. */
#define RTX_BIGINT_MAX_OCTS 0x0FFFFFF0

typedef struct RtxBigInt {
    int32_t numocts;   /* magnitude bytes in use */
    uint8_t* mag;      /* magnitude, most significant byte first */
    int32_t sign;      /* 1 positive, -1 negative, 0 zero */
    int32_t allocated; /* capacity of mag in bytes */
    OSBOOL dynamic;    /* mag is a block of the context heap */
} RtxBigInt;

/* Clears every field: the value zero without storage. */
void rtxBigIntInit(RtxBigInt* pInt);

/* Sets the value from NUL-terminated text after leading spaces. Radix 0
 * chooses by prefix ("0x" 16, "0b" 2, "0o" 8, else 10). Radix 2 and 16 texts
 * of whole bytes whose first digit has the top bit set are two's complement
 * (radix 16 "ff" is -1, "0ff" is 255); radix 8 and 10 texts may start with
 * "-". Every other character must be a digit of the radix. Returns 0, -14
 * (not a number; the record may hold a partial value), -20 (radix not 0, 2,
 * 8, 10 or 16, or null text) or -10. */
int rtxBigIntSetStr(struct RtxContext* pctxt, RtxBigInt* pInt, const char* value, int radix);

/* Sets the value of a 64-bit integer. Returns 0 or -10. */
int rtxBigIntSetInt64(struct RtxContext* pctxt, RtxBigInt* pInt, int64_t value);
int rtxBigIntSetUInt64(struct RtxContext* pctxt, RtxBigInt* pInt, uint64_t value);

/* Sets the value of a two's-complement number of len bytes, most
 * significant first (no bytes: zero). Returns 0, -10, or -20 for a
 * negative length or null bytes. */
int rtxBigIntSetBytes(struct RtxContext* pctxt, RtxBigInt* pInt, const uint8_t* value, int len);

/* Length of the shortest two's-complement form (1 for zero). */
int rtxBigIntGetDataLen(const RtxBigInt* pInt);

/* Writes the shortest two's-complement form at the start of the buffer.
 * Returns its length, or -13 (recorded) when the buffer is too small. */
int rtxBigIntGetData(struct RtxContext* pctxt, const RtxBigInt* pInt, uint8_t* buffer, int bufSize);

/* Digits to reserve for the text in the radix, sign included; allocate this
 * plus one for the NUL. Never below what rtxBigIntToString needs. */
int rtxBigIntDigitsNum(const RtxBigInt* pInt, int radix);

/* Destination gets new heap storage holding the source's value; its earlier
 * storage is not released. Returns 0 or -10. */
int rtxBigIntCopy(struct RtxContext* pctxt, const RtxBigInt* pSrc, RtxBigInt* pDst);

/* Destination takes the source's value in its own storage when that is
 * large enough. Returns 0 or -10. */
int rtxBigIntFastCopy(struct RtxContext* pctxt, const RtxBigInt* pSrc, RtxBigInt* pDst);

/* Writes the value as NUL-terminated text: radix 10 plain decimal with "-";
 * radix 16 and 2 the two's-complement bytes (2 or 8 digits a byte, lower
 * case); radix 8 the octal digits of the two's-complement bytes, an even
 * number of them. Returns 0, -13 (recorded) when the buffer is too small,
 * -20 for another radix, or -10. */
int rtxBigIntToString(struct RtxContext* pctxt, const RtxBigInt* pInt, int radix, char* str,
                      int strSize);

/* Prints "label = 'prefix text'" (prefix "0b", "0o", "0x" or none) on
 * standard output; prints nothing when the conversion fails. Works in a
 * context of its own. Returns 0, or -10 when memory is short. */
int rtxBigIntPrint(const char* name, const RtxBigInt* pInt, int radix);

/* -1, 0 or 1 as a is below, equal to or above b. */
int rtxBigIntCompare(const RtxBigInt* arg1, const RtxBigInt* arg2);

/* Compares two texts read with radix 0: -1, 0 or 1; when a text is not a
 * number, the (negative, recorded) status of reading it. */
int rtxBigIntStrCompare(struct RtxContext* pctxt, const char* arg1, const char* arg2);

/* Releases heap storage of the record (mag null, allocated 0, dynamic 0);
 * a record without heap storage is left unchanged. */
void rtxBigIntFree(struct RtxContext* pctxt, RtxBigInt* pInt);

#endif
