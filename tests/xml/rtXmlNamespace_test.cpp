/* rtXmlNamespace_test.cpp - scopes, links, lookups, generated prefixes,
 * qualified names and the xmlns attributes a tag receives. */
#include "xmlTestUtil.h"

#include "../core/rtxNoMemory.h"

#include <functional>
#include <string>

namespace {
const char* const kTable[] = {"urn:wsdl", "urn:soap", RTXML_XSI_NS, "urn:patterns", EX_NS};
}

class XmlNamespaceTest : public XmlWriterTest {
  protected:
    void SetUp() override {
        XmlWriterTest::SetUp();
        rtXmlSetEncDocHdr(pctxt, FALSE);
        rtXmlNSSetURITable(pctxt, kTable, 5);
    }
    /* Text written by one open start tag with the list's declarations. */
    std::string tagWith(RtxDList* list, int* pstat = nullptr) {
        uint32_t start = ctxt.buffer.byteIndex;
        int stat = rtXmlEncStartElement(pctxt, "e", nullptr, list, FALSE);
        if (stat == 0)
            stat = rtXmlEncNSAttrs(pctxt, list);
        if (pstat != nullptr)
            *pstat = stat;
        return std::string((const char*)ctxt.buffer.data + start, ctxt.buffer.byteIndex - start);
    }
    /* The text written is `expected`, and libxml2 reads it as a
     * namespace-well-formed document. */
    ParsedXml expectWritten(const std::string& expected) {
        EXPECT_EQ(expected, out());
        ParsedXml parsed = parseWithLibxml2(out());
        EXPECT_TRUE(parsed.wellFormed && parsed.nsWellFormed);
        return parsed;
    }
};

TEST_F(XmlNamespaceTest, XsiDeclarationIsLeftToXsiAttrs) {
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, "", EX_NS);
    rtXmlNSAddNamespace(pctxt, &l, "xsi", RTXML_XSI_NS);
    EXPECT_EQ("<e xmlns=\"" EX_NS "\"", tagWith(&l));
}

TEST_F(XmlNamespaceTest, DeclarationInEffectIsNotRepeated) {
    RtxDList l{}, other{};
    RtXmlNamespace* rec = rtXmlNSAddNamespace(pctxt, &l, "p", "urn:p");
    rtXmlNSAddNamespace(pctxt, &other, "p", "urn:p");
    EXPECT_EQ("<e xmlns:p=\"urn:p\"", tagWith(&l));
    EXPECT_EQ(">\n   <e", tagWith(&l));        /* same record, nested */
    EXPECT_EQ(">\n      <e", tagWith(&other)); /* equal record, nested */
    ASSERT_NE(nullptr, rec);
    /* A sibling subtree is outside the first tag's scope: declared again. */
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "e", nullptr));
    EXPECT_EQ("\n<e xmlns:p=\"urn:p\"", tagWith(&other));
}

TEST_F(XmlNamespaceTest, RebindingIsWrittenAndLookupHonoursShadowing) {
    RtxDList outer{}, inner{};
    rtXmlNSAddNamespace(pctxt, &outer, "p", "urn:A");
    rtXmlNSAddNamespace(pctxt, &inner, "p", "urn:B");
    EXPECT_EQ("<e xmlns:p=\"urn:A\"", tagWith(&outer));
    EXPECT_STREQ("p", rtXmlNSGetPrefix(pctxt, "urn:A"));
    EXPECT_EQ(">\n   <e xmlns:p=\"urn:B\"", tagWith(&inner));
    EXPECT_STREQ("p", rtXmlNSGetPrefix(pctxt, "urn:B"));
    /* p no longer names urn:A here. */
    EXPECT_STREQ("", rtXmlNSGetPrefix(pctxt, "urn:A"));
    /* Back to A inside B: declared again. */
    EXPECT_EQ(">\n      <e xmlns:p=\"urn:A\"", tagWith(&outer));
}

