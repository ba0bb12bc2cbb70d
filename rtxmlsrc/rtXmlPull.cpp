/* rtXmlPull.cpp - the pull reader: input, tokenizer, events, delayed tasks,
 * names, attributes, namespaces, character data and value chunks.
 *
 * Workload: every request body passes through here once, byte by byte,
 * through the tables of rtXmlPullTables.h. The input is checked once as it
 * enters the buffer (well-formed UTF-8 of XML characters only: no NUL, no
 * other control byte but TAB, LF and CR, no U+FFFE or U+FFFF): the loops
 * read bytes only below mScanEnd, the end of the checked bytes, and take
 * the slow path (rtXmlRdPreReadFromStream) when they reach it.
 *
 * Invariants:
 * - everything recorded about the token in progress is an offset from
 *   mTokenMark; saved positions and data pointers into the buffer are
 *   rebased whenever the buffer moves;
 * - the pre-read buffer keeps only the bytes from the first one still
 *   needed (token mark, saved positions, unchecked tail), and grows by
 *   doubling when a single token fills it;
 * - a tokenizer failure is sticky (mFailed) until the reader is reset. */
#include "rtXmlPull.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rtXmlContext.h"
#include "rtXmlErrCodes.h"
#include "rtXmlPullTables.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxStream.h"
#include "rtxUTF8.h"

#define RTX_THIS_MODULE "rtXmlPull"

namespace {

/* Token processor indexes into mTokenStates. */
enum { TS_DECL = 0, TS_COMMENT, TS_STAG, TS_DTD, TS_CHARS, TS_PI, TS_ETAG, TS_CDATA };

/* Token kinds: the negative values of mMainState (the ends of the token
 * choice tables), each run by its processor. */
enum {
    MS_DECL = -1,
    MS_COMMENT = -2,
    MS_STAG = -3,
    MS_DTD = -4,
    MS_CHARS = -5,
    MS_PI = -6,
    MS_ETAG = -7,
    MS_CDATA = -8
};

/* States of a processing instruction's target (mTokenStates[TS_PI], and
 * [TS_DECL] for the first token of a document), before the states of the
 * rest of the token (1 and 2 of kHeaderTransitions) take over. */
enum { PT_FIRST = 10, PT_NAME = 11, PT_QUEST = 12 };

/* Where a value read in collapse or list mode stands between its pieces
 * (mValueWs). */
enum { VW_LEAD = 0, VW_WORD = 1, VW_BLANK = 2 };

/* Results of fetching the current byte. */
const int XB_EOF = -1; /* the input has ended */
const int XB_ERR = -2; /* the input is unsound; mLastError holds the status */

/* First size of the pre-read buffer. */
const uint32_t kFirstBufSize = 4096;
/* Bytes checked per step in buffer input. */
const uint32_t kScanBlock = 65536;
/* Longest reference accepted, from "&" to before ";" ("&#x10FFFF" is 9). */
const uint32_t kMaxRefLen = 64;

const char kXsiUrn[] = "http://www.w3.org/2001/XMLSchema-instance";
const char kSoapEnvUrn[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kSoap12EnvUrn[] = "http://www.w3.org/2003/05/soap-envelope";

/* The class (0 to 17) of a byte: the column of the transition tables. */
inline int getSymbolIndex(int b) {
    return kByteClass[(uint8_t)b];
}

inline bool isXmlWs(int c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

inline RtxContext* ctxtOf(RtXmlReader* r) {
    RTX_ASSERT(r != 0 && r->mpCtxt != 0);
    return r->mpCtxt;
}

/* Byte off of the current token (from the buffer start when none). */
inline const char* tokenPtr(const RtXmlReader* r, uint32_t off) {
    return r->mpBuf + (r->mTokenMark < 0 ? 0u : (uint32_t)r->mTokenMark) + off;
}

/* Failure paths are kept out of line and out of the hot code, so that the
 * code a well-formed document runs through stays compact in the caches. */
#define RD_COLD __attribute__((cold, noinline))

/* Records a failure found by the reader itself. */
RD_COLD int fail(RtXmlReader* r, int stat, int line) {
    r->mLastError = stat;
    return rtxErrSetNewData(r->mpCtxt, stat, RTX_THIS_MODULE, line);
}
#define RD_FAIL(r, stat) fail(r, stat, __LINE__)

/* The input has no more bytes: a read error, recorded unless the caller
 * reads on to an end it expects (what follows the document element), where
 * the entry would only be taken back. */
int endOfInput(RtXmlReader* r) {
    if (r->mEndQuiet) {
        r->mLastError = RTERR_READERR;
        return RTERR_READERR;
    }
    return RD_FAIL(r, RTERR_READERR);
}

/* -201 with the bytes around mPos and their position as parameters. */
RD_COLD int rtXmlRdLogInvSymbol(RtXmlReader* r, int line) {
    char text[17];
    uint32_t before = r->mPos < 8 ? r->mPos : 8;
    uint32_t after = r->mBufLen > r->mPos ? r->mBufLen - r->mPos : 0;
    if (after > 8)
        after = 8;
    uint32_t n = before + after;
    const char* src = r->mpBuf + (r->mPos - before);
    for (uint32_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)src[i];
        text[i] = (c < 0x20) ? ' ' : (char)c;
    }
    rtxErrAddStrnParm(r->mpCtxt, text, (int)n);
    rtxErrAddUIntParm(r->mpCtxt, before);
    return fail(r, XML_E_INVSYMBOL, line);
}
#define RD_INVSYMBOL(r) rtXmlRdLogInvSymbol(r, __LINE__)

/* ---- check of the input ---------------------------------------------- */

enum { SCAN_DONE = 0, SCAN_SHORT = 1, SCAN_BAD = 2, SCAN_NOT_ASCII = 3 };

/* Bit 7 of each byte of the result: set when that byte of w is c (bytes
 * without bit 7 only; exact, no carries between bytes). */
inline uint64_t byteIs(uint64_t w, uint8_t c) {
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    uint64_t x = w ^ (0x0101010101010101ULL * c);
    return ~(((x & low7) + low7) | x) & 0x8080808080808080ULL;
}

/* True when all eight bytes of w are 0x20..0x7F, tab, line feed or
 * carriage return. */
inline bool asciiWordSound(uint64_t w) {
    const uint64_t high = 0x8080808080808080ULL;
    if ((w & high) != 0)
        return false;
    /* bit 7 set where the byte is below 0x20 (no carries: w < 0x80) */
    uint64_t control = ~(w + 0x6060606060606060ULL) & high;
    if (control == 0)
        return true;
    uint64_t blank = byteIs(w, '\t') | byteIs(w, '\n') | byteIs(w, '\r');
    return (control & ~blank) == 0;
}

/* Checks bytes from mScanEnd up to limit (a character may run on to
 * mBufLen) and moves mScanEnd over the sound ones: well-formed UTF-8 of XML
 * characters only, so no control byte but TAB, LF and CR, and neither
 * U+FFFE nor U+FFFF. SCAN_SHORT: a character is cut off by mBufLen;
 * SCAN_BAD: the character at mScanEnd is unsound; SCAN_NOT_ASCII: it is
 * not ASCII in a document declared US-ASCII. */
int scanInput(RtXmlReader* r, uint32_t limit) {
    const uint8_t* buf = (const uint8_t*)r->mpBuf;
    uint32_t p = r->mScanEnd;
    const uint32_t end = r->mBufLen;
    while (p < limit) {
#if defined(__SSE2__)
        /* Sixteen bytes at a time while all are sound ASCII: as signed
         * bytes, 0x20 to 0x7F are those above 0x1F; tab, line feed and
         * carriage return are let through by name. */
        const __m128i above = _mm_set1_epi8(0x1F);
        const __m128i tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
        while (p + 16 <= limit) {
            __m128i v = _mm_loadu_si128((const __m128i*)(buf + p));
            __m128i ok = _mm_or_si128(_mm_cmpgt_epi8(v, above), _mm_cmpeq_epi8(v, lf));
            ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)));
            if (_mm_movemask_epi8(ok) != 0xFFFF)
                break;
            p += 16;
        }
#endif
        /* Eight ASCII bytes at a time, each from 0x20 to 0x7F or a tab,
         * line feed or carriage return (line ends stay in this loop). */
        while (p + 8 <= limit) {
            uint64_t w;
            memcpy(&w, buf + p, 8);
            if (!asciiWordSound(w))
                break;
            p += 8;
        }
        if (p >= limit)
            break;
        uint8_t c = buf[p];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                r->mScanEnd = p;
                return SCAN_BAD;
            }
            p++;
            continue;
        }
        if (r->mAsciiOnly) {
            r->mScanEnd = p;
            return SCAN_NOT_ASCII;
        }
        uint32_t len;
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            r->mScanEnd = p;
            return SCAN_BAD;
        }
        for (uint32_t i = 1; i < len; i++) {
            if (p + i >= end) {
                r->mScanEnd = p;
                return SCAN_SHORT;
            }
            uint8_t cc = buf[p + i];
            uint8_t l = (i == 1) ? lo : 0x80, h = (i == 1) ? hi : 0xBF;
            if (cc < l || cc > h) {
                r->mScanEnd = p;
                return SCAN_BAD;
            }
        }
        /* U+FFFE and U+FFFF: EF BF BE and EF BF BF */
        if (c == 0xEF && buf[p + 1] == 0xBF && buf[p + 2] >= 0xBE) {
            r->mScanEnd = p;
            return SCAN_BAD;
        }
        p += len;
    }
    r->mScanEnd = p;
    return SCAN_DONE;
}

/* ---- stacks ----------------------------------------------------------- */

inline RtXmlReaderAttr* attrAt(RtXmlReader* r, uint32_t i) {
    return (RtXmlReaderAttr*)r->mAttrs.data + i;
}
inline RtXmlReaderNamespace* nsAt(RtXmlReader* r, uint32_t i) {
    return (RtXmlReaderNamespace*)r->mNamespaces.data + i;
}
inline RtXmlReaderMark* markAt(RtXmlReader* r, uint32_t i) {
    return (RtXmlReaderMark*)r->mMarks.data + i;
}

/* ---- buffer movement -------------------------------------------------- */

/* Rebases pointers into the buffer after it moved from oldBuf by -shift. */
void rebaseData(RtXmlReader* r, const char* oldBuf, uint32_t oldSize, uint32_t shift) {
    if (r->mRsqbEnd != 0xFFFFFFFFu)
        r->mRsqbEnd = r->mRsqbEnd >= shift ? r->mRsqbEnd - shift : 0xFFFFFFFFu;
    if (r->mpData != nullptr && r->mpData >= oldBuf && r->mpData <= oldBuf + oldSize) {
        uint32_t off = (uint32_t)(r->mpData - oldBuf);
        r->mpData = r->mpBuf + (off >= shift ? off - shift : 0);
    }
    for (uint32_t i = 0; i < r->mMarks.count; i++) {
        RtXmlReaderMark* m = markAt(r, i);
        if (m->pos != 0xFFFFFFFFu)
            m->pos = m->pos >= shift ? m->pos - shift : 0;
        if (m->dataWhere == 1) {
            m->dataOff = m->dataOff >= shift ? m->dataOff - shift : 0;
            m->pData = r->mpBuf + m->dataOff;
        }
    }
}

/* Whether the token mark may be dropped instead of kept: passed-over tokens
 * (declaration, comment, document type, processing instruction) and white
 * space in collapse mode, whose bytes are never handed out. */
bool markIsSoft(RtXmlReader* r) {
    switch (r->mMainState) {
    case MS_DECL: /* the target, and the XML declaration, are read whole */
        return r->mTokenStates[TS_DECL] < PT_FIRST && !r->mXmlDecl;
    case MS_PI:
        return r->mTokenStates[TS_PI] < PT_FIRST;
    case MS_COMMENT:
    case MS_DTD:
        return true;
    case MS_CHARS: {
        int32_t s = r->mTokenStates[TS_CHARS];
        return s == CH_C_LEAD || s == CH_C_BLANK;
    }
    default:
        return false;
    }
}

/* Makes room in a full pre-read buffer. 0 or -10. */
int makeRoom(RtXmlReader* r) {
    RtxContext* pctxt = r->mpCtxt;
    int64_t keep = -1;
    if (r->mTokenMark >= 0) {
        if (markIsSoft(r))
            r->mTokenMark = -1;
        else /* with the "<" or "</" before a tag's name */
            keep = r->mTokenMark >= 2 ? r->mTokenMark - 2 : 0;
    }
    for (uint32_t i = 0; i < r->mMarks.count; i++) {
        RtXmlReaderMark* m = markAt(r, i);
        if (m->pos != 0xFFFFFFFFu && (keep < 0 || m->pos < keep))
            keep = m->pos;
        if (m->dataWhere == 1 && (keep < 0 || m->dataOff < keep))
            keep = m->dataOff;
    }
    if (r->mScanEnd < r->mBufLen && (keep < 0 || r->mScanEnd < keep))
        keep = r->mScanEnd;
    if (r->mPos < r->mBufLen && (keep < 0 || r->mPos < keep))
        keep = r->mPos;
    const char* oldBuf = r->mpBuf;
    uint32_t oldSize = r->mBufSize;
    if (keep < 0)
        keep = r->mBufLen; /* nothing to retain: empty the buffer */
    if (keep == 0) {
        if (r->mBufSize >= 0x40000000u) {
            rtxErrSetNewData(pctxt, RTERR_NOMEM, RTX_THIS_MODULE, __LINE__);
            r->mLastError = RTERR_NOMEM;
            return RTERR_NOMEM;
        }
        uint32_t newSize = r->mBufSize * 2;
        char* p;
        if (r->mpBuf == r->mpInlineBuf) {
            /* The first buffer is part of the reader's block: copy out. */
            p = (char*)rtxMemHeapAlloc(pctxt, newSize);
            if (p != nullptr)
                memcpy(p, r->mpBuf, r->mBufLen);
        } else {
            p = (char*)rtxMemHeapRealloc(pctxt, (void*)r->mpBuf, newSize);
        }
        if (p == nullptr)
            return RD_FAIL(r, RTERR_NOMEM);
        r->mpBuf = p;
        r->mBufSize = newSize;
        rebaseData(r, oldBuf, oldSize, 0);
        return 0;
    }
    uint32_t k = (uint32_t)keep;
    memmove((void*)r->mpBuf, r->mpBuf + k, r->mBufLen - k);
    r->mPos -= k;
    r->mBufLen -= k;
    r->mScanEnd -= k;
    if (r->mTokenMark >= 0)
        r->mTokenMark -= (int32_t)k;
    r->mLastReadStart = r->mLastReadStart >= k ? r->mLastReadStart - k : 0;
    RtxStream* s = pctxt->pStream;
    if (s != nullptr && (s->flags & RTXSTRM_MARKED) != 0) {
        s->pendingSkip += k;
        r->mLastReadCount = r->mLastReadCount >= k ? r->mLastReadCount - k : 0;
    }
    rebaseData(r, oldBuf, oldSize, k);
    return 0;
}

/* ---- names of open elements ------------------------------------------- */

/* Pushes the qualified name of the current start tag on mQNames. In stream
 * input the buffer moves on, so the name's bytes are kept on mQNameText
 * (the entry's value stays null); in buffer input the entry points into the
 * buffer. 0 or -10. */
int pushQName(RtXmlReader* r) {
    const char* name = r->mpBuf + r->mTokenMark + r->mQNameOff;
    uint32_t len = r->mQNameLen;
    RtXmlReaderStack* text = &r->mQNameText;
    if (r->mStreamInput) {
        if (!rtXmlRdStackEnsureCapacity(r->mpCtxt, text, len))
            return RD_FAIL(r, RTERR_NOMEM);
        memcpy((char*)text->data + text->count, name, len);
        text->count += len;
    }
    RtXmlStrFrag* f = (RtXmlStrFrag*)rtXmlRdStackPushNew(r->mpCtxt, &r->mQNames);
    if (f == nullptr) {
        if (r->mStreamInput)
            text->count -= len;
        return RD_FAIL(r, RTERR_NOMEM);
    }
    f->value = r->mStreamInput ? nullptr : name;
    f->length = len;
    return 0;
}

/* Pops the newest name of mQNames; *ppName gets its bytes, valid until the
 * next push. Null when no element is open. */
RtXmlStrFrag* popQName(RtXmlReader* r, const char** ppName) {
    RtXmlStrFrag* f = (RtXmlStrFrag*)rtXmlRdStackPop(&r->mQNames);
    if (f == nullptr)
        return nullptr;
    if (f->value != nullptr) {
        *ppName = f->value;
    } else {
        r->mQNameText.count -= (uint32_t)f->length;
        *ppName = (const char*)r->mQNameText.data + r->mQNameText.count;
    }
    return f;
}

/* ---- namespaces ------------------------------------------------------- */

inline uint32_t hashPrefix(const char* p, uint32_t n) {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < n; i++) {
        h ^= (uint8_t)p[i];
        h *= 16777619u;
    }
    return h;
}

inline const char* nsPrefix(const RtXmlReaderNamespace* e) {
    return e->prefixLen <= sizeof(e->prefixBuf) ? e->prefixBuf : e->pPrefix;
}

/* The newest declaration in scope of a prefix (length 0: the default
 * namespace; never xml), or null. */
RtXmlReaderNamespace* findNamespace(RtXmlReader* r, const char* prefix, uint32_t prefixLen) {
    if (r->mpNsBuckets == nullptr || r->mNamespaces.count == 0)
        return nullptr;
    uint32_t h = hashPrefix(prefix, prefixLen) & (r->mNsBucketCount - 1);
    for (int32_t i = r->mpNsBuckets[h]; i >= 0;) {
        RtXmlReaderNamespace* e = nsAt(r, (uint32_t)i);
        if (e->prefixLen == prefixLen && memcmp(nsPrefix(e), prefix, prefixLen) == 0)
            return e;
        i = e->bucketNext;
    }
    return nullptr;
}

