/* rtxPrintInt.h - internals shared by the two printer families.
 *
 * Every labelled value printer is written once against a sink: standard
 * output (the rtxPrint family) or the print stream of a context (the
 * rtxPrintToStream family). The public functions of both families are thin
 * wrappers that pick the sink, so the two always write the same text. */
#ifndef RTXPRINTINT_H
#define RTXPRINTINT_H

#include "rtxPrint.h"

struct RtxContext;

typedef struct RtxPrintSink {
    struct RtxContext* pctxt; /* print stream's context (may be null) */
    OSBOOL toStream;          /* 0 = standard output, 1 = print stream */
    int* pIndent;             /* the family's indentation level */
} RtxPrintSink;

RtxPrintSink rtxPrintStdoutSink(void);
RtxPrintSink rtxPrintStreamSink(struct RtxContext* pctxt);

/* Formatted output to the sink. */
void rtxPrintSinkF(const RtxPrintSink* sink, const char* fmtspec, ...)
    __attribute__((format(printf, 2, 3)));

void rtxPrintSinkBoolean(const RtxPrintSink* sink, const char* name, OSBOOL value);
void rtxPrintSinkInteger(const RtxPrintSink* sink, const char* name, int32_t value);
void rtxPrintSinkInt64(const RtxPrintSink* sink, const char* name, int64_t value);
void rtxPrintSinkUnsigned(const RtxPrintSink* sink, const char* name, uint32_t value);
void rtxPrintSinkUInt64(const RtxPrintSink* sink, const char* name, uint64_t value);
void rtxPrintSinkCharStr(const RtxPrintSink* sink, const char* name, const char* cstring);
void rtxPrintSinkUnicodeCharStr(const RtxPrintSink* sink, const char* name, const uint16_t* str,
                                int nchars);
void rtxPrintSinkHexStr(const RtxPrintSink* sink, const char* name, uint32_t numocts,
                        const uint8_t* data);
void rtxPrintSinkNVP(const RtxPrintSink* sink, const char* name, const RtxNVP* pnvp);
void rtxPrintSinkHexBinary(const RtxPrintSink* sink, const char* name, uint32_t numocts,
                           const uint8_t* data);
void rtxPrintSinkReal(const RtxPrintSink* sink, const char* name, double value);
void rtxPrintSinkNull(const RtxPrintSink* sink, const char* name);

void rtxPrintSinkIndent(const RtxPrintSink* sink);
int rtxPrintSinkIncrIndent(const RtxPrintSink* sink);
int rtxPrintSinkDecrIndent(const RtxPrintSink* sink);
int rtxPrintSinkOpenBrace(const RtxPrintSink* sink, const char* name);
void rtxPrintSinkCloseBrace(const RtxPrintSink* sink);

#endif
