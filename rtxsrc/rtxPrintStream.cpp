/* rtxPrintStream.cpp - the process-wide and per-context print streams, the
 * routing of formatted output through them, and the print-to-stream family
 * of labelled value printers. */
#include "rtxPrintStream.h"

#include <cstdio>

#include "rtxContext.h"
#include "rtxPrintInt.h"

#define RTX_THIS_MODULE "rtxPrintStream"

// The process-wide stream starts out empty. rtxDiagToStream uses it only when the context has no
// callback of its own.
RtxPrintStream g_PrintStream = {nullptr, nullptr};

int rtxSetGlobalPrintStream(RtxPrintCallback myCallback, void* pStrmInfo) {
    // A null callback is refused, and the current global stream stays as it was.
    if (myCallback == nullptr)
        return RTERR_INVPARAM;
    g_PrintStream.pfPrintFunc = myCallback;
    g_PrintStream.pPrntStrmInfo = pStrmInfo;
    return 0;
}

int rtxSetPrintStream(RtxContext* pctxt, RtxPrintCallback myCallback, void* pStrmInfo) {
    // With no context there is nowhere to record an error, so the code is only returned.
    if (pctxt == nullptr)
        return RTERR_INVPARAM;
    /* Both failures start an error of their own, so that they are not
     * taken for one more entry of an older, unrelated error. */
    if (myCallback == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    /* A record set earlier is refilled rather than replaced: records are
     * marked saved, so a replaced one would stay in the heap across every
     * reset of the context. */
    RtxPrintStream* pStream = pctxt->pPrintStream;
    if (pStream == nullptr) {
        pStream = (RtxPrintStream*)rtxMemHeapAlloc(pctxt, sizeof(RtxPrintStream));
        if (pStream == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        // rtxPrintStreamRelease is where this mark is cleared and the record freed.
        rtxMemHeapMarkSaved(pctxt, pStream, TRUE);
    }
    pStream->pfPrintFunc = myCallback;
    pStream->pPrntStrmInfo = pStrmInfo;
    // Storing the pointer here covers the first call, which has just allocated the record. On
    // later calls it stores the same pointer again.
    pctxt->pPrintStream = pStream;
    return 0;
}

// Picks the first output available, in order: the context's callback, then the global callback,
// then standard output followed by a flush. The va_list goes to exactly one of them, and the
// result is always 0.
int rtxDiagToStream(RtxContext* pctxt, const char* fmtspec, va_list arglist) {
    if (pctxt != nullptr && pctxt->pPrintStream != nullptr &&
        pctxt->pPrintStream->pfPrintFunc != nullptr) {
        pctxt->pPrintStream->pfPrintFunc(pctxt->pPrintStream->pPrntStrmInfo, fmtspec, arglist);
    } else if (g_PrintStream.pfPrintFunc != nullptr) {
        g_PrintStream.pfPrintFunc(g_PrintStream.pPrntStrmInfo, fmtspec, arglist);
    } else {
        vfprintf(stdout, fmtspec, arglist);
        fflush(stdout);
    }
    return 0;
}

// Same routing as rtxDiagToStream, for callers that pass arguments directly instead of a va_list.
int rtxPrintToStream(RtxContext* pctxt, const char* fmtspec, ...) {
    va_list args;
    va_start(args, fmtspec);
    rtxDiagToStream(pctxt, fmtspec, args);
    va_end(args);
    return 0;
}

int rtxPrintStreamRelease(RtxContext* pctxt) {
    if (pctxt == nullptr)
        return RTERR_INVPARAM;
    if (pctxt->pPrintStream != nullptr) {
        // Undoes the mark set by rtxSetPrintStream before the record goes back to the heap.
        rtxMemHeapMarkSaved(pctxt, pctxt->pPrintStream, FALSE);
        rtxMemHeapFreePtr(pctxt, pctxt->pPrintStream);
        // Once cleared, later output falls back to the global stream or standard output, and the
        // next rtxSetPrintStream allocates a new record.
        pctxt->pPrintStream = nullptr;
    }
    return 0;
}

/* ---- print-to-stream family ---- */

void rtxPrintToStreamBoolean(RtxContext* pctxt, const char* name, OSBOOL value) {
    // All stream printers share one process-wide indentation level; the context only selects where
    // the text goes.
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkBoolean(&sink, name, value);
}

void rtxPrintToStreamInteger(RtxContext* pctxt, const char* name, int32_t value) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkInteger(&sink, name, value);
}

void rtxPrintToStreamInt64(RtxContext* pctxt, const char* name, int64_t value) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkInt64(&sink, name, value);
}

