/* rtXmlpNsScope.cpp - copies of the namespace declarations on the start
 * tags the pull-parser interface has consumed and whose elements are still
 * open (see rtXmlpUtil.h). Only declarations are copied, so the list stays
 * as short as the declarations in scope. */
#include "rtXmlpUtil.h"

#include "rtxError.h"

#include <cstring>

#define RTX_THIS_MODULE "rtXmlpNsScope"

typedef struct RtXmlpNsInfo {
    RtxAppInfoFunc freeFunc; /* null: the record goes with the heap */
    RtxAppInfoFunc resetFunc;
    RtxDList decls; /* RtXmlpNsDecl*, outermost first */
} RtXmlpNsInfo;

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
            pctxt->pAppInfo2 = (RtxAppInfo*)info;
        }
    }
    return info;
}

static char* copyText(RtxContext* pctxt, const char* p, uint32_t n) {
    char* text = (char*)rtxMemHeapAlloc(pctxt, n + 1);
    if (text != nullptr) {
        memcpy(text, p, n);
        text[n] = '\0';
    }
    return text;
}

void rtXmlpNsScopeEnter(RtxContext* pctxt, RtXmlReader* pReader) {
    for (uint32_t i = 0; i < pReader->mAttrs.count; i++) {
        const RtXmlReaderAttr* attr =
            (const RtXmlReaderAttr*)rtXmlRdStackGetByIndex(&pReader->mAttrs, i);
        if (attr->nsIndex != XMLRD_NS_XMLNS)
            continue;
        RtXmlpNsInfo* info = nsInfo(pctxt, true);
        RtXmlpNsDecl* decl = (info == nullptr)
                                 ? nullptr
                                 : (RtXmlpNsDecl*)rtxMemHeapAllocZ(pctxt, sizeof(RtXmlpNsDecl));
        if (decl == nullptr)
            return;
        decl->level = pReader->mLevel;
        decl->prefixLen = (attr->prefixLen > 0) ? attr->localNameLen : 0;
        decl->prefix =
            copyText(pctxt, rtXmlRdGetPtr(pReader, attr->localNameOff, nullptr), decl->prefixLen);
        decl->uri =
            copyText(pctxt, rtXmlRdGetPtr(pReader, attr->valueOff, nullptr), attr->valueLen);
        if (decl->prefix == nullptr || decl->uri == nullptr ||
            rtxDListAppend(pctxt, &info->decls, decl) == nullptr) {
            rtxMemHeapFreePtr(pctxt, decl->prefix);
            rtxMemHeapFreePtr(pctxt, decl->uri);
            rtxMemHeapFreePtr(pctxt, decl);
            return;
        }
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
        rtxMemHeapFreePtr(pctxt, decl->prefix);
        rtxMemHeapFreePtr(pctxt, decl->uri);
        rtxMemHeapFreePtr(pctxt, decl);
        rtxDListFreeNode(pctxt, &info->decls, info->decls.tail);
    }
}

const RtXmlpNsDecl* rtXmlpNsScopeFind(RtxContext* pctxt, const char* prefix, uint32_t prefixLen,
                                      int32_t maxLevel) {
    RtXmlpNsInfo* info = nsInfo(pctxt, false);
    if (info == nullptr)
        return nullptr;
    for (RtxDListNode* n = info->decls.tail; n != nullptr; n = n->prev) {
        RtXmlpNsDecl* decl = (RtXmlpNsDecl*)n->data;
        if (decl->level <= maxLevel && decl->prefixLen == prefixLen &&
            memcmp(decl->prefix, prefix, prefixLen) == 0)
            return decl;
    }
    return nullptr;
}
