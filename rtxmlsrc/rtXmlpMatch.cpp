/* rtXmlpMatch.cpp - start- and end-tag matching, levels, modes, the
 * namespace URI table, saved positions and list-mode support. */
#include "rtXmlpMatch.h"

#include "rtXmlpCreateReader.h"
#include "rtXmlpUtil.h"
#include "rtxDiag.h"
#include "rtxError.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpMatch"

/* Text of a namespace index for error parameters. */
static const char* nsText(RtXmlReader* pReader, int16_t nsIndex) {
    // Index 0 means no namespace and is shown as empty text.
    if (nsIndex == 0)
        return "";
    // Row n is stored at mppNsURIs[n - 1]; an index out of range, or no table at all, gives "?".
    // Example: index 2 with a count of 3 reads mppNsURIs[1].
    if (nsIndex < 0 || nsIndex > pReader->mNsURICount || pReader->mppNsURIs == nullptr)
        return "?";
    return pReader->mppNsURIs[nsIndex - 1];
}

int rtXmlpMatchStartTag(RtxContext* pctxt, const char* elemLocalName, int16_t nsidx) {
    RtXmlReader* pReader = rtXmlpGetReader(pctxt);
    RtXmlReaderEvent event = rtXmlRdGetLastEvent(pReader);
    // When the last event is not a start tag, the reader is advanced to the next start tag one
    // level below that event's level.
    if (event.kind != XMLRD_START_ELEMENT) {
        int stat = rtXmlRdNextEvent(pReader, XMLRD_START_ELEMENT, event.level + 1, nullptr);
        if (stat < 0)
            return stat;
    }
    RtXmlStrFrag name;
    int16_t nsIndex = 0;
    int stat = rtXmlRdGetTagName(pReader, &name, &nsIndex);
    if (stat < 0)
        return stat;
    size_t expectedLen = strlen(elemLocalName);
    // nsidx -1 or 0 accepts any namespace. The name must match exactly in length and bytes, so
    // "ord" does not match "order".
    if ((nsidx == -1 || nsidx == 0 || nsidx == nsIndex) && name.length == expectedLen &&
        memcmp(name.value, elemLocalName, expectedLen) == 0) {
        // The tag is consumed, its scope entered and its name pushed; rtXmlpMarkLastEventActive
        // and rtXmlpMatchEndTag undo these steps in reverse.
        rtXmlRdMarkLastEventDone(pReader);
        rtXmlpNsScopeEnter(pctxt, pReader);
        rtxDiagPrint(pctxt, "rtXmlpMatchStartTag: localName = '%-*.*s'\n", (int)name.length,
                     (int)name.length, name.value);
        rtXmlpPushElemName(pctxt, pReader, elemLocalName);
        return 0;
    }
    // Four parameters are staged in this order: expected namespace, expected name, parsed
    // namespace, parsed name. The start tag stays unconsumed.
    rtxErrAddStrParm(pctxt, nsText(pReader, nsidx));
    rtxErrAddStrParm(pctxt, elemLocalName);
    rtxErrAddStrParm(pctxt, nsText(pReader, nsIndex));
    rtxErrAddStrnParm(pctxt, name.value, (int)name.length);
    return LOG_RTXMLPERRNEW(pctxt, XML_E_IDNOTFOU);
}

/* Stages the local name of the current tag as the error parameter. */
static void stageTagName(RtxContext* pctxt, RtXmlReader* pReader) {
    RtXmlStrFrag name;
    rtXmlRdGetTagName(pReader, &name, nullptr);
    rtxErrAddStrnParm(pctxt, name.value, (int)name.length);
}

