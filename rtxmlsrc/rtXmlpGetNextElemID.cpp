/* rtXmlpGetNextElemID.cpp - table-driven element lookups. */
#include "rtXmlpGetNextElemID.h"

#include "rtXmlpCreateReader.h"
#include "rtXmlpMatch.h"
#include "rtXmlpUtil.h"
#include "rtxDiag.h"
#include "rtxError.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpGetNextElemID"

/* Pushed while a lookup that found no row records its error, so that the
 * error's element path names the place. */
static const char kUnknownName[] = "<unknown>";

/* The first row matching the element: named rows first, then wildcard
 * rows; null when none does. */
static const RtXmlElemDescr* findRow(const RtXmlElemDescr* pElemTab, size_t nRows,
                                     const RtXmlStrFrag& name, int16_t nsIndex) {
    for (size_t i = 0; i < nRows; i++) {
        const RtXmlElemDescr* row = &pElemTab[i];
        if (row->nameLen == 0)
            continue;
        if ((row->nsIndex == -1 || row->nsIndex == 0 || row->nsIndex == nsIndex) &&
            name.length == row->nameLen && memcmp(name.value, row->name, name.length) == 0)
            return row;
    }
    for (size_t i = 0; i < nRows; i++) {
        const RtXmlElemDescr* row = &pElemTab[i];
        if (row->nameLen != 0)
            continue;
        bool anyOther = (row->name != nullptr && row->name[0] != '\0');
        if (anyOther ? (nsIndex != 0 && nsIndex != row->nsIndex) : (nsIndex == row->nsIndex))
            return row;
    }
    return nullptr;
}

int rtXmlpGetNextElemID(RtxContext* pctxt, const RtXmlElemDescr* pElemTab, size_t nRows,
                        int32_t level, OSBOOL skipUnknown) {
    RtXmlReader* pReader = rtXmlpGetReader(pctxt);
    for (;;) {
        /* After a skipped child the reader stands at its end tag, one level
         * down: the lookup goes on from there. */
        RtXmlStrFrag name;
        int16_t nsIndex = 0;
        int stat = rtXmlpNextChildTag(pctxt, pReader, level, &name, &nsIndex, RTX_THIS_MODULE);
        if (stat != 0)
            return stat;
        rtxDiagPrint(pctxt, "rtXmlpGetNextElemID: localName = '%-*.*s'\n", (int)name.length,
                     (int)name.length, name.value);
        const RtXmlElemDescr* row = findRow(pElemTab, nRows, name, nsIndex);
        if (row != nullptr) {
            rtXmlRdMarkLastEventDone(pReader);
            rtXmlpNsScopeEnter(pctxt, pReader);
            rtXmlpPushElemName(pctxt, pReader, row->nameLen == 0 ? "*" : row->name);
            return row->id;
        }
        if (!skipUnknown)
            return RTERR_UNEXPELEM;
        rtxErrAddStrnParm(pctxt, name.value, (int)name.length);
        LOG_RTXMLPERRNEW(pctxt, RTERR_UNEXPELEM);
        stat = rtXmlRdSkipCurrentLevel(pReader);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }
}

/* Records -41 for the unmatched start tag that is the current event, with
 * its name as parameter and "<unknown>" on the element path. */
static int recordUnexpected(RtxContext* pctxt) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    RtXmlStrFrag name;
    rtXmlRdGetTagName(pReader, &name, nullptr);
    RtxDListNode* node = rtxDListAppend(pctxt, &pctxt->elemNameStack, (void*)kUnknownName);
    rtxErrAddStrnParm(pctxt, name.value, (int)name.length);
    int stat = LOG_RTXMLPERRNEW(pctxt, RTERR_UNEXPELEM);
    rtxDListFreeNode(pctxt, &pctxt->elemNameStack, node);
    return stat;
}

int rtXmlpGetNextSeqElemID(RtxContext* pctxt, const RtXmlElemDescr* pElemTab,
                           const RtXmlGroupDescr* pGroup, int32_t pos, int32_t lastRequiredPos) {
    const RtXmlGroupDescr* group = &pGroup[pos];
    int id =
        rtXmlpGetNextElemID(pctxt, pElemTab + group->firstRow, (size_t)group->rowCount, -1, FALSE);
    if (id == RTERR_UNEXPELEM) {
        if (group->fallbackID >= 0)
            return group->fallbackID;
        if (pos > lastRequiredPos)
            return XML_OK_EOB;
        return recordUnexpected(pctxt);
    }
    if (id < 0)
        return LOG_RTERR(pctxt, id);
    if (id == XML_OK_EOB && pos <= lastRequiredPos)
        return LOG_RTXMLPERRNEW(pctxt, XML_E_ELEMSMISRQ);
    return id;
}

int rtXmlpGetNextAllElemID(RtxContext* pctxt, const RtXmlElemDescr* pElemTab, size_t nRows,
                           const uint8_t* order, size_t count, size_t maxCount,
                           int32_t wildcardID) {
    int id = rtXmlpGetNextElemID(pctxt, pElemTab, nRows, -1, wildcardID < 0);
    if (id == XML_OK_EOB)
        return id;
    if (id >= 0 && count >= maxCount) {
        /* The element has been consumed and its name pushed; with a
         * wildcard in the group it is taken as wildcard content. */
        if (wildcardID >= 0)
            return wildcardID;
        RtXmlStrFrag name;
        rtXmlRdGetTagName(rtXmlpReaderOf(pctxt), &name, nullptr);
        rtxErrAddStrnParm(pctxt, name.value, (int)name.length);
        return LOG_RTXMLPERRNEW(pctxt, RTERR_UNEXPELEM);
    }
    if (id == RTERR_UNEXPELEM) {
        if (wildcardID >= 0)
            return wildcardID;
        return recordUnexpected(pctxt);
    }
    if (id < 0)
        return LOG_RTERR(pctxt, id);
    for (size_t i = 0; i < count; i++) {
        if (order[i] == (uint8_t)id)
            return LOG_RTXMLPERRNEW(pctxt, RTERR_SETDUPL);
    }
    return id;
}