/* The reader's record is followed, in the same heap block, by the first
 * storage of its stacks and hash, and for stream input by its first
 * pre-read buffer, so that a reader reading a small document makes one heap
 * call. */
const uint32_t kInlineAttrs = 8;
const uint32_t kInlineQNames = 16;
const uint32_t kInlineNamespaces = 8;
const uint32_t kInlineBuckets = 16; /* a power of two, >= kInlineNamespaces */
const uint32_t kInlineQNameText = 256;
const uint32_t kInlineNsText = 256;

struct ReaderBlock {
    RtXmlReader reader;
    RtXmlReaderAttr attrs[kInlineAttrs];
    RtXmlStrFrag qNames[kInlineQNames];
    RtXmlReaderNamespace namespaces[kInlineNamespaces];
    int32_t buckets[kInlineBuckets];
    char qNameText[kInlineQNameText];
    char nsText[kInlineNsText];
    /* then, for stream input, kFirstBufSize bytes of pre-read buffer */
};

inline int32_t* inlineBuckets(RtXmlReader* r) {
    return ((ReaderBlock*)r)->buckets;
}

inline void stackInline(RtXmlReaderStack* pStack, void* data, uint32_t capacity) {
    pStack->data = data;
    pStack->capacity = capacity;
    pStack->inlineData = TRUE;
}

/* Rebuilds the hash chains for bucketCount buckets. 0 or -10. */
int rehashNamespaces(RtXmlReader* r, uint32_t bucketCount) {
    int32_t* b = (int32_t*)rtxMemHeapAlloc(r->mpCtxt, bucketCount * (uint32_t)sizeof(int32_t));
    if (b == nullptr)
        return RTERR_NOMEM;
    if (r->mpNsBuckets != inlineBuckets(r))
        rtxMemHeapFreePtr(r->mpCtxt, r->mpNsBuckets);
    r->mpNsBuckets = b;
    r->mNsBucketCount = bucketCount;
    for (uint32_t i = 0; i < bucketCount; i++)
        b[i] = -1;
    for (uint32_t i = 0; i < r->mNamespaces.count; i++) {
        RtXmlReaderNamespace* e = nsAt(r, i);
        uint32_t h = hashPrefix(nsPrefix(e), e->prefixLen) & (bucketCount - 1);
        e->bucketNext = b[h];
        b[h] = (int32_t)i;
    }
    return 0;
}

/* Whether a declaration's value as written differs from the name XML
 * reads from it: it holds a reference or a byte below 0x20 (tab, CR and LF
 * become spaces; the input check lets no other through). */
inline bool nsNameNeedsReading(const char* p, uint32_t n) {
    return rtXmlRdHasByteBelowOr(p, n, 0x20, '&', '&');
}

bool equalsLit(const char* p, uint32_t n, const char* lit) {
    size_t l = strlen(lit);
    return n == l && memcmp(p, lit, l) == 0;
}

/* Whether a declaration of prefix (prefixLen bytes; 0 the default
 * namespace) to the namespace name uri (as XML reads it) keeps the
 * namespace constraints: xml is bound to its own name only, xmlns to none,
 * no other prefix nor the default takes either name, and a prefix is not
 * undeclared by an empty name. */
bool declarationAllowed(const char* prefix, uint32_t prefixLen, const char* uri, uint32_t uriLen) {
    const bool xmlName = equalsLit(uri, uriLen, RTXML_XML_NS);
    if (prefixLen == 3 && memcmp(prefix, "xml", 3) == 0)
        return xmlName;
    if (prefixLen == 5 && memcmp(prefix, "xmlns", 5) == 0)
        return false;
    return !xmlName && !equalsLit(uri, uriLen, RTXML_XMLNS_NS) && (prefixLen == 0 || uriLen > 0);
}

/* Index of a namespace name (as XML reads it): special names first, then
 * the table. */
int16_t uriIndex(RtXmlReader* r, bool isDefault, const char* uri, uint32_t len,
                 const char** ppURI) {
    *ppURI = nullptr;
    if (len == 0)
        return isDefault ? XMLRD_NS_NONE : XMLRD_NS_UNKNOWN;
    if (len == sizeof(kXsiUrn) - 1 && memcmp(uri, kXsiUrn, len) == 0)
        return XMLRD_NS_XSI;
    if (len == sizeof(kSoapEnvUrn) - 1 && memcmp(uri, kSoapEnvUrn, len) == 0)
        return XMLRD_NS_SOAPENV;
    if (len == sizeof(kSoap12EnvUrn) - 1 && memcmp(uri, kSoap12EnvUrn, len) == 0)
        return XMLRD_NS_SOAPENV;
    for (int32_t i = 0; r->mppNsURIs != nullptr && i < r->mNsURICount && i < 32767; i++) {
        const char* row = r->mppNsURIs[i];
        if (row != nullptr && strncmp(row, uri, len) == 0 && row[len] == '\0') {
            *ppURI = row;
            return (int16_t)(i + 1);
        }
    }
    return XMLRD_NS_UNKNOWN;
}

/* Resolves the current start tag when needed. 0 or -10 (recorded); without
 * memory for the tag's declarations the names of the document cannot be
 * resolved any more, so the reader stays failed. */
int resolveIfNeeded(RtXmlReader* r) {
    if (r->mElemNsIndex == XMLRD_NS_UNRESOLVED || r->mppResolvedURIs != r->mppNsURIs) {
        int stat = rtXmlRdProcessStartElement(r);
        if (stat < 0)
            r->mFailed = stat;
        return stat;
    }
    return 0;
}

/* ---- character references --------------------------------------------- */

/* Decodes the reference p[0..n) ("&" up to before ";") into out (room for
 * 9 bytes). Returns the byte count or -1. Character references must name
 * an XML 1.0 character. */
int transformEscapeChar(const char* p, uint32_t n, char* out) {
    if (n == 3 && p[1] == 'l' && p[2] == 't') {
        out[0] = '<';
        return 1;
    }
    if (n == 3 && p[1] == 'g' && p[2] == 't') {
        out[0] = '>';
        return 1;
    }
    if (n == 4 && memcmp(p, "&amp", 4) == 0) {
        out[0] = '&';
        return 1;
    }
    if (n == 5 && memcmp(p, "&quot", 5) == 0) {
        out[0] = '"';
        return 1;
    }
    if (n == 5 && memcmp(p, "&apos", 5) == 0) {
        out[0] = '\'';
        return 1;
    }
    if (n <= 2 || p[1] != '#')
        return -1;
    bool hex = (n >= 4 && p[2] == 'x');
    uint32_t i = hex ? 3 : 2;
    uint32_t value = 0;
    for (; i < n; i++) {
        uint8_t c = (uint8_t)p[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        value = value * (hex ? 16 : 10) + d;
        if (value > 0x10FFFF)
            return -1; /* also stops any overflow */
    }
    bool isChar = value == 0x9 || value == 0xA || value == 0xD ||
                  (value >= 0x20 && value <= 0xD7FF) || (value >= 0xE000 && value <= 0xFFFD) ||
                  (value >= 0x10000 && value <= 0x10FFFF);
    if (!isChar)
        return -1;
    int len = rtxUTF8EncodeChar(value, out, 9);
    return len > 0 ? len : -1;
}

/* -204 with the reference's bytes as parameter. */
RD_COLD int badReference(RtXmlReader* r, const char* p, uint32_t n, int line) {
    if (n > kMaxRefLen)
        n = kMaxRefLen;
    rtxErrAddStrnParm(r->mpCtxt, p, (int)n);
    return fail(r, XML_E_BADCHARREF, line);
}

/* The namespace name that the declaration's value v[0..n) holds, when
 * it has a reference or a literal tab or line end, read into a new block
 * (*pRead; freed by the caller). Its length, -10 or -204. */
RD_COLD int readNamespaceName(RtXmlReader* r, const char* v, uint32_t n, char** pRead) {
    char* out = (char*)rtxMemHeapAlloc(r->mpCtxt, n > 0 ? n : 1);
    if (out == nullptr)
        return RD_FAIL(r, RTERR_NOMEM);
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; i++) {
        const char c = v[i];
        if (c == '\t' || c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < n && v[i + 1] == '\n')
                i++;
            out[k++] = ' ';
            continue;
        }
        if (c != '&') {
            out[k++] = c;
            continue;
        }
        const void* semi = memchr(v + i, ';', n - i);
        uint32_t len = semi != nullptr ? (uint32_t)((const char*)semi - (v + i)) : n - i;
        char ref[9];
        int dl = semi == nullptr || len > kMaxRefLen ? -1 : transformEscapeChar(v + i, len, ref);
        if (dl < 0) {
            rtxMemHeapFreePtr(r->mpCtxt, out);
            return badReference(r, v + i, len, __LINE__);
        }
        /* a reference is never shorter than what it stands for */
        memcpy(out + k, ref, (size_t)dl);
        k += (uint32_t)dl;
        i += len;
    }
    *pRead = out;
    return (int)k;
}

/* Checks an attribute value v[0..n) that holds a "<" or an "&": "<" may
 * not stand in a value, and each "&" must begin a reference the reader
 * decodes. 0, -201 (mPos at the "<") or -204. */
RD_COLD int checkAttrValue(RtXmlReader* r, const char* v, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        if (v[i] == '<') {
            r->mPos = (uint32_t)(v + i - r->mpBuf);
            return RD_INVSYMBOL(r);
        }
        if (v[i] != '&')
            continue;
        const void* semi = memchr(v + i, ';', n - i);
        uint32_t len = semi != nullptr ? (uint32_t)((const char*)semi - (v + i)) : n - i;
        char out[9];
        if (semi == nullptr || len > kMaxRefLen || transformEscapeChar(v + i, len, out) < 0)
            return badReference(r, v + i, len, __LINE__);
        i += len;
    }
    return 0;
}

} // namespace

/* ======================================================================== */
/* Stacks                                                                   */
/* ======================================================================== */

void rtXmlRdStackInit(RtXmlReaderStack* pStack, uint32_t unitSize) {
    RTX_ASSERT(pStack != 0);
    pStack->data = nullptr;
    pStack->capacity = 0;
    pStack->unitSize = unitSize;
    pStack->count = 0;
    pStack->canGrow = TRUE;
    pStack->inlineData = FALSE;
}

OSBOOL rtXmlRdStackEnsureCapacity(RtxContext* pctxt, RtXmlReaderStack* pStack, uint32_t reqUnits) {
    RTX_ASSERT(pStack != 0);
    if (reqUnits >= 0x7FFFFFFFu)
        return FALSE;
    uint64_t need = (uint64_t)pStack->count + reqUnits;
    if (need <= pStack->capacity)
        return TRUE;
    if (!pStack->canGrow)
        return FALSE;
    uint64_t cap = (uint64_t)pStack->capacity * 2;
    if (cap < need + 10)
        cap = need + 10;
    if (cap * pStack->unitSize > 0xF0000000ull)
        return FALSE;
    void* p;
    if (pStack->inlineData) {
        p = rtxMemHeapAlloc(pctxt, (uint32_t)(cap * pStack->unitSize));
        if (p == nullptr)
            return FALSE;
        memcpy(p, pStack->data, (size_t)pStack->count * pStack->unitSize);
        pStack->inlineData = FALSE;
    } else {
        p = rtxMemHeapRealloc(pctxt, pStack->data, (uint32_t)(cap * pStack->unitSize));
        if (p == nullptr)
            return FALSE;
    }
    pStack->data = p;
    pStack->capacity = (uint32_t)cap;
    return TRUE;
}

void* rtXmlRdStackPushNew(RtxContext* pctxt, RtXmlReaderStack* pStack) {
    if (!rtXmlRdStackEnsureCapacity(pctxt, pStack, 1))
        return nullptr;
    return (char*)pStack->data + (size_t)pStack->unitSize * pStack->count++;
}

void* rtXmlRdStackPop(RtXmlReaderStack* pStack) {
    RTX_ASSERT(pStack != 0);
    if (pStack->count == 0)
        return nullptr;
    return (char*)pStack->data + (size_t)pStack->unitSize * --pStack->count;
}

void* rtXmlRdStackGetTop(RtXmlReaderStack* pStack) {
    RTX_ASSERT(pStack != 0 && pStack->count > 0);
    return (char*)pStack->data + (size_t)pStack->unitSize * (pStack->count - 1);
}

void* rtXmlRdStackGetByIndex(RtXmlReaderStack* pStack, uint32_t idx) {
    RTX_ASSERT(pStack != 0);
    if (idx >= pStack->count)
        return nullptr;
    return (char*)pStack->data + (size_t)pStack->unitSize * idx;
}

/* ======================================================================== */
/* Input                                                                    */
/* ======================================================================== */

const char* rtXmlRdGetPtr(RtXmlReader* pReader, uint32_t offset, uint32_t* pLength) {
    ctxtOf(pReader);
    uint32_t base = pReader->mTokenMark < 0 ? 0 : (uint32_t)pReader->mTokenMark;
    const char* p = pReader->mpBuf + base + offset;
    if (pLength != nullptr) {
        uint32_t at = base + offset;
        *pLength = pReader->mPos > at ? pReader->mPos - at : 0;
    }
    return p;
}

void rtXmlRdMarkPosition(RtXmlReader* pReader) {
    ctxtOf(pReader);
    pReader->mTokenMark = (int32_t)pReader->mPos;
}

int rtXmlRdPreReadFromStream(RtXmlReader* pReader) {
    RtxContext* pctxt = ctxtOf(pReader);
    RtXmlReader* r = pReader;
    for (;;) {
        /* Bytes already in the buffer that are not yet checked. */
        if (r->mScanEnd < r->mBufLen) {
            uint32_t before = r->mScanEnd;
            uint32_t limit = r->mBufLen;
            if (!r->mStreamInput && limit - before > kScanBlock)
                limit = before + kScanBlock;
            int s = scanInput(r, limit);
            if (r->mScanEnd > before)
                return 0;
            if (s == SCAN_NOT_ASCII)
                return RD_FAIL(r, RTERR_INVCHAR); /* declared US-ASCII */
            if (s == SCAN_BAD || !r->mStreamInput) {
                uint32_t pos = r->mPos;
                r->mPos = r->mScanEnd;
                int stat = RD_INVSYMBOL(r);
                r->mPos = pos;
                return stat;
            }
            /* SCAN_SHORT: a character is cut off; read on. */
        }
        if (!r->mStreamInput)
            return endOfInput(r);
        if (r->mBufSize == 0) {
            r->mpBuf = (r->mpInlineBuf != nullptr)
                           ? r->mpInlineBuf
                           : (const char*)rtxMemHeapAlloc(pctxt, kFirstBufSize);
            if (r->mpBuf == nullptr)
                return RD_FAIL(r, RTERR_NOMEM);
            r->mBufSize = kFirstBufSize;
            r->mPos = r->mBufLen = r->mScanEnd = 0;
        }
        if (r->mBufLen == r->mBufSize) {
            int stat = makeRoom(r);
            if (stat < 0)
                return stat;
        }
        RtxStream* s = pctxt->pStream;
        if (s == nullptr)
            return RD_FAIL(r, RTERR_READERR);
        if (r->mUseStreamMark) {
            if ((s->flags & RTXSTRM_MARKED) == 0) {
                rtxStreamMark(pctxt, 0x7FFFFFFF);
                if (pctxt->pStream != nullptr)
                    pctxt->pStream->flags &= (uint16_t)~RTXSTRM_MARKED;
            } else {
                s->pendingSkip += r->mLastReadCount;
            }
        }
        int n = rtxStreamRead(pctxt, (uint8_t*)r->mpBuf + r->mBufLen, r->mBufSize - r->mBufLen);
        if (n <= 0) {
            if (r->mScanEnd < r->mBufLen) {
                /* The input ends inside a character. */
                uint32_t pos = r->mPos;
                r->mPos = r->mScanEnd;
                int stat = RD_INVSYMBOL(r);
                r->mPos = pos;
                return stat;
            }
            return n == 0 ? endOfInput(r) : RD_FAIL(r, RTERR_READERR);
        }
        r->mLastReadStart = r->mBufLen;
        r->mLastReadCount = (uint32_t)n;
        r->mBufLen += (uint32_t)n;
    }
}

