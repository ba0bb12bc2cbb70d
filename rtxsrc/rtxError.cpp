/* rtxError.cpp - error recording, the registry of status-text tables, the
 * common status texts, error listings and the run-time assertion report.
 *
 * A recorded error is an RtxErrInfo that shares one heap allocation with its
 * list node in the context's errInfoList (oldest first). The newest error
 * collects one stack entry per function that passes the failure on. The
 * context's own errInfo stages parameters before the error they belong to
 * is recorded, and carries the no-memory error when no record can be had;
 * it is linked into the list through the context's errNode, never twice. */
#include "rtxError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "rtxCharStr.h"
#include "rtxContext.h"
#include "rtxDList.h"
#include "rtxMemory.h"
#include "rtxUCS.h"

#define RTX_THIS_MODULE "rtxError"

/* Texts of the common statuses -1 .. -51; the null pointer ends the table. */
static const char* const g_status_text[] = {
    "Encode buffer overflow",                                            /* -1 */
    "Unexpected end of buffer on decode",                                /* -2 */
    "Unexpected identifier encountered: expected = %s, parsed = %s",     /* -3 */
    "Enumerated value %s not in defined set",                            /* -4 */
    "Duplicate element in ASN.1 SET or XSD all type",                    /* -5 */
    "Missing required element in ASN.1 SET or XSD all type",             /* -6 */
    "Element index %s not within bounds of ASN.1 SET or XSD all type",   /* -7 */
    "Max elements defined for repeating field exceeded",                 /* -8 */
    "Element with identifier %s is an invalid option in choice",         /* -9 */
    "No dynamic memory available",                                       /* -10 */
    "Invalid hex string",                                                /* -11 */
    "Invalid real value",                                                /* -12 */
    "Max items in sized character or binary string field exceeded",      /* -13 */
    "Invalid value specification",                                       /* -14 */
    "Nesting level too deep",                                            /* -15 */
    "Value constraint violation: field %s, value %s",                    /* -16 */
    "Unexpected end of file detected",                                   /* -17 */
    "Invalid UTF-8 character at index %s",                               /* -18 */
    "Array index out of bounds",                                         /* -19 */
    "Invalid parameter passed to function or method",                    /* -20 */
    "Invalid value format",                                              /* -21 */
    "Context is not initialized",                                        /* -22 */
    "Value will not fit in target variable",                             /* -23 */
    "Character is not within the defined character set",                 /* -24 */
    "Invalid XML state for attempted operation",                         /* -25 */
    "Error condition returned from XML parser:\n%s",                     /* -26 */
    "Sequence elements not in correct order",                            /* -27 */
    "File not found or can't be opened",                                 /* -28 */
    "Read error",                                                        /* -29 */
    "Write error",                                                       /* -30 */
    "Invalid Base64 string",                                             /* -31 */
    "Socket error",                                                      /* -32 */
    "Attribute \"%s.%s\" not defined",                                   /* -33 */
    "Regexp error: %s: %s",                                              /* -34 */
    "Pattern match violation: field %s, value %s",                       /* -35 */
    "Missing required attribute \"%s\"",                                 /* -36 */
    "Host name could not be resolved",                                   /* -37 */
    "HTTP error: %s",                                                    /* -38 */
    "SOAP error. Code: %s, Reason:\n%s",                                 /* -39 */
    "",                                                                  /* -40 */
    "Unexpected element \"%s\" found",                                   /* -41 */
    "Invalid number of occurences of element %s (%s)",                   /* -42 */
    "Invalid message buffer",                                            /* -43 */
    "Decode of element \"%s.%s\" failed",                                /* -44 */
    "Decode of attribute \"%s.%s\" failed",                              /* -45 */
    "Current stream must be closed before opening a new stream",         /* -46 */
    "Unexpected null pointer value: %s",                                 /* -47 */
    "General failure",                                                   /* -48 */
    "Attribute '%s' value '%s' does not match defined fixed value",      /* -49 */
    "Multiple errors; see context error list for details on each error", /* -50 */
    "Derived type could not be decoded due to missing type info",        /* -51 */
    nullptr,
};

// Shown in place of a null parameter text, and in listings in place of a null module name.
static const char kNormalText[] = "normal completion status";
static const char kUnrecognizedText[] = "unrecognized completion status";
static const char kNullParmText[] = "(null)";
// Handed to the log callback when the heap listing cannot be built.
static const char kNoMemText[] = "ERROR : no memory available";