TEST_F(XmlNamespaceTest, OneDeclarationPerPrefixOnATag) {
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, "p", "urn:A");
    rtXmlNSAddNamespace(pctxt, &l, "p", "urn:B");
    rtXmlNSAddNamespace(pctxt, &l, "", "urn:D1");
    rtXmlNSAddNamespace(pctxt, &l, nullptr, "urn:D2");
    EXPECT_EQ("<e xmlns:p=\"urn:A\" xmlns=\"urn:D1\"", tagWith(&l));
    EXPECT_STREQ("p", rtXmlNSGetPrefix(pctxt, "urn:A"));
    EXPECT_EQ(nullptr, rtXmlNSLookupURI(pctxt, "urn:B"));
    EXPECT_EQ(nullptr, rtXmlNSLookupURI(pctxt, "urn:D2"));
    /* The envelope's own declarations count too. */
    RtxDList env{};
    rtXmlNSAddNamespace(pctxt, &env, "SOAP-ENV", "urn:not-soap");
    rtXmlNSAddNamespace(pctxt, &env, "xsi", "urn:not-xsi");
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    pInfo->namespaceList = env;
    rtXmlEncEndElement(pctxt, "e", nullptr);
    ctxt.buffer.byteIndex = 0;
    ctxt.state = XMLENC_INIT;
    ASSERT_EQ(0, rtXmlEncStartSoapEnv(pctxt));
    std::string envTag = out();
    EXPECT_EQ(std::string::npos, envTag.find("urn:not-"));
    EXPECT_STREQ("", rtXmlNSGetPrefix(pctxt, "urn:not-soap"));
    rtxDListInit(&pInfo->namespaceList);
}

/* A declaration the writer refuses, both in a start tag and on its own. */
static void expectDeclRefused(const char* prefix, const char* uri) {
    RtxContext ctx;
    ASSERT_EQ(0, rtXmlInitContext(&ctx));
    ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, nullptr, 0));
    RtxDList l{};
    RtXmlNamespace decl = {prefix, uri};
    rtxDListAppend(&ctx, &l, &decl);
    EXPECT_EQ(RTERR_BADVALUE, rtXmlEncStartElement(&ctx, "e", nullptr, &l, FALSE));
    EXPECT_EQ(RTERR_BADVALUE, rtXmlEncNSAttrs(&ctx, &l));
    rtxFreeContext(&ctx);
}