namespace {

/* curByte beyond the checked bytes: pre-reads (once or twice a document,
 * so out of line). */
__attribute__((noinline)) int curByteSlow(RtXmlReader* r) {
    int stat = rtXmlRdPreReadFromStream(r);
    if (stat == 0 && r->mPos < r->mScanEnd)
        return (uint8_t)r->mpBuf[r->mPos];
    if (stat == RTERR_READERR)
        return XB_EOF;
    return XB_ERR;
}

/* The current byte, or XB_EOF / XB_ERR. */
inline int curByte(RtXmlReader* r) {
    if (r->mPos < r->mScanEnd)
        return (uint8_t)r->mpBuf[r->mPos];
    return curByteSlow(r);
}

/* For a negative curByte result: the input ended (XB_EOF) or failed (XB_ERR)
 * inside a token; the token is dropped and the step reports XMLRD_TOKEN_EOF
 * or the failure. */
inline int tokenStopped(RtXmlReader* r, int32_t& st, int b) {
    st = 0;
    return b == XB_EOF ? XMLRD_TOKEN_EOF : r->mLastError;
}

/* The byte at a tag processor's cursor, which it keeps in locals while it
 * loops. At the end of the bytes in hand the slow path reads more input
 * (the buffer may move) and the cursor is reloaded; negative as curByte
 * when the input stops. */
__attribute__((always_inline)) inline int tagByte(RtXmlReader* r, const char*& buf, uint32_t& pos,
                                                  uint32_t& end, uint32_t& mark) {
    if (pos < end)
        return (uint8_t)buf[pos];
    r->mPos = pos;
    int b = curByte(r);
    if (b >= 0) {
        buf = r->mpBuf;
        pos = r->mPos;
        end = r->mScanEnd;
        mark = (uint32_t)r->mTokenMark;
    }
    return b;
}

/* In buffer input, checks more bytes so that step-wise hand-outs happen only
 * at the real end of the input. */
inline void extendScan(RtXmlReader* r) {
    if (!r->mStreamInput && r->mPos >= r->mScanEnd && r->mScanEnd < r->mBufLen) {
        uint32_t limit = r->mBufLen;
        if (limit - r->mScanEnd > kScanBlock)
            limit = r->mScanEnd + kScanBlock;
        scanInput(r, limit);
    }
}

/* Nonzero when one of the eight bytes of w is c (may also flag a byte
 * after a match). */
inline uint64_t hasByte(uint64_t w, uint8_t c) {
    uint64_t x = w ^ (0x0101010101010101ULL * c);
    return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

inline void setEvent(RtXmlReader* r, uint32_t kind, int32_t level) {
    r->mLastEvent.kind = kind;
    r->mLastEvent.level = level;
}

inline bool eventPending(RtXmlReader* r) {
    return r->mLastEvent.kind != 0;
}

/* Hands out a chunk of character data: Characters at mLevel. */
inline void setChunk(RtXmlReader* r, const char* p, uint32_t len) {
    r->mpData = p;
    r->mDataLen = len;
    setEvent(r, XMLRD_CHARACTERS, r->mLevel);
}

/* The first index from p (below e) whose byte does not keep state s of a
 * table (blanks in a tag), or e: the loop would only move over them. */
inline uint32_t runEnd(const char* buf, uint32_t p, const uint32_t e, const XmlRdRow& row,
                       int32_t s) {
    while (p < e && row[getSymbolIndex((uint8_t)buf[p])] == s)
        p++;
    return p;
}

/* Whether a byte's class is one of a name's after its first character:
 * the bytes that keep the name states of the tag tables (start tag 2, 4,
 * 6, 8; end tag 2, 4) in their state. */
inline bool isNameRunClass(int cls) {
    const uint32_t kNameRun =
        (1u << XC_LETTER) | (1u << XC_DIGIT) | (1u << XC_MINUS) | (1u << XC_DOT) | (1u << XC_UNDER);
    return ((kNameRun >> cls) & 1u) != 0;
}

/* The classes of a name's first byte, and of every byte of a name (with
 * a colon anywhere: processing-instruction targets and the names of a
 * document type declaration). */
inline bool isNameStartClass(int cls) {
    return cls == XC_LETTER || cls == XC_UNDER || cls == XC_COLON;
}
inline bool isNameClass(int cls) {
    return isNameStartClass(cls) || cls == XC_DIGIT || cls == XC_MINUS || cls == XC_DOT;
}

/* The first index from p (below e) of the quote q, a "<" or an "&", or e:
 * the run of an attribute value that needs no look. */
inline uint32_t valueRunEnd(const char* buf, uint32_t p, const uint32_t e, char q) {
#if defined(__SSE2__)
    const __m128i vq = _mm_set1_epi8(q), lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&');
    while (p + 16 <= e) {
        const __m128i v = _mm_loadu_si128((const __m128i*)(buf + p));
        const unsigned hit = (unsigned)_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, vq), _mm_cmpeq_epi8(v, lt)), _mm_cmpeq_epi8(v, amp)));
        if (hit != 0)
            return p + (uint32_t)__builtin_ctz(hit);
        p += 16;
    }
#endif
    while (p < e && buf[p] != q && buf[p] != '<' && buf[p] != '&')
        p++;
    return p;
}

/* The first index from p (below e) whose byte does not keep a name state
 * of the tag tables, or e: letters, digits, "-", "." and "_" do. (Names
 * are short: a byte loop costs less code than a vector one.) */
inline uint32_t nameRunEnd(const char* buf, uint32_t p, const uint32_t e) {
    while (p < e && isNameRunClass(getSymbolIndex((uint8_t)buf[p])))
        p++;
    return p;
}

/* The first index from p (below e) whose byte is not white space other
 * than a carriage return (tab, line feed, 0x0B, 0x0C, space), or e. */
inline uint32_t blankRunEnd(const char* buf, uint32_t p, const uint32_t e) {
#if defined(__SSE2__)
    while (p + 16 <= e) {
        __m128i v = _mm_loadu_si128((const __m128i*)(buf + p));
        __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                     _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('\t' - 1)),
                                                   _mm_cmplt_epi8(v, _mm_set1_epi8('\r'))));
        unsigned stop = (unsigned)_mm_movemask_epi8(blank) ^ 0xFFFFu;
        if (stop != 0)
            return p + (uint32_t)__builtin_ctz(stop);
        p += 16;
    }
#endif
    while (p < e && buf[p] != '\r' && getSymbolIndex((uint8_t)buf[p]) == XC_WS)
        p++;
    return p;
}

/* ---- passed-over tokens ---------------------------------------------- */

/* Runs a passed-over token's table from its state. In state 1 of the
 * comment and header tables every byte but `skipTo` leads back to state 1,
 * so the run jumps to the next `skipTo` among the checked bytes (the check
 * of the input has passed them already); `skipTo` 0: no jumps. */
int readLoop(RtXmlReader* r, int idx, const XmlRdRow* table, char skipTo) {
    int32_t& st = r->mTokenStates[idx];
    if (eventPending(r) || st < 1)
        return 1;
    for (;;) {
        if (st == 1 && skipTo != 0 && r->mPos < r->mScanEnd) {
            const void* e = memchr(r->mpBuf + r->mPos, skipTo, r->mScanEnd - r->mPos);
            r->mPos = e != nullptr ? (uint32_t)((const char*)e - r->mpBuf) : r->mScanEnd;
        }
        int b = curByte(r);
        if (b == XB_EOF) /* the input ended inside the token */
            return RD_FAIL(r, XML_E_UNEXPEOF);
        if (b == XB_ERR)
            return r->mLastError;
        int next = table[st][getSymbolIndex(b)];
        if (next == 0) {
            st = 0;
            return RD_INVSYMBOL(r);
        }
        if (next < 0) {
            st = 0;
            return 0;
        }
        st = next;
        r->mPos++;
    }
}

int passOver(RtXmlReader* r, int idx, const XmlRdRow* table, uint32_t event, bool mark,
             bool consumeFirst, char skipTo) {
    if (r->mTokenStates[idx] == 0) {
        r->mTokenStates[idx] = 1;
        if (mark)
            r->mTokenMark = (int32_t)r->mPos;
        if (consumeFirst)
            r->mPos++;
    }
    int stat = readLoop(r, idx, table, skipTo);
    if (stat == 0) {
        r->mPos++; /* the final ">" */
        setEvent(r, event, 0);
    }
    return stat;
}

/* Whether t[0..n) is "yes" or "no", the two values of standalone. */
bool isYesNo(const char* t, uint32_t n) {
    return (n == 3 && memcmp(t, "yes", 3) == 0) || (n == 2 && memcmp(t, "no", 2) == 0);
}

/* Whether t[0..n) is a version number ("1." and digits). */
bool isVersionNum(const char* t, uint32_t n) {
    if (n < 3 || t[0] != '1' || t[1] != '.')
        return false;
    for (uint32_t i = 2; i < n; i++)
        if (t[i] < '0' || t[i] > '9')
            return false;
    return true;
}

/* Whether t[0..n) is an encoding name (a letter, then letters, digits,
 * ".", "_" and "-"). */
bool isEncName(const char* t, uint32_t n) {
    if (n == 0 || getSymbolIndex((uint8_t)t[0]) != XC_LETTER)
        return false;
    for (uint32_t i = 1; i < n; i++) {
        int cls = getSymbolIndex((uint8_t)t[i]);
        if (cls != XC_LETTER && cls != XC_DIGIT && cls != XC_DOT && cls != XC_UNDER &&
            cls != XC_MINUS)
            return false;
    }
    return true;
}

/* Reads the XML declaration t[0..n) ("<?xml" and a blank up to "?>"):
 * version, then optionally encoding and standalone, in that order, each
 * after blanks, as name, "=" with optional blanks around it, and a value
 * in quotes or apostrophes. Sets *pEnc to the encoding's value (null when
 * none is given). False when it is not so written. */
bool readXmlDecl(const char* t, uint32_t n, const char** pEnc, uint32_t* pEncLen) {
    static const char* const kNames[3] = {"version", "encoding", "standalone"};
    *pEnc = nullptr;
    *pEncLen = 0;
    uint32_t i = 5;
    int next = 0;               /* the first name that may still come */
    const uint32_t end = n - 2; /* the "?>" */
    for (;;) {
        uint32_t p = i;
        while (p < end && isXmlWs((uint8_t)t[p]))
            p++;
        if (p == end)
            return next > 0; /* the version is required */
        if (p == i)
            return false; /* no blank before the name */
        int k = next;
        uint32_t len = 0;
        while (k < 3) {
            len = (uint32_t)strlen(kNames[k]);
            if (len <= end - p && memcmp(t + p, kNames[k], len) == 0)
                break;
            if (k == 0)
                return false;
            k++;
        }
        if (k == 3)
            return false;
        p += len;
        while (p < end && isXmlWs((uint8_t)t[p]))
            p++;
        if (p == end || t[p] != '=')
            return false;
        p++;
        while (p < end && isXmlWs((uint8_t)t[p]))
            p++;
        if (p == end || (t[p] != '"' && t[p] != '\''))
            return false;
        const void* close = memchr(t + p + 1, t[p], end - p - 1);
        if (close == nullptr)
            return false;
        const char* v = t + p + 1;
        const uint32_t vLen = (uint32_t)((const char*)close - v);
        if (k == 0 ? !isVersionNum(v, vLen) : k == 1 ? !isEncName(v, vLen) : !isYesNo(v, vLen))
            return false;
        if (k == 1) {
            *pEnc = v;
            *pEncLen = vLen;
        }
        next = k + 1;
        i = (uint32_t)((const char*)close - t) + 1;
    }
}

bool equalsNoCase(const char* p, uint32_t n, const char* lit) {
    if (n != strlen(lit))
        return false;
    for (uint32_t i = 0; i < n; i++) {
        char c = p[i];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        if (c != lit[i])
            return false;
    }
    return true;
}

/* Checks the XML declaration that the token from the mark is (when the
 * reader took it as one): not well written is refused (-201). The reader
 * decodes UTF-8 only: a declaration that names another encoding is refused
 * (-24), except US-ASCII, whose documents are read as UTF-8 while every
 * byte is below 0x80 (mAsciiOnly). */
int checkXmlDecl(RtXmlReader* r) {
    if (!r->mXmlDecl)
        return 0;
    r->mXmlDecl = FALSE;
    const char* t = r->mpBuf + r->mTokenMark;
    uint32_t n = r->mPos - (uint32_t)r->mTokenMark;
    const char* enc = nullptr;
    uint32_t encLen = 0;
    if (!readXmlDecl(t, n, &enc, &encLen))
        return RD_INVSYMBOL(r);
    if (enc == nullptr || equalsNoCase(enc, encLen, "UTF-8"))
        return 0;
    if (!equalsNoCase(enc, encLen, "US-ASCII"))
        return RD_FAIL(r, RTERR_INVCHAR);
    r->mAsciiOnly = TRUE;
    /* Bytes checked already are checked again as ASCII. */
    for (uint32_t p = r->mPos; p < r->mScanEnd; p++) {
        if ((uint8_t)r->mpBuf[p] >= 0x80) {
            r->mScanEnd = p;
            break;
        }
    }
    return 0;
}

/* Reads the target of a processing instruction, entered at the "?" of
 * "<?" (the mark on its "<"): a name of the bytes element names take, followed by
 * blanks or "?>". "xml" in any letter case is reserved: only the
 * lower-case one, first in the document (a byte-order mark aside) and
 * followed by a blank, is taken, as the XML declaration (mXmlDecl). Leaves
 * the token's state for the rest of the token at 1 (after a blank) or 2
 * (before the ">" of "?>"). 0 or a failure. */
int readPITarget(RtXmlReader* r, int idx, bool atStart) {
    int32_t& st = r->mTokenStates[idx];
    if (st == 0) {
        st = PT_FIRST;
        r->mXmlDecl = FALSE;
        r->mPos++; /* the "?" of "<?", seen by the token choice */
    }
    while (st >= PT_FIRST) {
        int b = curByte(r);
        if (b == XB_EOF)
            return RD_FAIL(r, XML_E_UNEXPEOF);
        if (b == XB_ERR)
            return r->mLastError;
        const int cls = getSymbolIndex(b);
        if (st == PT_QUEST) {
            if (b != '>')
                break;
            st = 2; /* the ">" ends the token in the table */
            return 0;
        }
        if (st == PT_FIRST) {
            if (!isNameStartClass(cls))
                break;
            st = PT_NAME;
            r->mPos++;
            continue;
        }
        if (isNameClass(cls)) {
            r->mPos++;
            continue;
        }
        if (cls != XC_WS && b != '?')
            break;
        const char* t = r->mpBuf + r->mTokenMark + 2;
        const uint32_t n = r->mPos - (uint32_t)r->mTokenMark - 2;
        if (n == 3 && equalsNoCase(t, 3, "XML")) {
            if (!atStart || memcmp(t, "xml", 3) != 0 || cls != XC_WS)
                break;
            r->mXmlDecl = TRUE;
        }
        r->mPos++;
        st = b == '?' ? PT_QUEST : 1;
    }
    if (st < PT_FIRST)
        return 0;
    st = 0;
    return RD_INVSYMBOL(r);
}

/* The XML declaration almost every client writes, taken whole. */
const char kCommonDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

int processHeader(RtXmlReader* r) {
    const bool atStart = r->mLead == 0 || r->mLead == 3;
    const uint32_t n = sizeof(kCommonDecl) - 1;
    if (r->mTokenStates[TS_DECL] == 0 && atStart && r->mScanEnd - (uint32_t)r->mTokenMark >= n &&
        memcmp(r->mpBuf + r->mTokenMark, kCommonDecl, n) == 0) {
        r->mPos = (uint32_t)r->mTokenMark + n;
        setEvent(r, XMLRD_START_DOCUMENT, 0);
        return 0;
    }
    int stat = readPITarget(r, TS_DECL, atStart);
    if (stat == 0)
        stat = passOver(r, TS_DECL, kHeaderTransitions, XMLRD_START_DOCUMENT, false, false, '?');
    return stat == 0 ? checkXmlDecl(r) : stat;
}
int processPI(RtXmlReader* r) {
    int stat = readPITarget(r, TS_PI, false);
    return stat == 0 ? passOver(r, TS_PI, kHeaderTransitions, XMLRD_PI, false, false, '?') : stat;
}
int processComments(RtXmlReader* r) {
    return passOver(r, TS_COMMENT, kCommentTransitions, XMLRD_COMMENT, true, true, '-');
}
/* ---- document type declaration ----------------------------------------- */

/* States of the document type declaration's reader (mTokenStates[TS_DTD]),
 * entered at the first letter after "<!". The declaration is read as XML
 * writes it: "DOCTYPE", blanks, the root element's name, optionally blanks
 * and a SYSTEM or PUBLIC identifier with its literals, optionally an
 * internal subset in brackets, then ">". The reader applies no
 * declaration: a markup declaration (ELEMENT, ATTLIST, ENTITY, NOTATION)
 * or a parameter-entity reference in the subset would change what the
 * document means to an XML processor (attribute defaults and types,
 * entities), so the subset may hold only blanks, comments and processing
 * instructions. */
enum {
    DT_KEYWORD = 1,   /* "DOCTYPE" */
    DT_BEFORE_NAME,   /* blanks before the root element's name */
    DT_NAME,          /* in the name */
    DT_AFTER_NAME,    /* blanks after it */
    DT_ID_KEYWORD,    /* "SYSTEM" or "PUBLIC" */
    DT_BEFORE_SYSTEM, /* blanks before the system literal */
    DT_SYSTEM,        /* in it */
    DT_BEFORE_PUBID,  /* blanks before the public identifier's literal */
    DT_PUBID,         /* in it */
    DT_AFTER_PUBID,   /* a blank must follow it */
    DT_AFTER_ID,      /* blanks after the identifier */
    DT_SUBSET,        /* in the internal subset, between its items */
    DT_PE_FIRST,      /* after "%" */
    DT_LT,            /* after "<" */
    DT_EXCL,          /* after "<!" */
    DT_COMMENT_OPEN,  /* after "<!-" */
    DT_COMMENT,       /* in a comment */
    DT_COMMENT_DASH,  /* after "-" in it */
    DT_COMMENT_END,   /* after "--": only ">" */
    DT_DECL_KEYWORD,  /* a markup declaration's keyword */
    DT_PI_FIRST,      /* after "<?" */
    DT_PI_TARGET,     /* in the target */
    DT_PI,            /* in the rest */
    DT_PI_QUEST,      /* after "?" in it */
    DT_AFTER_SUBSET   /* blanks after "]" */
};

/* What dtdStep gives besides a state: the final ">" (not consumed), and
 * the two things of the subset that declare (refused where they begin). */
enum { DT_END = -1, DT_DECLARES = -2, DT_PE_REF = -3 };

/* A public identifier's character other than the quote (letters, digits,
 * blanks other than tab, and -'()+,./:=?;!*#@$_%). */
inline bool isPubidChar(int b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == ' ' ||
           b == '\r' || b == '\n' || (b != 0 && strchr("-'()+,./:=?;!*#@$_%", b));
}

