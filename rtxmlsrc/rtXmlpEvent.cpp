/* rtXmlpEvent.cpp - giving back the last consumed start tag, so that a
 * nested group's or base type's decoder can look it up in its own table. */
#include "rtXmlpEvent.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpEvent"

int rtXmlpMarkLastEventActive(RtxContext* pctxt) {
    RTX_ASSERT(0 != pctxt);
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    rtXmlRdMarkLastEventActive(pReader);
    rtXmlpNsScopeLeave(pctxt, pReader->mConsumedLevel);
    rtXmlpPopElemName(pctxt, pReader);
    return 0;
}
