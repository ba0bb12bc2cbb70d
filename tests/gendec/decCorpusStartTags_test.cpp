// Every start tag of every echoed corpus request, the Envelope, the Body,
// the echo element, the elements of its records and copied content alike,
// given attributes that make two of one expanded name: the same qualified
// name twice, or two prefixes bound to one namespace name before one local
// name. libxml2 refuses each such request, and so does the server, with
// -203 at that tag. Two attributes of one local name in two namespaces
// are no such pair: libxml2 takes the request, and the server echoes it
// with its meaning or refuses it for another reason.
#include "decCorpusUtil.h"
#include "decEchoUtil.h"

#include <cstdio>

namespace {

struct Insertion {
    const char* id;
    const char* attrs;
    bool wellFormed;
};

const Insertion kInsertions[] = {
    {"one qualified name twice", " d=\"1\" d=\"2\"", false},
    {"two prefixes of one namespace",
     " xmlns:d1=\"urn:dup\" xmlns:d2=\"urn:d&#117;p\" d1:a=\"1\" d2:a=\"2\"", false},
    {"one local name in two namespaces",
     " xmlns:d1=\"urn:one\" xmlns:d2=\"urn:two\" d1:a=\"1\" d2:a=\"2\"", true},
};

TEST(CorpusStartTags, RepeatedAttributesAreRefusedInEveryStartTag) {
    echocmp::Comparator cmp(examplesSchema());
    const auto& refused = refusedRequests();
    int tags = 0, echoed = 0;
    for (const CorpusFile& f : corpusFiles()) {
        if (refused.count(f.name) != 0) {
            continue; /* refused as it stands: the insertion shows nothing */
        }
        const int row = testRow(f.test);
        for (size_t at : startTagNameEnds(f.text)) {
            tags++;
            for (const Insertion& ins : kInsertions) {
                SCOPED_TRACE(f.name + " at " + std::to_string(at) + ": " + ins.id);
                std::string request = f.text;
                request.insert(at, ins.attrs);
                std::string why;
                EXPECT_EQ(ins.wellFormed, echocmp::parseRequest(request, &why) != nullptr) << why;
                EchoOutcome e = echoInProcess(row, request);
                if (!ins.wellFormed) {
                    EXPECT_EQ(XML_E_DUPLATTR, e.decodeStat) << e.listing;
                } else if (e.decodeStat != 0) {
                    EXPECT_NE(XML_E_DUPLATTR, e.decodeStat) << e.listing;
                } else {
                    echoed++;
                    EXPECT_EQ("", echocmp::judgeEcho(cmp, f.test, request, e.reply));
                }
            }
        }
    }
    EXPECT_GT(tags, 1500);
    std::printf("start tags: %d; with one local name in two namespaces, %d echoed\n", tags, echoed);
}

} // namespace
