// The corpus round trip: every request of the corpus is decoded by its
// test's request decoder in a fresh request context through a memory
// stream, as the server does; the record is encoded again with the test's
// response encoder into a server context's encode buffer, and the reply's
// echo element must equal the request's by schema type. Decoder and encoder
// are the server's own, from its test table. A request may instead be refused (the decode fails)
// when data/refused.txt lists it with its reason; an unlisted refusal, or a listed request that is
// echoed, fails. Prints the counts.
#include "decCorpusUtil.h"
#include "decEchoUtil.h"
#include "decTestUtil.h"

#include <cstdio>

namespace {

struct Counts {
    int files = 0;
    int equal = 0;
    int refused = 0;
    int different = 0;
    int mixedTextDropped = 0;
};

TEST(CorpusRoundTrip, ServerTableFollowsTheModelsTestTable) {
    const auto& tests = examplesSchema().model->tests;
    ASSERT_EQ(tests.size(), static_cast<size_t>(ECHO_TEST_COUNT));
    for (size_t i = 0; i < tests.size(); i++) {
        EXPECT_EQ(tests[i].name, testlist[i]);
    }
}

TEST(CorpusRoundTrip, EveryRequestIsEchoedEqualOrRefusedWithItsReason) {
    ASSERT_GT(corpusFiles().size(), 400u);
    const auto& refused = refusedRequests();
    std::map<std::string, bool> listedSeen;
    for (const auto& kv : refused) {
        listedSeen[kv.first] = false;
    }
    Counts n;
    echocmp::Comparator cmp(examplesSchema());
    for (const CorpusFile& f : corpusFiles()) {
        SCOPED_TRACE(f.folder + "/" + f.name);
        n.files++;
        int row = testRow(f.test);
        ASSERT_GE(row, 0) << "no test " << f.test;
        auto listed = refused.find(f.name);
        if (listed != refused.end()) {
            listedSeen[f.name] = true;
        }

        EchoOutcome e = echoInProcess(row, f.text);
        if (e.decodeStat != 0) {
            n.refused++;
            EXPECT_NE(listed, refused.end())
                << "refused with status " << e.decodeStat << " but not listed:\n"
                << e.listing;
            continue;
        }
        EXPECT_EQ(listed, refused.end())
            << "listed as refused (" << listed->second << ") but decoded";
        EXPECT_EQ(0, e.encodeStat) << "encode failed:\n" << e.listing;
        const std::string& reply = e.reply;

        std::string d = echocmp::judgeEcho(cmp, f.test, f.text, reply);
        if (d.empty()) {
            n.equal++;
        } else {
            n.different++;
            ADD_FAILURE() << "the reply differs: " << d << "\nreply:\n" << reply;
        }
    }
    for (const auto& [name, seen] : listedSeen) {
        EXPECT_TRUE(seen) << "refused.txt lists " << name << ", which is not in the corpus";
    }
    n.mixedTextDropped = cmp.mixedTextDropped();
    std::printf("corpus round trip, decoded and encoded again: %d files, %d echoed equal, "
                "%d refused, %d different; mixed-content text passed over in %d\n",
                n.files, n.equal, n.refused, n.different, n.mixedTextDropped);
}

} // namespace
