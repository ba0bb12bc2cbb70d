/* rtXmlHostile_test.cpp - values a request can carry into a response, each
 * written into a whole response document. Every case must give either a
 * clean failure status or a document that libxml2, as an independent
 * parser, finds well-formed and namespace-well-formed and that reads back
 * with the same data. */
#include "xmlTestUtil.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Decl {
    const char* prefix;
    const char* uri;
};

struct HostileCase {
    const char* id;
    std::vector<Decl> nsAttrs; /* declarations of the echo element */
    const char* elemUri;       /* namespace of the echo element */
    std::string text;          /* content of the child element "v" */
    bool cdata;
    std::string attr; /* value of attribute "a" */
    int expectStat;   /* 0, or the clean failure status */
};

/* Writes the echo document; the child v holds the text, attribute a the
 * attribute value. */
int writeEcho(RtxContext* pctxt, const HostileCase& c, RtxDList* list) {
    // Each declaration becomes a zeroed record allocated from the context's heap. Its prefix and
    // URI point straight at the case's strings, so those strings must outlive the write. Cases use
    // both an empty and a null prefix for a default declaration.
    for (const Decl& d : c.nsAttrs) {
        RtXmlNamespace* pNS = (RtXmlNamespace*)rtxMemHeapAllocZ(pctxt, sizeof(RtXmlNamespace));
        pNS->prefix = d.prefix;
        pNS->uri = d.uri;
        rtxDListAppend(pctxt, list, pNS);
    }
    // The default binding of EX_NS is added only when no declaration already carries that URI.
    // Cases whose echo element uses another URI declare that URI themselves.
    if (rtXmlNSLookupURIInList(list, EX_NS) == nullptr)
        rtXmlNSSetNamespace(pctxt, list, nullptr, EX_NS, FALSE);
    int stat = rtXmlEncStartDocument(pctxt);
    // Each step runs only while every earlier step returned 0, so the status returned is the first
    // failure and nothing is written after it.
    stat = stat ? stat : rtXmlEncStartSoapEnv(pctxt);
    // Body has the envelope's prefix and no URI of its own.
    RtXmlNamespace bodyNS = {"SOAP-ENV", nullptr};
    stat = stat ? stat : rtXmlEncStartElement(pctxt, "Body", &bodyNS, nullptr, TRUE);
    RtXmlNamespace elemNS = {nullptr, c.elemUri};
    // The echo element is opened with the case's declaration list. Its XSI attributes, the
    // declarations and attribute a are all written before the child v is opened, while the start
    // tag is still open.
    stat = stat ? stat : rtXmlEncStartElement(pctxt, "echo", &elemNS, list, FALSE);
    stat = stat ? stat : rtXmlEncXSIAttrs(pctxt, FALSE);
    stat = stat ? stat : rtXmlEncNSAttrs(pctxt, list);
    stat = stat ? stat : rtXmlEncUTF8Attr2(pctxt, "a", 1, c.attr.data(), c.attr.size());
    // value is used only for its CDATA pointer. The text's length is always passed separately, so
    // a NUL inside the text reaches the writer.
    RtXmlString value = {c.cdata, c.text.c_str()};
    stat = stat ? stat : rtXmlEncStartElement(pctxt, "v", nullptr, nullptr, TRUE);
    if (stat == 0) {
        // Marks the writer as inside v's content before the value is written directly.
        pctxt->state = XMLENC_CONTENT;
        stat = c.cdata ? rtXmlEncCDATA(pctxt, value.value, c.text.size())
                       : rtXmlEncStringValue2(pctxt, c.text.data(), c.text.size());
    }
    stat = stat ? stat : rtXmlEncEndElement(pctxt, "v", nullptr);
    stat = stat ? stat : rtXmlEncEndElement(pctxt, "echo", &elemNS);
    stat = stat ? stat : rtXmlEncEndElement(pctxt, "Body", &bodyNS);
    stat = stat ? stat : rtXmlEncEndSoapEnv(pctxt);
    // A document is produced only if every step, including ending it, returns 0.
    return stat ? stat : rtXmlEncEndDocument(pctxt);
}

// Kept at namespace scope so the c_str() stored in the case table stays valid through every write.
const std::string kLongPrefix(600, 'p');

} // namespace

