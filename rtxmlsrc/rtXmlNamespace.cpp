/* rtXmlNamespace.cpp - namespace scopes, prefix links, declaration lists,
 * prefix lookups and generation, qualified names and xmlns attributes.
 *
 * Workload: one scope per written element, a handful of links per scope;
 * lookups walk the open scopes, which stay few. Declarations that come from
 * a request (decoded nsAttrs) are checked before they are linked or written,
 * so that a response stays namespace-well-formed whatever the request held. */
#include "rtXmlNamespace.h"

#include "rtXmlEncInt.h"
#include "rtXmlEncString.h"
#include "rtxCharStr.h"
#include "rtxUTF8.h"

#include <cstddef>

#define RTX_THIS_MODULE "rtXmlNamespace"

static inline const char* normPrefix(const char* prefix) {
    return (prefix != nullptr) ? prefix : "";
}

/* Names mostly come from the same table rows: one pointer is one text. */
static inline bool textEqual(const char* a, const char* b) {
    return a == b || strcmp(a, b) == 0;
}

void rtXmlNSSetURITable(RtxContext* pctxt, const char* const* table, int nentries) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pInfo);
    pInfo->nsURITable = table;
    pInfo->nsURITableSize = (table != nullptr && nentries > 0) ? nentries : 0;
}

/* ---- scopes and links ---- */

int rtXmlNSPush(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pInfo);
    RtXmlNSScope* scope = pInfo->freeScopes;
    if (scope != nullptr) {
        pInfo->freeScopes = scope->outer;
    } else {
        scope = (RtXmlNSScope*)rtxMemHeapAlloc(pctxt, (uint32_t)sizeof(RtXmlNSScope));
        if (scope == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    }
    scope->links = nullptr;
    scope->outer = pInfo->nsScopeTop;
    scope->elemPrefix = nullptr;
    scope->nameLinked = FALSE;
    pInfo->nsScopeTop = scope;
    pInfo->nsScopeCount++;
    return 0;
}

/* Drops the written-declaration entries of scopes deeper than depth into
 * the reuse pool. */
static void dropEncodedDeeperThan(RtXmlCtxtAppInfo* pInfo, int32_t depth) {
    RtxDList* list = &pInfo->encodedNSList;
    while (list->tail != nullptr && ((RtXmlEncodedNS*)list->tail->data)->depth > depth) {
        RtXmlEncodedNS* pEnc = (RtXmlEncodedNS*)list->tail->data;
        rtxDListRemove(list, &pEnc->node);
        pEnc->node.next = (RtxDListNode*)pInfo->freeEncoded;
        pInfo->freeEncoded = pEnc;
    }
}

/* A record of recSize bytes with at least textBytes behind it: a pooled one
 * that is large enough; else the first pooled record grown to the size, so
 * that a pool never holds more records than were in use at once (longer
 * and longer texts would otherwise leave a smaller record behind each
 * time, and a long-running writer's memory would grow without bound); else
 * a new heap allocation. Null: no memory (the pool is left as it was). The
 * pool is a list chained through the pointer at nextOffset. */
static void* takeRecord(RtxContext* pctxt, void** pool, size_t nextOffset, size_t capOffset,
                        size_t recSize, size_t textBytes) {
    for (void** pp = pool; *pp != nullptr; pp = (void**)((char*)*pp + nextOffset)) {
        if (*(uint32_t*)((char*)*pp + capOffset) >= textBytes) {
            void* rec = *pp;
            *pp = *(void**)((char*)rec + nextOffset);
            return rec;
        }
    }
    if (textBytes > 0xFFFF0000u - recSize)
        return nullptr;
    size_t cap = (textBytes + 31) & ~(size_t)31; /* room to be reused */
    void* rec;
    if (*pool != nullptr) {
        rec = rtxMemHeapRealloc(pctxt, *pool, (uint32_t)(recSize + cap));
        if (rec != nullptr)
            *pool = *(void**)((char*)rec + nextOffset); /* kept by the move */
    } else {
        rec = rtxMemHeapAlloc(pctxt, (uint32_t)(recSize + cap));
    }
    if (rec != nullptr)
        *(uint32_t*)((char*)rec + capOffset) = (uint32_t)cap;
    return rec;
}

/* Frees every record of a pool. */
static void freePool(RtxContext* pctxt, void** pool, size_t nextOffset) {
    while (*pool != nullptr) {
        void* rec = *pool;
        *pool = *(void**)((char*)rec + nextOffset);
        rtxMemHeapFreePtr(pctxt, rec);
    }
}

