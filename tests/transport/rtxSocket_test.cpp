/* Socket layer and socket stream, over socket pairs and loopback
 * connections (127.0.0.1 only). */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nss.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <thread>

#include "../core/rtxNoMemory.h"
#include "TransportTestUtil.h"
#include "rtxSocket.h"
#include "rtxStream.h"
#include "rtxBuffer.h"
#include "rtxStreamSocket.h"

static bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

TEST(rtxSocket, StrToAddr) {
    struct Case {
        const char* text;
        int expect;
        uint32_t addr;
    } cases[] = {
        {"10.1.2.3", 0, 0x0A010203u},     {"0.0.0.0", 0, 0},
        {"255.255.255.255", 0, ~0u},      {"10.1.2.3:9123", 0, 0x0A010203u},
        {" 10. 1. 2. 3", 0, 0x0A010203u}, {"10.1.2.256", RTERR_INVPARAM, 0},
        {"10.-1.2.3", RTERR_INVPARAM, 0}, {"10.1.2", RTERR_INVPARAM, 0},
        {"", RTERR_INVPARAM, 0},          {"99999999999999999999.1.2.3", RTERR_INVPARAM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t addr = 0;
        EXPECT_EQ(c.expect, rtxSocketStrToAddr(c.text, &addr));
        if (c.expect == 0) {
            EXPECT_EQ(c.addr, addr);
        }
    }
}

TEST(rtxSocket, AddrToStrNeedsRoom) {
    char buf[16];
    EXPECT_EQ(RTERR_BUFOVFLW, rtxSocketAddrToStr(0x0A010203u, buf, 8));
    EXPECT_EQ(0, rtxSocketAddrToStr(0x0A010203u, buf, 9));
    EXPECT_STREQ("10.1.2.3", buf);
    EXPECT_EQ(0, rtxSocketAddrToStr(0, buf, 8));
    EXPECT_STREQ("0.0.0.0", buf);
    EXPECT_EQ(RTERR_BUFOVFLW, rtxSocketAddrToStr(0, buf, 7));
}

TEST(rtxSocket, ParseURL) {
    struct Case {
        const char* url;
        const char* protocol; /* null = none */
        const char* address;
        int port;
    } cases[] = {
        {"http://127.0.0.1", "http", "127.0.0.1", 80},
        {"ftp://host", "ftp", "host", 0},
        {"http://host:9123", "http", "host", 9123},
        {"host:81", nullptr, "host", 81},
        {"host", nullptr, "host", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string url = c.url;
        char* protocol = (char*)"unset";
        char* address = nullptr;
        int port = -1;
        ASSERT_EQ(0, rtxSocketParseURL(url.data(), &protocol, &address, &port));
        if (c.protocol == nullptr) {
            EXPECT_EQ(nullptr, protocol);
        } else {
            EXPECT_STREQ(c.protocol, protocol);
        }
        EXPECT_STREQ(c.address, address);
        EXPECT_EQ(c.port, port);
    }
    char* p;
    int port;
    EXPECT_EQ(RTERR_INVPARAM, rtxSocketParseURL(nullptr, &p, &p, &port));
}

TEST(rtxSocket, NoSocketFailsWithoutCall) {
    RtxSocket s;
    EXPECT_EQ(0, rtxSocketsInit());
    EXPECT_EQ(0, rtxSocketsInit());
    EXPECT_EQ(RTERR_INVSOCKET, rtxSocketBind(-1, 0, 0));
    EXPECT_EQ(RTERR_INVSOCKET, rtxSocketListen(-1, 1));
    EXPECT_EQ(RTERR_INVSOCKET, rtxSocketAccept(-1, &s, nullptr, nullptr));
    EXPECT_EQ(RTERR_INVSOCKET, rtxSocketConnect(-1, "127.0.0.1", 80));
    EXPECT_EQ(RTERR_INVPARAM, rtxSocketAccept(0, nullptr, nullptr, nullptr));
}

/* Host look-ups are confined to the hosts file for this process, so the
 * not-found path is taken without a query leaving the machine. */
TEST(rtxSocket, GetHost) {
    ASSERT_EQ(0, __nss_configure_lookup("hosts", "files"));
    uint8_t addr[4] = {};
    EXPECT_EQ(RTERR_HOSTNOTFOU, rtxSocketGetHost("no-such-host.invalid", addr));
    EXPECT_EQ(RTERR_HOSTNOTFOU, rtxSocketGetHost(nullptr, addr));
    ASSERT_EQ(0, rtxSocketGetHost("127.0.0.1", addr));
    EXPECT_EQ(0, memcmp("\x7F\x00\x00\x01", addr, 4));
    EXPECT_EQ(RTERR_HOSTNOTFOU, rtxSocketConnect(0, "no-such-host.invalid", 80));
}

/* A listening socket on 127.0.0.1 with a port chosen by the system. */
struct Listener {
    RtxSocket sock = -1;
    int port = 0;
    Listener() {
        if (rtxSocketCreate(&sock) != 0)
            return;
        rtxSocketBind(sock, 0x7F000001u, 0);
        rtxSocketListen(sock, 1);
        struct sockaddr_in sa;
        socklen_t len = sizeof(sa);
        getsockname(sock, (struct sockaddr*)&sa, &len);
        port = ntohs(sa.sin_port);
    }
    ~Listener() {
        if (sock >= 0)
            close(sock);
    }
};

/* Time limits and no delay on an accepted socket. */
static void expectAcceptedOptions(RtxSocket sock) {
    struct timeval tv;
    socklen_t len = sizeof(tv);
    ASSERT_EQ(0, getsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, &len));
    EXPECT_EQ(RTXSOCKET_IO_TIMEOUT_SEC, tv.tv_sec);
    len = sizeof(tv);
    ASSERT_EQ(0, getsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, &len));
    EXPECT_EQ(RTXSOCKET_IO_TIMEOUT_SEC, tv.tv_sec);
    int noDelay = 0;
    len = sizeof(noDelay);
    ASSERT_EQ(0, getsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, &len));
    EXPECT_NE(0, noDelay);
}

