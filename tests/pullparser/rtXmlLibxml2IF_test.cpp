/* Tests of the SAX front end: events from memory and from a stream read in
 * chunks, documents split in one stream, parse errors, skip levels, and
 * that nothing external (entity, DTD, network) is ever loaded. */
#include "rtXmlLibxml2IF.h"

#include "pullTestUtil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

/* Event log: S(qname|local|attrs) C(text) E(qname|local); adjacent
 * character events are merged. */
struct EventLog {
    std::string text;
    std::string chars;
    // text holds the finished log, while chars gathers character data until the next start or end
    // tag flushes it.
    void flush() {
        // Only pending characters become an entry, so back-to-back tags such as "<z/>" add no
        // empty "C()" between S and E, and text split over several callbacks comes out as one
        // C(...).
        if (!chars.empty())
            text += "C(" + chars + ")";
        chars.clear();
    }
};

// Flushing first puts any text before this tag into the log ahead of it. attrs is a null-ended
// array of name/value pairs; for example, {"xmlns:p","urn:p","a","1",null} adds " xmlns:p=urn:p
// a=1".
int onStart(void* user, const char* local, const char* qname, const char* const* attrs) {
    EventLog* log = (EventLog*)user;
    log->flush();
    log->text += std::string("S(") + qname + "|" + local;
    for (int i = 0; attrs != nullptr && attrs[i] != nullptr; i += 2)
        log->text += std::string(" ") + attrs[i] + "=" + attrs[i + 1];
    log->text += ")";
    return 0;
}

// Flushes first so the element's last text is logged before its E entry.
int onEnd(void* user, const char* local, const char* qname) {
    EventLog* log = (EventLog*)user;
    log->flush();
    log->text += std::string("E(") + qname + "|" + local + ")";
    return 0;
}

// The character data is taken by length with no terminator, so exactly len bytes are appended.
int onChars(void* user, const char* chars, int len) {
    ((EventLog*)user)->chars.append(chars, (size_t)len);
    return 0;
}

// Each test gets a new context and one reader whose three callbacks write into log.
class SaxTest : public ::testing::Test {
  protected:
    RtxContext ctxt;
    RtxContext* pctxt = &ctxt;
    EventLog log;
    RtSaxCReader* reader = nullptr;

    void SetUp() override {
        ASSERT_EQ(0, rtXmlInitContext(pctxt));
        reader = rtSaxCCreateXmlReader(pctxt, &log, onStart, onEnd, onChars);
        ASSERT_NE(nullptr, reader);
    }
    void TearDown() override {
        // The reader was created on this context, so it is released before the context is freed.
        rtSaxCReleaseReader(reader);
        rtxFreeContext(pctxt);
    }
    // The context reads doc's own bytes with no copy, so doc must outlive the parse. Setting
    // byteIndex to 0 makes a reused context start at the first byte.
    void useBuffer(const std::string& doc) {
        pctxt->buffer.data = (uint8_t*)doc.data();
        pctxt->buffer.size = (uint32_t)doc.size();
        pctxt->buffer.byteIndex = 0;
    }
    // Flushes pending characters and then clears the log, so each check sees only the events since
    // the last call.
    std::string events() {
        log.flush();
        std::string out = log.text;
        log.text.clear();
        return out;
    }
};

// The namespace declaration is reported as a plain attribute, the processing instruction gives no
// event, &amp; is resolved, the CDATA content comes as characters, and <z/> gives both S and E.
const std::string kDoc = "<?xml version=\"1.0\"?>\n"
                         "<p:r xmlns:p=\"urn:p\" a=\"1\"><?pi inside?><x>a &amp; b</x>"
                         "<y><![CDATA[<c>]]></y><z/></p:r>";
const std::string kEvents = "S(p:r|r xmlns:p=urn:p a=1)S(x|x)C(a & b)E(x|x)S(y|y)C(<c>)E(y|y)"
                            "S(z|z)E(z|z)E(p:r|r)";

TEST_F(SaxTest, ParsesMemoryBuffer) {
    useBuffer(kDoc);
    EXPECT_EQ(0, rtSaxCParse(reader));
    EXPECT_EQ(kEvents, events());
    EXPECT_EQ(0u, rtxErrGetErrorCnt(pctxt));
    /* CDATA seen, then reset by the following start and end elements. */
    EXPECT_EQ(0, rtXmlGetCtxtAppInfo(pctxt)->saxCharsSeen);
    // The depth is back at 0 because every start tag had its end tag.
    EXPECT_EQ(0, rtXmlGetCtxtAppInfo(pctxt)->saxDepth);
}

