/* rtXmlpUtil.h - private helpers of the pull-parser interface and the value
 * decoders: reader access, the cap on recorded errors, a growable text
 * buffer in the context heap, and the loop that reads the current value
 * chunk by chunk.
 *
 * Not for generated code; the public operations are in rtXmlp.h. */
#ifndef RTXMLPUTIL_H
#define RTXMLPUTIL_H

#include "rtXmlCommonDefs.h"
#include "rtXmlContext.h"
#include "rtXmlPull.h"

/* At most this many errors are recorded per context by the pull-parser
 * interface itself; beyond it, statuses are still returned but no new
 * record is made, so stray content cannot pile up thousands of records. */
#define RTXMLP_MAX_ERRORS 100

/* The context's pull reader. The context must carry its XML information and
 * a reader; otherwise the process ends through rtxErrAssertionFailed. */
RtXmlReader* rtXmlpReaderOf(RtxContext* pctxt);

/* rtxErrSetNewData under the cap: when the context already holds
 * RTXMLP_MAX_ERRORS errors the staged parameters are dropped and nothing is
 * recorded. Returns status. Failure paths only (cold). */
__attribute__((cold)) int rtXmlpErrSetNewData(RtxContext* pctxt, int status, const char* module,
                                              int line);
#define LOG_RTXMLPERRNEW(pctxt, stat) rtXmlpErrSetNewData(pctxt, stat, RTX_THIS_MODULE, __LINE__)

/* A growable byte buffer in the context heap. */
typedef struct RtXmlpTextBuf {
    RtxContext* pctxt;
    uint8_t* data; /* heap block, or null */
    uint32_t len;  /* bytes in use */
    uint32_t cap;  /* bytes allocated */
    OSBOOL exact;  /* grow to the room asked for, not geometrically */
    OSBOOL local;  /* data is the caller's array until it outgrows it */
} RtXmlpTextBuf;

void rtXmlpTextBufInit(RtXmlpTextBuf* pBuf, RtxContext* pctxt, OSBOOL exact);
/* Starts in the caller's array of cap bytes (for short temporary texts);
 * longer texts move to the heap. Not for rtXmlpTextBufTake. */
void rtXmlpTextBufInitLocal(RtXmlpTextBuf* pBuf, RtxContext* pctxt, uint8_t* local, uint32_t cap);
/* Makes room for n more bytes. 0, or -10 (not recorded). */
int rtXmlpTextBufReserve(RtXmlpTextBuf* pBuf, uint32_t n);
/* Appends n bytes. 0, or -10 (not recorded). */
int rtXmlpTextBufAppend(RtXmlpTextBuf* pBuf, const void* p, uint32_t n);
/* Appends a NUL (not counted in len), gives the block its exact size and
 * hands it over: the caller owns it from then on. Null when no memory. */
char* rtXmlpTextBufTake(RtXmlpTextBuf* pBuf);
/* The text NUL-terminated in place (the NUL is not counted), or null when
 * no memory is left for it. The buffer still owns it. */
const char* rtXmlpTextBufCStr(RtXmlpTextBuf* pBuf);
/* Frees the block. */
void rtXmlpTextBufFree(RtXmlpTextBuf* pBuf);
/* Hands the bytes over as a decoded binary value: *pvalue gets the block,
 * fitted to its length when memory allows. With pvalue null or no bytes the
 * block is freed and *pvalue (if given) is left as it is. */
void rtXmlpTextBufTakeOctets(RtXmlpTextBuf* pBuf, RtxOctets* pvalue);

/* Consumer of the chunks of a value: 0 to go on, or a failure status,
 * which the reading loop records as a new error. */
typedef int (*RtXmlpChunkFunc)(void* state, const char* chunk, uint32_t len);

/* Result of rtXmlpReadValue for a value without any data. */
#define RTXMLP_EMPTY_VALUE 1

/* Reads the current value (the selected attribute value, or the content of
 * the element whose start tag was consumed last) in the reader's active
 * white-space mode and hands each chunk to func (func may be null: the
 * value is only read). Returns 0 after the last chunk, RTXMLP_EMPTY_VALUE
 * when the first read found no data, or a negative status that is
 * recorded: a consumer's failure as a new error, the reader's with a stack
 * entry. *pCData (when given) tells whether a chunk came from a CDATA
 * section. */
int rtXmlpReadValue(RtxContext* pctxt, RtXmlpChunkFunc func, void* state, OSBOOL* pCData);

/* Brings the reader to the next start tag of a child of the element at
 * level (-1: the element of the last consumed start tag) without consuming
 * it. Returns 0 with the tag's name and namespace index; XML_OK_EOB when the
 * element has ended; or a recorded failure: the reader's, or -212 / -211
 * for an end or start tag out of place, with its name as parameter. The
 * records carry module (the caller's). */
int rtXmlpNextChildTag(RtxContext* pctxt, RtXmlReader* pReader, int32_t level, RtXmlStrFrag* pName,
                       int16_t* pNsIndex, const char* module);

