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
#include <vector>

#include "../../fuzz/rtxSoapReadOutcome.h"
#include "../core/rtxNoMemory.h"
#include "TransportTestUtil.h"
#include "rtxSOAP.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"
#include "rtxStreamSocket.h"

/* Reads head and body of one message; returns the first failure. */
static int recvMessage(RtxSoapConn* conn, char** body) {
    // The body is read only when the head read returns 0; otherwise the head's status is returned
    // and *body is left as the caller set it.
    int stat = rtxSoapRecvHttp(conn);
    if (stat == 0)
        stat = rtxSoapRecvHttpContent(conn, body);
    return stat;
}

/* Prepares a connection record without a URL whose context uses the near
 * end of sp with the given stream flags. */
static void attachConn(RtxSoapConn* conn, RtxContext* pctxt, SocketPair& sp, uint16_t flags) {
    // ASSERT_* inside a void helper returns only from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(0, rtxSoapInitConn(conn, pctxt, 0, nullptr));
    ASSERT_EQ(0, rtxStreamSocketAttach(pctxt, sp.near, flags));
}

// Without a port the record gets 80. A trailing slash gives an empty path, while no slash gives a
// null path. A URL without a scheme still yields host and port, and an empty or null URL leaves
// host and path null but still sets port 80.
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
        // soapVersion 0 is passed in every case here; only the URL varies.
        ASSERT_EQ(0, rtxSoapInitConn(&conn, &ctx, 0, c.url));
        // The socket stays -1 until a socket is set by hand, accepted or connected.
        EXPECT_EQ(-1, conn.socket);
        // EXPECT_EQ on two char pointers compares addresses, so this checks that the record keeps
        // the caller's pointer itself.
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
        // Even with a null or empty URL, init leaves the context holding a stream record, and that
        // record's kind is 0.
        ASSERT_NE(nullptr, (&ctx)->pStream); /* a blank stream record */
        EXPECT_EQ(0, (&ctx)->pStream->kind);
    }
}

// rtxHttpTagCmp returns 0 on a match and folds case, and "*" in the pattern matches any run of
// characters. The whole text must be used up: a trailing blank or a shorter text ("Content-Len",
// "Hos") does not match.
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
    // The pair's far end collects what the near end writes and can feed bytes that the near end
    // reads.
    SocketPair sp;
    TestContext ctx; /* freed first: closing the near end ends the far thread */
    RtxSoapConn conn;
    // Left null so the reader allocates the body; a non-null value is taken as a caller buffer
    // (see CallerBufferForBody).
    char* body = nullptr;

    void SetUp() override {
        // This URL's host and port are what a message without a Host line leaves in conn.url, and
        // what the Host line of a sent block shows.
        ASSERT_EQ(0, rtxSoapInitConn(&conn, &ctx, 0, "http://127.0.0.1:9123"));
        // Set by hand as an accept would set it; no socket is created for the record.
        conn.socket = sp.near;
        // The stream is unbuffered both ways, so each read and write goes straight to the near
        // socket.
        ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near,
                                           RTXSTRM_INPUT | RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED));
    }

    /* Reads head and body of one message; returns the first failure. */
    int receive() {
        return recvMessage(&conn, &body);
    }

    /* Closes the stream and returns every byte the far end received. */
    std::string sent() {
        // The stream is closed before the far end's bytes are collected, so nothing more can be
        // written once collection starts.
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

// A 1500-character header line is cut down but not treated as a failure, and the Content-Length
// line after it is still parsed.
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

    // With 1024 bytes the line reader stores at most 1023 characters and the terminating NUL.
    char line[1024];
    // The first pair is finished before a second pair and record are set up for the direct line
    // reads.
    sp.finish();
    SocketPair sp2;
    TestContext c2;
    RtxSoapConn conn2;
    ASSERT_NO_FATAL_FAILURE(attachConn(&conn2, &c2, sp2, RTXSTRM_INPUT));
    sp2.feed(std::string(1500, 'L') + "\r\nnext\r\n");
    // The 1500 'L's fill 1023 characters. The remaining 477 and the CR LF are dropped, so the next
    // call starts at "next".
    ASSERT_EQ(0, rtxSoapRecvHttpLine(&conn2, line, sizeof(line)));
    EXPECT_EQ(1023u, strlen(line));
    ASSERT_EQ(0, rtxSoapRecvHttpLine(&conn2, line, sizeof(line)));
    EXPECT_STREQ("next", line);
    rtxStreamClose(&c2);
}

