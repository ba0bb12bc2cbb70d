/* rtxDiag.cpp - the diagnostic switch and trace output. */
#include "rtxDiag.h"

#include <cstdarg>
#include <cstdio>

#include "rtxContext.h"
#include "rtxHexDump.h"
#include "rtxPrintStream.h"
#include "rtxUCS.h"

#define RTX_THIS_MODULE "rtxDiag"

OSBOOL g_DiagEnabled = FALSE;

OSBOOL rtxDiagEnabled(RtxContext* pctxt) {
    // The process-wide switch is checked first, so while it is on every context traces, whatever
    // its flags say.
    if (g_DiagEnabled)
        return TRUE;
    return (pctxt != nullptr && (pctxt->flags & RTXCTXT_DIAG) != 0) ? TRUE : FALSE;
}

OSBOOL rtxSetDiag(RtxContext* pctxt, OSBOOL value) {
    // The previous state is read before the change. With a null context nothing changes, and the
    // result reflects the process-wide switch alone.
    OSBOOL prev = rtxDiagEnabled(pctxt);
    if (pctxt != nullptr) {
        if (value)
            rtxCtxtSetFlag(pctxt, RTXCTXT_DIAG);
        else
            rtxCtxtClearFlag(pctxt, RTXCTXT_DIAG);
    }
    return prev;
}

OSBOOL rtxSetGlobalDiag(OSBOOL value) {
    OSBOOL prev = g_DiagEnabled;
    g_DiagEnabled = value;
    return prev;
}

void rtxDiagPrint(RtxContext* pctxt, const char* fmtspec, ...) {
    if (!rtxDiagEnabled(pctxt))
        return;
    va_list args;
    va_start(args, fmtspec);
    // The arguments are used once, through vprintf to standard output.
    vprintf(fmtspec, args);
    va_end(args);
}

void rtxDiagPrintChars(RtxContext* pctxt, const char* data, uint32_t nchars) {
    if (!rtxDiagEnabled(pctxt))
        return;
    // Each byte goes out as unsigned char. Null data prints only the newline.
    for (uint32_t i = 0; data != nullptr && i < nchars; i++)
        putchar((unsigned char)data[i]);
    putchar('\n');
}

void rtxDiagPrintUCS(RtxContext* pctxt, const uint16_t* data) {
    if (!rtxDiagEnabled(pctxt))
        return;
    rtxUCSStrPrint(data);
    putchar('\n');
}

void rtxDiagHexDump(RtxContext* pctxt, const uint8_t* data, uint32_t numocts) {
    if (!rtxDiagEnabled(pctxt))
        return;
    rtxHexDumpToFile(stdout, data, numocts);
}

void rtxDiagStream(RtxContext* pctxt, const char* fmtspec, ...) {
    if (!rtxDiagEnabled(pctxt))
        return;
    va_list args;
    va_start(args, fmtspec);
    // The argument list goes on to the print stream unchanged.
    rtxDiagToStream(pctxt, fmtspec, args);
    va_end(args);
}

void rtxDiagStreamHexDump(RtxContext* pctxt, const uint8_t* data, uint32_t numocts) {
    if (!rtxDiagEnabled(pctxt))
        return;
    rtxHexDumpToStream(pctxt, data, numocts);
}

void rtxDiagStreamPrintChars(RtxContext* pctxt, const char* data, uint32_t nchars) {
    if (!rtxDiagEnabled(pctxt))
        return;
    // Each byte is a separate print-stream call, and no newline follows.
    for (uint32_t i = 0; data != nullptr && i < nchars; i++)
        rtxPrintToStream(pctxt, "%c", data[i]);
}