/* Every socket accepted from a listener gets the options: with
 * rtxSocketListen before each accept (the later ones take some of them
 * over from the listener), with one listen for several accepts, and from
 * a listener set up without rtxSocketListen. */
TEST(rtxSocket, EveryAcceptedSocketHasTimeLimitsAndNoDelay) {
    auto acceptOne = [](RtxSocket listener, int port) {
        RtxSocket client;
        ASSERT_EQ(0, rtxSocketCreate(&client));
        ASSERT_EQ(0, rtxSocketConnect(client, "127.0.0.1", port));
        RtxSocket server = -1;
        ASSERT_EQ(0, rtxSocketAccept(listener, &server, nullptr, nullptr));
        expectAcceptedOptions(server);
        EXPECT_EQ(0, rtxSocketClose(server));
        EXPECT_EQ(0, rtxSocketClose(client));
    };
    for (int listenEachTime = 1; listenEachTime >= 0; listenEachTime--) {
        Listener l;
        ASSERT_GE(l.sock, 0);
        for (int i = 0; i < 3; i++) {
            if (i > 0 && listenEachTime) {
                ASSERT_EQ(0, rtxSocketListen(l.sock, 4));
            }
            acceptOne(l.sock, l.port);
        }
    }
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7F000001u);
    ASSERT_EQ(0, bind(sock, (struct sockaddr*)&sa, sizeof(sa)));
    ASSERT_EQ(0, listen(sock, 1));
    socklen_t len = sizeof(sa);
    ASSERT_EQ(0, getsockname(sock, (struct sockaddr*)&sa, &len));
    acceptOne(sock, ntohs(sa.sin_port));
    close(sock);
}

/* The receive time limit that rtxSocketListen puts on the listener also
 * bounds the wait in accept: a blocking accept waits on past it for the
 * connection, a non-blocking one still fails at once. (The listener's limit
 * is shortened here to keep the test short.) */