TEST_F(XmlNamespaceTest, DeclarationsXmlForbidsAreRefused) {
    struct {
        const char* id;
        const char* prefix;
        const char* uri;
    } cases[] = {
        {"null URI", "p", nullptr},
        {"prefix bound to empty name", "p", ""},
        {"xmlns prefix", "xmlns", "urn:x"},
        {"xml prefix, other name", "xml", "urn:x"},
        {"xml namespace, other prefix", "p", RTXML_XML_NS},
        {"xml namespace as default", "", RTXML_XML_NS},
        {"xmlns namespace", "p", RTXML_XMLNS_NS},
        {"blank in prefix", "a b", "urn:x"},
        {"colon in prefix", "a:b", "urn:x"},
        {"quote in prefix", "a\"", "urn:x"},
        {"digit first", "1a", "urn:x"},
        {"bad UTF-8 in prefix", "a\xC3", "urn:x"},
        {"non-name character", "a\xC3\x97", "urn:x"},
        {"URI with blank", "p", "urn:a b"},
        {"URI with bad escape", "p", "urn:a%zz"},
        {"URI with two fragments", "p", "urn:a#b#c"},
        {"URI with bad port", "p", "http://host:8a/"},
        {"URI with port above 65535", "p", "http://host:65536/"},
        {"URI with empty host", "p", "urh://://www"},
        {"URI with bad scheme", "p", "1a:b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        expectDeclRefused(c.prefix, c.uri);
    }
    /* Allowed: the xml prefix with its own name (not written: predeclared),
     * an undeclared default, a non-ASCII name. */
    RtxDList ok{};
    rtXmlNSAddNamespace(pctxt, &ok, "xml", RTXML_XML_NS);
    rtXmlNSAddNamespace(pctxt, &ok, "\xC3\xA9t\xC3\xA9", "http://u@h.example:80/p?q=1#f");
    rtXmlNSAddNamespace(pctxt, &ok, "", "");
    EXPECT_EQ("<e xmlns:\xC3\xA9t\xC3\xA9=\"http://u@h.example:80/p?q=1#f\"", tagWith(&ok));
}

/* Sound declarations are remembered so that writing them again is cheap:
 * more of them than are remembered at once, one too long to be kept, each
 * written twice; after them, declarations that differ from a remembered
 * one by a little are refused all the same. */
TEST_F(XmlNamespaceTest, RememberedSoundDeclarationsLetNoNearMissPass) {
    const std::string longUri = "urn:" + std::string(200, 'l');
    const struct {
        const char* prefix;
        const char* uri;
    } sound[] = {{"p", "urn:x"}, {"q", "urn:y"}, {"r", "urn:z"},        {"s", "urn:w"},
                 {"t", "urn:v"}, {"", "urn:d"},  {"l", longUri.c_str()}};
    for (int round = 0; round < 2; round++) {
        for (const auto& d : sound) {
            SCOPED_TRACE(std::string(d.prefix) + "=" + d.uri);
            RtxDList l{};
            rtXmlNSAddNamespace(pctxt, &l, d.prefix, d.uri);
            int stat = -1;
            std::string tag = tagWith(&l, &stat);
            EXPECT_EQ(0, stat);
            if (round == 0) {
                EXPECT_NE(std::string::npos, tag.find(std::string("=\"") + d.uri + "\""));
            }
        }
    }
    const struct {
        const char* id;
        const char* prefix;
        const char* uri;
    } nearMisses[] = {
        {"blank after the URI", "p", "urn:x "},
        {"bad escape after the URI", "p", "urn:x%zz"},
        {"blank after the prefix", "p ", "urn:x"},
        {"prefix bound to empty name", "p", ""},
        {"xml namespace as default", "", RTXML_XML_NS},
        {"quote in long URI", "l", "urn:\""},
    };
    for (const auto& c : nearMisses) {
        SCOPED_TRACE(c.id);
        expectDeclRefused(c.prefix, c.uri);
    }
}

TEST_F(XmlNamespaceTest, UriIsEscapedLikeAnAttributeValue) {
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, "p", "urn:a'b&c");
    EXPECT_EQ("<e xmlns:p=\"urn:a&apos;b&amp;c\"", tagWith(&l));
}

TEST_F(XmlNamespaceTest, TableEntryLinksKeepTheirPosition) {
    ASSERT_EQ(0, rtXmlNSPush(pctxt));
    ASSERT_EQ(0, rtXmlNSAddPrefixLink(pctxt, "ex", EX_NS, kTable, 5));
    RtXmlNSPrefixLink* link = rtXmlGetCtxtAppInfo(pctxt)->nsScopeTop->links;
    EXPECT_EQ(4, link->uriIndex);
    EXPECT_EQ(nullptr, link->uri);
    EXPECT_EQ(link, rtXmlNSLookupURI(pctxt, EX_NS));
    EXPECT_EQ(kTable[4], link->uri);
    EXPECT_EQ(4, rtXmlNSGetIndex(pctxt, "ex"));
    EXPECT_STREQ("ex", rtXmlNSGetPrefixUsingNsIdx(pctxt, 4));
    EXPECT_EQ(-1, rtXmlNSGetIndex(pctxt, "none"));
    EXPECT_EQ(0, rtXmlNSPop(pctxt));
    EXPECT_EQ(RTERR_NULLPTR, rtXmlNSPop(pctxt));
    EXPECT_EQ(RTERR_NULLPTR, rtXmlNSAddPrefixLink(pctxt, "p", "urn:p", nullptr, 0));
}

