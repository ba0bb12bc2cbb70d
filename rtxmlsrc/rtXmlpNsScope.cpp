/* rtXmlpNsScope.cpp - copies of the namespace declarations on the start
 * tags the pull-parser interface has consumed and whose elements are still
 * open (see rtXmlpUtil.h). Only declarations are copied, so the list stays
 * as short as the declarations in scope; a hash of the prefixes keeps a
 * lookup constant-time however many declarations are in scope. */
#include "rtXmlpUtil.h"

#include "rtxError.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpNsScope"

typedef struct RtXmlpNsInfo {
    RtxAppInfoFunc freeFunc; /* null: the record goes with the heap */
    RtxAppInfoFunc resetFunc;
    RtxDList decls;         /* RtXmlpNsDecl*, outermost first */
    RtXmlpNsDecl** buckets; /* newest declaration per hash bucket, or null */
    uint32_t bucketCount;   /* a power of two, at least decls.count */
    uint32_t lastMark;      /* newest stamp given out */
    uint64_t noteWork;      /* steps spent noting bindings for the reply */
    /* The first buckets, in the record itself (one heap call less). */
    RtXmlpNsDecl* firstBuckets[16];
} RtXmlpNsInfo;

static uint32_t bucketOf(const RtXmlpNsInfo* info, const char* p, uint32_t n) {
    uint32_t h = 2166136261u; /* FNV-1a */
    for (uint32_t i = 0; i < n; i++)
        h = (h ^ (uint8_t)p[i]) * 16777619u;
    return h & (info->bucketCount - 1);
}

/* Makes room in the hash for one more declaration, rebuilding the chains
 * when the table doubles. FALSE when no memory. */
static bool reserveBucket(RtxContext* pctxt, RtXmlpNsInfo* info) {
    if (info->decls.count < info->bucketCount)
        return true;
    uint32_t count = info->bucketCount * 2;
    RtXmlpNsDecl** buckets =
        (RtXmlpNsDecl**)rtxMemHeapAllocZ(pctxt, count * (uint32_t)sizeof(RtXmlpNsDecl*));
    if (buckets == nullptr)
        return false;
    if (info->buckets != info->firstBuckets)
        rtxMemHeapFreePtr(pctxt, info->buckets);
    info->buckets = buckets;
    info->bucketCount = count;
    for (RtxDListNode* n = info->decls.head; n != nullptr; n = n->next) {
        RtXmlpNsDecl* decl = (RtXmlpNsDecl*)n->data;
        uint32_t h = bucketOf(info, decl->prefix, decl->prefixLen);
        decl->bucketNext = buckets[h];
        buckets[h] = decl;
    }
    return true;
}

/* A heap reset frees the record; forget it first. */
static int resetNsInfo(RtxContext* pctxt) {
    pctxt->pAppInfo2 = nullptr;
    return 0;
}

static RtXmlpNsInfo* nsInfo(RtxContext* pctxt, bool create) {
    RtXmlpNsInfo* info = (RtXmlpNsInfo*)pctxt->pAppInfo2;
    if (info != nullptr && info->resetFunc != resetNsInfo)
        return nullptr; /* the slot belongs to someone else */
    if (info == nullptr && create) {
        info = (RtXmlpNsInfo*)rtxMemHeapAllocZ(pctxt, sizeof(RtXmlpNsInfo));
        if (info != nullptr) {
            info->resetFunc = resetNsInfo;
            rtxDListInit(&info->decls);
            info->buckets = info->firstBuckets;
            info->bucketCount =
                (uint32_t)(sizeof(info->firstBuckets) / sizeof(info->firstBuckets[0]));
            pctxt->pAppInfo2 = (RtxAppInfo*)info;
        }
    }
    return info;
}

/* One declaration's record, its list node and its two texts share one heap
 * block, so that recording and dropping it cost one heap call each. */
typedef struct NsDeclBlock {
    RtXmlpNsDecl decl;
    RtxDListNode node;
    /* prefix NUL uri NUL */
} NsDeclBlock;

static RtXmlpNsDecl* newDecl(RtxContext* pctxt, const char* prefix, uint32_t prefixLen,
                             const char* uri, uint32_t uriLen) {
    uint64_t size = (uint64_t)sizeof(NsDeclBlock) + prefixLen + uriLen + 2;
    if (size > UINT32_MAX)
        return nullptr;
    NsDeclBlock* block = (NsDeclBlock*)rtxMemHeapAlloc(pctxt, (uint32_t)size);
    if (block == nullptr)
        return nullptr;
    memset(block, 0, sizeof(NsDeclBlock));
    char* text = (char*)(block + 1);
    memcpy(text, prefix, prefixLen);
    text[prefixLen] = '\0';
    memcpy(text + prefixLen + 1, uri, uriLen);
    text[prefixLen + 1 + uriLen] = '\0';
    block->decl.prefixLen = prefixLen;
    block->decl.prefix = text;
    block->decl.uri = text + prefixLen + 1;
    block->node.data = &block->decl;
    return &block->decl;
}