int rtXmlpMatchEndTag(RtxContext* pctxt, int32_t level) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    if (level == -1)
        level = pReader->mConsumedLevel;
    int result = 0;
    RtXmlReaderEvent event = rtXmlRdGetLastEvent(pReader);
    // Reading goes on until an end tag at or above level. Every other start tag or deeper end tag
    // on the way is recorded, so all of them are logged, and the result becomes RTERR_UNEXPELEM;
    // other event kinds pass without a record.
    while (!(event.kind == XMLRD_END_ELEMENT && event.level <= level)) {
        if (event.kind == XMLRD_START_ELEMENT) {
            stageTagName(pctxt, pReader);
            LOG_RTXMLPERRNEW(pctxt, XML_E_UNEXPSTARTTAG);
            result = RTERR_UNEXPELEM;
        } else if (event.kind == XMLRD_END_ELEMENT) {
            stageTagName(pctxt, pReader);
            LOG_RTXMLPERRNEW(pctxt, XML_E_UNEXPENDTAG);
            result = RTERR_UNEXPELEM;
        }
        int stat =
            rtXmlRdNextEvent(pReader, XMLRD_START_ELEMENT | XMLRD_END_ELEMENT, level, &event);
        // A reader failure is returned as it is, without a new stack entry here.
        if (stat < 0)
            return stat;
    }
    RtXmlStrFrag name;
    rtXmlRdGetTagName(pReader, &name, nullptr);
    rtxDiagPrint(pctxt, "rtXmlpMatchEndTag: localName = '%-*.*s'\n", (int)name.length,
                 (int)name.length, name.value);
    rtXmlRdMarkLastEventDone(pReader);
    // The scope is left for the consumed level that results from consuming the end tag, and then
    // the name pushed for this element is popped.
    rtXmlpNsScopeLeave(pctxt, pReader->mConsumedLevel);
    rtXmlpPopElemName(pctxt, pReader);
    return result;
}

int rtXmlpMatchEndTagPassingCData(RtxContext* pctxt, int32_t level) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    // CDATA is allowed only for the length of this match and is turned off again whatever the
    // result.
    pReader->mCDataAllowed = TRUE;
    int stat = rtXmlpMatchEndTag(pctxt, level);
    pReader->mCDataAllowed = FALSE;
    return stat;
}

int rtXmlpMatchEndDocument(RtxContext* pctxt) {
    int stat = rtXmlRdReadToEnd(rtXmlpReaderOf(pctxt));
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

int32_t rtXmlpGetCurrentLevel(RtxContext* pctxt) {
    return rtXmlpReaderOf(pctxt)->mConsumedLevel;
}

void rtXmlpSetWhiteSpaceMode(RtxContext* pctxt, int whiteSpaceMode) {
    rtXmlpReaderOf(pctxt)->mReqWhiteSpaceMode = whiteSpaceMode;
}

void rtXmlpSetNamespaceTable(RtxContext* pctxt, const char* const* nsTable,
                             int32_t nsTableRowCount) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    // The same table with the same count changes nothing, so the earlier table kept in
    // mppResolvedURIs is not overwritten.
    if (nsTable == pReader->mppNsURIs && nsTableRowCount == pReader->mNsURICount)
        return;
    // The table in force moves to mppResolvedURIs before it is replaced, so exactly one earlier
    // table is kept.
    pReader->mppResolvedURIs = pReader->mppNsURIs;
    pReader->mResolvedURICount = pReader->mNsURICount;
    pReader->mppNsURIs = nsTable;
    pReader->mNsURICount = nsTableRowCount;
}

void rtXmlpMarkPos(RtxContext* pctxt) {
    rtXmlRdMarkPos(rtXmlpReaderOf(pctxt));
}

void rtXmlpRewindToMarkedPos(RtxContext* pctxt) {
    rtXmlRdRewindToMarkedPos(rtXmlpReaderOf(pctxt));
}

void rtXmlpResetMarkedPos(RtxContext* pctxt) {
    rtXmlRdResetMarkedPos(rtXmlpReaderOf(pctxt));
}

OSBOOL rtXmlpIsEmptyElement(RtxContext* pctxt) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    return (pReader->mEmptyElement || rtXmlRdIsEmpty(pReader)) ? TRUE : FALSE;
}

OSBOOL rtXmlpMatchElemId(RtxContext* pctxt, int32_t elemId, int32_t expectedId) {
    // On a mismatch nothing is consumed.
    if (elemId != expectedId)
        return FALSE;
    rtXmlRdMarkLastEventDone(rtXmlpReaderOf(pctxt));
    return TRUE;
}

OSBOOL rtXmlpSetMixedContentMode(RtxContext* pctxt, OSBOOL mixedContentMode) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    // The previous flag is returned so that the caller can restore it.
    OSBOOL prev = pReader->mMixedContent;
    pReader->mMixedContent = mixedContentMode;
    return prev;
}

OSBOOL rtXmlpIsContentMode(RtxContext* pctxt) {
    return (rtXmlpReaderOf(pctxt)->mDataMode != 1) ? TRUE : FALSE;
}

/* ---- list mode ---- */

static bool isSpaceByte(char c) {
    // Bytes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return) and space count as
    // white space.
    return (c >= 9 && c <= 13) || c == ' ';
}

/* Length of a character reference to tab, line feed, carriage return or
 * space at p (decimal or hexadecimal, any leading zeros), or 0. */