/* Bytes of the context buffer that rtxErrAddCtxtBufParm takes at most. */
#define RTX_ERR_CTXTBUF_PARM_MAX 100

// Rows are filled in registration order. A status lookup scans them in that order, so where ranges
// overlap, the row registered first wins.
RtxErrTableRow g_error_table[RTX_ERR_TABLE_ROWS];
int16_t g_numErrorTableEntries = 0;

/* Set while rtxErrSetData builds an element path: when the join records -10
 * as a new error, it goes onto the error being recorded instead, and that
 * nested recording must not build the path again. */
static thread_local bool t_buildingPath = false;

/* ---- recording ---------------------------------------------------------- */

static OSBOOL ownRecordListed(RtxContext* pctxt) {
    // Walks at most count nodes and stops at a null link. This tells whether the context's errNode
    // is already linked, so the own record is never appended a second time.
    RtxDListNode* node = pctxt->errInfoList.head;
    for (uint32_t i = 0; i < pctxt->errInfoList.count && node != nullptr; i++) {
        if (node == &pctxt->errNode)
            return TRUE;
        node = node->next;
    }
    return FALSE;
}

// The index stays below RTX_ERR_MAX_PARMS even if parmCount is larger. Each slot is set to null
// after freeing, so a later pass (as in rtxErrReset followed by dropError) skips it.
static void freeParmTexts(RtxContext* pctxt, RtxErrInfo* pErrInfo) {
    for (int i = 0; i < pErrInfo->parmCount && i < RTX_ERR_MAX_PARMS; i++) {
        if (pErrInfo->parms[i] != nullptr)
            rtxMemHeapFreePtr(pctxt, pErrInfo->parms[i]);
        pErrInfo->parms[i] = nullptr;
    }
    pErrInfo->parmCount = 0;
}

// A single zeroed allocation holds the list node followed by the record at
// RTX_DLIST_NODE_DATA_OFFSET. The record therefore starts with status 0, no entries and null
// parameters. Freeing the node pointer in dropError releases both.
RtxErrInfo* rtxErrNewNode(RtxContext* pctxt) {
    if (pctxt == nullptr)
        return nullptr;
    RtxDListNode* node = (RtxDListNode*)rtxMemHeapAllocZ(
        pctxt, (uint32_t)(RTX_DLIST_NODE_DATA_OFFSET + sizeof(RtxErrInfo)));
    if (node == nullptr)
        return nullptr;
    RtxErrInfo* pErrInfo = (RtxErrInfo*)((char*)node + RTX_DLIST_NODE_DATA_OFFSET);
    node->data = pErrInfo;
    rtxDListAppendNode(&pctxt->errInfoList, node);
    return pErrInfo;
}

// The new record becomes the list's tail, and rtxErrSetData then fills that tail.
int rtxErrSetNewData(RtxContext* pctxt, int status, const char* module, int lineno) {
    if (pctxt == nullptr)
        return status;
    // Reached only from the element-path join inside rtxErrSetData. The no-memory failure is added
    // as one more entry on the error being recorded, whose status is already set and therefore
    // stays.
    if (t_buildingPath)
        return rtxErrSetData(pctxt, status, module, lineno);
    // Checked before anything is appended, to decide whether the context's own record may still
    // serve as the fallback below.
    OSBOOL ownListed = ownRecordListed(pctxt);
    if (rtxErrNewNode(pctxt) != nullptr) {
        /* A listed own record keeps its no-memory status: clearing it
         * would turn that listed error into a "normal completion". */
        if (!ownListed)
            pctxt->errInfo.status = 0;
        return rtxErrSetData(pctxt, status, module, lineno);
    }
    // The fallback serves only a -10 status and only while the own record is unlisted. Its
    // parameters are left in place, so rtxErrSetData finds the record equal to the staged one and
    // keeps them as this error's parameters.
    if (status == RTERR_NOMEM && !ownListed) {
        RtxErrInfo* own = &pctxt->errInfo;
        own->status = 0;
        own->stackCount = 0;
        /* Not freed: after a context reset it may point into recycled memory. */
        own->elemName = nullptr;
        pctxt->errNode.data = own;
        rtxDListAppendNode(&pctxt->errInfoList, &pctxt->errNode);
        return rtxErrSetData(pctxt, status, module, lineno);
    }
    // Any other status without memory records nothing and returns -10 instead of the given status.
    return RTERR_NOMEM;
}

