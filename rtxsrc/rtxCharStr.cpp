/* rtxCharStr.cpp - bounded copies and integer-to-text conversion.
 *
 * Bounded copies check the whole fit before writing a byte, so a null
 * result never leaves a partial copy. The integer writers share one digit
 * writer over the unsigned 64-bit magnitude, which writes the most negative
 * value of each signed width in full. */

#include "rtxCharStr.h"

#include <cstring>

char* rtxStrncpy(char* buf, uint32_t bufsize, const char* text, uint32_t n) {
    if (buf == nullptr || text == nullptr || n >= bufsize)
        return nullptr;
    memcpy(buf, text, n);
    buf[n] = '\0';
    return buf;
}

char* rtxStrcpy(char* buf, uint32_t bufsize, const char* text) {
    if (buf == nullptr || bufsize == 0 || text == nullptr)
        return nullptr;
    size_t len = strlen(text);
    if (len >= bufsize)
        return nullptr;
    return rtxStrncpy(buf, bufsize, text, static_cast<uint32_t>(len));
}

char* rtxStrncat(char* buf, uint32_t bufsize, const char* text, uint32_t n) {
    if (buf == nullptr || text == nullptr || n == 0 || n >= bufsize)
        return nullptr;
    /* a buffer whose text is not shorter than its size is refused rather
     * than read or written past its end */
    size_t cur = strnlen(buf, bufsize);
    if (cur >= bufsize)
        return nullptr;
    if (rtxStrncpy(buf + cur, bufsize - static_cast<uint32_t>(cur), text, n) == nullptr)
        return nullptr;
    return buf;
}

char* rtxStrcat(char* buf, uint32_t bufsize, const char* text) {
    if (buf == nullptr || bufsize == 0 || text == nullptr)
        return nullptr;
    size_t len = strlen(text);
    if (len == 0) /* nothing to append: fine as long as the buffer is sound */
        return strnlen(buf, bufsize) < bufsize ? buf : nullptr;
    if (len >= bufsize)
        return nullptr;
    return rtxStrncat(buf, bufsize, text, static_cast<uint32_t>(len));
}

namespace {

/* Writes the decimal text of a magnitude, with "-" when negative, as the
 * integer writers describe. */
int writeDecimal(uint64_t magnitude, bool negative, char* buf, uint32_t bufsize, char fill) {
    if (buf == nullptr || bufsize < 2)
        return RTERR_INVPARAM;
    char digits[20]; /* 18446744073709551615 has 20 digits */
    int ndigits = 0;
    do {
        digits[ndigits++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    uint32_t n = static_cast<uint32_t>(ndigits) + (negative ? 1 : 0);
    if (n >= bufsize)
        return RTERR_BUFOVFLW;
    uint32_t end = n; /* index of the terminating NUL */
    if (fill != '\0') {
        end = bufsize - 1;
        memset(buf, fill, end - n);
    }
    char* p = buf + (end - n);
    if (negative)
        *p++ = '-';
    while (ndigits > 0)
        *p++ = digits[--ndigits];
    buf[end] = '\0';
    return static_cast<int>(n);
}

/* Magnitude of a signed value without overflowing on the most negative. */
uint64_t magnitudeOf(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

} // namespace

int rtxIntToCharStr(int32_t value, char* buf, uint32_t bufsize, char fill) {
    return writeDecimal(magnitudeOf(value), value < 0, buf, bufsize, fill);
}

int rtxUIntToCharStr(uint32_t value, char* buf, uint32_t bufsize, char fill) {
    return writeDecimal(value, false, buf, bufsize, fill);
}

int rtxInt64ToCharStr(int64_t value, char* buf, uint32_t bufsize, char fill) {
    return writeDecimal(magnitudeOf(value), value < 0, buf, bufsize, fill);
}

int rtxUInt64ToCharStr(uint64_t value, char* buf, uint32_t bufsize, char fill) {
    return writeDecimal(value, false, buf, bufsize, fill);
}