/* The status of a typed value decoder after rtXmlpReadValue (and its own
 * checks): a value without data records -22 as a new error, another failure
 * gets a stack entry; 0 otherwise. The records carry module and line. */
int rtXmlpValueStatus(RtxContext* pctxt, int stat, const char* module, int line);
#define LOG_RTXMLPVALUE(pctxt, stat) rtXmlpValueStatus(pctxt, stat, RTX_THIS_MODULE, __LINE__)

/* TRUE for a decimal digit. */
inline bool rtXmlpIsDigit(char c) {
    return c >= '0' && c <= '9';
}

/* Correctly rounded conversion of a decimal number text (optional "-",
 * digits with an optional ".", optional "e" exponent) in the C locale. */
double rtXmlpStrToDouble(const char* text);

/* The same text rounded once, straight to the nearest float. */
float rtXmlpStrToFloat(const char* text);

/* Integer worker shared by the integer decoders: decodes the current
 * value (white space collapsed) as an optional sign ("-" only when
 * isSigned) and decimal digits whose magnitude is at most max (max + 1
 * after "-"). Returns 0 with the magnitude and sign; -24, -23 or -21
 * recorded, or a reader failure with a stack entry. A sign needs digits
 * after it: a lone sign gives -24. */
int rtXmlpDecIntValue(RtxContext* pctxt, OSBOOL isSigned, uint64_t max, uint64_t* pMagnitude,
                      OSBOOL* pNegative);

/* ---- the element path ----
 * The pull-parser interface keeps the names of the elements whose start
 * tags it has consumed on the context's elemNameStack (for the element
 * path of errors). Nodes taken off are kept in the reader for reuse, so
 * that stepping through siblings costs no heap call. */

/* Appends name (not copied) to elemNameStack. Without memory for the node
 * the name is left off. */
void rtXmlpPushElemName(RtxContext* pctxt, RtXmlReader* pReader, const char* name);
/* Takes the newest name off elemNameStack, if any. */
void rtXmlpPopElemName(RtxContext* pctxt, RtXmlReader* pReader);

/* ---- namespace declarations of the open elements ----
 * The pull-parser interface keeps a copy of every namespace declaration on
 * the start tags it consumes, until their elements end, so that a raw copy
 * of wildcard content can carry the declarations of prefixes it uses from
 * outside. The list hangs on the context's second application-information
 * slot (pAppInfo2), in the context heap. */
typedef struct RtXmlpNsDecl {
    int32_t level;      /* level of the declaring element */
    uint32_t prefixLen; /* 0 = the default namespace */
    char* prefix;       /* NUL-terminated copy */
    char* uri;          /* the value as written (NUL-terminated copy) */
    /* Private to the raw copy: stamps of the top-level element whose
     * needed and shadowed sets hold this declaration. */
    uint32_t neededMark, shadowedMark;
    /* Private to the raw copy: an empty default declaration that the
     * record's declaration list carries for the reply, so that the copy's
     * top-level tags need not repeat it. */
    OSBOOL listed;
    /* The record of the declaring element keeps this declaration in its own
     * list (rtXmlpGetXmlnsAttrs), so the reply declares it there again. */
    OSBOOL kept;
    /* Private: the next older declaration in the same hash bucket. */
    struct RtXmlpNsDecl* bucketNext;
} RtXmlpNsDecl;

/* Records the declarations of the current start tag (just consumed, at the
 * reader's level). Without memory for them -10 is recorded and the reader
 * is left failed, so the decode ends at its next read rather than copying
 * wildcard content without the declarations it needs. */
void rtXmlpNsScopeEnter(RtxContext* pctxt, RtXmlReader* pReader);
/* Drops the declarations of elements deeper than level. */
void rtXmlpNsScopeLeave(RtxContext* pctxt, int32_t level);
/* The newest recorded declaration of the prefix on an element at most at
 * maxLevel, or null. */
RtXmlpNsDecl* rtXmlpNsScopeFind(RtxContext* pctxt, const char* prefix, uint32_t prefixLen,
                                int32_t maxLevel);
/* Counts steps (declarations and list entries looked through) spent on
 * noting the bindings a reply needs; FALSE once a document has spent more
 * than RTXMLP_NOTE_WORK_LIMIT, so that many copies under many declarations
 * cannot make a request's decode quadratic. */
#define RTXMLP_NOTE_WORK_LIMIT (1u << 24)
OSBOOL rtXmlpNsScopeSpend(RtxContext* pctxt, uint32_t steps);
/* Marks the declarations of the element at level as kept (see kept). */
void rtXmlpNsScopeMarkKept(RtxContext* pctxt, int32_t level);
/* The recorded declarations (RtXmlpNsDecl*), outermost first, or null
 * when none was ever recorded. */
const RtxDList* rtXmlpNsScopeDecls(RtxContext* pctxt);
/* A fresh non-zero stamp for the marks of RtXmlpNsDecl. */
uint32_t rtXmlpNsScopeNewMark(RtxContext* pctxt);

#endif