static uint32_t spaceRefLength(const char* p, uint32_t n) {
    // The shortest reference, "&#9;", is 4 bytes.
    if (n < 4 || p[0] != '&' || p[1] != '#')
        return 0;
    uint32_t i = 2;
    // Only a lowercase 'x' starts the hexadecimal form.
    bool hex = (p[2] == 'x');
    if (hex)
        i++;
    uint32_t value = 0, digits = 0;
    for (; i < n && p[i] != ';'; i++, digits++) {
        char c = p[i];
        int d = (c >= '0' && c <= '9')          ? c - '0'
                : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                : -1;
        if (d < 0)
            return 0;
        value = value * (hex ? 16 : 10) + (uint32_t)d;
        // No wanted value is above 32, so parsing stops there; this also keeps a long run of
        // digits from overflowing value. Leading zeros keep value at 0 and are accepted.
        if (value > 0x20)
            return 0;
    }
    // A missing ';' within n bytes, or no digits as in "&#;", gives 0.
    if (i >= n || digits == 0)
        return 0;
    // Example: "&#x20;" reads the digits "20" as 32 and stops at the ';' at index 5, returning 6.
    // "&#65;" exceeds 0x20 and gives 0.
    return (value == 9 || value == 10 || value == 13 || value == 32) ? i + 1 : 0;
}

void rtXmlpSetListMode(RtxContext* pctxt) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    // The earlier list mode is saved; rtXmlpListHasItem reads it on its next call.
    pReader->mSavedListMode = pReader->mListMode;
    // For an attribute value, leading white space and white-space references are skipped in place,
    // and list mode is set only if some data remains.
    if (pReader->mDataMode == 1) {
        while (pReader->mDataLen > 0) {
            uint32_t skip = isSpaceByte(pReader->mpData[0])
                                ? 1
                                : spaceRefLength(pReader->mpData, pReader->mDataLen);
            if (skip == 0)
                break;
            pReader->mpData += skip;
            pReader->mDataLen -= skip;
        }
        if (pReader->mDataLen > 0)
            pReader->mListMode = TRUE;
        return;
    }
    uint32_t kind = XMLRD_KIND(pReader->mLastEvent.kind);
    // For content, list mode is set only after a start or end tag, with collapse mode for the
    // items.
    if (kind == XMLRD_START_ELEMENT || kind == XMLRD_END_ELEMENT) {
        pReader->mListMode = TRUE;
        rtXmlRdSetWhiteSpaceMode(pReader, XMLRD_WS_COLLAPSE);
    }
}

OSBOOL rtXmlpListHasItem(RtxContext* pctxt) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    if (!pReader->mListMode)
        return FALSE;
    if (pReader->mDataMode == 1) {
        // When the attribute value is used up, attribute-value mode and list mode end together and
        // FALSE is returned.
        if (pReader->mDataLen == 0) {
            pReader->mDataMode = 0;
            pReader->mListMode = FALSE;
        }
        return pReader->mListMode;
    }
    // When list mode was already set before rtXmlpSetListMode, the first call reports an item
    // without reading and clears the saved flag.
    if (pReader->mSavedListMode) {
        pReader->mSavedListMode = FALSE;
        return TRUE;
    }
    pReader->mLastChunk = FALSE;
    pReader->mCharsNotExpected = FALSE;
    for (;;) {
        // Comments and empty character events are passed over. Any other event ends list mode, and
        // the end of the document also records an error.
        int kind = rtXmlRdNext(pReader);
        if (kind < 0)
            return FALSE;
        if (kind == XMLRD_COMMENT)
            continue;
        if (kind == XMLRD_CHARACTERS) {
            if (pReader->mDataLen > 0)
                return TRUE;
            continue;
        }
        pReader->mListMode = FALSE;
        if (kind == XMLRD_END_DOCUMENT)
            LOG_RTXMLPERRNEW(pctxt, XML_E_UNEXPEOF);
        return FALSE;
    }
}

void rtXmlpCountListItems(RtxContext* pctxt, size_t* itemCount) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    size_t count = 0;
    bool prevSpace = true;
    // The buffered bytes are scanned from mPos, and each run of bytes above space counts as one
    // item. Example: "1 2  3<" gives 3. If no '<' is found, *itemCount is left unchanged.
    for (uint32_t i = pReader->mPos; i < pReader->mBufLen; i++) {
        unsigned char c = (unsigned char)pReader->mpBuf[i];
        if (c == '<') {
            *itemCount = count;
            return;
        }
        if (c > ' ' && prevSpace)
            count++;
        prevSpace = (c <= ' ');
    }
}