TEST(rtxSocket, AcceptWaitsPastTheListenersReceiveLimit) {
    Listener l;
    ASSERT_GE(l.sock, 0);
    struct timeval shortLimit = {0, 100 * 1000};
    ASSERT_EQ(0, setsockopt(l.sock, SOL_SOCKET, SO_RCVTIMEO, &shortLimit, sizeof(shortLimit)));
    RtxSocket client;
    ASSERT_EQ(0, rtxSocketCreate(&client));
    std::thread connector([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        EXPECT_EQ(0, rtxSocketConnect(client, "127.0.0.1", l.port));
    });
    RtxSocket server = -1;
    EXPECT_EQ(0, rtxSocketAccept(l.sock, &server, nullptr, nullptr));
    connector.join();
    EXPECT_EQ(0, rtxSocketClose(server));
    EXPECT_EQ(0, rtxSocketClose(client));

    ASSERT_EQ(0, rtxSocketListen(l.sock, 1));
    ASSERT_EQ(0, fcntl(l.sock, F_SETFL, fcntl(l.sock, F_GETFL) | O_NONBLOCK));
    EXPECT_EQ(RTERR_INVSOCKET, rtxSocketAccept(l.sock, &server, nullptr, nullptr));
    EXPECT_EQ(RTX_INVALID_SOCKET, server);
}

TEST(rtxSocket, LoopbackAcceptSendRecv) {
    Listener l;
    ASSERT_GE(l.sock, 0);
    ASSERT_NE(0, l.port);

    RtxSocket client;
    ASSERT_EQ(0, rtxSocketCreate(&client));
    std::thread connector([&] { EXPECT_EQ(0, rtxSocketConnect(client, "127.0.0.1", l.port)); });
    RtxSocket server = -1;
    uint32_t peerAddr = 0;
    int peerPort = 0;
    ASSERT_EQ(0, rtxSocketAccept(l.sock, &server, &peerAddr, &peerPort));
    connector.join();
    EXPECT_EQ(0x7F000001u, peerAddr);
    EXPECT_NE(0, peerPort);

    expectAcceptedOptions(server);

    std::string big(1 << 20, 'z'); /* more than one send can take at once */
    std::thread sender([&] {
        EXPECT_EQ(0, rtxSocketSend(client, (const uint8_t*)big.data(), (uint32_t)big.size()));
        shutdown(client, SHUT_WR);
    });
    std::string got;
    uint8_t buf[65536];
    int n;
    while ((n = rtxSocketRecv(server, buf, sizeof(buf))) > 0)
        got.append((const char*)buf, n);
    sender.join();
    EXPECT_EQ(0, n); /* the peer closed: 0, not an error */
    EXPECT_EQ(big.size(), got.size());

    EXPECT_EQ(0, rtxSocketClose(server));
    EXPECT_EQ(0, rtxSocketClose(client));
}

TEST(rtxSocket, SendToClosedPeerFailsWithoutSignal) {
    SocketPair sp;
    close(sp.far);
    sp.far = -1;
    const uint8_t data[] = "reply";
    /* Without MSG_NOSIGNAL this would end the test process with SIGPIPE. */
    EXPECT_EQ(RTERR_INVSOCKET, rtxSocketSend(sp.near, data, 5));
    close(sp.near);
}

TEST(rtxSocket, CloseLetsPeerReadReplyDespiteUnreadInput) {
    Listener l;
    ASSERT_GE(l.sock, 0);
    RtxSocket client;
    ASSERT_EQ(0, rtxSocketCreate(&client));
    ASSERT_EQ(0, rtxSocketConnect(client, "127.0.0.1", l.port)); /* through the backlog */
    RtxSocket server = -1;
    ASSERT_EQ(0, rtxSocketAccept(l.sock, &server, nullptr, nullptr));

    /* The client sent more than the server reads. The reply still arrives
     * whole and the connection ends cleanly (on Linux loopback a reset does
     * not destroy data already queued, so this checks the drain's outcome,
     * not the loss it prevents on other peers). */
    std::string unread(100000, 'u');
    ASSERT_EQ(0, rtxSocketSend(client, (const uint8_t*)unread.data(), (uint32_t)unread.size()));
    ASSERT_EQ(0, rtxSocketSend(server, (const uint8_t*)"reply", 5));
    ASSERT_EQ(0, rtxSocketClose(server));

    std::string got;
    uint8_t buf[16];
    int n;
    while ((n = rtxSocketRecv(client, buf, sizeof(buf))) > 0)
        got.append((const char*)buf, n);
    EXPECT_EQ(0, n);
    EXPECT_EQ("reply", got);
    close(client);
}

/* A context with a socket stream over the near end of a socket pair. */
struct SocketStreamFixture : ::testing::Test {
    SocketPair sp;
    TestContext ctx; /* freed first: closing the near end ends the far thread */
    void attach(uint16_t flags = RTXSTRM_INPUT | RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED) {
        ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, flags));
    }
};

