/* HTTP connection record, request reading and message sending, over
 * socket pairs and a loopback connection. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "../core/rtxNoMemory.h"
#include "TransportTestUtil.h"
#include "rtxSOAP.h"
#include "rtxStream.h"
#include "rtxStreamSocket.h"

/* Reads head and body of one message; returns the first failure. */
static int recvMessage(RtxSoapConn* conn, char** body) {
    int stat = rtxSoapRecvHttp(conn);
    if (stat == 0)
        stat = rtxSoapRecvHttpContent(conn, body);
    return stat;
}

/* Prepares a connection record without a URL whose context uses the near
 * end of sp with the given stream flags. */
static void attachConn(RtxSoapConn* conn, RtxContext* pctxt, SocketPair& sp, uint16_t flags) {
    ASSERT_EQ(0, rtxSoapInitConn(conn, pctxt, 0, nullptr));
    ASSERT_EQ(0, rtxStreamSocketAttach(pctxt, sp.near, flags));
}

TEST(rtxSoapInitConn, PreparesFromURL) {
    struct Case {
        const char* url;
        const char* host; /* null = none */
        int port;
        const char* path; /* null = none */
    } cases[] = {
        {"http://127.0.0.1:9123", "127.0.0.1", 9123, nullptr},
        {"http://127.0.0.1", "127.0.0.1", 80, nullptr},
        {"http://127.0.0.1:9123/soap/echo", "127.0.0.1", 9123, "soap/echo"},
        {"http://127.0.0.1:9123/", "127.0.0.1", 9123, ""},
        {"127.0.0.1:9123", "127.0.0.1", 9123, nullptr},
        {"http://host/a/b", "host", 80, "a/b"},
        {"", nullptr, 80, nullptr},
        {nullptr, nullptr, 80, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "(null)");
        TestContext ctx;
        RtxSoapConn conn;
        ASSERT_EQ(0, rtxSoapInitConn(&conn, &ctx, 0, c.url));
        EXPECT_EQ(-1, conn.socket);
        EXPECT_EQ(c.url, conn.url);
        if (c.host == nullptr) {
            EXPECT_EQ(nullptr, conn.host);
        } else {
            EXPECT_STREQ(c.host, conn.host);
        }
        EXPECT_EQ(c.port, conn.port);
        if (c.path == nullptr) {
            EXPECT_EQ(nullptr, conn.path);
        } else {
            EXPECT_STREQ(c.path, conn.path);
        }
        ASSERT_NE(nullptr, (&ctx)->pStream); /* a blank stream record */
        EXPECT_EQ(0, (&ctx)->pStream->kind);
    }
}

TEST(rtxHttpTagCmp, FoldsAndMatchesWildcards) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"Content-Length", "Content-Length", true},
        {"content-length", "Content-Length", true},
        {"CONTENT-LENGTH", "Content-Length", true},
        {"Content_Length", "Content-Length", true}, /* "-" matches any one character */
        {"Content-Length ", "Content-Length", false},
        {"Content-Len", "Content-Length", false},
        {"SOAPAction\"rest", "SOAPAction", true}, /* text ends at a double quote */
        {"X-Anything", "X*", true},
        {"abcdef", "a*d*", true},
        {"abc", "a*x", false},
        {"", "*", true},
        {"Host", "Hos", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        EXPECT_EQ(c.match, rtxHttpTagCmp(c.text, c.pattern) == 0);
    }
}

/* A connection record whose context reads and writes the near end of a
 * socket pair, as after an accept. */
struct HttpFixture : ::testing::Test {
    SocketPair sp;
    TestContext ctx; /* freed first: closing the near end ends the far thread */
    RtxSoapConn conn;
    char* body = nullptr;

