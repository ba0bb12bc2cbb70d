/* rtXmlContext.h - the XML information hung on a context (pXMLInfo), its
 * life cycle, its setters and getters, and making a context encode into a
 * buffer.
 *
 * A context becomes an XML context through rtXmlInitContext. The record
 * lives in the context heap, marked saved so that a heap reset keeps it; the
 * context's free and reset functions reach it through the two callbacks at
 * its head. Defaults: UTF-8 without byte-order mark, an XML declaration and
 * three blanks of indentation per level. */
#ifndef RTXMLCONTEXT_H
#define RTXMLCONTEXT_H

#include "rtXmlCommonDefs.h"
#include "rtXmlErrCodes.h"
#include "rtxContext.h"
#include "rtxMemBuf.h"

struct RtXmlNSScope;
struct RtXmlReader;

/* The XML information of a context. Begins with the RtxAppInfo header. */
typedef struct RtXmlCtxtAppInfo {
    RtxAppInfoFunc freeFunc;  /* rtXmlFreeCtxtAppInfo */
    RtxAppInfoFunc resetFunc; /* rtXmlResetCtxtAppInfo */
    char* schemaLocation;     /* pending xsi:schemaLocation (heap), or null */
    char* noNSSchemaLocation; /* pending xsi:noNamespaceSchemaLocation */
    char* xsiType;            /* pending xsi:type */
    int32_t encoding;         /* 0 = UTF-8, the only code accepted */
    RtxDList namespaceList;   /* the context's own RtXmlNamespace* list */
    /* Declarations written on the open start tags of the current document:
     * writer-owned RtXmlEncodedNS copies, outermost first (rtXmlNamespace.h). */
    RtxDList encodedNSList;
    int32_t nsScopeCount;            /* number of open namespace scopes */
    struct RtXmlNSScope* nsScopeTop; /* innermost open scope */
    int32_t nsURITableSize;          /* entries of the installed URI table */
    const char* const* nsURITable;   /* installed URI table, not owned */
    RtxMemBuf memBuf;                /* growable buffer kept with the record */
    int32_t saxDepth;                /* SAX front end: element depth */
    int32_t saxSkipLevel;            /* SAX front end: delivery limit */
    int32_t extraWord1;
    int32_t extraWord2;
    uint8_t indent;                 /* indent characters per level; 0 = one line */
    OSBOOL saxCharsSeen;            /* SAX front end: CDATA seen */
    char indentChar;                /* the indent character */
    int32_t totalDigits;            /* one-shot facet for the next decimal, -1 none */
    int32_t fractionDigits;         /* one-shot facet for the next decimal, -1 none */
    const char* encodingStr;        /* encoding name; null = "UTF-8" */
    int32_t bomKind;                /* XMLBOM_ kind written before the decl */
    struct RtXmlReader* pXmlReader; /* the context's pull reader, or null */
    /* Writer-private: closed scopes, links and declaration copies kept for
     * reuse, so that steady-state writing does not allocate. */
    struct RtXmlNSScope* freeScopes;
    struct RtXmlNSPrefixLink* freeLinks;
    struct RtXmlEncodedNS* freeEncoded;
    /* Writer-private: links made or released so far, and the element
     * prefix last found still binding its namespace at that count (so that
     * siblings need not look it up again). */
    uint64_t linkChanges;
    const char* keptPrefix;
    const char* keptURI;
    uint64_t keptAt;
} RtXmlCtxtAppInfo;

/* The XML information of a context, or null. */
#define rtXmlGetCtxtAppInfo(pctxt) ((RtXmlCtxtAppInfo*)(pctxt)->pXMLInfo)

/* Default indentation. */
#define RTXML_DEF_INDENT      3
#define RTXML_DEF_INDENT_CHAR ' '

/* ---- set-up ---- */

/* rtxInitContext, then the XML information, then the XML status texts;
 * finally the writer state becomes XMLENC_INIT. Returns the first failing
 * status (-10 when the record could not be allocated), else 0. */
int rtXmlInitContext(RtxContext* pctxt);

/* Allocates and installs the XML information with its defaults. Returns 0,
 * or -10 (recorded) with pXMLInfo null. */
