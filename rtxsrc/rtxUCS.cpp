/* rtxUCS.cpp - 16-bit character text: length, equality, printing and
 * conversion to 8-bit text and UTF-8.
 *
 * The error recording turns 16-bit parameters into 8-bit text here, and the
 * diagnostics print such text. Each unit is encoded on its own through the
 * UTF-8 character encoder (1 to 3 bytes for a 16-bit unit). */
#define RTX_THIS_MODULE "rtxUnicode"

#include "rtxUCS.h"

#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxUTF8.h"

namespace {

/* UTF-8 bytes of the text up to its 0 unit, without the NUL. */
uint64_t rtxUCSGetUTF8ByteCnt(const uint16_t* text) {
    uint64_t count = 0;
    if (text != nullptr) {
        for (; *text != 0; text++)
            count += static_cast<uint64_t>(rtxUTF8CharSize(*text));
    }
    return count;
}

} // namespace

uint32_t rtxUCSStrLen(const uint16_t* text) {
    uint32_t len = 0;
    if (text != nullptr) {
        while (text[len] != 0)
            len++;
    }
    return len;
}

OSBOOL rtxUCSStrCmp(const uint16_t* text1, const uint16_t* text2) {
    if (text1 == nullptr || text2 == nullptr)
        return FALSE;
    for (;; text1++, text2++) {
        if (*text1 != *text2)
            return FALSE;
        if (*text1 == 0)
            return TRUE;
    }
}

OSBOOL rtxUCSStrCmpAsc(const uint16_t* text1, const char* text2) {
    if (text1 == nullptr || text2 == nullptr)
        return FALSE;
    for (;; text1++, text2++) {
        /* a byte above 127 reads as negative and never equals a unit */
        if (static_cast<int>(*text1) != static_cast<int>(static_cast<signed char>(*text2)))
            return FALSE;
        if (*text1 == 0)
            return TRUE;
    }
}

char* rtxUCSToCStr(RtxContext* pctxt, const uint16_t* text) {
    if (text == nullptr)
        return nullptr;
    uint32_t len = rtxUCSStrLen(text);
    if (len == UINT32_MAX)
        return nullptr;
    char* out = static_cast<char*>(rtxMemHeapAlloc(pctxt, len + 1));
    if (out == nullptr)
        return nullptr;
    for (uint32_t i = 0; i <= len; i++) /* the 0 unit included */
        out[i] = static_cast<char>(text[i] & 0xFF);
    return out;
}

int rtxUCSToUTF8(RtxContext* pctxt, const uint16_t* units, uint32_t nunits, char* buf,
                 uint32_t bufsize) {
    if (units == nullptr && nunits > 0) {
        LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
        return RTERR_INVPARAM;
    }
    /* a missing buffer holds nothing; the byte count must fit the result */
    uint64_t size = (buf == nullptr) ? 0 : bufsize;
    if (size > static_cast<uint64_t>(INT32_MAX) + 1)
        size = static_cast<uint64_t>(INT32_MAX) + 1;
    uint64_t pos = 0;
    for (uint32_t i = 0; i < nunits; i++) {
        uint32_t k = static_cast<uint32_t>(rtxUTF8CharSize(units[i]));
        /* a single byte needs its own place; a longer sequence one more */
        uint64_t need = (k == 1) ? 1 : k + 1;
        if (pos + need > size) {
            LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
            return RTERR_BUFOVFLW;
        }
        pos += static_cast<uint64_t>(rtxUTF8EncodeChar(units[i], buf + pos, k));
    }
    if (pos >= size) {
        LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
        return RTERR_BUFOVFLW;
    }
    buf[pos] = '\0';
    return static_cast<int>(pos);
}

char* rtxUCSToDynUTF8(RtxContext* pctxt, const uint16_t* text) {
    if (text == nullptr)
        return nullptr;
    uint64_t nbytes = rtxUCSGetUTF8ByteCnt(text);
    if (nbytes >= INT32_MAX)
        return nullptr;
    char* out = static_cast<char*>(rtxMemHeapAlloc(pctxt, static_cast<uint32_t>(nbytes + 1)));
    if (out == nullptr)
        return nullptr;
    rtxUCSToUTF8(pctxt, text, rtxUCSStrLen(text), out, static_cast<uint32_t>(nbytes + 1));
    return out;
}

void rtxUCSStrPrintFile(FILE* fp, const uint16_t* text) {
    if (fp == nullptr || text == nullptr)
        return;
    for (; *text != 0; text++) {
        if (*text > 127)
            fprintf(fp, "\\0x%x", static_cast<unsigned>(*text));
        else
            fputc(*text, fp);
    }
}

void rtxUCSStrPrint(const uint16_t* text) {
    rtxUCSStrPrintFile(stdout, text);
}
