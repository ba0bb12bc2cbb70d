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

int rtxInitContext(RtxContext* pctxt);
int rtxPreInitContext(RtxContext* pctxt);
int rtxInitContextBuffer(RtxContext* pctxt, uint8_t* bufaddr, uint32_t bufsiz);
int rtxCheckContext(RtxContext* pctxt);
void rtxFreeContext(RtxContext* pctxt);
void rtxFreeAppInfo(RtxContext* pctxt, RtxAppInfo* pAppInfo);
void rtxResetContext(RtxContext* pctxt);
void rtxResetAppInfo(RtxContext* pctxt, RtxAppInfo* pAppInfo);
void rtxCopyContext(RtxContext* pdest, RtxContext* psrc);
void rtxCtxtSetFlag(RtxContext* pctxt, uint32_t mask);
void rtxCtxtClearFlag(RtxContext* pctxt, uint32_t mask);
void rtxCtxtSetMemHeap(RtxContext* pctxt, RtxContext* pSrcCtxt);

#endif
