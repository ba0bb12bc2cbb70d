/* rtXmlPull.h - the pull reader: a table-driven tokenizer that turns the
 * UTF-8 text of one document into a sequence of events (start and end of
 * the document, start and end tags, chunks of character data, comments and
 * processing instructions) that the pull-parser interface takes one at a
 * time.
 *
 * The reader reads the context buffer (no stream attached, or
 * RTXCTXT_BUFFER_MODE set) or the context's input stream; from a stream it
 * keeps only the token in progress in a pre-read buffer of its own. It
 * builds no tree and copies no text: names, attribute values and character
 * data are handed out as fragments of its buffer, valid until it reads on.
 * Everything it records about the token in progress is an offset from the
 * token mark, so that the buffer may grow or shift while a token is open.
 *
 * Each XML context has at most one reader (RtXmlCtxtAppInfo.pXmlReader). It
 * lives in the context heap, with its stacks, its pre-read buffer and its
 * copies of names, and goes with the heap.
 *
 * Failures are recorded in the context's error list (module "rtXmlPull")
 * and kept in mLastError; a reader that has failed while tokenizing keeps
 * returning that status until it is reset. Unsound input (bytes that are not
 * UTF-8, a NUL byte, character references to values that are not XML
 * characters, over-long references) fails the read; long tags, many
 * attributes, deep nesting and many namespace declarations cost linear time
 * and memory. */
#ifndef RTXMLPULL_H
#define RTXMLPULL_H
#include "rtXmlCommonDefs.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "rtxContext.h"

#include <string.h>

/* ---- events ---- */

/* Event codes: single bits, so that callers can ask for several at once. */
#define XMLRD_START_DOCUMENT 1  /* the XML declaration; level 0 */
#define XMLRD_START_ELEMENT  2  /* a start tag; the element's level */
#define XMLRD_CHARACTERS     4  /* a chunk of character data or CDATA */
#define XMLRD_END_ELEMENT    8  /* the end of an element; its level */
#define XMLRD_END_DOCUMENT   16 /* the end of the input */
#define XMLRD_COMMENT        32 /* a comment; level 0 */
#define XMLRD_PI             64 /* processing instruction or DOCTYPE; level 0 */
/* Bit 31 of an event's kind: the event has been consumed. */
#define XMLRD_CONSUMED 0x80000000u
/* Event kind without the consumed bit. */
#define XMLRD_KIND(k) ((k) & ~XMLRD_CONSUMED)

/* Namespace indexes (int16) of element and attribute names. n >= 1 is row
 * n of the application's namespace URI table. */
#define XMLRD_NS_NONE       0  /* no namespace */
#define XMLRD_NS_UNKNOWN    -1 /* undeclared prefix, or a name not in the table */
#define XMLRD_NS_UNRESOLVED -2 /* not yet resolved (mElemNsIndex only) */
#define XMLRD_NS_XSI        -3 /* the XML Schema instance namespace */
#define XMLRD_NS_XMLNS      -4 /* a namespace declaration attribute */
#define XMLRD_NS_XML        -5 /* the prefix xml */
#define XMLRD_NS_SOAPENV    -6 /* SOAP 1.1 or SOAP 1.2 envelope */

/* White-space modes, as the whiteSpace facet. */
#define XMLRD_WS_PRESERVE 0
#define XMLRD_WS_REPLACE  1
#define XMLRD_WS_COLLAPSE 2

/* Size of the delayed-task ring. */
#define MAX_DELAYED_TASK_SIZE 10

/* Delayed tasks. */
#define XMLRD_TASK_CLEAR_ATTRS 1
#define XMLRD_TASK_END_ELEMENT 2

/* Result of a token processor: the input ended inside the token. */
#define XMLRD_TOKEN_EOF 16

/* The last event: its code (with XMLRD_CONSUMED) and its level. */
typedef struct RtXmlReaderEvent {
    uint32_t kind;
    int32_t level;
} RtXmlReaderEvent;

/* A text fragment: bytes that are not NUL-terminated. */
typedef struct RtXmlStrFrag {
    const char* value;
    uint32_t length;
} RtXmlStrFrag;

/* Name parts of an attribute; prefix value null and length 0 when none. */
typedef struct RtXmlAttrName {
    RtXmlStrFrag qName;
    RtXmlStrFrag localName;
    RtXmlStrFrag prefix;
} RtXmlAttrName;