int rtxErrSetData(RtxContext* pctxt, int status, const char* module, int lineno) {
    if (pctxt == nullptr)
        return status;
    RtxDListNode* newest = pctxt->errInfoList.tail;
    // With nothing listed (or a tail without a record), the call starts a new error instead.
    if (newest == nullptr || newest->data == nullptr)
        return rtxErrSetNewData(pctxt, status, module, lineno);
    RtxErrInfo* pErrInfo = (RtxErrInfo*)newest->data;
    RtxErrInfo* staged = &pctxt->errInfo;

    // The first status set wins. For example, a -10 reported while an error with status -16 is
    // being recorded only adds an entry, and the status stays -16.
    if (pErrInfo->status == 0)
        pErrInfo->status = (int16_t)status;

    // Ownership of the staged heap texts moves to the newest error, replacing the texts it had.
    // This is skipped when nothing is staged, so an entry added on the way out keeps the error's
    // parameters. It is also skipped when the newest error is the own record itself.
    if (pErrInfo != staged && staged->parmCount > 0) {
        freeParmTexts(pctxt, pErrInfo);
        for (int i = 0; i < RTX_ERR_MAX_PARMS; i++) {
            pErrInfo->parms[i] = staged->parms[i];
            staged->parms[i] = nullptr;
        }
        pErrInfo->parmCount = staged->parmCount;
        staged->parmCount = 0;
    }

    // Entries past RTX_ERR_MAX_STACK are dropped without notice; the status is still returned.
    if (pErrInfo->stackCount < RTX_ERR_MAX_STACK) {
        pErrInfo->stack[pErrInfo->stackCount].module = module;
        pErrInfo->stack[pErrInfo->stackCount].line = lineno;
        pErrInfo->stackCount++;
    }

    // The path is rebuilt from the current element-name stack on every call, so it reflects the
    // stack at the latest recording. The flag routes a failure inside the join back onto this
    // error and stops the nested call from joining again.
    if (pctxt->pXMLInfo != nullptr && !t_buildingPath) {
        char* path = nullptr;
        t_buildingPath = true;
        int stat = rtxDListToUTF8Str(pctxt, &pctxt->elemNameStack, &path, '.');
        t_buildingPath = false;
        // The previous path is freed first. A failed join leaves the error with no path rather
        // than a stale one.
        rtxMemHeapFreePtr(pctxt, pErrInfo->elemName);
        pErrInfo->elemName = (stat == 0) ? path : nullptr;
    }
    return status;
}

/* ---- parameter staging ------------------------------------------------- */

/* Appends a heap text (already copied) to the staged parameters. */
static OSBOOL stageParm(RtxContext* pctxt, char* text) {
    // No bound check here; every caller tests parmsFull first.
    RtxErrInfo* staged = &pctxt->errInfo;
    staged->parms[staged->parmCount++] = text;
    return TRUE;
}

static OSBOOL parmsFull(RtxContext* pctxt) {
    // A null context counts as full, so each staging function returns 0 without touching it.
    return pctxt == nullptr || pctxt->errInfo.parmCount >= RTX_ERR_MAX_PARMS;
}

/* Stages a heap copy of exactly n bytes of text followed by a NUL. */
static OSBOOL addParmBytes(RtxContext* pctxt, const char* text, size_t n) {
    // n + 1 must fit the 32-bit allocation size. For example, n = UINT32_MAX would wrap the size
    // to 0.
    if (parmsFull(pctxt) || n >= UINT32_MAX)
        return FALSE;
    char* copy = (char*)rtxMemHeapAlloc(pctxt, (uint32_t)(n + 1));
    if (copy == nullptr)
        return FALSE;
    memcpy(copy, text, n);
    copy[n] = '\0';
    return stageParm(pctxt, copy);
}

OSBOOL rtxErrAddStrParm(RtxContext* pctxt, const char* text) {
    if (text == nullptr)
        text = kNullParmText;
    return addParmBytes(pctxt, text, strlen(text));
}

OSBOOL rtxErrAddStrnParm(RtxContext* pctxt, const char* text, int n) {
    // A negative length stages nothing and returns 0.
    if (n < 0)
        return FALSE;
    size_t count = (size_t)n;
    // For a null text, count is capped at the six bytes of "(null)", so the copy never reads past
    // that constant. For example, n = 20 stages "(null)".
    if (text == nullptr) {
        text = kNullParmText;
        if (count > sizeof(kNullParmText) - 1)
            count = sizeof(kNullParmText) - 1;
    }
    return addParmBytes(pctxt, text, count);
}

