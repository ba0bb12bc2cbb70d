/* rtxPrint.cpp - labelled value printers, written once for both families
 * (standard output and print stream), the standard-output family itself,
 * the namespace-declaration printer, file copying and indentation. */
#include "rtxPrint.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "rtxHexDump.h"
#include "rtxPrintInt.h"
#include "rtxPrintStream.h"

#define RTX_THIS_MODULE "rtxPrint"

/* Longest value written on one line by rtxPrintHexStr. */
#define RTX_PRINT_HEXSTR_MAX 32

// Each family keeps its own indentation level, shared by every caller of that family in the
// process. Sinks reach it through pIndent.
static int g_indent = 0;       /* standard-output family */
static int g_streamIndent = 0; /* print-stream family */

// Every printer passes outside text through here, so a null label or value prints as "(null)" and
// never reaches %s as a null pointer.
static const char* textOrNull(const char* text) {
    return (text != nullptr) ? text : "(null)";
}

/* ---- sinks ---- */

RtxPrintSink rtxPrintStdoutSink(void) {
    // No context is kept, because standard output is written with vprintf.
    RtxPrintSink sink = {nullptr, FALSE, &g_indent};
    return sink;
}

RtxPrintSink rtxPrintStreamSink(RtxContext* pctxt) {
    // The stream sink carries the context so the output can reach that context's print stream.
    // With a null context, rtxDiagToStream chooses the fallback.
    RtxPrintSink sink = {pctxt, TRUE, &g_streamIndent};
    return sink;
}

// Formats once into whichever output the sink selects. The argument list is passed on as a
// va_list, so the stream route receives the caller's arguments unchanged.
void rtxPrintSinkF(const RtxPrintSink* sink, const char* fmtspec, ...) {
    va_list args;
    va_start(args, fmtspec);
    if (sink->toStream)
        rtxDiagToStream(sink->pctxt, fmtspec, args);
    else
        vprintf(fmtspec, args);
    va_end(args);
}

// Long byte values go to the hex dumper of the same family, so a stream sink never writes to
// standard output directly.
static void sinkHexDump(const RtxPrintSink* sink, uint32_t numocts, const uint8_t* data) {
    if (sink->toStream)
        rtxHexDumpToStream(sink->pctxt, data, numocts);
    else
        rtxHexDump(data, numocts);
}

/* ---- value printers ---- */

void rtxPrintSinkBoolean(const RtxPrintSink* sink, const char* name, OSBOOL value) {
    rtxPrintSinkF(sink, "%s = %s\n", textOrNull(name), value ? "true" : "false");
}

void rtxPrintSinkInteger(const RtxPrintSink* sink, const char* name, int32_t value) {
    rtxPrintSinkF(sink, "%s = %" PRId32 "\n", textOrNull(name), value);
}

void rtxPrintSinkInt64(const RtxPrintSink* sink, const char* name, int64_t value) {
    rtxPrintSinkF(sink, "%s = %" PRId64 "\n", textOrNull(name), value);
}

void rtxPrintSinkUnsigned(const RtxPrintSink* sink, const char* name, uint32_t value) {
    rtxPrintSinkF(sink, "%s = %" PRIu32 "\n", textOrNull(name), value);
}

void rtxPrintSinkUInt64(const RtxPrintSink* sink, const char* name, uint64_t value) {
    rtxPrintSinkF(sink, "%s = %" PRIu64 "\n", textOrNull(name), value);
}

void rtxPrintSinkCharStr(const RtxPrintSink* sink, const char* name, const char* cstring) {
    rtxPrintSinkF(sink, "%s = '%s'\n", textOrNull(name), textOrNull(cstring));
}

void rtxPrintSinkUnicodeCharStr(const RtxPrintSink* sink, const char* name, const uint16_t* str,
                                int nchars) {
    if (str == nullptr)
        return;
    rtxPrintSinkF(sink, "%s = '", textOrNull(name));
    // With nchars below 0 the loop runs to the first 0 unit; otherwise it covers exactly nchars
    // units, zero units included. For {0x41, 0x00e9} it writes A0x00e9, because printable ASCII
    // prints as the character and every other unit as four hex digits.
    for (int i = 0; nchars < 0 ? str[i] != 0 : i < nchars; i++) {
        if (str[i] >= 32 && str[i] <= 126)
            rtxPrintSinkF(sink, "%c", (char)str[i]);
        else
            rtxPrintSinkF(sink, "0x%04x", (unsigned)str[i]);
    }
    rtxPrintSinkF(sink, "'\n");
}

