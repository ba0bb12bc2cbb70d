/* rtXmlpGetAttributeCount.cpp - number of attributes of the current start
 * tag. */
#include "rtXmlpGetAttributeCount.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpGetAttributeCount"

int rtXmlpGetAttributeCount(RtxContext* pctxt) {
    return rtXmlRdGetAttributeCount(rtXmlpReaderOf(pctxt));
}
