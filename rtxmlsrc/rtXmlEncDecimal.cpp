/* rtXmlEncDecimal.cpp - xsd:decimal element and attribute forms, with the
 * pattern test of the element form. */
#include "rtXmlEncDecimal.h"

#include "rtXmlEncValueInt.h"
#include "rtxPattern.h"

#define RTX_THIS_MODULE "rtXmlEncDecimal"

/* Size of the text area of a value under patterns. */
#define RTXML_DECIMAL_AREA 512

/* TRUE when the last check of this pattern found it not compilable: its
 * cache entry (most recently used first) holds no automaton, or the check
 * recorded errors (the compiler's, when no entry could be cached). */
static bool compileFailed(RtxContext* pctxt, const char* pattern, uint32_t errorsBefore) {
    RtxDListNode* head = pctxt->patternCache.head;
    if (head != nullptr) {
        const RtxPatternCacheEntry* entry = (const RtxPatternCacheEntry*)head->data;
        if (entry->pattern == pattern)
            return entry->regexp == nullptr;
    }
    return rtxErrGetErrorCnt(pctxt) != errorsBefore;
}

/* Tries the patterns in order through the context's cache of compiled
 * patterns, so that each is compiled once per context. Returns 1 on the
 * first match, 0 when none matches, -34 (recorded by the compiler, entry
 * added) when a pattern does not compile. */
static int matchPatterns(RtxContext* pctxt, const RtXmlDecimalFormat* pFmt, const char* text) {
    for (unsigned i = 0; i < pFmt->nPatterns; i++) {
        const char* pattern = pFmt->patterns[i];
        uint32_t errorsBefore = rtxErrGetErrorCnt(pctxt);
        if (rtxMatchPattern(pctxt, text, pattern))
            return 1;
        if (compileFailed(pctxt, pattern, errorsBefore))
            return LOG_RTERR(pctxt, RTERR_REGEXP);
    }
    return 0;
}

/* The value under the format's patterns, or straight to the output. */
static int writeChecked(RtxContext* pctxt, double value, const RtXmlDecimalFormat* pFmt) {
    if (pFmt == nullptr || pFmt->nPatterns == 0 || pFmt->patterns == nullptr) {
        int stat = rtXmlEncDecimalValue(pctxt, value, pFmt, nullptr, 0);
        return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
    }
    char text[RTXML_DECIMAL_AREA];
    int stat = rtXmlEncDecimalValue(pctxt, value, pFmt, text, (int)sizeof(text));
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    stat = matchPatterns(pctxt, pFmt, text);
    if (stat < 0)
        return stat;
    if (stat == 0)
        return LOG_RTERRNEW(pctxt, RTERR_PATMATCH);
    stat = rtxCopyAsciiText(pctxt, text);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncDecimal(RtxContext* pctxt, double value, const char* elemName, RtXmlNamespace* pNS,
                    const RtXmlDecimalFormat* pFmt) {
    return RTXML_VAL_ELEMENT(pctxt, elemName, pNS, [&] {
        int stat = writeChecked(pctxt, value, pFmt);
        if (stat == 0)
            pctxt->state = XMLENC_CONTENT;
        return stat;
    });
}

int rtXmlEncDecimalAttr(RtxContext* pctxt, double value, const char* attrName, size_t attrNameLen,
                        const RtXmlDecimalFormat* pFmt) {
    return RTXML_VAL_ATTR(pctxt, attrName, attrNameLen, "rtXmlEncDecimalAttr",
                          [&] { return rtXmlEncDecimalValue(pctxt, value, pFmt, nullptr, 0); });
}
