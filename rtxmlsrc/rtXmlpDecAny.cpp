/* rtXmlpDecAny.cpp - raw copies of wildcard content.
 *
 * The copy is taken from the reader's input bytes, not from the chunks it
 * hands out: a saved reader position marks the first byte not yet copied,
 * which keeps those bytes in the buffer (a stream's pre-read buffer moves
 * the position along when it shifts), and at every event whose bytes are
 * complete the input up to the reader's position is appended. So text,
 * references, comments, processing instructions and CDATA sections come
 * out exactly as written, while the reader still checks them (references,
 * UTF-8, well-formed tags). The output grows geometrically. */
#include "rtXmlpDecAny.h"

#include "rtXmlNamespace.h"
#include "rtXmlpDecXSIAttr.h"
#include "rtXmlpUtil.h"
#include "rtxError.h"
#include "rtxUTF8.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#define RTX_THIS_MODULE "rtXmlpDecAny"

/* Appends the input from the copy position up to end and moves the copy
 * position there. 0 or -10 (not recorded). */
static int copyTo(RtXmlReader* pReader, RtXmlpTextBuf* pOut, uint32_t end) {
    RtXmlReaderMark* mark = (RtXmlReaderMark*)rtXmlRdStackGetTop(&pReader->mMarks);
    if (end <= mark->pos)
        return 0;
    int stat = rtXmlpTextBufAppend(pOut, pReader->mpBuf + mark->pos, end - mark->pos);
    mark->pos = end;
    return stat;
}

/* Declarations from outside the copy that a top-level element of the copy
 * needs: prefixes (and the default namespace) used in its subtree that its
 * own start tag does not declare. They are added to its start tag once the
 * element is complete. */
typedef struct NsFixup {
    int32_t outerLevel;   /* declarations at most this deep are outside */
    OSBOOL active;        /* a top-level element is being copied */
    uint32_t insertAt;    /* output offset just after its tag name */
    uint32_t mark;        /* stamp of the sets of that element */
    uint64_t added;       /* bytes of declarations inserted so far */
    RtXmlpTextBuf needed; /* RtXmlpNsDecl* to add, in order of first use */
} NsFixup;

/* The end (after ";") of the character reference "#..." at p, before end,
 * with its code point; null when p holds none (or one above 0x10FFFF). */
static const char* charRefEnd(const char* p, const char* end, uint32_t* pCode) {
    if (end - p < 2 || p[0] != '#')
        return nullptr;
    bool hex = p[1] == 'x';
    const char* q = p + (hex ? 2 : 1);
    const char* digits = q;
    uint32_t code = 0;
    for (; q < end && *q != ';' && code <= 0x10FFFF; q++) {
        int d = (*q >= '0' && *q <= '9')          ? *q - '0'
                : (hex && *q >= 'a' && *q <= 'f') ? *q - 'a' + 10
                : (hex && *q >= 'A' && *q <= 'F') ? *q - 'A' + 10
                                                  : -1;
        if (d < 0)
            return nullptr;
        code = code * (hex ? 16 : 10) + (uint32_t)d;
    }
    if (q >= end || *q != ';' || q == digits || code > 0x10FFFF)
        return nullptr;
    *pCode = code;
    return q + 1;
}

/* Reads an attribute value as written (one the reader checked with its
 * tag) byte by byte as an XML processor sees it: references replaced (a
 * character reference by its UTF-8 bytes), a CR LF pair one character and
 * every literal white-space character a space. */
typedef struct RawValueCursor {
    const char* p;
    const char* end;
    uint8_t pending[4]; /* the rest of a character reference's UTF-8 bytes */
    uint8_t npending, ipending;
} RawValueCursor;

static int rawValueNextByte(RawValueCursor* c) {
    if (c->ipending < c->npending)
        return c->pending[c->ipending++];
    if (c->p >= c->end)
        return -1;
    unsigned char b = (unsigned char)*c->p++;
    if (b == '\r' && c->p < c->end && *c->p == '\n')
        c->p++;
    if (b == '\r' || b == '\n' || b == '\t')
        return ' ';
    if (b != '&')
        return b;
    static const struct {
        const char* name;
        char value;
    } kEntities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    size_t left = (size_t)(c->end - c->p);
    for (const auto& e : kEntities) {
        size_t len = strlen(e.name);
        if (left >= len && memcmp(c->p, e.name, len) == 0) {
            c->p += len;
            return (unsigned char)e.value;
        }
    }
    uint32_t code = 0;
    const char* after = charRefEnd(c->p, c->end, &code);
    if (after == nullptr)
        return '&';
    c->p = after;
    c->npending = (uint8_t)rtxUTF8EncodeChar(code, (char*)c->pending, sizeof(c->pending));
    c->ipending = 1;
    return c->pending[0];
}

