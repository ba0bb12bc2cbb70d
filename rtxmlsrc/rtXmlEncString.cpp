/* rtXmlEncString.cpp - the escaper, CDATA sections, attributes and string
 * elements.
 *
 * Workload: every text and attribute value of a response passes here, up
 * to megabytes per document. Bytes are classified through one 256-entry
 * table per mode; runs of plain bytes (ASCII and well-formed UTF-8
 * sequences) are copied in one piece. */
#include "rtXmlEncString.h"

#include "rtXmlEncInt.h"
#include "rtXmlEncStartElement.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#define RTX_THIS_MODULE "rtXmlEncString"

namespace {

/* Byte classes. */
enum : uint8_t {
    C_PLAIN = 0, /* copied as is */
    C_ESC = 1,   /* written as an entity or character reference */
    C_BAD = 2,   /* a control character XML 1.0 does not allow */
    C_MB = 3,    /* first byte of a multi-byte UTF-8 sequence (or malformed) */
    C_RSQB = 4   /* "]" in a CDATA section */
};

enum TableKind { T_CONTENT, T_ATTR, T_CDATA, T_RAW };

struct ClassTable {
    uint8_t cls[256];
};

constexpr ClassTable makeTable(TableKind kind) {
    ClassTable t{};
    for (int c = 0; c < 256; c++) {
        uint8_t k = C_PLAIN;
        if (c < 0x20)
            k = (c == '\t' || c == '\n') ? (kind == T_ATTR ? C_ESC : C_PLAIN)
                : (c == '\r')            ? (kind == T_RAW ? C_PLAIN : C_ESC)
                                         : C_BAD;
        else if (c >= 0x80)
            k = C_MB;
        else if (kind == T_RAW)
            k = C_PLAIN;
        else if (kind == T_CDATA)
            k = (c == ']') ? C_RSQB : C_PLAIN;
        else if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\'')
            k = C_ESC;
        t.cls[c] = k;
    }
    return t;
}

constexpr ClassTable kContentTable = makeTable(T_CONTENT);
constexpr ClassTable kAttrTable = makeTable(T_ATTR);
constexpr ClassTable kCdataTable = makeTable(T_CDATA);
constexpr ClassTable kRawTable = makeTable(T_RAW);

/* The replacement text of each C_ESC byte. */
struct Entity {
    char text[7];
    uint8_t len;
};

struct EntityTable {
    Entity ent[256];
};

constexpr EntityTable makeEntities() {
    EntityTable t{};
    struct {
        uint8_t c;
        const char* text;
    } const rows[] = {{'<', "&lt;"},    {'>', "&gt;"},  {'&', "&amp;"},  {'"', "&quot;"},
                      {'\'', "&apos;"}, {'\t', "&#9;"}, {'\n', "&#10;"}, {'\r', "&#13;"}};
    for (const auto& row : rows) {
        uint8_t n = 0;
        while (row.text[n] != 0) {
            t.ent[row.c].text[n] = row.text[n];
            n++;
        }
        t.ent[row.c].len = n;
    }
    return t;
}

constexpr EntityTable kEntities = makeEntities();

/* Length (2 to 4) of the well-formed UTF-8 sequence at p, 0 when it is
 * malformed (bad lead or continuation byte, overlong form, surrogate, above
 * U+10FFFF, cut off), -1 for U+FFFE and U+FFFF, which XML does not allow. */
int utf8SeqLen(const uint8_t* p, size_t remaining) {
    uint8_t c = p[0];
    if (c < 0xC2 || c > 0xF4)
        return 0;
    if (c < 0xE0)
        return (remaining >= 2 && (p[1] & 0xC0) == 0x80) ? 2 : 0;
    if (c < 0xF0) {
        uint8_t lo = (c == 0xE0) ? 0xA0 : 0x80, hi = (c == 0xED) ? 0x9F : 0xBF;
        if (remaining < 3 || p[1] < lo || p[1] > hi || (p[2] & 0xC0) != 0x80)
            return 0;
        return (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) ? -1 : 3;
    }
    uint8_t lo = (c == 0xF0) ? 0x90 : 0x80, hi = (c == 0xF4) ? 0x8F : 0xBF;
    if (remaining < 4 || p[1] < lo || p[1] > hi || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
        return 0;
    return 4;
}

/* End of the run of plain bytes of text[i, end) in the content or the
 * attribute table. Sixteen bytes at a time first while all of them are
 * printable ASCII other than the five that are escaped in either mode
 * (plain in both), then byte by byte by the table. */
inline size_t plainRunEnd(const uint8_t* s, size_t i, size_t end, const uint8_t* cls) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - i >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        /* as signed bytes, controls and bytes from 0x80 up are below " " */
        __m128i special = _mm_cmplt_epi8(v, space);
        static const char kEscaped[] = {'<', '>', '&', '"', '\''};
        for (char c : kEscaped)
            special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
        if (_mm_movemask_epi8(special) != 0)
            break;
        i += 16;
    }
#endif
    while (i < end && cls[s[i]] == C_PLAIN)
        i++;
    return i;
}

