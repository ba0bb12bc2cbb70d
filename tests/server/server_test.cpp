// Black-box tests of the built server binary over real loopback sockets:
// the command line, requests the server refuses, hostile requests and a
// slow client. Each refused or hostile request is followed by a good one
// that must still be answered.
#include "serverTestUtil.h"

namespace {

using namespace servertest;

const std::string kExNs = "http://www.w3.org/2002/ws/databinding/examples/6/09/";

/* A good request: IntElement with +42, which comes back as 42. */
std::string goodRequest() {
    return postRequest(envelope(echoElement("IntElement", "<ex:intElement>+42</ex:intElement>")),
                       soapActionOf("IntElement"));
}

/* True when the reply is the echo of goodRequest(). */
bool isGoodReply(const HttpReply& r) {
    return r.statusLine == "HTTP/1.1 200 OK" &&
           r.body.find(":intElement>42</") != std::string::npos;
}

/* The server's exit status as the shell sees a negative status. */
int exitCodeOf(int status) {
    return status & 0xFF;
}

// ---------------------------------------------------------------- command line

TEST(ServerCommandLine, UnknownArgumentPrintsUsageAndEndsWithZero) {
    const std::string usage = "usage: server [-v] [-url <url>] [-notrace]\n"
                              "   -v    verbose mode: print trace info\n"
                              "   -url  bind URL http://host:port\n"
                              "   -trace  do not display trace info\n";
    const std::vector<std::vector<std::string>> cases = {
        {"-x"}, {"-notrace"}, {"--help"}, {"-v", "-trace", "extra"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        RunResult r = runProgram(SERVER_BINARY, args);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(usage, r.out);
    }
}

TEST(ServerCommandLine, BadBindUrlFailsAtHostConversion) {
    struct Case {
        const char* id;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"url is the last argument", {"-url"}},
        {"host is a name", {"-url", "http://localhost:9123"}},
        {"port above 65535", {"-url", "http://127.0.0.1:70000"}},
        {"port 0", {"-url", "http://127.0.0.1:0"}},
        {"port not a number", {"-url", "http://127.0.0.1:http"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RunResult r = runProgram(SERVER_BINARY, c.args);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(exitCodeOf(-20), r.status);
        EXPECT_NE(std::string::npos, r.out.find("ERROR: Status -20")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("Module: server, Line ")) << r.out;
    }
}

TEST(ServerCommandLine, PortInUseFailsStartUp) {
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(holder, (struct sockaddr*)&sa, sizeof(sa)));
    ASSERT_EQ(0, listen(holder, 1));
    socklen_t len = sizeof(sa);
    getsockname(holder, (struct sockaddr*)&sa, &len);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(sa.sin_port));

    RunResult r = runProgram(SERVER_BINARY, {"-url", url});
    close(holder);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(exitCodeOf(-32), r.status);
    EXPECT_NE(std::string::npos, r.out.find("Module: server, Line ")) << r.out;
}

TEST(ServerCommandLine, TraceReachesAPipeAtOnce) {
    ServerProcess server({"-trace"});
    ASSERT_TRUE(server.running());
    // The progress line of the next wait must arrive while the server waits
    // (a block-buffered output would hold it back).
    EXPECT_TRUE(server.waitForOutput("Server: Wait for connection...\n"));
    HttpReply r = exchange(server.port(), goodRequest());
    EXPECT_TRUE(isGoodReply(r)) << r.raw;
    EXPECT_TRUE(server.waitForOutput("testname: echoIntElement\n"));
    EXPECT_TRUE(server.waitForOutput("Server: Decoding of Request message was successful\n"));
    EXPECT_TRUE(server.waitForOutput("Server: Encoding of Response message was successful\n"));
    EXPECT_TRUE(server.waitForOutput("Server: HTTP response sent\nServer: sent message:\n"));
}

TEST(ServerCommandLine, AnsweredRequestsPrintNothingWithoutTrace) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    for (int i = 0; i < 3; i++) {
        HttpReply r = exchange(server.port(), goodRequest());
        EXPECT_TRUE(isGoodReply(r)) << r.raw;
    }
    // Only the start-up probe (a connection without a request) may have
    // printed its failed read.
    std::string out = server.output();
    EXPECT_EQ(std::string::npos, out.find("Unknown test")) << out;
    EXPECT_EQ(std::string::npos, out.find("Server:")) << out;
}