/* Orders two attribute values as written by the values an XML processor
 * reads from them. */
static int rawValueCompare(const char* a, uint32_t an, const char* b, uint32_t bn) {
    RawValueCursor ca = {a, a + an, {0}, 0, 0};
    RawValueCursor cb = {b, b + bn, {0}, 0, 0};
    for (;;) {
        int x = rawValueNextByte(&ca), y = rawValueNextByte(&cb);
        if (x != y || x < 0)
            return x - y;
    }
}

static bool rawValueIs(const char* v, uint32_t n, const char* text) {
    const uint32_t tn = (uint32_t)strlen(text);
    /* Without a reference or a literal tab or line end it reads as written. */
    if (!rtXmlRdHasByteBelowOr(v, n, 0x20, '&', '&'))
        return n == tn && memcmp(v, text, n) == 0;
    return rawValueCompare(v, n, text, tn) == 0;
}

/* True when the processing instruction at p (its "<?", before end) may go
 * out as written: the reader has read its target as a name other than
 * "xml", followed by a blank or "?>"; namespaces also forbid a colon in
 * it. */
static bool rawPIWellFormed(const char* p, const char* end) {
    for (const char* q = p + 2;
         q < end && *q != '?' && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r'; q++) {
        if (*q == ':')
            return false;
    }
    return true;
}

/* True when a copy (n bytes at p, markup as the reader passed it) may go
 * out as written where namespaces ask more than the reader: processing
 * instructions without a colon in their targets. Tags (with their quoted
 * values), comments, processing instructions and CDATA sections are passed
 * over to their ends (the reader has refused any other "<!" inside
 * content). */
static bool rawMarkupWellFormed(const char* p, size_t n) {
    const char* end = p + n;
    auto startsWith = [&](const char* q, const char* text) {
        size_t len = strlen(text);
        return (size_t)(end - q) >= len && memcmp(q, text, len) == 0;
    };
    auto skipPast = [&](const char* q, const char* text) {
        size_t len = strlen(text);
        for (; (size_t)(end - q) >= len; q++) {
            if (memcmp(q, text, len) == 0)
                return q + len;
        }
        return end;
    };
    const char* q = p;
    while (q < end) {
        if (*q != '<') {
            q++;
        } else if (startsWith(q, "<!--")) {
            q = skipPast(q + 4, "-->");
        } else if (startsWith(q, "<![CDATA[")) {
            q = skipPast(q + 9, "]]>");
        } else if (startsWith(q, "<?")) {
            if (!rawPIWellFormed(q, end))
                return false;
            q = skipPast(q + 2, "?>");
        } else { /* a tag: its values may hold ">" */
            char quote = 0;
            for (q++; q < end && (quote != 0 || *q != '>'); q++) {
                if (quote == 0 && (*q == '"' || *q == '\''))
                    quote = *q;
                else if (*q == quote)
                    quote = 0;
            }
            q += (q < end) ? 1 : 0;
        }
    }
    return true;
}

/* Records -14 with the name (n bytes) the copy refuses, and returns it. */
static int refuseName(RtxContext* pctxt, const char* name, uint32_t n) {
    rtxErrAddStrnParm(pctxt, name, (int)n);
    return LOG_RTXMLPERRNEW(pctxt, RTERR_BADVALUE);
}

/* A prefix used in the subtree: its outside declaration is needed unless
 * the top-level tag declares it again, or an element of the copy around
 * the use does (then the outside one would be a declaration more in the
 * copy, and one that a second echo, whose envelope declares xsi, would
 * add where the first did not). Membership in the needed and shadowed
 * sets is a stamp on the declaration, so each use costs constant time
 * however many declarations are in scope. */
