/* rtxUTF8.cpp - UTF-8 decoding, validation, counting, encoding, comparing,
 * copying, trimming and splitting.
 *
 * One byte decoder (decodeSeq) serves every decoding entry point. The
 * whole-text decoder (rtxUTF8ToUnicode, and so rtxValidateUTF8, which the
 * XML string decoder runs on every text it reads) and the strict
 * single-character decoder (rtxUTF8DecodeStrict, for the pattern compiler
 * and matcher and the namespace name checks) additionally insist on
 * well-formed UTF-8 as XML needs it: shortest form, no surrogate codes,
 * nothing above 0x10FFFF, at most four bytes. Otherwise a request could
 * carry malformed UTF-8 straight into a response. The other
 * single-character decoders (rtxUTF8DecodeChar, rtxUTF8CharToWC) keep the
 * older, wider acceptance of 5- and 6-byte forms that rtxUTF8EncodeChar
 * produces, so that the two stay each other's inverse. */
#define RTX_THIS_MODULE "rtxUTF8"

#include "rtxUTF8.h"

#include <cstring>

#include "rtxCharStr.h"
#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"

namespace {

/* A code of 0x80 or more needs 2 bytes when it has no bit in the first mask,
 * 3 when it has none in the second, and so on up to 6. */
const uint32_t encoding_mask[] = {0xFFFFF800u, 0xFFFF0000u, 0xFFE00000u, 0xFC000000u};

/* Lead-byte markers of the 2- to 6-byte forms. */
const uint8_t encoding_byte[] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

/* Smallest code that needs a form of the given length (index = length). */
const uint32_t min_code_for_len[] = {0, 0, 0x80, 0x800, 0x10000};

/* Length of the form a lead byte starts (1 to 6), or 0 for a byte that
 * cannot start a character (10xxxxxx, 0xFE, 0xFF). */
inline uint32_t leadLength(uint8_t b) {
    if (b < 0x80)
        return 1;
    if (b < 0xC0)
        return 0;
    if (b < 0xE0)
        return 2;
    if (b < 0xF0)
        return 3;
    if (b < 0xF8)
        return 4;
    if (b < 0xFC)
        return 5;
    if (b < 0xFE)
        return 6;
    return 0;
}

inline bool isContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

inline bool isWhiteSpace(uint8_t b) {
    return b == ' ' || (b >= 9 && b <= 13);
}

/* Decodes one character of at most avail bytes. On success stores the code
 * and the bytes used and returns true; a bad lead byte, a bad continuation
 * byte or running out of bytes (a NUL is no continuation byte, so a
 * NUL-terminated text ends an incomplete character by itself) gives false. */
bool decodeSeq(const uint8_t* p, uint32_t avail, uint32_t* pcode, uint32_t* pused) {
    if (avail == 0)
        return false;
    uint32_t len = leadLength(p[0]);
    if (len == 0 || len > avail)
        return false;
    /* the lead byte keeps its 7 - len low bits (all 7 for a single byte) */
    uint32_t code = (len == 1) ? p[0] : (p[0] & (0x7Fu >> len));
    for (uint32_t i = 1; i < len; i++) {
        if (!isContinuation(p[i]))
            return false;
        code = (code << 6) | (p[i] & 0x3Fu);
    }
    *pcode = code;
    *pused = len;
    return true;
}

/* Well-formed UTF-8 for XML: at most 4 bytes, shortest form, no surrogate
 * code, nothing above 0x10FFFF. */
bool isStrictForm(uint32_t code, uint32_t len) {
    if (len > 4 || code < min_code_for_len[len])
        return false;
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    return code <= 0x10FFFF;
}

} // namespace