int rtXmlNSPop(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pInfo);
    RtXmlNSScope* scope = pInfo->nsScopeTop;
    if (scope == nullptr) {
        rtxErrAddStrParm(pctxt, "nsScopeTop");
        return LOG_RTERRNEW(pctxt, RTERR_NULLPTR);
    }
    pInfo->nsScopeTop = scope->outer;
    pInfo->nsScopeCount--;
    dropEncodedDeeperThan(pInfo, pInfo->nsScopeCount);
    rtXmlNSFreeAllPrefixLinks(pctxt, scope);
    if (scope->nameLinked)
        rtxDListRemove(&pctxt->elemNameStack, &scope->nameNode);
    scope->nameLinked = FALSE;
    scope->outer = pInfo->freeScopes;
    pInfo->freeScopes = scope;
    return 0;
}

void rtXmlNSFreePools(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return;
    freePool(pctxt, (void**)&pInfo->freeScopes, offsetof(RtXmlNSScope, outer));
    freePool(pctxt, (void**)&pInfo->freeLinks, offsetof(RtXmlNSPrefixLink, next));
    freePool(pctxt, (void**)&pInfo->freeEncoded,
             offsetof(RtXmlEncodedNS, node) + offsetof(RtxDListNode, next));
}

void rtXmlNSRemoveAll(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return;
    while (pInfo->nsScopeTop != nullptr)
        rtXmlNSPop(pctxt);
    pInfo->nsScopeCount = 0;
}

int rtXmlNSAddPrefixLink(RtxContext* pctxt, const char* prefix, const char* uri,
                         const char* const* table, int nentries) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pInfo);
    RtXmlNSScope* scope = pInfo->nsScopeTop;
    if (scope == nullptr) {
        rtxErrAddStrParm(pctxt, "nsScopeTop");
        return LOG_RTERRNEW(pctxt, RTERR_NULLPTR);
    }
    int32_t uriIndex = -1;
    for (int i = 0; table != nullptr && i < nentries; i++) {
        if (rtxUTF8StrEqual(table[i], uri)) {
            uriIndex = i;
            break;
        }
    }
    prefix = normPrefix(prefix);
    if (uri == nullptr)
        uri = "";
    size_t plen = strlen(prefix) + 1, ulen = (uriIndex < 0) ? strlen(uri) + 1 : 0;
    RtXmlNSPrefixLink* link = (RtXmlNSPrefixLink*)takeRecord(
        pctxt, (void**)&pInfo->freeLinks, offsetof(RtXmlNSPrefixLink, next),
        offsetof(RtXmlNSPrefixLink, capacity), sizeof(RtXmlNSPrefixLink), plen + ulen);
    if (link == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    char* texts = (char*)(link + 1);
    memcpy(texts, prefix, plen);
    link->prefix = texts;
    if (uriIndex < 0) {
        memcpy(texts + plen, uri, ulen);
        link->uri = texts + plen;
    } else {
        link->uri = nullptr;
    }
    link->uriIndex = uriIndex;
    link->next = scope->links;
    scope->links = link;
    pInfo->linkChanges++;
    return 0;
}

int rtXmlNSFreePrefixLink(RtxContext* pctxt, RtXmlNSPrefixLink* link) {
    /* Prefix and URI copies share the link's allocation; a URI with a table
     * position is the table's text. The record is kept for reuse. */
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr) {
        rtxMemHeapFreePtr(pctxt, link);
        return 0;
    }
    link->next = pInfo->freeLinks;
    pInfo->freeLinks = link;
    pInfo->linkChanges++;
    return 0;
}

int rtXmlNSFreeAllPrefixLinks(RtxContext* pctxt, RtXmlNSScope* scope) {
    RtXmlNSPrefixLink* link = scope->links;
    while (link != nullptr) {
        RtXmlNSPrefixLink* next = link->next;
        rtXmlNSFreePrefixLink(pctxt, link);
        link = next;
    }
    scope->links = nullptr;
    return 0;
}

/* Does the link bind exactly uri? Resolves a table position on first
 * match. */
static bool linkHasURI(RtXmlCtxtAppInfo* pInfo, RtXmlNSPrefixLink* link, const char* uri) {
    if (link->uri == uri && uri != nullptr)
        return true;
    if (link->uri == nullptr) {
        if (link->uriIndex >= 0 && link->uriIndex < pInfo->nsURITableSize &&
            rtxUTF8StrEqual(pInfo->nsURITable[link->uriIndex], uri)) {
            link->uri = pInfo->nsURITable[link->uriIndex];
            return true;
        }
        return false;
    }
    return rtxUTF8StrEqual(link->uri, uri);
}

