/* httpserver.cpp - the runtime's HTTP layer alone, serving as the echo
 * server does but without the XML: per connection it listens (backlog 1),
 * accepts with rtxSoapAcceptConn, reads the head and the body with
 * rtxSoapRecvHttp and rtxSoapRecvHttpContent into the server context's
 * heap, answers with rtxSoapSendHttp and a fixed document of the null
 * server's size, and closes the stream.
 *
 * Beside the null server it shows what the transport costs; beside the
 * echo server, what the XML costs. Loopback only; it stops by itself after
 * -n connections or -t seconds.
 *
 *   httpserver -url http://127.0.0.1:<port> [-n connections] [-t seconds] */
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "benchNet.h"
#include "rtxContext.h"
#include "rtxMemory.h"
#include "rtxSOAP.h"
#include "rtxSocket.h"
#include "rtxStream.h"

static const char DOCUMENT[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
    "   <SOAP-ENV:Body>\n"
    "      <ns1:echoBooleanElementResponse "
    "xmlns:ns1=\"http://www.w3.org/2002/ws/databinding/examples/6/09/\">\n"
    "         <ns1:booleanElement>false</ns1:booleanElement>\n"
    "      </ns1:echoBooleanElementResponse>\n"
    "   </SOAP-ENV:Body>\n"
    "</SOAP-ENV:Envelope>";

int main(int argc, char** argv) {
    const char* url = nullptr;
    long maxConnections = 1000000;
    long maxSeconds = 120;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-url") == 0 && i + 1 < argc)
            url = argv[++i];
        else if (strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            maxConnections = benchnet::numberArg("-n", argv[++i], 1, 100000000);
        else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            maxSeconds = benchnet::numberArg("-t", argv[++i], 1, 3600);
        else
            url = nullptr, i = argc;
    }
    if (url == nullptr) {
        fprintf(stderr, "usage: httpserver -url http://127.0.0.1:<port> [-n connections] "
                        "[-t seconds]\n");
        return 2;
    }
    int port = benchnet::portOfUrl(url);

    RtxContext ctxt;
    RtxSoapConn conn;
    RtxSocket listener;
    if (rtxInitContext(&ctxt) != 0 || rtxSoapInitConn(&conn, &ctxt, 0, url) != 0 ||
        rtxSocketsInit() != 0 || rtxSocketCreate(&listener) != 0 ||
        rtxSocketBind(listener, 0x7F000001u, port) != 0) {
        fprintf(stderr, "httpserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    /* Accept waits at most a second at a time, so that the time bound holds
     * without clients. */
    struct timeval tick = {1, 0};
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof(tick));

    const int64_t deadline = benchnet::nowNs() + (int64_t)maxSeconds * 1000000000;
    long served = 0;
    long failed = 0;
    while (served + failed < maxConnections && benchnet::nowNs() < deadline) {
        if (rtxSocketListen(listener, 1) != 0 || rtxSoapAcceptConn(listener, &conn) != 0) {
            rtxErrReset(&ctxt);
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            perror("httpserver: accept");
            break;
        }
        char* body = nullptr;
        if (rtxSoapRecvHttp(&conn) == 0 && rtxSoapRecvHttpContent(&conn, &body) == 0 &&
            rtxSoapSendHttp(&conn, DOCUMENT) == 0)
            served++;
        else
            failed++;
        rtxMemHeapFreePtr(&ctxt, body);
        rtxStreamClose(&ctxt);
        rtxErrReset(&ctxt);
    }
    rtxSocketClose(listener);
    rtxFreeContext(&ctxt);
    printf("httpserver: served %ld, failed %ld\n", served, failed);
    return 0;
}