inline void wordStart(RtXmlReader* r) {
    r->mDtdWordLen = 0;
}
inline void wordAdd(RtXmlReader* r, int b) {
    if (r->mDtdWordLen < sizeof(r->mDtdWord))
        r->mDtdWord[r->mDtdWordLen] = (char)b;
    if (r->mDtdWordLen < 255)
        r->mDtdWordLen++;
}
inline bool wordIs(const RtXmlReader* r, const char* lit) {
    return equalsLit(r->mDtdWord, r->mDtdWordLen, lit);
}

/* The next state of the declaration's reader at byte b: a state, DT_END
 * at the final ">", DT_DECLARES after a markup declaration's keyword and
 * DT_PE_REF at a parameter entity's name, or 0 where b is not allowed. */
int dtdStep(RtXmlReader* r, int st, int b) {
    const int cls = getSymbolIndex(b);
    const bool blank = cls == XC_WS;
    switch (st) {
    case DT_KEYWORD:
        if (cls == XC_LETTER) {
            wordAdd(r, b);
            return st;
        }
        return blank && wordIs(r, "DOCTYPE") ? DT_BEFORE_NAME : 0;
    case DT_BEFORE_NAME:
        return blank ? st : isNameStartClass(cls) ? DT_NAME : 0;
    case DT_NAME:
        return isNameClass(cls) ? st
               : blank          ? DT_AFTER_NAME
               : b == '['       ? DT_SUBSET
               : b == '>'       ? DT_END
                                : 0;
    case DT_AFTER_NAME:
        if (cls == XC_LETTER) {
            wordStart(r);
            wordAdd(r, b);
            return DT_ID_KEYWORD;
        }
        return blank ? st : b == '[' ? DT_SUBSET : b == '>' ? DT_END : 0;
    case DT_ID_KEYWORD:
        if (cls == XC_LETTER) {
            wordAdd(r, b);
            return st;
        }
        if (!blank)
            return 0;
        return wordIs(r, "SYSTEM") ? DT_BEFORE_SYSTEM : wordIs(r, "PUBLIC") ? DT_BEFORE_PUBID : 0;
    case DT_BEFORE_SYSTEM:
    case DT_BEFORE_PUBID:
        if (b == '"' || b == '\'') {
            r->mDtdQuote = (char)b;
            return st == DT_BEFORE_SYSTEM ? DT_SYSTEM : DT_PUBID;
        }
        return blank ? st : 0;
    case DT_SYSTEM:
        return b == r->mDtdQuote ? DT_AFTER_ID : st;
    case DT_PUBID:
        return b == r->mDtdQuote ? DT_AFTER_PUBID : isPubidChar(b) ? st : 0;
    case DT_AFTER_PUBID:
        return blank ? DT_BEFORE_SYSTEM : 0;
    case DT_AFTER_ID:
        return blank ? st : b == '[' ? DT_SUBSET : b == '>' ? DT_END : 0;
    case DT_SUBSET:
        return blank      ? st
               : b == '%' ? DT_PE_FIRST
               : b == '<' ? DT_LT
               : b == ']' ? DT_AFTER_SUBSET
                          : 0;
    case DT_PE_FIRST:
        return isNameStartClass(cls) ? DT_PE_REF : 0;
    case DT_LT:
        return b == '!' ? DT_EXCL : b == '?' ? DT_PI_FIRST : 0;
    case DT_EXCL:
        if (cls == XC_LETTER) {
            wordStart(r);
            wordAdd(r, b);
            return DT_DECL_KEYWORD;
        }
        return b == '-' ? DT_COMMENT_OPEN : 0;
    case DT_COMMENT_OPEN:
        return b == '-' ? DT_COMMENT : 0;
    case DT_COMMENT:
        return b == '-' ? DT_COMMENT_DASH : st;
    case DT_COMMENT_DASH:
        return b == '-' ? DT_COMMENT_END : DT_COMMENT;
    case DT_COMMENT_END:
        return b == '>' ? DT_SUBSET : 0;
    case DT_DECL_KEYWORD:
        if (cls == XC_LETTER) {
            wordAdd(r, b);
            return st;
        }
        return blank && (wordIs(r, "ELEMENT") || wordIs(r, "ATTLIST") || wordIs(r, "ENTITY") ||
                         wordIs(r, "NOTATION"))
                   ? DT_DECLARES
                   : 0;
    case DT_PI_FIRST:
        if (!isNameStartClass(cls))
            return 0;
        wordStart(r);
        wordAdd(r, b);
        return DT_PI_TARGET;
    case DT_PI_TARGET:
        if (isNameClass(cls)) {
            wordAdd(r, b);
            return st;
        }
        if ((!blank && b != '?') || (r->mDtdWordLen == 3 && equalsNoCase(r->mDtdWord, 3, "XML")))
            return 0; /* xml in any letter case is the XML declaration's */
        return blank ? DT_PI : DT_PI_QUEST;
    case DT_PI:
        return b == '?' ? DT_PI_QUEST : st;
    case DT_PI_QUEST:
        return b == '>' ? DT_SUBSET : b == '?' ? st : DT_PI;
    case DT_AFTER_SUBSET:
        return blank ? st : b == '>' ? DT_END : 0;
    default:
        return 0;
    }
}

/* Refuses what declares in the internal subset (-26, the reason as its
 * text): a markup declaration, whose keyword the word holds, or a
 * parameter-entity reference. */
RD_COLD int refuseDeclaration(RtXmlReader* r, bool peRef, int line) {
    char reason[192];
    snprintf(reason, sizeof(reason),
             "%s%.*s in the internal subset of the document type declaration: the reader "
             "applies no declaration, so it takes none",
             peRef ? "a parameter-entity reference" : "the markup declaration <!",
             peRef ? 0 : (int)r->mDtdWordLen, r->mDtdWord);
    rtxErrAddStrParm(r->mpCtxt, reason);
    return fail(r, RTERR_XMLPARSE, line);
}

/* A document type declaration: one, before the document element (markup
 * of another "<!" name is none). Its event is a processing instruction's;
 * nothing of it is handed out. */
int processDTD(RtXmlReader* r) {
    int32_t& st = r->mTokenStates[TS_DTD];
    if (st == 0) {
        if (r->mDtdClosed)
            return RD_INVSYMBOL(r);
        r->mDtdClosed = TRUE;
        st = DT_KEYWORD;
        r->mTokenMark = (int32_t)r->mPos;
        wordStart(r);
    }
    if (eventPending(r))
        return 1;
    for (;;) {
        int b = curByte(r);
        if (b == XB_EOF) /* the input ended inside the declaration */
            return RD_FAIL(r, XML_E_UNEXPEOF);
        if (b == XB_ERR)
            return r->mLastError;
        const int next = dtdStep(r, st, b);
        if (next == 0 || next == DT_DECLARES || next == DT_PE_REF) {
            st = 0;
            return next == 0 ? RD_INVSYMBOL(r) : refuseDeclaration(r, next == DT_PE_REF, __LINE__);
        }
        r->mPos++;
        if (next == DT_END) {
            st = 0;
            setEvent(r, XMLRD_PI, 0);
            return 0;
        }
        st = next;
    }
}

/* ---- start tag -------------------------------------------------------- */

/* The element name is complete at offset cur. */
void completeElemName(RtXmlReader* r, uint32_t cur) {
    r->mQNameOff = 0;
    r->mQNameLen = cur;
    if (r->mLocalNameOff > 0) {
        r->mPrefixLen = r->mLocalNameOff - 1;
        r->mPrefixOff = 0;
        r->mLocalNameLen = cur - r->mLocalNameOff;
    } else {
        r->mPrefixOff = r->mPrefixLen = 0;
        r->mLocalNameOff = 0;
        r->mLocalNameLen = cur;
    }
    r->mLevel++;
    r->mTagLevel = r->mLevel;
    r->mNsPushed = FALSE;
    r->mValueWs = VW_LEAD; /* a tag ends every value */
}

int processStartElement(RtXmlReader* r) {
    int32_t& state = r->mTokenStates[TS_STAG];
    if (state == 0) {
        state = 1;
        r->mTokenMark = (int32_t)r->mPos;
        r->mLocalNameOff = 0;
        r->mAttrs.count = 0;
        r->mDtdClosed = TRUE; /* the document element has begun */
    }
    /* The cursor and the state stay in locals while the loop runs; mPos
     * and the state are stored back before anything that reads them. */
    int st = state;
    const char* buf = r->mpBuf;
    uint32_t pos = r->mPos, end = r->mScanEnd, mark = (uint32_t)r->mTokenMark;
    for (;;) {
        const int b = tagByte(r, buf, pos, end, mark);
        if (b < 0)
            return tokenStopped(r, state, b);
        const int cls = getSymbolIndex(b);
        const int prev = st;
        const int next = kStartTagTransitions[prev][cls];
        if (next == prev) {
            if (next == 12 || next == 16) {
                /* Values: pass over to the closing quote in one go,
                 * noting a "<" or "&" on the way (checked at the quote). */
                pos = valueRunEnd(buf, pos, end, next == 12 ? '"' : '\'');
                if (pos < end && buf[pos] != (next == 12 ? '"' : '\'')) {
                    r->mAttrValSuspect = TRUE;
                    pos++;
                }
            } else if (isNameRunClass(cls)) {
                pos = nameRunEnd(buf, pos + 1, end); /* states 2, 4, 6, 8 */
            } else {
                pos = runEnd(buf, pos + 1, end, kStartTagTransitions[prev], prev);
            }
            continue;
        }
        if (next == 0) {
            state = 0;
            r->mPos = pos;
            return RD_INVSYMBOL(r);
        }
        uint32_t cur = pos - mark;
        if (next > 0) {
            switch (next) {
            case 4:
                r->mLocalNameOff = cur;
                break;
            case 5:
            case 14:
                if (prev != 5)
                    completeElemName(r, cur);
                r->mDataMode = 0;
                r->mEmptyElement = FALSE;
                break;
            case 6:
                r->mAttrStart[0] = r->mAttrStart[1] = (int32_t)cur;
                break;
            case 7:
                if (prev == 5 || prev == 17)
                    r->mAttrStart[0] = r->mAttrStart[1] = (int32_t)cur;
                break;
            case 8:
                r->mAttrStart[1] = (int32_t)cur;
                break;
            case 9:
            case 10:
                if (prev == 6 || prev == 8) {
                    RtXmlReaderAttr* a =
                        (RtXmlReaderAttr*)rtXmlRdStackPushNew(r->mpCtxt, &r->mAttrs);
                    if (a == nullptr) {
                        state = 0;
                        r->mPos = pos;
                        return RD_FAIL(r, RTERR_NOMEM);
                    }
                    uint32_t q0 = (uint32_t)r->mAttrStart[0], l0 = (uint32_t)r->mAttrStart[1];
                    a->qNameOff = q0;
                    a->qNameLen = cur - q0;
                    a->localNameOff = l0;
                    a->localNameLen = cur - l0;
                    if (l0 != q0 && l0 - q0 - 1 > 0) {
                        a->prefixOff = q0;
                        a->prefixLen = l0 - q0 - 1;
                    } else {
                        a->prefixOff = a->prefixLen = 0;
                    }
                    a->valueOff = a->valueLen = 0;
                    a->nsIndex = 0;
                }
                break;
            case 12:
            case 16:
                r->mAttrValStart = cur + 1;
                r->mLastChunk = FALSE;
                r->mAttrValSuspect = FALSE;
                break;
            case 13:
                if (r->mAttrs.count > 0) {
                    RtXmlReaderAttr* a = attrAt(r, r->mAttrs.count - 1);
                    a->valueOff = r->mAttrValStart;
                    a->valueLen = cur - r->mAttrValStart;
                }
                if (r->mAttrValSuspect) {
                    /* Every value is checked here, read by a decoder or not:
                     * a "<" or an "&" that begins no reference makes the
                     * document no XML. */
                    const char* v = buf + mark + r->mAttrValStart;
                    const uint32_t n = cur - r->mAttrValStart;
                    r->mAttrValSuspect = FALSE;
                    r->mPos = pos;
                    int stat = checkAttrValue(r, v, n);
                    if (stat < 0) {
                        state = 0;
                        return stat;
                    }
                }
                break;
            default:
                break;
            }
            st = next;
            state = next;
            pos++;
            continue;
        }
        /* The end of the tag. */
        r->mPos = pos;
        bool empty = false;
        if (next == -1) {
            r->mDataMode = 0;
            r->mEmptyElement = FALSE;
            if (prev != 5)
                completeElemName(r, cur);
        } else if (next == -3 || next == -4) {
            rtXmlRdAddDelayedTask(r, XMLRD_TASK_END_ELEMENT);
            r->mEmptyElement = TRUE;
            empty = true;
        }
        setEvent(r, XMLRD_START_ELEMENT, r->mLevel);
        rtXmlRdAddDelayedTask(r, XMLRD_TASK_CLEAR_ATTRS);
        r->mElemNsIndex = XMLRD_NS_UNRESOLVED;
        state = 0;
        if (!empty) {
            int stat = pushQName(r);
            if (stat < 0)
                return stat;
        }
        r->mPos++;
        return 0;
    }
}

/* ---- end of an element ------------------------------------------------ */

int endElement(RtXmlReader* r, uint32_t endPos) {
    if (!r->mLastChunk) {
        r->mDataLen = 0;
        r->mLastChunk = TRUE;
        setEvent(r, XMLRD_CHARACTERS, r->mLevel);
        rtXmlRdAddDelayedTask(r, XMLRD_TASK_END_ELEMENT);
        return XMLRD_CHARACTERS;
    }
    setEvent(r, XMLRD_END_ELEMENT, r->mLevel);
    r->mValueWs = VW_LEAD;
    if (r->mLevel > 0)
        r->mLevel--;
    rtXmlRdPopNamespaces(r);
    if (r->mLevel == 0 && r->mStreamInput && r->mpCtxt->pStream != nullptr &&
        endPos >= r->mLastReadStart)
        r->mpCtxt->pStream->pendingSkip += endPos - r->mLastReadStart;
    return XMLRD_END_ELEMENT;
}

int processEndElement(RtXmlReader* r) {
    int32_t& state = r->mTokenStates[TS_ETAG];
    if (state == 0) {
        state = 1;
        r->mPos++; /* the "/" */
        r->mTokenMark = (int32_t)r->mPos;
        r->mLocalNameOff = 0;
        r->mEndNameEnd = 0;
    }
    /* Locals as in processStartElement. */
    int st = state;
    const char* buf = r->mpBuf;
    uint32_t pos = r->mPos, end = r->mScanEnd, mark = (uint32_t)r->mTokenMark;
    for (;;) {
        const int b = tagByte(r, buf, pos, end, mark);
        if (b < 0)
            return tokenStopped(r, state, b);
        const int cls = getSymbolIndex(b);
        const int prev = st;
        const int next = kEndTagTransitions[prev][cls];
        if (next == 0) {
            state = 0;
            r->mPos = pos;
            return RD_INVSYMBOL(r);
        }
        if (next == prev) {
            if (isNameRunClass(cls))
                pos = nameRunEnd(buf, pos + 1, end); /* states 2, 4 */
            else
                pos = runEnd(buf, pos + 1, end, kEndTagTransitions[prev], prev);
            continue;
        }
        uint32_t cur = pos - mark;
        if (next > 0) {
            if (next == 4)
                r->mLocalNameOff = cur;
            else if (next == 5)
                r->mEndNameEnd = cur;
            st = next;
            state = next;
            pos++;
            continue;
        }
        r->mPos = pos;
        if (r->mEndNameEnd == 0)
            r->mEndNameEnd = cur;
        r->mLocalNameLen = r->mEndNameEnd - r->mLocalNameOff;
        const char* name = buf + mark;
        const char* openName = nullptr;
        RtXmlStrFrag* f = popQName(r, &openName);
        bool match = false;
        if (f != nullptr) {
            /* Names hold no NUL (the input check refuses it): equal bytes. */
            match = r->mEndNameEnd > 0 && f->length == r->mEndNameEnd &&
                    memcmp(openName, name, r->mEndNameEnd) == 0;
            endElement(r, r->mPos + 1);
        }
        r->mPos++;
        state = 0;
        if (!match)
            return RD_FAIL(r, XML_E_TAGMISMATCH);
        return 0;
    }
}

/* ---- character data --------------------------------------------------- */

/* Hands out the reference just read (bytes from mark+mRefStart to mPos,
 * the ";" at mPos). Returns 1 when a chunk is set, 2 when the loop goes on
 * (collapse: the reference counts as white space), or a failure. */
int charsReference(RtXmlReader* r, int32_t& st, int prevState) {
    const char* ref = r->mpBuf + r->mTokenMark + r->mRefStart;
    uint32_t n = r->mPos - ((uint32_t)r->mTokenMark + r->mRefStart);
    int len = transformEscapeChar(ref, n, r->mCharBuf + 1);
    if (len < 0) {
        st = 0;
        return badReference(r, ref, n, __LINE__);
    }
    bool singleWs = (len == 1 && isXmlWs((uint8_t)r->mCharBuf[1]));
    if (r->mCharsNotExpected && !isXmlWs((uint8_t)r->mCharBuf[1])) {
        st = 0;
        return RD_INVSYMBOL(r);
    }
    int mode = r->mWhiteSpaceMode;
    if (st == CH_REF_END || mode != XMLRD_WS_COLLAPSE) {
        /* preserve or replace (or a collapse-mode change in a preserve run) */
        if (mode == XMLRD_WS_REPLACE && singleWs)
            r->mCharBuf[1] = ' ';
        r->mPos++;
        r->mTokenMark = (int32_t)r->mPos;
        setChunk(r, r->mCharBuf + 1, (uint32_t)len);
        return 1;
    }
    if (!singleWs) {
        r->mPos++;
        if (prevState == CH_C_BLANK_REF && !r->mListMode) {
            r->mCharBuf[0] = ' ';
            setChunk(r, r->mCharBuf, (uint32_t)len + 1);
        } else {
            setChunk(r, r->mCharBuf + 1, (uint32_t)len);
        }
        r->mTokenMark = (int32_t)r->mPos;
        return 1;
    }
    /* A reference to one white-space byte counts as white space. */
    r->mPos++;
    r->mTokenMark = (int32_t)r->mPos;
    if (prevState == CH_C_WORD_REF && r->mListMode) {
        st = CH_C_LEAD;
        r->mLastChunk = TRUE;
        setChunk(r, r->mpBuf + r->mPos, 0);
        return 1;
    }
    if (prevState == CH_C_WORD_REF || prevState == CH_C_BLANK_REF)
        st = CH_C_BLANK;
    else
        st = CH_C_LEAD;
    return 2;
}