// A 0xFF byte ends the line with RTERR_ENDOFFILE, yet the characters read before it are still
// stored.
TEST_F(HttpFixture, LineEndingAt0xFF) {
    char line[64];
    sp.feed("abc\xff"
            "def\n");
    EXPECT_EQ(RTERR_ENDOFFILE, rtxSoapRecvHttpLine(&conn, line, sizeof(line)));
    EXPECT_STREQ("abc", line);
    // A second call, even with room only for the NUL, again reports RTERR_ENDOFFILE although
    // "def\n" followed the 0xFF.
    EXPECT_EQ(RTERR_ENDOFFILE, rtxSoapRecvHttpLine(&conn, line, 1));
}

// The name is folded and "_" counts as "-". A blank before the colon makes the name not match, and
// trailing blanks after the value are ignored. Only lower-case "chunked" sets the flag, and a line
// without a colon or with a longer name changes nothing.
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
        // Each header line is put between a start line and the blank line that ends the block.
        sp.feed(std::string("POST / HTTP/1.1\r\n") + c.line + "\r\n\r\n");
        ASSERT_EQ(0, rtxSoapRecvHttp(&conn));
        EXPECT_EQ(c.contentLength, conn.contentLength);
        EXPECT_EQ(c.chunked, conn.chunked);
    }
}

// The 100 block is skipped and the 200 block after it is read for the status and the body.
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

// The failure is returned, listed as the newest error, and its text carries the status number.
TEST_F(HttpFixture, Status404IsAnHttpError) {
    sp.feed("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(RTERR_HTTPERR, rtxSoapRecvHttp(&conn));
    EXPECT_EQ(RTERR_HTTPERR, lastErrorStatus(&ctx));
    EXPECT_NE(std::string::npos, errorListing(&ctx).find("HTTP error: 404"));
}

// The second message is a start line and a blank line only, so each field it leaves unset shows
// whether the first message's value was carried over.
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
    // Reset so the second read does not take the first message's allocation as a caller buffer.
    body = nullptr;
    ASSERT_EQ(0, receive());
    // The SOAPAction, length and chunked flag are cleared for each message, and conn.url returns
    // to the URL given at init.
    EXPECT_EQ(nullptr, conn.soapAction);
    EXPECT_EQ(0u, conn.contentLength);
    EXPECT_EQ(0, conn.chunked);
    EXPECT_STREQ("http://127.0.0.1:9123", conn.url);
    // Without a Content-Length or chunked body, no body buffer is produced.
    EXPECT_EQ(nullptr, body);
}

// Chunk sizes are hexadecimal in either case, and anything after ";" on the size line is ignored.
// The sizes add up, for example 4 + 5 = 9 bytes. A first chunk of 0 gives no buffer at all.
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
        // It starts non-null so the test sees that the chunked reader sets the pointer in every
        // case, to null when no chunk carries data.
        char* got = (char*)"unset";
        ASSERT_EQ(0, rtxSoapRecvHttpContent(&conn2, &got));
        // Once the body is decoded, the chunked flag is cleared and contentLength holds the
        // decoded total.
        EXPECT_EQ(0, conn2.chunked);
        EXPECT_EQ(c.length, conn2.contentLength);
        if (c.body == nullptr) {
            EXPECT_EQ(nullptr, got);
        } else {
            EXPECT_STREQ(c.body, got);
        }
    }
}

// The peer stops after 3 of the 5 announced bytes. The read error is returned and is also the
// first error the context lists.
TEST_F(HttpFixture, PeerClosingEarlyIsAReadError) {
    sp.feed("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc");
    EXPECT_EQ(RTERR_READERR, receive());
    EXPECT_EQ(RTERR_READERR, rtxErrGetFirstError(&ctx));
}