static RtXmlNSPrefixLink* findLinkInScope(RtXmlNSScope* scope, const char* prefix) {
    for (RtXmlNSPrefixLink* link = scope->links; link != nullptr; link = link->next) {
        if (textEqual(link->prefix, prefix))
            return link;
    }
    return nullptr;
}

/* Removes the innermost scope's link of (prefix, uri): used when the tag
 * could not declare it, so that no name is written with a prefix the tag
 * binds otherwise. */
static void dropLink(RtxContext* pctxt, RtXmlCtxtAppInfo* pInfo, const char* prefix,
                     const char* uri) {
    RtXmlNSScope* scope = pInfo->nsScopeTop;
    if (scope == nullptr)
        return;
    for (RtXmlNSPrefixLink** pp = &scope->links; *pp != nullptr; pp = &(*pp)->next) {
        if (textEqual((*pp)->prefix, prefix) && linkHasURI(pInfo, *pp, uri)) {
            RtXmlNSPrefixLink* link = *pp;
            *pp = link->next;
            rtXmlNSFreePrefixLink(pctxt, link);
            return;
        }
    }
}

/* XML 1.0 (fifth edition) name characters, without the colon. */
static bool isNameStartCode(long c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

static bool isNameCode(long c) {
    return isNameStartCode(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

/* Character classes by byte for the checks below. */
enum : uint8_t {
    kNameStart = 0x01,  /* ASCII NCName start character */
    kNameChar = 0x02,   /* ASCII NCName character */
    kUriBase = 0x04,    /* unreserved characters and sub-delimiters */
    kUriColonAt = 0x08, /* ':' and '@' */
    kUriSlash = 0x10,   /* '/' */
    kUriQuery = 0x20,   /* '?' */
    kUriDelim = 0x40,   /* ':' '/' '?' '#': the end of a scheme */
};

struct CharClasses {
    uint8_t of[256];
};

constexpr CharClasses makeCharClasses() {
    CharClasses t{};
    for (unsigned c = 0; c < 128; c++) {
        bool alpha = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        bool digit = c >= '0' && c <= '9';
        if (alpha || c == '_')
            t.of[c] |= kNameStart | kNameChar;
        if (digit || c == '-' || c == '.')
            t.of[c] |= kNameChar;
        if (alpha || digit)
            t.of[c] |= kUriBase;
    }
    for (const char* q = "-._~!$&'()*+,;="; *q != 0; q++)
        t.of[(unsigned char)*q] |= kUriBase;
    t.of[(unsigned char)':'] |= kUriColonAt | kUriDelim;
    t.of[(unsigned char)'@'] |= kUriColonAt;
    t.of[(unsigned char)'/'] |= kUriSlash | kUriDelim;
    t.of[(unsigned char)'?'] |= kUriQuery | kUriDelim;
    t.of[(unsigned char)'#'] |= kUriDelim;
    return t;
}

constexpr CharClasses kCharClasses = makeCharClasses();

/* Is the text a non-empty NCName? ASCII characters are classed by table,
 * others decoded. */
static bool isNCName(const char* text) {
    const unsigned char* p = (const unsigned char*)text;
    if (*p == 0)
        return false;
    for (bool first = true; *p != 0; first = false) {
        if (*p < 0x80) {
            if (!(kCharClasses.of[*p] & (first ? kNameStart : kNameChar)))
                return false;
            p++;
            continue;
        }
        uint32_t n;
        long c = rtxUTF8DecodeStrict((const char*)p, &n);
        if (c < 0 || !(first ? isNameStartCode(c) : isNameCode(c)))
            return false;
        p += n;
    }
    return true;
}

static inline bool isAlpha(unsigned c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

static inline bool isDigit(unsigned c) {
    return c >= '0' && c <= '9';
}

static inline bool isHex(unsigned c) {
    return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

/* Advances p over unreserved characters, sub-delimiters, percent escapes
 * and the characters of the extra classes; stops at the first other. */
static const char* skipURIChars(const char* p, uint8_t extra) {
    uint8_t accept = (uint8_t)(kUriBase | extra);
    for (;;) {
        unsigned c = (unsigned char)*p;
        if (kCharClasses.of[c] & accept) {
            p++;
        } else if (c == '%' && isHex((unsigned char)p[1]) && isHex((unsigned char)p[2])) {
            p += 3;
        } else {
            return p;
        }
    }
}

/* Is the text a URI reference (RFC 3986, conservatively: no IP-literal
 * hosts, an authority needs a host and a ":" a port)? Parsers refuse
 * namespace names that are not. A port above 65535 is refused too. */
static bool isURIReference(const char* uri) {
    const char* p = uri;
    const char* colon = uri;
    while (*colon != 0 && !(kCharClasses.of[(unsigned char)*colon] & kUriDelim))
        colon++;
    if (*colon == ':') {
        if (!isAlpha((unsigned char)*p))
            return false;
        for (p++; p < colon; p++) {
            unsigned c = (unsigned char)*p;
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
                return false;
        }
        p = colon + 1;
    }
    if (p[0] == '/' && p[1] == '/') {
        /* authority = [userinfo "@"] host [":" port] */
        const char* auth = p + 2;
        const char* end = skipURIChars(auth, kUriColonAt);
        const char* at = nullptr;
        for (const char* q = auth; q < end; q++) {
            if (*q == '@') {
                if (at != nullptr)
                    return false;
                at = q;
            }
        }
        const char* host = (at != nullptr) ? at + 1 : auth;
        const char* port = (const char*)memchr(host, ':', (size_t)(end - host));
        const char* hostEnd = (port != nullptr) ? port : end;
        if (hostEnd == host || (port != nullptr && port + 1 == end))
            return false; /* empty host, or ":" without a port */
        unsigned long portValue = 0;
        for (const char* q = (port != nullptr) ? port + 1 : end; q < end; q++) {
            if (!isDigit((unsigned char)*q))
                return false;
            portValue = portValue * 10 + (unsigned long)(*q - '0');
            if (portValue > 65535)
                return false;
        }
        p = end;
    }
    p = skipURIChars(p, kUriColonAt | kUriSlash);
    if (*p == '?')
        p = skipURIChars(p + 1, kUriColonAt | kUriSlash | kUriQuery);
    if (*p == '#')
        p = skipURIChars(p + 1, kUriColonAt | kUriSlash | kUriQuery);
    return *p == 0;
}

/* Checks a declaration against XML namespaces: the prefix must be an NCName
 * other than xmlns, xml only for the XML namespace, which no other prefix
 * may take; the xmlns namespace is never declared; a prefix cannot be bound
 * to the empty name. Returns 0 or -14 (recorded). */
static bool isAllowedDecl(const char* prefix, const char* uri);

/* Declarations found sound lately, per thread: a writer declares the same
 * few namespaces over and over (each response names the namespaces of its
 * request), and comparing with a remembered one is much cheaper than the
 * checks. Each entry holds prefix NUL uri NUL; an entry never filled
 * reads as the empty prefix with the empty name, a sound declaration. */
namespace {
constexpr int kDeclMemoEntries = 4;
constexpr size_t kDeclMemoBytes = 120;
struct DeclMemo {
    char text[kDeclMemoEntries][kDeclMemoBytes];
    int next;
};
thread_local DeclMemo t_declMemo = {};
} // namespace

static bool isRememberedDecl(const char* prefix, const char* uri) {
    DeclMemo& memo = t_declMemo;
    for (const char* entry : memo.text) {
        if (strcmp(entry, prefix) == 0 && strcmp(entry + strlen(entry) + 1, uri) == 0)
            return true;
    }
    return false;
}

static void rememberDecl(const char* prefix, const char* uri) {
    size_t plen = strlen(prefix), ulen = strlen(uri);
    if (plen + ulen + 2 > kDeclMemoBytes)
        return;
    DeclMemo& memo = t_declMemo;
    char* entry = memo.text[memo.next];
    memo.next = (memo.next + 1) % kDeclMemoEntries;
    memcpy(entry, prefix, plen + 1);
    memcpy(entry + plen + 1, uri, ulen + 1);
}

static int checkDecl(RtxContext* pctxt, const char* prefix, const char* uri) {
    if (uri == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
    if (isRememberedDecl(prefix, uri))
        return 0;
    if (!isAllowedDecl(prefix, uri)) {
        rtxErrAddStrParm(pctxt, prefix);
        return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
    }
    rememberDecl(prefix, uri);
    return 0;
}

static bool isAllowedDecl(const char* prefix, const char* uri) {
    bool ok = isURIReference(uri);
    if (!ok) {
        /* refused below */
    } else if (*prefix == 0) {
        ok = !textEqual(uri, RTXML_XML_NS) && !textEqual(uri, RTXML_XMLNS_NS);
    } else if (textEqual(prefix, "xml")) {
        ok = textEqual(uri, RTXML_XML_NS);
    } else {
        ok = isNCName(prefix) && !textEqual(prefix, "xmlns") && *uri != 0 &&
             !textEqual(uri, RTXML_XML_NS) && !textEqual(uri, RTXML_XMLNS_NS);
    }
    return ok;
}

/* The declaration list to use: the given one, or the context's own when it
 * is null or empty. */
static RtxDList* chooseList(RtxContext* pctxt, RtxDList* pNSAttrs) {
    RtXmlCtxtAppInfo* pXMLCtxtInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pXMLCtxtInfo);
    return (pNSAttrs != nullptr && pNSAttrs->count > 0) ? pNSAttrs : &pXMLCtxtInfo->namespaceList;
}

int rtXmlSetNSPrefixLinks(RtxContext* pctxt, RtxDList* pNSAttrs) {
    RtxDList* list = chooseList(pctxt, pNSAttrs);
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    for (RtxDListNode* node = list->head; node != nullptr; node = node->next) {
        const RtXmlNamespace* pNS = (const RtXmlNamespace*)node->data;
        const char* prefix = normPrefix(pNS->prefix);
        if (pNS->uri == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
        if (textEqual(prefix, "xsi"))
            continue;
        int stat = checkDecl(pctxt, prefix, pNS->uri);
        if (stat != 0)
            return stat;
        if (pInfo->nsScopeTop != nullptr && findLinkInScope(pInfo->nsScopeTop, prefix))
            continue; /* this tag binds the prefix already: the first wins */
        stat =
            rtXmlNSAddPrefixLink(pctxt, prefix, pNS->uri, pInfo->nsURITable, pInfo->nsURITableSize);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }
    return 0;
}

/* ---- declarations ---- */

int rtXmlNSWriteDecl(RtxContext* pctxt, const char* prefix, const char* uri, OSBOOL skipInEffect) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    RTX_ASSERT(0 != pInfo);
    prefix = normPrefix(prefix);
    if (textEqual(prefix, "xml"))
        return 0; /* bound by XML itself */
    int32_t depth = pInfo->nsScopeCount;
    bool inEffect = false, seenOuter = false;
    for (RtxDListNode* node = pInfo->encodedNSList.tail; node != nullptr; node = node->prev) {
        const RtXmlEncodedNS* pEnc = (const RtXmlEncodedNS*)node->data;
        if (!textEqual(pEnc->ns.prefix, prefix))
            continue;
        if (pEnc->depth == depth) {
            /* This tag declares the prefix already: keep that declaration
             * and forget the link of the one not written. */
            if (!textEqual(pEnc->ns.uri, uri))
                dropLink(pctxt, pInfo, prefix, uri);
            return 0;
        }
        if (!seenOuter) {
            seenOuter = true;
            inEffect = textEqual(pEnc->ns.uri, uri);
        }
    }
    if (skipInEffect && (inEffect || (!seenOuter && *prefix == 0 && *uri == 0)))
        return 0;

    /* The writer's own copy, remembered with the tag's depth. */
    size_t plen = strlen(prefix), ulen = strlen(uri);
    RtXmlEncodedNS* pEnc = (RtXmlEncodedNS*)takeRecord(
        pctxt, (void**)&pInfo->freeEncoded,
        offsetof(RtXmlEncodedNS, node) + offsetof(RtxDListNode, next),
        offsetof(RtXmlEncodedNS, capacity), sizeof(RtXmlEncodedNS), plen + ulen + 2);
    if (pEnc == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    char* texts = (char*)(pEnc + 1);
    memcpy(texts, prefix, plen + 1);
    memcpy(texts + plen + 1, uri, ulen + 1);
    pEnc->ns.prefix = texts;
    pEnc->ns.uri = texts + plen + 1;
    pEnc->depth = depth;

    /* " xmlns" [":" prefix] "=\"" escaped-uri "\"" */
    int stat = rtXmlReserve(pctxt, (uint32_t)(plen + 9));
    if (stat == 0) {
        rtXmlPutReserved(pctxt, " xmlns", 6);
        if (plen > 0) {
            rtXmlPutReserved(pctxt, ":", 1);
            rtXmlPutReserved(pctxt, prefix, plen);
        }
        rtXmlPutReserved(pctxt, "=\"", 2);
        stat = rtXmlEncEscapedText(pctxt, uri, ulen, RTXML_ESC_ATTR);
        if (stat == 0)
            stat = rtXmlPutBytes(pctxt, "\"", 1);
    }
    if (stat != 0) {
        pEnc->node.next = (RtxDListNode*)pInfo->freeEncoded;
        pInfo->freeEncoded = pEnc;
        return LOG_RTERR(pctxt, stat);
    }
    pEnc->node.data = pEnc;
    rtxDListAppendNode(&pInfo->encodedNSList, &pEnc->node);
    return 0;
}

int rtXmlEncNSAttrs(RtxContext* pctxt, RtxDList* pNSAttrs) {
    RtxDList* list = chooseList(pctxt, pNSAttrs);
    for (RtxDListNode* node = list->head; node != nullptr; node = node->next) {
        const RtXmlNamespace* pNS = (const RtXmlNamespace*)node->data;
        const char* prefix = normPrefix(pNS->prefix);
        if (pNS->uri == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_BADVALUE);
        if (textEqual(prefix, "xsi"))
            continue;
        /* A later declaration of a prefix that this tag links to another
         * name lost to the earlier one (the first wins): the names on the
         * tag were chosen by the link, so the declaration must not say
         * otherwise. */
        RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
        RtXmlNSPrefixLink* link =
            (pInfo->nsScopeTop != nullptr) ? findLinkInScope(pInfo->nsScopeTop, prefix) : nullptr;
        if (link != nullptr && !linkHasURI(pInfo, link, pNS->uri))
            continue;
        int stat = checkDecl(pctxt, prefix, pNS->uri);
        if (stat == 0)
            stat = rtXmlNSWriteDecl(pctxt, prefix, pNS->uri, TRUE);
        if (stat != 0)
            return LOG_RTERR(pctxt, stat);
    }
    return 0;
}

void rtXmlNSClearEncoded(RtxContext* pctxt) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo != nullptr)
        dropEncodedDeeperThan(pInfo, INT32_MIN);
}

RtXmlNamespace* rtXmlNSAddNamespace(RtxContext* pctxt, RtxDList* pNSAttrs, const char* prefix,
                                    const char* uri) {
    if (pNSAttrs == nullptr) {
        RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
        if (pInfo == nullptr)
            return nullptr;
        pNSAttrs = &pInfo->namespaceList;
    }
    RtXmlNamespace* pNS =
        (RtXmlNamespace*)rtxMemHeapAllocZ(pctxt, (uint32_t)sizeof(RtXmlNamespace));
    if (pNS == nullptr)
        return nullptr;
    char* prefixCopy = rtxUTF8Strdup(pctxt, normPrefix(prefix));
    char* uriCopy = (uri != nullptr) ? rtxUTF8Strdup(pctxt, uri) : nullptr;
    pNS->prefix = prefixCopy;
    pNS->uri = uriCopy;
    if (prefixCopy == nullptr || (uri != nullptr && uriCopy == nullptr) ||
        rtxDListAppend(pctxt, pNSAttrs, pNS) == nullptr) {
        rtxMemHeapFreePtr(pctxt, prefixCopy);
        rtxMemHeapFreePtr(pctxt, uriCopy);
        rtxMemHeapFreePtr(pctxt, pNS);
        return nullptr;
    }
    return pNS;
}

RtXmlNamespace* rtXmlNSSetNamespace(RtxContext* pctxt, RtxDList* pNSAttrs, const char* prefix,
                                    const char* uri, OSBOOL override) {
    if (pNSAttrs == nullptr) {
        RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
        if (pInfo == nullptr)
            return nullptr;
        pNSAttrs = &pInfo->namespaceList;
    }
    RtXmlNamespace* pNS = rtXmlNSLookupURIInList(pNSAttrs, uri);
    if (pNS == nullptr)
        return rtXmlNSAddNamespace(pctxt, pNSAttrs, prefix, uri);
    if (!override)
        return nullptr;
    char* prefixCopy = rtxUTF8Strdup(pctxt, normPrefix(prefix));
    if (prefixCopy == nullptr)
        return nullptr;
    if (pNS->prefix != nullptr && rtxMemHeapCheckPtr(pctxt, pNS->prefix))
        rtxMemHeapFreePtr(pctxt, (void*)pNS->prefix);
    pNS->prefix = prefixCopy;
    return pNS;
}

RtXmlNamespace* rtXmlNSLookupURIInList(RtxDList* pNSAttrs, const char* uri) {
    if (pNSAttrs == nullptr || uri == nullptr)
        return nullptr;
    for (RtxDListNode* node = pNSAttrs->head; node != nullptr; node = node->next) {
        RtXmlNamespace* pNS = (RtXmlNamespace*)node->data;
        if (pNS->uri != nullptr && textEqual(pNS->uri, uri))
            return pNS;
    }
    return nullptr;
}

OSBOOL rtXmlNSEqual(const RtXmlNamespace* a, const RtXmlNamespace* b) {
    if (a == b)
        return TRUE;
    if (a == nullptr || b == nullptr)
        return FALSE;
    return (rtxUTF8StrEqual(a->prefix, b->prefix) && rtxUTF8StrEqual(a->uri, b->uri)) ? TRUE
                                                                                      : FALSE;
}

void rtXmlNSFreeAttrList(RtxContext* pctxt, RtxDList* pNSAttrs) {
    for (RtxDListNode* node = pNSAttrs->head; node != nullptr; node = node->next) {
        RtXmlNamespace* pNS = (RtXmlNamespace*)node->data;
        if (pNS == nullptr)
            continue;
        if (pNS->prefix != nullptr && rtxMemHeapCheckPtr(pctxt, pNS->prefix))
            rtxMemHeapFreePtr(pctxt, (void*)pNS->prefix);
        if (pNS->uri != nullptr && rtxMemHeapCheckPtr(pctxt, pNS->uri))
            rtxMemHeapFreePtr(pctxt, (void*)pNS->uri);
        if (rtxMemHeapCheckPtr(pctxt, pNS))
            rtxMemHeapFreePtr(pctxt, pNS);
    }
    rtxDListFreeNodes(pctxt, pNSAttrs);
}

/* ---- lookups and names ---- */

RtXmlNSPrefixLink* rtXmlNSLookupPrefix(RtxContext* pctxt, const char* prefix) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr || prefix == nullptr)
        return nullptr;
    for (RtXmlNSScope* scope = pInfo->nsScopeTop; scope != nullptr; scope = scope->outer) {
        RtXmlNSPrefixLink* link = findLinkInScope(scope, prefix);
        if (link != nullptr)
            return link;
    }
    return nullptr;
}

RtXmlNSPrefixLink* rtXmlNSLookupURI(RtxContext* pctxt, const char* uri) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr || uri == nullptr)
        return nullptr;
    bool attrName = (pctxt->flags & RTXCTXT_ATTR_QNAME) != 0;
    for (RtXmlNSScope* scope = pInfo->nsScopeTop; scope != nullptr; scope = scope->outer) {
        for (RtXmlNSPrefixLink* link = scope->links; link != nullptr; link = link->next) {
            if (attrName && link->prefix[0] == 0)
                continue;
            /* A binding hidden by a nearer one of the same prefix does not
             * name this namespace here. */
            if (linkHasURI(pInfo, link, uri) && rtXmlNSLookupPrefix(pctxt, link->prefix) == link)
                return link;
        }
    }
    return nullptr;
}