/* Notes the "]" that end the text bytes buf[from..to) (to > from) just
 * read: mRsqbRun counts the "]" that end at index mRsqbEnd, so a ">" at
 * that index would make "]]>", which text may not hold. Only text that
 * ends in "]" costs anything. */
inline void noteRsqbRun(RtXmlReader* r, const char* buf, uint32_t from, uint32_t to) {
    if (buf[to - 1] != ']')
        return;
    uint32_t n = 1;
    while (n < 2 && to - n > from && buf[to - n - 1] == ']')
        n++;
    r->mRsqbRun = (to - n == from && r->mRsqbEnd == from) ? r->mRsqbRun + n : n;
    r->mRsqbEnd = to;
}

/* A fresh chunk that is only blanks (no carriage return) up to a tag, such
 * as the indentation between elements: sets the chunk the loop of
 * processCharacters would set (the blanks, or in collapse mode nothing at
 * the "<"), in one step. False when the chunk is of another form. */
bool blanksBeforeTag(RtXmlReader* r) {
    const char* buf = r->mpBuf;
    const uint32_t start = r->mPos;
    const uint32_t p = blankRunEnd(buf, start, r->mScanEnd);
    if (p == start || p + 1 >= r->mScanEnd || buf[p] != '<' || buf[p + 1] == '<')
        return false;
    const bool collapse = r->mWhiteSpaceMode == XMLRD_WS_COLLAPSE || r->mListMode;
    if (collapse && r->mValueWs == VW_WORD)
        return false; /* the blanks end the word: the loop hands that out */
    r->mCData = FALSE;
    r->mLastChunk = buf[p + 1] == '/' ? TRUE : FALSE;
    r->mTokenMark = (int32_t)(collapse ? p : start);
    r->mCharTextLen = collapse ? 0 : p - start;
    r->mPos = p;
    setChunk(r, buf + r->mTokenMark, r->mCharTextLen);
    return true;
}

int processCharacters(RtXmlReader* r) {
    int32_t& st = r->mTokenStates[TS_CHARS];
    if (st == 0 && blanksBeforeTag(r))
        return 0;
    if (st == 0) {
        /* In collapse mode the run goes on from where the value stands. */
        st = r->mWhiteSpaceMode != XMLRD_WS_COLLAPSE && !r->mListMode ? CH_TEXT
             : r->mValueWs == VW_WORD                                 ? CH_C_WORD
             : r->mValueWs == VW_BLANK                                ? CH_C_BLANK
                                                                      : CH_C_LEAD;
        r->mLastChunk = FALSE;
        r->mCData = FALSE;
    }
    r->mTokenMark = (int32_t)r->mPos;
    for (;;) {
        if (eventPending(r))
            return 1;
        if (r->mPos >= r->mScanEnd) {
            extendScan(r);
            if (r->mPos >= r->mScanEnd) {
                if ((st == CH_TEXT || st == CH_C_WORD) && r->mPos > (uint32_t)r->mTokenMark) {
                    setChunk(r, r->mpBuf + r->mTokenMark, r->mPos - (uint32_t)r->mTokenMark);
                    r->mTokenMark = (int32_t)r->mPos;
                    r->mLastChunk = FALSE;
                    continue;
                }
                if (st == CH_C_LEAD || st == CH_C_BLANK)
                    r->mTokenMark = (int32_t)r->mPos;
            }
        }
        int b = curByte(r);
        if (b < 0) {
            /* cut off in markup or in a reference */
            r->mEndCut = st == CH_LT || st == CH_REF || st == CH_C_LEAD_REF ||
                         st == CH_C_WORD_REF || st == CH_C_BLANK_REF;
            return tokenStopped(r, st, b);
        }
        /* Fast path: plain text. */
        if (st == CH_TEXT && !r->mCharsNotExpected) {
            uint32_t p = r->mPos;
            const uint32_t e = r->mScanEnd;
            const char* buf = r->mpBuf;
            while (p + 8 <= e) {
                uint64_t w;
                memcpy(&w, buf + p, 8);
                if (hasByte(w, '<') | hasByte(w, '&') | hasByte(w, '\r') | hasByte(w, '>'))
                    break;
                p += 8;
            }
            while (p < e) {
                char c = buf[p];
                if (c == '<' || c == '&' || c == '\r' || c == '>')
                    break;
                p++;
            }
            if (p != r->mPos) {
                noteRsqbRun(r, buf, r->mPos, p);
                r->mPos = p;
                continue;
            }
        }
        /* Line ends in preserve and replace mode. */
        if (st == CH_TEXT || st == CH_REF_END || st == CH_LINE_END) {
            if (st == CH_LINE_END) {
                if (b == '\n') {
                    st = CH_TEXT;
                    r->mPos++;
                    continue;
                }
                r->mCharBuf[0] = r->mWhiteSpaceMode == XMLRD_WS_PRESERVE ? '\n' : ' ';
                st = CH_TEXT;
                setChunk(r, r->mCharBuf, 1);
                continue; /* returns 1; the byte is taken at the next call */
            }
            if (b == '\r') {
                if (r->mPos > (uint32_t)r->mTokenMark) {
                    setChunk(r, r->mpBuf + r->mTokenMark, r->mPos - (uint32_t)r->mTokenMark);
                    continue;
                }
                r->mPos++;
                r->mTokenMark = (int32_t)r->mPos;
                st = CH_LINE_END;
                continue;
            }
        }
        int prev = st;
        int cls = getSymbolIndex(b);
        int next = kCharsTransitions[prev][cls];
        /* Fast path: blanks that keep the state (between elements, in any
         * mode), up to a CR, which has its own rules. */
        if (cls == XC_WS && next == prev && b != '\r') {
            r->mPos = blankRunEnd(r->mpBuf, r->mPos + 1, r->mScanEnd);
            continue;
        }
        if (next == 0) {
            st = 0;
            return RD_INVSYMBOL(r);
        }
        if ((next == CH_TEXT || next == CH_C_WORD) && cls != XC_WS && r->mCharsNotExpected) {
            st = 0;
            return RD_INVSYMBOL(r);
        }
        if (next != prev) {
            if (prev == CH_C_LEAD || prev == CH_C_BLANK)
                r->mTokenMark = (int32_t)r->mPos;
            uint32_t cur = r->mPos - (uint32_t)r->mTokenMark;
            switch (next) {
            case CH_LT:
                r->mCharTextLen = cur;
                r->mLastChunk = FALSE;
                r->mValueWs = prev == CH_C_LEAD ? VW_LEAD : prev == CH_C_BLANK ? VW_BLANK : VW_WORD;
                break;
            case CH_REF:
            case CH_C_LEAD_REF:
            case CH_C_WORD_REF:
            case CH_C_BLANK_REF:
                if (!r->mRawMode && cur > 0) {
                    setChunk(r, r->mpBuf + r->mTokenMark, cur);
                    continue; /* the "&" starts the next call's chunk */
                }
                r->mRefStart = cur;
                break;
            case CH_REF_END:
            case CH_C_REF_END:
                if (!r->mRawMode) {
                    st = next;
                    int rs = charsReference(r, st, prev);
                    if (rs < 0)
                        return rs;
                    if (rs == 1)
                        continue;
                    continue; /* 2: white space, loop on */
                }
                break;
            case CH_C_WORD:
                if (prev == CH_C_BLANK && !r->mListMode) {
                    st = CH_C_WORD;
                    r->mCharBuf[0] = ' ';
                    setChunk(r, r->mCharBuf, 1);
                    continue;
                }
                break;
            case CH_C_BLANK:
                st = CH_C_BLANK;
                if (cur > 0 || r->mListMode) {
                    setChunk(r, r->mpBuf + r->mTokenMark, cur);
                    r->mTokenMark = (int32_t)r->mPos;
                    if (r->mListMode) {
                        r->mLastChunk = TRUE;
                        st = CH_C_LEAD;
                    }
                    continue;
                }
                r->mTokenMark = (int32_t)r->mPos;
                break;
            case CH_END_ETAG:
                r->mLastChunk = TRUE;
                /* fall through */
            case CH_END_MARKUP:
                r->mPos--; /* back to the "<" */
                setChunk(r, r->mpBuf + r->mTokenMark, r->mCharTextLen);
                st = 0;
                return 0;
            default:
                break;
            }
        }
        if (next == CH_REF || next == CH_C_LEAD_REF || next == CH_C_WORD_REF ||
            next == CH_C_BLANK_REF) {
            if (r->mPos - ((uint32_t)r->mTokenMark + r->mRefStart) >= kMaxRefLen) {
                st = 0;
                return badReference(r, r->mpBuf + r->mTokenMark + r->mRefStart,
                                    r->mPos - ((uint32_t)r->mTokenMark + r->mRefStart), __LINE__);
            }
        }
        /* "]]>" may not stand in character data (it ends CDATA sections
         * only). */
        if (b == ']') {
            noteRsqbRun(r, r->mpBuf, r->mPos, r->mPos + 1);
        } else if (b == '>' && r->mRsqbEnd == r->mPos && r->mRsqbRun >= 2) {
            st = 0;
            return RD_INVSYMBOL(r);
        }
        st = next;
        r->mPos++;
    }
}

/* ---- CDATA sections ---------------------------------------------------- */

inline int getCDATASymbolIndex(int b) {
    switch (b) {
    case '<':
        return CC_LT;
    case '?':
        return CC_QUEST;
    case '!':
        return CC_EXCL;
    case '>':
        return CC_GT;
    case '/':
        return CC_SLASH;
    case '[':
        return CC_LSQB;
    case ']':
        return CC_RSQB;
    case 'C':
        return CC_C;
    case 'D':
        return CC_D;
    case 'A':
        return CC_A;
    case 'T':
        return CC_T;
    default:
        return isXmlWs(b) ? CC_WS : CC_OTHER;
    }
}

/* Sets CDATA content p[0..len) as the next chunk, as written. Content is
 * character data: refused where text is not expected. 0 or a failure. */
int cdataChunk(RtXmlReader* r, const char* p, uint32_t len) {
    if (len > 0 && r->mCharsNotExpected && !r->mCDataAllowed)
        return RD_INVSYMBOL(r);
    r->mLastChunk = FALSE;
    setChunk(r, p, len);
    return 0;
}

/* Hands out the content from the mark up to end and moves the mark over
 * what it used. As written in preserve and replace mode (and raw); in
 * collapse and list mode the content is collapsed as text is, going on
 * from where the value stands: a step passes over blanks, or hands out one
 * word, or the one space that separates it from the value's word before
 * the blanks, or (list mode) the end of an item; it may set no chunk, but
 * it always moves on. 0 or a failure. */
int cdataPending(RtXmlReader* r, uint32_t end) {
    const char* p = r->mpBuf + r->mTokenMark;
    const uint32_t len = end - (uint32_t)r->mTokenMark;
    if (r->mRawMode || (r->mWhiteSpaceMode != XMLRD_WS_COLLAPSE && !r->mListMode) || len == 0) {
        r->mTokenMark = (int32_t)end;
        return cdataChunk(r, p, len);
    }
    if (r->mCharsNotExpected && !r->mCDataAllowed)
        return RD_INVSYMBOL(r);
    uint32_t k = 0;
    if (isXmlWs((uint8_t)p[0])) {
        while (k < len && isXmlWs((uint8_t)p[k]))
            k++;
        r->mTokenMark += (int32_t)k;
        if (r->mValueWs == VW_WORD && r->mListMode) {
            r->mValueWs = VW_LEAD;
            r->mLastChunk = TRUE; /* the item ends */
            setChunk(r, p + k, 0);
        } else if (r->mValueWs == VW_WORD) {
            r->mValueWs = VW_BLANK;
        }
        return 0;
    }
    if (r->mValueWs == VW_BLANK && !r->mListMode) {
        r->mValueWs = VW_LEAD;
        r->mCharBuf[0] = ' ';
        return cdataChunk(r, r->mCharBuf, 1);
    }
    while (k < len && !isXmlWs((uint8_t)p[k]))
        k++;
    r->mTokenMark += (int32_t)k;
    r->mValueWs = VW_WORD;
    return cdataChunk(r, p, k);
}

int processCDATA(RtXmlReader* r) {
    int32_t& st = r->mTokenStates[TS_CDATA];
    const bool collapse = !r->mRawMode && (r->mWhiteSpaceMode == XMLRD_WS_COLLAPSE || r->mListMode);
    if (st == 0) {
        if (r->mLevel == 0)
            return RD_INVSYMBOL(r); /* character data outside the document element */
        st = 1;
        r->mLastChunk = FALSE;
        r->mCData = TRUE;
    }
    for (;;) {
        if (eventPending(r))
            return 1;
        if (st >= 8 && r->mPos >= r->mScanEnd) {
            extendScan(r);
            if (r->mPos >= r->mScanEnd) {
                /* Hand out what is certain to be content: all but a
                 * trailing "]" or "]]". */
                uint32_t hold = st == 9 ? 1 : st == 10 ? 2 : 0;
                uint32_t end = r->mPos - hold;
                if (end > (uint32_t)r->mTokenMark) {
                    int rc = cdataPending(r, end);
                    if (rc < 0) {
                        st = 0;
                        return rc;
                    }
                    continue;
                }
            }
        }
        int b = curByte(r);
        if (b < 0)
            return tokenStopped(r, st, b);
        if (st == 8) {
            /* Fast path: content up to the next "]" or carriage return. */
            const char* s = r->mpBuf + r->mPos;
            const uint32_t n = r->mScanEnd - r->mPos;
            const void* e = memchr(s, ']', n);
            const uint32_t upTo = e != nullptr ? (uint32_t)((const char*)e - s) : n;
            const void* cr = memchr(s, '\r', upTo);
            if (cr != nullptr) {
                r->mPos += (uint32_t)((const char*)cr - s);
                b = '\r';
            } else if (e == nullptr) {
                r->mPos = r->mScanEnd;
                continue;
            } else {
                r->mPos += upTo;
                b = ']';
            }
        }
        if (st >= 8 && b == '\r' && !collapse) {
            /* A line end: CR LF and a lone CR both read as one LF (in
             * collapse mode a CR is a blank as any other). */
            int rc = 0;
            if (r->mPos > (uint32_t)r->mTokenMark) {
                rc = cdataPending(r, r->mPos);
            } else {
                r->mPos++;
                r->mTokenMark = (int32_t)r->mPos;
                st = CD_LINE_END;
                r->mCharBuf[1] = '\n';
                rc = cdataChunk(r, r->mCharBuf + 1, 1);
            }
            if (rc < 0) {
                st = 0;
                return rc;
            }
            continue;
        }
        if (st == CD_LINE_END && b == '\n') {
            r->mPos++;
            r->mTokenMark = (int32_t)r->mPos;
            st = 8;
            continue;
        }
        int next = kCDataTransitions[st][getCDATASymbolIndex(b)];
        if (next == 0) {
            st = 0;
            return RD_INVSYMBOL(r);
        }
        if (next < 0) {
            /* "]]>": the rest of the content is the section's last chunk
             * (possibly empty), handed out in steps in collapse mode. */
            const uint32_t end = r->mPos - 2;
            int rc = cdataPending(r, end);
            if (rc < 0) {
                st = 0;
                return rc;
            }
            if ((uint32_t)r->mTokenMark < end)
                continue;
            if (!eventPending(r))
                setChunk(r, r->mpBuf + end, 0);
            r->mPos++;
            st = 0;
            return 0;
        }
        if (next == 8 && st == 7)
            r->mTokenMark = (int32_t)r->mPos + 1;
        st = next;
        r->mPos++;
    }
}

int runProcessor(RtXmlReader* r) {
    switch (r->mMainState) {
    case MS_DECL:
        return processHeader(r);
    case MS_COMMENT:
        return processComments(r);
    case MS_STAG:
        return processStartElement(r);
    case MS_DTD:
        return processDTD(r);
    case MS_CHARS:
        return processCharacters(r);
    case MS_PI:
        return processPI(r);
    case MS_ETAG:
        return processEndElement(r);
    case MS_CDATA:
        return processCDATA(r);
    default:
        return -1;
    }
}

/* Before the first markup of a document stand blanks, and a UTF-8
 * byte-order mark only first of all (mLead counts its bytes; 4: a blank
 * came). Whether byte b may stand there. */
bool leadByteFits(RtXmlReader* r, int b) {
    static const uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};
    const int cls = getSymbolIndex(b);
    if (cls == XC_WS) {
        r->mLead = 4;
        return true;
    }
    if (cls != XC_OTHER)
        return true;
    if (r->mLead < 3 && (uint8_t)b == kBom[r->mLead]) {
        r->mLead++;
        return true;
    }
    return false;
}

/* Rests the reader after a failure of a step: it stays failed. */
RD_COLD int stepFailed(RtXmlReader* r, int stat) {
    r->mMainState = 1;
    r->mFailed = stat;
    return stat;
}

