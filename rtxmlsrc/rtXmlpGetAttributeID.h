/* rtXmlpGetAttributeID.h - looking an attribute up in a decoder's
 * attribute table. */
#ifndef RTXMLPGETATTRIBUTEID_H
#define RTXMLPGETATTRIBUTEID_H
#include "rtXmlPull.h"

/* One row of an attribute table; the row index is the attribute ID. */
typedef struct RtXmlAttrDescr {
    const char* name; /* local name, NUL-terminated UTF-8 */
    uint32_t nameLen; /* byte length of name; 0 skips the length test */
    int16_t nsIndex;  /* -1 any namespace; else the exact index (0 = none) */
} RtXmlAttrDescr;

/* The first row not yet marked in seenBits (bit i % 32 of word i / 32)
 * whose namespace and name match; the row is marked and its index
 * returned. -33 (not recorded) when no unmarked row matches, so a repeated
 * attribute gets -33. */
int rtXmlpGetAttributeID(const RtXmlStrFrag* pAttrName, int16_t nsIndex, size_t nAttrs,
                         const RtXmlAttrDescr* attrNames, uint32_t* seenBits);

#endif