OSBOOL rtXmlNSPrefixRebound(RtxContext* pctxt, const char* prefix, const char* uri) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    /* No link made or released since this prefix was found binding uri. */
    if (pInfo->keptPrefix == prefix && pInfo->keptURI == uri && pInfo->keptAt == pInfo->linkChanges)
        return FALSE;
    RtXmlNSPrefixLink* link = rtXmlNSLookupPrefix(pctxt, normPrefix(prefix));
    if (link != nullptr && !linkHasURI(pInfo, link, uri))
        return TRUE;
    pInfo->keptPrefix = prefix;
    pInfo->keptURI = uri;
    pInfo->keptAt = pInfo->linkChanges;
    return FALSE;
}

const char* rtXmlNSGetPrefix(RtxContext* pctxt, const char* uri) {
    RtXmlNSPrefixLink* link = rtXmlNSLookupURI(pctxt, uri);
    if (link != nullptr)
        return link->prefix;
    if (uri != nullptr && textEqual(uri, RTXML_XML_NS))
        return "xml";
    return "";
}

/* The smallest "ns<n>" that no open scope binds, into buf. */
static void chooseNewPrefix(RtxContext* pctxt, char (&buf)[16]) {
    buf[0] = 'n';
    buf[1] = 's';
    for (uint32_t n = 1;; n++) {
        rtxUIntToCharStr(n, buf + 2, (uint32_t)sizeof(buf) - 2, 0);
        if (rtXmlNSLookupPrefix(pctxt, buf) == nullptr)
            return;
    }
}

