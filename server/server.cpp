/* server.cpp - the echo server: a console program that listens on one IPv4
 * address, reads one SOAP request per connection, decodes the request
 * element of the test that the SOAPAction header names and sends the same
 * record back, encoded as a complete SOAP response document.
 *
 * Usage: server [-v] [-url <url>] [-trace]
 *
 * One thread, one connection at a time, one request per connection. Two
 * contexts: the server context lives for the whole run (connection record,
 * socket stream, encode buffer); a request context lives for one request
 * (memory stream over the body, pull reader, decoded values). The test
 * table and the dispatch of its rows come from the generated module
 * echoTests, so every row is served by the same rule.
 *
 * Memory stays flat over the run: what a request leaves in the server
 * context (its body, the errors, the namespace declarations the encoders
 * add to the record) is released when the request ends, and the encode
 * buffer is reused. Everything is printed on standard output. */
#include "echoRequest.h"
#include "rtXmlContext.h"
#include "rtxDiag.h"
#include "rtxError.h"
#include "rtxSOAP.h"
#include "rtxSocket.h"
#include "rtxStream.h"
#include "rtxStreamSocket.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

static const char* const MODULE = "server";
static const char* const DEFAULT_URL = "http://127.0.0.1:9123";

/* Environment variable that shortens the time limits of an accepted
 * connection to the given number of seconds (1 to the built-in limits; a
 * larger or malformed value is ignored). Tests use it to see a silent
 * client dropped without waiting the full limits. */
static const char* const TIME_LIMIT_ENV = "ECHO_SERVER_TIME_LIMIT_SEC";

/* Rows of the test table in the byte order of their names, for the
 * binary search of getTestIndex. */
static int g_rowsByName[ECHO_TEST_COUNT];

static void sortRowsByName() {
    for (int i = 0; i < ECHO_TEST_COUNT; i++)
        g_rowsByName[i] = i;
    std::sort(g_rowsByName, g_rowsByName + ECHO_TEST_COUNT,
              [](int a, int b) { return strcmp(testlist[a], testlist[b]) < 0; });
}

/* Row of the test table for a test name: the name without its first four
 * characters (whatever they are, usually "echo") is compared exactly with
 * the rows' names. -1 for no name, a name shorter than 5 characters, or no
 * row. */
static int getTestIndex(const char* name) {
    if (name == nullptr || strlen(name) < 5)
        return -1;
    const char* key = name + 4;
    const int* begin = g_rowsByName;
    const int* end = begin + ECHO_TEST_COUNT;
    const int* at = std::lower_bound(
        begin, end, key, [](int row, const char* k) { return strcmp(testlist[row], k) < 0; });
    return (at != end && strcmp(testlist[*at], key) == 0) ? *at : -1;
}

static void printUsage() {
    printf("usage: server [-v] [-url <url>] [-notrace]\n");
    printf("   -v    verbose mode: print trace info\n");
    printf("   -url  bind URL http://host:port\n");
    printf("   -trace  do not display trace info\n");
}

/* The shortened connection time limit in seconds, or 0 for the built-in
 * ones. */
static unsigned connectionTimeLimit() {
    const char* text = getenv(TIME_LIMIT_ENV);
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    unsigned long seconds = strtoul(text, &end, 10);
    if (*end != '\0' || seconds == 0 || seconds > RTXSOCKET_IO_TIMEOUT_SEC)
        return 0;
    return (unsigned)seconds;
}

/* Applies a shortened time limit to the accepted connection: per receive
 * and send on its socket, and for the whole exchange on its stream. */
static void shortenTimeLimits(RtxContext* pctxt, RtxSocket socket, unsigned seconds) {
    struct timeval limit;
    limit.tv_sec = (time_t)seconds;
    limit.tv_usec = 0;
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    rtxStreamSocketSetTimeLimit(pctxt, seconds);
}

/* Takes the test name out of a SOAPAction value: the text after the first
 * run of '#' up to the next '"' (leading '"' passed over). Cuts `copy` in
 * place; null when there is no such text. */