TEST_F(SaxTest, ParsesStreamInChunks) {
    // Read limits of 1 and 7 bytes split tags and the CDATA section across reads, and events must
    // not depend on where those splits fall.
    for (uint32_t maxRead : {0u, 1u, 7u}) {
        SCOPED_TRACE(maxRead);
        ASSERT_EQ(0, attachText(pctxt, kDoc, maxRead));
        EXPECT_EQ(0, rtSaxCParse(reader));
        EXPECT_EQ(kEvents, events());
        EXPECT_EQ(0, rtSaxCParse(reader)); /* end of stream: nothing more */
        EXPECT_EQ("", events());
        // The stream is released so that the next read size attaches a new one.
        rtxStreamRelease(pctxt);
    }
}

TEST_F(SaxTest, SplitsStreamIntoDocumentsAfterTheRoot) {
    /* The processing instructions inside and after the first root do not
     * split it; the second declaration begins the next document. */
    const std::string two = "<?xml version=\"1.0\"?><a><?pi x?>1</a><?after y?>\n"
                            "<?xml version=\"1.0\"?><b>2</b>";
    for (uint32_t maxRead : {0u, 1u, 5u}) {
        SCOPED_TRACE(maxRead);
        // Each parse stops at the end of one document, so the first call gives a and the second
        // gives b.
        ASSERT_EQ(0, attachText(pctxt, two, maxRead));
        EXPECT_EQ(0, rtSaxCParse(reader));
        EXPECT_EQ("S(a|a)C(1)E(a|a)", events());
        EXPECT_EQ(0, rtSaxCParse(reader));
        EXPECT_EQ("S(b|b)C(2)E(b|b)", events());
        rtxStreamRelease(pctxt);
    }
    /* A byte-order mark before the next declaration goes with it. */
    const std::string bom = "<a/>\xEF\xBB\xBF<?xml version=\"1.0\"?><b/>";
    for (uint32_t maxRead : {0u, 1u}) {
        SCOPED_TRACE(maxRead);
        ASSERT_EQ(0, attachText(pctxt, bom, maxRead));
        EXPECT_EQ(0, rtSaxCParse(reader));
        EXPECT_EQ("S(a|a)E(a|a)", events());
        EXPECT_EQ(0, rtSaxCParse(reader));
        EXPECT_EQ("S(b|b)E(b|b)", events());
        rtxStreamRelease(pctxt);
    }
}

TEST_F(SaxTest, DocumentAcrossChunkBoundary) {
    /* The "<" of the end tag is the last byte of the first 2048-byte read. */
    std::string doc = "<r>";
    // "<r>" is 3 bytes, so 2044 x's follow and the '<' of "</r>" lands at index 2047.
    doc += std::string(2047 - doc.size(), 'x');
    doc += "</r>";
    ASSERT_EQ('<', doc[2047]);
    ASSERT_EQ(0, attachText(pctxt, doc, 0));
    EXPECT_EQ(0, rtSaxCParse(reader));
    EXPECT_EQ("S(r|r)C(" + std::string(2044, 'x') + ")E(r|r)", events());
}

TEST_F(SaxTest, LoneLessThanAtEndFailsWithoutLooping) {
    const std::string doc = "<r></r><"; /* must outlive the stream */
    ASSERT_EQ(0, attachText(pctxt, doc, 0));
    // The stray "<" after the root gives one parse error, and exactly one status is recorded.
    EXPECT_EQ(RTERR_XMLPARSE, rtSaxCParse(reader));
    EXPECT_EQ(std::vector<int>{RTERR_XMLPARSE}, errorStatuses(pctxt));
}

TEST_F(SaxTest, ParseErrorCarriesMessageAndPosition) {
    std::string doc = "<r>\n<a></b></r>";
    useBuffer(doc);
    EXPECT_EQ(RTERR_XMLPARSE, rtSaxCParse(reader));
    std::vector<std::string> parms = lastErrorParms(pctxt);
    ASSERT_EQ(1u, parms.size());
    // The single parameter gives the position and ends in a newline, in at most 127 characters.
    EXPECT_NE(std::string::npos, parms[0].find(", line = 2, column = "));
    EXPECT_EQ('\n', parms[0].back());
    EXPECT_LE(parms[0].size(), 127u);
    /* A new parse clears the error list. */
    std::string good = "<r/>";
    useBuffer(good);
    EXPECT_EQ(0, rtSaxCParse(reader));
    EXPECT_EQ(0u, rtxErrGetErrorCnt(pctxt));
}