/* Stages a number as decimal text written by one of the integer writers. */
template <typename T>
static OSBOOL addNumParm(RtxContext* pctxt, T value, int (*toText)(T, char*, uint32_t, char)) {
    // 32 bytes hold any 64-bit decimal with its sign and NUL (at most 22 bytes). The stack text is
    // copied by rtxErrAddStrParm, so nothing refers to it afterwards.
    char text[32];
    if (toText(value, text, sizeof(text), 0) < 0)
        return FALSE;
    return rtxErrAddStrParm(pctxt, text);
}

OSBOOL rtxErrAddIntParm(RtxContext* pctxt, int32_t value) {
    return addNumParm(pctxt, value, rtxIntToCharStr);
}

OSBOOL rtxErrAddUIntParm(RtxContext* pctxt, uint32_t value) {
    return addNumParm(pctxt, value, rtxUIntToCharStr);
}

OSBOOL rtxErrAddInt64Parm(RtxContext* pctxt, int64_t value) {
    return addNumParm(pctxt, value, rtxInt64ToCharStr);
}

OSBOOL rtxErrAddUInt64Parm(RtxContext* pctxt, uint64_t value) {
    return addNumParm(pctxt, value, rtxUInt64ToCharStr);
}

OSBOOL rtxErrAddDoubleParm(RtxContext* pctxt, double value) {
    char text[32];
    // snprintf truncates to 31 characters. For example, 1.5 becomes "1.500000E+00".
    snprintf(text, sizeof(text), "%E", value);
    return rtxErrAddStrParm(pctxt, text);
}

OSBOOL rtxErrAddUniStrParm(RtxContext* pctxt, const uint16_t* text) {
    if (text == nullptr)
        return rtxErrAddStrParm(pctxt, "");
    // Checked before converting, so a full list causes no conversion.
    if (parmsFull(pctxt))
        return FALSE;
    // The converted text is staged as returned, without a further copy, and is later freed with
    // rtxMemHeapFreePtr like every other parameter.
    char* converted = rtxUCSToCStr(pctxt, text);
    return (converted != nullptr) ? stageParm(pctxt, converted) : FALSE;
}

OSBOOL rtxErrAddCtxtBufParm(RtxContext* pctxt) {
    if (pctxt == nullptr)
        return FALSE;
    const RtxCtxtBuffer* buf = &pctxt->buffer;
    // Without data, or with the read position at or past the end, an empty text is staged so the
    // parameter count still advances.
    if (buf->data == nullptr || buf->byteIndex >= buf->size)
        return rtxErrAddStrnParm(pctxt, "", 0);
    /* The text from the read position up to a NUL, never past the end. */
    const char* text = (const char*)buf->data + buf->byteIndex;
    // Example: size 500 and byteIndex 450 give 50 bytes; with no NUL among them, all 50 are
    // staged. At byteIndex 0 the cap allows 100.
    size_t avail = buf->size - buf->byteIndex;
    if (avail > RTX_ERR_CTXTBUF_PARM_MAX)
        avail = RTX_ERR_CTXTBUF_PARM_MAX;
    const void* nul = memchr(text, '\0', avail);
    size_t n = (nul != nullptr) ? (size_t)((const char*)nul - text) : avail;
    return rtxErrAddStrnParm(pctxt, text, (int)n);
}

/* ---- registry ------------------------------------------------------------ */

OSBOOL rtxErrAddErrorTableEntry(const char* const* texts, int32_t start, int32_t end) {
    if (texts == nullptr || g_numErrorTableEntries >= RTX_ERR_TABLE_ROWS)
        return FALSE;
    // A second registration of the same array is refused, which is why rtxErrInit returns 0 after
    // its first call.
    for (int i = 0; i < g_numErrorTableEntries; i++) {
        if (g_error_table[i].texts == texts)
            return FALSE;
    }
    // Computed in 64 bits so extreme bounds cannot overflow. For -1 and -99 the range is 98
    // statuses, and count stops at the null pointer: 51 for the common table. A start not above
    // end gives count 0.
    int64_t range = (int64_t)start - (int64_t)end;
    int32_t count = 0;
    while (count < range && texts[count] != nullptr)
        count++;
    RtxErrTableRow* row = &g_error_table[g_numErrorTableEntries++];
    row->texts = texts;
    row->start = start;
    row->end = end;
    row->count = count;
    return TRUE;
}