static char* testNameOf(char* copy) {
    char* rest = nullptr;
    if (strtok_r(copy, "#", &rest) == nullptr)
        return nullptr;
    return strtok_r(nullptr, "\"", &rest);
}

/* Records a failed start-up step (its line), prints the listing and
 * releases the server context and the listening socket. Returns stat. */
static int startUpFailed(RtxContext* pctxt, RtxSocket listenSocket, int stat, int line) {
    rtxErrSetData(pctxt, stat, MODULE, line);
    rtxErrPrint(pctxt);
    if (listenSocket != RTX_INVALID_SOCKET)
        rtxSocketClose(listenSocket);
    rtxFreeContext(pctxt);
    return stat;
}

/* Storage of the decoded record, large and aligned enough for any row. It
 * is zeroed before every decode, so nothing of an earlier request reaches
 * a reply. */
static EchoTestRecord g_record;

/* What lives for the whole run. */
struct Server {
    RtxContext ctxt; /* connection texts, socket stream, encode buffer */
    RtxSoapConn conn;
    RtxSocket listenSocket;
    OSBOOL verbose;
    OSBOOL trace;
    unsigned timeLimit; /* shortened connection time limit, 0 = built-in */
};

/* What one request holds. */
struct Request {
    char* actionCopy; /* malloc'ed copy of the SOAPAction value, or null */
    char* testName;   /* into actionCopy, or null */
    char* body;       /* in the server context's heap, or null */
    RtxContext ctxt;  /* memory stream over the body, reader, decoded values */
    OSBOOL ctxtInit;
};

/* Decodes with the row's decoder in the request context, encodes the same
 * record with its response encoder in the server context (echoRequest)
 * and sends the document. An unknown test or a failed decode or encode sends nothing. */
static void dispatch(Server* srv, Request* req) {
    int row = getTestIndex(req->testName);
    if (row < 0) {
        printf("Unknown test - %s.\n", req->testName != nullptr ? req->testName : "(null)");
        return;
    }
    const char* doc = echoRequestEcho(&srv->ctxt, &req->ctxt, row, &g_record, srv->trace);
    if (doc == nullptr)
        return;
    if (rtxSoapSendHttp(&srv->conn, doc) != 0) {
        rtxErrPrint(&srv->ctxt);
    } else if (srv->trace) {
        printf("Server: HTTP response sent\n");
        printf("Server: sent message:\n");
        printf("%s\n", doc);
        printf("\n\n");
    }
}

/* Reads the request on the accepted connection and answers it. Returns 0,
 * or the status of a request context that could not be initialized. */
static int serveRequest(Server* srv, Request* req) {
    if (rtxSoapRecvHttp(&srv->conn) != 0) {
        rtxErrPrint(&srv->ctxt);
        return 0;
    }
    if (srv->trace)
        printf("Server: HTTP request received\n");

    if (srv->conn.soapAction != nullptr) {
        req->actionCopy = (char*)malloc(strlen(srv->conn.soapAction) + 1);
        if (req->actionCopy != nullptr) {
            strcpy(req->actionCopy, srv->conn.soapAction);
            req->testName = testNameOf(req->actionCopy);
            if (srv->trace)
                printf("testname: %s\n", req->testName != nullptr ? req->testName : "(null)");
        }
    }

    if (rtxSoapRecvHttpContent(&srv->conn, &req->body) != 0) {
        rtxErrPrint(&srv->ctxt);
        return 0;
    }

    int stat = echoRequestBegin(&req->ctxt, req->body, srv->conn.contentLength, srv->verbose,
                                &req->ctxtInit);
    if (!req->ctxtInit)
        return stat;
    if (stat != 0)
        return 0;
    dispatch(srv, req);
    return 0;
}

