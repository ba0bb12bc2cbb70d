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

/* Recording */
int rtxErrSetNewData(struct RtxContext* pctxt, int status, const char* module, int lineno);
int rtxErrSetData(struct RtxContext* pctxt, int status, const char* module, int lineno);
RtxErrInfo* rtxErrNewNode(struct RtxContext* pctxt);

/* Parameter staging: 1 = staged, 0 = five already staged or no memory. */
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
OSBOOL rtxErrInit(void);

/* Reading and listing */
uint32_t rtxErrGetErrorCnt(struct RtxContext* pctxt);
int rtxErrGetFirstError(struct RtxContext* pctxt);
int rtxErrGetLastError(struct RtxContext* pctxt);
int rtxErrGetStatus(struct RtxContext* pctxt);
void rtxErrPrint(struct RtxContext* pctxt);
void rtxErrPrintElement(RtxErrInfo* pErrInfo);
char* rtxErrGetText(struct RtxContext* pctxt, char* pbuf, size_t* pbufsize);
typedef int (*RtxErrLogCB)(const char* text, void* cbArg);
void rtxErrLogUsingCB(struct RtxContext* pctxt, RtxErrLogCB cb, void* cbArg);
char* rtxErrFmtMsg(RtxErrInfo* pErrInfo, char* bufp, size_t bufsiz);
char* rtxErrFmtMsgText(RtxErrInfo* pErrInfo, const char* text, char* bufp, size_t bufsiz);
const char* rtxErrGetStatusText(RtxErrInfo* pErrInfo);

/* Clearing */
int rtxErrReset(struct RtxContext* pctxt);
int rtxErrResetLastErrors(struct RtxContext* pctxt, int errorsToReset);
void rtxErrFreeParms(struct RtxContext* pctxt);
void rtxErrFreeNodeParms(struct RtxContext* pctxt, RtxErrInfo* pErrInfo);

/* Prints the assertion report and ends the process with status -1. */
[[noreturn]] void rtxErrAssertionFailed(const char* conditionText, int lineNo,
                                        const char* fileName);

#endif