/* Local name and namespace index of an element. */
typedef struct RtXmlElemName {
    RtXmlStrFrag localName;
    int16_t nsIndex;
} RtXmlElemName;

/* A growable array of fixed-size units in the context heap. It grows by
 * doubling, so n pushes cost linear time. */
typedef struct RtXmlReaderStack {
    void* data;        /* the units; null until the first push */
    uint32_t capacity; /* units allocated */
    uint32_t unitSize; /* bytes per unit, 1 to 8191 */
    uint32_t count;    /* units in use */
    OSBOOL canGrow;    /* always TRUE */
    /* The units lie inside a larger block (the reader's own), not in a heap
     * block of their own: growing copies them out instead of resizing. */
    OSBOOL inlineData;
} RtXmlReaderStack;

/* One attribute of the current start tag; offsets count from the token mark
 * (the first byte of the element name). */
typedef struct RtXmlReaderAttr {
    uint32_t qNameOff, qNameLen;
    uint32_t localNameOff, localNameLen;
    uint32_t prefixOff, prefixLen; /* length 0 = none (offset then 0) */
    uint32_t valueOff, valueLen;   /* raw value between the quotes */
    int16_t nsIndex;               /* 0 = not resolved or none; -4 = xmlns */
} RtXmlReaderAttr;

/* One namespace declaration in scope. */
typedef struct RtXmlReaderNamespace {
    const char* pPrefix; /* prefixBuf, or a heap copy when longer than 8 */
    uint32_t prefixLen;  /* 0 = the default namespace */
    char prefixBuf[8];
    int16_t nsIndex;  /* index the declaration resolved to */
    int32_t level;    /* level of the declaring element */
    const char* pURI; /* the URI table row that matched, or null */
    /* The namespace name as XML reads it, on the reader's mNsText: two
     * prefixes of one name make two attributes of one expanded name. */
    uint32_t nameOff, nameLen;
    /* Private: the next older declaration in the same hash bucket, or -1;
     * lookups of a prefix stay constant-time however many are in scope. */
    int32_t bucketNext;
} RtXmlReaderNamespace;

/* A saved reader position. */
typedef struct RtXmlReaderMark {
    uint32_t pos; /* mPos at saving; all ones = none (attribute selected) */
    RtXmlReaderEvent event;
    const char* pData; /* mpData at saving (rebased when the buffer moves) */
    uint32_t dataLen;
    uint8_t listMode;
    uint8_t lastChunk;
    /* Private: where pData lies: 0 elsewhere, 1 in the buffer (dataOff is
     * then its index), 2 in mCharBuf (dataOff its index there). */
    uint8_t dataWhere;
    uint32_t dataOff;
    /* Private: the element state at saving. A value read that fails may
     * have gone on to the element's end tag or a child's start tag; the
     * rewind takes the level, the open names and the pending tasks back. */
    int32_t level, tagLevel, consumedLevel;
    uint32_t qNameCount, qNameTextCount;
    int16_t elemNsIndex;
    OSBOOL nsPushed, emptyElement, charsNotExpected;
    uint8_t delayedTasks[MAX_DELAYED_TASK_SIZE];
    uint32_t delayedTaskCount, delayedTaskHead;
    /* Private: the tokenizer at saving. A read that fails inside text
     * leaves it in the middle of the text (in the white-space mode of that
     * read); the text read again after the rewind starts afresh. */
    int32_t mainState, tokenStates[8];
    int32_t valueWs;
    uint32_t rsqbRun, rsqbEnd;
    OSBOOL cdata;
} RtXmlReaderMark;

/* The data cursor through which a decoder fetches the chunks of a value. */
typedef struct RtXmlRdDataCtxt {
    int32_t level;      /* mLevel when element content is started */
    int32_t mode;       /* 1 attribute value, 2 element content, 0 finished */
    int32_t chunkCount; /* chunks fetched after the first */
    OSBOOL lastChunk;   /* the current chunk is the value's last */
    OSBOOL cdata;       /* some chunk came from a CDATA section */
    const char* pChunk; /* the current chunk */
    uint32_t chunkLen;
    const char* pAttrValue; /* the attribute value being cut */
    uint32_t attrValueLen;
    uint32_t attrValuePos; /* first byte not yet handed out */
    OSBOOL pendingSpace;   /* one space owed before the next chunk */
} RtXmlRdDataCtxt;