static void noMemory(RtxContext* pctxt, RtXmlReader* pReader) {
    rtXmlRdFail(pReader, LOG_RTXMLPERRNEW(pctxt, RTERR_NOMEM));
}

void rtXmlpNsScopeEnter(RtxContext* pctxt, RtXmlReader* pReader) {
    for (uint32_t i = 0; i < pReader->mAttrs.count; i++) {
        const RtXmlReaderAttr* attr =
            (const RtXmlReaderAttr*)rtXmlRdStackGetByIndex(&pReader->mAttrs, i);
        if (attr->nsIndex != XMLRD_NS_XMLNS)
            continue;
        RtXmlpNsInfo* info = nsInfo(pctxt, true);
        uint32_t prefixLen = (attr->prefixLen > 0) ? attr->localNameLen : 0;
        RtXmlpNsDecl* decl =
            (info == nullptr || !reserveBucket(pctxt, info))
                ? nullptr
                : newDecl(pctxt, rtXmlRdGetPtr(pReader, attr->localNameOff, nullptr), prefixLen,
                          rtXmlRdGetPtr(pReader, attr->valueOff, nullptr), attr->valueLen);
        if (decl == nullptr) {
            noMemory(pctxt, pReader);
            return;
        }
        decl->level = pReader->mLevel;
        rtxDListAppendNode(&info->decls, &((NsDeclBlock*)decl)->node);
        uint32_t h = bucketOf(info, decl->prefix, decl->prefixLen);
        decl->bucketNext = info->buckets[h];
        info->buckets[h] = decl;
    }
}

void rtXmlpNsScopeLeave(RtxContext* pctxt, int32_t level) {
    RtXmlpNsInfo* info = nsInfo(pctxt, false);
    if (info == nullptr)
        return;
    while (info->decls.tail != nullptr) {
        RtXmlpNsDecl* decl = (RtXmlpNsDecl*)info->decls.tail->data;
        if (decl->level <= level)
            break;
        /* The newest declaration heads its bucket. */
        info->buckets[bucketOf(info, decl->prefix, decl->prefixLen)] = decl->bucketNext;
        rtxDListRemove(&info->decls, info->decls.tail);
        rtxMemHeapFreePtr(pctxt, decl); /* the whole block */
    }
}

RtXmlpNsDecl* rtXmlpNsScopeFind(RtxContext* pctxt, const char* prefix, uint32_t prefixLen,
                                int32_t maxLevel) {
    RtXmlpNsInfo* info = nsInfo(pctxt, false);
    if (info == nullptr || info->buckets == nullptr)
        return nullptr;
    RtXmlpNsDecl* decl = info->buckets[bucketOf(info, prefix, prefixLen)];
    for (; decl != nullptr; decl = decl->bucketNext) {
        if (decl->level <= maxLevel && decl->prefixLen == prefixLen &&
            memcmp(decl->prefix, prefix, prefixLen) == 0)
            return decl;
    }
    return nullptr;
}

OSBOOL rtXmlpNsScopeSpend(RtxContext* pctxt, uint32_t steps) {
    RtXmlpNsInfo* info = nsInfo(pctxt, false);
    if (info == nullptr)
        return TRUE; /* nothing recorded: nothing to look through */
    info->noteWork += steps;
    return info->noteWork <= RTXMLP_NOTE_WORK_LIMIT;
}

void rtXmlpNsScopeMarkKept(RtxContext* pctxt, int32_t level) {
    RtXmlpNsInfo* info = nsInfo(pctxt, false);
    for (RtxDListNode* n = (info != nullptr) ? info->decls.tail : nullptr; n != nullptr;
         n = n->prev) {
        RtXmlpNsDecl* decl = (RtXmlpNsDecl*)n->data;
        if (decl->level != level)
            break; /* the newest are the innermost element's */
        decl->kept = TRUE;
    }
}

const RtxDList* rtXmlpNsScopeDecls(RtxContext* pctxt) {
    RtXmlpNsInfo* info = nsInfo(pctxt, false);
    return (info != nullptr) ? &info->decls : nullptr;
}

uint32_t rtXmlpNsScopeNewMark(RtxContext* pctxt) {
    RtXmlpNsInfo* info = nsInfo(pctxt, false);
    if (info == nullptr)
        return 1;                /* no declarations to mark */
    if (++info->lastMark == 0) { /* wrapped: clear the old stamps */
        for (RtxDListNode* n = info->decls.head; n != nullptr; n = n->next)
            ((RtXmlpNsDecl*)n->data)->neededMark = ((RtXmlpNsDecl*)n->data)->shadowedMark = 0;
        info->lastMark = 1;
    }
    return info->lastMark;
}