static int usePrefix(RtxContext* pctxt, NsFixup* fix, const char* prefix, uint32_t len) {
    if (len == 3 && memcmp(prefix, "xml", 3) == 0)
        return 0;
    const RtXmlpNsDecl* nearest = rtXmlpNsScopeFind(pctxt, prefix, len, INT32_MAX);
    if (nearest != nullptr && nearest->level > fix->outerLevel)
        return 0;
    RtXmlpNsDecl* decl = rtXmlpNsScopeFind(pctxt, prefix, len, fix->outerLevel);
    if (decl == nullptr || decl->shadowedMark == fix->mark || decl->neededMark == fix->mark ||
        decl->listed)
        return 0;
    /* Its value goes into the copy as written outside. */
    decl->neededMark = fix->mark;
    return rtXmlpTextBufAppend(&fix->needed, &decl, sizeof(decl));
}

/* A prefix of the copied markup must be declared, inside the copy or
 * outside it: markup with an undeclared prefix would go out as it came, not
 * namespace-well-formed. 0 or -14 (recorded). */
static int checkDeclared(RtxContext* pctxt, RtXmlReader* pReader, const char* prefix,
                         uint32_t len) {
    if (len == 0 || rtXmlRdIsPrefixDeclared(pReader, prefix, len))
        return 0;
    return refuseName(pctxt, prefix, len);
}

/* True when the attribute's prefix is declared and bound to the
 * schema-instance namespace. */
static bool isXsiAttr(RtxContext* pctxt, const char* base, const RtXmlReaderAttr* attr) {
    if (attr->prefixLen == 0)
        return false;
    const RtXmlpNsDecl* decl =
        rtXmlpNsScopeFind(pctxt, base + attr->prefixOff, attr->prefixLen, INT32_MAX);
    return decl != nullptr && rawValueIs(decl->uri, (uint32_t)strlen(decl->uri), RTXML_XSI_NS);
}

static bool isXsiType(RtxContext* pctxt, const char* base, const RtXmlReaderAttr* attr) {
    return attr->localNameLen == 4 && memcmp(base + attr->localNameOff, "type", 4) == 0 &&
           isXsiAttr(pctxt, base, attr);
}

/* The prefix of a QName value as written (n bytes, blanks around it):
 * its offset and length; false when the name has none. */
static bool valuePrefix(const char* v, uint32_t n, uint32_t* pAt, uint32_t* pLen) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    uint32_t i = 0;
    while (i < n && blank(v[i]))
        i++;
    uint32_t end = i;
    while (end < n && v[end] != ':' && !blank(v[end]))
        end++;
    *pAt = i;
    *pLen = end - i;
    return end < n && v[end] == ':';
}

/* The value of xsi:type (n bytes as written) is a QName: its prefix must be
 * declared like one of a name, and a declaration from outside the copy goes
 * onto its top tag as for a name, so the type means in the reply what it
 * meant here. 0 or -14 (recorded). */
static int useValuePrefix(RtxContext* pctxt, RtXmlReader* pReader, NsFixup* fix, const char* v,
                          uint32_t n) {
    uint32_t at = 0, len = 0;
    if (!valuePrefix(v, n, &at, &len))
        return usePrefix(pctxt, fix, v, 0); /* the default namespace */
    int stat = checkDeclared(pctxt, pReader, v + at, len);
    return (stat == 0) ? usePrefix(pctxt, fix, v + at, len) : stat;
}

/* Notes the namespaces the current start tag uses; for a top-level tag
 * also where declarations go and which it makes itself. Refuses a prefix
 * that no declaration in scope binds, an attribute name with an empty prefix
 * and an attribute value that would not go out well-formed. */