/* Resets everything per document (creation and reset). */
void initDocument(RtXmlReader* r) {
    RtxContext* pctxt = r->mpCtxt;
    r->mMainState = 1;
    r->mLevel = r->mConsumedLevel = 0;
    r->mTokenMark = -1;
    r->mLastEvent.kind = 0;
    r->mLastEvent.level = 0;
    r->mLastError = 0;
    r->mFailed = 0;
    memset(r->mTokenStates, 0, sizeof(r->mTokenStates));
    r->mDelayedTaskCount = r->mDelayedTaskHead = 0;
    r->mAttrs.count = 0;
    r->mQNames.count = 0;
    r->mQNameText.count = 0;
    r->mNamespaces.count = 0;
    r->mNsText.count = 0;
    if (r->mpNsBuckets != nullptr)
        for (uint32_t i = 0; i < r->mNsBucketCount; i++)
            r->mpNsBuckets[i] = -1;
    r->mMarks.count = 0;
    r->mLostMarks = 0;
    r->mElemNsIndex = 0;
    r->mppNsURIs = r->mppResolvedURIs = nullptr;
    r->mNsURICount = r->mResolvedURICount = 0;
    r->mAttrsToDecode = TRUE;
    r->mLastReadCount = 0;
    r->mUseStreamMark = FALSE;
    r->mCharsNotExpected = TRUE;
    r->mNsPushed = FALSE;
    r->mTagLevel = 0;
    r->mValueWs = VW_LEAD;
    r->mRsqbRun = 0;
    r->mRsqbEnd = 0xFFFFFFFFu;
    r->mLead = 0;
    r->mAttrValSuspect = FALSE;
    r->mXmlDecl = FALSE;
    r->mDtdClosed = FALSE;
    r->mAsciiOnly = FALSE;
    r->mCDataAllowed = FALSE;
    r->mEndQuiet = FALSE;
    bool bufferInput = pctxt->pStream == nullptr || (pctxt->flags & RTXCTXT_BUFFER_MODE) != 0;
    r->mStreamInput = bufferInput ? FALSE : TRUE;
    if (bufferInput) {
        r->mpBuf = (const char*)pctxt->buffer.data;
        r->mPos = pctxt->buffer.byteIndex;
        r->mBufSize = r->mBufLen = pctxt->buffer.data != nullptr ? pctxt->buffer.size : 0;
        if (r->mPos > r->mBufLen)
            r->mPos = r->mBufLen;
        r->mScanEnd = r->mPos;
    } else {
        RtxStream* s = pctxt->pStream;
        if ((pctxt->flags & RTXCTXT_NO_STREAM_MARK) == 0 && s->mark != nullptr &&
            s->reset != nullptr)
            r->mUseStreamMark = TRUE;
    }
}

} // namespace

/* ======================================================================== */
/* Creation, reset, events                                                  */
/* ======================================================================== */

RtXmlReader* rtXmlRdCreateXmlReader(RtxContext* pctxt) {
    RTX_ASSERT(pctxt != 0);
    bool streamInput = pctxt->pStream != nullptr && (pctxt->flags & RTXCTXT_BUFFER_MODE) == 0;
    uint32_t size = (uint32_t)sizeof(ReaderBlock) + (streamInput ? kFirstBufSize : 0);
    ReaderBlock* block = (ReaderBlock*)rtxMemHeapAlloc(pctxt, size);
    if (block == nullptr)
        return nullptr;
    /* The record starts zero-filled; the inline storage needs no filling. */
    memset(&block->reader, 0, sizeof(block->reader));
    RtXmlReader* r = &block->reader;
    r->mpCtxt = pctxt;
    rtXmlRdStackInit(&r->mAttrs, sizeof(RtXmlReaderAttr));
    rtXmlRdStackInit(&r->mQNames, sizeof(RtXmlStrFrag));
    rtXmlRdStackInit(&r->mQNameText, 1);
    rtXmlRdStackInit(&r->mNsText, 1);
    rtXmlRdStackInit(&r->mNamespaces, sizeof(RtXmlReaderNamespace));
    rtXmlRdStackInit(&r->mMarks, sizeof(RtXmlReaderMark));
    stackInline(&r->mAttrs, block->attrs, kInlineAttrs);
    stackInline(&r->mQNames, block->qNames, kInlineQNames);
    stackInline(&r->mQNameText, block->qNameText, kInlineQNameText);
    stackInline(&r->mNsText, block->nsText, kInlineNsText);
    stackInline(&r->mNamespaces, block->namespaces, kInlineNamespaces);
    r->mpNsBuckets = block->buckets; /* emptied by initDocument */
    r->mNsBucketCount = kInlineBuckets;
    if (streamInput)
        r->mpInlineBuf = (char*)(block + 1);
    initDocument(r);
    rtXmlRdNext(r);
    return r;
}

void rtXmlRdResetXmlReader(RtXmlReader* pReader) {
    RtxContext* pctxt = ctxtOf(pReader);
    RtXmlReader* r = pReader;
    bool wasStream = r->mStreamInput;
    const char* ownBuf = wasStream ? r->mpBuf : nullptr;
    uint32_t ownSize = wasStream ? r->mBufSize : 0;
    uint32_t pos = r->mPos, len = r->mBufLen, scan = r->mScanEnd;
    initDocument(r);
    if (r->mStreamInput) {
        /* Keep the pre-read buffer; keep its bytes only while the stream
         * owes a skip (the next document follows them). */
        r->mpBuf = ownBuf;
        r->mBufSize = ownSize;
        if (ownBuf != nullptr && pctxt->pStream->pendingSkip != 0) {
            r->mPos = pos;
            r->mBufLen = len;
            r->mScanEnd = scan;
        } else {
            r->mPos = r->mBufLen = r->mScanEnd = 0;
        }
    }
    rtXmlRdNext(r);
}

namespace {

/* The main step (rtXmlRdNext) for the reader's own loops; one copy of it
 * serves every caller. */
__attribute__((noinline)) int nextStep(RtXmlReader* r) {
    RtxContext* pctxt = r->mpCtxt;
    if (r->mFailed != 0)
        return r->mFailed;
    if (r->mDelayedTaskCount != 0) {
        int stat = rtXmlRdProcessDelayedTasks(r);
        if (stat > 0)
            return stat;
    }
    r->mEmptyElement = FALSE;
    uint32_t kind = r->mLastEvent.kind;
    const XmlRdRow* table = kind == 0   ? kInitialTransitions
                            : kind == 1 ? kStdocTransitions
                                        : kMainTransitions;
    r->mLastEvent.kind = 0;
    r->mLastEvent.level = 0;
    if (r->mMainState == 0)
        r->mMainState = 1;
    if (r->mMainState >= 1)
        r->mTokenMark = -1; /* the last event's token is done with */
    for (;;) {
        int res = 1;
        if (r->mMainState < 0)
            res = runProcessor(r);
        else if (r->mMainState == 0)
            return stepFailed(r, -1);
        if (res == 0) {
            r->mMainState = 1;
        } else if (res == XMLRD_TOKEN_EOF) {
            /* text ends at the end of the input; markup is cut off there
             * (text sets it for a "<" it could not look past) */
            if (r->mMainState != MS_CHARS)
                r->mEndCut = TRUE;
            r->mMainState = 1;
            setEvent(r, XMLRD_END_DOCUMENT, 0);
            return XMLRD_END_DOCUMENT;
        } else if (res < 0) {
            return stepFailed(r, res);
        }
        if (eventPending(r))
            break;
        while (r->mMainState >= 1) {
            int b = curByte(r);
            if (b == XB_EOF) {
                r->mEndCut = r->mMainState >= 2; /* after "<", "<!" or "<!-" */
                setEvent(r, XMLRD_END_DOCUMENT, 0);
                return XMLRD_END_DOCUMENT;
            }
            if (b == XB_ERR)
                return stepFailed(r, r->mLastError);
            int next = table[r->mMainState][getSymbolIndex(b)];
            if (next == 1 && r->mMainState == 1 && table == kInitialTransitions &&
                !leadByteFits(r, b))
                next = 0;
            if (next == 0) {
                /* No token can begin at this byte: the input is not
                 * well-formed. The byte is passed over, so a later step
                 * starts after it. */
                int stat = RD_INVSYMBOL(r);
                r->mPos++;
                return stepFailed(r, stat);
            }
            if (next == 2 && r->mMainState == 1)
                r->mTokenMark = (int32_t)r->mPos; /* keep the "<" of markup */
            r->mMainState = next;
            if (next < 0)
                break;
            r->mPos++;
        }
    }
    if (!r->mStreamInput)
        pctxt->buffer.byteIndex = r->mPos;
    return (int)r->mLastEvent.kind;
}

} // namespace

int rtXmlRdNext(RtXmlReader* pReader) {
    ctxtOf(pReader);
    return nextStep(pReader);
}

int rtXmlRdFail(RtXmlReader* pReader, int stat) {
    ctxtOf(pReader);
    if (stat < 0 && pReader->mFailed == 0)
        stepFailed(pReader, stat);
    return stat;
}

void rtXmlRdAddDelayedTask(RtXmlReader* pReader, uint8_t task) {
    ctxtOf(pReader);
    RTX_ASSERT(pReader->mDelayedTaskCount < MAX_DELAYED_TASK_SIZE);
    pReader->mDelayedTasks[(pReader->mDelayedTaskHead + pReader->mDelayedTaskCount) %
                           MAX_DELAYED_TASK_SIZE] = task;
    pReader->mDelayedTaskCount++;
}

int rtXmlRdProcessDelayedTasks(RtXmlReader* pReader) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    uint32_t n = r->mDelayedTaskCount;
    for (uint32_t i = 0; i < n; i++) {
        uint8_t task = r->mDelayedTasks[r->mDelayedTaskHead];
        if (++r->mDelayedTaskHead == MAX_DELAYED_TASK_SIZE)
            r->mDelayedTaskHead = 0;
        r->mDelayedTaskCount--;
        if (task == XMLRD_TASK_CLEAR_ATTRS) {
            r->mAttrs.count = 0;
        } else if (task == XMLRD_TASK_END_ELEMENT) {
            return endElement(r, r->mPos);
        }
    }
    return 0;
}

int rtXmlRdNextEvent(RtXmlReader* pReader, int mask, int maxLevel, RtXmlReaderEvent* pEvent) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    r->mCharsNotExpected = (mask & XMLRD_CHARACTERS) ? FALSE : TRUE;
    int stat;
    for (;;) {
        stat = nextStep(r);
        if (stat < 0)
            break;
        if (stat & mask)
            break;
        if (stat == XMLRD_END_DOCUMENT)
            return RD_FAIL(r, XML_E_UNEXPEOF);
        if (maxLevel >= 0 && r->mLevel > maxLevel)
            rtXmlRdSkipCurrentLevel(r);
    }
    if (pEvent != nullptr)
        *pEvent = r->mLastEvent;
    return stat;
}

int rtXmlRdSkipCurrentLevel(RtXmlReader* pReader) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (r->mLastEvent.kind != XMLRD_START_ELEMENT)
        return 0;
    int32_t level = r->mLevel;
    /* The skipped content may hold character data of any kind. */
    OSBOOL charsNotExpected = r->mCharsNotExpected;
    r->mCharsNotExpected = FALSE;
    int stat;
    for (;;) {
        stat = nextStep(r);
        if (stat < 0)
            break;
        if (stat == XMLRD_END_ELEMENT && r->mLastEvent.level == level) {
            stat = 0;
            break;
        }
        if (stat == XMLRD_END_DOCUMENT) {
            stat = RD_FAIL(r, XML_E_UNEXPEOF);
            break;
        }
    }
    r->mCharsNotExpected = charsNotExpected;
    return stat;
}

namespace {
/* Stream input from a memory stream that holds no more bytes: its end
 * needs no read. */
bool memoryStreamDrained(RtXmlReader* r) {
    RtxStream* s = r->mStreamInput ? r->mpCtxt->pStream : nullptr;
    const uint8_t* rest = nullptr;
    return s != nullptr && s->kind == RTXSTRM_KIND_MEMORY && s->peek != nullptr &&
           s->peek(s, &rest) == 0;
}
} // namespace

int rtXmlRdReadToEnd(RtXmlReader* pReader) {
    RtxContext* pctxt = ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (r->mFailed == 0 && r->mDelayedTaskCount == 0 && r->mMainState >= 1 && !eventPending(r)) {
        /* Mostly a line end or nothing stands after the document element:
         * blanks up to the end of the input need no step. */
        const int32_t lastError = r->mLastError;
        r->mEndQuiet = TRUE;
        int b;
        for (;;) {
            if (r->mPos == r->mBufLen && r->mScanEnd == r->mBufLen && memoryStreamDrained(r)) {
                b = XB_EOF;
                break;
            }
            b = curByte(r);
            if (b < 0 || !isXmlWs(b))
                break;
            r->mPos++;
        }
        r->mEndQuiet = FALSE;
        if (b == XB_ERR)
            return stepFailed(r, r->mLastError);
        if (b == XB_EOF) {
            r->mLastError = lastError;
            setEvent(r, XMLRD_END_DOCUMENT, 0);
            if (!r->mStreamInput)
                pctxt->buffer.byteIndex = r->mPos;
            return 0;
        }
    }
    uint32_t errors = rtxErrGetErrorCnt(pctxt);
    int32_t lastError = r->mLastError;
    r->mCharsNotExpected = TRUE; /* blanks only */
    r->mEndQuiet = TRUE;
    r->mEndCut = FALSE;
    for (;;) {
        int stat = nextStep(r);
        if (stat < 0 || stat == XMLRD_END_DOCUMENT)
            r->mEndQuiet = FALSE;
        if (stat < 0)
            return stat;
        if (stat == XMLRD_END_DOCUMENT && r->mEndCut) /* "<", "<!--" ... at the end */
            return stepFailed(r, RD_FAIL(r, XML_E_UNEXPEOF));
        if (stat == XMLRD_END_DOCUMENT) {
            uint32_t now = rtxErrGetErrorCnt(pctxt);
            if (now > errors)
                rtxErrResetLastErrors(pctxt, (int)(now - errors));
            r->mLastError = lastError;
            return 0;
        }
        /* A document type declaration or an XML declaration here has
         * failed its own token already: a PI event is a processing
         * instruction. */
        if (stat == XMLRD_COMMENT || stat == XMLRD_PI ||
            (stat == XMLRD_CHARACTERS && r->mLevel == 0))
            continue;
        return stepFailed(r, RD_INVSYMBOL(r));
    }
}

namespace {
int nextOf(RtXmlReader* r, int want) {
    for (;;) {
        int stat = nextStep(r);
        if (stat < 0 || stat == want)
            return stat;
        if (stat == XMLRD_END_DOCUMENT)
            return RD_FAIL(r, XML_E_UNEXPEOF);
    }
}
} // namespace

int rtXmlRdNextTag(RtXmlReader* pReader) {
    ctxtOf(pReader);
    return nextOf(pReader, XMLRD_START_ELEMENT);
}

int rtXmlRdNextEndTag(RtXmlReader* pReader) {
    ctxtOf(pReader);
    return nextOf(pReader, XMLRD_END_ELEMENT);
}

RtXmlReaderEvent rtXmlRdGetLastEvent(RtXmlReader* pReader) {
    ctxtOf(pReader);
    pReader->mAttrsToDecode = TRUE;
    return pReader->mLastEvent;
}

uint32_t rtXmlRdMarkLastEventDone(RtXmlReader* pReader) {
    ctxtOf(pReader);
    uint32_t before = pReader->mLastEvent.kind;
    pReader->mLastEvent.kind |= XMLRD_CONSUMED;
    pReader->mConsumedLevel = pReader->mLevel;
    return before;
}

uint32_t rtXmlRdMarkLastEventActive(RtXmlReader* pReader) {
    ctxtOf(pReader);
    pReader->mLastEvent.kind &= ~XMLRD_CONSUMED;
    if (pReader->mLastEvent.kind == XMLRD_START_ELEMENT)
        pReader->mConsumedLevel = pReader->mLevel - 1;
    return pReader->mLastEvent.kind;
}

int32_t rtXmlRdGetCurrentLevel(RtXmlReader* pReader) {
    ctxtOf(pReader);
    return pReader->mLevel;
}

OSBOOL rtXmlRdIsEmpty(RtXmlReader* pReader) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (XMLRD_KIND(r->mLastEvent.kind) != XMLRD_START_ELEMENT || r->mFailed != 0)
        return FALSE;
    int b = curByte(r);
    if (b != '<')
        return FALSE;
    r->mPos++;
    b = curByte(r);
    r->mPos--;
    return b == '/' ? TRUE : FALSE;
}

static_assert(sizeof(RtXmlReaderMark::tokenStates) == sizeof(RtXmlReader::mTokenStates),
              "a mark saves every token state");

void rtXmlRdMarkPos(RtXmlReader* pReader) {
    RtxContext* pctxt = ctxtOf(pReader);
    RtXmlReader* r = pReader;
    RtXmlReaderMark* m = nullptr;
    if (r->mLostMarks == 0)
        m = (RtXmlReaderMark*)rtXmlRdStackPushNew(pctxt, &r->mMarks);
    if (m == nullptr) {
        /* Counted so that the matching rewind and reset touch no older
         * mark; the reader stays failed, so the read that needed the mark
         * fails with -10 instead of going on without it. */
        r->mLostMarks++;
        if (r->mLostMarks == 1)
            stepFailed(r, RD_FAIL(r, RTERR_NOMEM));
        return;
    }
    m->pos = r->mDataMode == 1 ? 0xFFFFFFFFu : r->mPos;
    m->event = r->mLastEvent;
    m->pData = r->mpData;
    m->dataLen = r->mDataLen;
    m->listMode = r->mListMode;
    m->lastChunk = r->mLastChunk;
    m->dataWhere = 0;
    m->dataOff = 0;
    if (r->mpData != nullptr && r->mpBuf != nullptr && r->mpData >= r->mpBuf &&
        r->mpData <= r->mpBuf + r->mBufSize) {
        m->dataWhere = 1;
        m->dataOff = (uint32_t)(r->mpData - r->mpBuf);
    } else if (r->mpData >= r->mCharBuf && r->mpData < r->mCharBuf + sizeof(r->mCharBuf)) {
        m->dataWhere = 2;
        m->dataOff = (uint32_t)(r->mpData - r->mCharBuf);
    }
    m->level = r->mLevel;
    m->tagLevel = r->mTagLevel;
    m->consumedLevel = r->mConsumedLevel;
    m->qNameCount = r->mQNames.count;
    m->qNameTextCount = r->mQNameText.count;
    m->elemNsIndex = r->mElemNsIndex;
    m->nsPushed = r->mNsPushed;
    m->emptyElement = r->mEmptyElement;
    m->charsNotExpected = r->mCharsNotExpected;
    memcpy(m->delayedTasks, r->mDelayedTasks, sizeof(m->delayedTasks));
    m->delayedTaskCount = r->mDelayedTaskCount;
    m->delayedTaskHead = r->mDelayedTaskHead;
    m->mainState = r->mMainState;
    memcpy(m->tokenStates, r->mTokenStates, sizeof(m->tokenStates));
    m->valueWs = r->mValueWs;
    m->rsqbRun = r->mRsqbRun;
    m->rsqbEnd = r->mRsqbEnd;
    m->cdata = r->mCData;
}

