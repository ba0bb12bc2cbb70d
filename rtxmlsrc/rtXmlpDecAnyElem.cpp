/* rtXmlpDecAnyElem.cpp - raw copy of a whole wildcard element, over the
 * copy worker of rtXmlpDecAny.cpp. */
#include "rtXmlpDecAnyElem.h"

#include "rtXmlpDecAny.h"
#include "rtxError.h"

#define RTX_THIS_MODULE "rtXmlpDecAnyElem"

int rtXmlpDecAnyElem(RtxContext* pctxt, const char** ppvalue) {
    int stat = rtXmlpDecAnyCopy(pctxt, ppvalue, TRUE);
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}
