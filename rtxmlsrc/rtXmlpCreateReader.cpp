/* rtXmlpCreateReader.cpp - creation and access of a context's pull
 * reader. */
#include "rtXmlpCreateReader.h"

#include "rtXmlContext.h"
#include "rtxDiag.h"
#include "rtxError.h"
#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpCreateReader"

// Shared by both entry points: the first call creates the reader and stores it in the context, and
// later calls reset that same reader instead.
static int createReader(RtxContext* pctxt, RtXmlCtxtAppInfo* pInfo) {
    if (pInfo->pXmlReader == nullptr) {
        RtXmlReader* pReader = rtXmlRdCreateXmlReader(pctxt);
        if (pReader == nullptr)
            return LOG_RTERR(pctxt, RTERR_NULLPTR);
        pInfo->pXmlReader = pReader;
    } else {
        rtXmlRdResetXmlReader(pInfo->pXmlReader);
    }
    // Leaves the namespace scope down to level 0, so declarations noted for an earlier document do
    // not carry into this one.
    rtXmlpNsScopeLeave(pctxt, 0);
    if (rtxDiagEnabled(pctxt))
        rtxSetGlobalDiag(TRUE);
    return 0;
}

int rtXmlpCreateReader(RtxContext* pctxt) {
    RTX_ASSERT(0 != pctxt->pXMLInfo);
    int stat = createReader(pctxt, rtXmlGetCtxtAppInfo(pctxt));
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}

RtXmlReader* rtXmlpGetReader(RtxContext* pctxt) {
    RTX_ASSERT(0 != pctxt->pXMLInfo);
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    // The status is not checked here; a failed creation leaves the field null, which the assertion
    // below catches.
    if (pInfo->pXmlReader == nullptr)
        createReader(pctxt, pInfo);
    RtXmlReader* pXmlReader = pInfo->pXmlReader;
    RTX_ASSERT(0 != pXmlReader);
    return pXmlReader;
}
