/* rtXmlpDecAny.cpp - raw copies of wildcard content.
 *
 * The copy is taken from the reader's input bytes, not from the chunks it
 * hands out: a saved reader position marks the first byte not yet copied,
 * which keeps those bytes in the buffer (a stream's pre-read buffer moves
 * the position along when it shifts), and at every event whose bytes are
 * complete the input up to the reader's position is appended. So text,
 * references, comments, processing instructions and CDATA sections come
 * out exactly as written, while the reader still checks them (references,
 * UTF-8, well-formed tags). The output grows geometrically. */
#include "rtXmlpDecAny.h"

#include "rtXmlpUtil.h"
#include "rtxError.h"
#include "rtxUTF8.h"

#define RTX_THIS_MODULE "rtXmlpDecAny"

/* Appends the input from the copy position up to end and moves the copy
 * position there. 0 or -10 (not recorded). */
static int copyTo(RtXmlReader* pReader, RtXmlpTextBuf* pOut, uint32_t end) {
    RtXmlReaderMark* mark = (RtXmlReaderMark*)rtXmlRdStackGetTop(&pReader->mMarks);
    if (end <= mark->pos)
        return 0;
    int stat = rtXmlpTextBufAppend(pOut, pReader->mpBuf + mark->pos, end - mark->pos);
    mark->pos = end;
    return stat;
}

/* Runs the copy with the copy position saved on the reader's mark stack.
 * Returns 0 or a status (recorded, except -10). */
static int copyContent(RtxContext* pctxt, RtXmlReader* pReader, RtXmlpTextBuf* pOut,
                       OSBOOL withTags, int32_t level, OSBOOL emptyTag) {
    int stat = 0;
    if (withTags) /* the start tag, from its "<" */
        stat = copyTo(pReader, pOut, pReader->mPos);
    while (stat == 0) {
        int kind = rtXmlRdNext(pReader);
        if (kind < 0)
            return LOG_RTERR(pctxt, kind);
        switch (kind) {
        case XMLRD_END_DOCUMENT:
            return LOG_RTXMLPERRNEW(pctxt, XML_E_UNEXPEOF);
        case XMLRD_CHARACTERS:
            /* An empty chunk may come after its element's end tag was
             * read; only chunks with data end inside the content. */
            if (pReader->mDataLen > 0)
                stat = copyTo(pReader, pOut, pReader->mPos);
            break;
        case XMLRD_END_ELEMENT:
            if (pReader->mLastEvent.level == level) {
                if (withTags)
                    stat = copyTo(pReader, pOut, pReader->mPos);
                else if (!emptyTag) /* up to the end tag's "</" */
                    stat = copyTo(pReader, pOut, (uint32_t)(pReader->mTokenMark - 2));
                return stat;
            }
            stat = copyTo(pReader, pOut, pReader->mPos);
            break;
        default: /* start tags, comments, processing instructions */
            stat = copyTo(pReader, pOut, pReader->mPos);
            break;
        }
    }
    return stat;
}

int rtXmlpDecAnyCopy(RtxContext* pctxt, const char** ppvalue, OSBOOL withTags) {
    if (ppvalue != nullptr)
        *ppvalue = nullptr;
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    int32_t level = pReader->mLevel;
    if (withTags)
        pReader->mConsumedLevel = level;
    OSBOOL emptyTag = pReader->mEmptyElement;
    rtXmlRdSetWhiteSpaceMode(pReader, XMLRD_WS_PRESERVE);
    pReader->mCharsNotExpected = FALSE;
    pReader->mDataMode = 0;
    rtXmlRdMarkPos(pReader);
    RtXmlReaderMark* mark = (RtXmlReaderMark*)rtXmlRdStackGetTop(&pReader->mMarks);
    if (mark == nullptr)
        return LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
    if (withTags) /* the start tag's "<" stands before its name */
        mark->pos = (uint32_t)(pReader->mTokenMark - 1);

    RtXmlpTextBuf out;
    rtXmlpTextBufInit(&out, pctxt, FALSE);
    int stat = copyContent(pctxt, pReader, &out, withTags, level, emptyTag);
    rtXmlRdResetMarkedPos(pReader);
    if (stat == RTERR_NOMEM)
        stat = LOG_RTXMLPERRNEW(pctxt, stat);
    char* text = nullptr;
    if (stat == 0 && out.len > 0) {
        text = rtXmlpTextBufTake(&out);
        if (text == nullptr)
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
        else if ((stat = rtxValidateUTF8(pctxt, text)) < 0)
            rtxMemHeapFreePtr(pctxt, text);
        else
            stat = 0;
    }
    rtXmlpTextBufFree(&out);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (ppvalue != nullptr)
        *ppvalue = text;
    else if (text != nullptr)
        rtxMemHeapFreePtr(pctxt, text);
    return 0;
}

int rtXmlpDecAny(RtxContext* pctxt, const char** ppvalue) {
    int stat = rtXmlpDecAnyCopy(pctxt, ppvalue, FALSE);
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}
