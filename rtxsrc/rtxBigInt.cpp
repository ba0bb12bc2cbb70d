/* rtxBigInt.cpp - big integers: setting from text, 64-bit values and
 * two's-complement bytes; text and byte output; comparison; printing.
 *
 * Decimal text is converted through 32-bit limbs in groups of nine digits
 * (one multiply-add or one division by 10^9 per group), so reading or
 * writing n digits costs O(n^2) word operations with a small constant.
 * Radix 2, 8 and 16 conversions move bits directly and are linear. */
#include "rtxBigInt.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "rtxBigIntCommon.h"
#include "rtxContext.h"

#define RTX_THIS_MODULE "rtxBigInt"

namespace {

/* Radix tables, indexed by radix / 2 (radix 0 to 16); only the rows of
 * radix 2, 8, 10 and 16 are used. bitsPerDigit: 1024 * log2(radix) rounded
 * up; digitsPerByte: largest k with radix^k <= 256 (the characters of one
 * byte in the two's-complement texts of radix 2 and 16). */
const int16_t kBitsPerDigit[] = {0, 1024, 2048, 2648, 3072, 3402, 3672, 3899, 4096};
const int16_t kDigitsPerByte[] = {0, 8, 0, 0, 2, 2, 0, 0, 2};

const uint32_t kLimbBase = 1000000000u; /* 10^9: nine decimal digits */
const int kLimbDigits = 9;

bool knownRadix(int radix) {
    return radix == 2 || radix == 8 || radix == 10 || radix == 16;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void setZero(RtxBigInt* pInt) {
    pInt->sign = 0;
    pInt->numocts = 0;
}

/* Ends a setter: drops leading zero bytes; no byte left means zero. */
void normalize(RtxBigInt* pInt) {
    rtxBigIntRemoveLeadingZeroBytes(pInt);
    if (pInt->numocts == 0)
        pInt->sign = 0;
}

/* Reads radix 2 or 16 digits (1 or 4 bits each) into whole bytes; a
 * short leading group fills the low bits of the first byte. */
int setBinaryDigits(RtxContext* pctxt, RtxBigInt* pInt, const char* text, size_t nchars,
                    int radix) {
    const uint64_t charsPerByte = (uint64_t)kDigitsPerByte[radix / 2];
    const int bitsPerChar = (int)(8 / charsPerByte);
    const uint64_t numocts = ((uint64_t)nchars + charsPerByte - 1) / charsPerByte;
    if (numocts > RTX_BIGINT_MAX_OCTS)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    int stat = rtxBigIntEnsureCapacity(pctxt, pInt, (int64_t)numocts);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    memset(pInt->mag, 0, (size_t)numocts);
    pInt->numocts = (int32_t)numocts;
    pInt->sign = 1;

    const int maxDigit = (1 << bitsPerChar) - 1;
    const uint64_t pad = numocts * 8 - (uint64_t)nchars * (unsigned)bitsPerChar;
    for (size_t i = 0; i < nchars; i++) {
        int v = hexDigitValue(text[i]);
        if (v < 0 || v > maxDigit)
            return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
        uint64_t bitpos = pad + (uint64_t)i * (unsigned)bitsPerChar;
        int shift = 8 - bitsPerChar - (int)(bitpos % 8);
        pInt->mag[bitpos / 8] |= (uint8_t)(v << shift);
    }
    /* whole bytes with the top bit set are a two's-complement number */
    if ((pInt->mag[0] & 0x80) != 0 && text[0] != '0')
        rtxBigIntNegate(pInt);
    return 0;
}

/* Reads octal digits into the magnitude bytes, three bits each, from the
 * last digit (least significant) up. The bytes are zeroed and large
 * enough. */
void setOctalDigits(RtxBigInt* pInt, const char* digits, size_t ndigits) {
    uint8_t* last = pInt->mag + pInt->numocts - 1;
    for (size_t k = 0; k < ndigits; k++) {
        unsigned v = (unsigned)(digits[ndigits - 1 - k] - '0');
        uint64_t bit = (uint64_t)k * 3;
        uint64_t byteIdx = bit / 8;
        unsigned shift = (unsigned)(bit % 8);
        *(last - byteIdx) |= (uint8_t)(v << shift);
        if (shift > 5 && byteIdx + 1 < (uint64_t)pInt->numocts)
            *(last - byteIdx - 1) |= (uint8_t)(v >> (8 - shift));
    }
}

/* Reads n decimal digits as a number (n <= 9). */
uint32_t readDigits(const char* digits, size_t n) {
    uint32_t value = 0;
    for (size_t i = 0; i < n; i++)
        value = value * 10 + (uint32_t)(digits[i] - '0');
    return value;
}

/* Reads decimal digits into the magnitude bytes through 32-bit limbs (least
 * significant limb first). The bytes are zeroed and large enough. */
int setDecimalDigits(RtxContext* pctxt, RtxBigInt* pInt, const char* digits, size_t ndigits) {
    const int32_t numocts = pInt->numocts;
    const uint32_t nlimbs = (uint32_t)numocts / 4 + 1;
    uint32_t* limbs = (uint32_t*)rtxMemHeapAlloc(pctxt, nlimbs * 4);
    if (limbs == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);

    size_t first = ndigits % kLimbDigits;
    if (first == 0)
        first = kLimbDigits;
    limbs[0] = readDigits(digits, first);
    uint32_t used = 1;
    for (size_t pos = first; pos < ndigits; pos += kLimbDigits) {
        uint64_t carry = readDigits(digits + pos, kLimbDigits);
        for (uint32_t i = 0; i < used; i++) {
            uint64_t t = (uint64_t)limbs[i] * kLimbBase + carry;
            limbs[i] = (uint32_t)t;
            carry = t >> 32;
        }
        /* the byte count bounds the value, so a new limb always fits */
        if (carry != 0 && used < nlimbs)
            limbs[used++] = (uint32_t)carry;
    }
    for (int32_t j = 0; j < numocts && (uint32_t)j / 4 < used; j++)
        pInt->mag[numocts - 1 - j] = (uint8_t)(limbs[j / 4] >> (8 * (j % 4)));
    rtxMemHeapFreePtr(pctxt, limbs);
    return 0;
}

/* Magnitude bytes as 32-bit limbs, least significant first; *pUsed gets
 * the number of limbs without leading zero limbs. Null when memory is
 * short. */
uint32_t* toLimbs(RtxContext* pctxt, const RtxBigInt* pInt, uint32_t* pUsed) {
    const uint32_t nlimbs = (uint32_t)pInt->numocts / 4 + 1;
    uint32_t* limbs = (uint32_t*)rtxMemHeapAllocZ(pctxt, nlimbs * 4);
    if (limbs == nullptr)
        return nullptr;
    for (int32_t j = 0; j < pInt->numocts; j++)
        limbs[j / 4] |= (uint32_t)pInt->mag[pInt->numocts - 1 - j] << (8 * (j % 4));
    uint32_t used = nlimbs;
    while (used > 0 && limbs[used - 1] == 0)
        used--;
    *pUsed = used;
    return limbs;
}

/* Decimal text from the right end of the buffer: groups of nine digits by
 * repeated division by 10^9; every character leaves room for the NUL. */
int toDecimalString(RtxContext* pctxt, const RtxBigInt* pInt, char* str, int strSize) {
    uint32_t used = 0;
    uint32_t* limbs = toLimbs(pctxt, pInt, &used);
    if (limbs == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    const int end = strSize - 1; /* where the NUL goes if the text ends there */
    int pos = end;
    bool fits = true;
    do {
        uint64_t rem = 0;
        for (uint32_t i = used; i-- > 0;) {
            uint64_t cur = (rem << 32) | limbs[i];
            limbs[i] = (uint32_t)(cur / kLimbBase);
            rem = cur % kLimbBase;
        }
        while (used > 0 && limbs[used - 1] == 0)
            used--;
        /* the last (most significant) group has no leading zeros */
        int ndigits = 0;
        do {
            if (pos <= 0) {
                fits = false;
                break;
            }
            str[--pos] = (char)('0' + rem % 10);
            rem /= 10;
            ndigits++;
        } while (used > 0 ? ndigits < kLimbDigits : rem != 0);
    } while (fits && used > 0);
    if (fits && pInt->sign < 0) {
        if (pos <= 0)
            fits = false;
        else
            str[--pos] = '-';
    }
    rtxMemHeapFreePtr(pctxt, limbs);
    if (!fits)
        return LOG_RTERRNEW(pctxt, RTERR_STROVFLW);
    int len = end - pos;
    memmove(str, str + pos, (size_t)len);
    str[len] = '\0';
    return 0;
}

/* Two's-complement text of whole bytes, radix 2 or 16. */
int toBinaryString(RtxContext* pctxt, const RtxBigInt* pInt, int radix, char* str, int strSize) {
    const int charsPerByte = kDigitsPerByte[radix / 2];
    const int bitsPerChar = 8 / charsPerByte;
    const int64_t nchars = (int64_t)rtxBigIntGetDataLen(pInt) * charsPerByte;
    if (strSize <= nchars)
        return LOG_RTERRNEW(pctxt, RTERR_STROVFLW);
    str[nchars] = '\0';
    int64_t pos = nchars;
    unsigned carry = (pInt->sign < 0) ? 1 : 0;
    for (int32_t i = pInt->numocts - 1; i >= 0; i--) {
        unsigned byte = pInt->mag[i];
        if (pInt->sign < 0) {
            byte = (uint8_t)~byte + carry;
            carry = byte >> 8;
            byte &= 0xFF;
        }
        for (int d = 0; d < charsPerByte; d++) {
            unsigned v = byte & ((1u << bitsPerChar) - 1);
            str[--pos] = (char)(v < 10 ? '0' + v : 'a' + v - 10);
            byte >>= bitsPerChar;
        }
    }
    const char fill = (pInt->sign < 0) ? ((radix == 16) ? 'f' : '1') : '0';
    while (pos > 0)
        str[--pos] = fill;
    return 0;
}

/* Octal digits of the two's-complement bytes, two per 6-bit group, without
 * a sign; an even number of digits, at least two. */
int toOctalString(RtxContext* pctxt, const RtxBigInt* pInt, char* str, int strSize) {
    RtxBigInt work;
    rtxBigIntInit(&work);
    int stat = rtxBigIntCopyAndInverse(pctxt, pInt, &work);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    rtxBigIntRemoveLeadingZeroBytes(&work);

    uint64_t nbits = 0;
    if (work.numocts > 0) {
        unsigned top = work.mag[0];
        int topBits = 0;
        while (top != 0) {
            topBits++;
            top >>= 1;
        }
        nbits = (uint64_t)(work.numocts - 1) * 8 + (unsigned)topBits;
    }
    uint64_t groups = (nbits + 5) / 6;
    if (groups == 0)
        groups = 1;
    const uint64_t nchars = groups * 2;
    if ((uint64_t)strSize <= nchars) {
        rtxBigIntFree(pctxt, &work);
        return LOG_RTERRNEW(pctxt, RTERR_STROVFLW);
    }
    /* byte b from the least significant end is work.mag[numocts - 1 - b] */
    const uint64_t numocts = (uint64_t)work.numocts;
    for (uint64_t k = 0; k < nchars; k++) {
        uint64_t bit = k * 3;
        uint64_t byteIdx = bit / 8;
        unsigned shift = (unsigned)(bit % 8);
        unsigned v = 0;
        if (byteIdx < numocts) {
            v = (unsigned)work.mag[numocts - 1 - byteIdx] >> shift;
            if (shift > 5 && byteIdx + 1 < numocts)
                v |= (unsigned)work.mag[numocts - 2 - byteIdx] << (8 - shift);
        }
        str[nchars - 1 - k] = (char)('0' + (v & 7));
    }
    str[nchars] = '\0';
    rtxBigIntFree(pctxt, &work);
    return 0;
}

} // namespace

void rtxBigIntInit(RtxBigInt* pInt) {
    pInt->numocts = 0;
    pInt->mag = nullptr;
    pInt->sign = 0;
    pInt->allocated = 0;
    pInt->dynamic = FALSE;
}

int rtxBigIntSetStr(RtxContext* pctxt, RtxBigInt* pInt, const char* value, int radix) {
    if (value == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    const char* p = value;
    while (*p == ' ')
        p++;
    if (radix == 0) {
        radix = 10;
        if (p[0] == '0' && p[1] == 'x') {
            radix = 16;
            p += 2;
        } else if (p[0] == '0' && p[1] == 'b') {
            radix = 2;
            p += 2;
        } else if (p[0] == '0' && p[1] == 'o') {
            radix = 8;
            p += 2;
        }
    }
    if (!knownRadix(radix))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (*p == '\0')
        return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);

    int stat;
    if (radix == 2 || radix == 16) {
        stat = setBinaryDigits(pctxt, pInt, p, strlen(p), radix);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
        normalize(pInt);
        return 0;
    }

    int32_t sign = 1;
    if (*p == '-') {
        sign = -1;
        p++;
        if (*p == '\0')
            return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
    }
    while (*p == '0')
        p++;
    const size_t ndigits = strlen(p);
    const char maxDigit = (radix == 8) ? '7' : '9';
    for (size_t i = 0; i < ndigits; i++) {
        if (p[i] < '0' || p[i] > maxDigit)
            return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
    }
    if (ndigits == 0) {
        setZero(pInt);
        return 0;
    }
    /* bits needed, from the radix table; the digit count may be as large
     * as memory allows, so the product is taken in 64 bits */
    const uint64_t nbits = ((uint64_t)ndigits * (uint64_t)kBitsPerDigit[radix / 2]) >> 10;
    const uint64_t numocts = (nbits + 8) / 8;
    if (numocts > RTX_BIGINT_MAX_OCTS)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    stat = rtxBigIntEnsureCapacity(pctxt, pInt, (int64_t)numocts);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    memset(pInt->mag, 0, (size_t)numocts);
    pInt->numocts = (int32_t)numocts;
    pInt->sign = sign;
    if (radix == 8) {
        setOctalDigits(pInt, p, ndigits);
    } else {
        stat = setDecimalDigits(pctxt, pInt, p, ndigits);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }
    normalize(pInt);
    return 0;
}

int rtxBigIntSetUInt64(RtxContext* pctxt, RtxBigInt* pInt, uint64_t value) {
    if (value == 0) {
        setZero(pInt);
        return 0;
    }
    int stat = rtxBigIntEnsureCapacity(pctxt, pInt, 8);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    for (int i = 7; i >= 0; i--) {
        pInt->mag[i] = (uint8_t)value;
        value >>= 8;
    }
    pInt->numocts = 8;
    pInt->sign = 1;
    normalize(pInt);
    return 0;
}

int rtxBigIntSetInt64(RtxContext* pctxt, RtxBigInt* pInt, int64_t value) {
    /* the magnitude of the most negative value is 2^63 */
    uint64_t magnitude = (value < 0) ? (uint64_t)0 - (uint64_t)value : (uint64_t)value;
    int stat = rtxBigIntSetUInt64(pctxt, pInt, magnitude);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (value < 0)
        pInt->sign = -1;
    return 0;
}

int rtxBigIntSetBytes(RtxContext* pctxt, RtxBigInt* pInt, const uint8_t* value, int len) {
    if (len < 0 || (len > 0 && value == nullptr))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (len == 0) {
        setZero(pInt);
        return 0;
    }
    int stat;
    if ((value[0] & 0x80) == 0) {
        int skip = 0;
        while (skip < len && value[skip] == 0)
            skip++;
        if (skip == len) {
            setZero(pInt);
            return 0;
        }
        stat = rtxBigIntEnsureCapacity(pctxt, pInt, len - skip);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
        memcpy(pInt->mag, value + skip, (size_t)(len - skip));
        pInt->numocts = len - skip;
        pInt->sign = 1;
        return 0;
    }

    /* Negative: the magnitude is the two's complement of the bytes after
     * the leading 0xFF bytes; it needs one byte more when all those bytes
     * are zero (FF 00 00 is -65536). */
    int ones = 0;
    while (ones < len && value[ones] == 0xFF)
        ones++;
    bool restZero = true;
    for (int i = ones; i < len && restZero; i++)
        restZero = (value[i] == 0);
    const int rest = len - ones;
    const int numocts = rest + (restZero ? 1 : 0);
    stat = rtxBigIntEnsureCapacity(pctxt, pInt, numocts);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    memset(pInt->mag, 0, (size_t)numocts);
    for (int i = 0; i < rest; i++)
        pInt->mag[numocts - rest + i] = (uint8_t)~value[ones + i];
    unsigned carry = 1;
    for (int i = numocts - 1; i >= 0 && carry != 0; i--) {
        unsigned t = pInt->mag[i] + carry;
        pInt->mag[i] = (uint8_t)t;
        carry = t >> 8;
    }
    pInt->numocts = numocts;
    pInt->sign = -1;
    normalize(pInt);
    return 0;
}

int rtxBigIntGetDataLen(const RtxBigInt* pInt) {
    if (pInt->sign == 0 || pInt->numocts == 0)
        return 1;
    const uint8_t first = pInt->mag[0];
    if (pInt->sign > 0)
        return pInt->numocts + ((first & 0x80) ? 1 : 0);
    bool lowerZero = true;
    for (int32_t i = 1; i < pInt->numocts && lowerZero; i++)
        lowerZero = (pInt->mag[i] == 0);
    const unsigned top = lowerZero ? (256u - first) & 0xFF : 255u - first;
    return pInt->numocts + ((top & 0x80) ? 0 : 1);
}

int rtxBigIntGetData(RtxContext* pctxt, const RtxBigInt* pInt, uint8_t* buffer, int bufSize) {
    const int len = rtxBigIntGetDataLen(pInt);
    if (buffer == nullptr || bufSize < len)
        return LOG_RTERRNEW(pctxt, RTERR_STROVFLW);
    if (pInt->sign == 0 || pInt->numocts == 0) {
        buffer[0] = 0;
        return 1;
    }
    const int extra = len - pInt->numocts;
    if (pInt->sign > 0) {
        if (extra > 0)
            buffer[0] = 0;
        memcpy(buffer + extra, pInt->mag, (size_t)pInt->numocts);
        return len;
    }
    /* from the last byte up: zero bytes stay, the first non-zero byte is
     * negated, every byte above it complemented */
    bool seenNonZero = false;
    for (int32_t i = pInt->numocts - 1; i >= 0; i--) {
        uint8_t b = pInt->mag[i];
        if (seenNonZero)
            b = (uint8_t)~b;
        else if (b != 0) {
            b = (uint8_t)(256u - b);
            seenNonZero = true;
        }
        buffer[extra + i] = b;
    }
    if (extra > 0)
        buffer[0] = 0xFF;
    return len;
}

int rtxBigIntDigitsNum(const RtxBigInt* pInt, int radix) {
    /* the general bound from the radix table (radix 2's for others) */
    const int bitsPerDigit = knownRadix(radix) ? kBitsPerDigit[radix / 2] : 1024;
    const int64_t bits = (int64_t)pInt->numocts * 8 + 8; /* two's-complement form */
    int64_t digits = bits * 1024 / bitsPerDigit;
    /* The table's 1024*log2(10) is rounded up, which undercounts long
     * decimal texts; octal texts come in pairs of digits. Never reserve
     * less than the conversion writes. */
    int64_t needed = digits;
    if (radix == 10)
        needed = (int64_t)pInt->numocts * 8 * 30103 / 100000 + 2; /* digits + sign */
    else if (radix == 8)
        needed = 2 * ((bits + 5) / 6);
    if (needed > digits)
        digits = needed;
    return (digits > INT_MAX - 1) ? INT_MAX - 1 : (int)digits;
}

int rtxBigIntCopy(RtxContext* pctxt, const RtxBigInt* pSrc, RtxBigInt* pDst) {
    uint8_t* mag = nullptr;
    if (pSrc->numocts > 0) {
        mag = (uint8_t*)rtxMemHeapAlloc(pctxt, (uint32_t)pSrc->numocts);
        if (mag == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        memcpy(mag, pSrc->mag, (size_t)pSrc->numocts);
    }
    pDst->mag = mag;
    pDst->dynamic = TRUE;
    pDst->allocated = pSrc->numocts;
    pDst->numocts = pSrc->numocts;
    pDst->sign = pSrc->sign;
    return 0;
}

int rtxBigIntFastCopy(RtxContext* pctxt, const RtxBigInt* pSrc, RtxBigInt* pDst) {
    if (pSrc == pDst)
        return 0;
    int stat = rtxBigIntEnsureCapacity(pctxt, pDst, pSrc->numocts);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (pSrc->numocts > 0)
        memcpy(pDst->mag, pSrc->mag, (size_t)pSrc->numocts);
    pDst->numocts = pSrc->numocts;
    pDst->sign = pSrc->sign;
    return 0;
}

int rtxBigIntToString(RtxContext* pctxt, const RtxBigInt* pInt, int radix, char* str, int strSize) {
    if (!knownRadix(radix))
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    if (str == nullptr || strSize <= 0)
        return LOG_RTERRNEW(pctxt, RTERR_STROVFLW);
    int stat;
    if (radix == 10)
        stat = toDecimalString(pctxt, pInt, str, strSize);
    else if (radix == 8)
        stat = toOctalString(pctxt, pInt, str, strSize);
    else
        stat = toBinaryString(pctxt, pInt, radix, str, strSize);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtxBigIntPrint(const char* name, const RtxBigInt* pInt, int radix) {
    RtxContext ctxt;
    int stat = rtxInitContext(&ctxt);
    if (stat != 0)
        return stat;
    const int size = rtxBigIntDigitsNum(pInt, radix) + 1;
    char* text = (char*)rtxMemHeapAlloc(&ctxt, (uint32_t)size);
    if (text == nullptr) {
        rtxFreeContext(&ctxt);
        return RTERR_NOMEM;
    }
    if (rtxBigIntToString(&ctxt, pInt, radix, text, size) == 0) {
        const char* prefix = (radix == 2) ? "0b" : (radix == 8) ? "0o" : (radix == 16) ? "0x" : "";
        printf("%s = '%s%s'\n", (name != nullptr) ? name : "(null)", prefix, text);
    }
    rtxFreeContext(&ctxt);
    return 0;
}

int rtxBigIntCompare(const RtxBigInt* arg1, const RtxBigInt* arg2) {
    if (arg1->sign != arg2->sign)
        return (arg1->sign > arg2->sign) ? 1 : -1;
    if (arg1->sign == 0)
        return 0;
    if (arg1->numocts != arg2->numocts)
        return (arg1->numocts > arg2->numocts) ? arg1->sign : -arg1->sign;
    if (arg1->numocts == 0)
        return 0;
    int cmp = memcmp(arg1->mag, arg2->mag, (size_t)arg1->numocts);
    if (cmp == 0)
        return 0;
    return (cmp > 0) ? arg1->sign : -arg1->sign;
}

int rtxBigIntStrCompare(RtxContext* pctxt, const char* arg1, const char* arg2) {
    uint8_t storage1[256];
    uint8_t storage2[256];
    RtxBigInt int1;
    RtxBigInt int2;
    rtxBigIntInit(&int1);
    rtxBigIntInit(&int2);
    int1.mag = storage1;
    int1.allocated = sizeof(storage1);
    int2.mag = storage2;
    int2.allocated = sizeof(storage2);

    int result = rtxBigIntSetStr(pctxt, &int1, arg1, 0);
    if (result == 0)
        result = rtxBigIntSetStr(pctxt, &int2, arg2, 0);
    if (result == 0)
        result = rtxBigIntCompare(&int1, &int2);
    else
        result = LOG_RTERR(pctxt, result);
    rtxBigIntFree(pctxt, &int1);
    rtxBigIntFree(pctxt, &int2);
    return result;
}

void rtxBigIntFree(RtxContext* pctxt, RtxBigInt* pInt) {
    if (pInt == nullptr || !pInt->dynamic || pInt->mag == nullptr || pInt->allocated == 0)
        return;
    rtxMemHeapFreePtr(pctxt, pInt->mag);
    pInt->mag = nullptr;
    pInt->allocated = 0;
    pInt->dynamic = FALSE;
}
