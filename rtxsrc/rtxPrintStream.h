/* rtxPrintStream.h - the print stream: a callback that receives formatted
 * output instead of standard output, and the print-to-stream family of
 * labelled value printers that writes through it.
 *
 * Output of rtxPrintToStream goes to the context's own print stream when it
 * has one, else to the process-wide one, else to standard output (flushed
 * after every call). The value printers write exactly the text of their
 * standard-output twins in rtxPrint.h. Formats are always fixed texts of the
 * caller; outside text is passed as an argument of "%s". */
#ifndef RTXPRINTSTREAM_H
#define RTXPRINTSTREAM_H

#include <cstdarg>

#include "rtxCommonDefs.h"
#include "rtxPrint.h"

struct RtxContext;

/* Receives one formatted output: the user data given when the stream was
 * set, a printf format and its arguments. */
typedef void (*RtxPrintCallback)(void* pUserData, const char* fmtspec, va_list arglist);

typedef struct RtxPrintStream {
    RtxPrintCallback pfPrintFunc; /* null = no stream */
    void* pPrntStrmInfo;          /* handed back to the callback */
} RtxPrintStream;

/* The process-wide print stream; its callback is null at start. */
extern RtxPrintStream g_PrintStream;

/* Stores the callback and its user data as the process-wide print stream.
 * Returns 0, or -20 for a null callback (nothing changes, nothing recorded). */
int rtxSetGlobalPrintStream(RtxPrintCallback myCallback, void* pStrmInfo);

/* Gives the context its own print stream, a record of the context heap that
 * survives a heap reset. A context that already has one gets it refilled.
 * Returns 0, -20 for a null callback or -10 when the heap has no memory;
 * both recorded as a new error under "rtxPrintStream"; -20 (not recorded)
 * for a null context. */
int rtxSetPrintStream(struct RtxContext* pctxt, RtxPrintCallback myCallback, void* pStrmInfo);

/* Formatted output through the context's print stream (pctxt may be null);
 * see the routing above. Always returns 0. */
int rtxPrintToStream(struct RtxContext* pctxt, const char* fmtspec, ...)
    __attribute__((format(printf, 2, 3)));

/* As rtxPrintToStream with an argument list. Always returns 0. */
int rtxDiagToStream(struct RtxContext* pctxt, const char* fmtspec, va_list arglist)
    __attribute__((format(printf, 2, 0)));

/* Releases the context's print stream record to its heap and sets
 * pPrintStream to null. Returns 0, or -20 for a null context. */
int rtxPrintStreamRelease(struct RtxContext* pctxt);

/* Labelled value printers; each writes one labelled line (two for NVP, a
 * dump for long hex and binary values) and no indentation. */
void rtxPrintToStreamBoolean(struct RtxContext* pctxt, const char* name, OSBOOL value);
void rtxPrintToStreamInteger(struct RtxContext* pctxt, const char* name, int32_t value);
void rtxPrintToStreamInt64(struct RtxContext* pctxt, const char* name, int64_t value);
void rtxPrintToStreamUnsigned(struct RtxContext* pctxt, const char* name, uint32_t value);
void rtxPrintToStreamUInt64(struct RtxContext* pctxt, const char* name, uint64_t value);
void rtxPrintToStreamCharStr(struct RtxContext* pctxt, const char* name, const char* cstring);
void rtxPrintToStreamUTF8CharStr(struct RtxContext* pctxt, const char* name, const char* cstring);
void rtxPrintToStreamUnicodeCharStr(struct RtxContext* pctxt, const char* name, const uint16_t* str,
                                    int nchars);
void rtxPrintToStreamHexStr(struct RtxContext* pctxt, const char* name, uint32_t numocts,
                            const uint8_t* data);
void rtxPrintToStreamNVP(struct RtxContext* pctxt, const char* name, const RtxNVP* pnvp);
void rtxPrintToStreamHexBinary(struct RtxContext* pctxt, const char* name, uint32_t numocts,
                               const uint8_t* data);
void rtxPrintToStreamReal(struct RtxContext* pctxt, const char* name, double value);
void rtxPrintToStreamNull(struct RtxContext* pctxt, const char* name);

/* Copies a text file through the print stream in pieces of at most 1023
 * characters, adding nothing. Returns 0, or -28 (not recorded) when the file
 * cannot be opened. */
int rtxPrintToStreamFile(struct RtxContext* pctxt, const char* filename);

/* Indentation of this family (its own process-wide level, steps of 3). */
void rtxPrintToStreamIndent(struct RtxContext* pctxt);
int rtxPrintToStreamIncrIndent(void);
void rtxPrintToStreamDecrIndent(void);
/* Indentation, "name {", then one level deeper; returns the new level. */
int rtxPrintToStreamOpenBrace(struct RtxContext* pctxt, const char* name);
void rtxPrintToStreamCloseBrace(struct RtxContext* pctxt);

#endif