// The caller buffer holds the 4 body bytes and the NUL that EXPECT_STREQ needs; the body pointer
// is left pointing at it.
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
    // Every request here is a header block read by a server-side record, so a start line of a
    // request opens each one.
    const std::string head = "POST / HTTP/1.1\r\n";
    const std::string chunkedHead = head + "Transfer-Encoding: chunked\r\n\r\n";
    std::string manyChunks = chunkedHead;
    for (int i = 0; i < 300; i++)
        manyChunks += "ffff\r\n" + std::string(0xffff, 'c') + "\r\n";
    manyChunks += "0\r\n\r\n";
    std::string manyLines = head;
    // Each filler line is 13 bytes, so the head is about 2.6 MB with no blank line until the end.
    for (int i = 0; i < 200000; i++)
        manyLines += "X-Filler: 1\r\n";
    manyLines += "\r\n";

    // 1 << 20 is 1 MiB. Any case held to it must be refused without allocating what the header
    // announces.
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
             // Ten thousand status-100 blocks end in an HTTP error rather than being skipped one
             // after another to the end.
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
        // The meter is created before the context, so the context's own allocations count toward
        // the peak.
        AllocationMeter meter;
        {
            TestContext ctx;
            RtxSoapConn conn;
            // attachConn leaves conn.socket at -1 here; the case reads only through the context's
            // stream.
            ASSERT_NO_FATAL_FAILURE(attachConn(&conn, &ctx, sp, RTXSTRM_INPUT | RTXSTRM_OUTPUT));
            sp.feed(c.request);
            char* body = nullptr;
            int stat = recvMessage(&conn, &body);
            EXPECT_EQ(c.expect, stat);
            // Every failing case must also list RTERR_HTTPERR as the newest error, with text
            // starting "HTTP error: ", whatever lower layer failed first.
            if (c.expect != 0) {
                EXPECT_EQ(RTERR_HTTPERR, lastErrorStatus(&ctx));
                EXPECT_NE(std::string::npos, errorListing(&ctx).find("HTTP error: "));
            } else {
                // The one case that reads cleanly, a Content-Length line without a colon, leaves
                // neither a body nor a length.
                EXPECT_EQ(nullptr, body);
                EXPECT_EQ(0u, conn.contentLength);
            }
        }
        // The inner block frees the context while the meter still exists. The peak covers the
        // whole read and cleanup.
        EXPECT_LE(meter.peak(), c.maxPeak);
    }
}

/* On a long-lived context that already lists an error, a failure of the
 * HTTP layer is listed as an error of its own; the older error is left as
 * it was. */
TEST(HttpErrors, FailureStartsAnErrorOfItsOwn) {
    const std::string chunkedHead = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    using Run = std::function<int(RtxSoapConn*, SocketPair&)>;
    // Turns a request into a case run that feeds it to the pair and reads one message.
    auto receive = [](const std::string& request) -> Run {
        return [request](RtxSoapConn* conn, SocketPair& sp) {
            sp.feed(request);
            char* body = nullptr;
            return recvMessage(conn, &body);
        };
    };
    // expect and newestStatus can differ. A 0xFF inside chunk framing returns RTERR_HTTPERR, while
    // the error listed last carries RTERR_ENDOFFILE.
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
             // The near socket is saved and put back, so the record holds the pair's near end
             // again after the call, whatever the call left in conn->socket.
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
             // The socket is bound to the loopback address with port 0, so the system picks a free
             // port. getsockname then reads which port it was, and the socket is closed so nothing
             // listens on it.
             rtxSocketCreate(&probe);
             rtxSocketBind(probe, 0x7F000001u, 0);
             struct sockaddr_in sa;
             socklen_t len = sizeof(sa);
             getsockname(probe, (struct sockaddr*)&sa, &len);
             close(probe);
             // This points at a string literal; the loop sets host back to null after every case.
             conn->host = (char*)"127.0.0.1";
             conn->port = ntohs(sa.sin_port);
             RtxSocket near = conn->socket;
             // The socket is set invalid so rtxSoapConnect must open its own. Any socket it leaves
             // behind is closed below.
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
             // The context already has the socket stream from attachConn, so creating another
             // stream is refused.
             return rtxStreamSocketCreateWriter(conn->pctxt, "127.0.0.1", 9);
         },
         RTERR_STRMINUSE, RTERR_STRMINUSE},
        {"no memory for the SOAPAction copy",
         [](RtxSoapConn* conn, SocketPair&) {
             std::string value(600000, 'a'); /* beyond any block: its own allocation */
             NoMemory noMemory;
             // The case expects copying the value to fail and the parser to report that as
             // RTERR_HTTPERR.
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
        // Every case starts with the near end in conn.socket, which the accept and connect cases
        // save and restore.
        conn.socket = sp.near;
        // One older error with a stack count of 1 is listed before the run, so the checks below
        // can tell a new error from an extended one.
        rtxErrSetNewData(&ctx, RTERR_INVPARAM, "older", 1);

        EXPECT_EQ(c.expect, c.run(&conn, sp));
        // Exactly two errors: the run added one and did not stack onto or drop the older one.
        EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctx));
        // The list head is the error added first, the older one.
        const RtxErrInfo* older = (const RtxErrInfo*)(&ctx)->errInfoList.head->data;
        EXPECT_EQ(RTERR_INVPARAM, older->status);
        EXPECT_EQ(1, older->stackCount);
        EXPECT_EQ(c.newestStatus, rtxErrGetLastError(&ctx));
        conn.host = nullptr;
        rtxStreamClose(&ctx);
    }
}