int rtxUTF8ToUnicode(RtxContext* pctxt, const char* text, uint16_t* out, uint32_t capacity) {
    if (text == nullptr)
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    size_t n = strlen(text);
    if (n > INT32_MAX) {
        /* the character count would not fit the result */
        if (pctxt != nullptr)
            LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
        return RTERR_INVPARAM;
    }
    size_t i = 0;
    int count = 0;
    while (i < n) {
        if (out == nullptr) {
            /* Only checking: a run of ASCII bytes is that many characters
             * (no NUL lies before n), eight at a time. */
            size_t j = i;
            while (j + 8 <= n) {
                uint64_t w;
                memcpy(&w, p + j, 8);
                if ((w & 0x8080808080808080ULL) != 0)
                    break;
                j += 8;
            }
            while (j < n && p[j] < 0x80)
                j++;
            count += static_cast<int>(j - i);
            i = j;
            if (i == n)
                break;
        }
        if (out != nullptr && static_cast<uint32_t>(count) >= capacity) {
            if (pctxt != nullptr)
                LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
            return RTERR_BUFOVFLW;
        }
        uint32_t code = 0, used = 0;
        size_t avail = n - i;
        if (avail > 8)
            avail = 8; /* no form is longer; keeps the count in 32 bits */
        if (!decodeSeq(p + i, static_cast<uint32_t>(avail), &code, &used) ||
            !isStrictForm(code, used)) {
            if (pctxt != nullptr) {
                rtxErrAddUIntParm(pctxt, static_cast<uint32_t>(i));
                LOG_RTERRNEW(pctxt, RTERR_INVUTF8);
            }
            return RTERR_INVUTF8;
        }
        if (out != nullptr)
            out[count] = static_cast<uint16_t>(code);
        count++;
        i += used;
    }
    return count;
}

int rtxValidateUTF8(RtxContext* pctxt, const char* text) {
    return rtxUTF8ToUnicode(pctxt, text, nullptr, 0);
}

uint32_t rtxCalcUTF8Len(const char* text, uint32_t nbytes) {
    if (text == nullptr)
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    uint32_t count = 0;
    uint32_t i = 0;
    while (i < nbytes) {
        uint32_t len = leadLength(p[i]);
        if (len == 0)
            return 0;
        count++;
        if (len >= nbytes - i)
            break; /* the last character, possibly cut off */
        i += len;
    }
    return count;
}

uint32_t rtxUTF8Len(const char* text) {
    return rtxCalcUTF8Len(text, rtxUTF8LenBytes(text));
}

uint32_t rtxUTF8LenBytes(const char* text) {
    if (text == nullptr)
        return 0;
    size_t len = strlen(text);
    return len > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(len);
}

int rtxUTF8CharSize(uint32_t code) {
    if (code < 0x80)
        return 1;
    int k = 2;
    while (k < 6 && (code & encoding_mask[k - 2]) != 0)
        k++;
    return k;
}

int rtxUTF8EncodeChar(uint32_t code, char* buf, uint32_t bufsize) {
    /* the 6-byte form carries 31 bits; a wider code would need the lead
     * bytes 0xFE/0xFF, which are not UTF-8 */
    if (code > 0x7FFFFFFFu || buf == nullptr)
        return -1;
    int k = rtxUTF8CharSize(code);
    if (static_cast<uint32_t>(k) > bufsize)
        return -1;
    if (k == 1) {
        buf[0] = static_cast<char>(code);
        return 1;
    }
    for (int i = k - 1; i > 0; i--) {
        buf[i] = static_cast<char>(0x80u | (code & 0x3Fu));
        code >>= 6;
    }
    buf[0] = static_cast<char>(encoding_byte[k - 2] | code);
    return k;
}

int rtxUTF8DecodeChar(RtxContext* pctxt, const char* text, uint32_t* pnbytes) {
    uint32_t code = 0, used = 0;
    if (text == nullptr || pnbytes == nullptr ||
        !decodeSeq(reinterpret_cast<const uint8_t*>(text), *pnbytes, &code, &used)) {
        if (pctxt != nullptr) {
            rtxErrAddUIntParm(pctxt, 0);
            LOG_RTERRNEW(pctxt, RTERR_INVUTF8);
        }
        return RTERR_INVUTF8;
    }
    *pnbytes = used;
    return static_cast<int>(code); /* at most 31 bits */
}

int rtxUTF8CharToWC(const char* text, uint32_t* pnbytes) {
    if (pnbytes != nullptr)
        *pnbytes = 0;
    uint32_t code = 0, used = 0;
    if (text == nullptr || pnbytes == nullptr ||
        !decodeSeq(reinterpret_cast<const uint8_t*>(text), UINT32_MAX, &code, &used))
        return -1;
    *pnbytes = used;
    return static_cast<int>(code);
}

int32_t rtxUTF8DecodeStrict(const char* text, uint32_t* pnbytes) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    if (p != nullptr && p[0] == 0) {
        *pnbytes = 0;
        return 0;
    }
    /* a NUL is no continuation byte: decodeSeq stops at it */
    uint32_t code = 0, used = 0;
    if (p == nullptr || !decodeSeq(p, UINT32_MAX, &code, &used) || !isStrictForm(code, used)) {
        *pnbytes = 1;
        return -1;
    }
    *pnbytes = used;
    return static_cast<int32_t>(code);
}

