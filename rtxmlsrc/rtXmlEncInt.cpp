/* rtXmlEncInt.cpp - the integer encoders (declared in rtXmlEncInteger.h).
 *
 * One template per form serves the four widths; the digits come from the
 * integer-to-text conversions into a 40-byte area on the stack. */
#include "rtXmlEncInteger.h"

#include "rtXmlEncValueInt.h"
#include "rtxCharStr.h"

#define RTX_THIS_MODULE "rtXmlEncInt"

namespace {

/* Room for the digits of any 64-bit value, its sign and the NUL. */
constexpr uint32_t kIntArea = 40;

// The conversion signature: value, destination, its size and a char argument that every call here
// passes as 0. A negative result is a failure status; encAttr uses a non-negative one as the text
// length.
template <typename Int> using IntToText = int (*)(Int, char*, uint32_t, char);

// The conversion is a template argument, so each width gets its own instance with a direct call. A
// failed conversion is recorded before any byte is written.
template <typename Int, IntToText<Int> toText> int encValue(RtxContext* pctxt, Int value) {
    char digits[kIntArea];
    int stat = toText(value, digits, kIntArea, 0);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    // The digits are NUL-terminated by the conversion, so they are written as text without a
    // length.
    return RTXML_VAL_TEXT(pctxt, digits);
}

template <typename Int, IntToText<Int> toText>
int encElement(RtxContext* pctxt, Int value, const char* elemName, RtXmlNamespace* pNS) {
    return RTXML_VAL_ELEMENT(pctxt, elemName, pNS,
                             [&] { return encValue<Int, toText>(pctxt, value); });
}

template <typename Int, IntToText<Int> toText>
int encAttr(RtxContext* pctxt, Int value, const char* attrName, size_t attrNameLen) {
    char digits[kIntArea];
    // The digit count is reused, so the attribute writer need not measure the text again: -42
    // gives "-42" and 3.
    int len = toText(value, digits, kIntArea, 0);
    if (len < 0)
        return rtxErrSetData(pctxt, len, "rtXmlEncIntAttr", __LINE__);
    return RTXML_VAL_TEXT_ATTR(pctxt, attrName, attrNameLen, digits, (size_t)len,
                               "rtXmlEncIntAttr");
}

} // namespace

// The public functions only pair a width with its conversion, so each change to the three
// templates reaches all four widths of that form.
int rtXmlEncIntValue(RtxContext* pctxt, int32_t value) {
    return encValue<int32_t, rtxIntToCharStr>(pctxt, value);
}
int rtXmlEncUIntValue(RtxContext* pctxt, uint32_t value) {
    return encValue<uint32_t, rtxUIntToCharStr>(pctxt, value);
}
int rtXmlEncInt64Value(RtxContext* pctxt, int64_t value) {
    return encValue<int64_t, rtxInt64ToCharStr>(pctxt, value);
}
int rtXmlEncUInt64Value(RtxContext* pctxt, uint64_t value) {
    return encValue<uint64_t, rtxUInt64ToCharStr>(pctxt, value);
}

int rtXmlEncInt(RtxContext* pctxt, int32_t value, const char* elemName, RtXmlNamespace* pNS) {
    return encElement<int32_t, rtxIntToCharStr>(pctxt, value, elemName, pNS);
}
int rtXmlEncUInt(RtxContext* pctxt, uint32_t value, const char* elemName, RtXmlNamespace* pNS) {
    return encElement<uint32_t, rtxUIntToCharStr>(pctxt, value, elemName, pNS);
}
int rtXmlEncInt64(RtxContext* pctxt, int64_t value, const char* elemName, RtXmlNamespace* pNS) {
    return encElement<int64_t, rtxInt64ToCharStr>(pctxt, value, elemName, pNS);
}
int rtXmlEncUInt64(RtxContext* pctxt, uint64_t value, const char* elemName, RtXmlNamespace* pNS) {
    return encElement<uint64_t, rtxUInt64ToCharStr>(pctxt, value, elemName, pNS);
}

// Attribute forms leave the writer state alone, unlike the value and element forms.
int rtXmlEncIntAttr(RtxContext* pctxt, int32_t value, const char* attrName, size_t attrNameLen) {
    return encAttr<int32_t, rtxIntToCharStr>(pctxt, value, attrName, attrNameLen);
}
int rtXmlEncUIntAttr(RtxContext* pctxt, uint32_t value, const char* attrName, size_t attrNameLen) {
    return encAttr<uint32_t, rtxUIntToCharStr>(pctxt, value, attrName, attrNameLen);
}
int rtXmlEncInt64Attr(RtxContext* pctxt, int64_t value, const char* attrName, size_t attrNameLen) {
    return encAttr<int64_t, rtxInt64ToCharStr>(pctxt, value, attrName, attrNameLen);
}
int rtXmlEncUInt64Attr(RtxContext* pctxt, uint64_t value, const char* attrName,
                       size_t attrNameLen) {
    return encAttr<uint64_t, rtxUInt64ToCharStr>(pctxt, value, attrName, attrNameLen);
}