TEST_F(HttpFixture, ReplyHeaderBlockBytes) {
    // The far end starts collecting everything written before anything is sent.
    sp.drain();
    // An accepted record sends a status line "HTTP/1.1 200 OK" instead of a POST request line.
    conn.accepted = TRUE;
    // The SOAPAction stored by the parser is echoed in the reply block.
    rtxHttpParseHdr(&conn, "SOAPAction", "\"urn:x#echoTest\"");
    // The flag is set before sending to show that rtxSoapSendHttp clears it.
    rtxCtxtSetFlag(&ctx, RTXCTXT_BUFFER_MODE);
    // The text is sent as it is, "%s" included: Content-Length 9 is the length of "<a>%s</a>".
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

// soapVersion 1 sends application/soap+xml, while 2 and 0 send text/xml. With no path the request
// line has "/". Port 80 is left out of Host but 81 is kept, and an empty text gets no
// Content-Length line.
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
        // An output-only stream is enough here, because the record only sends.
        ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED));
        sp.drain();
        ASSERT_EQ(0, rtxSoapSendHttp(&conn, c.text));
        // The stream is closed before the far end's bytes are compared, so the full block is among
        // them.
        rtxStreamClose(&ctx);
        EXPECT_EQ(c.expect, sp.finish());
    }
}

TEST_F(HttpFixture, SendToClosedPeerFails) {
    // Once the far end is closed, it is set to -1 so the pair holds no stale descriptor.
    close(sp.far);
    sp.far = -1;
    // The failed write is returned as RTERR_INVSOCKET and is also the first error listed.
    EXPECT_EQ(RTERR_INVSOCKET, rtxSoapSendHttp(&conn, "x"));
    EXPECT_EQ(RTERR_INVSOCKET, rtxErrGetFirstError(&ctx));
}

/* One request and reply over a loopback connection, as the server runs. */
TEST(rtxSoapAcceptConn, EchoOverLoopback) {
    RtxSocket listener;
    // Socket setup is done once before listening or connecting.
    ASSERT_EQ(0, rtxSocketsInit());
    int port = 0;
    ASSERT_NO_FATAL_FAILURE(listenOnLoopback(&listener, &port));

    std::string reply;
    // ASSERT_* inside the lambda leaves only the thread's lambda. The client reads until recv
    // returns 0 or less, which happens when the server closes.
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
    // Accepting attaches a socket stream to the record's context, and the check below reads its
    // flags.
    ASSERT_EQ(0, rtxSoapAcceptConn(listener, &conn));
    EXPECT_EQ(RTXSTRM_INPUT | RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED, (&ctx)->pStream->flags);
    char* body = nullptr;
    ASSERT_EQ(0, rtxSoapRecvHttp(&conn));
    ASSERT_EQ(0, rtxSoapRecvHttpContent(&conn, &body));
    EXPECT_STREQ("ping", body);
    ASSERT_EQ(0, rtxSoapSendHttp(&conn, "pong"));
    // Closing the stream ends the connection, which ends the client's receive loop so the join
    // returns.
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
    // The header value holds printf conversions that would misbehave if used as a format; the
    // trace must show them verbatim.
    sp.feed("POST / HTTP/1.1\r\nX-Evil: %s%n%s\r\nContent-Length: 2\r\n\r\nok");
    // stdout is flushed before capture starts, so no earlier output lands in the trace.
    fflush(stdout);
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, receive());
    fflush(stdout);
    std::string trace = testing::internal::GetCapturedStdout();
    // Each traced line ends in LF with the CR gone, a blank line marks the end of the head, and
    // the received body is not traced.
    EXPECT_EQ("POST / HTTP/1.1\nX-Evil: %s%n%s\nContent-Length: 2\n\n", trace);

    rtxStreamClose(&ctx);
    sp.finish();
    SocketPair out;
    // The record is attached to a fresh output-only pair, because the first pair was finished
    // after the read.
    ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, out.near, RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED));
    out.drain();
    testing::internal::CaptureStdout();
    // The sent text "100%" is traced as it is after the head, followed by an LF.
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
    // Each message copies about 1 KB of Host and SOAPAction text, so 200 messages would need about
    // 200 KB if the copies were kept.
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
    // A peak under 64 KiB is far below those 200 KB, so earlier copies must have been freed when
    // replaced.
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
    // soapVersion 1 makes the client send application/soap+xml.
    ASSERT_EQ(0, rtxSoapInitConn(&client, &clientCtx, 1, url.c_str()));
    ASSERT_EQ(0, rtxSoapConnect(&client)); /* completes through the backlog */
    // The action is a string literal set by hand for the request and cleared right after sending,
    // so the record does not keep it.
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
    // The server's url is built from the Host line the client sent, so it carries the port but not
    // the "/soap" path.
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(port), server.url);
    close(listener);
}