    void SetUp() override {
        ASSERT_EQ(0, rtxSoapInitConn(&conn, &ctx, 0, "http://127.0.0.1:9123"));
        conn.socket = sp.near;
        ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near,
                                           RTXSTRM_INPUT | RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED));
    }

    /* Reads head and body of one message; returns the first failure. */
    int receive() {
        return recvMessage(&conn, &body);
    }

    /* Closes the stream and returns every byte the far end received. */
    std::string sent() {
        rtxStreamClose(&ctx);
        return sp.finish();
    }
};

TEST_F(HttpFixture, ReadsRequestWithLFOnlyLines) {
    sp.feed("POST / HTTP/1.1\n"
            "Host: 127.0.0.1:9123\n"
            "Content-Length: 5\n"
            "SOAPAction: \"urn:x#echoTest\"\n"
            "\n"
            "hello");
    ASSERT_EQ(0, receive());
    EXPECT_STREQ("http://127.0.0.1:9123", conn.url);
    EXPECT_STREQ("\"urn:x#echoTest\"", conn.soapAction);
    EXPECT_EQ(5u, conn.contentLength);
    ASSERT_NE(nullptr, body);
    EXPECT_STREQ("hello", body);
}

TEST_F(HttpFixture, CutsLongLineAndReadsTheNext) {
    sp.feed("POST / HTTP/1.1\r\n"
            "X-Long: " +
            std::string(1500, 'L') +
            "\r\n"
            "Content-Length: 2\r\n"
            "\r\n"
            "ok");
    ASSERT_EQ(0, receive());
    EXPECT_STREQ("ok", body);

    char line[1024];
    sp.finish();
    SocketPair sp2;
    TestContext c2;
    RtxSoapConn conn2;
    ASSERT_NO_FATAL_FAILURE(attachConn(&conn2, &c2, sp2, RTXSTRM_INPUT));
    sp2.feed(std::string(1500, 'L') + "\r\nnext\r\n");
    ASSERT_EQ(0, rtxSoapRecvHttpLine(&conn2, line, sizeof(line)));
    EXPECT_EQ(1023u, strlen(line));
    ASSERT_EQ(0, rtxSoapRecvHttpLine(&conn2, line, sizeof(line)));
    EXPECT_STREQ("next", line);
    rtxStreamClose(&c2);
}

TEST_F(HttpFixture, LineEndingAt0xFF) {
    char line[64];
    sp.feed("abc\xff"
            "def\n");
    EXPECT_EQ(RTERR_ENDOFFILE, rtxSoapRecvHttpLine(&conn, line, sizeof(line)));
    EXPECT_STREQ("abc", line);
    EXPECT_EQ(RTERR_ENDOFFILE, rtxSoapRecvHttpLine(&conn, line, 1));
}

