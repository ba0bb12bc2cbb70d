/* rtxDiag.h - the diagnostic trace.
 *
 * Lines the runtime writes while it works (connections, HTTP lines, matched
 * elements, pattern checks, parser chunks) when diagnostics are on for a
 * context: when the process-wide switch is set or the context carries
 * RTXCTXT_DIAG. The rtxDiagPrint... functions write to standard output, the
 * rtxDiagStream... functions through the print stream (rtxPrintStream.h).
 * Every output function does nothing while diagnostics are off.
 *
 * The format of rtxDiagPrint and rtxDiagStream is always a fixed text of the
 * caller. Outside text (HTTP lines, element names, document or file text)
 * goes in as an argument of "%s" or through rtxDiagPrintChars, never as the
 * format. */
#ifndef RTXDIAG_H
#define RTXDIAG_H

#include "rtxCommonDefs.h"

struct RtxContext;

/* The process-wide switch; 0 at start. */
extern OSBOOL g_DiagEnabled;

/* TRUE when the process-wide switch is on, or the context (may be null)
 * carries RTXCTXT_DIAG. */
OSBOOL rtxDiagEnabled(struct RtxContext* pctxt);

/* Sets (value non-zero) or clears RTXCTXT_DIAG on the context. Returns what
 * rtxDiagEnabled gave for the context before the change, so TRUE whenever
 * the process-wide switch is on. */
OSBOOL rtxSetDiag(struct RtxContext* pctxt, OSBOOL value);

/* Stores the process-wide switch; returns its previous value. */
OSBOOL rtxSetGlobalDiag(OSBOOL value);

/* Formatted print to standard output. */
void rtxDiagPrint(struct RtxContext* pctxt, const char* fmtspec, ...)
    __attribute__((format(printf, 2, 3)));

/* Writes exactly nchars bytes of the text (NUL bytes included) to standard
 * output, then a newline. */
void rtxDiagPrintChars(struct RtxContext* pctxt, const char* data, uint32_t nchars);

/* Writes the 16-bit text (rtxUCSStrPrint), then a newline. */
void rtxDiagPrintUCS(struct RtxContext* pctxt, const uint16_t* data);

/* Hex dump of the bytes to standard output. */
void rtxDiagHexDump(struct RtxContext* pctxt, const uint8_t* data, uint32_t numocts);

/* Formatted print through the print stream. */
void rtxDiagStream(struct RtxContext* pctxt, const char* fmtspec, ...)
    __attribute__((format(printf, 2, 3)));

/* Hex dump of the bytes through the print stream. */
void rtxDiagStreamHexDump(struct RtxContext* pctxt, const uint8_t* data, uint32_t numocts);

/* Each of the nchars bytes through the print stream ("%c"); no newline. */
void rtxDiagStreamPrintChars(struct RtxContext* pctxt, const char* data, uint32_t nchars);

#endif