TEST(XmlHostileValues, CleanFailureOrSameDataForLibxml2) {
    // Built with an explicit length of 3 so the embedded NUL stays. A literal would end at it.
    const std::string nul("a\0b", 3);
    const HostileCase cases[] = {
        {"plain", {}, EX_NS, "text", false, "attr", 0},
        {"markup characters", {}, EX_NS, "<a>&amp;\"'</a>", false, "<&\"'>", 0},
        {"TAB LF CR kept", {}, EX_NS, "a\tb\nc\rd\r\n", false, "a\tb\nc\rd  e", 0},
        {"]]> in text", {}, EX_NS, "x]]>y", false, "]]>", 0},
        {"]]> in CDATA", {}, EX_NS, "x]]>y]]]]>>z", true, "", 0},
        {"CR in CDATA", {}, EX_NS, "a\rb\r\n", true, "", 0},
        {"multi-byte UTF-8",
         {},
         EX_NS,
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD",
         false,
         "\xE2\x82\xAC",
         0},
        {"markup after long plain runs",
         {},
         EX_NS,
         std::string(37, 'x') + "<&>\"'" + std::string(16, 'y') + "&" + std::string(33, 'z'),
         false,
         std::string(17, 'a') + "\"" + std::string(20, 'b') + "<\t\n",
         0},
        {"multi-byte UTF-8 after a long plain run",
         {},
         EX_NS,
         std::string(31, 'a') + "\xC3\xA9" + std::string(20, 'b'),
         false,
         std::string(16, 'c') + "\xE2\x82\xAC",
         0},
        {"control character after a long plain run",
         {},
         EX_NS,
         std::string(40, 'a') + "\x02",
         false,
         "",
         RTERR_INVCHAR},
        {"stray continuation byte after a long plain run",
         {},
         EX_NS,
         "",
         false,
         std::string(48, 'a') + "\x80",
         RTERR_INVUTF8},
        {"control character in text", {}, EX_NS, "a\x01z", false, "", RTERR_INVCHAR},
        {"control character in attribute", {}, EX_NS, "", false, "a\x1Fz", RTERR_INVCHAR},
        {"control character in CDATA", {}, EX_NS, "a\x0Bz", true, "", RTERR_INVCHAR},
        {"NUL inside the text", {}, EX_NS, nul, false, "", RTERR_INVCHAR},
        {"DEL is allowed", {}, EX_NS, "a\x7Fz", false, "", 0},
        {"U+FFFE", {}, EX_NS, "a\xEF\xBF\xBEz", false, "", RTERR_INVCHAR},
        {"U+FFFF in attribute", {}, EX_NS, "", false, "\xEF\xBF\xBF", RTERR_INVCHAR},
        {"stray continuation byte", {}, EX_NS, "a\x80z", false, "", RTERR_INVUTF8},
        {"cut-off sequence", {}, EX_NS, "a\xE2\x82", false, "", RTERR_INVUTF8},
        {"overlong form", {}, EX_NS, "\xC0\xAF", false, "", RTERR_INVUTF8},
        {"surrogate", {}, EX_NS, "\xED\xA0\x80", false, "", RTERR_INVUTF8},
        {"apostrophe and ampersand in namespace URI",
         {{"q", "urn:a'b&c"}},
         "urn:a'b&c",
         "t",
         false,
         "",
         0},
        {"quote in namespace URI", {{"q", "urn:a\"b"}}, EX_NS, "t", false, "", RTERR_BADVALUE},
        {"markup in default namespace URI",
         {{"", "urn:<x>"}},
         EX_NS,
         "t",
         false,
         "",
         RTERR_BADVALUE},
        {"non-ASCII namespace URI", {{"q", "urn:\xC3\xA9"}}, EX_NS, "t", false, "", RTERR_BADVALUE},
        {"duplicate prefix", {{"p", "urn:A"}, {"p", "urn:B"}}, "urn:A", "t", false, "", 0},
        {"duplicate default", {{"", "urn:A"}, {nullptr, "urn:B"}}, "urn:A", "t", false, "", 0},
        {"prefix equal to envelope prefix", {{"SOAP-ENV", "urn:S"}}, "urn:S", "t", false, "", 0},
        {"600-byte prefix", {{kLongPrefix.c_str(), "urn:L"}}, "urn:L", "t", false, "", 0},
        {"prefix xmlns", {{"xmlns", "urn:x"}}, EX_NS, "t", false, "", RTERR_BADVALUE},
        {"prefix xml rebound", {{"xml", "urn:x"}}, EX_NS, "t", false, "", RTERR_BADVALUE},
        {"prefix bound to empty name", {{"p", ""}}, EX_NS, "t", false, "", RTERR_BADVALUE},
        {"prefix with markup", {{"p><x", "urn:x"}}, EX_NS, "t", false, "", RTERR_BADVALUE},
        {"declaration without URI", {{"p", nullptr}}, EX_NS, "t", false, "", RTERR_BADVALUE},
    };
    // Each case gets a fresh context and an empty declaration list, so no scope or error from one
    // case reaches the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RtxContext ctx;
        ASSERT_EQ(0, rtXmlInitContext(&ctx));
        // A null buffer of size 0 lets the writer supply its own buffer. The output is read back
        // below from its data and byteIndex.
        ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, nullptr, 0));
        RtxDList list{};
        int stat = writeEcho(&ctx, c, &list);
        EXPECT_EQ(c.expectStat, stat);
        // On failure, at least one error entry must exist and the first one recorded must carry
        // the expected status.
        if (stat != 0) {
            EXPECT_GE(rtxErrGetErrorCnt(&ctx), 1u);
            EXPECT_EQ(c.expectStat, rtxErrGetFirstError(&ctx));
        } else {
            // byteIndex counts the bytes written, so the document is taken by length and not up to
            // a NUL.
            std::string doc((const char*)ctx.buffer.data, ctx.buffer.byteIndex);
            ParsedXml parsed = parseWithLibxml2(doc);
            EXPECT_TRUE(parsed.wellFormed) << doc;
            EXPECT_TRUE(parsed.nsWellFormed) << doc;
            ASSERT_NE(nullptr, parsed.doc);
            xmlNodePtr echo = findElement(xmlDocGetRootElement(parsed.doc.get()), "echo");
            ASSERT_NE(nullptr, echo);
            // Checks the namespace libxml2 resolved for echo. In "duplicate prefix", p is declared
            // for urn:A and then urn:B, and libxml2 must still find urn:A.
            EXPECT_EQ(std::string(c.elemUri), nodeNamespace(echo));
            xmlNodePtr v = findElement(echo->children, "v");
            ASSERT_NE(nullptr, v);
            // A parser turns a literal CR or CRLF into LF. So the CR cases, in text and in CDATA,
            // read back the same only if each CR reaches libxml2 as something other than a raw CR.
            EXPECT_EQ(c.text, nodeText(v));
            // A parser normalizes TAB, LF and CR in an attribute value to spaces. Attribute a
            // matches the case only if those characters were written in a form that survives
            // normalization.
            xmlChar* a = xmlGetNoNsProp(echo, BAD_CAST "a");
            ASSERT_NE(nullptr, a);
            EXPECT_EQ(c.attr, std::string((const char*)a));
            xmlFree(a);
        }
        // The context is freed whether the case failed or passed its checks.
        rtxFreeContext(&ctx);
    }
}