// ------------------------------------------------------------------ refusals

TEST(ServerRefusals, RefusedRequestGetsNoReplyAndTheNextIsServed) {
    struct Case {
        const char* id;
        std::string request;
        const char* printed; /* text the server prints for it, or null */
    };
    const std::string intBody =
        envelope(echoElement("IntElement", "<ex:intElement>7</ex:intElement>"));
    const Case cases[] = {
        {"unknown test", postRequest(intBody, soapActionOf("NoSuchTest")),
         "Unknown test - echoNoSuchTest.\n"},
        {"no SOAPAction", postRequest(intBody, ""), "Unknown test - (null).\n"},
        {"SOAPAction without #", postRequest(intBody, "\"echoIntElement\""),
         "Unknown test - (null).\n"},
        {"name of four characters", postRequest(intBody, "\"urn:x#echo\""),
         "Unknown test - echo.\n"},
        {"malformed XML",
         postRequest(envelope(echoElement("IntElement", "<ex:intElement>7</ex:int>")),
                     soapActionOf("IntElement")),
         nullptr},
        {"Header with a child",
         postRequest(envelope(echoElement("IntElement", "<ex:intElement>7</ex:intElement>"),
                              "<soap:Header><h/></soap:Header>"),
                     soapActionOf("IntElement")),
         nullptr},
        {"empty Body", postRequest(envelope(""), soapActionOf("IntElement")), nullptr},
        {"Body-less envelope",
         postRequest("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                     "</soap:Envelope>",
                     soapActionOf("IntElement")),
         nullptr},
        {"value beyond the member's width",
         postRequest(
             envelope(echoElement("IntElement", "<ex:intElement>2147483648</ex:intElement>")),
             soapActionOf("IntElement")),
         nullptr},
        {"empty HTTP body", postRequest("", soapActionOf("IntElement")),
         "Server: rtxStreamMemoryAttach failed\n"},
        {"malformed Content-Length",
         "POST / HTTP/1.1\r\nSOAPAction: " + soapActionOf("IntElement") +
             "\r\nContent-Length: 12x\r\n\r\n",
         "HTTP error"},
    };
    ServerProcess server;
    ASSERT_TRUE(server.running());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HttpReply refused = exchange(server.port(), c.request);
        EXPECT_TRUE(refused.connected);
        EXPECT_TRUE(refused.closed);
        EXPECT_TRUE(refused.empty()) << refused.raw;
        if (c.printed != nullptr) {
            EXPECT_TRUE(server.waitForOutput(c.printed)) << server.output();
        }
        HttpReply good = exchange(server.port(), goodRequest());
        EXPECT_TRUE(isGoodReply(good)) << good.raw;
    }
}

TEST(ServerRefusals, FailedDecodeIsListedOnlyWithTrace) {
    const std::string bad =
        postRequest(envelope(echoElement("IntElement", "<ex:intElement>x</ex:intElement>")),
                    soapActionOf("IntElement"));
    {
        ServerProcess server;
        ASSERT_TRUE(server.running());
        EXPECT_TRUE(exchange(server.port(), bad).empty());
        EXPECT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
        EXPECT_EQ(std::string::npos, server.output().find("decoding failed")) << server.output();
    }
    ServerProcess server({"-trace"});
    ASSERT_TRUE(server.running());
    EXPECT_TRUE(exchange(server.port(), bad).empty());
    EXPECT_TRUE(server.waitForOutput("Server: decoding failed\nERROR: Status "));
    EXPECT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
}

TEST(ServerRefusals, DeclarationOfTheInternalSubsetIsListedWithItsReason) {
    std::string body = envelope(echoElement("IntElement", "<ex:intElement>7</ex:intElement>"));
    body.insert(body.find('\n') + 1, "<!DOCTYPE soap:Envelope [ <!ATTLIST a b CDATA 'c'> ]>\n");
    ServerProcess server({"-trace"});
    ASSERT_TRUE(server.running());
    EXPECT_TRUE(exchange(server.port(), postRequest(body, soapActionOf("IntElement"))).empty());
    EXPECT_TRUE(server.waitForOutput("Server: decoding failed\nERROR: Status -26\n"
                                     "Error condition returned from XML parser:\n"
                                     "the markup declaration <!ATTLIST in the internal subset of "
                                     "the document type declaration: the reader applies no "
                                     "declaration, so it takes none\n"))
        << server.output();
    EXPECT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
}

