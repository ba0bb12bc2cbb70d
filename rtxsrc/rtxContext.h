/* rtxContext.h - the context record that nearly every runtime and generated
 * function takes first (pctxt).
 *
 * A context carries everything one encode or decode job needs: its memory
 * heap, the byte buffer being written or read, the recorded errors, a flag
 * word, the XML writer's level and state, the attached stream and print
 * stream, the stack of open element names, the compiled-pattern cache and
 * two application-information slots. The record belongs to its caller; all
 * it points to lives in its heap and goes when the context is freed. */
#ifndef RTXCONTEXT_H
#define RTXCONTEXT_H

#include "rtxCommonDefs.h"
#include "rtxDList.h"
#include "rtxError.h"
#include "rtxMemory.h"

struct RtxStream;
struct RtxPrintStream;

/* Context flag bits */
#define RTXCTXT_DIAG           0x80000000u /* diagnostics on for this context */
#define RTXCTXT_BUFFER_MODE    0x20000000u /* use buffer even with a stream */
#define RTXCTXT_SAVE_BUFFER    0x10000000u /* keep a dynamic buffer at free */
#define RTXCTXT_NO_STREAM_MARK 0x08000000u /* reader does not mark/reset */
#define RTXCTXT_UPPER_HEX      0x00008000u /* upper-case hexBinary digits */
#define RTXCTXT_START_TAG_OPEN 0x00004000u /* start tag written without ">" */
#define RTXCTXT_EMPTY_ELEM     0x00002000u /* close open tag as empty element */
#define RTXCTXT_ATTR_QNAME     0x00001000u /* prefix lookup for an attribute */
#define RTXCTXT_NO_XML_DECL    0x00000800u /* no BOM/declaration, no end check */
#define RTXCTXT_NS_SET         0x00000400u /* namespaces have been set */

/* Initialisation marker held in initCode while the context is initialised. */
#define RTXCTXT_INIT_CODE 0x1AA2A34Au

/* Size of a runtime-allocated buffer when none is given. */
#define RTXCTXT_DEF_BUFSIZE 16384u

typedef struct RtxCtxtBuffer {
    uint8_t* data;      /* null = none */
    uint32_t byteIndex; /* next byte to write or read */
    uint32_t size;      /* capacity in bytes */
    int16_t bitOffset;  /* 8 when a buffer is installed */
    OSBOOL dynamic;     /* 1 = allocated from the context heap */
} RtxCtxtBuffer;

struct RtxContext;
typedef int (*RtxAppInfoFunc)(struct RtxContext* pctxt);

/* Header of every application-information record hung on a context. */
typedef struct RtxAppInfo {
    RtxAppInfoFunc freeFunc;  /* called at free, may be null */
    RtxAppInfoFunc resetFunc; /* called at reset, may be null */
} RtxAppInfo;

typedef struct RtxContext {
    RtxMemHeap* pMemHeap;
    RtxCtxtBuffer buffer;
    uint32_t markByteIndex; /* direct-buffer stream mark; all ones = none */
    uint32_t markFlags;
    RtxDList errInfoList; /* recorded errors, oldest first */
    RtxErrInfo errInfo;   /* staged parameters; no-memory record */
    RtxDListNode errNode; /* links errInfo into errInfoList */
    uint32_t initCode;
    uint32_t flags;
    uint8_t level; /* XML writer nesting level */
    uint8_t state; /* XML writer state */
    struct RtxStream* pStream;
    struct RtxPrintStream* pPrintStream;
    RtxDList elemNameStack; /* open element names, outermost first */
    RtxDList patternCache;
    RtxAppInfo* pXMLInfo;
    RtxAppInfo* pAppInfo2;
    void* pSaxBuf;
} RtxContext;

/* Zero-fills the record, marks it initialised and gives it a heap (one
 * that cannot be had now is created by the first allocation). Returns 0. */
int rtxInitContext(RtxContext* pctxt);

/* Zero-fills the record and marks it initialised, without a heap. 0. */
int rtxPreInitContext(RtxContext* pctxt);

/* Installs the caller's buffer (which stays the caller's), or with a null
 * address a heap buffer of bufsiz bytes (0: RTXCTXT_DEF_BUFSIZE); the index
 * goes to 0. Returns 0, -22 (not initialised) or -10, recorded. */
int rtxInitContextBuffer(RtxContext* pctxt, uint8_t* bufaddr, uint32_t bufsiz);

/* 0 when the context is initialised, else -22 (not recorded). */
int rtxCheckContext(RtxContext* pctxt);

/* Releases the stream, a heap buffer (kept with RTXCTXT_SAVE_BUFFER), the
 * errors, both application records and the heap with everything in it;
 * the record itself stays the caller's, no longer initialised. */
void rtxFreeContext(RtxContext* pctxt);

/* Calls the record's free function, then frees the record when it lives in
 * the context heap (null is ignored). */
void rtxFreeAppInfo(RtxContext* pctxt, RtxAppInfo* pAppInfo);

/* Empties the context for the next job: the application records' reset
 * functions run, the heap is reset (saved blocks stay), and the errors, the
 * element-name stack, the pattern cache and a heap buffer that went with
 * the heap are forgotten. The stream and the flags stay. */
void rtxResetContext(RtxContext* pctxt);

/* Calls the record's reset function (null is ignored). */
void rtxResetAppInfo(RtxContext* pctxt, RtxAppInfo* pAppInfo);

/* Copies the buffer description and the flags; the buffer bytes are then
 * shared, owned by psrc. */
void rtxCopyContext(RtxContext* pdest, RtxContext* psrc);

/* Sets or clears the given RTXCTXT_ flag bits. */
inline void rtxCtxtSetFlag(RtxContext* pctxt, uint32_t mask) {
    pctxt->flags |= mask;
}
inline void rtxCtxtClearFlag(RtxContext* pctxt, uint32_t mask) {
    pctxt->flags &= ~mask;
}

/* Makes pctxt share the heap of pSrcCtxt (counted; the heap goes with its
 * last holder); its own heap is released first. */
void rtxCtxtSetMemHeap(RtxContext* pctxt, RtxContext* pSrcCtxt);

#endif
