/* Fuzz target for the pull-parser interface: a small generated-style
 * decoder walks the document through an element table, the attribute
 * phase and every value decoder, reading through a memory stream in reads
 * of a size chosen by the first input byte. Whatever the input, nothing may
 * crash, overrun or loop, every decoded text must be valid UTF-8, and the
 * element-name stack must be empty again once the root is closed.
 * Input: one selector byte, then the document (at most 8 KB). */
#include <cstdlib>
#include <cstring>

#include "rtXmlContext.h"
#include "rtXmlp.h"
#include "rtxStreamMemory.h"
#include "rtxUTF8.h"

namespace {

uint32_t g_fuzzReadLimit = 0;
RtxStreamReadFunc g_fuzzMemoryRead = nullptr;

int fuzzLimitedRead(RtxStream* pStream, uint8_t* pbuf, uint32_t count) {
    if (g_fuzzReadLimit != 0 && count > g_fuzzReadLimit)
        count = g_fuzzReadLimit;
    return g_fuzzMemoryRead(pStream, pbuf, count);
}

const char* const kFuzzNs[] = {"urn:a", "urn:b"};

/* Children of the root: one row per decoder. */
const RtXmlElemDescr kFuzzElems[] = {
    {"i", 1, 0, 0},  {"d", 1, 0, 1},  {"m", 1, 0, 2},  {"b", 1, 0, 3},  {"h", 1, 0, 4},
    {"s", 1, 0, 5},  {"g", 1, 0, 6},  {"t", 1, 0, 7},  {"l", 1, 0, 8},  {"a", 1, 0, 9},
    {"u", 1, 0, 10}, {"n", 1, 0, 11}, {"w", 1, 0, 12}, {"k", 1, 1, 13}, {nullptr, 0, 2, 14},
};
const RtXmlAttrDescr kFuzzAttrs[] = {{"x", 1, 0}, {"y", 0, -1}};

void checkText(RtxContext* pctxt, const char* text) {
    if (text != nullptr && rtxValidateUTF8(pctxt, text) < 0)
        abort();
}

/* Decodes one child by its ID; returns the decoder's status. */
int decodeChild(RtxContext* pctxt, int id) {
    union {
        int32_t i32;
        uint64_t u64;
        int8_t i8;
        double d;
        OSBOOL b;
    } v;
    RtxOctets octets;
    RtXmlString str = {FALSE, nullptr};
    const char* text = nullptr;
    RtxDList list;
    rtxDListInit(&list);
    int stat = 0;
    switch (id) {
    case 0:
        return rtXmlpDecInt(pctxt, &v.i32);
    case 1:
        return rtXmlpDecDouble(pctxt, &v.d);
    case 2:
        return rtXmlpDecDecimal(pctxt, &v.d, 5, 2);
    case 3:
        return rtXmlpDecBool(pctxt, &v.b);
    case 4:
        return rtXmlpDecDynHexStr(pctxt, &octets);
    case 5:
        return rtXmlpDecDynBase64Str(pctxt, &octets);
    case 6:
        stat = rtXmlpDecBigInt(pctxt, &text);
        break;
    case 7:
        rtXmlpSetWhiteSpaceMode(pctxt, 1);
        stat = rtXmlpDecXmlStr(pctxt, &str);
        text = str.value;
        break;
    case 8:
        stat = rtXmlpDecXmlStrList(pctxt, &list);
        for (RtxDListNode* n = list.head; n != nullptr; n = n->next)
            checkText(pctxt, ((RtXmlString*)n->data)->value);
        break;
    case 9:
        stat = rtXmlpDecAny(pctxt, &text);
        break;
    case 10:
        return rtXmlpDecUInt64(pctxt, &v.u64);
    case 11:
        return rtXmlpDecInt8(pctxt, &v.i8);
    case 12: {
        /* A list of wildcard elements. */
        RtXmlElemName name;
        for (int guard = 0; guard < 1000; guard++) {
            stat = rtXmlpGetNextElem(pctxt, &name, -1);
            if (stat != 0)
                break;
            stat = rtXmlpDecAnyElem(pctxt, &text);
            checkText(pctxt, text);
            if (stat == 0)
                stat = rtXmlpMatchEndTag(pctxt, -1);
            if (stat != 0)
                break;
        }
        return (stat == 0x7FFFFFFF) ? 0 : stat;
    }
    default:
        stat = rtXmlpDecStrList(pctxt, &list);
        break;
    }
    checkText(pctxt, text);
    return stat;
}

/* The attribute phase of a type with typed attributes. */
void decodeAttributes(RtxContext* pctxt) {
    RtxDList nsAttrs;
    rtxDListInit(&nsAttrs);
    if (rtXmlpHasAttributes(pctxt))
        rtXmlpGetXmlnsAttrs(pctxt, &nsAttrs);
    for (RtxDListNode* n = nsAttrs.head; n != nullptr; n = n->next)
        checkText(pctxt, ((RtXmlNamespace*)n->data)->uri);
    if (!rtXmlpNeedDecodeAttributes(pctxt))
        return;
    uint32_t seen[1] = {0};
    int count = rtXmlpGetAttributeCount(pctxt);
    for (int i = 0; i < count; i++) {
        RtXmlAttrName name;
        int16_t ns = 0;
        if (rtXmlpSelectAttribute(pctxt, &name, &ns, (size_t)i) != 0)
            continue;
        int id = rtXmlpGetAttributeID(&name.localName, ns, 2, kFuzzAttrs, seen);
        if (id == 0) {
            int32_t value;
            rtXmlpDecInt(pctxt, &value);
        } else if (id == 1) {
            const char* text = nullptr;
            rtXmlpDecDynUTF8Str(pctxt, &text);
            checkText(pctxt, text);
        } else {
            rtXmlpDecXSIAttr(pctxt, &name);
        }
    }
    rtXmlpDecXSIAttrs(pctxt);
    rtXmlpHideAttributes(pctxt);
}

void walk(RtxContext* pctxt) {
    rtXmlpSetNamespaceTable(pctxt, kFuzzNs, 2);
    if (rtXmlpMatchStartTag(pctxt, "r", -1) != 0)
        return;
    decodeAttributes(pctxt);
    for (int guard = 0; guard < 1000; guard++) {
        int id = rtXmlpGetNextElemID(pctxt, kFuzzElems, 15, -1, TRUE);
        if (id == 0x7FFFFFFF)
            break;
        if (id < 0)
            return;
        decodeAttributes(pctxt);
        if (id == 14) { /* wildcard row: give the tag back, step over it */
            rtXmlpMarkLastEventActive(pctxt);
            RtXmlElemName name;
            if (rtXmlpGetNextElem(pctxt, &name, -1) != 0)
                return;
        } else if (decodeChild(pctxt, id) < 0) {
            return;
        }
        int stat = rtXmlpMatchEndTag(pctxt, -1);
        if (stat < 0 && stat != RTERR_UNEXPELEM)
            return;
    }
    if (rtXmlpMatchEndTag(pctxt, -1) == 0 && pctxt->elemNameStack.count != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192)
        return 0;
    static const uint32_t kReadSizes[] = {0, 1, 3, 50};
    RtxContext ctxt;
    if (rtXmlInitContext(&ctxt) != 0)
        return 0;
    if (rtxStreamMemoryCreateReader(&ctxt, data + 1, (uint32_t)(size - 1)) == 0) {
        g_fuzzMemoryRead = ctxt.pStream->read;
        g_fuzzReadLimit = kReadSizes[data[0] % 4];
        ctxt.pStream->read = fuzzLimitedRead;
        if (rtXmlpCreateReader(&ctxt) == 0)
            walk(&ctxt);
    }
    rtxFreeContext(&ctxt);
    return 0;
}