char* rtxUTF8Strdup(RtxContext* pctxt, const char* text) {
    if (text == nullptr)
        return nullptr;
    size_t len = strlen(text);
    if (len >= UINT32_MAX || len > INT32_MAX)
        return nullptr;
    return rtxUTF8Strndup(pctxt, text, static_cast<int>(len));
}

char* rtxUTF8Strndup(RtxContext* pctxt, const char* text, int n) {
    if (text == nullptr || n < 0)
        return nullptr;
    uint32_t nbytes = static_cast<uint32_t>(n);
    char* copy = static_cast<char*>(rtxMemHeapAlloc(pctxt, nbytes + 1));
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, text, nbytes);
    copy[nbytes] = '\0';
    return copy;
}

OSBOOL rtxUTF8StrEqual(const char* text1, const char* text2) {
    if (text1 == nullptr || text2 == nullptr)
        return FALSE;
    return strcmp(text1, text2) == 0 ? TRUE : FALSE;
}

OSBOOL rtxUTF8StrnEqual(const char* text1, const char* text2, uint32_t n) {
    if (n == 0 || text1 == nullptr || text2 == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < n; i++) {
        if (text1[i] != text2[i])
            return FALSE;
        if (text1[i] == '\0')
            break;
    }
    return TRUE;
}

int rtxUTF8Strcmp(const char* text1, const char* text2) {
    if (text1 == nullptr || text2 == nullptr)
        return (text1 == text2) ? 0 : (text1 == nullptr ? -1 : 1);
    int diff = strcmp(text1, text2); /* compares as unsigned bytes */
    return (diff > 0) - (diff < 0);
}

int rtxUTF8Strncmp(const char* text1, const char* text2, uint32_t n) {
    if (n == 0 || (text1 == nullptr && text2 == nullptr))
        return 0;
    if (text1 == nullptr)
        return -1;
    if (text2 == nullptr)
        return 1;
    const uint8_t* a = reinterpret_cast<const uint8_t*>(text1);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text2);
    uint32_t i = 0;
    while (i + 1 < n && a[i] != 0 && a[i] == b[i])
        i++;
    return static_cast<int>(a[i]) - static_cast<int>(b[i]);
}

const char* rtxUTF8StrChr(const char* text, uint32_t code) {
    if (text == nullptr)
        return nullptr;
    uint32_t nchars = rtxUTF8Len(text);
    const char* p = text;
    for (uint32_t c = 0; c < nchars; c++) {
        uint32_t used = UINT32_MAX;
        int value = rtxUTF8DecodeChar(nullptr, p, &used);
        if (value < 0)
            return nullptr;
        if (static_cast<uint32_t>(value) == code)
            return p;
        p += used;
    }
    return nullptr;
}

int rtxUTF8RemoveWhiteSpace(const char* text, uint32_t nbytes, const char** ppstart) {
    if (text == nullptr || ppstart == nullptr || nbytes > INT32_MAX)
        return RTERR_INVPARAM;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    uint32_t start = 0, end = nbytes;
    while (start < end && isWhiteSpace(p[start]))
        start++;
    while (end > start && isWhiteSpace(p[end - 1]))
        end--;
    *ppstart = text + start;
    return static_cast<int>(end - start);
}

char* rtxUTF8StrNextTok(char* text, char** ppnext) {
    if (text == nullptr)
        return nullptr;
    char* p = text;
    while (*p != '\0' && isWhiteSpace(static_cast<uint8_t>(*p)))
        p++;
    if (*p == '\0') {
        if (ppnext != nullptr)
            *ppnext = p;
        return nullptr;
    }
    char* token = p;
    while (*p != '\0' && !isWhiteSpace(static_cast<uint8_t>(*p)))
        p++;
    if (*p != '\0')
        *p++ = '\0';
    /* at the end of the text the next position is its terminating NUL */
    if (ppnext != nullptr)
        *ppnext = p;
    return token;
}

char* rtxUTF8Strcpy(char* buf, uint32_t bufsize, const char* text) {
    return rtxStrcpy(buf, bufsize, text);
}

char* rtxUTF8Strncpy(char* buf, uint32_t bufsize, const char* text, uint32_t n) {
    return rtxStrncpy(buf, bufsize, text, n);
}