TEST_F(SocketStreamFixture, BlockingReadWaitsForAllBytes) {
    attach();
    sp.feed("0123456789");
    uint8_t buf[10];
    EXPECT_EQ(10, rtxStreamBlockingRead(&ctx, buf, 10));
    EXPECT_EQ(0, memcmp(buf, "0123456789", 10));
}

TEST_F(SocketStreamFixture, BlockingReadFromEarlyClosingPeer) {
    attach();
    sp.feed("0123");
    uint8_t buf[10];
    EXPECT_EQ(RTERR_READERR, rtxStreamBlockingRead(&ctx, buf, 10));
    EXPECT_EQ(RTERR_READERR, lastErrorStatus(&ctx));
}

TEST_F(SocketStreamFixture, SkipConsumesExactly) {
    attach();
    sp.feed(std::string(300, 's') + "after");
    EXPECT_EQ(0, rtxStreamSkip(&ctx, 300));
    uint8_t buf[5];
    EXPECT_EQ(5, rtxStreamBlockingRead(&ctx, buf, 5));
    EXPECT_EQ(0, memcmp(buf, "after", 5));
}

/* What a peek received ahead is handed out first by every read, blocking
 * read and skip; only then is more received. */
TEST_F(SocketStreamFixture, PeekedBytesAreReadFirst) {
    attach(RTXSTRM_INPUT);
    ASSERT_EQ(16, send(sp.far, "0123456789abcdef", 16, 0));
    const uint8_t* lent = nullptr;
    ASSERT_EQ(16, rtxStreamPeek(&ctx, &lent));
    EXPECT_EQ(0, memcmp(lent, "0123456789abcdef", 16));
    ASSERT_EQ(4, send(sp.far, "ghij", 4, 0));

    EXPECT_EQ(0, rtxStreamSkip(&ctx, 2));
    uint8_t buf[32];
    EXPECT_EQ(3, rtxStreamRead(&ctx, buf, 3));
    EXPECT_EQ(0, memcmp(buf, "234", 3));
    EXPECT_EQ(15, rtxStreamBlockingRead(&ctx, buf, 15)); /* 11 held, 4 received */
    EXPECT_EQ(0, memcmp(buf, "56789abcdefghij", 15));

    ASSERT_EQ(1, send(sp.far, "k", 1, 0));
    shutdown(sp.far, SHUT_WR);
    ASSERT_EQ(1, rtxStreamPeek(&ctx, &lent));
    EXPECT_EQ('k', lent[0]);
    EXPECT_EQ(1, rtxStreamRead(&ctx, buf, sizeof(buf)));
    EXPECT_EQ(0, rtxStreamPeek(&ctx, &lent)); /* the peer has closed */
    uint32_t count = 0;
    EXPECT_EQ(0, rtxStreamGetIOBytes(&ctx, &count));
    EXPECT_EQ(21u, count);
    EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctx));
}

TEST_F(SocketStreamFixture, CannotMark) {
    attach();
    EXPECT_EQ(RTERR_NOTSUPP, rtxStreamMark(&ctx, 10));
}

TEST_F(SocketStreamFixture, ReadOnlyStreamHasNoWrite) {
    attach(RTXSTRM_INPUT);
    EXPECT_EQ(RTERR_NOTINIT, rtxStreamWrite(&ctx, (const uint8_t*)"x", 1));
}

TEST_F(SocketStreamFixture, CloseClosesOwnedSocketOnly) {
    attach();
    sp.drain();
    EXPECT_EQ(0, rtxStreamSocketSetOwnership(&ctx, FALSE));
    EXPECT_EQ(0, rtxStreamClose(&ctx));
    EXPECT_TRUE(isOpen(sp.near));
    EXPECT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, RTXSTRM_OUTPUT));
    EXPECT_EQ(0, rtxStreamWrite(&ctx, (const uint8_t*)"bye", 3));
    EXPECT_EQ(0, rtxStreamClose(&ctx));
    EXPECT_FALSE(isOpen(sp.near));
    EXPECT_EQ("bye", sp.finish());
}

TEST_F(SocketStreamFixture, AttachFailures) {
    EXPECT_EQ(RTERR_INVSOCKET, rtxStreamSocketAttach(&ctx, -1, RTXSTRM_INPUT));
    EXPECT_EQ(nullptr, (&ctx)->pStream->extra);
    EXPECT_EQ(RTERR_STRMINUSE, rtxStreamSocketCreateWriter(&ctx, "127.0.0.1", 1));
    close(sp.near);
}