const char* rtXmlNSNewPrefix(RtxContext* pctxt, const char* uri, RtxDList* pNSAttrs) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return nullptr;
    if (pNSAttrs == nullptr)
        pNSAttrs = &pInfo->namespaceList;
    char candidate[16];
    chooseNewPrefix(pctxt, candidate);
    if (rtXmlNSAddPrefixLink(pctxt, candidate, uri, nullptr, 0) != 0)
        return nullptr;
    RtXmlNamespace* pNS = rtXmlNSAddNamespace(pctxt, pNSAttrs, candidate, uri);
    if (pNS == nullptr) {
        LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        return nullptr;
    }
    return pNS->prefix;
}

int rtXmlNSBindNewPrefix(RtxContext* pctxt, const char* uri, const char** pprefix) {
    char candidate[16];
    chooseNewPrefix(pctxt, candidate);
    int stat = checkDecl(pctxt, candidate, uri);
    if (stat == 0) {
        RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
        stat =
            rtXmlNSAddPrefixLink(pctxt, candidate, uri, pInfo->nsURITable, pInfo->nsURITableSize);
    }
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    *pprefix = rtXmlGetCtxtAppInfo(pctxt)->nsScopeTop->links->prefix;
    return 0;
}

int rtXmlNSGetIndex(RtxContext* pctxt, const char* prefix) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return -1;
    RtXmlNSPrefixLink* link = rtXmlNSLookupPrefix(pctxt, normPrefix(prefix));
    return (link != nullptr) ? link->uriIndex : -1;
}