TEST_F(XmlNamespaceTest, ListHelpers) {
    RtxDList l{};
    RtXmlNamespace* a = rtXmlNSSetNamespace(pctxt, &l, "a", "urn:x", FALSE);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(nullptr, rtXmlNSSetNamespace(pctxt, &l, "b", "urn:x", FALSE));
    EXPECT_STREQ("a", a->prefix);
    EXPECT_EQ(a, rtXmlNSSetNamespace(pctxt, &l, "b", "urn:x", TRUE));
    EXPECT_STREQ("b", a->prefix);
    EXPECT_EQ(a, rtXmlNSLookupURIInList(&l, "urn:x"));
    EXPECT_EQ(nullptr, rtXmlNSLookupURIInList(&l, nullptr));

    RtXmlNamespace n1 = {nullptr, "urn:x"}, n2 = {nullptr, "urn:x"}, n3 = {"b", "urn:x"};
    EXPECT_TRUE(rtXmlNSEqual(&n1, &n1));
    EXPECT_FALSE(rtXmlNSEqual(&n1, &n2));
    EXPECT_TRUE(rtXmlNSEqual(a, &n3));
    rtXmlNSFreeAttrList(pctxt, &l);
    EXPECT_EQ(0u, l.count);
}

/* The writer keeps its prefix links and written declarations for reuse. A
 * run whose declarations carry a longer URI each time (as a long-running
 * server's replies may) reuses them, grown: the heap's live allocations
 * stay as many as after the first element, however long the run. */
TEST_F(XmlNamespaceTest, LongerUriEachTimeReusesTheRecords) {
    uint32_t afterFirst = 0;
    for (int k = 1; k <= 60; k++) {
        SCOPED_TRACE(k);
        std::string uri = "urn:" + std::string(40u * k, 'x');
        RtxDList l{};
        ASSERT_NE(nullptr, rtXmlNSAddNamespace(pctxt, &l, "p", uri.c_str()));
        ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
        EXPECT_EQ("<e xmlns:p=\"" + uri + "\"", tagWith(&l));
        ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "e", nullptr));
        rtXmlNSFreeAttrList(pctxt, &l);
        uint32_t live = 0;
        rtxMemHeapInUse(pctxt, &live, nullptr);
        if (k == 1)
            afterFirst = live;
        ASSERT_EQ(afterFirst, live);
    }
}

TEST_F(XmlNamespaceTest, NewPrefixesAndAttributeNames) {
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, "", EX_NS);
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "e", nullptr, &l, FALSE));
    char qname[512];
    RtXmlNamespace ex = {nullptr, EX_NS};
    /* The default binding does not name an attribute: a prefix is made. */
    ASSERT_NE(nullptr, rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), &ex, "phone", &l));
    EXPECT_STREQ("ns1:phone", qname);
    RtXmlNamespace other = {nullptr, "urn:o"};
    ASSERT_NE(nullptr, rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), &other, "a", &l));
    EXPECT_STREQ("ns2:a", qname);
    ASSERT_NE(nullptr, rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), &ex, "b", &l));
    EXPECT_STREQ("ns1:b", qname);
    ASSERT_NE(nullptr, rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), nullptr, "c", &l));
    EXPECT_STREQ("c", qname);
    RtXmlNamespace xmlns = {nullptr, RTXML_XML_NS};
    ASSERT_NE(nullptr, rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), &xmlns, "lang", &l));
    EXPECT_STREQ("xml:lang", qname);
    EXPECT_FALSE(ctxt.flags & RTXCTXT_ATTR_QNAME);
    ASSERT_EQ(0, rtXmlEncNSAttrs(pctxt, &l));
    ASSERT_EQ(0, rtXmlEncUTF8Attr(pctxt, "ns1:phone", "1"));
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "e", nullptr));
    EXPECT_EQ("<e xmlns=\"" EX_NS "\" xmlns:ns1=\"" EX_NS
              "\" xmlns:ns2=\"urn:o\" ns1:phone=\"1\"/>",
              out());
    ParsedXml parsed = parseWithLibxml2(out());
    EXPECT_TRUE(parsed.wellFormed && parsed.nsWellFormed);
}

