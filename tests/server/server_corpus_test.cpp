// Black-box test of the built server with every request message of the
// corpus: each one is sent over a loopback socket with its SOAPAction
// (some with a chunked body) and must come back as a well-framed HTTP reply
// whose echo element equals the request's by schema type, or get no reply
// and be listed with the reason in data/refused.txt, which is the decoder
// tests' list: the server refuses a corpus message exactly when its decoder
// does. A few messages also go through curl, a client written elsewhere.
#include "serverTestUtil.h"

#include "../gendec/decCorpusUtil.h"

namespace {

using namespace servertest;

/* The corpus file's path. */
std::string corpusPath(const CorpusFile& f) {
    return std::string(RT_CORPUS_DIR) + "/soap11/" + f.folder + "/" + f.name;
}

/* Checks one reply against its request. Returns "" when the reply is
 * well framed and its echo equals the request's, else what is wrong. */
std::string checkReply(echocmp::Comparator& cmp, const CorpusFile& m, const HttpReply& r) {
    if (r.statusLine != "HTTP/1.1 200 OK")
        return "status line '" + r.statusLine + "'";
    if (r.header("Content-Type") != "text/xml; charset=utf-8")
        return "Content-Type '" + r.header("Content-Type") + "'";
    if (r.header("Content-Length") != std::to_string(r.body.size()))
        return "Content-Length " + r.header("Content-Length") + " for a body of " +
               std::to_string(r.body.size()) + " bytes";
    return echocmp::judgeEcho(cmp, m.test, m.text, r.body);
}

TEST(ServerCorpus, EveryMessageIsEchoedEqualOrRefusedAsListed) {
    const std::vector<CorpusFile>& messages = corpusFiles();
    ASSERT_GT(messages.size(), 400u);
    const std::map<std::string, std::string>& listed = refusedRequests();
    echocmp::Comparator cmp(examplesSchema());
    ServerProcess server;
    ASSERT_TRUE(server.running());

    int equal = 0;
    int refused = 0;
    int other = 0;
    for (size_t i = 0; i < messages.size(); i++) {
        const CorpusFile& m = messages[i];
        SCOPED_TRACE(m.name);
        ASSERT_FALSE(m.test.empty()) << "no SOAPAction in the file's comment";
        // Every fourth message goes chunked, in chunks of varying size.
        bool chunked = i % 4 == 3;
        HttpReply r = exchange(server.port(),
                               postRequest(m.text, soapActionOf(m.test), chunked, 1 + i % 500));
        auto entry = listed.find(m.name);
        if (r.empty()) {
            if (entry != listed.end()) {
                refused++;
            } else {
                other++;
                ADD_FAILURE() << "no reply, and not listed in refused.txt";
            }
            continue;
        }
        std::string diff = checkReply(cmp, m, r);
        if (!diff.empty()) {
            other++;
            ADD_FAILURE() << diff;
        } else if (entry != listed.end()) {
            other++;
            ADD_FAILURE() << "echoed equal, but listed as refused (" << entry->second << ")";
        } else {
            equal++;
        }
    }
    printf("[ corpus ] %zu messages: %d echoed equal, %d refused as listed, %d other\n",
           messages.size(), equal, refused, other);
    for (const auto& [file, reason] : listed)
        printf("[ corpus ] refused: %s: %s\n", file.c_str(), reason.c_str());
    EXPECT_EQ(0, other);
    EXPECT_TRUE(server.alive());
}

/* The path of curl, or "" when it is not installed. */
std::string curlPath() {
    for (const char* p : {"/usr/bin/curl", "/usr/local/bin/curl", "/bin/curl"}) {
        if (access(p, X_OK) == 0)
            return p;
    }
    return "";
}

TEST(ServerCorpus, CurlGetsTheEcho) {
    const std::string curl = curlPath();
    if (curl.empty())
        GTEST_SKIP() << "curl is not installed (scripts/deps.sh installs it)";
    echocmp::Comparator cmp(examplesSchema());
    ServerProcess server;
    ASSERT_TRUE(server.running());
    const char* const files[] = {
        "IntElement/echoIntElement-IntElement03-soap11.xml",
        "StringElement/echoStringElement-StringElement02-soap11.xml",
        "ComplexTypeSequence/echoComplexTypeSequence-ComplexTypeSequence01-soap11.xml",
        "AttributeReference/echoAttributeReference-AttributeReference01-soap11.xml",
    };
    const std::vector<CorpusFile>& all = corpusFiles();
    for (const char* file : files) {
        SCOPED_TRACE(file);
        auto m = std::find_if(all.begin(), all.end(),
                              [&](const CorpusFile& c) { return c.folder + "/" + c.name == file; });
        ASSERT_NE(all.end(), m);
        const std::string path = corpusPath(*m);
        RunResult r =
            runProgram(curl, {"-s", "-S", "-i", "--max-time", "20", "-H",
                              "Content-Type: text/xml; charset=utf-8", "-H",
                              "SOAPAction: " + soapActionOf(m->test), "--data-binary", "@" + path,
                              "http://127.0.0.1:" + std::to_string(server.port()) + "/"});
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(0, r.status) << r.out;
        EXPECT_EQ("", checkReply(cmp, *m, parseReply(r.out))) << r.out;
    }
}

} // namespace
