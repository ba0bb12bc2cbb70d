/* Hostile input: huge tags, runs, comments, nesting and declarations, bad
 * references and every truncation of a rich document. Each case must end
 * (event or failure) with the memory of the context heap bounded by a small
 * multiple of the input, through the buffer and through streams. */
#include "readerTestUtil.h"
#include "rtxMemory.h"

#include <cstdlib>

namespace {

/* A counting allocator behind the heap hooks: current and peak bytes. */
size_t g_current = 0;
size_t g_peak = 0;

void* countMalloc(size_t n) {
    size_t* p = (size_t*)malloc(n + 16);
    if (p == nullptr)
        return nullptr;
    p[0] = n;
    g_current += n;
    if (g_current > g_peak)
        g_peak = g_current;
    return (char*)p + 16;
}
void countFree(void* q) {
    if (q == nullptr)
        return;
    size_t* p = (size_t*)((char*)q - 16);
    g_current -= p[0];
    free(p);
}
void* countRealloc(void* q, size_t n) {
    if (q == nullptr)
        return countMalloc(n);
    size_t* p = (size_t*)((char*)q - 16);
    size_t old = p[0];
    size_t* np = (size_t*)realloc(p, n + 16);
    if (np == nullptr)
        return nullptr;
    np[0] = n;
    g_current = g_current - old + n;
    if (g_current > g_peak)
        g_peak = g_current;
    return (char*)np + 16;
}

class RtXmlPullHostile : public ::testing::Test {
  protected:
    void SetUp() override {
        rtxMemSetAllocFuncs(countMalloc, countRealloc, countFree);
        g_current = g_peak = 0;
    }
    void TearDown() override {
        rtxMemSetAllocFuncs(malloc, realloc, free);
    }
};

/* Steps to the end of the document or a failure; returns the last status.
 * Character data is taken as it comes. */
int readToEnd(RtXmlReader* r, long maxSteps = 20000000) {
    int ev = (int)r->mLastEvent.kind;
    r->mCharsNotExpected = FALSE;
    for (long i = 0; i < maxSteps && ev > 0 && ev != XMLRD_END_DOCUMENT; i++) {
        if (ev == XMLRD_START_ELEMENT) {
            RtXmlStrFrag name;
            int16_t idx;
            rtXmlRdGetTagName(r, &name, &idx);
        }
        ev = rtXmlRdNext(r);
    }
    if (ev == 0)
        ev = r->mLastError != 0 ? r->mLastError : -1;
    return ev;
}

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; i++)
        out += s;
    return out;
}

const Input kBig[] = {Input::Buffer, Input::Memory, Input::OneByte};

TEST_F(RtXmlPullHostile, HugeStartTag) {
    std::string doc = "<a";
    for (int i = 0; i < 400000; i++)
        doc += " a" + std::to_string(i) + "=\"\"";
    while (doc.size() < 4u << 20)
        doc += ' ';
    doc += "></a>";
    for (Input in : kBig) {
        SCOPED_TRACE(inputName(in));
        g_peak = g_current;
        size_t base = g_current;
        {
            ReaderRig rig(doc, in);
            ASSERT_EQ(400000, rtXmlRdGetAttributeCount(rig.r));
            RtXmlAttrName an;
            int16_t idx;
            ASSERT_EQ(0, rtXmlRdGetAttributeName(rig.r, &an, &idx, 399999));
            EXPECT_EQ("a399999", frag(an.qName));
            EXPECT_EQ(XMLRD_END_DOCUMENT, readToEnd(rig.r));
        }
        EXPECT_LT(g_peak - base, 8 * doc.size() + (1u << 20));
    }
}