TEST_F(SaxTest, SkipLevels) {
    const std::string doc = "<r><a><b>1</b></a><c>2</c></r>";
    useBuffer(doc);
    // With level 2, the expected events drop a together with its child b. The level is 0
    // afterwards, and the sibling c at the same depth comes through.
    rtXmlGetCtxtAppInfo(pctxt)->saxSkipLevel = 2;
    EXPECT_EQ(0, rtSaxCParse(reader));
    EXPECT_EQ("S(r|r)S(c|c)C(2)E(c|c)E(r|r)", events());
    EXPECT_EQ(0, rtXmlGetCtxtAppInfo(pctxt)->saxSkipLevel);

    rtXmlGetCtxtAppInfo(pctxt)->saxDepth = 0;
    // A level of -1 with depth 0 suppresses every event of the document.
    rtXmlGetCtxtAppInfo(pctxt)->saxSkipLevel = -1;
    EXPECT_EQ(0, rtSaxCParse(reader));
    EXPECT_EQ("", events());
}

TEST_F(SaxTest, NullReaderIsRefused) {
    EXPECT_EQ(RTERR_NOTINIT, rtSaxCParse(nullptr));
    EXPECT_EQ(RTERR_NOTINIT, rtSaxCReleaseReader(nullptr));
}

/* A loopback listener that tells whether anyone connected to it. */
struct Listener {
    // fd stays open even if bind or listen fails. port then stays 0, and the test asserts against
    // that.
    int fd = -1;
    int port = 0;
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Binding to port 0 lets the system pick a free port, which getsockname then reads back.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, (sockaddr*)&addr, sizeof(addr)) != 0 || listen(fd, 4) != 0)
            return;
        socklen_t len = sizeof(addr);
        getsockname(fd, (sockaddr*)&addr, &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() {
        close(fd);
    }
    bool contacted() const {
        // A zero timeout makes the check immediate. A queued connection makes a listening socket
        // readable, so any ready count above 0 means a connection was made.
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
};

TEST_F(SaxTest, LoadsNothingExternal) {
    Listener listener;
    ASSERT_NE(0, listener.port);
    std::string dir = ::testing::TempDir();
    std::string entFile = dir + "/sax_ext_entity.txt";
    std::string dtdFile = dir + "/sax_ext.dtd";
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // parsing. "LOADED" appears in the events only if a file is read.
    std::ofstream(entFile) << "LOADED";
    std::ofstream(dtdFile) << "<!ENTITY y \"LOADED\">";
    std::string net = "http://127.0.0.1:" + std::to_string(listener.port) + "/r.dtd";
    // The loader in place before the parses is saved so the test can check that nothing replaced
    // it.
    xmlExternalEntityLoader before = xmlGetExternalEntityLoader();

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"network DTD", "<!DOCTYPE r SYSTEM \"" + net + "\"><r>t&y;</r>"},
        {"file DTD", "<!DOCTYPE r SYSTEM \"file://" + dtdFile + "\"><r>t&y;</r>"},
        {"external entity",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + entFile + "\">]><r>t&x;</r>"},
        {"parameter entity",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtdFile + "\"> %p;]><r>t&y;</r>"},
        {"network entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + net + "\">]><r>t&x;</r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        for (uint32_t maxRead : {0u, 1u}) {
            SCOPED_TRACE(maxRead);
            // With maxRead 0 the document comes from the memory buffer instead, so each case
            // covers both input paths.
            if (maxRead == 0) {
                useBuffer(c.second);
            } else {
                ASSERT_EQ(0, attachText(pctxt, c.second, maxRead));
            }
            // The status is ignored because an unresolved reference may or may not fail the parse.
            // Only the events are checked.
            rtSaxCParse(reader);
            std::string ev = events();
            EXPECT_EQ(std::string::npos, ev.find("LOADED")) << ev;
            /* An unresolved parameter entity ends the parse early. */
            if (std::string(c.first) != "parameter entity") {
                // The text before the reference must still arrive, which shows the parse went on
                // past the DOCTYPE.
                EXPECT_NE(std::string::npos, ev.find("S(r|r)C(t")) << ev;
            }
            rtxStreamRelease(pctxt);
        }
    }
    // Checked once after all cases, so no DTD or entity fetch in any case may have connected.
    EXPECT_FALSE(listener.contacted());
    /* Nothing process-wide is left changed. */
    EXPECT_EQ(before, xmlGetExternalEntityLoader());
    // The call returns the previous setting and then sets it to 0, so 0 shows that entity
    // substitution was not left on.
    EXPECT_EQ(0, xmlSubstituteEntitiesDefault(0));
    std::remove(entFile.c_str());
    std::remove(dtdFile.c_str());
}

} // namespace