TEST(ServerRefusals, ListingShowsOnlyTheCurrentRequestsErrors) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    const std::string badLength = "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n";
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(exchange(server.port(), badLength).empty());
    EXPECT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
    auto countErrors = [&server] {
        std::string out = server.output();
        size_t n = 0;
        for (size_t pos = 0; (pos = out.find("ERROR: Status -38", pos)) != std::string::npos; pos++)
            n++;
        return n;
    };
    for (int i = 0; i < 200 && countErrors() < 3; i++)
        usleep(10000);
    usleep(100000);
    // One error per failed request: no listing repeats an earlier one.
    EXPECT_EQ(3u, countErrors()) << server.output();
}

TEST(ServerRefusals, FailedEncodeLeavesNoElementPathToTheNextListing) {
    // The echo element carries a declaration whose URI the encoder refuses
    // to write: the encode fails inside Envelope.Body. The next request's
    // HTTP error must be listed without that element path.
    const std::string failsEncode = postRequest(
        envelope("<ex:echoIntElement xmlns:ex=\"" + kExNs +
                 "\" xmlns:p=\"urn:a\\b\"><ex:intElement>7</ex:intElement></ex:echoIntElement>"),
        soapActionOf("IntElement"));
    ServerProcess server({"-trace"});
    ASSERT_TRUE(server.running());
    EXPECT_TRUE(exchange(server.port(), failsEncode).empty());
    ASSERT_TRUE(server.waitForOutput("Server: encoding failed\n")) << server.output();
    EXPECT_TRUE(exchange(server.port(), "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n").empty());
    EXPECT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
    ASSERT_TRUE(server.waitForOutput("ERROR: Status -38\n")) << server.output();
    std::string out = server.output();
    std::string listing = out.substr(out.find("ERROR: Status -38\n"));
    listing = listing.substr(0, listing.find("Stack trace:"));
    EXPECT_EQ(std::string::npos, listing.find("Element name:")) << listing;
}

/* The reply carries the request's SOAPAction value back in its header
 * block, so a value holding a control character other than TAB is refused
 * wherever the character stands; the next request is answered. CR ends
 * the stored line, and what the header parser passes over before a value
 * is not carried back. Headers that the reply does not carry back are not
 * examined. */