void rtXmlRdRewindToMarkedPos(RtXmlReader* pReader) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (r->mMarks.count == 0 || r->mLostMarks > 0)
        return;
    RtXmlReaderMark* m = markAt(r, r->mMarks.count - 1);
    if (XMLRD_KIND(r->mLastEvent.kind) == XMLRD_START_ELEMENT) {
        r->mDataMode = 1;
    } else if (m->pos != 0xFFFFFFFFu) {
        r->mPos = m->pos;
        r->mMainState = m->mainState;
        memcpy(r->mTokenStates, m->tokenStates, sizeof(r->mTokenStates));
        r->mValueWs = m->valueWs;
        r->mRsqbRun = m->rsqbRun;
        r->mRsqbEnd = m->rsqbEnd;
        r->mCData = m->cdata;
    }
    r->mLastEvent = m->event;
    r->mpData = m->dataWhere == 1   ? r->mpBuf + m->dataOff
                : m->dataWhere == 2 ? r->mCharBuf + m->dataOff
                                    : m->pData;
    r->mDataLen = m->dataLen;
    r->mListMode = m->listMode;
    r->mLastChunk = m->lastChunk;
    /* A value read ends at the first tag after the saved position: at
     * most one end tag (whose name was popped and whose end is still a
     * pending task, the read never taking the end itself) or one start tag
     * (name pushed, level up) lies between, so the names up to the saved
     * count are still in place. */
    if (r->mQNames.count + 1 >= m->qNameCount && r->mQNames.count <= m->qNameCount + 1) {
        r->mLevel = m->level;
        r->mTagLevel = m->tagLevel;
        r->mConsumedLevel = m->consumedLevel;
        r->mQNames.count = m->qNameCount;
        r->mQNameText.count = m->qNameTextCount;
        r->mElemNsIndex = m->elemNsIndex;
        r->mNsPushed = m->nsPushed;
        r->mEmptyElement = m->emptyElement;
        r->mCharsNotExpected = m->charsNotExpected;
        memcpy(r->mDelayedTasks, m->delayedTasks, sizeof(r->mDelayedTasks));
        r->mDelayedTaskCount = m->delayedTaskCount;
        r->mDelayedTaskHead = m->delayedTaskHead;
    }
}

void rtXmlRdResetMarkedPos(RtXmlReader* pReader) {
    ctxtOf(pReader);
    if (pReader->mLostMarks > 0) {
        pReader->mLostMarks--;
        return;
    }
    rtXmlRdStackPop(&pReader->mMarks);
}

/* ======================================================================== */
/* Names, attributes and namespaces                                         */
/* ======================================================================== */

int rtXmlRdPushNamespace(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen,
                         const char* uri, uint32_t uriLen) {
    RtxContext* pctxt = ctxtOf(pReader);
    RtXmlReader* r = pReader;
    /* The namespace name is the value as XML reads it: references
     * replaced, each literal tab, line end or CR LF pair one space, and
     * nothing trimmed ("urn:x " is not "urn:x"). It is judged and indexed
     * before the declaration takes a place in scope. */
    char* read = nullptr;
    if (nsNameNeedsReading(uri, uriLen)) {
        int n = readNamespaceName(r, uri, uriLen, &read);
        if (n < 0)
            return n;
        uri = read;
        uriLen = (uint32_t)n;
    }
    const bool allowed = declarationAllowed(prefix, prefixLen, uri, uriLen);
    const char* pURI = nullptr; /* a row of the table, not the name read */
    const int16_t nsIndex = allowed ? uriIndex(r, prefixLen == 0, uri, uriLen, &pURI) : 0;
    const uint32_t nameOff = r->mNsText.count;
    const bool kept = allowed && rtXmlRdStackEnsureCapacity(pctxt, &r->mNsText, uriLen);
    if (kept) {
        memcpy((char*)r->mNsText.data + nameOff, uri, uriLen);
        r->mNsText.count += uriLen;
    }
    if (read != nullptr)
        rtxMemHeapFreePtr(pctxt, read);
    if (!allowed) {
        rtxErrAddStrnParm(pctxt, prefixLen > 0 ? prefix : "xmlns",
                          prefixLen > 0 ? (int)prefixLen : 5);
        return RD_FAIL(r, RTERR_INVATTR);
    }
    if (!kept)
        return RD_FAIL(r, RTERR_NOMEM);
    if (r->mpNsBuckets == nullptr || r->mNamespaces.count + 1 > r->mNsBucketCount) {
        uint32_t nb = r->mNsBucketCount < 16 ? 16 : r->mNsBucketCount * 2;
        if (rehashNamespaces(r, nb) < 0) {
            r->mNsText.count = nameOff;
            return RD_FAIL(r, RTERR_NOMEM);
        }
    }
    void* oldData = r->mNamespaces.data;
    RtXmlReaderNamespace* e = (RtXmlReaderNamespace*)rtXmlRdStackPushNew(pctxt, &r->mNamespaces);
    if (e == nullptr) {
        r->mNsText.count = nameOff;
        return RD_FAIL(r, RTERR_NOMEM);
    }
    e->nameOff = nameOff;
    e->nameLen = uriLen;
    if (oldData != r->mNamespaces.data) {
        /* Short prefixes live inside the entries, which have moved. */
        for (uint32_t i = 0; i + 1 < r->mNamespaces.count; i++) {
            RtXmlReaderNamespace* o = nsAt(r, i);
            if (o->prefixLen <= sizeof(o->prefixBuf))
                o->pPrefix = o->prefixBuf;
        }
    }
    e->level = r->mTagLevel > 0 ? r->mTagLevel : r->mLevel;
    e->prefixLen = prefixLen;
    if (prefixLen <= sizeof(e->prefixBuf)) {
        memcpy(e->prefixBuf, prefix, prefixLen);
        e->pPrefix = e->prefixBuf;
    } else {
        char* copy = (char*)rtxMemHeapAlloc(pctxt, prefixLen);
        if (copy == nullptr) {
            r->mNamespaces.count--;
            r->mNsText.count = nameOff;
            return RD_FAIL(r, RTERR_NOMEM);
        }
        memcpy(copy, prefix, prefixLen);
        e->pPrefix = copy;
    }
    e->nsIndex = nsIndex;
    e->pURI = pURI;
    uint32_t h = hashPrefix(prefix, prefixLen) & (r->mNsBucketCount - 1);
    e->bucketNext = r->mpNsBuckets[h];
    r->mpNsBuckets[h] = (int32_t)(r->mNamespaces.count - 1);
    return 0;
}

int16_t rtXmlRdGetNamespaceIndex(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (prefixLen == 3 && memcmp(prefix, "xml", 3) == 0)
        return XMLRD_NS_XML;
    if (const RtXmlReaderNamespace* e = findNamespace(r, prefix, prefixLen))
        return e->nsIndex;
    return prefixLen == 0 ? XMLRD_NS_NONE : XMLRD_NS_UNKNOWN;
}

OSBOOL rtXmlRdGetNamespaceName(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen,
                               RtXmlStrFrag* pName) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    pName->value = "";
    pName->length = 0;
    if (prefixLen == 3 && memcmp(prefix, "xml", 3) == 0) {
        pName->value = RTXML_XML_NS;
        pName->length = (uint32_t)sizeof(RTXML_XML_NS) - 1;
        return TRUE;
    }
    const RtXmlReaderNamespace* e = findNamespace(r, prefix, prefixLen);
    if (e == nullptr || e->nameLen == 0)
        return FALSE;
    pName->value = (const char*)r->mNsText.data + e->nameOff;
    pName->length = e->nameLen;
    return TRUE;
}

OSBOOL rtXmlRdIsPrefixDeclared(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (prefixLen == 3 && memcmp(prefix, "xml", 3) == 0)
        return TRUE;
    return findNamespace(r, prefix, prefixLen) != nullptr ? TRUE : FALSE;
}

void rtXmlRdPopNamespaces(RtXmlReader* pReader) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    while (r->mNamespaces.count > 0) {
        RtXmlReaderNamespace* e = nsAt(r, r->mNamespaces.count - 1);
        if (e->level <= r->mLevel)
            break;
        uint32_t h = hashPrefix(nsPrefix(e), e->prefixLen) & (r->mNsBucketCount - 1);
        r->mpNsBuckets[h] = e->bucketNext;
        if (e->prefixLen > sizeof(e->prefixBuf))
            rtxMemHeapFreePtr(r->mpCtxt, (void*)e->pPrefix);
        r->mNsText.count = e->nameOff;
        r->mNamespaces.count--;
    }
}

namespace {
/* The prefix (length 0: the default namespace) is declared by an entry of
 * mNamespaces from index first on. */
bool declaredOnTag(RtXmlReader* r, uint32_t first, const char* prefix, uint32_t prefixLen) {
    const RtXmlReaderNamespace* e = findNamespace(r, prefix, prefixLen);
    return e != nullptr && (uint32_t)(e - nsAt(r, 0)) >= first;
}

/* An attribute of the current start tag by its expanded name: its index,
 * and its namespace: 0 none, 1 the xml one, 2 + k the declaration k of
 * mNamespaces (two declarations may bind one name). Eight bytes, so that
 * the keys of a tag with very many attributes weigh less than the
 * attributes themselves. */
struct AttrKey {
    uint32_t attr;
    uint32_t ns;
};

const char* keyNamespace(RtXmlReader* r, uint32_t ns, uint32_t* pLen) {
    if (ns == 1) {
        *pLen = (uint32_t)sizeof(RTXML_XML_NS) - 1;
        return RTXML_XML_NS;
    }
    const RtXmlReaderNamespace* e = nsAt(r, ns - 2);
    *pLen = e->nameLen;
    return (const char*)r->mNsText.data + e->nameOff;
}

int compareBytes(const char* a, uint32_t an, const char* b, uint32_t bn) {
    int c = memcmp(a, b, an < bn ? an : bn);
    return c != 0 ? c : an == bn ? 0 : an < bn ? -1 : 1;
}

/* Orders keys by local name, then namespace name (none first). */
int compareKeys(RtXmlReader* r, const AttrKey& x, const AttrKey& y) {
    const RtXmlReaderAttr* a = attrAt(r, x.attr);
    const RtXmlReaderAttr* b = attrAt(r, y.attr);
    int c = compareBytes(tokenPtr(r, a->localNameOff), a->localNameLen,
                         tokenPtr(r, b->localNameOff), b->localNameLen);
    if (c != 0 || x.ns == y.ns)
        return c;
    if (x.ns == 0 || y.ns == 0)
        return x.ns == 0 ? -1 : 1;
    uint32_t xl = 0, yl = 0;
    const char* xn = keyNamespace(r, x.ns, &xl);
    const char* yn = keyNamespace(r, y.ns, &yl);
    return compareBytes(xn, xl, yn, yl);
}

/* Refuses (-203) a start tag with two attributes of one expanded name: the
 * same qualified name, or two prefixes bound to one namespace name before
 * one local name. Namespace declarations are not among them (a prefix
 * declared twice is refused as it is pushed). The attributes are sorted by
 * expanded name, so that a tag with many of them costs no more than their
 * count times its logarithm, and names are compared only up to their
 * lengths. Every prefix is declared by now. 0, -203 or -10 (recorded). */
int checkUniqueAttrs(RtXmlReader* r) {
    const uint32_t n = r->mAttrs.count;
    if (n < 2)
        return 0;
    AttrKey inPlace[16];
    AttrKey* keys = inPlace;
    if (n > sizeof(inPlace) / sizeof(inPlace[0])) {
        keys = (AttrKey*)rtxMemHeapAlloc(r->mpCtxt, n * (uint32_t)sizeof(AttrKey));
        if (keys == nullptr)
            return RD_FAIL(r, RTERR_NOMEM);
    }
    uint32_t m = 0;
    for (uint32_t i = 0; i < n; i++) {
        const RtXmlReaderAttr* a = attrAt(r, i);
        if (a->nsIndex == XMLRD_NS_XMLNS)
            continue;
        AttrKey& k = keys[m++];
        k.attr = i;
        k.ns = 0;
        if (a->prefixLen == 0)
            continue;
        const char* prefix = tokenPtr(r, a->prefixOff);
        if (a->prefixLen == 3 && memcmp(prefix, "xml", 3) == 0)
            k.ns = 1;
        else if (const RtXmlReaderNamespace* e = findNamespace(r, prefix, a->prefixLen))
            k.ns = 2 + (uint32_t)(e - nsAt(r, 0));
    }
    bool twice = false;
    if (m == 2) {
        twice = compareKeys(r, keys[0], keys[1]) == 0;
    } else if (m > 2) {
        std::sort(keys, keys + m,
                  [r](const AttrKey& x, const AttrKey& y) { return compareKeys(r, x, y) < 0; });
        for (uint32_t i = 1; i < m && !twice; i++)
            twice = compareKeys(r, keys[i - 1], keys[i]) == 0;
    }
    if (keys != inPlace)
        rtxMemHeapFreePtr(r->mpCtxt, keys);
    return twice ? RD_FAIL(r, XML_E_DUPLATTR) : 0;
}
} // namespace

int rtXmlRdProcessStartElement(RtXmlReader* pReader) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (r->mppResolvedURIs != r->mppNsURIs) {
        for (uint32_t i = 0; i < r->mNamespaces.count; i++) {
            RtXmlReaderNamespace* e = nsAt(r, i);
            if (e->pURI == nullptr)
                continue;
            int16_t idx = XMLRD_NS_UNKNOWN;
            const char* row = nullptr;
            for (int32_t n = 0; r->mppNsURIs != nullptr && n < r->mNsURICount && n < 32767; n++) {
                if (r->mppNsURIs[n] != nullptr && strcmp(r->mppNsURIs[n], e->pURI) == 0) {
                    idx = (int16_t)(n + 1);
                    row = r->mppNsURIs[n];
                    break;
                }
            }
            e->nsIndex = idx;
            if (row != nullptr)
                e->pURI = row;
        }
        r->mppResolvedURIs = r->mppNsURIs;
        r->mResolvedURICount = r->mNsURICount;
    }
    bool push = !r->mNsPushed;
    const uint32_t tagFirst = r->mNamespaces.count; /* the tag's own declarations follow */
    bool prefixed = false;
    for (uint32_t i = 0; i < r->mAttrs.count; i++) {
        RtXmlReaderAttr* a = attrAt(r, i);
        a->nsIndex = 0;
        const char* q = tokenPtr(r, a->qNameOff);
        const char* v = tokenPtr(r, a->valueOff);
        const char* declared = nullptr;
        uint32_t declaredLen = 0;
        if (a->prefixLen == 0 && equalsLit(q, a->qNameLen, "xmlns")) {
            declared = q;
        } else if (a->prefixLen == 5 && memcmp(q, "xmlns", 5) == 0) {
            declared = tokenPtr(r, a->localNameOff);
            declaredLen = a->localNameLen;
        } else {
            prefixed = prefixed || a->prefixLen != 0;
            continue;
        }
        a->nsIndex = XMLRD_NS_XMLNS;
        if (!push)
            continue;
        /* Two declarations of one prefix (or of the default namespace) on
         * one tag are two attributes of one name. */
        if (declaredOnTag(r, tagFirst, declared, declaredLen))
            return RD_FAIL(r, XML_E_DUPLATTR);
        int pushed = rtXmlRdPushNamespace(r, declared, declaredLen, v, a->valueLen);
        if (pushed < 0)
            return pushed;
    }
    if (push && prefixed) {
        /* An attribute's prefix must be declared (here or outside). */
        for (uint32_t i = 0; i < r->mAttrs.count; i++) {
            RtXmlReaderAttr* a = attrAt(r, i);
            if (a->prefixLen != 0 && a->nsIndex != XMLRD_NS_XMLNS &&
                !rtXmlRdIsPrefixDeclared(r, tokenPtr(r, a->prefixOff), a->prefixLen)) {
                rtxErrAddStrnParm(r->mpCtxt, tokenPtr(r, r->mLocalNameOff), (int)r->mLocalNameLen);
                rtxErrAddStrnParm(r->mpCtxt, tokenPtr(r, a->qNameOff), (int)a->qNameLen);
                return RD_FAIL(r, RTERR_INVATTR);
            }
        }
    }
    if (push) {
        int stat = checkUniqueAttrs(r);
        if (stat < 0)
            return stat;
    }
    r->mNsPushed = TRUE;
    r->mElemNsIndex = rtXmlRdGetNamespaceIndex(r, tokenPtr(r, r->mPrefixOff), r->mPrefixLen);
    return 0;
}