static int noteStartTag(RtxContext* pctxt, RtXmlReader* pReader, NsFixup* fix, bool top,
                        uint32_t tagOffset) {
    /* The tag's own declarations join the reader's scope, and the scope
     * the namespace names are looked up in; declarations of elements
     * already copied at this depth or deeper leave it first. */
    int resolved = rtXmlRdProcessStartElement(pReader);
    if (resolved != 0)
        return resolved; /* recorded: no memory, or a tag that is not namespace-well-formed */
    rtXmlpNsScopeLeave(pctxt, pReader->mLevel - 1);
    rtXmlpNsScopeEnter(pctxt, pReader);
    if (pReader->mFailed != 0)
        return RTERR_NOMEM; /* recorded */
    if (top) {
        fix->active = TRUE;
        fix->insertAt = tagOffset + 1 + pReader->mQNameLen;
        fix->mark = rtXmlpNsScopeNewMark(pctxt);
        fix->needed.len = 0;
    }
    /* Two passes: the tag's own declarations first, wherever they stand
     * among its attributes, then the prefixes it uses. */
    const char* base = rtXmlRdGetPtr(pReader, 0, nullptr);
    int stat = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (uint32_t i = 0; i < pReader->mAttrs.count && stat == 0; i++) {
            const RtXmlReaderAttr* attr =
                (const RtXmlReaderAttr*)rtXmlRdStackGetByIndex(&pReader->mAttrs, i);
            bool isDecl =
                (attr->prefixLen == 0)
                    ? (attr->qNameLen == 5 && memcmp(base + attr->qNameOff, "xmlns", 5) == 0)
                    : (attr->prefixLen == 5 && memcmp(base + attr->prefixOff, "xmlns", 5) == 0);
            if (pass == 0) {
                /* The reader has refused names with an empty prefix,
                 * values that would not go out well-formed and
                 * declarations that break the namespace constraints. */
                uint32_t declared = (attr->prefixLen == 0) ? 0 : attr->localNameLen;
                if (isDecl && top) {
                    RtXmlpNsDecl* outer = rtXmlpNsScopeFind(pctxt, base + attr->localNameOff,
                                                            declared, fix->outerLevel);
                    if (outer != nullptr)
                        outer->shadowedMark = fix->mark;
                }
            } else if (!isDecl && attr->prefixLen > 0) {
                stat = checkDeclared(pctxt, pReader, base + attr->prefixOff, attr->prefixLen);
                if (stat == 0)
                    stat = usePrefix(pctxt, fix, base + attr->prefixOff, attr->prefixLen);
                if (stat == 0 && isXsiType(pctxt, base, attr))
                    stat =
                        useValuePrefix(pctxt, pReader, fix, base + attr->valueOff, attr->valueLen);
            }
        }
    }
    const char* prefix = rtXmlRdGetPtr(pReader, pReader->mPrefixOff, nullptr);
    if (stat == 0)
        stat = checkDeclared(pctxt, pReader, prefix, pReader->mPrefixLen);
    if (stat == 0)
        stat = usePrefix(pctxt, fix, prefix, pReader->mPrefixLen);
    return stat;
}

/* Declarations inserted into a copy may add at most this much, plus
 * RAW_DECL_RATIO times the bytes copied from the input: one long URI
 * declared outside and used by many small top-level elements would
 * otherwise multiply the input many hundred times. */
#define RAW_DECL_ALLOWANCE (1u << 20)
#define RAW_DECL_RATIO     8u

/* Inserts the needed declarations into the finished top-level tag. 0, or
 * -10 when memory or the allowance runs out. */
static int insertDecls(RtXmlpTextBuf* pOut, NsFixup* fix) {
    fix->active = FALSE;
    RtXmlpTextBuf text;
    rtXmlpTextBufInit(&text, pOut->pctxt, FALSE);
    const RtXmlpNsDecl* const* items = (const RtXmlpNsDecl* const*)fix->needed.data;
    int stat = 0;
    for (uint32_t i = 0; i < fix->needed.len / sizeof(items[0]) && stat == 0; i++) {
        const RtXmlpNsDecl* decl = items[i];
        stat = rtXmlpTextBufAppend(&text, " xmlns", 6);
        if (stat == 0 && decl->prefixLen > 0) {
            stat = rtXmlpTextBufAppend(&text, ":", 1);
            if (stat == 0)
                stat = rtXmlpTextBufAppend(&text, decl->prefix, decl->prefixLen);
        }
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&text, "=\"", 2);
        for (const char* p = decl->uri; stat == 0 && *p != '\0'; p++)
            stat = (*p == '"') ? rtXmlpTextBufAppend(&text, "&quot;", 6)
                               : rtXmlpTextBufAppend(&text, p, 1);
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&text, "\"", 1);
    }
    if (stat == 0 &&
        fix->added + text.len > RAW_DECL_ALLOWANCE + RAW_DECL_RATIO * (pOut->len - fix->added))
        stat = RTERR_NOMEM;
    if (stat == 0 && text.len > 0 && (stat = rtXmlpTextBufReserve(pOut, text.len)) == 0) {
        fix->added += text.len;
        memmove(pOut->data + fix->insertAt + text.len, pOut->data + fix->insertAt,
                pOut->len - fix->insertAt);
        memcpy(pOut->data + fix->insertAt, text.data, text.len);
        pOut->len += text.len;
    }
    rtXmlpTextBufFree(&text);
    return stat;
}

