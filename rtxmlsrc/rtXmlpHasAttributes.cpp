/* rtXmlpHasAttributes.cpp - the attribute phase flags of a start tag. */
#include "rtXmlpHasAttributes.h"

#include "rtXmlpUtil.h"

#define RTX_THIS_MODULE "rtXmlpHasAttributes"

OSBOOL rtXmlpHasAttributes(RtxContext* pctxt) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    // All three must hold: mDataMode is not 1 (the attribute-value mode that rtXmlpIsContentMode
    // tests), attributes are still pending, and the tag has at least one attribute.
    return (pReader->mDataMode != 1 && pReader->mAttrsToDecode && pReader->mAttrs.count > 0)
               ? TRUE
               : FALSE;
}

OSBOOL rtXmlpNeedDecodeAttributes(RtxContext* pctxt) {
    return rtXmlpReaderOf(pctxt)->mAttrsToDecode;
}

void rtXmlpHideAttributes(RtxContext* pctxt) {
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    // Clearing the flag stops rtXmlpHasAttributes from reporting attributes, and resetting
    // mDataMode to 0 sends the next value decode to the element's content.
    pReader->mAttrsToDecode = FALSE;
    pReader->mDataMode = 0;
}
