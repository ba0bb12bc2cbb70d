/* rtXmlpDecDynBase64Str.cpp - decoder of xsd:base64Binary values. Symbols
 * are decoded as they come, three bytes per group of four, into a heap
 * buffer that becomes the result. */
#include "rtXmlpDecDynBase64Str.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpDecDynBase64Str"

/* Values of the character codes 40 to 127 in the Base64 alphabet; -1 for
 * codes outside it. */
static const int8_t decodeTable[] = {
    /* 40 */ -1,  -1, -1, 62, -1, -1, -1, 63, 52, 53,
    /* 50 */ 54,  55, 56, 57, 58, 59, 60, 61, -1, -1,
    /* 60 */ -1,  -1, -1, -1, -1, 0,  1,  2,  3,  4,
    /* 70 */ 5,   6,  7,  8,  9,  10, 11, 12, 13, 14,
    /* 80 */ 15,  16, 17, 18, 19, 20, 21, 22, 23, 24,
    /* 90 */ 25,  -1, -1, -1, -1, -1, -1, 26, 27, 28,
    /* 100 */ 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
    /* 110 */ 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    /* 120 */ 49, 50, 51, -1, -1, -1, -1, -1};

// Progress of one decode, kept across the reader's chunks so that a group of four symbols may be
// split between two chunks; prev is needed because each byte after the first of a group mixes bits
// of two neighbouring symbols.
typedef struct Base64State {
    uint64_t symbols; /* symbols so far, "=" included */
    OSBOOL padding;   /* an "=" has been seen */
    int prev;         /* value of the previous symbol */
    RtXmlpTextBuf bytes;
} Base64State;

static int feedBase64(void* state, const char* chunk, uint32_t len) {
    Base64State* st = (Base64State*)state;
    // Each symbol adds at most one byte to len (place 0 only prepares a byte), so asking for room
    // for len bytes covers the whole chunk.
    if (rtXmlpTextBufReserve(&st->bytes, len) != 0)
        return RTERR_NOMEM;
    for (uint32_t i = 0; i < len; i++) {
        unsigned char c = (unsigned char)chunk[i];
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
            continue;
        // Position of this symbol in its group of four. "=" counts too, so padding keeps the
        // position right for the final multiple-of-4 check.
        unsigned place = (unsigned)(st->symbols % 4);
        if (c == '=') {
            if (place != 2 && place != 3)
                return RTERR_INVBASE64;
            st->padding = TRUE;
            st->symbols++;
            continue;
        }
        // Once padding is set, only "=" and white space may follow. The range check keeps c - 40
        // inside the table.
        if (st->padding || c < 40 || c >= 128 || decodeTable[c - 40] < 0)
            return RTERR_INVBASE64;
        int v = decodeTable[c - 40];
        uint8_t* out = st->bytes.data;
        switch (place) {
        case 0:
            // For symbol values 1, 2, 3, 4 the group gives the bytes (1<<2)|(2>>4) = 4,
            // (2<<4)|(3>>2) = 32 and (3<<6)|4 = 196. The casts drop bits that shift past 8.
            out[st->bytes.len] = (uint8_t)(v << 2);
            break;
        case 1:
            // The byte begun at place 0 is completed here and only then counted, so "xx==" yields
            // one byte and "xxx=" yields two.
            out[st->bytes.len++] |= (uint8_t)(v >> 4);
            break;
        case 2:
            out[st->bytes.len++] = (uint8_t)((st->prev << 4) | (v >> 2));
            break;
        default:
            out[st->bytes.len++] = (uint8_t)((st->prev << 6) | v);
            break;
        }
        st->prev = v;
        st->symbols++;
    }
    return 0;
}

int rtXmlpDecDynBase64Str(RtxContext* pctxt, RtxOctets* pvalue) {
    if (pvalue != nullptr) {
        pvalue->numocts = 0;
        pvalue->data = nullptr;
    }
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    Base64State st = {};
    rtXmlpTextBufInit(&st.bytes, pctxt, FALSE);
    int stat = rtXmlpReadValue(pctxt, feedBase64, &st, nullptr);
    // A trailing partial group, such as three symbols without "=", is refused here because the
    // feed only ever sees one symbol at a time.
    if (stat == 0 && st.symbols % 4 != 0)
        stat = LOG_RTXMLPERRNEW(pctxt, RTERR_INVBASE64);
    if (stat < 0) {
        rtXmlpTextBufFree(&st.bytes);
        return LOG_RTERR(pctxt, stat);
    }
    rtXmlpTextBufTakeOctets(&st.bytes, pvalue);
    return 0;
}