/* The pull reader of one context. */
typedef struct RtXmlReader {
    RtxContext* mpCtxt;
    OSBOOL mRawMode;          /* character data delivered raw */
    OSBOOL mCharsNotExpected; /* non-blank character data is an error */
    uint8_t mMixedContent;
    OSBOOL mListMode; /* value read as a white-space separated list */
    uint8_t mSavedListMode;
    int32_t mWhiteSpaceMode;    /* XMLRD_WS_ mode in force */
    int32_t mReqWhiteSpaceMode; /* mode requested for the next text value */
    RtXmlReaderEvent mLastEvent;
    uint32_t mQNameOff, mQNameLen;         /* current start tag, from the mark */
    uint32_t mLocalNameOff, mLocalNameLen; /* current start or end tag */
    uint32_t mPrefixOff, mPrefixLen;       /* length 0 = no prefix */
    OSBOOL mAttrsToDecode;
    OSBOOL mEmptyElement;         /* the current start tag is <x/> */
    RtXmlReaderStack mAttrs;      /* RtXmlReaderAttr of the current start tag */
    const char* mpData;           /* current data: chunk or attribute value */
    uint32_t mDataLen;            /* its length */
    OSBOOL mLastChunk;            /* the chunk is the last before an end tag */
    OSBOOL mCData;                /* the data comes from a CDATA section */
    int32_t mLevel;               /* open elements */
    int32_t mConsumedLevel;       /* level of the last consumed event */
    int32_t mLastError;           /* last failure recorded; 0 = none */
    int16_t mElemNsIndex;         /* current element's namespace; -2 = unresolved */
    int32_t mMainState;           /* token choice state; < 0 = token kind */
    int32_t mTokenStates[8];      /* decl, comment, stag, dtd, chars, pi, etag, cdata */
    char mCharBuf[10];            /* [0] space or LF, [1..9] decoded reference */
    int32_t mDataMode;            /* 1 = attribute value selected */
    RtXmlReaderStack mQNames;     /* RtXmlStrFrag: names of the open elements */
    RtXmlReaderStack mNamespaces; /* RtXmlReaderNamespace in scope */
    const char* const* mppNsURIs; /* the application's namespace URI table */
    int32_t mNsURICount;
    const char* const* mppResolvedURIs; /* table of the last resolution */
    int32_t mResolvedURICount;
    uint8_t mDelayedTasks[MAX_DELAYED_TASK_SIZE];
    uint32_t mDelayedTaskCount;
    uint32_t mDelayedTaskHead;
    const char* mpBuf;       /* context buffer, or the pre-read buffer */
    uint32_t mPos;           /* index of the current byte */
    uint32_t mBufSize;       /* capacity */
    uint32_t mBufLen;        /* valid bytes */
    int32_t mTokenMark;      /* first byte of the current token; -1 none */
    uint32_t mLastReadCount; /* bytes of the last stream read still held */
    uint32_t mLastReadStart; /* buffer index of the last read's bytes */
    OSBOOL mUseStreamMark;   /* keep the stream's mark in step */
    RtXmlReaderStack mMarks; /* RtXmlReaderMark */

    /* ---- private to the reader ---- */
    uint32_t mScanEnd;      /* bytes checked (UTF-8, no NUL) from the start */
    int32_t mFailed;        /* sticky tokenizer failure, 0 = none */
    OSBOOL mStreamInput;    /* reading the stream, not the context buffer */
    OSBOOL mNsPushed;       /* the current start tag's declarations are in scope */
    int32_t mTagLevel;      /* level of the current start tag */
    int32_t mAttrStart[2];  /* attribute name in progress: qname, local start */
    uint32_t mAttrValStart; /* attribute value in progress: start offset */
    OSBOOL mAttrValSuspect; /* it holds a "<" or "&": checked at its end */
    uint32_t mEndNameEnd;   /* end tag: name end offset; 0 = not yet */
    uint32_t mCharTextLen;  /* character data: text length before '<' */
    uint32_t mRefStart;     /* character data: offset of the '&' */
    int32_t mLineEnd;       /* character data: after a carriage return */
    /* Collapse and list mode: where the value in progress stands between
     * its pieces (text runs, CDATA sections, references around comments
     * and processing instructions) at the end of its last piece: nothing
     * yet, in a word, or blanks after a word, so that blanks between two
     * pieces separate them as within one piece. */
    int32_t mValueWs;
    /* Character data: the "]" of text that end at index mRsqbEnd (none:
     * 0xFFFFFFFF); 2 or more make "]]>" of a ">" there, which text may not
     * hold. */
    uint32_t mRsqbRun, mRsqbEnd;
    uint32_t mLead;          /* before the first markup: byte-order mark bytes; 4 a blank */
    OSBOOL mXmlDecl;         /* the token is the XML declaration (checked at its end) */
    OSBOOL mDtdClosed;       /* no document type declaration may come: one came, or the
                              * document element began */
    char mDtdWord[9];        /* document type: the keyword or target in progress */
    uint8_t mDtdWordLen;     /* its letters (counted on past the nine kept) */
    char mDtdQuote;          /* document type: the quote of the literal in progress */
    OSBOOL mAsciiOnly;       /* declared US-ASCII: a byte of 0x80 or above is refused */
    OSBOOL mCDataAllowed;    /* CDATA sections pass where text is not expected */
    OSBOOL mEndQuiet;        /* the end of the input is expected: no error entry for it */
    OSBOOL mEndCut;          /* the input ended inside markup (not text) */
    int32_t* mpNsBuckets;    /* hash heads into mNamespaces, or null */
    uint32_t mNsBucketCount; /* a power of two */
    /* Stream input: the bytes of the names on mQNames, end to end, so that
     * opening and closing an element costs no heap call. */
    RtXmlReaderStack mQNameText;
    /* The namespace names of mNamespaces, end to end in the same order. */
    RtXmlReaderStack mNsText;
    /* Mark pushes that found no memory and are not yet reset: they stand
     * on top of mMarks, so a rewind has nothing to return to and a reset
     * drops one of them first. */
    uint32_t mLostMarks;
    /* The first pre-read buffer of stream input, inside the reader's own
     * block (kept when the buffer grows out of it), or null. */
    char* mpInlineBuf;
    /* Pull-parser interface: nodes of the context's element path
     * (elemNameStack) taken off it, kept for the next elements. */
    RtxDListNode* mpSpareNameNodes;
} RtXmlReader;