OSBOOL rtxErrInit(void) {
    // The covered range is -1 through -98, because end is exclusive. Statuses -52 to -98 lie past
    // the 51 texts and have no text.
    return rtxErrAddErrorTableEntry(g_status_text, -1, -99);
}

const char* rtxErrGetStatusText(RtxErrInfo* pErrInfo) {
    if (pErrInfo == nullptr)
        return nullptr;
    int32_t status = pErrInfo->status;
    for (int i = 0; i < g_numErrorTableEntries; i++) {
        const RtxErrTableRow* row = &g_error_table[i];
        // Example: status -16 lies in the common row (-99 < -16 <= -1), so idx = 15 and the text
        // is texts[15]. Status -60 gives idx 59, which is not below 51, so null is returned and
        // rtxErrFmtMsg falls back to "unrecognized completion status".
        if (row->end < status && status <= row->start) {
            int64_t idx = (int64_t)row->start - status;
            return (idx < row->count) ? row->texts[idx] : nullptr;
        }
    }
    return nullptr;
}

/* ---- reading and formatting ---------------------------------------------- */

uint32_t rtxErrGetErrorCnt(RtxContext* pctxt) {
    return (pctxt != nullptr) ? pctxt->errInfoList.count : 0;
}

static int nodeStatus(const RtxDListNode* node) {
    return (node != nullptr && node->data != nullptr) ? ((const RtxErrInfo*)node->data)->status : 0;
}

int rtxErrGetFirstError(RtxContext* pctxt) {
    return (pctxt != nullptr) ? nodeStatus(pctxt->errInfoList.head) : 0;
}

int rtxErrGetLastError(RtxContext* pctxt) {
    return (pctxt != nullptr) ? nodeStatus(pctxt->errInfoList.tail) : 0;
}

int rtxErrGetStatus(RtxContext* pctxt) {
    uint32_t count = rtxErrGetErrorCnt(pctxt);
    if (count == 0)
        return 0;
    // For example, two listed errors give -50 whatever their statuses. A single error whose status
    // was cleared by rtxErrFreeParms reads as 0.
    return (count == 1) ? nodeStatus(pctxt->errInfoList.head) : RTERR_MULTIPLE;
}

char* rtxErrFmtMsgText(RtxErrInfo* pErrInfo, const char* text, char* bufp, size_t bufsiz) {
    if (bufp == nullptr || bufsiz == 0)
        return bufp;
    size_t len = 0;  /* text so far */
    int parmIdx = 0; /* next parameter */
    int parmCount = (pErrInfo != nullptr) ? pErrInfo->parmCount : 0;
    if (parmCount > RTX_ERR_MAX_PARMS)
        parmCount = RTX_ERR_MAX_PARMS;
    // One byte is kept back for the NUL. The checks below keep len at most room, so the final NUL
    // always fits.
    const size_t room = bufsiz - 1; /* characters that fit before the NUL */

    for (const char* p = (text != nullptr) ? text : ""; *p != '\0'; p++) {
        // A "%" not followed by "s", including a trailing one, is copied as an ordinary character.
        if (p[0] == '%' && p[1] == 's') {
            // A missing parameter becomes "?", and a null slot leaves parmIdx where it is.
            // Example: "Attribute \"%s.%s\" not defined" with the one parameter "a" gives
            // Attribute "a.?" not defined.
            const char* parm = (parmIdx < parmCount) ? pErrInfo->parms[parmIdx] : nullptr;
            if (parm != nullptr) {
                size_t plen = strlen(parm);
                // A parameter is copied only whole. Example: bufsiz 10 (room 9), len 5 and
                // parameter "abcde" give 10 >= 9, so the message stops at its first five
                // characters.
                if (len + plen >= room)
                    break; /* the message ends before a parameter that does not fit */
                memcpy(bufp + len, parm, plen);
                len += plen;
                parmIdx++;
            } else {
                if (len >= room)
                    break;
                bufp[len++] = '?';
            }
            // Together with the loop's own increment, this moves past the whole "%s".
            p++; /* past the "s" */
        } else {
            if (len >= room)
                break;
            bufp[len++] = *p;
        }
    }
    bufp[len] = '\0';
    return bufp;
}