TEST(ServerRefusals, ControlCharacterInAReflectedHeaderIsRefused) {
    const std::string body =
        envelope(echoElement("IntElement", "<ex:intElement>+42</ex:intElement>"));
    const std::string action = soapActionOf("IntElement");
    /* The characters follow the value's closing quote, which ends the test name. */
    struct Case {
        std::string id;
        std::string headers;   /* header lines besides Host and Content-Length */
        std::string reflected; /* the reply's SOAPAction; empty: refused */
    };
    std::vector<Case> cases = {
        {"ESC and VT, as a hostile client sent them",
         "SOAPAction: " + action + "\x1b[31m\vX-Injected: 1\r\n", ""},
        {"NUL", "SOAPAction: " + action + std::string(1, '\0') + "X\r\n", ""},
        {"DEL", "SOAPAction: " + action + "\x7f\r\n", ""},
        {"TAB is a blank", "SOAPAction: " + action + "\t;x\r\n", action + "\t;x"},
        {"CR ends the line", "SOAPAction: " + action + "\rX-Injected: 1\r\n", action},
        {"passed over before the value", "SOAPAction:\x1b\x01 " + action + "\r\n", action},
        {"octets of UTF-8", "SOAPAction: " + action + "\xc3\xa9\r\n", action + "\xc3\xa9"},
        {"in a header not carried back", "X-Note: a\x1b[31mb\r\nSOAPAction: " + action + "\r\n",
         action},
    };
    for (int c : {0x01, 0x07, 0x08, 0x0C, 0x1F})
        cases.push_back({"control " + std::to_string(c),
                         "SOAPAction: " + action + std::string(1, (char)c) + "\r\n", ""});

    ServerProcess server;
    ASSERT_TRUE(server.running());
    const std::string refusal = "HTTP error: control character in the SOAPAction value\n";
    size_t refusals = 0;
    auto listed = [&server, &refusal] {
        std::string out = server.output();
        size_t n = 0;
        for (size_t pos = 0; (pos = out.find(refusal, pos)) != std::string::npos; pos++)
            n++;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string request = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.headers +
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                    body;
        HttpReply r = exchange(server.port(), request);
        EXPECT_TRUE(r.closed);
        if (c.reflected.empty()) {
            EXPECT_TRUE(r.empty()) << r.raw;
            refusals++;
            for (int i = 0; i < 2000 && listed() < refusals; i++)
                usleep(10000);
            EXPECT_EQ(refusals, listed()) << server.output();
        } else {
            EXPECT_TRUE(isGoodReply(r)) << r.raw;
            EXPECT_EQ(c.reflected, r.header("SOAPAction"));
        }
        /* Whatever was sent, the reply's head holds no control character
         * but TAB and its line ends. */
        const std::string head = r.raw.substr(0, r.raw.find("\r\n\r\n"));
        for (char ch : head)
            EXPECT_FALSE(((unsigned char)ch < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') ||
                         ch == 0x7f)
                << (int)ch;
        EXPECT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
    }
}

TEST(ServerRefusals, RecordOfAnEarlierRequestNeverReachesAReply) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    // A first client's optional attribute must not show up in the reply to
    // a second client that sends none.
    const std::string withAttr =
        postRequest(envelope(echoElement("IntAttribute", "<ex:intAttribute int=\"1234567\"/>")),
                    soapActionOf("IntAttribute"));
    const std::string without = postRequest(
        envelope(echoElement("IntAttribute", "<ex:intAttribute/>")), soapActionOf("IntAttribute"));
    HttpReply first = exchange(server.port(), withAttr);
    ASSERT_NE(std::string::npos, first.body.find("1234567")) << first.raw;
    HttpReply second = exchange(server.port(), without);
    ASSERT_EQ("HTTP/1.1 200 OK", second.statusLine) << second.raw;
    EXPECT_EQ(std::string::npos, second.body.find("1234567")) << second.body;
}

// ------------------------------------------------------------ hostile input

/* ASan keeps freed memory in quarantine; a small one keeps the resident
 * size of a sanitizer build meaningful. Its allocator also hands free
 * pages back to the system now and then, so that a reading after one
 * request could fall below what the request used and the next reading
 * seem to grow: it keeps them here, as the plain build's heap does. */
std::vector<std::string> boundedAsanEnv() {
    const char* base = getenv("ASAN_OPTIONS");
    return {std::string("ASAN_OPTIONS=") + (base != nullptr ? std::string(base) + ":" : "") +
            "quarantine_size_mb=8:allocator_release_to_os_interval_ms=-1"};
}

std::string repeat(const std::string& piece, size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; i++)
        out += piece;
    return out;
}

struct HostileCase {
    const char* id;
    std::string request;
};

std::vector<HostileCase> hostileCases() {
    std::vector<HostileCase> cases;
    const std::string action = soapActionOf("IntElement");
    {
        std::string attrs;
        for (int i = 0; i < 400000; i++)
            attrs += " a" + std::to_string(i) + "=\"1\"";
        cases.push_back(
            {"start tag with 400,000 attributes",
             postRequest(envelope("<ex:echoIntElement xmlns:ex=\"" + kExNs + "\"" + attrs +
                                  "><ex:intElement>1</ex:intElement>" + "</ex:echoIntElement>"),
                         action)});
    }
    cases.push_back({"4 MB of spaces in IntElement",
                     postRequest(envelope(echoElement("IntElement", "<ex:intElement>" +
                                                                        std::string(4 << 20, ' ') +
                                                                        "42</ex:intElement>")),
                                 action)});
    cases.push_back(
        {"4 MB comment",
         postRequest(envelope(echoElement("IntElement", "<!--" + std::string(4 << 20, 'c') +
                                                            "--><ex:intElement>1</ex:intElement>")),
                     action)});
    cases.push_back(
        {"1,000,000 nested elements in the Header",
         postRequest(envelope(echoElement("IntElement", "<ex:intElement>1</ex:intElement>"),
                              "<soap:Header>" + repeat("<a>", 1000000) + repeat("</a>", 1000000) +
                                  "</soap:Header>"),
                     action)});
    {
        std::string decls;
        for (int i = 0; i < 100000; i++)
            decls += " xmlns:p" + std::to_string(i) + "=\"urn:p" + std::to_string(i) + "\"";
        cases.push_back(
            {"100,000 namespace declarations",
             postRequest(envelope("<ex:echoIntElement xmlns:ex=\"" + kExNs + "\"" + decls +
                                  "><ex:intElement>1</ex:intElement>" + "</ex:echoIntElement>"),
                         action)});
    }
    for (const char* ref : {"&#0;", "&#xD800;", "&#4294967361;"}) {
        cases.push_back({ref, postRequest(envelope(echoElement("StringElement",
                                                               std::string("<ex:stringElement>a") +
                                                                   ref + "b</ex:stringElement>")),
                                          soapActionOf("StringElement"))});
    }
    {
        std::string tokens;
        for (int i = 0; tokens.size() < (2u << 20); i++)
            tokens += "t" + std::to_string(i) + " ";
        cases.push_back(
            {"2 MB of NMTOKENS",
             postRequest(envelope(echoElement("NMTOKENSElement", "<ex:NMTOKENSElement>" + tokens +
                                                                     "</ex:NMTOKENSElement>")),
                         soapActionOf("NMTOKENSElement"))});
    }
    return cases;
}