void rtxPrintSinkHexStr(const RtxPrintSink* sink, const char* name, uint32_t numocts,
                        const uint8_t* data) {
    // Null data counts as zero bytes, so no loop or dump reads through a null pointer, and the
    // output is just "name = 0x".
    if (data == nullptr)
        numocts = 0;
    // Up to 32 bytes stay on one line, so the three bytes 01 ab ff print as "name = 0x01abff".
    // From 33 bytes on, the bytes go to the hex dump under "name =".
    if (numocts <= RTX_PRINT_HEXSTR_MAX) {
        rtxPrintSinkF(sink, "%s = 0x", textOrNull(name));
        for (uint32_t i = 0; i < numocts; i++)
            rtxPrintSinkF(sink, "%02x", (unsigned)data[i]);
        rtxPrintSinkF(sink, "\n");
    } else {
        rtxPrintSinkF(sink, "%s =\n", textOrNull(name));
        sinkHexDump(sink, numocts, data);
    }
}

void rtxPrintSinkNVP(const RtxPrintSink* sink, const char* name, const RtxNVP* pnvp) {
    const char* label = textOrNull(name);
    // A null pair still prints both lines, with (null) as the values.
    rtxPrintSinkF(sink, "%s.name  = '%s'\n", label,
                  textOrNull(pnvp != nullptr ? pnvp->name : nullptr));
    rtxPrintSinkF(sink, "%s.value = '%s'\n", label,
                  textOrNull(pnvp != nullptr ? pnvp->value : nullptr));
}

void rtxPrintSinkHexBinary(const RtxPrintSink* sink, const char* name, uint32_t numocts,
                           const uint8_t* data) {
    const char* label = textOrNull(name);
    // As in the hex-string printer, null data counts as zero bytes, and the printed count shows
    // that 0.
    if (data == nullptr)
        numocts = 0;
    rtxPrintSinkF(sink, "%s.numocts = %" PRIu32 "\n", label, numocts);
    rtxPrintSinkF(sink, "%s.data = \n", label);
    sinkHexDump(sink, numocts, data);
}

void rtxPrintSinkReal(const RtxPrintSink* sink, const char* name, double value) {
    rtxPrintSinkF(sink, "%s = %g\n", textOrNull(name), value);
}

void rtxPrintSinkNull(const RtxPrintSink* sink, const char* name) {
    rtxPrintSinkF(sink, "%s = <null>\n", textOrNull(name));
}

/* ---- indentation ---- */

void rtxPrintSinkIndent(const RtxPrintSink* sink) {
    // The level is a count of spaces, written one at a time.
    for (int i = 0; i < *sink->pIndent; i++)
        rtxPrintSinkF(sink, " ");
}

// Each step is 3 spaces, and the level has no upper bound.
int rtxPrintSinkIncrIndent(const RtxPrintSink* sink) {
    *sink->pIndent += 3;
    return *sink->pIndent;
}

int rtxPrintSinkDecrIndent(const RtxPrintSink* sink) {
    // The floor at 0 handles levels that are not a multiple of 3: 2 minus 3 gives -1, which is
    // raised to 0. At 0 nothing changes.
    if (*sink->pIndent > 0)
        *sink->pIndent -= 3;
    if (*sink->pIndent < 0)
        *sink->pIndent = 0;
    return *sink->pIndent;
}

int rtxPrintSinkOpenBrace(const RtxPrintSink* sink, const char* name) {
    // The brace line is indented at the current level; only the lines inside it go one level
    // deeper.
    rtxPrintSinkIndent(sink);
    rtxPrintSinkF(sink, "%s {\n", textOrNull(name));
    return rtxPrintSinkIncrIndent(sink);
}

