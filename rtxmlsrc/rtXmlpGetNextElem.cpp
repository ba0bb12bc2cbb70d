/* rtXmlpGetNextElem.cpp - stepping through child elements of any name. */
#include "rtXmlpGetNextElem.h"

#include "rtXmlpCreateReader.h"
#include "rtXmlpMatch.h"
#include "rtXmlpUtil.h"
#include "rtxDiag.h"
#include "rtxError.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpGetNextElem"

int rtXmlpGetNextElem(RtxContext* pctxt, RtXmlElemName* pElemName, int32_t level) {
    RtXmlReader* pReader = rtXmlpGetReader(pctxt);
    if (level == -1)
        level = pReader->mConsumedLevel;
    if (pReader->mConsumedLevel < level)
        return XML_OK_EOB;
    RtXmlReaderEvent event = rtXmlRdGetLastEvent(pReader);
    if (event.kind == XMLRD_END_ELEMENT && event.level == level)
        return XML_OK_EOB;
    if (event.kind != XMLRD_START_ELEMENT) {
        int stat =
            rtXmlRdNextEvent(pReader, XMLRD_START_ELEMENT | XMLRD_END_ELEMENT, level, &event);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
        if (event.kind == XMLRD_END_ELEMENT && event.level == level)
            return XML_OK_EOB;
    }
    RtXmlStrFrag name;
    int16_t nsIndex = 0;
    rtXmlRdGetTagName(pReader, &name, &nsIndex);
    /* Only a start tag one level down is a child; anything else is a tag
     * out of place (an unclosed child, or a closed parent). */
    if (event.kind != XMLRD_START_ELEMENT || event.level != level + 1) {
        rtxErrAddStrnParm(pctxt, name.value, (int)name.length);
        return LOG_RTXMLPERRNEW(pctxt, (event.kind == XMLRD_START_ELEMENT) ? XML_E_UNEXPSTARTTAG
                                                                           : XML_E_UNEXPENDTAG);
    }
    rtXmlRdMarkLastEventDone(pReader);
    rtXmlpNsScopeEnter(pctxt, pReader);
    pElemName->localName = name;
    pElemName->nsIndex = nsIndex;
    rtxDiagPrint(pctxt, "rtXmlpGetNextElem: localName = '%.*s'\n", (int)name.length, name.value);
    RtxDListNode* node = (RtxDListNode*)rtxMemHeapAlloc(
        pctxt, (uint32_t)(RTX_DLIST_NODE_DATA_OFFSET + name.length + 1));
    if (node == nullptr)
        return RTERR_NOMEM;
    char* copy = (char*)node + RTX_DLIST_NODE_DATA_OFFSET;
    memcpy(copy, name.value, name.length);
    copy[name.length] = '\0';
    node->data = copy;
    rtxDListAppendNode(&pctxt->elemNameStack, node);
    return 0;
}
