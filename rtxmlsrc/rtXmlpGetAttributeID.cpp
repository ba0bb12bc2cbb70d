/* rtXmlpGetAttributeID.cpp - looking an attribute up in a decoder's
 * attribute table. */
#include "rtXmlpGetAttributeID.h"

#include "rtxUTF8.h"

int rtXmlpGetAttributeID(const RtXmlStrFrag* pAttrName, int16_t nsIndex, size_t nAttrs,
                         const RtXmlAttrDescr* attrNames, uint32_t* seenBits) {
    for (size_t i = 0; i < nAttrs; i++) {
        uint32_t* word = &seenBits[i / 32];
        uint32_t mask = 1u << (i % 32);
        if (*word & mask)
            continue;
        const RtXmlAttrDescr* row = &attrNames[i];
        if (row->nsIndex != -1 && row->nsIndex != nsIndex)
            continue;
        if (row->nameLen != 0 && row->nameLen != pAttrName->length)
            continue;
        /* The row's name must also end where the attribute's does. */
        if (rtxUTF8Strncmp(pAttrName->value, row->name, pAttrName->length) != 0 ||
            row->name[pAttrName->length] != '\0')
            continue;
        *word |= mask;
        return (int)i;
    }
    return RTERR_INVATTR;
}