void rtxPrintToStreamUnsigned(RtxContext* pctxt, const char* name, uint32_t value) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkUnsigned(&sink, name, value);
}

void rtxPrintToStreamUInt64(RtxContext* pctxt, const char* name, uint64_t value) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkUInt64(&sink, name, value);
}

void rtxPrintToStreamCharStr(RtxContext* pctxt, const char* name, const char* cstring) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkCharStr(&sink, name, cstring);
}

void rtxPrintToStreamUTF8CharStr(RtxContext* pctxt, const char* name, const char* cstring) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkCharStr(&sink, name, cstring);
}

void rtxPrintToStreamUnicodeCharStr(RtxContext* pctxt, const char* name, const uint16_t* str,
                                    int nchars) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkUnicodeCharStr(&sink, name, str, nchars);
}

void rtxPrintToStreamHexStr(RtxContext* pctxt, const char* name, uint32_t numocts,
                            const uint8_t* data) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkHexStr(&sink, name, numocts, data);
}

void rtxPrintToStreamNVP(RtxContext* pctxt, const char* name, const RtxNVP* pnvp) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkNVP(&sink, name, pnvp);
}

void rtxPrintToStreamHexBinary(RtxContext* pctxt, const char* name, uint32_t numocts,
                               const uint8_t* data) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkHexBinary(&sink, name, numocts, data);
}

void rtxPrintToStreamReal(RtxContext* pctxt, const char* name, double value) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkReal(&sink, name, value);
}

void rtxPrintToStreamNull(RtxContext* pctxt, const char* name) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkNull(&sink, name);
}

void rtxPrintToStreamIndent(RtxContext* pctxt) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkIndent(&sink);
}

int rtxPrintToStreamIncrIndent(void) {
    // Changing the level needs no context, because the level belongs to the whole family and not
    // to a context.
    RtxPrintSink sink = rtxPrintStreamSink(nullptr);
    return rtxPrintSinkIncrIndent(&sink);
}

void rtxPrintToStreamDecrIndent(void) {
    RtxPrintSink sink = rtxPrintStreamSink(nullptr);
    rtxPrintSinkDecrIndent(&sink);
}

int rtxPrintToStreamOpenBrace(RtxContext* pctxt, const char* name) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    return rtxPrintSinkOpenBrace(&sink, name);
}

void rtxPrintToStreamCloseBrace(RtxContext* pctxt) {
    RtxPrintSink sink = rtxPrintStreamSink(pctxt);
    rtxPrintSinkCloseBrace(&sink);
}

int rtxPrintToStreamFile(RtxContext* pctxt, const char* filename) {
    // A null name or a file that cannot be opened returns RTERR_FILNOTFOU without recording it.
    FILE* fp = (filename != nullptr) ? fopen(filename, "r") : nullptr;
    if (fp == nullptr)
        return RTERR_FILNOTFOU;
    char piece[1024];
    // Each piece of up to 1023 characters is passed as an argument of "%s", so percent signs in
    // the file are printed, not interpreted. Unlike rtxPrintFile, no newline is added.
    while (fgets(piece, sizeof(piece), fp) != nullptr)
        rtxPrintToStream(pctxt, "%s", piece);
    fclose(fp);
    return 0;
}
