/* rtXmlEncValueInt.h - the three forms shared by the typed value encoders
 * (boolean, integers, decimal, float, double, hexBinary, base64Binary, big
 * integers): the element around a value, the attribute with a short text,
 * and the attribute around a value writer.
 *
 * The helpers take the calling module's name and line (through the macros
 * below) so that error entries name the encoder that was called. Room is
 * computed in 64 bits: a size beyond any buffer is -1, never a wrapped
 * small number. */
#ifndef RTXMLENCVALUEINT_H
#define RTXMLENCVALUEINT_H

#include "rtXmlCommonDefs.h"
#include "rtXmlEncInt.h"
#include "rtXmlEncStartElement.h"
#include "rtxBuffer.h"
#include "rtxError.h"

/* Reserves n bytes of output. Returns 0 or the recorded status (-1 for a
 * size no buffer can hold). */
inline int rtXmlValReserve(RtxContext* pctxt, uint64_t n, const char* module, int line) {
    if (n > UINT32_MAX)
        return rtxErrSetNewData(pctxt, RTERR_BUFOVFLW, module, line);
    int stat = rtXmlReserve(pctxt, (uint32_t)n);
    return (stat != 0) ? rtxErrSetData(pctxt, stat, module, line) : 0;
}

/* Value form of a ready text: content state, then the text. */
inline int rtXmlValText(RtxContext* pctxt, const char* text, const char* module, int line) {
    pctxt->state = XMLENC_CONTENT;
    int stat = rtxCopyAsciiText(pctxt, text);
    return (stat != 0) ? rtxErrSetData(pctxt, stat, module, line) : 0;
}

/* Element form: start tag (or, without a name, closing the open start tag),
 * the value writer, end tag when named. */
template <typename WriteValue>
int rtXmlValElement(RtxContext* pctxt, const char* elemName, RtXmlNamespace* pNS,
                    WriteValue writeValue, const char* module, int line) {
    int stat = rtXmlEncStartElement(pctxt, elemName, pNS, nullptr, TRUE);
    if (stat == 0)
        stat = writeValue();
    if (stat == 0 && elemName != nullptr)
        stat = rtXmlEncEndElement(pctxt, elemName, pNS);
    return (stat != 0) ? rtxErrSetData(pctxt, stat, module, line) : 0;
}

/* Attribute with a short ready text: ' name="text"' in one piece. */
inline int rtXmlValTextAttr(RtxContext* pctxt, const char* attrName, size_t nameLen,
                            const char* text, size_t textLen, const char* module, int line) {
    RTX_ASSERT(0 != attrName);
    if (nameLen > UINT32_MAX || textLen > UINT32_MAX) /* the sum below cannot wrap */
        return rtxErrSetNewData(pctxt, RTERR_BUFOVFLW, module, line);
    int stat = rtXmlValReserve(pctxt, (uint64_t)nameLen + textLen + 5, module, line);
    if (stat != 0)
        return stat;
    rtXmlPutReserved(pctxt, " ", 1);
    rtXmlPutReserved(pctxt, attrName, nameLen);
    rtXmlPutReserved(pctxt, "=\"", 2);
    rtXmlPutReserved(pctxt, text, textLen);
    rtXmlPutReserved(pctxt, "\"", 1);
    return 0;
}

/* Attribute around a value writer: ' name="', the value, '"'. The closing
 * quote is written also when the value failed; the writer state is left
 * as it was (the value writers set the content state). */
template <typename WriteValue>
int rtXmlValAttr(RtxContext* pctxt, const char* attrName, size_t nameLen, WriteValue writeValue,
                 const char* module, int line) {
    RTX_ASSERT(0 != attrName);
    if (nameLen > UINT32_MAX)
        return rtxErrSetNewData(pctxt, RTERR_BUFOVFLW, module, line);
    int stat = rtXmlValReserve(pctxt, (uint64_t)nameLen + 3, module, line);
    if (stat != 0)
        return stat;
    rtXmlPutReserved(pctxt, " ", 1);
    rtXmlPutReserved(pctxt, attrName, nameLen);
    rtXmlPutReserved(pctxt, "=\"", 2);
    uint8_t state = pctxt->state;
    int valueStat = writeValue();
    pctxt->state = state;
    stat = rtXmlValReserve(pctxt, 1, module, line);
    if (stat != 0)
        return stat;
    rtXmlPutReserved(pctxt, "\"", 1);
    return (valueStat != 0) ? rtxErrSetData(pctxt, valueStat, module, line) : 0;
}

/* Element form of an empty value (hexBinary, base64Binary and big integers
 * without content): the empty-element form when a name is given (an empty
 * name only closes the open start tag) and the end-tag state; nothing
 * without a name, or with an empty one when nonEmptyName is set. */
inline int rtXmlValEmptyElement(RtxContext* pctxt, const char* elemName, RtXmlNamespace* pNS,
                                bool nonEmptyName, const char* module, int line) {
    if (elemName == nullptr || (nonEmptyName && *elemName == '\0'))
        return 0;
    int stat = rtXmlEncEmptyElement(pctxt, elemName, pNS, nullptr, TRUE);
    if (stat < 0)
        return rtxErrSetData(pctxt, stat, module, line);
    pctxt->state = XMLENC_END_TAG;
    return 0;
}

#define RTXML_VAL_EMPTY_ELEMENT(pctxt, name, pNS, nonEmptyName)                                    \
    rtXmlValEmptyElement(pctxt, name, pNS, nonEmptyName, RTX_THIS_MODULE, __LINE__)
#define RTXML_VAL_RESERVE(pctxt, n)              rtXmlValReserve(pctxt, n, RTX_THIS_MODULE, __LINE__)
#define RTXML_VAL_TEXT(pctxt, text)              rtXmlValText(pctxt, text, RTX_THIS_MODULE, __LINE__)
#define RTXML_VAL_ELEMENT(pctxt, name, pNS, ...) /* ...: the value writer */                       \
    rtXmlValElement(pctxt, name, pNS, __VA_ARGS__, RTX_THIS_MODULE, __LINE__)
#define RTXML_VAL_TEXT_ATTR(pctxt, name, nameLen, text, textLen, module)                           \
    rtXmlValTextAttr(pctxt, name, nameLen, text, textLen, module, __LINE__)
#define RTXML_VAL_ATTR(pctxt, name, nameLen, module, ...) /* ...: the value writer */              \
    rtXmlValAttr(pctxt, name, nameLen, __VA_ARGS__, module, __LINE__)

#endif
