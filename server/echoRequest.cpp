/* echoRequest.cpp - one request's work in the echo server: request context,
 * decode, encode (see echoRequest.h). */
#include "echoRequest.h"

#include "echoTests.h"
#include "rtXmlContext.h"
#include "rtXmlNamespace.h"
#include "rtxDiag.h"
#include "rtxError.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"

#include <cstdio>
#include <cstring>

/* Storage of the decoded record, large and aligned enough for any row. It
 * is zeroed before every decode, so nothing of an earlier request reaches
 * a reply. */
static EchoTestRecord g_record;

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

int echoRequestTestIndex(const char* name) {
    if (name == nullptr || strlen(name) < 5)
        return -1;
    for (int i = 0; i < ECHO_TEST_COUNT; i++) {
        if (strcmp(name + 4, testlist[i]) == 0)
            return i;
    }
    return -1;
}

int echoRequestInit(RtxContext* pReqCtxt, OSBOOL verbose) {
    int stat = rtXmlInitContext(pReqCtxt);
    if (stat != 0) {
        printf("Context initialization failed.\n");
        rtxErrPrint(pReqCtxt);
        rtxFreeContext(pReqCtxt);
        return stat;
    }
    if (verbose)
        rtxSetDiag(pReqCtxt, TRUE);
    return 0;
}

int echoRequestAttach(RtxContext* pReqCtxt, const char* body, size_t length) {
    int stat = rtxStreamMemoryAttach(pReqCtxt, (const uint8_t*)body, length, RTXSTRM_INPUT);
    if (stat != 0) {
        printf("Server: rtxStreamMemoryAttach failed\n");
        rtxErrPrint(pReqCtxt);
    }
    return stat;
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

int echoRequestRun(RtxContext* pSrvCtxt, RtxContext* pReqCtxt, int row, OSBOOL trace) {
    const EchoTest* test = &echoTests[row];
    memset(&g_record, 0, sizeof(g_record));
    int stat = test->decode(pReqCtxt, &g_record);
    if (trace)
        printMsg(pReqCtxt, stat, 1);
    if (stat != 0)
        return stat;

    stat = rtXmlSetEncBufPtr(pSrvCtxt, nullptr, 0);
    if (stat == 0)
        stat = test->encode(pSrvCtxt, &g_record);
    if (trace)
        printMsg(pSrvCtxt, stat, 2);
    /* The record's lists lie in the request context, which goes at the
     * end of the request: release what encoding added to them first. */
    test->forEachNsList(&g_record, releaseEncoderDecls, pSrvCtxt);
    return stat;
}

void echoRequestFree(RtxContext* pReqCtxt) {
    if (pReqCtxt->pStream != nullptr)
        rtxStreamClose(pReqCtxt);
    rtxFreeContext(pReqCtxt);
}