TEST_F(RtXmlPullHostile, HugeRuns) {
    const std::string spaces(4u << 20, ' ');
    const std::string comment = "<a><!--" + std::string(4u << 20, 'c') + "--></a>";
    const std::string cdata = "<a><![CDATA[" + std::string(4u << 20, ']') + "]]></a>";
    const std::string pi = "<a><?p " + std::string(4u << 20, '?') + "?></a>";
    struct {
        const char* id;
        std::string doc;
        int ws;
    } cases[] = {
        {"spaces collapse", "<a>" + spaces + "</a>", 2},
        {"spaces preserve", "<a>" + spaces + "</a>", 0},
        {"spaces before root", "<?xml version=\"1.0\"?>" + spaces + "<a/>", 0},
        {"text brackets", "<a>" + std::string(4u << 20, ']') + "</a>", 0},
        {"comment", comment, 0},
        {"cdata brackets", cdata, 0},
        {"pi", pi, 0},
        {"text", "<a>" + repeat("x&amp;y\r\n", 500000) + "</a>", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (Input in : {Input::Memory, Input::OneByte, Input::Buffer}) {
            SCOPED_TRACE(inputName(in));
            size_t base = g_current;
            g_peak = g_current;
            ReaderRig rig(c.doc, in);
            rtXmlRdSetWhiteSpaceMode(rig.r, c.ws);
            EXPECT_EQ(XMLRD_END_DOCUMENT, readToEnd(rig.r));
            if (in != Input::Buffer) {
                EXPECT_LT(g_peak - base, 256u * 1024) << "runs must not be kept whole";
            }
        }
    }
}

TEST_F(RtXmlPullHostile, DeepNesting) {
    const size_t n = 1000000;
    std::string doc = repeat("<a>", n) + repeat("</a>", n);
    for (Input in : {Input::Buffer, Input::Memory}) {
        SCOPED_TRACE(inputName(in));
        size_t base = g_current;
        g_peak = g_current;
        {
            ReaderRig rig(doc, in);
            EXPECT_EQ(XMLRD_END_DOCUMENT, readToEnd(rig.r));
            EXPECT_EQ(0, rig.r->mLevel);
        }
        EXPECT_LT(g_peak - base, 8 * doc.size());
    }
}

TEST_F(RtXmlPullHostile, ManyNamespaceDeclarations) {
    const char* const table[] = {"u1", "u2"};
    const int n = 100000;
    std::string doc = "<p0:a";
    for (int i = 0; i < n; i++)
        doc += " xmlns:p" + std::to_string(i) + "=\"u" + std::to_string(i % 3) + "\"";
    for (int i = 0; i < n; i++)
        doc += " p" + std::to_string(i) + ":x" + std::to_string(i) + "=\"1\"";
    doc += ">" + repeat("<p1:b/>", 1000) + "</p0:a>";
    for (Input in : {Input::Buffer, Input::Memory}) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig(doc, in);
        rig.r->mppNsURIs = table;
        rig.r->mNsURICount = 2;
        RtXmlStrFrag name;
        int16_t idx;
        rtXmlRdGetTagName(rig.r, &name, &idx);
        EXPECT_EQ(-1, idx); /* p0 is bound to "u0", not in the table */
        int count = rtXmlRdGetAttributeCount(rig.r);
        ASSERT_EQ(2 * n, count);
        for (int i = 0; i < count; i++) {
            RtXmlAttrName an;
            ASSERT_EQ(0, rtXmlRdGetAttributeName(rig.r, &an, &idx, (uint32_t)i));
            if (i == n + 1) {
                EXPECT_EQ(1, idx);
            }
        }
        ASSERT_EQ(XMLRD_START_ELEMENT, rtXmlRdNextTag(rig.r));
        rtXmlRdGetTagName(rig.r, &name, &idx);
        EXPECT_EQ(1, idx);
        EXPECT_EQ(XMLRD_END_DOCUMENT, readToEnd(rig.r));
        EXPECT_EQ(0u, rig.r->mNamespaces.count);
    }
}

/* One start tag with very many attributes of one local name, each of its
 * own prefix and namespace (names that share a long beginning), and the
 * same with one more attribute whose prefix is bound to a namespace used
 * already: the duplicate check sorts them (not a comparison of every pair,
 * which would run for minutes) and refuses only the second. */
TEST_F(RtXmlPullHostile, ManyAttributesOfOneLocalName) {
    const int n = 30000;
    const std::string common(200, 'u');
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        std::string doc = "<a";
        for (int i = 0; i < n; i++)
            doc += " xmlns:p" + std::to_string(i) + "=\"" + common + std::to_string(i) + "\"";
        if (repeat)
            doc += " xmlns:q=\"" + common + "777\"";
        for (int i = 0; i < n; i++)
            doc += " p" + std::to_string(i) + ":x=\"1\"";
        doc += repeat ? " x=\"2\" q:x=\"3\"/>" : " x=\"2\"/>";
        for (Input in : {Input::Buffer, Input::Memory}) {
            SCOPED_TRACE(inputName(in));
            ReaderRig rig(doc, in);
            RtXmlStrFrag name;
            int16_t idx;
            EXPECT_EQ(repeat ? XML_E_DUPLATTR : 0, rtXmlRdGetTagName(rig.r, &name, &idx));
        }
    }
}

/* Every prefix of a rich document ends with EndDocument or a failure, and
 * the three inputs agree on which. */
TEST_F(RtXmlPullHostile, EveryTruncation) {
    const std::string doc =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"s>t\" [<!-- c --> <?p?>]>"
        "<!-- comment --><?pi data?><p:r xmlns:p=\"T1\" a='1' b=\"x&amp;y\">"
        "text &lt; &#65; &#x42;\r\n<![CDATA[cd]]]]><e/><q:f g=\"\" /></p:r>";
    for (size_t cut = 0; cut <= doc.size(); cut++) {
        SCOPED_TRACE(cut);
        std::string part = doc.substr(0, cut);
        int results[3];
        int k = 0;
        for (Input in : kBig) {
            ReaderRig rig(part, in);
            results[k++] = readToEnd(rig.r, 10000);
        }
        EXPECT_TRUE(results[0] == XMLRD_END_DOCUMENT || results[0] < 0) << results[0];
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(results[0], results[2]);
    }
}

TEST_F(RtXmlPullHostile, BadReferences) {
    const char* refs[] = {"&#4294967361;", "&#0;",     "&#xD800;",
                          "&#xDFFF;",      "&#xFFFE;", "&#x1F;",
                          "&#;",           "&#x;",     "&#99999999999999999999;",
                          "&#x7FFFFFFF;"};
    for (const char* ref : refs) {
        SCOPED_TRACE(ref);
        for (Input in : kBig) {
            ReaderRig content(std::string("<a>") + ref + "</a>", in);
            EXPECT_EQ("ERR-204", readValue(content.r));
            /* in an attribute value, refused with its tag */
            ReaderRig attr(std::string("<a v=\"") + ref + "\"/>", in);
            EXPECT_EQ(-204, attr.r->mLastError);
        }
    }
}

} // namespace