TEST(rtxHttpParseHdr, RecordsKnownNames) {
    struct Case {
        const char* id;
        const char* line;
        uint32_t contentLength;
        uint8_t chunked;
    } cases[] = {
        {"lower case", "content-length: 42", 42, 0},
        {"upper case", "CONTENT-LENGTH: 42", 42, 0},
        {"underscore", "Content_Length:42", 42, 0},
        {"blank before colon", "Content-Length : 42", 0, 0},
        {"trailing blanks", "Content-Length: 42  ", 42, 0},
        {"chunked", "Transfer-Encoding: chunked", 0, 1},
        {"Chunked is not chunked", "Transfer-Encoding: Chunked", 0, 0},
        {"no colon", "Content-Length", 0, 0},
        {"other name", "X-Content-Length: 42", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SocketPair sp;
        TestContext ctx;
        RtxSoapConn conn;
        ASSERT_NO_FATAL_FAILURE(attachConn(&conn, &ctx, sp, RTXSTRM_INPUT));
        sp.feed(std::string("POST / HTTP/1.1\r\n") + c.line + "\r\n\r\n");
        ASSERT_EQ(0, rtxSoapRecvHttp(&conn));
        EXPECT_EQ(c.contentLength, conn.contentLength);
        EXPECT_EQ(c.chunked, conn.chunked);
    }
}

TEST_F(HttpFixture, Status100ThenStatus200) {
    sp.feed("HTTP/1.1 100 Continue\r\n"
            "SOAPAction: \"first\"\r\n"
            "\r\n"
            "HTTP/1.1 200 OK\r\n"
            "Content-Length: 3\r\n"
            "\r\n"
            "abc");
    ASSERT_EQ(0, receive());
    EXPECT_STREQ("\"first\"", conn.soapAction); /* kept across the 100 block */
    EXPECT_STREQ("abc", body);
}

TEST_F(HttpFixture, Status404IsAnHttpError) {
    sp.feed("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(RTERR_HTTPERR, rtxSoapRecvHttp(&conn));
    EXPECT_EQ(RTERR_HTTPERR, lastErrorStatus(&ctx));
    EXPECT_NE(std::string::npos, errorListing(&ctx).find("HTTP error: 404"));
}

TEST_F(HttpFixture, NextMessageDoesNotInheritFields) {
    sp.feed("POST / HTTP/1.1\r\n"
            "Host: client-a\r\n"
            "SOAPAction: \"#testA\"\r\n"
            "Content-Length: 1\r\n"
            "\r\n"
            "a"
            "POST / HTTP/1.1\r\n"
            "\r\n");
    ASSERT_EQ(0, receive());
    EXPECT_STREQ("\"#testA\"", conn.soapAction);
    EXPECT_STREQ("http://client-a", conn.url);
    body = nullptr;
    ASSERT_EQ(0, receive());
    EXPECT_EQ(nullptr, conn.soapAction);
    EXPECT_EQ(0u, conn.contentLength);
    EXPECT_EQ(0, conn.chunked);
    EXPECT_STREQ("http://127.0.0.1:9123", conn.url);
    EXPECT_EQ(nullptr, body);
}

TEST_F(HttpFixture, ChunkedBodies) {
    struct Case {
        const char* id;
        const char* chunks;
        const char* body; /* null = no buffer */
        uint32_t length;
    } cases[] = {
        {"4 and 5", "4\r\nabcd\r\n5\r\nefghi\r\n0\r\n\r\n", "abcdefghi", 9},
        {"extension", "a;name=value\r\n0123456789\r\n0\r\n\r\n", "0123456789", 10},
        {"upper-case hex", "A\r\n0123456789\r\n0\r\n\r\n", "0123456789", 10},
        {"zero first chunk", "0\r\n\r\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SocketPair sp2;
        TestContext c2;
        RtxSoapConn conn2;
        ASSERT_NO_FATAL_FAILURE(attachConn(&conn2, &c2, sp2, RTXSTRM_INPUT));
        sp2.feed(std::string("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") + c.chunks);
        ASSERT_EQ(0, rtxSoapRecvHttp(&conn2));
        EXPECT_EQ(1, conn2.chunked);
        char* got = (char*)"unset";
        ASSERT_EQ(0, rtxSoapRecvHttpContent(&conn2, &got));
        EXPECT_EQ(0, conn2.chunked);
        EXPECT_EQ(c.length, conn2.contentLength);
        if (c.body == nullptr) {
            EXPECT_EQ(nullptr, got);
        } else {
            EXPECT_STREQ(c.body, got);
        }
    }
}

TEST_F(HttpFixture, PeerClosingEarlyIsAReadError) {
    sp.feed("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc");
    EXPECT_EQ(RTERR_READERR, receive());
    EXPECT_EQ(RTERR_READERR, rtxErrGetFirstError(&ctx));
}

TEST_F(HttpFixture, CallerBufferForBody) {
    sp.feed("POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nwxyz");
    char buf[5];
    body = buf;
    ASSERT_EQ(0, receive());
    EXPECT_EQ(buf, body);
    EXPECT_STREQ("wxyz", buf);
}

/* Hostile requests: each ends in a clean failure (or is read harmlessly),
 * and the heap never holds more than the limits allow. */
TEST(HttpHostileInput, CleanFailureWithinLimits) {
    const std::string head = "POST / HTTP/1.1\r\n";
    const std::string chunkedHead = head + "Transfer-Encoding: chunked\r\n\r\n";
    std::string manyChunks = chunkedHead;
    for (int i = 0; i < 300; i++)
        manyChunks += "ffff\r\n" + std::string(0xffff, 'c') + "\r\n";
    manyChunks += "0\r\n\r\n";
    std::string manyLines = head;
    for (int i = 0; i < 200000; i++)
        manyLines += "X-Filler: 1\r\n";
    manyLines += "\r\n";

    const long long small = 1 << 20;
    const long long bodyLimit = RTXSOAP_MAX_BODY_BYTES;
    struct Case {
        const char* id;
        std::string request;
        int expect;
        long long maxPeak; /* bytes the heap may hold at its peak */
    } cases[] = {
        {"Content-Length -1", head + "Content-Length: -1\r\n\r\n", RTERR_HTTPERR, small},
        {"Content-Length 4294967295", head + "Content-Length: 4294967295\r\n\r\n", RTERR_HTTPERR,
         small},
        {"Content-Length 99999999999", head + "Content-Length: 99999999999\r\n\r\n", RTERR_HTTPERR,
         small},
        {"Content-Length 20 MiB", head + "Content-Length: 20971520\r\n\r\n", RTERR_HTTPERR, small},
        {"Content-Length with sign", head + "Content-Length: +5\r\n\r\nabcde", RTERR_HTTPERR,
         small},
        {"Content-Length not a number", head + "Content-Length: 5x\r\n\r\nabcde", RTERR_HTTPERR,
         small},
        {"chunk size 7ffffff0", chunkedHead + "7ffffff0\r\nabc", RTERR_HTTPERR, small},
        {"chunk size ffffffffff", chunkedHead + "ffffffffff\r\nabc", RTERR_HTTPERR, small},
        {"chunk size not hexadecimal", chunkedHead + "zz\r\nabc", RTERR_HTTPERR, small},
        {"chunk size empty", chunkedHead + "\r\nabc", RTERR_HTTPERR, small},
        {"300 chunks of ffff", manyChunks, RTERR_HTTPERR, bodyLimit + small},
        {"200000 header lines", manyLines, RTERR_HTTPERR, small},
        {"5 MB line without LF", head + std::string(5000000, 'h'), RTERR_HTTPERR, small},
        {"Content-Length without colon", head + "Content-Length\r\n\r\n", 0, small},
        {"status 100 forever",
         [] {
             std::string s;
             for (int i = 0; i < 10000; i++)
                 s += "HTTP/1.1 100 Continue\r\n\r\n";
             return s;
         }(),
         RTERR_HTTPERR, small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SocketPair sp;
        AllocationMeter meter;
        {
            TestContext ctx;
            RtxSoapConn conn;
            ASSERT_NO_FATAL_FAILURE(attachConn(&conn, &ctx, sp, RTXSTRM_INPUT | RTXSTRM_OUTPUT));
            sp.feed(c.request);
            char* body = nullptr;
            int stat = recvMessage(&conn, &body);
            EXPECT_EQ(c.expect, stat);
            if (c.expect != 0) {
                EXPECT_EQ(RTERR_HTTPERR, lastErrorStatus(&ctx));
                EXPECT_NE(std::string::npos, errorListing(&ctx).find("HTTP error: "));
            } else {
                EXPECT_EQ(nullptr, body);
                EXPECT_EQ(0u, conn.contentLength);
            }
        }
        EXPECT_LE(meter.peak(), c.maxPeak);
    }
}

/* On a long-lived context that already lists an error, a failure of the
 * HTTP layer is listed as an error of its own; the older error is left as
 * it was. */
TEST(HttpErrors, FailureStartsAnErrorOfItsOwn) {
    const std::string chunkedHead = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    using Run = std::function<int(RtxSoapConn*, SocketPair&)>;
    auto receive = [](const std::string& request) -> Run {
        return [request](RtxSoapConn* conn, SocketPair& sp) {
            sp.feed(request);
            char* body = nullptr;
            return recvMessage(conn, &body);
        };
    };
    struct Case {
        const char* id;
        Run run;
        int expect;       /* returned status */
        int newestStatus; /* status of the error the failure starts */
    } cases[] = {
        {"header line ending at 0xFF", receive("POST / HTTP/1.1\r\nX: a\xff\r\n\r\n"),
         RTERR_ENDOFFILE, RTERR_ENDOFFILE},
        {"chunk-size line ending at 0xFF", receive(chunkedHead + "\xff\r\n"), RTERR_HTTPERR,
         RTERR_ENDOFFILE},
        {"chunk-end line ending at 0xFF", receive(chunkedHead + "3\r\nabc\xff\r\n0\r\n\r\n"),
         RTERR_HTTPERR, RTERR_ENDOFFILE},
        {"accept without a listening socket",
         [](RtxSoapConn* conn, SocketPair&) {
             RtxSocket near = conn->socket;
             int stat = rtxSoapAcceptConn(RTX_INVALID_SOCKET, conn);
             conn->socket = near;
             return stat;
         },
         RTERR_INVSOCKET, RTERR_INVSOCKET},
        {"connect refused",
         [](RtxSoapConn* conn, SocketPair&) {
             /* A loopback port that was just free: nothing listens there. */
             RtxSocket probe;
             rtxSocketCreate(&probe);
             rtxSocketBind(probe, 0x7F000001u, 0);
             struct sockaddr_in sa;
             socklen_t len = sizeof(sa);
             getsockname(probe, (struct sockaddr*)&sa, &len);
             close(probe);
             conn->host = (char*)"127.0.0.1";
             conn->port = ntohs(sa.sin_port);
             RtxSocket near = conn->socket;
             conn->socket = RTX_INVALID_SOCKET;
             int stat = rtxSoapConnect(conn);
             if (conn->socket != RTX_INVALID_SOCKET)
                 close(conn->socket);
             conn->socket = near;
             return stat;
         },
         RTERR_INVSOCKET, RTERR_INVSOCKET},
        {"socket writer while a stream is attached",
         [](RtxSoapConn* conn, SocketPair&) {
             return rtxStreamSocketCreateWriter(conn->pctxt, "127.0.0.1", 9);
         },
         RTERR_STRMINUSE, RTERR_STRMINUSE},
        {"no memory for the SOAPAction copy",
         [](RtxSoapConn* conn, SocketPair&) {
             std::string value(600000, 'a'); /* beyond any block: its own allocation */
             NoMemory noMemory;
             return rtxHttpParseHdr(conn, "SOAPAction", value.c_str());
         },
         RTERR_HTTPERR, RTERR_HTTPERR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SocketPair sp;
        TestContext ctx;
        RtxSoapConn conn;
        ASSERT_NO_FATAL_FAILURE(attachConn(&conn, &ctx, sp, RTXSTRM_INPUT | RTXSTRM_OUTPUT));
        conn.socket = sp.near;
        rtxErrSetNewData(&ctx, RTERR_INVPARAM, "older", 1);

        EXPECT_EQ(c.expect, c.run(&conn, sp));
        EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctx));
        const RtxErrInfo* older = (const RtxErrInfo*)(&ctx)->errInfoList.head->data;
        EXPECT_EQ(RTERR_INVPARAM, older->status);
        EXPECT_EQ(1, older->stackCount);
        EXPECT_EQ(c.newestStatus, rtxErrGetLastError(&ctx));
        conn.host = nullptr;
        rtxStreamClose(&ctx);
    }
}

TEST_F(HttpFixture, ReplyHeaderBlockBytes) {
    sp.drain();
    conn.accepted = TRUE;
    rtxHttpParseHdr(&conn, "SOAPAction", "\"urn:x#echoTest\"");
    rtxCtxtSetFlag(&ctx, RTXCTXT_BUFFER_MODE);
    ASSERT_EQ(0, rtxSoapSendHttp(&conn, "<a>%s</a>"));
    EXPECT_EQ(0u, (&ctx)->flags & RTXCTXT_BUFFER_MODE);
    EXPECT_EQ("HTTP/1.1 200 OK\r\n"
              "Host: 127.0.0.1:9123\r\n"
              "Content-Type: text/xml; charset=utf-8\r\n"
              "SOAPAction: \"urn:x#echoTest\"\r\n"
              "Content-Length: 9\r\n"
              "Connection: close\r\n"
              "\r\n"
              "<a>%s</a>",
              sent());
}

TEST(rtxSoapSendHttp, RequestHeaderBlocks) {
    struct Case {
        const char* id;
        const char* url;
        int soapVersion;
        const char* text;
        std::string expect;
    } cases[] = {
        {"no path, port 80, SOAP 1.2", "http://example.org", 1, "x",
         "POST / HTTP/1.1\r\nHost: example.org\r\n"
         "Content-Type: application/soap+xml; charset=utf-8\r\n"
         "Content-Length: 1\r\nConnection: close\r\n\r\nx"},
        {"path and port, empty text", "http://h:81/soap/echo", 2, "",
         "POST /soap/echo HTTP/1.1\r\nHost: h:81\r\n"
         "Content-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SocketPair sp;
        TestContext ctx;
        RtxSoapConn conn;
        ASSERT_EQ(0, rtxSoapInitConn(&conn, &ctx, c.soapVersion, c.url));
        ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED));
        sp.drain();
        ASSERT_EQ(0, rtxSoapSendHttp(&conn, c.text));
        rtxStreamClose(&ctx);
        EXPECT_EQ(c.expect, sp.finish());
    }
}

TEST_F(HttpFixture, SendToClosedPeerFails) {
    close(sp.far);
    sp.far = -1;
    EXPECT_EQ(RTERR_INVSOCKET, rtxSoapSendHttp(&conn, "x"));
    EXPECT_EQ(RTERR_INVSOCKET, rtxErrGetFirstError(&ctx));
}

/* One request and reply over a loopback connection, as the server runs. */
TEST(rtxSoapAcceptConn, EchoOverLoopback) {
    RtxSocket listener;
    ASSERT_EQ(0, rtxSocketsInit());
    int port = 0;
    ASSERT_NO_FATAL_FAILURE(listenOnLoopback(&listener, &port));

    std::string reply;
    std::thread client([&] {
        RtxSocket s;
        ASSERT_EQ(0, rtxSocketCreate(&s));
        ASSERT_EQ(0, rtxSocketConnect(s, "127.0.0.1", port));
        std::string req = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: \"#t\"\r\n"
                          "Content-Length: 4\r\n\r\nping";
        ASSERT_EQ(0, rtxSocketSend(s, (const uint8_t*)req.data(), (uint32_t)req.size()));
        uint8_t buf[512];
        int n;
        while ((n = rtxSocketRecv(s, buf, sizeof(buf))) > 0)
            reply.append((const char*)buf, n);
        close(s);
    });

    TestContext ctx;
    RtxSoapConn conn;
    ASSERT_EQ(0, rtxSoapInitConn(&conn, &ctx, 0, "http://127.0.0.1:9123"));
    ASSERT_EQ(0, rtxSoapAcceptConn(listener, &conn));
    EXPECT_EQ(RTXSTRM_INPUT | RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED, (&ctx)->pStream->flags);
    char* body = nullptr;
    ASSERT_EQ(0, rtxSoapRecvHttp(&conn));
    ASSERT_EQ(0, rtxSoapRecvHttpContent(&conn, &body));
    EXPECT_STREQ("ping", body);
    ASSERT_EQ(0, rtxSoapSendHttp(&conn, "pong"));
    EXPECT_EQ(0, rtxStreamClose(&ctx));
    client.join();
    close(listener);
    EXPECT_EQ("HTTP/1.1 200 OK\r\nHost: 127.0.0.1:9123\r\n"
              "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"#t\"\r\n"
              "Content-Length: 4\r\nConnection: close\r\n\r\npong",
              reply);
}

/* With diagnostics on, every line read and written is traced; text from
 * outside is printed as it is, never used as a format. */
TEST_F(HttpFixture, DiagnosticsTraceEveryLine) {
    (&ctx)->flags |= RTXCTXT_DIAG;
    sp.feed("POST / HTTP/1.1\r\nX-Evil: %s%n%s\r\nContent-Length: 2\r\n\r\nok");
    fflush(stdout);
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, receive());
    fflush(stdout);
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ("POST / HTTP/1.1\nX-Evil: %s%n%s\nContent-Length: 2\n\n", trace);

    rtxStreamClose(&ctx);
    sp.finish();
    SocketPair out;
    ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, out.near, RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED));
    out.drain();
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, rtxSoapSendHttp(&conn, "100%"));
    fflush(stdout);
    trace = testing::internal::GetCapturedStdout();
    rtxStreamClose(&ctx);
    out.finish();
    EXPECT_EQ("POST / HTTP/1.1\nHost: 127.0.0.1:9123\nContent-Type: text/xml; charset=utf-8\n"
              "Content-Length: 4\nConnection: close\n\n100%\n",
              trace);
}