/* ---- creation and reset ---- */

/* Creates the reader of the context (zero-filled, from the context heap) and
 * reads the document's first event. Returns null when the heap cannot
 * supply the record (the caller records that). */
RtXmlReader* rtXmlRdCreateXmlReader(RtxContext* pctxt);

/* Prepares the reader for the next document of the same context and reads
 * that document's first event. Clears a sticky failure. */
void rtXmlRdResetXmlReader(RtXmlReader* pReader);

/* ---- events and stepping ---- */

/* The main step: returns the new event's code, or a failure status, which
 * is recorded (-201 where no token can begin, -206 when the input ends
 * inside a declaration, comment, processing instruction or DTD). */
int rtXmlRdNext(RtXmlReader* pReader);

/* Leaves the reader failed with stat (negative), as a failure of its own
 * would: every later step returns it. For a user of the reader that cannot
 * go on, such as one without memory for its copy of the reader's state.
 * Returns stat. */
int rtXmlRdFail(RtXmlReader* pReader, int stat);

/* Runs main steps until an event whose code has a bit in mask; -206 when the
 * document ends first. Start tags below maxLevel (when >= 0) are skipped
 * whole. With mask not containing 4, non-blank text fails with -201. */
int rtXmlRdNextEvent(RtXmlReader* pReader, int mask, /* event codes wanted */
                     int maxLevel,                   /* < 0 = any level */
                     RtXmlReaderEvent* pEvent);      /* OUT: the last event, or null */

/* Reads on to the EndElement of the unconsumed start tag that is the last
 * event; 0 at once for any other event. 0, -206 or a failure. */
int rtXmlRdSkipCurrentLevel(RtXmlReader* pReader);

/* Reads the rest of the document after the document element: white space,
 * comments and processing instructions may follow it, nothing else (no
 * element, text, CDATA section, document type or XML declaration). 0 at
 * the end of the input (the read errors that the end itself recorded are
 * taken back), or -201 recorded. */
int rtXmlRdReadToEnd(RtXmlReader* pReader);

/* Whether one of the 8 bytes of x is below lowest (at most 128) or is c1
 * or c2: the test for a zero byte, (v - 0x01..01) & ~v & 0x80..80, and its
 * form for bytes below a bound tell whether one is there. */
static inline bool rtXmlRdWordHasByteBelowOr(uint64_t x, uint8_t lowest, char c1, char c2) {
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const uint64_t y1 = x ^ (ones * (uint8_t)c1), y2 = x ^ (ones * (uint8_t)c2);
    return (((x - ones * lowest) & ~x) | ((y1 - ones) & ~y1) | ((y2 - ones) & ~y2)) & highs;
}