char* rtxErrFmtMsg(RtxErrInfo* pErrInfo, char* bufp, size_t bufsiz) {
    const char* text;
    // Any status of 0 or above, positive ones included, reads as normal completion.
    if (pErrInfo == nullptr || pErrInfo->status >= 0) {
        text = kNormalText;
    } else {
        text = rtxErrGetStatusText(pErrInfo);
        if (text == nullptr)
            text = kUnrecognizedText;
    }
    /* Fixed texts hold no "%s"; formatting them too keeps one bounded path. */
    return rtxErrFmtMsgText(pErrInfo, text, bufp, bufsiz);
}

void rtxErrPrintElement(RtxErrInfo* pErrInfo) {
    if (pErrInfo == nullptr)
        return;
    // Messages longer than 399 characters are cut by rtxErrFmtMsgText.
    char msg[400];
    printf("ERROR: Status %d\n", pErrInfo->status);
    printf("%s\n", rtxErrFmtMsg(pErrInfo, msg, sizeof(msg)));
    if (pErrInfo->elemName != nullptr)
        printf("Element name: %s\n", pErrInfo->elemName);
    printf("Stack trace:");
    // Entries are printed from the last added to the first, and the index is kept within the stack
    // array.
    for (int i = pErrInfo->stackCount; i > 0 && i <= RTX_ERR_MAX_STACK; i--) {
        const RtxErrStackEntry* entry = &pErrInfo->stack[i - 1];
        printf("  Module: %s, Line %d\n", entry->module != nullptr ? entry->module : kNullParmText,
               (int)entry->line);
    }
}

void rtxErrPrint(RtxContext* pctxt) {
    if (pctxt == nullptr)
        return;
    // Oldest error first, in list order.
    for (RtxDListNode* node = pctxt->errInfoList.head; node != nullptr; node = node->next)
        rtxErrPrintElement((RtxErrInfo*)node->data);
    fflush(stdout);
}

/* Appends the pieces of one line to the listing; a line that does not fit
 * as a whole is taken back, so the listing never holds a partial line. */
static bool appendLine(char* buf, uint32_t size, std::initializer_list<const char*> pieces) {
    // The listing's length before this line, where it is cut back to if any piece fails to append.
    // Empty pieces are skipped without a call.
    size_t start = strlen(buf);
    for (const char* piece : pieces) {
        if (piece == nullptr)
            piece = kNullParmText;
        if (*piece != '\0' && rtxStrcat(buf, size, piece) == nullptr) {
            buf[start] = '\0';
            return false;
        }
    }
    return true;
}

char* rtxErrGetText(RtxContext* pctxt, char* pbuf, size_t* pbufsize) {
    if (pctxt == nullptr)
        return nullptr;
    char* buf;
    size_t size;
    // Caller's buffer mode: the size is read but not written back.
    if (pbuf != nullptr && pbufsize != nullptr) {
        buf = pbuf;
        size = *pbufsize;
        if (size == 0)
            return nullptr;
    } else {
        // Size estimate: 200 bytes, plus 100 for each entry and two more lines per error, plus the
        // path length and 20. Example: one error with 3 entries and path "a.b" gives 200 + 500 +
        // 23 = 723.
        size = 200;
        for (RtxDListNode* node = pctxt->errInfoList.head; node != nullptr; node = node->next) {
            const RtxErrInfo* info = (const RtxErrInfo*)node->data;
            size += ((size_t)info->stackCount + 2) * 100;
            if (info->elemName != nullptr)
                size += strlen(info->elemName) + 20;
        }
        // The heap allocation takes a 32-bit size.
        if (size > UINT32_MAX)
            return nullptr;
        buf = (char*)rtxMemHeapAlloc(pctxt, (uint32_t)size);
        if (buf == nullptr)
            return nullptr;
        if (pbufsize != nullptr)
            *pbufsize = size;
    }
    // A larger caller buffer is used only up to UINT32_MAX bytes, the size type the append takes.
    uint32_t bufsize = (size > UINT32_MAX) ? UINT32_MAX : (uint32_t)size;
    // The listing starts empty, as appendLine measures it with strlen.
    buf[0] = '\0';

    for (RtxDListNode* node = pctxt->errInfoList.head; node != nullptr; node = node->next) {
        RtxErrInfo* info = (RtxErrInfo*)node->data;
        // 16 bytes hold any int32 in decimal. msg cuts each message to 199 characters.
        char number[16];
        char msg[200];
        rtxIntToCharStr(info->status, number, sizeof(number), 0);
        // A header or message line that does not fit ends the whole listing.
        if (!appendLine(buf, bufsize, {"ERROR: Status ", number, "\n"}) ||
            !appendLine(buf, bufsize, {rtxErrFmtMsg(info, msg, sizeof(msg)), "\n"}))
            break;
        if (info->elemName != nullptr &&
            !appendLine(buf, bufsize, {"Element name: ", info->elemName, "\n"}))
            break;
        if (!appendLine(buf, bufsize, {"Stack trace:\n"}))
            break;
        for (int i = info->stackCount; i > 0 && i <= RTX_ERR_MAX_STACK; i--) {
            const RtxErrStackEntry* entry = &info->stack[i - 1];
            rtxIntToCharStr(entry->line, number, sizeof(number), 0);
            if (!appendLine(buf, bufsize, {"  Module: ", entry->module, " Line ", number, "\n"}))
                break; /* on with the next error */
        }
    }
    return buf;
}