void rtxPrintSinkCloseBrace(const RtxPrintSink* sink) {
    // Lowering the level first aligns the closing brace with its opening line. If the brace opened
    // at 3, the contents sit at 6 and the closing brace returns to 3 spaces.
    rtxPrintSinkDecrIndent(sink);
    rtxPrintSinkIndent(sink);
    rtxPrintSinkF(sink, "}\n");
}

/* ---- standard-output family ---- */

void rtxPrintBoolean(const char* name, OSBOOL value) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkBoolean(&sink, name, value);
}

void rtxPrintInteger(const char* name, int32_t value) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkInteger(&sink, name, value);
}

void rtxPrintInt64(const char* name, int64_t value) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkInt64(&sink, name, value);
}

void rtxPrintUnsigned(const char* name, uint32_t value) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkUnsigned(&sink, name, value);
}

void rtxPrintUInt64(const char* name, uint64_t value) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkUInt64(&sink, name, value);
}

void rtxPrintCharStr(const char* name, const char* cstring) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkCharStr(&sink, name, cstring);
}

// UTF-8 text is written byte for byte, like any other C string.
void rtxPrintUTF8CharStr(const char* name, const char* cstring) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkCharStr(&sink, name, cstring);
}

void rtxPrintUnicodeCharStr(const char* name, const uint16_t* str, int nchars) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkUnicodeCharStr(&sink, name, str, nchars);
}

void rtxPrintHexStr(const char* name, uint32_t numocts, const uint8_t* data) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkHexStr(&sink, name, numocts, data);
}

void rtxPrintNVP(const char* name, const RtxNVP* pnvp) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkNVP(&sink, name, pnvp);
}

void rtxPrintHexBinary(const char* name, uint32_t numocts, const uint8_t* data) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkHexBinary(&sink, name, numocts, data);
}

void rtxPrintReal(const char* name, double value) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkReal(&sink, name, value);
}

void rtxPrintNull(const char* name) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkNull(&sink, name);
}

void rtxPrintIndent(void) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkIndent(&sink);
}

int rtxPrintIncrIndent(void) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    return rtxPrintSinkIncrIndent(&sink);
}

int rtxPrintDecrIndent(void) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    return rtxPrintSinkDecrIndent(&sink);
}

int rtxPrintOpenBrace(const char* name) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    return rtxPrintSinkOpenBrace(&sink, name);
}

void rtxPrintCloseBrace(void) {
    RtxPrintSink sink = rtxPrintStdoutSink();
    rtxPrintSinkCloseBrace(&sink);
}

/* ---- namespace declarations and files ---- */

/* The XML runtime's namespace record, as the items of a record's nsAttrs
 * list: prefix ("" or null for the default namespace), then URI. */
struct NSAttrItem {
    const char* prefix;
    const char* uri;
};

// The list arrives by value, and only its head pointer is walked. Each item's data is read as an
// NSAttrItem, so items must have that layout. Null items are skipped, and the result is always 0.
int rtxPrintNSAttrs(const char* name, const RtxDList data) {
    const char* label = textOrNull(name);
    for (RtxDListNode* node = data.head; node != nullptr; node = node->next) {
        const NSAttrItem* ns = (const NSAttrItem*)node->data;
        if (ns == nullptr)
            continue;
        // A prefix counts only when it has at least one character, so null and "" both give the
        // plain xmlns line.
        if (ns->prefix != nullptr && ns->prefix[0] != '\0')
            printf("%s.xmlns:%s = \"%s\"\n", label, ns->prefix, textOrNull(ns->uri));
        else
            printf("%s.xmlns = \"%s\"\n", label, textOrNull(ns->uri));
    }
    return 0;
}

int rtxPrintFile(const char* filename) {
    // A null file name is handled like a file that cannot be opened: RTERR_FILNOTFOU is returned,
    // and nothing is recorded on any context.
    FILE* fp = (filename != nullptr) ? fopen(filename, "r") : nullptr;
    if (fp == nullptr)
        return RTERR_FILNOTFOU;
    char piece[1024];
    // fgets stops at a newline or after 1023 characters, so a longer line arrives in several
    // pieces.
    while (fgets(piece, sizeof(piece), fp) != nullptr)
        puts(piece);
    fclose(fp);
    return 0;
}