TEST_F(XmlNamespaceTest, QualifiedNamesAreNeverTruncated) {
    std::string longPrefix(600, 'p');
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, longPrefix.c_str(), "urn:long");
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "e", nullptr, &l, FALSE));
    char qname[512];
    memset(qname, 'x', sizeof(qname));
    RtXmlNamespace ns = {nullptr, "urn:long"};
    EXPECT_EQ(nullptr, rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), &ns, "a", &l));
    EXPECT_EQ(0, qname[0]);
    EXPECT_EQ(RTERR_BUFOVFLW, lastStatus());
    EXPECT_EQ(nullptr, rtXmlNSGetQName(pctxt, qname, sizeof(qname), "urn:long", "a"));
    std::string fits(500, 'q');
    RtxDList l2{};
    rtXmlNSAddNamespace(pctxt, &l2, fits.c_str(), "urn:fits");
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "f", nullptr, &l2, FALSE));
    /* 500 + ":" + 10 characters and the NUL fill the 512 bytes exactly. */
    EXPECT_STREQ((fits + ":abcdefghij").c_str(),
                 rtXmlNSGetQName(pctxt, qname, sizeof(qname), "urn:fits", "abcdefghij"));
    EXPECT_EQ(nullptr, rtXmlNSGetQName(pctxt, qname, sizeof(qname), "urn:fits", "abcdefghijk"));
}

TEST_F(XmlNamespaceTest, ElementInUnboundNamespaceDeclaresItsOwnPrefix) {
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, "", EX_NS);
    RtXmlNamespace exNS = {nullptr, EX_NS};
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "e", &exNS, &l, FALSE));
    ASSERT_EQ(0, rtXmlEncNSAttrs(pctxt, &l));
    /* Not bound anywhere: a default-namespace name would put it in EX_NS. */
    RtXmlNamespace otherNS = {nullptr, "urn:other"};
    RtXmlString value = {FALSE, "1"};
    ASSERT_EQ(0, rtXmlEncString(pctxt, &value, "o", &otherNS));
    RtXmlNamespace otherNS2 = {nullptr, "urn:other"};
    ASSERT_EQ(0, rtXmlEncString(pctxt, &value, "o", &otherNS2));
    RtXmlNamespace badNS = {nullptr, "urn:a b"};
    /* A name XML namespaces refuse fails before anything is written. */
    EXPECT_EQ(RTERR_BADVALUE, rtXmlEncString(pctxt, &value, "o", &badNS));
    EXPECT_EQ(nullptr, badNS.prefix);
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "e", &exNS));
    ParsedXml parsed = expectWritten("<e xmlns=\"" EX_NS "\">"
                                     "\n   <ns1:o xmlns:ns1=\"urn:other\">1</ns1:o>"
                                     "\n   <ns1:o xmlns:ns1=\"urn:other\">1</ns1:o>"
                                     "\n</e>");
    ASSERT_NE(nullptr, parsed.doc);
    xmlNodePtr o = findElement(xmlDocGetRootElement(parsed.doc.get()), "o");
    ASSERT_NE(nullptr, o);
    EXPECT_EQ("urn:other", nodeNamespace(o));
}

/* A list whose first default declaration undeclares the default namespace
 * and a later one binds it (the first wins on the tag): the element of the
 * later one's namespace gets a prefix, the later declaration is not
 * written, and an element below whose remembered prefix a declaration
 * rebinds gets a prefix of its own. libxml2 reads every name back. */