const char* rtXmlNSGetPrefixUsingNsIdx(RtxContext* pctxt, int idx) {
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    if (pInfo == nullptr)
        return nullptr;
    for (RtXmlNSScope* scope = pInfo->nsScopeTop; scope != nullptr; scope = scope->outer) {
        for (RtXmlNSPrefixLink* link = scope->links; link != nullptr; link = link->next) {
            if (link->uriIndex == idx)
                return link->prefix;
        }
    }
    return nullptr;
}

/* prefix ":" localName, or localName alone for an empty prefix, into buf;
 * null with -1 recorded when it does not fit. */
static char* buildQName(RtxContext* pctxt, char* buf, size_t bufsize, const char* prefix,
                        const char* localName) {
    size_t plen = (prefix != nullptr) ? strlen(prefix) : 0;
    size_t llen = (localName != nullptr) ? strlen(localName) : 0;
    size_t need = (plen > 0 ? plen + 1 : 0) + llen + 1;
    if (buf == nullptr || need > bufsize) {
        if (buf != nullptr && bufsize > 0)
            buf[0] = 0;
        LOG_RTERRNEW(pctxt, RTERR_BUFOVFLW);
        return nullptr;
    }
    char* p = buf;
    if (plen > 0) {
        memcpy(p, prefix, plen);
        p[plen] = ':';
        p += plen + 1;
    }
    memcpy(p, localName != nullptr ? localName : "", llen + 1);
    return buf;
}