/* Records the refusal of the character at byte index i. */
int refuseChar(RtxContext* pctxt, int seqLen, size_t i) {
    if (seqLen == 0) {
        rtxErrAddUIntParm(pctxt, (uint32_t)i);
        return LOG_RTERRNEW(pctxt, RTERR_INVUTF8);
    }
    return LOG_RTERRNEW(pctxt, RTERR_INVCHAR);
}

} // namespace

/* Escapes text[i, end) straight into the buffer, which has room for six
 * bytes per input byte. A multi-byte sequence that starts before end is
 * taken whole. Stores the input position reached in *pi. Returns 0, or the
 * recorded refusal of a character. */
static int escapeIntoRoom(RtxContext* pctxt, const uint8_t* s, size_t length, size_t* pi,
                          size_t end, const uint8_t* cls) {
    RtxCtxtBuffer* pbuf = &pctxt->buffer;
    uint8_t* out = pbuf->data + pbuf->byteIndex;
    size_t i = *pi;
    int stat = 0;
    while (i < end) {
        /* A run of plain bytes (most text is one) goes in one copy. */
        size_t run = i;
        i = plainRunEnd(s, i, end, cls);
        memcpy(out, s + run, i - run);
        out += i - run;
        if (i == end)
            break;
        uint8_t c = s[i];
        uint8_t k = cls[c];
        if (k == C_ESC) {
            const Entity& e = kEntities.ent[c];
            memcpy(out, e.text, sizeof(e.text)); /* fixed size: room is there */
            out += e.len;
            i++;
            continue;
        }
        int n = (k == C_MB) ? utf8SeqLen(s + i, length - i) : -1;
        if (n <= 0) {
            stat = -1;
            break;
        }
        memcpy(out, s + i, (size_t)n);
        out += n;
        i += (size_t)n;
    }
    pbuf->byteIndex = (uint32_t)(out - pbuf->data);
    *pi = i;
    if (stat != 0) {
        uint8_t k = cls[s[i]];
        return refuseChar(pctxt, (k == C_MB) ? utf8SeqLen(s + i, length - i) : -1, i);
    }
    return 0;
}

/* Escapes text[i, end) piece by piece, making room for each piece: for a
 * caller's buffer near its end and for output to a stream. */
static int escapePieceByPiece(RtxContext* pctxt, const uint8_t* s, size_t length, size_t* pi,
                              size_t end, const uint8_t* cls) {
    size_t i = *pi, runStart = i;
    int stat;
    while (i < end) {
        while (i < end && cls[s[i]] == C_PLAIN)
            i++;
        if (i == end)
            break;
        uint8_t k = cls[s[i]];
        if (k == C_MB) {
            int n = utf8SeqLen(s + i, length - i);
            if (n > 0) {
                i += (size_t)n;
                continue;
            }
        }
        if ((stat = rtXmlPutBytes(pctxt, s + runStart, i - runStart)) != 0)
            return LOG_RTERR(pctxt, stat);
        if (k != C_ESC)
            return refuseChar(pctxt, (k == C_MB) ? utf8SeqLen(s + i, length - i) : -1, i);
        const Entity& e = kEntities.ent[s[i]];
        if ((stat = rtXmlPutBytes(pctxt, e.text, e.len)) != 0)
            return LOG_RTERR(pctxt, stat);
        runStart = ++i;
    }
    *pi = i;
    if ((stat = rtXmlPutBytes(pctxt, s + runStart, i - runStart)) != 0)
        return LOG_RTERR(pctxt, stat);
    return 0;
}

/* Input bytes escaped per round; the room asked for is six times this
 * (the longest replacement, plus the 7-byte entity copy's slack). */
#define ESC_CHUNK 4096u

int rtXmlEncEscapedText(RtxContext* pctxt, const char* text, size_t length, RtXmlEscMode mode) {
    const uint8_t* s = (const uint8_t*)text;
    const uint8_t* cls = (mode == RTXML_ESC_ATTR) ? kAttrTable.cls : kContentTable.cls;
    const bool toBuffer = pctxt->pStream == nullptr || (pctxt->flags & RTXCTXT_BUFFER_MODE);
    size_t i = 0;
    while (i < length) {
        size_t end = i + ((length - i < ESC_CHUNK) ? length - i : ESC_CHUNK);
        size_t worst = (end - i) * 6 + 8;
        RtxCtxtBuffer* pbuf = &pctxt->buffer;
        bool roomy = pbuf->data != nullptr && pbuf->size - pbuf->byteIndex >= worst;
        if (!roomy && toBuffer && pbuf->dynamic) {
            int stat = rtxCheckBuffer(pctxt, (uint32_t)worst);
            if (stat != 0)
                return LOG_RTERR(pctxt, stat);
            roomy = true;
        }
        int stat = roomy ? escapeIntoRoom(pctxt, s, length, &i, end, cls)
                         : escapePieceByPiece(pctxt, s, length, &i, end, cls);
        if (stat != 0)
            return stat;
    }
    return 0;
}