/* Whether one of the n bytes at text is below lowest (unsigned, at most
 * 128) or is c1 or c2: values are checked whole, sixteen bytes at a time,
 * the last block overlapping the one before; shorter values by words. */
static inline bool rtXmlRdHasByteBelowOr(const char* text, size_t n, uint8_t lowest, char c1,
                                         char c2) {
#if defined(__SSE2__)
    if (n >= 16) {
        /* lowest - v saturates to 0 unless v is below lowest */
        const __m128i low = _mm_set1_epi8((char)lowest);
        const __m128i zero = _mm_setzero_si128();
        const __m128i v1 = _mm_set1_epi8(c1), v2 = _mm_set1_epi8(c2);
        for (size_t i = 0;; i += 16) {
            if (i + 16 > n)
                i = n - 16;
            __m128i v = _mm_loadu_si128((const __m128i*)(text + i));
            __m128i notBelow = _mm_cmpeq_epi8(_mm_subs_epu8(low, v), zero);
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, v1), _mm_cmpeq_epi8(v, v2));
            if ((_mm_movemask_epi8(hit) | (~_mm_movemask_epi8(notBelow) & 0xFFFF)) != 0)
                return true;
            if (i + 16 == n)
                return false;
        }
    }
#endif
    if (n >= 8) {
        uint64_t w;
        for (size_t i = 0;; i += 8) {
            if (i + 8 > n)
                i = n - 8;
            memcpy(&w, text + i, 8);
            if (rtXmlRdWordHasByteBelowOr(w, lowest, c1, c2))
                return true;
            if (i + 8 == n)
                return false;
        }
    }
    const uint8_t* p = (const uint8_t*)text;
    for (size_t i = 0; i < n; i++) {
        if (p[i] < lowest || p[i] == (uint8_t)c1 || p[i] == (uint8_t)c2)
            return true;
    }
    return false;
}

/* Next start tag (2) / end tag (8), -206 at the end, or a failure. */
int rtXmlRdNextTag(RtXmlReader* pReader);
int rtXmlRdNextEndTag(RtXmlReader* pReader);

/* The last event; sets mAttrsToDecode. */
RtXmlReaderEvent rtXmlRdGetLastEvent(RtXmlReader* pReader);

/* Sets the consumed bit and mConsumedLevel = mLevel; returns the code
 * before the change. */
uint32_t rtXmlRdMarkLastEventDone(RtXmlReader* pReader);

/* Clears the consumed bit; for a start tag mConsumedLevel = mLevel - 1.
 * Returns the event code. */
uint32_t rtXmlRdMarkLastEventActive(RtXmlReader* pReader);

/* mLevel. */
int32_t rtXmlRdGetCurrentLevel(RtXmlReader* pReader);

/* Whether the last event is a start tag directly followed by "</". */
OSBOOL rtXmlRdIsEmpty(RtXmlReader* pReader);

/* Saved positions: push, return to the newest (kept), drop the newest. The
 * return also restores the element state of the saving (level, open names,
 * pending tasks), so a value read that failed at the element's end tag can
 * be tried again. A push without memory records -10 and leaves the reader
 * failed with it; that mark counts as pushed, with nothing to return to. */
void rtXmlRdMarkPos(RtXmlReader* pReader);
void rtXmlRdRewindToMarkedPos(RtXmlReader* pReader);
void rtXmlRdResetMarkedPos(RtXmlReader* pReader);

/* Delayed tasks (internal): queue one; run the queued ones, returning 0 or
 * the event code set by an end-element task. */
void rtXmlRdAddDelayedTask(RtXmlReader* pReader, uint8_t task);
int rtXmlRdProcessDelayedTasks(RtXmlReader* pReader);

/* ---- names, attributes and namespaces ---- */

/* Local name of the current tag and the current element's namespace index
 * (resolved first when needed). Returns 0, or -10 (recorded) when the
 * tag's namespace declarations find no memory: the index is then unknown
 * and the reader stays failed. */
int rtXmlRdGetTagName(RtXmlReader* pReader, RtXmlStrFrag* pName, /* OUT */
                      int16_t* pNsIndex);                        /* OUT, or null */

/* Number of attributes of the current start tag, or -205 (recorded). */
int rtXmlRdGetAttributeCount(RtXmlReader* pReader);

/* Name parts and namespace index of attribute idx. 0, -205, -20 or -10
 * (as rtXmlRdGetTagName). */