/* Runs the copy with the copy position saved on the reader's mark stack.
 * Returns 0 or a status (recorded, except -10). */
static int copyContent(RtxContext* pctxt, RtXmlReader* pReader, RtXmlpTextBuf* pOut,
                       OSBOOL withTags, int32_t level, OSBOOL emptyTag, NsFixup* fix) {
    int32_t topLevel = withTags ? level : level + 1;
    int stat = 0;
    if (withTags) { /* the start tag, from its "<" */
        stat = noteStartTag(pctxt, pReader, fix, true, 0);
        if (stat == 0)
            stat = copyTo(pReader, pOut, pReader->mPos);
    }
    while (stat == 0) {
        int kind = rtXmlRdNext(pReader);
        if (kind < 0)
            return LOG_RTERR(pctxt, kind);
        int32_t evLevel = pReader->mLastEvent.level;
        switch (kind) {
        case XMLRD_END_DOCUMENT:
            return LOG_RTXMLPERRNEW(pctxt, XML_E_UNEXPEOF);
        case XMLRD_CHARACTERS:
            /* An empty chunk may come after its element's end tag was
             * read; only chunks with data end inside the content. */
            if (pReader->mDataLen > 0)
                stat = copyTo(pReader, pOut, pReader->mPos);
            break;
        case XMLRD_START_ELEMENT: {
            RtXmlReaderMark* mark = (RtXmlReaderMark*)rtXmlRdStackGetTop(&pReader->mMarks);
            uint32_t tagStart = (uint32_t)(pReader->mTokenMark - 1);
            uint32_t tagOffset = pOut->len + (tagStart > mark->pos ? tagStart - mark->pos : 0);
            stat = noteStartTag(pctxt, pReader, fix, evLevel == topLevel, tagOffset);
            if (stat == 0)
                stat = copyTo(pReader, pOut, pReader->mPos);
            break;
        }
        case XMLRD_END_ELEMENT:
            if (evLevel == level && !withTags) {
                if (!emptyTag && pReader->mTokenMark >= 2) /* up to the end tag's "</" */
                    stat = copyTo(pReader, pOut, (uint32_t)(pReader->mTokenMark - 2));
                return stat;
            }
            stat = copyTo(pReader, pOut, pReader->mPos);
            if (stat == 0 && evLevel == topLevel && fix->active)
                stat = insertDecls(pOut, fix);
            if (evLevel == level)
                return stat;
            break;
        default: /* comments, processing instructions (checked with the whole copy) */
            stat = copyTo(pReader, pOut, pReader->mPos);
            break;
        }
    }
    return stat;
}

int rtXmlpDecAnyCopy(RtxContext* pctxt, const char** ppvalue, OSBOOL withTags) {
    if (ppvalue != nullptr)
        *ppvalue = nullptr;
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    int32_t level = pReader->mLevel;
    if (withTags)
        pReader->mConsumedLevel = level;
    OSBOOL emptyTag = pReader->mEmptyElement;
    rtXmlRdSetWhiteSpaceMode(pReader, XMLRD_WS_PRESERVE);
    pReader->mCharsNotExpected = FALSE;
    pReader->mDataMode = 0;
    uint32_t marks = pReader->mMarks.count;
    rtXmlRdMarkPos(pReader);
    if (pReader->mMarks.count == marks) {
        /* no memory for the copy position (recorded by the reader) */
        rtXmlRdResetMarkedPos(pReader);
        return LOG_RTERR(pctxt, RTERR_NOMEM);
    }
    RtXmlReaderMark* mark = (RtXmlReaderMark*)rtXmlRdStackGetTop(&pReader->mMarks);
    if (withTags && pReader->mTokenMark >= 1) /* the start tag's "<" stands before its name */
        mark->pos = (uint32_t)(pReader->mTokenMark - 1);

    RtXmlpTextBuf out;
    rtXmlpTextBufInit(&out, pctxt, FALSE);
    NsFixup fix;
    fix.outerLevel = withTags ? level - 1 : level;
    fix.active = FALSE;
    fix.insertAt = 0;
    fix.mark = 0;
    fix.added = 0;
    rtXmlpTextBufInit(&fix.needed, pctxt, FALSE);
    int stat = copyContent(pctxt, pReader, &out, withTags, level, emptyTag, &fix);
    /* The declarations of the copied elements leave the scope with them. */
    rtXmlpNsScopeLeave(pctxt, level);
    rtXmlpTextBufFree(&fix.needed);
    if (stat == 0 && !rawMarkupWellFormed((const char*)out.data, out.len))
        stat = LOG_RTXMLPERRNEW(pctxt, RTERR_BADVALUE);
    rtXmlRdResetMarkedPos(pReader);
    if (stat == RTERR_NOMEM)
        stat = LOG_RTXMLPERRNEW(pctxt, stat);
    char* text = nullptr;
    if (stat == 0 && out.len > 0) {
        text = rtXmlpTextBufTake(&out);
        if (text == nullptr)
            stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
        else if ((stat = rtxValidateUTF8(pctxt, text)) < 0)
            rtxMemHeapFreePtr(pctxt, text);
        else
            stat = 0;
    }
    rtXmlpTextBufFree(&out);
    if (stat != 0)
        return LOG_RTERR(pctxt, stat);
    if (ppvalue != nullptr)
        *ppvalue = text;
    else if (text != nullptr)
        rtxMemHeapFreePtr(pctxt, text);
    return 0;
}

