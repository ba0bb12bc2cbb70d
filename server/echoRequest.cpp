/* echoRequest.cpp - one request's decode and encode, shared by the server
 * and the whole-path fuzz target. */
#include "echoRequest.h"

#include "rtXmlContext.h"
#include "rtXmlNamespace.h"
#include "rtxDiag.h"
#include "rtxError.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"

#include <cstdio>
#include <cstring>

/* Prints the outcome of the decode (step 1) or the encode (any other step):
 * a success line, or a failure line followed by the context's errors. */
static void printMsg(RtxContext* pctxt, int stat, int step) {
    if (stat == 0) {
        printf(step == 1 ? "Server: Decoding of Request message was successful\n"
                         : "Server: Encoding of Response message was successful\n");
    } else {
        printf(step == 1 ? "Server: decoding failed\n" : "Server: encoding failed\n");
        rtxErrPrint(pctxt);
    }
}

/* Drops the namespace declarations that encoding appended to one nsAttrs
 * list of the record from the server context's heap. Encoders only append,
 * so they sit at the tail; the declarations the request carried lie in the
 * request context's heap and stay. */
static void releaseEncoderDecls(RtxDList* pNSAttrs, void* arg) {
    RtxContext* pctxt = (RtxContext*)arg;
    while (pNSAttrs->tail != nullptr && rtxMemHeapCheckPtr(pctxt, pNSAttrs->tail)) {
        RtxDListNode* node = pNSAttrs->tail;
        RtXmlNamespace* pNS = (RtXmlNamespace*)node->data;
        if (pNS != nullptr && rtxMemHeapCheckPtr(pctxt, pNS)) {
            if (rtxMemHeapCheckPtr(pctxt, pNS->prefix))
                rtxMemHeapFreePtr(pctxt, (void*)pNS->prefix);
            if (rtxMemHeapCheckPtr(pctxt, pNS->uri))
                rtxMemHeapFreePtr(pctxt, (void*)pNS->uri);
            rtxMemHeapFreePtr(pctxt, pNS);
        }
        rtxDListFreeNode(pctxt, pNSAttrs, node);
    }
}

int echoRequestBegin(RtxContext* pReqCtxt, const char* body, uint32_t length, OSBOOL diag,
                     OSBOOL* pInit) {
    *pInit = FALSE;
    int stat = rtXmlInitContext(pReqCtxt);
    if (stat != 0) {
        printf("Context initialization failed.\n");
        rtxErrPrint(pReqCtxt);
        rtxFreeContext(pReqCtxt);
        return stat;
    }
    *pInit = TRUE;
    if (diag)
        rtxSetDiag(pReqCtxt, TRUE);
    stat = rtxStreamMemoryAttach(pReqCtxt, (const uint8_t*)body, length, RTXSTRM_INPUT);
    if (stat != 0) {
        printf("Server: rtxStreamMemoryAttach failed\n");
        rtxErrPrint(pReqCtxt);
    }
    return stat;
}

const char* echoRequestEcho(RtxContext* pSrvCtxt, RtxContext* pReqCtxt, int row,
                            EchoTestRecord* pRecord, OSBOOL trace) {
    const EchoTest* test = &echoTests[row];
    memset(pRecord, 0, sizeof(*pRecord));
    int stat = test->decode(pReqCtxt, pRecord);
    if (trace)
        printMsg(pReqCtxt, stat, 1);
    if (stat != 0)
        return nullptr;

    stat = rtXmlSetEncBufPtr(pSrvCtxt, nullptr, 0);
    if (stat == 0)
        stat = test->encode(pSrvCtxt, pRecord);
    if (trace)
        printMsg(pSrvCtxt, stat, 2);
    /* The record's lists lie in the request context, which goes at the
     * end of the request: release what encoding added to them first. */
    test->forEachNsList(pRecord, releaseEncoderDecls, pSrvCtxt);
    if (stat != 0) {
        /* A failed document leaves its open elements' scopes on the server
         * context until the next document starts; close them now, so that
         * their names do not show as the element path of a later error
         * (the next request's HTTP errors are listed before that). */
        rtXmlNSRemoveAll(pSrvCtxt);
        rtXmlNSClearEncoded(pSrvCtxt);
        return nullptr;
    }
    return (const char*)pSrvCtxt->buffer.data;
}

void echoRequestEnd(RtxContext* pReqCtxt) {
    /* The memory stream over the body holds nothing but its records in the
     * request context's heap (the body is the caller's): closing it would
     * give them back one by one just before the heap goes as a whole. */
    pReqCtxt->pStream = nullptr;
    rtxFreeContext(pReqCtxt);
}
