// Memory soak of the built server over loopback: a bounded run of requests
// mixing every corpus message with refused ones (unknown test, malformed
// XML, a value out of range), clients that close before their request is
// whole and clients that send theirs slowly. Every good request must be answered, every refused one
// must get no reply, and the server's resident memory at the end must be within 1 MB of its level
// after the first 1,000 requests.
//
// The number of requests comes from ECHO_SOAK_REQUESTS (default 5,000, at
// least 2,000); a long run (100,000) is made outside CI with the same test.
#include "serverTestUtil.h"

#include "../gendec/decCorpusUtil.h"

#include <cstdlib>

namespace {

using namespace servertest;

constexpr long kDefaultRequests = 5000;
constexpr long kBaselineRequests = 1000;
constexpr long kAllowedGrowthKiB = 1024;

long soakRequests() {
    const char* text = getenv("ECHO_SOAK_REQUESTS");
    long n = (text != nullptr) ? strtol(text, nullptr, 10) : kDefaultRequests;
    return n < 2 * kBaselineRequests ? 2 * kBaselineRequests : n;
}

/* Sends the first part of a request and drops the connection with a reset
 * (no lingering close on the client side). */
void closeEarly(int port, const std::string& request, size_t keep) {
    int fd = connectLoopback(port);
    if (fd < 0)
        return;
    sendAll(fd, request.substr(0, keep));
    struct linger hard = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    close(fd);
}

/* One request of the mix. */
struct SoakRequest {
    std::string bytes;
    bool answered; /* a 200 reply is due; else no reply at all */
};

std::vector<SoakRequest> refusedKinds() {
    const std::string intElem =
        "<ex:echoIntElement xmlns:ex=\"http://www.w3.org/2002/ws/databinding/examples/6/09/\">"
        "<ex:intElement>%s</ex:intElement></ex:echoIntElement>";
    auto intBody = [&](const std::string& value) {
        std::string body = intElem;
        body.replace(body.find("%s"), 2, value);
        return envelope(body);
    };
    return {
        {postRequest(intBody("42"), soapActionOf("NoSuchTest")), false},
        {postRequest(intBody("42").substr(0, 200) + "<broken", soapActionOf("IntElement")), false},
        {postRequest(intBody("99999999999"), soapActionOf("IntElement")), false},
    };
}

TEST(ServerSoak, MemoryStaysFlatAndEveryGoodRequestIsAnswered) {
    const long total = soakRequests();
    const std::vector<CorpusFile>& messages = corpusFiles();
    ASSERT_GT(messages.size(), 400u);
    const std::map<std::string, std::string>& refused = refusedRequests();
    std::vector<SoakRequest> corpus;
    for (const CorpusFile& m : messages)
        corpus.push_back({postRequest(m.text, soapActionOf(m.test)), refused.count(m.name) == 0});
    const std::vector<SoakRequest> refusals = refusedKinds();

    ServerProcess server;
    ASSERT_TRUE(server.running());
    long rssAtBaseline = -1;
    long rssAt10k = -1;
    long answered = 0, unanswered = 0, wrong = 0, early = 0, slowly = 0;
    size_t nextCorpus = 0;
    for (long i = 0; i < total && server.alive(); i++) {
        if (i == kBaselineRequests)
            rssAtBaseline = server.residentKiB();
        if (i == 10000)
            rssAt10k = server.residentKiB();
        /* Of every ten: eight corpus messages (one in a hundred requests
         * sent slowly), one of the refused kinds in turn, one client that
         * closes early. */
        int slot = (int)(i % 10);
        if (slot == 9) {
            const SoakRequest& r = corpus[(size_t)i % corpus.size()];
            closeEarly(server.port(), r.bytes, 1 + (size_t)i % (r.bytes.size() - 1));
            early++;
            continue;
        }
        const SoakRequest& r = (slot == 8) ? refusals[(size_t)(i / 10) % refusals.size()]
                                           : corpus[nextCorpus++ % corpus.size()];
        bool slow = i % 100 == 0;
        slowly += slow ? 1 : 0;
        /* A slow client sends 64-byte pieces, 0.5 ms apart. */
        HttpReply reply =
            slow ? exchange(server.port(), r.bytes, 64, 500) : exchange(server.port(), r.bytes);
        if (r.answered && reply.statusLine == "HTTP/1.1 200 OK") {
            answered++;
        } else if (!r.answered && reply.connected && reply.closed && reply.empty()) {
            unanswered++;
        } else if (wrong++ < 5) {
            ADD_FAILURE() << "request " << i << ": expected "
                          << (r.answered ? "a 200 reply" : "no reply") << ", got '"
                          << reply.statusLine << "' (" << reply.raw.size() << " bytes)";
        }
    }
    long rssAtEnd = server.residentKiB();
    printf("[ soak ] %ld requests: %ld answered, %ld refused, %ld closed early, %ld sent "
           "slowly, %ld wrong\n",
           total, answered, unanswered, early, slowly, wrong);
    printf("[ soak ] resident memory: %ld KiB at %ld", rssAtBaseline, kBaselineRequests);
    if (rssAt10k >= 0)
        printf(", %ld KiB at 10000", rssAt10k);
    printf(", %ld KiB at %ld\n", rssAtEnd, total);
    EXPECT_TRUE(server.alive());
    EXPECT_EQ(0, wrong);
    ASSERT_GT(rssAtBaseline, 0);
#if defined(__SANITIZE_ADDRESS__)
    /* The sanitizer's server keeps freed memory in quarantine and shadow
     * pages: its resident size says nothing here (LeakSanitizer watches
     * its leaks instead). */
    printf("[ soak ] sanitizer build: resident memory not compared\n");
#else
    EXPECT_LE(rssAtEnd - rssAtBaseline, kAllowedGrowthKiB);
#endif
}

} // namespace