/* ---- bindings the reply needs from the request's scope ---- */

/* A declaration's value as an XML processor reads it (references replaced,
 * literal white space a blank), in the context heap; null without memory. */
static char* declValue(RtxContext* pctxt, const RtXmlpNsDecl* decl) {
    size_t n = strlen(decl->uri);
    char* out = (char*)rtxMemHeapAlloc(pctxt, (uint32_t)n + 1);
    if (out == nullptr)
        return nullptr;
    RawValueCursor c = {decl->uri, decl->uri + n, {0}, 0, 0};
    size_t len = 0;
    for (int b; (b = rawValueNextByte(&c)) >= 0;)
        out[len++] = (char)b; /* a reference is never shorter than its bytes */
    out[len] = '\0';
    return out;
}

/* Notes the binding that decl makes (null: no default namespace) in the
 * list, unless the list binds its prefix already: to the same name nothing
 * is added; to another the value could not keep its meaning next to the
 * record's own declarations, and -14 is recorded with the prefix. 0, -14,
 * -8 or -10. */
static int noteBinding(RtxContext* pctxt, RtxDList* pNSAttrs, const RtXmlpNsDecl* decl) {
    if (!rtXmlpNsScopeSpend(pctxt, pNSAttrs->count))
        return LOG_RTXMLPERRNEW(pctxt, RTERR_SEQOVFLW);
    const char* prefix = (decl != nullptr) ? decl->prefix : "";
    /* the value as written serves unless a reference or a white-space
     * character makes XML read it otherwise */
    char* copy = nullptr;
    if (decl != nullptr && strpbrk(decl->uri, "&\t\n\r") != nullptr &&
        (copy = declValue(pctxt, decl)) == nullptr)
        return LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
    const char* name = (copy != nullptr) ? copy : (decl != nullptr) ? decl->uri : "";
    int stat = 0;
    bool listed = false;
    for (RtxDListNode* node = pNSAttrs->head; node != nullptr && !listed; node = node->next) {
        const RtXmlNamespace* ns = (const RtXmlNamespace*)node->data;
        if (strcmp((ns->prefix != nullptr) ? ns->prefix : "", prefix) != 0)
            continue;
        listed = true;
        if (ns->uri == nullptr || strcmp(ns->uri, name) != 0)
            stat = refuseName(pctxt, (prefix[0] != 0) ? prefix : "xmlns",
                              (uint32_t)strlen((prefix[0] != 0) ? prefix : "xmlns"));
    }
    if (!listed && pNSAttrs->count >= RTXMLP_MAX_NSDECLS) {
        /* as many as one tag may declare: the writer links and checks a
         * list's declarations one against another */
        stat = LOG_RTXMLPERRNEW(pctxt, RTERR_SEQOVFLW);
    } else if (!listed && rtXmlNSAddNamespace(pctxt, pNSAttrs, prefix, name) == nullptr) {
        stat = LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM);
    }
    if (copy != nullptr)
        rtxMemHeapFreePtr(pctxt, copy);
    return stat;
}

static bool declIs(const RtXmlpNsDecl* decl, const char* uri) {
    return rawValueIs(decl->uri, (uint32_t)strlen(decl->uri), uri);
}

