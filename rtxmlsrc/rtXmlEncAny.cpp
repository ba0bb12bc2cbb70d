/* rtXmlEncAny.cpp - raw XML text as element content. */
#include "rtXmlEncAny.h"

#include "rtXmlEncInt.h"
#include "rtXmlEncStartElement.h"
#include "rtXmlEncString.h"

#define RTX_THIS_MODULE "rtXmlEncAny"

int rtXmlEncAny(RtxContext* pctxt, const RtXmlString* pvalue, const char* elemName,
                RtXmlNamespace* pNS) {
    const char* text = (pvalue != nullptr) ? pvalue->value : nullptr;
    bool named = elemName != nullptr && elemName[0] != 0;
    int stat = 0;
    if (text != nullptr && text[0] != 0) {
        if (named) {
            stat = rtXmlEncStartElement(pctxt, elemName, pNS, nullptr, TRUE);
        } else {
            stat = rtXmlEncTermStartElement(pctxt);
            if (stat == 0)
                stat = rtXmlEncIndent(pctxt);
            pctxt->level++;
        }
        if (stat == 0) {
            pctxt->state = XMLENC_CONTENT;
            size_t len = strlen(text);
            stat = rtXmlCheckChars(pctxt, text, len);
            if (stat == 0)
                stat = rtXmlPutBytes(pctxt, text, len);
        }
        if (named) {
            if (stat == 0)
                stat = rtXmlEncEndElement(pctxt, elemName, pNS);
        } else {
            pctxt->state = XMLENC_END_TAG;
            pctxt->level--;
        }
    } else if (named) {
        stat = rtXmlEncEmptyElement(pctxt, elemName, pNS, nullptr, TRUE);
    }
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlEncAnyStr(RtxContext* pctxt, const char* text, const char* elemName, RtXmlNamespace* pNS) {
    RtXmlString value = {FALSE, text};
    return rtXmlEncAny(pctxt, &value, elemName, pNS);
}
