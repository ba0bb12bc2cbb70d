/* rtxError.h - error recording, status texts and error listings.
 *
 * A failing function records its failure in the context: a new error starts
 * with rtxErrSetNewData (after its text parameters were staged with the
 * rtxErrAdd...Parm family); every function the failure passes through on its
 * way out adds a module/line entry with rtxErrSetData. Status texts come from
 * a small process-wide registry of tables (common -1..-51, XML -200..-214). */
#ifndef RTXERROR_H
#define RTXERROR_H

#include "rtxCommonDefs.h"

struct RtxContext;

#define RTX_ERR_MAX_STACK 8
#define RTX_ERR_MAX_PARMS 5

typedef struct RtxErrStackEntry {
    const char* module; /* source module of the function that added the entry */
    int32_t line;       /* its source line */
} RtxErrStackEntry;

typedef struct RtxErrInfo {
    RtxErrStackEntry stack[RTX_ERR_MAX_STACK]; /* innermost first */
    int16_t status;                            /* 0 = not yet set */
    uint8_t stackCount;
    uint8_t parmCount;
    char* parms[RTX_ERR_MAX_PARMS]; /* heap copies */
    char* elemName;                 /* dotted element path, or null */
} RtxErrInfo;

/* Recording. Each returns status (null context: nothing recorded). */

/* Starts a new error with status, the staged parameters and a first
 * module/line entry. When no record can be allocated, a -10 error takes the
 * context's own record (errInfo) if that is not listed yet; otherwise
 * nothing is recorded and -10 is returned. */
int rtxErrSetNewData(struct RtxContext* pctxt, int status, const char* module, int lineno);

/* Adds a module/line entry to the newest error (its status stays unless it
 * had none; at most RTX_ERR_MAX_STACK entries) and hands it the staged
 * parameters; with no error listed it starts one. With XML information on
 * the context, the error's element path is built anew. */
int rtxErrSetData(struct RtxContext* pctxt, int status, const char* module, int lineno);

/* Appends an empty error record (node and record in one heap allocation)
 * to the list; null without memory or context. */
RtxErrInfo* rtxErrNewNode(struct RtxContext* pctxt);

/* Parameter staging: a heap copy of the text (or of the number in decimal,
 * the double as "%E") waits in errInfo for the next recording; a null text
 * stages "(null)". 1 = staged, 0 = five already staged or no memory. The
 * buffer parameter is the context buffer's text from the read position (at
 * most 100 bytes, up to a NUL). */
OSBOOL rtxErrAddStrParm(struct RtxContext* pctxt, const char* text);
OSBOOL rtxErrAddStrnParm(struct RtxContext* pctxt, const char* text, int n);
OSBOOL rtxErrAddIntParm(struct RtxContext* pctxt, int32_t value);
OSBOOL rtxErrAddUIntParm(struct RtxContext* pctxt, uint32_t value);
OSBOOL rtxErrAddInt64Parm(struct RtxContext* pctxt, int64_t value);
OSBOOL rtxErrAddUInt64Parm(struct RtxContext* pctxt, uint64_t value);
OSBOOL rtxErrAddDoubleParm(struct RtxContext* pctxt, double value);
OSBOOL rtxErrAddUniStrParm(struct RtxContext* pctxt, const uint16_t* text);
OSBOOL rtxErrAddCtxtBufParm(struct RtxContext* pctxt);

/* Registry of status-text tables. A row covers every status s with
 * end < s <= start; the text of s is texts[start - s]. A registered array
 * ends with a null pointer, which tells how many texts it holds (statuses
 * of the range beyond them have no text). */
#define RTX_ERR_TABLE_ROWS 5

typedef struct RtxErrTableRow {
    const char* const* texts;
    int32_t start; /* status of texts[0] */
    int32_t end;   /* first status past the range (exclusive) */
    int32_t count; /* texts before the null pointer */
} RtxErrTableRow;

extern RtxErrTableRow g_error_table[RTX_ERR_TABLE_ROWS];
extern int16_t g_numErrorTableEntries;

/* 1 when the row was added; 0 when the registry is full, texts is null or
 * the same texts array is already registered. */
OSBOOL rtxErrAddErrorTableEntry(const char* const* texts, int32_t start, int32_t end);

/* Registers the common texts (-1 to -98); 1 the first time, then 0. */
OSBOOL rtxErrInit(void);

/* Reading and listing. A null context reads as no errors. */

/* Number of listed errors. */
uint32_t rtxErrGetErrorCnt(struct RtxContext* pctxt);

/* Status of the oldest / newest error; 0 when none. */
int rtxErrGetFirstError(struct RtxContext* pctxt);
int rtxErrGetLastError(struct RtxContext* pctxt);

/* 0 without errors, the status of a single one, -50 (several) otherwise. */
int rtxErrGetStatus(struct RtxContext* pctxt);

/* Prints every error (status, message, element path, entries innermost
 * last) / one error to stdout. */
void rtxErrPrint(struct RtxContext* pctxt);
void rtxErrPrintElement(RtxErrInfo* pErrInfo);

/* The listing rtxErrPrint prints, as text: into the caller's buffer of
 * *pbufsize bytes (lines that do not fit whole are left out), or, without
 * one, into a heap text of a size that fits (its size to *pbufsize when
 * given). Null for a null context, a zero size or no memory. */
char* rtxErrGetText(struct RtxContext* pctxt, char* pbuf, size_t* pbufsize);

/* Hands the listing to cb (a fixed text when it cannot be built) and frees
 * the errors' parameters. */
typedef int (*RtxErrLogCB)(const char* text, void* cbArg);
void rtxErrLogUsingCB(struct RtxContext* pctxt, RtxErrLogCB cb, void* cbArg);

/* The error's message into bufp (bufsiz bytes with the NUL): its status
 * text, or the given text, with each "%s" replaced by the next parameter
 * ("?" when none); the message ends before a parameter that does not fit.
 * Returns bufp. */
char* rtxErrFmtMsg(RtxErrInfo* pErrInfo, char* bufp, size_t bufsiz);
char* rtxErrFmtMsgText(RtxErrInfo* pErrInfo, const char* text, char* bufp, size_t bufsiz);

/* The registered text of the error's status, or null. */
const char* rtxErrGetStatusText(RtxErrInfo* pErrInfo);

/* Clearing. */

/* Drops every error with its parameters and path; returns 0. */
int rtxErrReset(struct RtxContext* pctxt);

/* Drops the newest errorsToReset errors; returns 0. */
int rtxErrResetLastErrors(struct RtxContext* pctxt, int errorsToReset);

/* Frees the parameters of every error / of one error and clears its
 * status; the errors stay listed. */
void rtxErrFreeParms(struct RtxContext* pctxt);
void rtxErrFreeNodeParms(struct RtxContext* pctxt, RtxErrInfo* pErrInfo);

/* Prints the assertion report and ends the process with status -1. */
[[noreturn]] void rtxErrAssertionFailed(const char* conditionText, int lineNo,
                                        const char* fileName);

#endif