char* rtXmlNSGetQName(RtxContext* pctxt, char* buf, size_t bufsize, const char* uri,
                      const char* localName) {
    return buildQName(pctxt, buf, bufsize, rtXmlNSGetPrefix(pctxt, uri), localName);
}

char* rtXmlNSGetAttrQName(RtxContext* pctxt, char* buf, size_t bufsize, const RtXmlNamespace* ns,
                          const char* localName, RtxDList* pNSAttrs) {
    if (ns == nullptr || ns->uri == nullptr || ns->uri[0] == 0)
        return buildQName(pctxt, buf, bufsize, nullptr, localName);
    rtxCtxtSetFlag(pctxt, RTXCTXT_ATTR_QNAME);
    const char* prefix = rtXmlNSGetPrefix(pctxt, ns->uri);
    if (prefix[0] == 0)
        prefix = rtXmlNSNewPrefix(pctxt, ns->uri, pNSAttrs);
    rtxCtxtClearFlag(pctxt, RTXCTXT_ATTR_QNAME);
    if (prefix == nullptr) {
        if (buf != nullptr && bufsize > 0)
            buf[0] = 0;
        /* rtXmlNSNewPrefix has recorded its failure as a new error (this
         * adds the way out), except on a context without XML information */
        if (rtXmlGetCtxtAppInfo(pctxt) == nullptr)
            LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        else
            LOG_RTERR(pctxt, RTERR_NOMEM);
        return nullptr;
    }
    return buildQName(pctxt, buf, bufsize, prefix, localName);
}
