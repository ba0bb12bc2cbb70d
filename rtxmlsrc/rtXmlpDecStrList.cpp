/* rtXmlpDecStrList.cpp - decoders of white-space separated lists. Items are
 * cut out of the reader's chunks as they come and may continue across
 * chunk boundaries; each item takes exactly the room it needs. */
#include "rtXmlpDecStrList.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpDecStrList"

// Shared with feedList across chunks: item holds the part of an item read so far, so a word split
// between two chunks becomes one item.
typedef struct ListState {
    RtxContext* pctxt;
    RtxDList* plist;
    OSBOOL asXmlStr;
    RtXmlpTextBuf item; /* the item being assembled */
} ListState;

static bool isListSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

/* Appends the assembled item (when not empty) to the list. */
static int finishItem(ListState* st, OSBOOL cdata) {
    // Adjacent separators or a value ending in white space leave an empty item, which adds nothing
    // to the list.
    if (st->item.len == 0)
        return 0;
    char* text = rtXmlpTextBufTake(&st->item);
    if (text == nullptr)
        return RTERR_NOMEM;
    void* data = text;
    // With asXmlStr the text is wrapped in a zeroed RtXmlString record, and cdata marks that
    // record.
    if (st->asXmlStr) {
        RtXmlString* rec = (RtXmlString*)rtxMemHeapAllocZ(st->pctxt, sizeof(RtXmlString));
        if (rec == nullptr) {
            rtxMemHeapFreePtr(st->pctxt, text);
            return RTERR_NOMEM;
        }
        rec->value = text;
        rec->cdata = cdata;
        data = rec;
    }
    // On a failed append both the record and its text are freed, so no half-built item stays on
    // the heap.
    if (rtxDListAppend(st->pctxt, st->plist, data) == nullptr) {
        if (st->asXmlStr)
            rtxMemHeapFreePtr(st->pctxt, data);
        rtxMemHeapFreePtr(st->pctxt, text);
        return RTERR_NOMEM;
    }
    return 0;
}

static int feedList(void* state, const char* chunk, uint32_t len) {
    ListState* st = (ListState*)state;
    uint32_t i = 0;
    while (i < len) {
        uint32_t start = i;
        while (i < len && !isListSpace(chunk[i]))
            i++;
        if (rtXmlpTextBufAppend(&st->item, chunk + start, i - start) != 0)
            return RTERR_NOMEM;
        // Only a separator ends an item. Text that reaches the end of the chunk stays in item,
        // either for the next chunk or for the final finishItem call.
        if (i < len) { /* a white-space character ends the item */
            int stat = finishItem(st, FALSE);
            if (stat != 0)
                return stat;
            i++;
        }
    }
    return 0;
}

int rtXmlpDecStrList_(RtxContext* pctxt, RtxDList* plist, OSBOOL asXmlStr) {
    rtXmlRdSetWhiteSpaceMode(rtXmlpReaderOf(pctxt), XMLRD_WS_COLLAPSE);
    if (plist == nullptr) {
        // With no list the value is still consumed, so the reader moves past it.
        int stat = rtXmlpReadValue(pctxt, nullptr, nullptr, nullptr);
        return (stat < 0) ? LOG_RTERR(pctxt, stat) : 0;
    }
    ListState st = {pctxt, plist, asXmlStr, {}};
    rtXmlpTextBufInit(&st.item, pctxt, TRUE);
    OSBOOL cdata = FALSE;
    int stat = rtXmlpReadValue(pctxt, feedList, &st, &cdata);
    if (stat >= 0) {
        // The last item is ended here, and it alone gets the cdata flag that the reader reports.
        stat = finishItem(&st, cdata);
        if (stat != 0)
            stat = LOG_RTXMLPERRNEW(pctxt, stat);
    } else {
        stat = LOG_RTERR(pctxt, stat);
    }
    rtXmlpTextBufFree(&st.item);
    if (stat < 0) {
        // Any failure empties the whole list, including the items appended before the failure.
        rtxDListFreeAll(pctxt, plist);
        return stat;
    }
    return 0;
}

int rtXmlpDecStrList(RtxContext* pctxt, RtxDList* plist) {
    int stat = rtXmlpDecStrList_(pctxt, plist, FALSE);
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

int rtXmlpDecXmlStrList(RtxContext* pctxt, RtxDList* plist) {
    int stat = rtXmlpDecStrList_(pctxt, plist, TRUE);
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}
