/* rtXmlpSelectAttribute.cpp - selecting an attribute as the data of the
 * next value decode. */
#include "rtXmlpSelectAttribute.h"

#include "rtXmlpUtil.h"
#include "rtxError.h"

#define RTX_THIS_MODULE "rtXmlpSelectAttribute"

int rtXmlpSelectAttribute(RtxContext* pctxt, RtXmlAttrName* pAttrName, int16_t* pNsIndex,
                          size_t attrIndex) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    // The reader takes a 32-bit index, so a larger size_t is refused with RTERR_INVPARAM here
    // rather than cast down, where it would silently name a different attribute.
    if (attrIndex > UINT32_MAX)
        return LOG_RTXMLPERRNEW(pctxt, RTERR_INVPARAM);
    int stat = rtXmlRdGetAttributeName(pReader, pAttrName, pNsIndex, (uint32_t)attrIndex);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    // The name is read first, so an index with no attribute fails before the reader's data is
    // switched to it.
    stat = rtXmlRdSelectAttribute(pReader, (uint32_t)attrIndex);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    return 0;
}