TEST(ServerHostile, EachFinishesWithMemoryBoundedAndTheNextIsServed) {
    ServerProcess server({}, boundedAsanEnv());
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
    const long baseKiB = server.residentKiB();
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.id);
        // Twice: the second run must not need more memory than the first.
        long afterFirst = 0;
        for (int round = 0; round < 2; round++) {
            auto start = Clock::now();
            HttpReply r = exchange(server.port(), c.request);
            long long millis = millisSince(start);
            EXPECT_TRUE(r.closed);
            EXPECT_TRUE(r.empty() || r.statusLine == "HTTP/1.1 200 OK") << r.statusLine;
            HttpReply good = exchange(server.port(), goodRequest());
            EXPECT_TRUE(isGoodReply(good)) << good.raw;
            long kib = server.residentKiB();
            printf("[ hostile ] %-40s %s in %lld ms, resident %ld KiB\n", c.id,
                   r.empty() ? "refused" : "echoed", millis, kib);
            if (round == 0)
                afterFirst = kib;
            else
                EXPECT_LT(kib, afterFirst + 8 * 1024);
            // The 16 MiB body limit and the request's own structures bound
            // what one request can hold.
            EXPECT_LT(kib, baseKiB + 160 * 1024);
        }
    }
}

TEST(ServerHostile, ClientClosingBeforeTheReplyDoesNotStopTheServer) {
    ServerProcess server;
    ASSERT_TRUE(server.running());
    std::string big;
    for (int i = 0; big.size() < (1u << 20); i++)
        big += "t" + std::to_string(i) + " ";
    const std::string request =
        postRequest(envelope(echoElement("NMTOKENSElement",
                                         "<ex:NMTOKENSElement>" + big + "</ex:NMTOKENSElement>")),
                    soapActionOf("NMTOKENSElement"));
    for (int i = 0; i < 3; i++) {
        int fd = connectLoopback(server.port());
        ASSERT_GE(fd, 0);
        sendAll(fd, request);
        // Close with a reset, before any of the reply is read.
        struct linger abortive = {1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
        close(fd);
    }
    HttpReply good = exchange(server.port(), goodRequest());
    EXPECT_TRUE(isGoodReply(good)) << good.raw;
    EXPECT_TRUE(server.alive());
}

TEST(ServerHostile, SilentClientDoesNotStopTheNextOnceItsLimitPasses) {
    ServerProcess server({}, {"ECHO_SERVER_TIME_LIMIT_SEC=1"});
    ASSERT_TRUE(server.running());
    const std::string request = goodRequest();
    // Headers and half the body, then silence.
    int silent = connectLoopback(server.port());
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(sendAll(silent, request.substr(0, request.size() - 40)));
    // A second client waits in the backlog and is served once the silent
    // one has been dropped.
    auto start = Clock::now();
    HttpReply good = exchange(server.port(), goodRequest());
    printf("[ slow client ] next client served after %lld ms\n", millisSince(start));
    EXPECT_TRUE(isGoodReply(good)) << good.raw;
    bool closed = false;
    std::string got = readUntilClose(silent, &closed);
    close(silent);
    EXPECT_TRUE(closed);
    EXPECT_EQ("", got);
}

/* The exchange limit is a deadline: a client that sends one byte per
 * period, always within the per-receive limit, holds the server's only
 * slot for the limit and no longer (a receive that waited a whole period
 * past it would free the slot up to a period later). The next client is
 * answered. The head is cut from lent input, the body read by length: both
 * ways of receiving are bounded. */
TEST(ServerHostile, TricklingClientIsDroppedAtTheExchangeDeadline) {
    constexpr int kLimitSec = 2;
    constexpr int kPeriodMs = 1800;
    const std::string request = goodRequest();
    const size_t bodyAt = request.find("\r\n\r\n") + 4;
    struct Case {
        const char* id;
        size_t sentAtOnce; /* bytes sent at once before the trickle */
    };
    const Case cases[] = {{"head trickled", 0}, {"body trickled", bodyAt}};
    ServerProcess server({}, {"ECHO_SERVER_TIME_LIMIT_SEC=" + std::to_string(kLimitSec)});
    ASSERT_TRUE(server.running());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int fd = connectLoopback(server.port());
        ASSERT_GE(fd, 0);
        auto start = Clock::now();
        ASSERT_TRUE(sendAll(fd, request.substr(0, c.sentAtOnce)));
        bool closed = false;
        std::string got;
        for (size_t at = c.sentAtOnce; at < request.size() && !closed; at++) {
            if (millisSince(start) > kSafetyMillis || !sendAll(fd, request.substr(at, 1)))
                break;
            struct pollfd pfd = {fd, POLLIN, 0};
            if (poll(&pfd, 1, kPeriodMs) > 0) {
                char buf[4096];
                ssize_t len = read(fd, buf, sizeof(buf));
                if (len > 0)
                    got.append(buf, (size_t)len);
                closed = (len <= 0);
            }
        }
        long long millis = millisSince(start);
        close(fd);
        printf("[ trickle ] %s: dropped after %lld ms\n", c.id, millis);
        EXPECT_TRUE(closed);
        EXPECT_EQ("", got);
        EXPECT_LT(millis, kLimitSec * 1000 + kPeriodMs / 2) << "the deadline was overrun";
        EXPECT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
    }
}