/* A peer that trickles one byte every 100 ms passes every per-call limit;
 * the exchange limit still ends the read, and later writes fail too. */
TEST_F(SocketStreamFixture, ExchangeTimeLimitEndsATrickle) {
    attach();
    std::thread trickle([fd = sp.far] {
        for (int i = 0; i < 50; i++) {
            if (send(fd, "x", 1, MSG_NOSIGNAL) != 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    ASSERT_EQ(0, rtxStreamSocketSetTimeLimit(&ctx, 1));
    uint8_t buf[100];
    EXPECT_EQ(RTERR_INVSOCKET, rtxStreamBlockingRead(&ctx, buf, sizeof(buf)));
    EXPECT_EQ(RTERR_INVSOCKET, rtxStreamWrite(&ctx, (const uint8_t*)"late", 4));
    shutdown(sp.near, SHUT_RDWR);
    trickle.join();
}

/* The exchange limit is a deadline: a peer that does just enough to pass
 * every per-call wait (a byte per period to a reader, a small read per
 * period from a writer) cannot keep an operation of the stream waiting
 * past it. Each wait here is at most the time left, so the operation
 * fails with -32 at the deadline; a wait of a whole period that began
 * before it would end a period later. Each peer gives up after a few
 * periods (bounded), where an operation without the deadline would end. */
TEST(rtxStreamSocket, ExchangeDeadlineBoundsEveryWait) {
    using Clock = std::chrono::steady_clock;
    constexpr int kLimitSec = 1;
    constexpr int kPeriodMs = 2500;
    constexpr int kPeriods = 4;
    enum Peer { TRICKLES, READS_SLOWLY };
    struct Case {
        const char* id;
        Peer peer;
        std::function<int(RtxContext*)> op;
    };
    const Case cases[] = {
        {"blocking read", TRICKLES,
         [](RtxContext* pctxt) {
             uint8_t buf[100];
             return rtxStreamBlockingRead(pctxt, buf, sizeof(buf));
         }},
        {"skip", TRICKLES, [](RtxContext* pctxt) { return rtxStreamSkip(pctxt, 100); }},
        {"read of what is lent", TRICKLES,
         [](RtxContext* pctxt) {
             for (int i = 0; i < 100; i++) {
                 const uint8_t* lent = nullptr;
                 int n = rtxStreamPeek(pctxt, &lent);
                 if (n <= 0)
                     return n;
                 rtxStreamSkip(pctxt, (uint32_t)n);
             }
             return 0;
         }},
        {"write", READS_SLOWLY,
         [](RtxContext* pctxt) {
             std::string big(8 << 20, 'w');
             return rtxStreamWrite(pctxt, (const uint8_t*)big.data(), (uint32_t)big.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SocketPair sp;
        TestContext ctx;
        ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, RTXSTRM_INPUT | RTXSTRM_OUTPUT));
        std::atomic<bool> stop{false};
        std::thread peer([&] {
            char buf[1024];
            for (int i = 0; i < kPeriods && !stop; i++) {
                bool alive = (c.peer == TRICKLES) ? send(sp.far, "x", 1, MSG_NOSIGNAL) == 1
                                                  : recv(sp.far, buf, sizeof(buf), 0) > 0;
                if (!alive)
                    break;
                for (int ms = 0; ms < kPeriodMs && !stop; ms += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            shutdown(sp.far, SHUT_RDWR); /* without the deadline the operation ends here */
        });
        auto start = Clock::now();
        ASSERT_EQ(0, rtxStreamSocketSetTimeLimit(&ctx, kLimitSec));
        int stat = c.op(&ctx);
        long long millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        stop = true;
        peer.join();
        EXPECT_EQ(RTERR_INVSOCKET, stat);
        EXPECT_GE(millis, kLimitSec * 1000 - 50);
        EXPECT_LT(millis, kLimitSec * 1000 + kPeriodMs / 2) << "the deadline was overrun";
        rtxStreamClose(&ctx);
    }
}

TEST(rtxStreamSocket, TimeLimitNeedsASocketStream) {
    TestContext ctx;
    EXPECT_EQ(RTERR_INVPARAM, rtxStreamSocketSetTimeLimit(&ctx, 1));
}

TEST(rtxStreamSocket, CreateWriterClosesSocketWhenAttachFails) {
    RtxSocket listener;
    int port = 0;
    ASSERT_NO_FATAL_FAILURE(listenOnLoopback(&listener, &port));

    RtxContext ctxt;
    rtxInitContext(&ctxt);
    /* The descriptor the writer's socket will get: the lowest free one. */
    int next = dup(0);
    ASSERT_GE(next, 0);
    close(next);
    {
        NoMemory noMemory; /* the connect succeeds, the stream record cannot be had */
        EXPECT_EQ(RTERR_NOMEM, rtxStreamSocketCreateWriter(&ctxt, "127.0.0.1", port));
    }
    EXPECT_FALSE(isOpen(next));
    rtxFreeContext(&ctxt);
    close(listener);
}

TEST(rtxStreamSocket, FailedSocketCloseIsAnErrorOfItsOwn) {
    SocketPair sp;
    TestContext ctx;
    ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, RTXSTRM_INPUT));
    rtxErrSetNewData(&ctx, RTERR_INVPARAM, "older", 1);
    close(sp.near); /* behind the stream's back: its close fails */
    EXPECT_EQ(RTERR_INVSOCKET, rtxStreamSocketClose(&ctx));
    EXPECT_EQ(2u, rtxErrGetErrorCnt(&ctx));
    EXPECT_EQ(RTERR_INVPARAM, rtxErrGetFirstError(&ctx));
    EXPECT_EQ(1, ((const RtxErrInfo*)(&ctx)->errInfoList.head->data)->stackCount);
    EXPECT_EQ(RTERR_INVSOCKET, rtxErrGetLastError(&ctx));
}

TEST_F(SocketStreamFixture, DescriptorZeroIsASocket) {
    /* Move the near end to descriptor 0 for the duration of the test. */
    int savedStdin = dup(0);
    ASSERT_GE(savedStdin, 0);
    ASSERT_EQ(0, dup2(sp.near, 0));
    close(sp.near);
    sp.near = 0;
    attach();
    sp.feed("hi");
    uint8_t buf[2];
    EXPECT_EQ(2, rtxStreamBlockingRead(&ctx, buf, 2));
    EXPECT_EQ(0, rtxStreamClose(&ctx));
    dup2(savedStdin, 0);
    close(savedStdin);
}

TEST(rtxFreeContext, FlushesCollectedOutputBeforeFreeingTheBuffer) {
    SocketPair sp;
    sp.drain();
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    /* A buffered socket stream: rtxWriteBytes puts a direct-buffer stream
     * in front of it, which collects the bytes in the context buffer. */
    ASSERT_EQ(0, rtxStreamSocketAttach(&ctxt, sp.near, RTXSTRM_OUTPUT));
    /* Large enough to be a system allocation of its own, so that a use
     * after free shows in the sanitizer build. */
    ASSERT_EQ(0, rtxInitContextBuffer(&ctxt, nullptr, 1u << 20));
    ASSERT_EQ(0, rtxWriteBytes(&ctxt, (const uint8_t*)"collected", 9));
    ASSERT_EQ(RTXSTRM_KIND_DIRECTBUF, ctxt.pStream->kind);
    rtxFreeContext(&ctxt);
    EXPECT_EQ("collected", sp.finish());
}

TEST(rtxSocket, ReceiveTimeLimitIsAReadFailure) {
    SocketPair sp;
    struct timeval limit = {0, 50000};
    ASSERT_EQ(0, setsockopt(sp.near, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit)));
    TestContext ctx;
    ASSERT_EQ(0, rtxStreamSocketAttach(&ctx, sp.near, RTXSTRM_INPUT));
    uint8_t byte;
    /* The peer stays silent: the wait ends as a socket error. */
    EXPECT_EQ(RTERR_INVSOCKET, rtxStreamBlockingRead(&ctx, &byte, 1));
}

TEST(rtxSocket, CloseDoesNotWaitForEndlessInput) {
    SocketPair sp;
    sp.feed(std::string(8 << 20, 'e')); /* far more than the drain takes */
    uint8_t first;
    ASSERT_EQ(1, rtxSocketRecv(sp.near, &first, 1));
    EXPECT_EQ(0, rtxSocketClose(sp.near)); /* returns; the feeder then fails */
}