// Raw fragments are passed through as written when they are sound XML. Characters XML cannot carry
// give the same status whether the third argument is null or "w".
TEST(XmlHostileValues, RawXmlWithCharactersXmlCannotCarryIsRefused) {
    struct {
        const char* id;
        const char* raw;
        int expectStat;
    } cases[] = {
        {"markup passes", "<x a=\"1\">t&amp;</x>", 0},
        {"control character", "<x>\x02</x>", RTERR_INVCHAR},
        {"malformed UTF-8", "<x>\xC3</x>", RTERR_INVUTF8},
        {"U+FFFF", "<x>\xEF\xBF\xBF</x>", RTERR_INVCHAR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RtxContext ctx;
        ASSERT_EQ(0, rtXmlInitContext(&ctx));
        ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, nullptr, 0));
        rtXmlSetEncDocHdr(&ctx, FALSE);
        // Opens an element so that each raw fragment is written as its content.
        ASSERT_EQ(0, rtXmlEncStartElement(&ctx, "a", nullptr, nullptr, TRUE));
        EXPECT_EQ(c.expectStat, rtXmlEncAnyStr(&ctx, c.raw, nullptr, nullptr));
        EXPECT_EQ(c.expectStat, rtXmlEncAnyStr(&ctx, c.raw, "w", nullptr));
        rtxFreeContext(&ctx);
    }
}