TEST(ServerHostile, MemoryStaysFlatOverManyRequests) {
    ServerProcess server({}, boundedAsanEnv());
    ASSERT_TRUE(server.running());
    // A 64 KiB string (body and reply both larger than the first encode
    // buffer) and a record whose encoder adds namespace declarations.
    const std::string bigString = postRequest(
        envelope(echoElement("StringElement", "<ex:stringElement>" + std::string(64 << 10, 's') +
                                                  "</ex:stringElement>")),
        soapActionOf("StringElement"));
    // The examples namespace declared on the Body only: the document
    // encoder adds its default declaration to the record and the encoder of
    // clientName a prefix declaration for its qualified attribute.
    const std::string clientName =
        postRequest("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                    "<soap:Body xmlns=\"" +
                        kExNs + "\" xmlns:p=\"" + kExNs +
                        "\">"
                        "<echoAttributeReference><clientName p:phoneNumber=\"555\">"
                        "<firstName>A</firstName><lastName>B</lastName></clientName>"
                        "</echoAttributeReference></soap:Body></soap:Envelope>",
                    soapActionOf("AttributeReference"));
    auto run = [&](int count) {
        for (int i = 0; i < count; i++) {
            HttpReply a = exchange(server.port(), bigString);
            ASSERT_EQ("HTTP/1.1 200 OK", a.statusLine);
            HttpReply b = exchange(server.port(), clientName);
            ASSERT_EQ("HTTP/1.1 200 OK", b.statusLine) << b.raw;
            ASSERT_TRUE(isGoodReply(exchange(server.port(), goodRequest())));
        }
    };
    run(20);
    long warm = server.residentKiB();
    run(200);
    long after = server.residentKiB();
    printf("[ flat ] resident %ld KiB after warm-up, %ld KiB after 600 more requests\n", warm,
           after);
    // Keeping each body and encode buffer would add more than 25 MiB.
    EXPECT_LT(after, warm + 6 * 1024);
}

} // namespace