void rtxErrLogUsingCB(RtxContext* pctxt, RtxErrLogCB cb, void* cbArg) {
    if (pctxt == nullptr)
        return;
    // Built in its own heap text of estimated size rather than a caller buffer.
    char* text = rtxErrGetText(pctxt, nullptr, nullptr);
    if (cb != nullptr)
        cb((text != nullptr) ? text : kNoMemText, cbArg);
    // Runs after the callback. It also sets every status to 0 while the errors stay listed.
    rtxErrFreeParms(pctxt);
}

/* ---- clearing ------------------------------------------------------------ */

void rtxErrFreeNodeParms(RtxContext* pctxt, RtxErrInfo* pErrInfo) {
    if (pErrInfo == nullptr)
        return;
    freeParmTexts(pctxt, pErrInfo);
    // A cleared status lets the next rtxErrSetData on this record set a new one.
    pErrInfo->status = 0;
}

void rtxErrFreeParms(RtxContext* pctxt) {
    if (pctxt == nullptr)
        return;
    for (RtxDListNode* node = pctxt->errInfoList.head; node != nullptr; node = node->next)
        rtxErrFreeNodeParms(pctxt, (RtxErrInfo*)node->data);
}

/* Frees one listed error. The node of the context's own record is only
 * unlinked; every other node goes with the record behind it. */
static void dropError(RtxContext* pctxt, RtxDListNode* node) {
    RtxErrInfo* info = (RtxErrInfo*)node->data;
    if (info != nullptr) {
        rtxErrFreeNodeParms(pctxt, info);
        // The path is freed here rather than in rtxErrFreeNodeParms, so clearing parameters keeps
        // it.
        rtxMemHeapFreePtr(pctxt, info->elemName);
        info->elemName = nullptr;
    }
    // Unlinked before freeing, because the record lives in the node's own memory.
    rtxDListRemove(&pctxt->errInfoList, node);
    // errNode is part of the context, not a heap block.
    if (node != &pctxt->errNode)
        rtxMemHeapFreePtr(pctxt, node);
}

int rtxErrResetLastErrors(RtxContext* pctxt, int errorsToReset) {
    if (pctxt == nullptr)
        return 0;
    // Drops newest first and stops early when the list empties. A count of zero or less drops
    // nothing.
    for (int i = 0; i < errorsToReset && pctxt->errInfoList.tail != nullptr; i++)
        dropError(pctxt, pctxt->errInfoList.tail);
    return 0;
}

int rtxErrReset(RtxContext* pctxt) {
    if (pctxt == nullptr)
        return 0;
    // Parameters are freed first; dropError then finds the slots null and skips them.
    rtxErrFreeParms(pctxt);
    while (pctxt->errInfoList.tail != nullptr)
        dropError(pctxt, pctxt->errInfoList.tail);
    // Leaves head, tail and count in their empty state.
    rtxDListInit(&pctxt->errInfoList);
    return 0;
}

/* ---- assertion ----------------------------------------------------------- */

void rtxErrAssertionFailed(const char* conditionText, int lineNo, const char* fileName) {
    printf("Run-time assertion '%s' failed.  Line %d, File %s\n", conditionText, lineNo, fileName);
    // Flushed so the report appears before the process ends.
    fflush(stdout);
    exit(-1);
}
