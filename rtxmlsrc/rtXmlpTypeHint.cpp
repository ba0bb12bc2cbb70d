/* rtXmlpTypeHint.cpp - type hints (xsi:type) on elements of a declared
 * type: the built-in types with their derivation and white space, the
 * reading of a hint and the test of a decoded value against it. */
#include "rtXmlpTypeHint.h"

#include "rtXmlpDecXmlStr.h"
#include "rtXmlpMatch.h"
#include "rtXmlpDecXSIAttr.h"
#include "rtXmlpUtil.h"
#include "rtxError.h"
#include "rtxMemory.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpTypeHint"

namespace {

/* A built-in simple type: its name, the row of the type it is derived
 * from (-1 for anySimpleType) and the white space of its values. */
struct Builtin {
    const char* name;
    int8_t base;
    int8_t whiteSpace;
};

constexpr int8_t P = XMLRD_WS_PRESERVE;
constexpr int8_t R = XMLRD_WS_REPLACE;
constexpr int8_t C = XMLRD_WS_COLLAPSE;

/* The built-in simple types of XML Schema, each after its base. The list
 * types are derived from anySimpleType here: no atomic type derives from
 * them. */
const Builtin kBuiltins[] = {
    {"anySimpleType", -1, P},      /* 0 */
    {"string", 0, P},              /* 1 */
    {"normalizedString", 1, R},    /* 2 */
    {"token", 2, C},               /* 3 */
    {"language", 3, C},            /* 4 */
    {"Name", 3, C},                /* 5 */
    {"NCName", 5, C},              /* 6 */
    {"ID", 6, C},                  /* 7 */
    {"IDREF", 6, C},               /* 8 */
    {"ENTITY", 6, C},              /* 9 */
    {"NMTOKEN", 3, C},             /* 10 */
    {"decimal", 0, C},             /* 11 */
    {"integer", 11, C},            /* 12 */
    {"long", 12, C},               /* 13 */
    {"int", 13, C},                /* 14 */
    {"short", 14, C},              /* 15 */
    {"byte", 15, C},               /* 16 */
    {"nonPositiveInteger", 12, C}, /* 17 */
    {"negativeInteger", 17, C},    /* 18 */
    {"nonNegativeInteger", 12, C}, /* 19 */
    {"positiveInteger", 19, C},    /* 20 */
    {"unsignedLong", 19, C},       /* 21 */
    {"unsignedInt", 21, C},        /* 22 */
    {"unsignedShort", 22, C},      /* 23 */
    {"unsignedByte", 23, C},       /* 24 */
    {"boolean", 0, C},
    {"float", 0, C},
    {"double", 0, C},
    {"duration", 0, C},
    {"dateTime", 0, C},
    {"time", 0, C},
    {"date", 0, C},
    {"gYearMonth", 0, C},
    {"gYear", 0, C},
    {"gMonthDay", 0, C},
    {"gDay", 0, C},
    {"gMonth", 0, C},
    {"hexBinary", 0, C},
    {"base64Binary", 0, C},
    {"anyURI", 0, C},
    {"QName", 0, C},
    {"NOTATION", 0, C},
    {"NMTOKENS", 0, C},
    {"IDREFS", 0, C},
    {"ENTITIES", 0, C},
};

constexpr int kBuiltinCount = (int)(sizeof(kBuiltins) / sizeof(kBuiltins[0]));

bool sameText(const char* a, size_t an, const char* b, size_t bn) {
    return an == bn && memcmp(a, b, an) == 0;
}

/* The row of a built-in type by its local name, or -1. */
int builtinRow(const char* name, size_t len) {
    for (int i = 0; i < kBuiltinCount; i++) {
        if (sameText(name, len, kBuiltins[i].name, strlen(kBuiltins[i].name)))
            return i;
    }
    return -1;
}

/* Whether built-in row t is row d or derived from it. */
bool derivesFrom(int t, int d) {
    for (; t >= 0; t = kBuiltins[t].base) {
        if (t == d)
            return true;
    }
    return false;
}

/* The type a hint's QName names: its built-in row (a named type's nearest
 * built-in ancestor) and white space; false for a name that does not
 * resolve, lies in another namespace or names no type known here. */
bool hintedType(RtXmlReader* pReader, const RtXmlpNamedTypes* pNamed, const char* qname,
                int* pBuiltin, int* pWhiteSpace) {
    const char* colon = strchr(qname, ':');
    const char* local = colon != nullptr ? colon + 1 : qname;
    uint32_t prefixLen = colon != nullptr ? (uint32_t)(colon - qname) : 0;
    size_t localLen = strlen(local);
    if (localLen == 0 || memchr(local, ':', localLen) != nullptr)
        return false;
    RtXmlStrFrag ns;
    if (!rtXmlRdGetNamespaceName(pReader, qname, prefixLen, &ns))
        return false;
    if (sameText(ns.value, ns.length, RTXMLP_XSD_NS, sizeof(RTXMLP_XSD_NS) - 1)) {
        *pBuiltin = builtinRow(local, localLen);
        if (*pBuiltin < 0)
            return false;
        *pWhiteSpace = kBuiltins[*pBuiltin].whiteSpace;
        return true;
    }
    if (pNamed == nullptr || !sameText(ns.value, ns.length, pNamed->nsURI, strlen(pNamed->nsURI)))
        return false;
    for (uint32_t i = 0; i < pNamed->count; i++) {
        const RtXmlpNamedType& t = pNamed->types[i];
        if (sameText(local, localLen, t.name, strlen(t.name))) {
            *pBuiltin = builtinRow(t.builtin, strlen(t.builtin));
            *pWhiteSpace = t.whiteSpace;
            return *pBuiltin >= 0;
        }
    }
    return false;
}

/* Classifies the hint text against the blank-separated declared types. */
void classify(RtXmlReader* pReader, const RtXmlpNamedTypes* pNamed, const char* declared,
              const char* qname, RtXmlpTypeHint* pHint) {
    int builtin = -1;
    int whiteSpace = XMLRD_WS_PRESERVE;
    if (!hintedType(pReader, pNamed, qname, &builtin, &whiteSpace))
        return;
    int member = 0;
    for (const char* p = declared; *p != '\0';) {
        while (*p == ' ')
            p++;
        size_t n = strcspn(p, " ");
        if (n == 0)
            break;
        member++;
        int row = builtinRow(p, n);
        if (row >= 0 && derivesFrom(builtin, row)) {
            pHint->member = member;
            /* only white space stricter than the declared type's own reads
             * the text otherwise */
            if (whiteSpace > kBuiltins[row].whiteSpace)
                pHint->whiteSpace = whiteSpace;
            return;
        }
        p += n;
    }
}

/* Whether the text changes when white space is normalized by mode. */
bool changedBy(const char* text, int mode) {
    if (mode == XMLRD_WS_PRESERVE)
        return false;
    size_t len = strlen(text);
    for (size_t i = 0; i < len; i++) {
        char c = text[i];
        if (c == '\t' || c == '\n' || c == '\r')
            return true;
        if (mode == XMLRD_WS_COLLAPSE && c == ' ' && (i == 0 || i + 1 == len || text[i + 1] == ' '))
            return true;
    }
    return false;
}

} // namespace

