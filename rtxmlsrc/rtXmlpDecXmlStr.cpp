/* rtXmlpDecXmlStr.cpp - decoders of string-like values as text. The chunks
 * of the value are assembled in one growing heap buffer that becomes the
 * result. */
#include "rtXmlpDecXmlStr.h"

#include "rtXmlpUtil.h"
#include "rtxUTF8.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpDecXmlStr"

// Callback for rtXmlpReadValue: each chunk of the value is appended to the text buffer passed as
// state, and the append's status is handed back as the callback's result.
static int appendChunk(void* state, const char* chunk, uint32_t len) {
    return rtXmlpTextBufAppend((RtXmlpTextBuf*)state, chunk, len);
}

/* In replace and collapse mode tabs, line feeds and carriage returns
 * become spaces. */
static void replaceWhiteSpace(char* text, size_t len, int mode) {
    // Preserve mode, and any mode other than replace or collapse, leaves the text as it is.
    if (mode != XMLRD_WS_REPLACE && mode != XMLRD_WS_COLLAPSE)
        return;
    // The loop runs only when the scan reports a byte below 14, a range that holds tab (9), line
    // feed (10) and carriage return (13).
    if (!rtXmlRdHasByteBelowOr(text, len, '\r' + 1, 0, 0))
        return; /* no tab, line feed or carriage return */
    // Each byte is replaced one for one, so the length and the terminating NUL stay where they
    // were.
    for (size_t i = 0; i < len; i++) {
        if (text[i] == '\t' || text[i] == '\n' || text[i] == '\r')
            text[i] = ' ';
    }
}

int rtXmlpDecXmlStr(RtxContext* pctxt, RtXmlString* pvalue) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    int mode = pReader->mReqWhiteSpaceMode;
    // The requested mode is handed to the reader before the value is read.
    rtXmlRdSetWhiteSpaceMode(pReader, mode);
    // With no output the value is read and dropped; mReqWhiteSpaceMode is not reset on this path,
    // so the pending mode carries over to the next decode.
    if (pvalue == nullptr) {
        int stat = rtXmlpReadValue(pctxt, nullptr, nullptr, nullptr);
        return (stat < 0) ? LOG_RTERR(pctxt, stat) : 0;
    }
    // The output is cleared first, so that on every failure path value stays null.
    pvalue->value = nullptr;
    pvalue->cdata = FALSE;
    RtXmlpTextBuf text;
    rtXmlpTextBufInit(&text, pctxt, FALSE);
    OSBOOL cdata = FALSE;
    int stat = rtXmlpReadValue(pctxt, appendChunk, &text, &cdata);
    // The pending mode goes back to preserve right after the read, whether or not the read
    // succeeded, so a requested mode applies to one value only.
    pReader->mReqWhiteSpaceMode = XMLRD_WS_PRESERVE;
    char* result = nullptr;
    if (stat >= 0) {
        // The byte count is read before rtXmlpTextBufTake hands the text over, because
        // replaceWhiteSpace needs it.
        uint32_t len = text.len;
        result = rtXmlpTextBufTake(&text);
        if (result == nullptr) {
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
        } else {
            // White space is replaced before the UTF-8 check; only ASCII control bytes are
            // overwritten with spaces, so the replacement cannot turn valid UTF-8 into invalid
            // UTF-8.
            replaceWhiteSpace(result, len, mode);
            stat = rtxValidateUTF8(pctxt, result);
            if (stat < 0) {
                // On a bad encoding the taken text is released, so nothing of the value is left
                // for the caller.
                rtxMemHeapFreePtr(pctxt, result);
                stat = LOG_RTERR(pctxt, stat);
            }
        }
    } else {
        stat = LOG_RTERR(pctxt, stat);
    }
    if (stat < 0) {
        rtXmlpTextBufFree(&text);
        return stat;
    }
    // value and cdata are set only once every step has succeeded.
    pvalue->value = result;
    pvalue->cdata = cdata;
    return 0;
}

int rtXmlpDecDynUTF8Str(RtxContext* pctxt, const char** ppvalue) {
    RtXmlString value = {FALSE, nullptr};
    // A null ppvalue turns into the read-and-drop form of rtXmlpDecXmlStr.
    int stat = rtXmlpDecXmlStr(pctxt, (ppvalue == nullptr) ? nullptr : &value);
    if (ppvalue != nullptr)
        *ppvalue = value.value;
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

/* Copy into a fixed buffer: room left and whether it ran out. */
typedef struct FixedState {
    char* buf;
    size_t room; /* bytes left before the NUL */
    // Bytes copied so far; this is also the offset of the next chunk and the index where the NUL
    // goes.
    size_t len;
    OSBOOL overflow;
} FixedState;

// Each chunk is clipped to the room left. Example: with room 3 and a chunk of 5, 3 bytes are
// copied, room drops to 0, overflow is set and RTERR_STROVFLW is returned.
static int copyChunk(void* state, const char* chunk, uint32_t len) {
    FixedState* st = (FixedState*)state;
    size_t n = (len <= st->room) ? len : st->room;
    // With a null buf nothing is written, but len and room still advance, so the value is only
    // measured against bufsize.
    if (st->buf != nullptr)
        memcpy(st->buf + st->len, chunk, n);
    st->len += n;
    st->room -= n;
    if (n < len) {
        st->overflow = TRUE;
        return RTERR_STROVFLW;
    }
    return 0;
}

int rtXmlpDecUTF8Str(RtxContext* pctxt, char* buf, size_t bufsize) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    int mode = pReader->mReqWhiteSpaceMode;
    rtXmlRdSetWhiteSpaceMode(pReader, mode);
    // One byte is kept back for the NUL: bufsize 10 gives room 9, and bufsize 0 gives room 0, so
    // any non-empty value overflows.
    FixedState st = {buf, (bufsize > 0) ? bufsize - 1 : 0, 0, FALSE};
    int stat = rtXmlpReadValue(pctxt, copyChunk, &st, nullptr);
    pReader->mReqWhiteSpaceMode = XMLRD_WS_PRESERVE;
    // The NUL is written even when the read failed, so the part that fit is still a terminated
    // string.
    if (buf != nullptr && bufsize > 0)
        buf[st.len] = '\0';
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    // Replacement and validation need a real buffer; without one the call only measures the value.
    if (buf != nullptr && bufsize > 0) {
        replaceWhiteSpace(buf, st.len, mode);
        stat = rtxValidateUTF8(pctxt, buf);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }
    return 0;
}