/* Reads up to maxMessages messages from the near end of a socket pair whose
 * far end sends data in pieces of at most `piece` bytes. */
static std::vector<HttpMessageOutcome> readFromSocket(const std::string& data, size_t piece,
                                                      int maxMessages) {
    SocketPair sp;
    TestContext ctx;
    RtxSoapConn conn;
    EXPECT_EQ(0, rtxSoapInitConn(&conn, &ctx, 0, "http://127.0.0.1:9123/soap"));
    // The stream is input only, because this reader never replies.
    EXPECT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, RTXSTRM_INPUT));
    // The far end sends at most `piece` bytes per send, so lines and bodies can be split across
    // receives.
    sp.feedInPieces(data, piece);
    std::vector<HttpMessageOutcome> outcomes = rtReadHttpMessages(&conn, maxMessages);
    rtxStreamClose(&ctx);
    return outcomes;
}

/* The line reader cuts lines out of whatever input the stream lends. Its
 * result must be the one of the byte-by-byte reader (a stream that cannot
 * lend) however the input arrives: lent in pieces of 1 to 7 bytes, all at
 * once, or received from a socket in small or large pieces (lines and
 * bodies then cross the socket stream's receive buffer). */
TEST(HttpBufferedRead, SameResultHoweverTheInputArrives) {
    const std::string head = "POST / HTTP/1.1\r\n";
    std::string manyHeaders = head;
    for (int i = 0; i < 300; i++)
        manyHeaders += "X-Header-" + std::to_string(i) + ": " + std::string(i % 50, 'v') + "\r\n";
    std::string bigBody(9000, 'b');
    // The cases cover the following. A CR alone joins two lines, so only the second Content-Length
    // counts. Bytes after the requested messages are left unread. A second message on empty input
    // fails with a read error. ESC or NUL in SOAPAction is refused, while NUL in another header is
    // not.
    struct Case {
        const char* id;
        std::string request;
        int messages;
        int expect; /* status of the last message read */
    } cases[] = {
        {"CR LF lines and a body",
         head + "Host: a\r\nSOAPAction: \"#x\"\r\nContent-Length: 5\r\n\r\nhello", 1, 0},
        {"LF lines", "POST / HTTP/1.1\nContent-Length: 2\n\nok", 1, 0},
        {"CR alone swallows the next line",
         head + "X-A: 1\rContent-Length: 9\r\nContent-Length: 3\r\n\r\nabc", 1, 0},
        {"line of 1023 characters",
         head + std::string(1023, 'x') + "\r\nContent-Length: 1\r\n\r\n1", 1, 0},
        {"line of 1024 characters",
         head + std::string(1024, 'x') + "\r\nContent-Length: 1\r\n\r\n1", 1, 0},
        {"line of 1500 characters then CR", head + std::string(1500, 'x') + "\rlost\r\n\r\n", 1, 0},
        {"head of 10 KB, body of 9000 bytes",
         manyHeaders + "Content-Length: 9000\r\n\r\n" + bigBody, 1, 0},
        {"chunked body",
         head + "Transfer-Encoding: chunked\r\n\r\n4;ext=1\r\nabcd\r\n5\r\nefghi\r\n0\r\n\r\n", 1,
         0},
        {"three messages at once",
         head + "SOAPAction: \"#1\"\r\nContent-Length: 1\r\n\r\n1" + head +
             "Transfer-Encoding: chunked\r\n\r\n2\r\n22\r\n0\r\n" + "\r\n" + head +
             "Content-Length: 3\r\n\r\n333",
         3, 0},
        {"bytes after a one-message body are not used",
         head + "Content-Length: 2\r\n\r\nokPOST / HTTP/1.1\r\nContent-Len", 1, 0},
        {"status 100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", 1, 0},
        {"line ending at 0xFF", head + "X: a\xff\r\n\r\n", 1, RTERR_ENDOFFILE},
        {"input ends inside a line", head + "Content-Le", 1, RTERR_READERR},
        {"input ends inside the body", head + "Content-Length: 9\r\n\r\nabc", 1, RTERR_READERR},
        {"end of input after a message", head + "\r\n", 2, RTERR_READERR},
        {"header block over the limit", head + std::string(70000, 'h') + "\r\n\r\n", 1,
         RTERR_HTTPERR},
        {"ESC in the SOAPAction value", head + "SOAPAction: \"#x\x1b\"\r\n\r\n", 1, RTERR_HTTPERR},
        {"NUL in the SOAPAction value",
         head + "SOAPAction: \"#x\"" + std::string(1, '\0') + "X\r\n\r\n", 1, RTERR_HTTPERR},
        {"NUL in a header that is not carried back",
         head + "X-A: " + std::string(1, '\0') + "\r\nSOAPAction: \"#x\"\r\n\r\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const uint8_t* data = (const uint8_t*)c.request.data();
        std::vector<HttpMessageOutcome> byByte =
            rtReadHttpFromMemory(data, c.request.size(), RT_LEND_NONE, c.messages);
        // The reader returns one outcome per requested message, even after a failure.
        ASSERT_EQ((size_t)c.messages, byByte.size());
        const HttpMessageOutcome& last = byByte.back();
        // A head failure is reported first; only when the head read returned 0 does the body
        // status count.
        EXPECT_EQ(c.expect, (last.headStat != 0) ? last.headStat : last.bodyStat);
        EXPECT_TRUE(last.terminated);
        // RT_LEND_NONE, the byte-by-byte reader, is the reference that every lending size must
        // match exactly.
        for (int lend : {1, 2, 3, 5, 7, (int)RT_LEND_ALL}) {
            SCOPED_TRACE("memory stream lending " + std::to_string(lend));
            EXPECT_TRUE(byByte == rtReadHttpFromMemory(data, c.request.size(), lend, c.messages));
        }
        // Pieces of 3 bytes cross every boundary, and one piece of the whole request crosses none.
        for (size_t piece : {(size_t)3, c.request.size()}) {
            SCOPED_TRACE("socket receiving pieces of " + std::to_string(piece));
            EXPECT_TRUE(byByte == readFromSocket(c.request, piece, c.messages));
        }
    }
}

/* Every byte of the header block counts, whether it arrives in one piece
 * or line by line: a block of exactly 64 KiB is read, one byte more is
 * refused. */
TEST(HttpBufferedRead, HeaderBlockLimitIsExact) {
    const std::string head = "POST / HTTP/1.1\r\n"; /* 17 bytes */
    for (uint32_t size : {RTXSOAP_MAX_HEADER_BYTES, RTXSOAP_MAX_HEADER_BYTES + 1}) {
        /* start line + "X: " + filler + CR LF + CR LF */
        std::string request = head + "X: " + std::string(size - 24, 'f') + "\r\n\r\n";
        ASSERT_EQ(size, request.size());
        int expect = (size == RTXSOAP_MAX_HEADER_BYTES) ? 0 : RTERR_HTTPERR;
        // Pieces of 1000 split the block across many receives, and the whole size sends it in one.
        for (size_t piece : {(size_t)1000, request.size()}) {
            SCOPED_TRACE(std::to_string(size) + " bytes in pieces of " + std::to_string(piece));
            std::vector<HttpMessageOutcome> got = readFromSocket(request, piece, 1);
            ASSERT_EQ(1u, got.size());
            EXPECT_EQ(expect, got[0].headStat);
        }
    }
}

/* Lines are cut from received input, but every receive still meets the
 * exchange time limit: a head trickled a byte every 100 ms is refused. */
TEST(HttpBufferedRead, ExchangeTimeLimitEndsATrickledHead) {
    SocketPair sp;
    TestContext ctx;
    RtxSoapConn conn;
    ASSERT_NO_FATAL_FAILURE(attachConn(&conn, &ctx, sp, RTXSTRM_INPUT | RTXSTRM_OUTPUT));
    // A time limit of 1 is set against a head trickled over about 5 s, that is 50 bytes at 100 ms
    // each.
    ASSERT_EQ(0, rtxStreamSocketSetTimeLimit(&ctx, 1));
    std::thread trickle([fd = sp.far] {
        const char head[] = "POST / HTTP/1.1\r\nX-Slow: ";
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE, so the thread just stops.
        if (send(fd, head, sizeof(head) - 1, MSG_NOSIGNAL) < 0)
            return;
        for (int i = 0; i < 50; i++) {
            if (send(fd, "x", 1, MSG_NOSIGNAL) != 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        shutdown(fd, SHUT_WR); /* without the limit the read ends here, after 5 s */
    });
    // The time limit ends the read with RTERR_INVSOCKET before the head is complete.
    EXPECT_EQ(RTERR_INVSOCKET, rtxSoapRecvHttp(&conn));
    // Shutting the near end makes the trickle's next send fail, so the join does not wait out the
    // full 5 s.
    shutdown(sp.near, SHUT_RDWR);
    trickle.join();
}

/* rtxSoapSendHttp sends header block and text in one write; a text above
 * 64 KiB follows in a second one. The bytes are those of the header lines
 * written one by one. */
static RtxStreamWriteFunc g_memWrite;
static int g_writes;
// Counts each call and passes it on to the memory stream's own write function.
static int countedWrite(RtxStream* pStream, const uint8_t* data, uint32_t count) {
    g_writes++;
    return g_memWrite(pStream, data, count);
}

// Up to 65536 bytes of text go with the header block in one write, and 65537 needs two. A
// 20000-byte SOAPAction still fits in one write.
TEST(rtxSoapSendHttp, OneWriteForHeaderBlockAndText) {
    struct Case {
        size_t textLength;
        size_t actionLength; /* SOAPAction value, 0 = none */
        int writes;
    } cases[] = {
        {0, 0, 1}, {10, 4, 1}, {5000, 0, 1}, {65536, 0, 1}, {65537, 0, 2}, {100, 20000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.textLength) + " bytes, action " +
                     std::to_string(c.actionLength));
        std::string text(c.textLength, 't');
        std::string action(c.actionLength, 'a');
        TestContext ctx;
        RtxSoapConn conn;
        ASSERT_EQ(0, rtxSoapInitConn(&conn, &ctx, 0, "http://127.0.0.1:9123/soap"));
        if (c.actionLength > 0) {
            ASSERT_EQ(0, rtxHttpParseHdr(&conn, "SOAPAction", action.c_str()));
        }

        /* The expected bytes: header lines written one by one. */
        ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctx, nullptr, 0));
        (&ctx)->pStream->flags |= RTXSTRM_UNBUFFERED;
        // rtxHttpPost writes the header lines alone. Its bytes followed by the text are what one
        // rtxSoapSendHttp call must produce.
        ASSERT_EQ(0, rtxHttpPost(&conn, (uint32_t)text.size()));
        uint32_t len = 0;
        uint8_t* bytes = rtxStreamMemoryGetBuffer(&ctx, &len);
        std::string expect = std::string((const char*)bytes, len) + text;
        // The reference stream is closed before the counting stream is created on the same
        // context.
        rtxStreamClose(&ctx);

        ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctx, nullptr, 0));
        (&ctx)->pStream->flags |= RTXSTRM_UNBUFFERED;
        // The memory stream's write function is saved before being replaced, so countedWrite can
        // still reach it.
        g_memWrite = (&ctx)->pStream->write;
        (&ctx)->pStream->write = countedWrite;
        // The counter is reset per case because it is shared between cases.
        g_writes = 0;
        ASSERT_EQ(0, rtxSoapSendHttp(&conn, text.c_str()));
        EXPECT_EQ(c.writes, g_writes);
        bytes = rtxStreamMemoryGetBuffer(&ctx, &len);
        EXPECT_TRUE(expect == std::string((const char*)bytes, len));
        // The send must list no error, even when the text is split over two writes.
        EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctx));
        rtxStreamClose(&ctx);
    }
}