int rtXmlpGetTypeHint(RtxContext* pctxt, const RtXmlpNamedTypes* pNamed, const char* declared,
                      RtXmlpTypeHint* pHint) {
    pHint->member = 0;
    pHint->whiteSpace = XMLRD_WS_PRESERVE;
    int stat = rtXmlpSelectXSIAttr(pctxt, "type");
    if (stat <= 0)
        return stat;
    /* a QName: white space collapsed; the mode the caller set for the
     * element's value stays pending */
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    int32_t pending = pReader->mReqWhiteSpaceMode;
    rtXmlpSetWhiteSpaceMode(pctxt, XMLRD_WS_COLLAPSE);
    const char* qname = nullptr;
    stat = rtXmlpDecDynUTF8Str(pctxt, &qname);
    pReader->mReqWhiteSpaceMode = pending;
    /* The element's content is read next, not an attribute value. */
    pReader->mDataMode = 0;
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    classify(pReader, pNamed, declared, qname, pHint);
    rtxMemHeapFreePtr(pctxt, (void*)qname);
    return 0;
}

int rtXmlpCheckTypeHint(RtxContext* pctxt, const RtXmlpTypeHint* pHint, int member,
                        const char* text) {
    if (pHint->member == 0)
        return 0;
    if (pHint->member != member)
        return LOG_RTXMLPERRNEW(pctxt, RTERR_BADVALUE);
    if (text != nullptr && changedBy(text, pHint->whiteSpace))
        return LOG_RTXMLPERRNEW(pctxt, RTERR_BADVALUE);
    return 0;
}