/* Releases what the request held and closes the connection. */
static void endRequest(Server* srv, Request* req) {
    /* The client reads the reply up to our end of the connection: close
     * first, release after. */
    rtxStreamClose(&srv->ctxt);
    free(req->actionCopy);
    if (req->ctxtInit)
        echoRequestEnd(&req->ctxt);
    if (req->body != nullptr && rtxMemHeapCheckPtr(&srv->ctxt, req->body))
        rtxMemHeapFreePtr(&srv->ctxt, req->body);
}

int main(int argc, char** argv) {
    static Server srv;
    srv.verbose = FALSE;
    srv.trace = FALSE;
    const char* url = DEFAULT_URL;

    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-v") == 0) {
            srv.verbose = TRUE;
        } else if (strcmp(argv[i], "-url") == 0) {
            i++;
            url = (i < argc) ? argv[i] : nullptr;
        } else if (strcmp(argv[i], "-trace") == 0) {
            srv.trace = TRUE;
        } else {
            printUsage();
            return 0;
        }
    }

    /* Progress lines reach a pipe or a log at once; a client that goes
     * away while we send must not end the process. */
    setvbuf(stdout, nullptr, _IOLBF, 0);
    signal(SIGPIPE, SIG_IGN);
    sortRowsByName();

    RtxContext* pctxt = &srv.ctxt;
    int stat = rtXmlInitContext(pctxt);
    if (stat != 0) {
        printf("Context initialization failed.\n");
        rtxErrPrint(pctxt);
        rtxFreeContext(pctxt);
        return stat;
    }
    if (srv.verbose)
        rtxSetDiag(pctxt, TRUE);

    /* SOAP version 0: replies are "text/xml; charset=utf-8". A failure
     * leaves the record without a host, which the host conversion below
     * reports. */
    rtxSoapInitConn(&srv.conn, pctxt, 0, url);

    stat = rtxSocketsInit();
    if (stat != 0) {
        printf("Socket initialization failed.\n");
        return startUpFailed(pctxt, RTX_INVALID_SOCKET, stat, __LINE__);
    }

    srv.listenSocket = RTX_INVALID_SOCKET;
    stat = rtxSocketCreate(&srv.listenSocket);
    if (stat != 0)
        return startUpFailed(pctxt, RTX_INVALID_SOCKET, stat, __LINE__);

    /* A port outside 1..65535 (the URL parser gives 0 for one) would bind
     * some other port: it fails here like a missing host. */
    uint32_t addr = 0;
    stat = (srv.conn.host == nullptr || srv.conn.port < 1 || srv.conn.port > 65535)
               ? RTERR_INVPARAM
               : rtxSocketStrToAddr(srv.conn.host, &addr);
    if (stat != 0)
        return startUpFailed(pctxt, srv.listenSocket, stat, __LINE__);

    stat = rtxSocketBind(srv.listenSocket, addr, srv.conn.port);
    if (stat != 0)
        return startUpFailed(pctxt, srv.listenSocket, stat, __LINE__);

    srv.timeLimit = connectionTimeLimit();
    for (;;) {
        /* A listing shows this request's errors only. */
        rtxErrReset(pctxt);

        stat = rtxSocketListen(srv.listenSocket, 1);
        if (stat != 0) {
            rtxErrSetData(pctxt, stat, MODULE, __LINE__);
            rtxErrPrint(pctxt);
            continue;
        }
        if (srv.trace)
            printf("Server: Wait for connection...\n");

        stat = rtxSoapAcceptConn(srv.listenSocket, &srv.conn);
        if (stat != 0) {
            rtxErrSetData(pctxt, stat, MODULE, __LINE__);
            rtxErrPrint(pctxt);
            continue;
        }
        if (srv.timeLimit != 0)
            shortenTimeLimits(pctxt, srv.conn.socket, srv.timeLimit);

        Request req;
        memset(&req, 0, sizeof(req));
        stat = serveRequest(&srv, &req);
        endRequest(&srv, &req);
        if (stat != 0) {
            /* No request context: the process cannot go on. */
            rtxSocketClose(srv.listenSocket);
            rtxFreeContext(pctxt);
            return stat;
        }
    }
}