/* The prefix xsi keeps the schema-instance namespace in the reply (its
 * envelope declares it; declarations of xsi in records are not written):
 * another binding of it cannot be kept. */
static bool xsiClash(const char* prefix, uint32_t len, const RtXmlpNsDecl* decl) {
    return len == 3 && memcmp(prefix, "xsi", 3) == 0 && !declIs(decl, RTXML_XSI_NS);
}

int rtXmlpNoteQNameBinding(RtxContext* pctxt, const char* qname, RtxDList* pNSAttrs) {
    /* An empty value (no QName, but kept as written) is unprefixed: the
     * default namespace is noted for it as for any other. */
    if (qname == nullptr || pNSAttrs == nullptr)
        return 0;
    const char* colon = strchr(qname, ':');
    uint32_t len = (colon != nullptr) ? (uint32_t)(colon - qname) : 0;
    if (len == 3 && memcmp(qname, "xml", 3) == 0)
        return 0; /* bound by XML itself */
    RtXmlpNsDecl* found = rtXmlpNsScopeFind(pctxt, qname, len, INT32_MAX);
    /* an empty value declares no namespace */
    RtXmlpNsDecl* decl = (found != nullptr && found->uri[0] != '\0') ? found : nullptr;
    if (len > 0 && (decl == nullptr || (len == 5 && memcmp(qname, "xmlns", 5) == 0) ||
                    xsiClash(qname, len, decl)))
        return refuseName(pctxt, qname, len);
    if (found != nullptr && found->kept)
        return 0; /* the reply declares it on the same element */
    int stat = noteBinding(pctxt, pNSAttrs, decl);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlpNoteCopyBindings(RtxContext* pctxt, RtxDList* pNSAttrs, OSBOOL withTags) {
    const RtxDList* decls = rtXmlpNsScopeDecls(pctxt);
    if (pNSAttrs == nullptr)
        return 0;
    int32_t level = rtXmlpReaderOf(pctxt)->mLevel - (withTags ? 1 : 0);
    RtXmlpNsDecl* emptyDefault = nullptr;
    bool defaultDeclared = false;
    int stat = (decls == nullptr || rtXmlpNsScopeSpend(pctxt, decls->count))
                   ? 0
                   : LOG_RTXMLPERRNEW(pctxt, RTERR_SEQOVFLW);
    for (RtxDListNode* node = (decls != nullptr && stat == 0) ? decls->head : nullptr;
         node != nullptr && stat == 0; node = node->next) {
        RtXmlpNsDecl* decl = (RtXmlpNsDecl*)node->data;
        if (decl->level > level ||
            rtXmlpNsScopeFind(pctxt, decl->prefix, decl->prefixLen, level) != decl)
            continue; /* inside the copy, or hidden by a nearer declaration */
        if (decl->prefixLen == 0) {
            /* A declared default namespace goes onto the copy's unprefixed
             * top-level elements with the copy itself; an empty one is
             * noted as no default below where the list allows. */
            defaultDeclared = decl->uri[0] != '\0';
            emptyDefault = defaultDeclared ? nullptr : decl;
            continue;
        }
        if ((decl->prefixLen == 3 && memcmp(decl->prefix, "xml", 3) == 0) || decl->uri[0] == '\0' ||
            declIs(decl, RTXML_SOAP11_ENV_NS) ||
            declIs(decl, "http://www.w3.org/2003/05/soap-envelope"))
            continue;
        if (xsiClash(decl->prefix, decl->prefixLen, decl))
            stat = refuseName(pctxt, decl->prefix, decl->prefixLen);
        else if (!decl->kept && (decl->prefixLen != 3 || memcmp(decl->prefix, "xsi", 3) != 0))
            stat = noteBinding(pctxt, pNSAttrs, decl);
    }
    /* Unprefixed elements of the copy are in no namespace: the reply must
     * say so where it has a default namespace of its own. When the list
     * binds the default namespace already (the record's element declared
     * one, undeclared nearer the copy), the copy's top-level tags carry the
     * empty declaration instead, as they carry a declared default. */
    if (stat == 0 && !defaultDeclared) {
        bool listBindsDefault = false;
        for (RtxDListNode* node = pNSAttrs->head; node != nullptr; node = node->next) {
            const RtXmlNamespace* ns = (const RtXmlNamespace*)node->data;
            if (ns->prefix == nullptr || ns->prefix[0] == '\0')
                listBindsDefault = listBindsDefault || (ns->uri != nullptr && ns->uri[0] != 0);
        }
        if (!listBindsDefault)
            stat = noteBinding(pctxt, pNSAttrs, nullptr);
        if (emptyDefault != nullptr)
            emptyDefault->listed = !listBindsDefault;
    }
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

/* The binding of a prefix (len bytes, 0: the default namespace) that an
 * attribute name or an xsi:type value kept as written uses: refused when
 * undeclared (a prefix) or when it would rebind xsi, else noted unless the
 * reply has it already (xml, xsi). */
static int notePrefixUse(RtxContext* pctxt, RtxDList* pNSAttrs, const char* prefix, uint32_t len) {
    if (len == 3 && memcmp(prefix, "xml", 3) == 0)
        return 0;
    const RtXmlpNsDecl* found = rtXmlpNsScopeFind(pctxt, prefix, len, INT32_MAX);
    const RtXmlpNsDecl* decl = (found != nullptr && found->uri[0] != '\0') ? found : nullptr;
    if (len > 0 && (decl == nullptr || xsiClash(prefix, len, decl)))
        return refuseName(pctxt, prefix, len);
    if ((len == 3 && memcmp(prefix, "xsi", 3) == 0) || (found != nullptr && found->kept))
        return 0; /* the reply has it there already */
    return noteBinding(pctxt, pNSAttrs, decl);
}

int rtXmlpDecAnyAttrs(RtxContext* pctxt, const char** ppattrs, RtxDList* pNSAttrs) {
    *ppattrs = nullptr;
    RtXmlReader* pReader = rtXmlpReaderOf(pctxt);
    const char* base = rtXmlRdGetPtr(pReader, 0, nullptr);
    RtXmlpTextBuf out;
    rtXmlpTextBufInit(&out, pctxt, FALSE);
    int stat = 0;
    for (uint32_t i = 0; i < pReader->mAttrs.count && stat == 0; i++) {
        const RtXmlReaderAttr* attr =
            (const RtXmlReaderAttr*)rtXmlRdStackGetByIndex(&pReader->mAttrs, i);
        if (attr->nsIndex == XMLRD_NS_XMLNS)
            continue; /* declarations: in scope for the copy and noted with it */
        const char* prefix = base + attr->prefixOff;
        const char* local = base + attr->localNameOff;
        const char* value = base + attr->valueOff;
        bool xsi = isXsiAttr(pctxt, base, attr);
        if (xsi && attr->localNameLen == 3 && memcmp(local, "nil", 3) == 0)
            continue; /* nil is the decoders' own */
        if (attr->prefixLen > 0)
            stat = notePrefixUse(pctxt, pNSAttrs, prefix, attr->prefixLen);
        if (stat == 0 && xsi && attr->localNameLen == 4 && memcmp(local, "type", 4) == 0) {
            uint32_t at = 0, len = 0;
            if (valuePrefix(value, attr->valueLen, &at, &len))
                stat = notePrefixUse(pctxt, pNSAttrs, value + at, len);
            else
                stat = notePrefixUse(pctxt, pNSAttrs, "", 0);
        }
        /* " name=" and the value as written, in quotes it does not hold */
        const char* quote = (memchr(value, '"', attr->valueLen) != nullptr) ? "'" : "\"";
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&out, " ", 1);
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&out, base + attr->qNameOff, attr->qNameLen);
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&out, "=", 1);
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&out, quote, 1);
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&out, value, attr->valueLen);
        if (stat == 0)
            stat = rtXmlpTextBufAppend(&out, quote, 1);
    }
    if (stat == 0 && out.len > 0 && (*ppattrs = rtXmlpTextBufTake(&out)) == nullptr)
        stat = RTERR_NOMEM;
    rtXmlpTextBufFree(&out);
    if (stat == RTERR_NOMEM)
        stat = LOG_RTXMLPERRNEW(pctxt, stat);
    return (stat != 0) ? LOG_RTERR(pctxt, stat) : 0;
}

int rtXmlpDecAny(RtxContext* pctxt, const char** ppvalue) {
    int stat = rtXmlpDecAnyCopy(pctxt, ppvalue, FALSE);
    return (stat == 0) ? 0 : LOG_RTERR(pctxt, stat);
}
