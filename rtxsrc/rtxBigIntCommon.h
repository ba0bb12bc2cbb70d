/* rtxBigIntCommon.h - in-place arithmetic on big-integer magnitudes, used
 * by the conversions of rtxBigInt.h. Byte strings are most significant
 * byte first. */
#ifndef RTXBIGINTCOMMON_H
#define RTXBIGINTCOMMON_H

#include "rtxBigInt.h"

/* Makes room for nbytes magnitude bytes: when the capacity is smaller, a
 * dynamic block is resized (on failure it is released and the record left
 * without storage), otherwise a new heap block replaces the caller's
 * storage, whose contents are not carried over. Returns 0, or -10
 * (recorded) when memory is short or nbytes exceeds RTX_BIGINT_MAX_OCTS. */
int rtxBigIntEnsureCapacity(struct RtxContext* pctxt, RtxBigInt* pInt, int64_t nbytes);

/* bytes := bytes * multiplier + addend within len bytes; a carry out of the
 * first byte is dropped. The multiplier must not be negative. */
void rtxBigIntDestructiveMulAdd(uint8_t* bytes, int len, int multiplier, uint8_t addend);

/* Drops zero bytes at the front of the magnitude; the sign is untouched. */
void rtxBigIntRemoveLeadingZeroBytes(RtxBigInt* pInt);

/* Shifts the byte string left by nbits within its own length; bits shifted
 * out at the front are lost, vacated bits become 0. Returns 0. */
int rtxBigIntShiftLeft(uint8_t* bytes, int len, int nbits);

/* quotient := dividend / |divisor| with the sign of dividend times divisor;
 * *remainder := the remainder of the magnitudes. The quotient may be the
 * dividend itself. Returns 0, -20 (recorded) for divisor 0, or -10. */
int rtxBigIntDivideByInt(struct RtxContext* pctxt, const RtxBigInt* dividend, int divisor,
                         RtxBigInt* quotient, int* remainder);

/* Destination gets new heap storage: a negative source as its
 * two's-complement bytes with sign 1, another source as a copy. Returns 0
 * or -10. */
int rtxBigIntCopyAndInverse(struct RtxContext* pctxt, const RtxBigInt* pSrc, RtxBigInt* pDst);

/* Reinterprets the magnitude bytes as a two's-complement number: flips the
 * sign (1 to -1, else 1) of a non-zero value and replaces the bytes by
 * their two's complement. Not an arithmetic negation. Returns 0. */
int rtxBigIntNegate(RtxBigInt* pInt);

#endif