int rtXmlInitCtxtAppInfo(RtxContext* pctxt);

/* Makes the context encode into a buffer: the caller's buffer of size
 * bytes, or for a null buffer a heap buffer of size bytes (16384 when
 * size is 0). A heap buffer installed before is reused when it fits, or
 * freed, so repeated calls do not pile up buffers. Writes a NUL at the
 * first byte, turns RTXCTXT_BUFFER_MODE on and the writer state to
 * XMLENC_INIT. Returns 0, -20 for a negative size, or the recorded status
 * of installing the buffer (-10, -22). */
int rtXmlSetEncBufPtr(RtxContext* pctxt, uint8_t* bufaddr, int size);

/* ---- the record's life ---- */

/* Free callback: releases what the record holds (scopes, pending texts,
 * list nodes, memBuf) and sets pXMLInfo to null; the record itself is freed
 * by rtxFreeAppInfo. Returns 0, or -22 (recorded) without a record. */
int rtXmlFreeCtxtAppInfo(RtxContext* pctxt);

/* Reset callback: closes all scopes, drops pending texts and restores the
 * settings to their defaults; both namespace lists become empty (their
 * memory goes with the heap reset that follows). Returns 0 or -22. */
int rtXmlResetCtxtAppInfo(RtxContext* pctxt);

/* Frees the context's current record's contents (rtXmlFreeCtxtAppInfo),
 * then installs the given record. */
void rtXmlSetCtxtAppInfo(RtxContext* pctxt, RtXmlCtxtAppInfo* pInfo);

/* Copy of the source context's record in the destination's heap (settings,
 * pending texts and namespace list copied; no scopes, no written
 * declarations, no reader). Null when an allocation fails. */
RtXmlCtxtAppInfo* rtXmlCtxtAppInfoDup(RtxContext* psrc, RtxContext* pdest);

/* ---- setters and getters (-22 recorded without a record) ---- */

int rtXmlSetIndent(RtxContext* pctxt, uint8_t indent);
int rtXmlGetIndent(RtxContext* pctxt);
int rtXmlSetIndentChar(RtxContext* pctxt, char indentChar);
int rtXmlGetIndentChar(RtxContext* pctxt);
/* Indent 3 when on, 0 (one line) when off. */
int rtXmlSetFormatting(RtxContext* pctxt, OSBOOL on);
/* Only code 0 (UTF-8) is accepted; any other records and returns -99. */
int rtXmlSetEncoding(RtxContext* pctxt, int encoding);
/* Sets bomKind to the UTF-8 mark when the code is 0. Returns 0. */
int rtXmlUpdateBOM(RtXmlCtxtAppInfo* pInfo, int encoding);
int rtXmlSetWriteBOM(RtxContext* pctxt, OSBOOL on);
/* TRUE when a byte-order mark will be written; FALSE without a record. */
OSBOOL rtXmlGetWriteBOM(RtxContext* pctxt);
/* Pending xsi values: each replaces (and frees) the pending one with a heap
 * copy; a failed copy leaves none pending. Written once by
 * rtXmlEncXSIAttrs. */
int rtXmlSetSchemaLocation(RtxContext* pctxt, const char* text);
int rtXmlSetNoNSSchemaLocation(RtxContext* pctxt, const char* text);
int rtXmlSetSchemaLocationByStrFrag(RtxContext* pctxt, const char* text, size_t length);
int rtXmlSetNoNSSchemaLocationByStrFrag(RtxContext* pctxt, const char* text, size_t length);
int rtXmlSetXSITypeAttr(RtxContext* pctxt, const char* text);
/* Stores each value that is >= 0 while no value of that facet is pending.
 * Returns 0, or -22 without a record (nothing recorded). */
int rtXmlSetDigitsFacets(RtxContext* pctxt, int totalDigits, int fractionDigits);
/* On clears RTXCTXT_NO_XML_DECL, off sets it. Needs no record. */
int rtXmlSetEncDocHdr(RtxContext* pctxt, OSBOOL on);
/* Sets or clears RTXCTXT_NS_SET. */
void rtXmlSetNamespacesSet(RtxContext* pctxt, OSBOOL on);

#endif
