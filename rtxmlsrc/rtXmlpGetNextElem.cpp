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
    RtXmlStrFrag name;
    int16_t nsIndex = 0;
    // Any nonzero status, whether the end-of-level code or a failure, is returned as it is, before
    // anything is consumed or pushed.
    int stat = rtXmlpNextChildTag(pctxt, pReader, level, &name, &nsIndex, RTX_THIS_MODULE);
    if (stat != 0)
        return stat;
    // The tag is consumed and its namespace scope entered before the name is pushed, the reverse
    // of the order in which rtXmlpMatchEndTag leaves the scope and pops.
    rtXmlRdMarkLastEventDone(pReader);
    rtXmlpNsScopeEnter(pctxt, pReader);
    pElemName->localName = name;
    pElemName->nsIndex = nsIndex;
    rtxDiagPrint(pctxt, "rtXmlpGetNextElem: localName = '%.*s'\n", (int)name.length, name.value);
    // One heap block holds the list node and, right after it, the name copy. Example: "item" needs
    // RTX_DLIST_NODE_DATA_OFFSET + 5 bytes.
    RtxDListNode* node = (RtxDListNode*)rtxMemHeapAlloc(
        pctxt, (uint32_t)(RTX_DLIST_NODE_DATA_OFFSET + name.length + 1));
    // On this failure the tag is already consumed and its scope entered, but nothing has been
    // pushed.
    if (node == nullptr)
        return RTERR_NOMEM;
    char* copy = (char*)node + RTX_DLIST_NODE_DATA_OFFSET;
    memcpy(copy, name.value, name.length);
    copy[name.length] = '\0';
    node->data = copy;
    rtxDListAppendNode(&pctxt->elemNameStack, node);
    return 0;
}
