/* rtxBigIntCommon.cpp - in-place arithmetic on big-integer magnitudes:
 * storage, multiply-add, shifts, division by a small integer, two's
 * complement. All of it works on the byte strings in place; each operation
 * is linear in the length of the magnitude. */
#include "rtxBigIntCommon.h"

#include <cstring>

#include "rtxContext.h"

#define RTX_THIS_MODULE "rtxBigIntCommon"

// Fails with -10 for a negative or oversized request before touching the record; a request already
// within capacity returns at once, so the capacity never shrinks.
int rtxBigIntEnsureCapacity(RtxContext* pctxt, RtxBigInt* pInt, int64_t nbytes) {
    if (nbytes < 0 || nbytes > RTX_BIGINT_MAX_OCTS)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    if (pInt->allocated >= nbytes)
        return 0;
    // The range check above keeps nbytes within both uint32_t and int32_t, so these casts and the
    // one at the end keep its value.
    uint32_t size = (uint32_t)nbytes;
    if (pInt->dynamic) {
        uint8_t* mag = (uint8_t*)rtxMemHeapRealloc(pctxt, pInt->mag, size);
        if (mag == nullptr) {
            // After a failed resize the old block is released too, so callers must not read mag
            // once this returns -10.
            rtxMemHeapFreePtr(pctxt, pInt->mag);
            pInt->mag = nullptr;
            pInt->allocated = 0;
            pInt->dynamic = FALSE;
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        }
        pInt->mag = mag;
    } else {
        /* the caller's storage is too small: leave it alone */
        uint8_t* mag = (uint8_t*)rtxMemHeapAlloc(pctxt, size);
        if (mag == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        pInt->mag = mag;
        pInt->dynamic = TRUE;
    }
    pInt->allocated = (int32_t)nbytes;
    return 0;
}

// Multiplies from the least significant byte, moving the bits above 8 into the next byte; only
// then adds the addend. Example: {0x01,0xFF} (511) times 10 plus 5: 0xFF*10 = 0x9F6 leaves 0xF6
// carry 9, 0x01*10+9 = 0x13, then 0xF6+5 = 0xFB, giving {0x13,0xFB} = 5115.
void rtxBigIntDestructiveMulAdd(uint8_t* bytes, int len, int multiplier, uint8_t addend) {
    uint64_t carry = 0;
    const uint64_t mult = (uint32_t)multiplier;
    for (int i = len - 1; i >= 0; i--) {
        // A byte (at most 255) times a multiplier below 2^32, plus the carry, fits in 64 bits.
        uint64_t t = bytes[i] * mult + carry;
        bytes[i] = (uint8_t)t;
        carry = t >> 8;
    }
    carry = addend;
    for (int i = len - 1; i >= 0 && carry != 0; i--) {
        uint32_t t = bytes[i] + (uint32_t)carry;
        bytes[i] = (uint8_t)t;
        carry = t >> 8;
    }
}

// An all-zero magnitude ends with numocts 0 and the sign unchanged, so callers set sign 0
// themselves, as the division does.
void rtxBigIntRemoveLeadingZeroBytes(RtxBigInt* pInt) {
    int zeros = 0;
    while (zeros < pInt->numocts && pInt->mag[zeros] == 0)
        zeros++;
    if (zeros == 0)
        return;
    pInt->numocts -= zeros;
    if (pInt->numocts > 0)
        memmove(pInt->mag, pInt->mag + zeros, (size_t)pInt->numocts);
}

int rtxBigIntShiftLeft(uint8_t* bytes, int len, int nbits) {
    if (bytes == nullptr || len <= 0 || nbits <= 0)
        return 0;
    int byteShift = nbits / 8;
    int bitShift = nbits % 8;
    if (byteShift >= len) {
        memset(bytes, 0, (size_t)len);
        return 0;
    }
    if (byteShift > 0) {
        memmove(bytes, bytes + byteShift, (size_t)(len - byteShift));
        memset(bytes + len - byteShift, 0, (size_t)byteShift);
    }
    if (bitShift > 0) {
        // Works from the front: byte i takes the high bits of byte i+1 before that byte is
        // rewritten. Example, 4 bits on {0x12,0x34}: {0x23,0x40}.
        for (int i = 0; i < len - 1; i++)
            bytes[i] = (uint8_t)((bytes[i] << bitShift) | (bytes[i + 1] >> (8 - bitShift)));
        bytes[len - 1] = (uint8_t)(bytes[len - 1] << bitShift);
    }
    return 0;
}

int rtxBigIntDivideByInt(RtxContext* pctxt, const RtxBigInt* dividend, int divisor,
                         RtxBigInt* quotient, int* remainder) {
    if (divisor == 0)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (remainder != nullptr)
        *remainder = 0;
    // A zero dividend gives a zero quotient and, from above, remainder 0.
    if (dividend->sign == 0 || dividend->numocts == 0) {
        quotient->sign = 0;
        quotient->numocts = 0;
        return 0;
    }
    const int32_t numocts = dividend->numocts;
    const int32_t sign = dividend->sign;
    const uint8_t* src = dividend->mag; /* read before the storage may change */
    // The dividend itself already has numocts bytes of room, so it needs no capacity check.
    if (quotient != dividend) {
        int stat = rtxBigIntEnsureCapacity(pctxt, quotient, numocts);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }
    /* Short division, one byte at a time from the most significant: each
     * quotient byte is written after its dividend byte was read, so the
     * quotient may overwrite the dividend. */
    const uint64_t div = (divisor < 0) ? (uint64_t)(-(int64_t)divisor) : (uint64_t)divisor;
    // rem stays below div (at most 2^31), so (rem << 8) | byte fits in 64 bits. Example: 300
    // ({0x01,0x2C}) by 7: 1/7 gives 0 rem 1, 0x12C/7 gives 42 rem 6; {0x00,0x2A} trims to {0x2A},
    // remainder 6.
    uint64_t rem = 0;
    uint8_t* q = quotient->mag;
    for (int32_t i = 0; i < numocts; i++) {
        uint64_t cur = (rem << 8) | src[i];
        q[i] = (uint8_t)(cur / div);
        rem = cur % div;
    }
    // Bytes past the quotient in its storage are cleared.
    if (quotient->allocated > numocts)
        memset(q + numocts, 0, (size_t)(quotient->allocated - numocts));
    quotient->numocts = numocts;
    // The product is taken in 64 bits so that large divisors cannot overflow it.
    quotient->sign = ((int64_t)sign * divisor > 0) ? 1 : -1;
    if (remainder != nullptr)
        *remainder = (int)rem;
    rtxBigIntRemoveLeadingZeroBytes(quotient);
    if (quotient->numocts == 0)
        quotient->sign = 0;
    return 0;
}

int rtxBigIntCopyAndInverse(RtxContext* pctxt, const RtxBigInt* pSrc, RtxBigInt* pDst) {
    if (pSrc->numocts == 0) {
        pDst->mag = nullptr;
        pDst->allocated = 0;
        pDst->numocts = 0;
        pDst->sign = pSrc->sign;
        pDst->dynamic = TRUE;
        return 0;
    }
    // One byte more than the magnitude, because the shortest two's-complement form can be longer:
    // -255 (magnitude 0xFF) becomes 0xFF01.
    int32_t size = pSrc->numocts + 1;
    uint8_t* mag = (uint8_t*)rtxMemHeapAlloc(pctxt, (uint32_t)size);
    if (mag == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    if (pSrc->sign < 0) {
        int len = rtxBigIntGetData(pctxt, pSrc, mag, size);
        if (len < 0) {
            rtxMemHeapFreePtr(pctxt, mag);
            return LOG_RTERR(pctxt, len);
        }
        pDst->numocts = len;
        pDst->sign = 1;
    } else {
        memcpy(mag, pSrc->mag, (size_t)pSrc->numocts);
        pDst->numocts = pSrc->numocts;
        pDst->sign = pSrc->sign;
    }
    pDst->mag = mag;
    pDst->allocated = size;
    pDst->dynamic = TRUE;
    return 0;
}

int rtxBigIntNegate(RtxBigInt* pInt) {
    if (pInt->sign == 0)
        return 0;
    pInt->sign = (pInt->sign == 1) ? -1 : 1;
    // Inverts each byte and adds 1 from the least significant end; a carry out of the first byte
    // is dropped. Example: {0x00,0x01} becomes {0xFF,0xFF}.
    unsigned carry = 1;
    for (int32_t i = pInt->numocts - 1; i >= 0; i--) {
        unsigned t = (uint8_t)~pInt->mag[i] + carry;
        pInt->mag[i] = (uint8_t)t;
        carry = t >> 8;
    }
    return 0;
}