int rtXmlRdGetAttributeName(RtXmlReader* pReader, RtXmlAttrName* pName, /* OUT */
                            int16_t* pNsIndex,                          /* OUT, or null */
                            uint32_t idx);

/* Makes attribute idx's raw value the current data; 0, or -1 (nothing
 * recorded) when there is no such attribute. */
int rtXmlRdSelectAttribute(RtXmlReader* pReader, uint32_t idx);

/* The attribute record at idx, or null. */
const RtXmlReaderAttr* rtXmlRdGetAttribute(RtXmlReader* pReader, uint32_t idx);

/* Handles the xsi attributes of the current start tag: the schema
 * locations go to the context; the type name (heap copy) and its namespace
 * index when asked for. 0, -10 or a setter's failure. */
int rtXmlRdGetXSITypeAttr(RtXmlReader* pReader, char** ppTypeName, /* OUT, or null */
                          int16_t* pNsIndex,                       /* OUT, or null */
                          int32_t* pPrefixLen);                    /* OUT, or null */

/* Resolves the current start tag: declarations into scope, indexes. */
int rtXmlRdProcessStartElement(RtXmlReader* pReader);

/* Index of a prefix in the current scope (-5 for "xml", 0 for an
 * undeclared empty prefix, -1 for another undeclared one). */
int16_t rtXmlRdGetNamespaceIndex(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen);

/* The namespace name a prefix (prefixLen 0: the default namespace) is
 * bound to in the current scope, as XML reads it (references resolved,
 * line ends as blanks): TRUE with the name in *pName, a fragment of the
 * reader valid until the scope changes; FALSE when the prefix is bound to
 * no namespace (undeclared, or a default undeclared by an empty value).
 * "xml" is bound to its own name. */
OSBOOL rtXmlRdGetNamespaceName(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen,
                               RtXmlStrFrag* pName); /* OUT */

/* TRUE when a declaration of the prefix is in scope (the declarations of
 * the start tags processed so far; "xml" always is), whatever its URI. */
OSBOOL rtXmlRdIsPrefixDeclared(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen);

/* Takes one declaration into scope; 0 or -10. */
int rtXmlRdPushNamespace(RtXmlReader* pReader, const char* prefix, uint32_t prefixLen,
                         const char* uri, uint32_t uriLen);

/* Drops the declarations of levels deeper than mLevel. */
void rtXmlRdPopNamespaces(RtXmlReader* pReader);

/* ---- character data and value chunks ---- */

/* Sets the white-space mode (collapse while list mode is on); returns the
 * previous mode. */
int rtXmlRdSetWhiteSpaceMode(RtXmlReader* pReader, int mode);

/* First / next chunk of the current value: its length (> 0), 0 when the
 * value has no more data, or a failure (-204, -205, -206, a step's). */
int rtXmlRdFirstData(RtXmlReader* pReader, RtXmlRdDataCtxt* pDataCtxt);
int rtXmlRdNextData(RtXmlReader* pReader, RtXmlRdDataCtxt* pDataCtxt);

/* 1 when an attribute value is selected, else 2; clears mDataMode. */
int rtXmlRdGetDataMode(RtXmlReader* pReader);

/* ---- input (used by the pull-parser interface) ---- */

/* mpBuf + mTokenMark (0 when none) + offset; *pLength (when given) gets the
 * distance from that byte to mPos. */
const char* rtXmlRdGetPtr(RtXmlReader* pReader, uint32_t offset, uint32_t* pLength);

/* Sets the token mark at mPos. */
void rtXmlRdMarkPosition(RtXmlReader* pReader);

/* Makes more input available: 0, or a failure (-29, -10, or -201 for bytes
 * that are not UTF-8 or a NUL). */
int rtXmlRdPreReadFromStream(RtXmlReader* pReader);

/* Stack operations (units in the context heap). */
void rtXmlRdStackInit(RtXmlReaderStack* pStack, uint32_t unitSize);
OSBOOL rtXmlRdStackEnsureCapacity(RtxContext* pctxt, RtXmlReaderStack* pStack, uint32_t reqUnits);
void* rtXmlRdStackPushNew(RtxContext* pctxt, RtXmlReaderStack* pStack);
void* rtXmlRdStackPop(RtXmlReaderStack* pStack);
void* rtXmlRdStackGetTop(RtXmlReaderStack* pStack);
void* rtXmlRdStackGetByIndex(RtXmlReaderStack* pStack, uint32_t idx);

#endif