int rtXmlEncCDATA(RtxContext* pctxt, const char* text, size_t length) {
    static const char kSplit[] = "]]><![CDATA[";   /* closes and reopens */
    static const char kCR[] = "]]>&#13;<![CDATA["; /* CR kept as a reference */
    const uint8_t* s = (const uint8_t*)text;
    const uint8_t* cls = kCdataTable.cls;
    if (text == nullptr)
        length = 0;
    int stat = rtXmlPutBytes(pctxt, "<![CDATA[", 9);
    size_t i = 0, runStart = 0;
    while (stat == 0 && i < length) {
        uint8_t k = cls[s[i]];
        if (k == C_PLAIN) {
            i++;
            continue;
        }
        if (k == C_MB) {
            int n = utf8SeqLen(s + i, length - i);
            if (n > 0) {
                i += (size_t)n;
                continue;
            }
        }
        if (k == C_RSQB) {
            if (i + 2 < length && s[i + 1] == ']' && s[i + 2] == '>') {
                /* "]]" ends this section, ">" begins the next one. */
                stat = rtXmlPutBytes(pctxt, s + runStart, i + 2 - runStart);
                if (stat == 0)
                    stat = rtXmlPutBytes(pctxt, kSplit, sizeof(kSplit) - 1);
                runStart = i += 2;
            } else {
                i++;
            }
            continue;
        }
        stat = rtXmlPutBytes(pctxt, s + runStart, i - runStart);
        if (stat != 0)
            break;
        if (k != C_ESC) /* only CR is C_ESC in this table */
            return refuseChar(pctxt, (k == C_MB) ? utf8SeqLen(s + i, length - i) : -1, i);
        stat = rtXmlPutBytes(pctxt, kCR, sizeof(kCR) - 1);
        runStart = ++i;
    }
    if (stat == 0)
        stat = rtXmlPutBytes(pctxt, s + runStart, i - runStart);
    if (stat == 0)
        stat = rtXmlPutBytes(pctxt, "]]>", 3);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlCheckChars(RtxContext* pctxt, const char* text, size_t length) {
    const uint8_t* s = (const uint8_t*)text;
    const uint8_t* cls = kRawTable.cls;
    for (size_t i = 0; i < length;) {
        uint8_t k = cls[s[i]];
        if (k == C_PLAIN) {
            i++;
            continue;
        }
        int n = (k == C_MB) ? utf8SeqLen(s + i, length - i) : -1;
        if (n <= 0)
            return refuseChar(pctxt, n, i);
        i += (size_t)n;
    }
    return 0;
}

int rtXmlEncStringValue2(RtxContext* pctxt, const char* text, size_t length) {
    if (text == nullptr || length == 0 || text[0] == 0)
        return 0;
    int stat = rtXmlEncEscapedText(pctxt, text, length, RTXML_ESC_CONTENT);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncStringValue(RtxContext* pctxt, const char* text) {
    return rtXmlEncStringValue2(pctxt, text, (text != nullptr) ? strlen(text) : 0);
}

int rtXmlEncUTF8Attr2(RtxContext* pctxt, const char* name, size_t nameLen, const char* value,
                      size_t valueLen) {
    if (name == nullptr || nameLen == 0)
        return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
    if (nameLen > 0xFFFF0000u)
        return LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
    int stat = rtXmlReserve(pctxt, (uint32_t)nameLen + 3);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    rtXmlPutReserved(pctxt, " ", 1);
    rtXmlPutReserved(pctxt, name, nameLen);
    rtXmlPutReserved(pctxt, "=\"", 2);
    if (value != nullptr) {
        stat = rtXmlEncEscapedText(pctxt, value, valueLen, RTXML_ESC_ATTR);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }
    stat = rtXmlPutBytes(pctxt, "\"", 1);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncUTF8Attr(RtxContext* pctxt, const char* name, const char* value) {
    return rtXmlEncUTF8Attr2(pctxt, name, (name != nullptr) ? strlen(name) : 0, value,
                             (value != nullptr) ? strlen(value) : 0);
}

int rtXmlEncString(RtxContext* pctxt, const RtXmlString* pvalue, const char* elemName,
                   RtXmlNamespace* pNS) {
    int stat = rtXmlEncStartElement(pctxt, elemName, pNS, nullptr, TRUE);
    if (stat == 0 && pvalue != nullptr) {
        pctxt->state = XMLENC_CONTENT;
        const char* text = pvalue->value;
        size_t len = (text != nullptr) ? strlen(text) : 0;
        stat = pvalue->cdata ? rtXmlEncCDATA(pctxt, text, len)
                             : rtXmlEncStringValue2(pctxt, text, len);
    }
    if (stat == 0 && elemName != nullptr && elemName[0] != 0)
        stat = rtXmlEncEndElement(pctxt, elemName, pNS);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncUTF8Str(RtxContext* pctxt, const char* text, const char* elemName,
                    RtXmlNamespace* pNS) {
    RtXmlString value = {FALSE, text};
    return rtXmlEncString(pctxt, &value, elemName, pNS);
}