/* The record's text copies are replaced, not accumulated: reading many
 * messages on one record keeps the heap small. */
TEST(rtxSoapRecvHttp, RepeatedMessagesDoNotAccumulate) {
    std::string one = "POST / HTTP/1.1\r\nHost: " + std::string(500, 'h') + "\r\nSOAPAction: \"" +
                      std::string(500, 'a') + "\"\r\n\r\n";
    std::string all;
    for (int i = 0; i < 200; i++)
        all += one;
    SocketPair sp;
    AllocationMeter meter;
    TestContext ctx;
    RtxSoapConn conn;
    ASSERT_NO_FATAL_FAILURE(attachConn(&conn, &ctx, sp, RTXSTRM_INPUT | RTXSTRM_OUTPUT));
    sp.feed(all);
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(0, rtxSoapRecvHttp(&conn));
    EXPECT_LT(meter.peak(), 64 * 1024);
}

/* A client record sends a POST request that a server record reads. */
TEST(rtxSoapConnect, RequestOverLoopback) {
    RtxSocket listener;
    int port = 0;
    ASSERT_NO_FATAL_FAILURE(listenOnLoopback(&listener, &port));
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/soap";

    TestContext clientCtx;
    RtxSoapConn client;
    ASSERT_EQ(0, rtxSoapInitConn(&client, &clientCtx, 1, url.c_str()));
    ASSERT_EQ(0, rtxSoapConnect(&client)); /* completes through the backlog */
    client.soapAction = (char*)"\"#t\"";
    ASSERT_EQ(0, rtxSoapSendHttp(&client, "<e/>"));
    client.soapAction = nullptr;

    TestContext serverCtx;
    RtxSoapConn server;
    ASSERT_EQ(0, rtxSoapInitConn(&server, &serverCtx, 0, "http://127.0.0.1:9123"));
    ASSERT_EQ(0, rtxSoapAcceptConn(listener, &server));
    char* body = nullptr;
    ASSERT_EQ(0, rtxSoapRecvHttp(&server));
    ASSERT_EQ(0, rtxSoapRecvHttpContent(&server, &body));
    EXPECT_STREQ("<e/>", body);
    EXPECT_STREQ("\"#t\"", server.soapAction);
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(port), server.url);
    close(listener);
}