int rtXmlRdGetTagName(RtXmlReader* pReader, RtXmlStrFrag* pName, int16_t* pNsIndex) {
    ctxtOf(pReader);
    RTX_ASSERT(pName != 0);
    RtXmlReader* r = pReader;
    int stat = resolveIfNeeded(r);
    pName->value = tokenPtr(r, r->mLocalNameOff);
    pName->length = r->mLocalNameLen;
    /* Asked for after the reader has moved on from the tag (the token mark
     * now belongs to text): no name rather than bytes outside the buffer. */
    uint64_t base = r->mTokenMark < 0 ? 0 : (uint64_t)r->mTokenMark;
    if (r->mpBuf == nullptr || base + r->mLocalNameOff + r->mLocalNameLen > r->mBufLen) {
        pName->value = "";
        pName->length = 0;
    }
    if (pNsIndex != nullptr)
        *pNsIndex = stat < 0 ? XMLRD_NS_UNKNOWN : r->mElemNsIndex;
    return stat;
}

int rtXmlRdGetAttributeCount(RtXmlReader* pReader) {
    ctxtOf(pReader);
    if (XMLRD_KIND(pReader->mLastEvent.kind) != XMLRD_START_ELEMENT)
        return RD_FAIL(pReader, XML_E_INVMODE);
    return (int)pReader->mAttrs.count;
}

int rtXmlRdGetAttributeName(RtXmlReader* pReader, RtXmlAttrName* pName, int16_t* pNsIndex,
                            uint32_t idx) {
    RtxContext* pctxt = ctxtOf(pReader);
    RTX_ASSERT(pName != 0);
    RtXmlReader* r = pReader;
    if (XMLRD_KIND(r->mLastEvent.kind) != XMLRD_START_ELEMENT)
        return RD_FAIL(r, XML_E_INVMODE);
    if (idx >= r->mAttrs.count)
        return RD_FAIL(r, RTERR_INVPARAM);
    RtXmlReaderAttr* a = attrAt(r, idx);
    pName->qName.value = tokenPtr(r, a->qNameOff);
    pName->qName.length = a->qNameLen;
    pName->localName.value = tokenPtr(r, a->localNameOff);
    pName->localName.length = a->localNameLen;
    if (a->prefixLen != 0) {
        pName->prefix.value = tokenPtr(r, a->prefixOff);
        pName->prefix.length = a->prefixLen;
    } else {
        pName->prefix.value = nullptr;
        pName->prefix.length = 0;
    }
    int stat = resolveIfNeeded(r);
    if (stat < 0)
        return stat;
    if (pNsIndex != nullptr) {
        if (a->nsIndex == 0 && a->prefixLen != 0) {
            a->nsIndex = rtXmlRdGetNamespaceIndex(r, pName->prefix.value, a->prefixLen);
            if (a->nsIndex == XMLRD_NS_XSI) {
                const char* v = tokenPtr(r, a->valueOff);
                if (equalsLit(pName->localName.value, a->localNameLen, "schemaLocation"))
                    rtXmlSetSchemaLocationByStrFrag(pctxt, v, a->valueLen);
                else if (equalsLit(pName->localName.value, a->localNameLen,
                                   "noNamespaceSchemaLocation"))
                    rtXmlSetNoNSSchemaLocationByStrFrag(pctxt, v, a->valueLen);
            }
        }
        *pNsIndex = a->nsIndex;
    }
    return 0;
}

int rtXmlRdSelectAttribute(RtXmlReader* pReader, uint32_t idx) {
    ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (XMLRD_KIND(r->mLastEvent.kind) != XMLRD_START_ELEMENT || idx >= r->mAttrs.count)
        return -1;
    RtXmlReaderAttr* a = attrAt(r, idx);
    r->mDataMode = 1;
    r->mpData = tokenPtr(r, a->valueOff);
    r->mDataLen = a->valueLen;
    return 0;
}

const RtXmlReaderAttr* rtXmlRdGetAttribute(RtXmlReader* pReader, uint32_t idx) {
    ctxtOf(pReader);
    return (const RtXmlReaderAttr*)rtXmlRdStackGetByIndex(&pReader->mAttrs, idx);
}

int rtXmlRdGetXSITypeAttr(RtXmlReader* pReader, char** ppTypeName, int16_t* pNsIndex,
                          int32_t* pPrefixLen) {
    RtxContext* pctxt = ctxtOf(pReader);
    RtXmlReader* r = pReader;
    if (ppTypeName != nullptr)
        *ppTypeName = nullptr;
    if (pNsIndex != nullptr)
        *pNsIndex = XMLRD_NS_UNKNOWN;
    int stat = resolveIfNeeded(r);
    if (stat < 0)
        return stat;
    for (uint32_t i = 0; i < r->mAttrs.count; i++) {
        RtXmlReaderAttr* a = attrAt(r, i);
        if (a->nsIndex != 0 || a->prefixLen == 0)
            continue;
        const char* prefix = tokenPtr(r, a->prefixOff);
        const char* local = tokenPtr(r, a->localNameOff);
        const char* v = tokenPtr(r, a->valueOff);
        if (ppTypeName != nullptr && equalsLit(local, a->localNameLen, "type")) {
            a->nsIndex = rtXmlRdGetNamespaceIndex(r, prefix, a->prefixLen);
            if (a->nsIndex == XMLRD_NS_XSI) {
                uint32_t n = a->valueLen;
                while (n > 0 && (*v == ' ' || *v == '\r' || *v == '\n' || *v == '\t')) {
                    v++;
                    n--;
                }
                while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == '\r' || v[n - 1] == '\n' ||
                                 v[n - 1] == '\t'))
                    n--;
                const char* colon = (const char*)memchr(v, ':', n);
                uint32_t localStart = 0;
                int16_t idx;
                if (colon == nullptr) {
                    idx = rtXmlRdGetNamespaceIndex(r, "", 0);
                } else {
                    uint32_t c = (uint32_t)(colon - v);
                    idx = rtXmlRdGetNamespaceIndex(r, v, c);
                    localStart = c + 1;
                }
                if (pNsIndex != nullptr)
                    *pNsIndex = idx;
                char* copy;
                if (pPrefixLen != nullptr) {
                    *pPrefixLen = (int32_t)localStart;
                    copy = rtxUTF8Strndup(pctxt, v, (int)n);
                } else {
                    copy = rtxUTF8Strndup(pctxt, v + localStart, (int)(n - localStart));
                }
                if (copy == nullptr)
                    return RTERR_NOMEM;
                *ppTypeName = copy;
            }
            continue;
        }
        bool sl = equalsLit(local, a->localNameLen, "schemaLocation");
        bool nnsl = !sl && equalsLit(local, a->localNameLen, "noNamespaceSchemaLocation");
        if (sl || nnsl) {
            a->nsIndex = rtXmlRdGetNamespaceIndex(r, prefix, a->prefixLen);
            if (a->nsIndex == XMLRD_NS_XSI) {
                int stat = sl ? rtXmlSetSchemaLocationByStrFrag(pctxt, v, a->valueLen)
                              : rtXmlSetNoNSSchemaLocationByStrFrag(pctxt, v, a->valueLen);
                if (stat < 0)
                    return stat;
            }
        }
    }
    return 0;
}

/* ======================================================================== */
/* Character data and value chunks                                          */
/* ======================================================================== */

int rtXmlRdSetWhiteSpaceMode(RtXmlReader* pReader, int mode) {
    ctxtOf(pReader);
    int prev = pReader->mWhiteSpaceMode;
    pReader->mWhiteSpaceMode = pReader->mListMode ? XMLRD_WS_COLLAPSE : mode;
    return prev;
}

int rtXmlRdGetDataMode(RtXmlReader* pReader) {
    ctxtOf(pReader);
    int mode = pReader->mDataMode == 1 ? 1 : 2;
    pReader->mDataMode = 0;
    return mode;
}

namespace {

/* A reference inside an attribute value at v[i] == '&': decodes it into
 * mCharBuf + 1. Returns its decoded length and sets *pEnd past the ";", or
 * fails with -204. */
int attrReference(RtXmlReader* r, const char* v, uint32_t len, uint32_t i, uint32_t* pEnd) {
    const void* semi = memchr(v + i, ';', len - i);
    if (semi == nullptr)
        return badReference(r, v + i, len - i, __LINE__);
    uint32_t n = (uint32_t)((const char*)semi - (v + i));
    int dl = n > kMaxRefLen ? -1 : transformEscapeChar(v + i, n, r->mCharBuf + 1);
    if (dl < 0)
        return badReference(r, v + i, n, __LINE__);
    *pEnd = i + n + 1;
    return dl;
}

/* Ends a list item or the value: the reader's current data moves on. */
void listMoveTo(RtXmlReader* r, RtXmlRdDataCtxt* dc, uint32_t pos) {
    if (!r->mListMode)
        return;
    r->mpData = dc->pAttrValue + pos;
    r->mDataLen = dc->attrValueLen - pos;
    if (r->mDataLen == 0)
        r->mListMode = FALSE;
}

inline int handOut(RtXmlRdDataCtxt* dc, const char* p, uint32_t n, bool last) {
    dc->pChunk = p;
    dc->chunkLen = n;
    if (last)
        dc->lastChunk = TRUE;
    return n > 0 ? 1 : 0;
}

int rtXmlRdProcessAttrValue(RtXmlReader* r, RtXmlRdDataCtxt* dc) {
    if (dc->pendingSpace) {
        dc->pendingSpace = FALSE;
        r->mCharBuf[0] = ' ';
        return handOut(dc, r->mCharBuf, 1, false);
    }
    const char* v = dc->pAttrValue;
    const uint32_t len = dc->attrValueLen;
    uint32_t pos = dc->attrValuePos;
    if (r->mRawMode) {
        dc->attrValuePos = len;
        listMoveTo(r, dc, len);
        return handOut(dc, v + pos, len - pos, true);
    }
    const bool collapse = r->mWhiteSpaceMode == XMLRD_WS_COLLAPSE || r->mListMode;
    const bool replace = r->mWhiteSpaceMode == XMLRD_WS_REPLACE;
    /* Is the byte at i white space, or a reference to one? Sets *pNext. */
    auto wsAt = [&](uint32_t i, uint32_t* pNext, int* pErr) -> bool {
        *pErr = 0;
        if (isXmlWs((uint8_t)v[i])) {
            *pNext = i + 1;
            return true;
        }
        if (v[i] == '&') {
            uint32_t end = 0;
            int dl = attrReference(r, v, len, i, &end);
            if (dl < 0) {
                *pErr = dl;
                return false;
            }
            if (dl == 1 && isXmlWs((uint8_t)r->mCharBuf[1])) {
                *pNext = end;
                return true;
            }
        }
        return false;
    };
    int err = 0;
    if (collapse && pos == 0) {
        /* Leading white space of the value (or of a list item). Further in,
         * a run of white space is met in the loop below, also when it comes
         * right after a reference's chunk. */
        uint32_t nx;
        while (pos < len && wsAt(pos, &nx, &err))
            pos = nx;
        if (err < 0)
            return err;
        if (pos == len) {
            dc->attrValuePos = len;
            listMoveTo(r, dc, len);
            return handOut(dc, v + len, 0, true);
        }
    }
    const uint32_t start = pos;
    for (uint32_t i = pos; i < len; i++) {
        uint8_t c = (uint8_t)v[i];
        if (c == '&') {
            uint32_t end = 0;
            int dl = attrReference(r, v, len, i, &end);
            if (dl < 0)
                return dl;
            bool singleWs = dl == 1 && isXmlWs((uint8_t)r->mCharBuf[1]);
            if (i > start && (!collapse || !singleWs)) {
                dc->attrValuePos = i;
                return handOut(dc, v + start, i - start, false);
            }
            if (!collapse || !singleWs) {
                if (replace && singleWs)
                    r->mCharBuf[1] = ' ';
                dc->attrValuePos = end;
                return handOut(dc, r->mCharBuf + 1, (uint32_t)dl, false);
            }
            /* collapse: a white-space reference, handled below */
        } else if (!isXmlWs(c) || (c == ' ' && !collapse)) {
            continue;
        }
        if (!collapse) {
            /* tab, LF, CR, VT or FF: a space of its own */
            if (i > start) {
                dc->attrValuePos = i;
                return handOut(dc, v + start, i - start, false);
            }
            dc->attrValuePos = (c == '\r' && i + 1 < len && v[i + 1] == '\n') ? i + 2 : i + 1;
            r->mCharBuf[0] = ' ';
            return handOut(dc, r->mCharBuf, 1, false);
        }
        /* collapse: the run of white space ends the chunk */
        uint32_t j = i, nx;
        while (j < len && wsAt(j, &nx, &err))
            j = nx;
        if (err < 0)
            return err;
        dc->attrValuePos = j;
        if (j == len) {
            listMoveTo(r, dc, len);
            return handOut(dc, v + start, i - start, true);
        }
        if (r->mListMode) {
            listMoveTo(r, dc, j);
            return handOut(dc, v + start, i - start, true);
        }
        if (i == start) {
            /* The run follows a reference's chunk: its one space goes out
             * at once (an empty chunk would end the value). */
            r->mCharBuf[0] = ' ';
            return handOut(dc, r->mCharBuf, 1, false);
        }
        dc->pendingSpace = TRUE;
        return handOut(dc, v + start, i - start, false);
    }
    dc->attrValuePos = len;
    listMoveTo(r, dc, len);
    return handOut(dc, v + start, len - start, true);
}

/* Runs main steps to the next chunk of element content, passing over
 * comments, processing instructions and empty chunks that do not end the
 * content. Returns the event code or a failure. */
int nextContentEvent(RtXmlReader* r) {
    for (;;) {
        int stat = nextStep(r);
        if (stat == XMLRD_COMMENT || stat == XMLRD_PI)
            continue;
        if (stat == XMLRD_CHARACTERS && r->mDataLen == 0 && !r->mLastChunk)
            continue;
        return stat;
    }
}

int takeChunk(RtXmlReader* r, RtXmlRdDataCtxt* dc) {
    dc->pChunk = r->mpData;
    dc->chunkLen = r->mDataLen;
    dc->lastChunk = r->mLastChunk;
    if (r->mCData)
        dc->cdata = TRUE;
    return (int)r->mDataLen;
}

} // namespace

int rtXmlRdFirstData(RtXmlReader* pReader, RtXmlRdDataCtxt* pDataCtxt) {
    ctxtOf(pReader);
    RTX_ASSERT(pDataCtxt != 0);
    RtXmlReader* r = pReader;
    RtXmlRdDataCtxt* dc = pDataCtxt;
    if (r->mDataMode == 1) {
        dc->mode = 1;
        dc->chunkCount = 0;
        dc->lastChunk = dc->cdata = FALSE;
        dc->pAttrValue = r->mpData;
        dc->attrValueLen = r->mDataLen;
        dc->attrValuePos = 0;
        dc->pendingSpace = FALSE;
        dc->pChunk = nullptr;
        dc->chunkLen = 0;
        int stat = rtXmlRdProcessAttrValue(r, dc);
        if (stat <= 0) {
            r->mDataMode = 0;
            return stat;
        }
        return (int)dc->chunkLen;
    }
    uint32_t kind = XMLRD_KIND(r->mLastEvent.kind);
    if (kind == XMLRD_START_ELEMENT || kind == XMLRD_END_ELEMENT) {
        dc->mode = 2;
        dc->chunkCount = 0;
        dc->lastChunk = dc->cdata = FALSE;
        dc->level = r->mLevel;
        dc->pChunk = nullptr;
        dc->chunkLen = 0;
        r->mCharsNotExpected = FALSE;
        /* No chunk of this value has been handed out: an end tag that
         * follows at once gives the empty last chunk first and leaves the
         * element's end as a pending task, so a rewind to a mark before the
         * content still finds the element open. */
        r->mLastChunk = FALSE;
        int stat = nextContentEvent(r);
        if (stat < 0)
            return stat;
        if (stat == XMLRD_CHARACTERS)
            return takeChunk(r, dc);
        dc->mode = 0;
        if (stat == XMLRD_END_DOCUMENT)
            return RD_FAIL(r, XML_E_UNEXPEOF);
        return 0;
    }
    if (r->mListMode && r->mLastEvent.kind == XMLRD_CHARACTERS) {
        dc->mode = 2;
        dc->chunkCount = 0;
        dc->level = r->mLevel;
        dc->cdata = r->mCData;
        return takeChunk(r, dc);
    }
    return RD_FAIL(r, XML_E_INVMODE);
}

int rtXmlRdNextData(RtXmlReader* pReader, RtXmlRdDataCtxt* pDataCtxt) {
    ctxtOf(pReader);
    RTX_ASSERT(pDataCtxt != 0);
    RtXmlReader* r = pReader;
    RtXmlRdDataCtxt* dc = pDataCtxt;
    if (dc->mode == 1) {
        if (dc->lastChunk) {
            dc->mode = 0;
            if (!r->mListMode)
                r->mDataMode = 0;
            return 0;
        }
        dc->chunkCount++;
        int stat = rtXmlRdProcessAttrValue(r, dc);
        if (stat <= 0) {
            if (!r->mListMode)
                r->mDataMode = 0;
            return stat;
        }
        return (int)dc->chunkLen;
    }
    if (dc->mode == 2) {
        if (r->mLastChunk) {
            dc->mode = 0;
            return 0;
        }
        int stat = nextContentEvent(r);
        if (stat == XMLRD_CHARACTERS) {
            dc->chunkCount++;
            return takeChunk(r, dc);
        }
        dc->mode = 0;
        if (stat < 0)
            return stat;
        if (stat == XMLRD_START_ELEMENT) {
            dc->pChunk = nullptr;
            dc->chunkLen = 0;
            return 0;
        }
        if (stat == XMLRD_END_DOCUMENT)
            return RD_FAIL(r, XML_E_UNEXPEOF);
        return 0;
    }
    return RD_FAIL(r, XML_E_INVMODE);
}
