/* rtXmlEncAny.cpp - raw XML text as element content. */
#include "rtXmlEncAny.h"

#include "rtXmlEncInt.h"
#include "rtXmlEncStartElement.h"
#include "rtXmlEncString.h"

#define RTX_THIS_MODULE "rtXmlEncAny"

/* Checks and writes n bytes of captured markup unchanged. */
static int putMarkup(RtxContext* pctxt, const char* text, size_t n) {
    // The characters are checked before anything is written, so a failed check leaves the output
    // untouched; the markup itself is written byte for byte, never escaped.
    int stat = rtXmlCheckChars(pctxt, text, n);
    return (stat == 0) ? rtXmlPutBytes(pctxt, text, n) : stat;
}

/* rtXmlEncAny and rtXmlEncAnyAttrs: one stack entry for a failure. */
static int encAny(RtxContext* pctxt, const RtXmlString* pvalue, const char* attrs,
                  const char* elemName, RtXmlNamespace* pNS) {
    // A null pvalue is treated like an empty text.
    const char* text = (pvalue != nullptr) ? pvalue->value : nullptr;
    bool named = elemName != nullptr && elemName[0] != 0;
    bool hasText = text != nullptr && text[0] != 0;
    bool hasAttrs = named && attrs != nullptr && attrs[0] != 0;
    int stat = 0;
    if (named) {
        /* an element without content or attributes takes the empty form */
        stat = rtXmlEncStartElement(pctxt, elemName, pNS, nullptr, hasText && !hasAttrs);
        // With attributes the start tag is left open so their captured markup lands inside it, and
        // it is terminated below only when text follows.
        if (stat == 0 && hasAttrs)
            stat = putMarkup(pctxt, attrs, strlen(attrs));
        if (stat == 0 && hasText && hasAttrs)
            stat = rtXmlEncTermStartElement(pctxt);
    } else if (hasText) {
        // Without a name the text goes into the element opened earlier: its start tag is closed
        // and the text starts on its own indented line.
        stat = rtXmlEncTermStartElement(pctxt);
        if (stat == 0)
            stat = rtXmlEncIndent(pctxt);
        // The level is raised even when a step failed, so the matching decrement below always
        // restores it.
        pctxt->level++;
    }
    if (stat == 0 && hasText) {
        pctxt->state = XMLENC_CONTENT;
        stat = putMarkup(pctxt, text, strlen(text));
    }
    if (named) {
        if (stat == 0)
            stat = rtXmlEncEndElement(pctxt, elemName, pNS);
    } else if (hasText) {
        // Marking an end tag makes the enclosing element's close tag follow as it would after a
        // child element.
        pctxt->state = XMLENC_END_TAG;
        pctxt->level--;
    }
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncAny(RtxContext* pctxt, const RtXmlString* pvalue, const char* elemName,
                RtXmlNamespace* pNS) {
    return encAny(pctxt, pvalue, nullptr, elemName, pNS);
}

int rtXmlEncAnyAttrs(RtxContext* pctxt, const RtXmlString* pvalue, const char* attrs,
                     const char* elemName, RtXmlNamespace* pNS) {
    return encAny(pctxt, pvalue, attrs, elemName, pNS);
}

int rtXmlEncAnyStr(RtxContext* pctxt, const char* text, const char* elemName, RtXmlNamespace* pNS) {
    // The FALSE is the cdata flag, which rtXmlEncAny ignores.
    RtXmlString value = {FALSE, text};
    return rtXmlEncAny(pctxt, &value, elemName, pNS);
}