TEST_F(XmlNamespaceTest, PrefixesFollowTheBindingsTheTagsMake) {
    RtxDList echoList{}, innerList{};
    rtXmlNSAddNamespace(pctxt, &echoList, "", "");
    rtXmlNSAddNamespace(pctxt, &echoList, "", EX_NS);
    rtXmlNSAddNamespace(pctxt, &innerList, "", "urn:d");
    RtXmlNamespace exNS = {nullptr, EX_NS};
    RtXmlString value = {FALSE, "1"};
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "echo", &exNS, &echoList, FALSE));
    ASSERT_EQ(0, rtXmlEncNSAttrs(pctxt, &echoList));
    ASSERT_EQ(0, rtXmlEncString(pctxt, &value, "a", &exNS));
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "inner", &exNS, &innerList, FALSE));
    ASSERT_EQ(0, rtXmlEncNSAttrs(pctxt, &innerList));
    ASSERT_EQ(0, rtXmlEncString(pctxt, &value, "b", &exNS));
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "inner", &exNS));
    ASSERT_EQ(0, rtXmlEncString(pctxt, &value, "c", &exNS));
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "echo", &exNS));
    ParsedXml parsed = expectWritten("<ns1:echo xmlns:ns1=\"" EX_NS "\">"
                                     "\n   <ns1:a>1</ns1:a>"
                                     "\n   <ns1:inner xmlns=\"urn:d\">"
                                     "\n      <ns1:b>1</ns1:b>"
                                     "\n   </ns1:inner>"
                                     "\n   <ns1:c>1</ns1:c>"
                                     "\n</ns1:echo>");
    ASSERT_NE(nullptr, parsed.doc);
    for (const char* name : {"echo", "a", "inner", "b", "c"}) {
        xmlNodePtr n = findElement(xmlDocGetRootElement(parsed.doc.get()), name);
        ASSERT_NE(nullptr, n) << name;
        EXPECT_EQ(EX_NS, nodeNamespace(n)) << name;
    }
}

/* Lack of memory while opening a scope or making an attribute's prefix
 * starts a new error: an older one keeps its status and its entries. All
 * allocations are system ones here, so that each fails. */
TEST_F(XmlNamespaceTest, NoMemoryStartsANewError) {
    ASSERT_EQ(0, rtXmlNSPush(pctxt)); /* open, so no scope is free for reuse */
    RtxDList l{};
    struct Case {
        const char* id;
        std::function<bool()> fails;
    } cases[] = {
        {"scope", [&] { return rtXmlNSPush(pctxt) == RTERR_NOMEM; }},
        {"attribute prefix",
         [&] {
             RtXmlNamespace ns = {nullptr, "urn:new"};
             char qname[64];
             return rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), &ns, "a", &l) == nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        rtxErrReset(pctxt);
        rtxErrSetNewData(pctxt, RTERR_INVPARAM, "older", 1);
        pctxt->pMemHeap->flags |= RTXHEAP_ALL_RAW;
        bool failed;
        {
            NoMemory noMem;
            failed = c.fails();
        }
        pctxt->pMemHeap->flags &= ~RTXHEAP_ALL_RAW;
        EXPECT_TRUE(failed);
        EXPECT_EQ(2u, errorCount());
        EXPECT_EQ(RTERR_INVPARAM, rtxErrGetFirstError(pctxt));
        EXPECT_EQ(1, ((RtxErrInfo*)pctxt->errInfoList.head->data)->stackCount);
        EXPECT_EQ(RTERR_NOMEM, lastStatus());
    }
    rtxErrReset(pctxt);
    /* A context without XML information has no scope to bind a prefix in. */
    RtxContext plain;
    rtxInitContext(&plain);
    rtxErrSetNewData(&plain, RTERR_INVPARAM, "older", 1);
    RtXmlNamespace ns = {nullptr, "urn:new"};
    char qname[64];
    EXPECT_EQ(nullptr, rtXmlNSGetAttrQName(&plain, qname, sizeof(qname), &ns, "a", nullptr));
    EXPECT_EQ(2u, rtxErrGetErrorCnt(&plain));
    EXPECT_EQ(RTERR_INVPARAM, rtxErrGetFirstError(&plain));
    rtxFreeContext(&plain);
}
