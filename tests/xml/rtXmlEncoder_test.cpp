/* rtXmlEncoder_test.cpp - the markup writer and the document framing:
 * golden documents and fragments, escaping, CDATA, indentation, raw XML,
 * end-tag checks and document completeness. */
#include "xmlTestUtil.h"

#include "rtXmlEncDecimal.h"
#include "rtxStreamMemory.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The expected output begins with this exact declaration whenever the document header is on.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Each golden document starts the envelope with this exact tag.
const char kEnvStart[] = "\n<SOAP-ENV:Envelope"
                         " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";

/* Writes a response document the way the generated document encoders do:
 * the default declaration of the examples namespace goes into nsAttrs, the
 * echo element is started open, its content is written by body(). */
int writeResponse(RtxContext* pctxt, const char* elemName, RtxDList* nsAttrs,
                  const std::function<int()>& body) {
    // A null result is only fatal when the URI is not already in the list. On a second document
    // with the same list the declaration exists already, so writing can go on.
    if (rtXmlNSSetNamespace(pctxt, nsAttrs, nullptr, EX_NS, FALSE) == nullptr &&
        rtXmlNSLookupURIInList(nsAttrs, EX_NS) == nullptr)
        return RTERR_NOMEM;
    int stat = rtXmlEncStartDocument(pctxt);
    if (stat == 0)
        stat = rtXmlEncStartSoapEnv(pctxt);
    // Body is named by prefix alone and its start tag is closed at once (TRUE). The echo element
    // is left open (FALSE) so that the xsi attributes and the nsAttrs declarations can still be
    // added to it.
    RtXmlNamespace bodyNS = {"SOAP-ENV", nullptr};
    if (stat == 0)
        stat = rtXmlEncStartElement(pctxt, "Body", &bodyNS, nullptr, TRUE);
    RtXmlNamespace elemNS = {nullptr, EX_NS};
    if (stat == 0)
        stat = rtXmlEncStartElement(pctxt, elemName, &elemNS, nsAttrs, FALSE);
    // Attributes can only be written while the start tag is open, so these two steps must come
    // before body().
    if (stat == 0)
        stat = rtXmlEncXSIAttrs(pctxt, FALSE);
    if (stat == 0)
        stat = rtXmlEncNSAttrs(pctxt, nsAttrs);
    // Each step runs only while stat is 0, so the first failure is returned and nothing after it
    // is written.
    if (stat == 0)
        stat = body();
    if (stat == 0)
        stat = rtXmlEncEndElement(pctxt, elemName, &elemNS);
    if (stat == 0)
        stat = rtXmlEncEndElement(pctxt, "Body", &bodyNS);
    if (stat == 0)
        stat = rtXmlEncEndSoapEnv(pctxt);
    if (stat == 0)
        stat = rtXmlEncEndDocument(pctxt);
    return stat;
}

} // namespace

// The default declaration lands on echoString, and each nesting level adds three spaces.
TEST_F(XmlWriterTest, GoldenResponseWithTextContent) {
    RtxDList nsAttrs{};
    ASSERT_EQ(0, writeResponse(pctxt, "echoString", &nsAttrs,
                               [&] { return rtXmlEncUTF8Str(pctxt, "hello", nullptr, nullptr); }));
    EXPECT_EQ(std::string(kDecl) + kEnvStart +
                  "\n   <SOAP-ENV:Body>"
                  "\n      <echoString xmlns=\"" EX_NS "\">hello</echoString>"
                  "\n   </SOAP-ENV:Body>"
                  "\n</SOAP-ENV:Envelope>",
              out());
    // The finished buffer must end in a NUL, and the writer is ready again for another document.
    EXPECT_TRUE(nulTerminated());
    EXPECT_EQ(XMLENC_INIT, ctxt.state);
    // Ending the document pops every element name and forgets every namespace declaration written,
    // and no error is logged.
    EXPECT_EQ(0u, ctxt.elemNameStack.count);
    EXPECT_EQ(0u, rtXmlGetCtxtAppInfo(pctxt)->encodedNSList.count);
    EXPECT_EQ(0u, errorCount());
}

// The body adds the attribute unit while the echo tag is still open. Its children cover an
// unqualified child, a child whose URI gets prefix p from the list, a null string record, a CDATA
// record and an empty string.
TEST_F(XmlWriterTest, GoldenResponseWithChildrenAttributesAndEmptyElements) {
    RtxDList nsAttrs{};
    ASSERT_NE(nullptr, rtXmlNSAddNamespace(pctxt, &nsAttrs, "p", "urn:p"));
    ASSERT_EQ(0, writeResponse(pctxt, "echoPoint", &nsAttrs, [&] {
                  int stat = rtXmlEncUTF8Attr(pctxt, "unit", "cm");
                  if (stat == 0)
                      stat = rtXmlEncUTF8Str(pctxt, "1", "x", nullptr);
                  RtXmlNamespace pNS = {nullptr, "urn:p"};
                  if (stat == 0)
                      stat = rtXmlEncUTF8Str(pctxt, "2", "y", &pNS);
                  if (stat == 0)
                      stat = rtXmlEncString(pctxt, nullptr, "z", nullptr);
                  RtXmlString cdata = {TRUE, "a<b"};
                  if (stat == 0)
                      stat = rtXmlEncString(pctxt, &cdata, "c", nullptr);
                  if (stat == 0)
                      stat = rtXmlEncUTF8Str(pctxt, "", "e", nullptr);
                  return stat;
              }));
    // The declaration added earlier comes before the default one. A null record gives <z/>, while
    // an empty string still gives a start and end tag.
    EXPECT_EQ(std::string(kDecl) + kEnvStart +
                  "\n   <SOAP-ENV:Body>"
                  "\n      <echoPoint xmlns:p=\"urn:p\" xmlns=\"" EX_NS "\" unit=\"cm\">"
                  "\n         <x>1</x>"
                  "\n         <p:y>2</p:y>"
                  "\n         <z/>"
                  "\n         <c><![CDATA[a<b]]></c>"
                  "\n         <e></e>"
                  "\n      </echoPoint>"
                  "\n   </SOAP-ENV:Body>"
                  "\n</SOAP-ENV:Envelope>",
              out());
    // libxml2 must read the golden text as well-formed XML that also keeps the namespace rules.
    ParsedXml parsed = parseWithLibxml2(out());
    EXPECT_TRUE(parsed.wellFormed && parsed.nsWellFormed);
}

// The same nsAttrs list is reused for both documents. Each document must still carry its own
// xmlns, because the declaration of the first one is forgotten when it ends.
TEST_F(XmlWriterTest, TwoDocumentsEachDeclareTheNamespace) {
    RtxDList nsAttrs{};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        // Each pass installs a fresh buffer first, which resets the writer and the index before
        // the second document is written.
        ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
        ASSERT_EQ(0, writeResponse(pctxt, "echoString", &nsAttrs,
                                   [&] { return rtXmlEncUTF8Str(pctxt, "x", nullptr, nullptr); }));
        EXPECT_NE(std::string::npos, out().find("<echoString xmlns=\"" EX_NS "\">x<"));
    }
}

/* Fragments written without XML declaration; indent 3 unless set. */
struct FragmentCase {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* id;
    // Writes the fragment and returns the first nonzero status.
    std::function<int(RtxContext*)> write;
    // The exact bytes expected between the document start and its end.
    const char* expected;
};

TEST_F(XmlWriterTest, FragmentLayouts) {
    // Each case writes into its own context, so indent changes or leftover state cannot reach the
    // next case.
    const FragmentCase cases[] = {
        {"text escaped",
         [](RtxContext* c) { return rtXmlEncUTF8Str(c, "a<b&c>\"d'", "t", nullptr); },
         "<t>a&lt;b&amp;c&gt;&quot;d&apos;</t>"},
        {"null text record gives start and end tag",
         [](RtxContext* c) { return rtXmlEncUTF8Str(c, nullptr, "t", nullptr); }, "<t></t>"},
        {"open tag ended at once",
         [](RtxContext* c) {
             // A start tag left open and ended at once is written in the short form <t/>.
             int s = rtXmlEncStartElement(c, "t", nullptr, nullptr, FALSE);
             return s ? s : rtXmlEncEndElement(c, "t", nullptr);
         },
         "<t/>"},
        {"empty element with attribute",
         [](RtxContext* c) {
             // With FALSE the empty element stays open for an attribute, and the end call then
             // writes the closing "/>".
             int s = rtXmlEncEmptyElement(c, "t", nullptr, nullptr, FALSE);
             s = s ? s : rtXmlEncUTF8Attr(c, "a", "1");
             return s ? s : rtXmlEncEndElement(c, "t", nullptr);
         },
         "<t a=\"1\"/>"},
        {"terminated empty element",
         [](RtxContext* c) { return rtXmlEncEmptyElement(c, "t", nullptr, nullptr, TRUE); },
         "<t/>"},
        {"CR in text kept as reference, TAB and LF as is",
         [](RtxContext* c) { return rtXmlEncUTF8Str(c, "a\r\nb\tc", "t", nullptr); },
         "<t>a&#13;\nb\tc</t>"},
        {"TAB LF CR in attribute as references",
         [](RtxContext* c) {
             // In an attribute, TAB, LF and CR become &#9;, &#10; and &#13; alongside the usual
             // entities. In text only CR is replaced, as the case before shows.
             int s = rtXmlEncStartElement(c, "t", nullptr, nullptr, FALSE);
             s = s ? s : rtXmlEncUTF8Attr(c, "a", "x\ty\nz\r<\"'&");
             return s ? s : rtXmlEncEndElement(c, "t", nullptr);
         },
         "<t a=\"x&#9;y&#10;z&#13;&lt;&quot;&apos;&amp;\"/>"},
        {"CDATA split at ]]>",
         [](RtxContext* c) {
             // Every "]]>" ends the section after its "]]" and starts a new one with ">".
             // "x]]>y]]]>" gives three sections: "x]]", ">y]]]" and ">".
             RtXmlString v = {TRUE, "x]]>y]]]>"};
             return rtXmlEncString(c, &v, "t", nullptr);
         },
         "<t><![CDATA[x]]]]><![CDATA[>y]]]]]><![CDATA[>]]></t>"},
        {"CDATA with CR and null text",
         [](RtxContext* c) {
             // A CR cannot stay inside CDATA, so the section is closed, &#13; is written and a new
             // section opens. A null CDATA text still writes an empty section.
             RtXmlString v = {TRUE, "a\rb"}, n = {TRUE, nullptr};
             int s = rtXmlEncString(c, &v, "t", nullptr);
             return s ? s : rtXmlEncString(c, &n, "u", nullptr);
         },
         "<t><![CDATA[a]]>&#13;<![CDATA[b]]></t>\n<u><![CDATA[]]></u>"},
        {"UTF-8 passes unchanged",
         [](RtxContext* c) {
             // Two-, three- and four-byte UTF-8 sequences are copied without escaping.
             return rtXmlEncUTF8Str(c, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "t", nullptr);
         },
         "<t>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</t>"},
        {"nested end tags on new lines",
         [](RtxContext* c) {
             // Each level indents three more spaces, and end tags of elements with children go on
             // a line of their own.
             int s = rtXmlEncStartElement(c, "a", nullptr, nullptr, TRUE);
             s = s ? s : rtXmlEncStartElement(c, "b", nullptr, nullptr, TRUE);
             s = s ? s : rtXmlEncUTF8Str(c, "t", "c", nullptr);
             s = s ? s : rtXmlEncEndElement(c, "b", nullptr);
             return s ? s : rtXmlEncEndElement(c, "a", nullptr);
         },
         "<a>\n   <b>\n      <c>t</c>\n   </b>\n</a>"},
        {"raw XML without name on its own line",
         [](RtxContext* c) {
             // Raw text with no name is copied unescaped onto its own indented line inside the
             // open element.
             int s = rtXmlEncStartElement(c, "a", nullptr, nullptr, FALSE);
             s = s ? s : rtXmlEncAnyStr(c, "<x>1</x>", nullptr, nullptr);
             return s ? s : rtXmlEncEndElement(c, "a", nullptr);
         },
         "<a>\n   <x>1</x>\n</a>"},
        {"raw XML with name; empty raw text gives empty element",
         [](RtxContext* c) {
             // A name wraps the raw text in that element. Empty text with a name gives an empty
             // element, and empty text with no name writes nothing at all.
             int s = rtXmlEncStartElement(c, "a", nullptr, nullptr, TRUE);
             s = s ? s : rtXmlEncAnyStr(c, "<x/>", "w", nullptr);
             s = s ? s : rtXmlEncAnyStr(c, "", "v", nullptr);
             s = s ? s : rtXmlEncAnyStr(c, "", nullptr, nullptr);
             return s ? s : rtXmlEncEndElement(c, "a", nullptr);
         },
         "<a>\n   <w><x/></w>\n   <v/>\n</a>"},
        {"indent 0 writes one line",
         [](RtxContext* c) {
             // With indent 0 there are no newlines at all, only tags.
             rtXmlSetIndent(c, 0);
             int s = rtXmlEncStartElement(c, "a", nullptr, nullptr, TRUE);
             s = s ? s : rtXmlEncUTF8Str(c, "1", "b", nullptr);
             s = s ? s : rtXmlEncEmptyElement(c, "c", nullptr, nullptr, TRUE);
             return s ? s : rtXmlEncEndElement(c, "a", nullptr);
         },
         "<a><b>1</b><c/></a>"},
        {"indent character and width",
         [](RtxContext* c) {
             // Width 1 with a TAB character gives one TAB per level.
             rtXmlSetIndent(c, 1);
             rtXmlSetIndentChar(c, '\t');
             int s = rtXmlEncStartElement(c, "a", nullptr, nullptr, TRUE);
             s = s ? s : rtXmlEncEmptyElement(c, "b", nullptr, nullptr, TRUE);
             return s ? s : rtXmlEncEndElement(c, "a", nullptr);
         },
         "<a>\n\t<b/>\n</a>"},
        {"null name end tag writes nothing",
         [](RtxContext* c) {
             // Text with no name is written straight into a. A null-name end tag writes nothing
             // and pops nothing, so the end tag for a still matches.
             int s = rtXmlEncStartElement(c, "a", nullptr, nullptr, TRUE);
             s = s ? s : rtXmlEncUTF8Str(c, "v", nullptr, nullptr);
             s = s ? s : rtXmlEncEndElement(c, nullptr, nullptr);
             return s ? s : rtXmlEncEndElement(c, "a", nullptr);
         },
         "<a>v</a>"},
        {"default namespace and prefixed declarations",
         [](RtxContext* c) {
             // An empty prefix declares the default namespace. Child b in urn:d therefore has no
             // prefix, while a in urn:q takes q.
             RtxDList l{};
             rtXmlNSAddNamespace(c, &l, "", "urn:d");
             rtXmlNSAddNamespace(c, &l, "q", "urn:q");
             RtXmlNamespace qNS = {nullptr, "urn:q"}, dNS = {nullptr, "urn:d"};
             int s = rtXmlEncStartElement(c, "a", &qNS, &l, FALSE);
             s = s ? s : rtXmlEncNSAttrs(c, &l);
             s = s ? s : rtXmlEncUTF8Str(c, "1", "b", &dNS);
             return s ? s : rtXmlEncEndElement(c, "a", &qNS);
         },
         "<q:a xmlns=\"urn:d\" xmlns:q=\"urn:q\">\n   <b>1</b>\n</q:a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RtxContext ctx;
        ASSERT_EQ(0, rtXmlInitContext(&ctx));
        ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, nullptr, 0));
        // No declaration, so the output starts with the first tag.
        rtXmlSetEncDocHdr(&ctx, FALSE);
        ASSERT_EQ(0, rtXmlEncStartDocument(&ctx));
        EXPECT_EQ(0, c.write(&ctx));
        EXPECT_EQ(0, rtXmlEncEndDocument(&ctx));
        EXPECT_EQ(std::string(c.expected),
                  std::string((const char*)ctx.buffer.data, ctx.buffer.byteIndex));
        EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctx));
        rtxFreeContext(&ctx);
    }
}

// Ending a document that was never started returns 0 and writes nothing. Starting one that has
// already begun is ignored.
TEST_F(XmlWriterTest, DocumentStartAndEndRules) {
    EXPECT_EQ(0, rtXmlEncEndDocument(pctxt)); /* nothing begun */
    EXPECT_EQ(0u, ctxt.buffer.byteIndex);
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    uint32_t afterDecl = ctxt.buffer.byteIndex;
    EXPECT_EQ(0, rtXmlEncStartDocument(pctxt)); /* already under way */
    EXPECT_EQ(afterDecl, ctxt.buffer.byteIndex);
    ASSERT_EQ(0, rtXmlEncStartSoapEnv(pctxt));
    RtXmlNamespace bodyNS = {"SOAP-ENV", nullptr};
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "Body", &bodyNS, nullptr, TRUE));
    // Body is still open, so the end is refused with RTERR_XMLSTATE, and that status is also
    // logged as the last error.
    EXPECT_EQ(RTERR_XMLSTATE, rtXmlEncEndDocument(pctxt)); /* Body still open */
    EXPECT_EQ(RTERR_XMLSTATE, lastStatus());

    /* Without declaration an unfinished document is not reported. */
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    rtXmlSetEncDocHdr(pctxt, FALSE);
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "a", nullptr, nullptr, FALSE));
    EXPECT_EQ(0, rtXmlEncEndDocument(pctxt));
    EXPECT_EQ("<a>", out());
    EXPECT_TRUE(nulTerminated());
}

// The byte order mark must be the first three bytes. The pending xsi:type goes on the envelope,
// with its quote escaped as &quot;.
TEST_F(XmlWriterTest, ByteOrderMarkAndXsiValuesOnEnvelope) {
    rtXmlSetWriteBOM(pctxt, TRUE);
    rtXmlSetXSITypeAttr(pctxt, "ex:T\"1");
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    ASSERT_EQ(0, rtXmlEncStartSoapEnv(pctxt));
    std::string text = out();
    EXPECT_EQ(0, text.compare(0, 3, "\xEF\xBB\xBF"));
    EXPECT_NE(std::string::npos,
              text.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xsi:type=\"ex:T&quot;1\">"));
    // The xsi type is used up by the envelope, so the pending value is cleared.
    EXPECT_EQ(nullptr, rtXmlGetCtxtAppInfo(pctxt)->xsiType);
    /* Nothing pending any more: the echo element gets no xsi attribute. */
    uint32_t before = ctxt.buffer.byteIndex;
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "e", nullptr, nullptr, FALSE));
    uint32_t afterTag = ctxt.buffer.byteIndex;
    EXPECT_EQ(0, rtXmlEncXSIAttrs(pctxt, FALSE));
    // Nothing is pending any more, so rtXmlEncXSIAttrs writes no bytes to the open tag.
    EXPECT_EQ(afterTag, ctxt.buffer.byteIndex);
    EXPECT_LT(before, afterTag);
}

// An end tag for "b" while "a" is open fails without writing anything. The logged error carries
// the expected name first and the parsed name second.
TEST_F(XmlWriterTest, MismatchedEndTagFailsAndWritesNothing) {
    rtXmlSetEncDocHdr(pctxt, FALSE);
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "a", nullptr, nullptr, TRUE));
    ASSERT_EQ(0, rtXmlEncUTF8Str(pctxt, "1", "b", nullptr));
    uint32_t before = ctxt.buffer.byteIndex;
    EXPECT_EQ(RTERR_IDNOTFOU, rtXmlEncEndElement(pctxt, "b", nullptr));
    EXPECT_EQ(before, ctxt.buffer.byteIndex);
    ASSERT_EQ(1u, errorCount());
    RtxErrInfo* info = (RtxErrInfo*)ctxt.errInfoList.tail->data;
    ASSERT_EQ(2, info->parmCount);
    EXPECT_STREQ("a", info->parms[0]);
    EXPECT_STREQ("b", info->parms[1]);
    // The refused end tag leaves a on the element stack, so the proper end tag afterwards
    // succeeds.
    EXPECT_EQ(1u, ctxt.elemNameStack.count);
    EXPECT_EQ(0, rtXmlEncEndElement(pctxt, "a", nullptr));
}

TEST_F(XmlWriterTest, EndTagRepeatsThePrefixOfItsStartTag) {
    /* The caller's namespace record is shared and changed between start and
     * end tag: the end tag still matches the start tag. */
    rtXmlSetEncDocHdr(pctxt, FALSE);
    // The list maps urn:p to p; the start tag fills that prefix into the caller's record.
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, "p", "urn:p");
    RtXmlNamespace ns = {nullptr, "urn:p"};
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "a", &ns, &l, TRUE));
    EXPECT_STREQ("p", ns.prefix);
    // Clearing the caller's prefix has no effect, because the end tag uses the prefix stored with
    // the start tag.
    ns.prefix = nullptr;
    ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "a", &ns));
    EXPECT_EQ("<p:a/>", out());
}

// The first document is left with an envelope, an open element and a namespace scope, as a failed
// encode would leave it.
TEST_F(XmlWriterTest, NewDocumentClosesWhatAFailedOneLeftOpen) {
    RtxDList l{};
    rtXmlNSAddNamespace(pctxt, &l, "p", "urn:p");
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    ASSERT_EQ(0, rtXmlEncStartSoapEnv(pctxt));
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "a", nullptr, &l, FALSE));
    ASSERT_EQ(0, rtXmlEncNSAttrs(pctxt, &l));
    /* The encode fails here; the server installs a fresh buffer. */
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    // The new start clears the scope count, the list of written declarations, the element stack
    // and the level. urn:p then maps to an empty prefix.
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);
    EXPECT_EQ(0, pInfo->nsScopeCount);
    EXPECT_EQ(0u, pInfo->encodedNSList.count);
    EXPECT_EQ(0u, ctxt.elemNameStack.count);
    EXPECT_EQ(0, ctxt.level);
    EXPECT_STREQ("", rtXmlNSGetPrefix(pctxt, "urn:p"));
    ASSERT_EQ(0, rtXmlEncStartSoapEnv(pctxt));
    RtXmlNamespace ns = {nullptr, "urn:p"};
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "a", &ns, &l, FALSE));
    ASSERT_EQ(0, rtXmlEncNSAttrs(pctxt, &l));
    // Because the old declaration was forgotten, xmlns:p is written again on the new element.
    EXPECT_NE(std::string::npos, out().find("<p:a xmlns:p=\"urn:p\""));
}

// The facets of 3 total and 1 fraction digit are never used by the failed encode.
TEST_F(XmlWriterTest, NewDocumentDropsDigitFacetsAFailedOneLeftPending) {
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 3, 1));
    /* The encode fails before its decimal is written; a fresh buffer follows. */
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    ASSERT_EQ(0, rtXmlEncStartDocument(pctxt));
    // The new document drops them, so 3.14159 is written in full instead of being limited to the
    // pending digits.
    ASSERT_EQ(0, rtXmlEncDecimal(pctxt, 3.14159, "d", nullptr, nullptr));
    EXPECT_EQ(std::string(kDecl) + "\n<d>3.14159</d>", out());
}

// Up to 300 start tags are tried; depth counts only the ones that succeed.
TEST_F(XmlWriterTest, NestingBeyondLimitIsRefused) {
    rtXmlSetEncDocHdr(pctxt, FALSE);
    rtXmlSetIndent(pctxt, 0);
    int stat = 0, depth = 0;
    while (stat == 0 && depth < 300) {
        stat = rtXmlEncStartElement(pctxt, "a", nullptr, nullptr, TRUE);
        depth += (stat == 0);
    }
    // The refusal comes at exactly RTXML_MAX_LEVEL open elements with RTERR_TOODEEP. Every
    // accepted level can then be closed, bringing the level back to 0.
    EXPECT_EQ(RTERR_TOODEEP, stat);
    EXPECT_EQ(RTXML_MAX_LEVEL, depth);
    for (int i = 0; i < depth; i++)
        ASSERT_EQ(0, rtXmlEncEndElement(pctxt, "a", nullptr));
    EXPECT_EQ(0, ctxt.level);
}

TEST_F(XmlWriterTest, EndTagAfterClosedStartTagOnEmptyOutputIsStateError) {
    rtXmlSetEncDocHdr(pctxt, FALSE);
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "a", nullptr, nullptr, TRUE));
    ctxt.buffer.byteIndex = 0; /* as if the buffer had been emptied */
    // The start tag is closed, but no written bytes remain behind it, so the end tag is refused
    // with RTERR_XMLSTATE.
    EXPECT_EQ(RTERR_XMLSTATE, rtXmlEncEndElement(pctxt, "a", nullptr));
}

TEST(XmlWriterFixedBuffer, OverflowIsReportedAndNulAlwaysFits) {
    /* Find the length of a small document, then write it into caller
     * buffers of exactly that size and one byte more. */
    auto writeDoc = [](RtxContext* c) {
        rtXmlSetEncDocHdr(c, FALSE);
        int s = rtXmlEncStartDocument(c);
        s = s ? s : rtXmlEncUTF8Str(c, "value", "elem", nullptr);
        return s ? s : rtXmlEncEndDocument(c);
    };
    RtxContext ctx;
    ASSERT_EQ(0, rtXmlInitContext(&ctx));
    ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, nullptr, 0));
    ASSERT_EQ(0, writeDoc(&ctx));
    // len counts the document bytes only, not the NUL that follows them.
    const uint32_t len = ctx.buffer.byteIndex;
    rtxFreeContext(&ctx);

    for (uint32_t extra = 0; extra <= 1; extra++) {
        SCOPED_TRACE(extra);
        // One byte beyond the size handed to the writer works as a guard and must keep 0xAA.
        std::vector<uint8_t> buf(len + extra + 1, 0xAA);
        ASSERT_EQ(0, rtXmlInitContext(&ctx));
        ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, buf.data(), (int)(len + extra)));
        int stat = writeDoc(&ctx);
        if (extra == 0) {
            // With exactly len bytes the document fits but its NUL does not, so the write reports
            // RTERR_BUFOVFLW.
            EXPECT_EQ(RTERR_BUFOVFLW, stat);
        } else {
            EXPECT_EQ(0, stat);
            // With one spare byte the NUL lands right after the document.
            EXPECT_EQ(0, buf[len]);
        }
        EXPECT_EQ(0xAA, buf[len + extra]); /* never beyond the buffer */
        rtxFreeContext(&ctx);
    }
    /* Far too small: overflow, nothing beyond the buffer. */
    uint8_t small[8];
    memset(small, 0xAA, sizeof(small));
    ASSERT_EQ(0, rtXmlInitContext(&ctx));
    // Only 4 of the 8 bytes are given to the writer, so small[4] must stay untouched.
    ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, small, 4));
    EXPECT_EQ(RTERR_BUFOVFLW, writeDoc(&ctx));
    EXPECT_EQ(0xAA, small[4]);
    rtxFreeContext(&ctx);
}

TEST(XmlWriterFixedBuffer, HeapBufferGrowsForTheNul) {
    RtxContext ctx;
    ASSERT_EQ(0, rtXmlInitContext(&ctx));
    ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, nullptr, 16));
    rtXmlSetEncDocHdr(&ctx, FALSE);
    ASSERT_EQ(0, rtXmlEncStartDocument(&ctx));
    // "<abc>12345</abc>" is 5 + 5 + 6 = 16 bytes and fills the 16-byte heap buffer exactly.
    ASSERT_EQ(0, rtXmlEncUTF8Str(&ctx, "12345", "abc", nullptr)); /* 16 bytes */
    ASSERT_EQ(16u, ctx.buffer.byteIndex);
    // Ending the document grows the heap buffer so the NUL fits at index 16.
    ASSERT_EQ(0, rtXmlEncEndDocument(&ctx));
    EXPECT_GT(ctx.buffer.size, 16u);
    EXPECT_EQ(0, ctx.buffer.data[16]);
    rtxFreeContext(&ctx);
}

TEST(XmlWriterStream, DocumentThroughAStreamEqualsTheBufferedOne) {
    /* The same response written into the buffer and to a memory stream
     * (through the direct-buffer stream, with start tags already passed on
     * when their end tag comes). */
    std::string text(3000, 'x');
    // Every 7th character is '<', which is 429 of them. Each grows from 1 to 4 bytes as &lt;, so
    // the text is written as 3000 + 429 × 3 = 4287 bytes, larger than a small stream block.
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = '<';
    auto body = [&](RtxContext* c) {
        int s = rtXmlEncUTF8Str(c, text.c_str(), "t", nullptr);
        s = s ? s : rtXmlEncEmptyElement(c, "e", nullptr, nullptr, TRUE);
        s = s ? s : rtXmlEncStartElement(c, "f", nullptr, nullptr, TRUE);
        return s ? s : rtXmlEncEndElement(c, "f", nullptr);
    };
    std::string buffered, streamed;
    for (int viaStream = 0; viaStream <= 1; viaStream++) {
        SCOPED_TRACE(viaStream);
        RtxContext ctx;
        ASSERT_EQ(0, rtXmlInitContext(&ctx));
        // The 64 KB block is zero-filled, so the streamed text can be read as a C string up to its
        // first NUL.
        std::vector<uint8_t> block(64 * 1024, 0);
        if (viaStream)
            ASSERT_EQ(0, rtxStreamMemoryCreateWriter(&ctx, block.data(), (uint32_t)block.size()));
        else
            ASSERT_EQ(0, rtXmlSetEncBufPtr(&ctx, nullptr, 0));
        RtxDList nsAttrs{};
        ASSERT_EQ(0, writeResponse(&ctx, "echo", &nsAttrs, [&] { return body(&ctx); }));
        if (viaStream) {
            streamed = std::string((const char*)block.data());
        } else {
            buffered = std::string((const char*)ctx.buffer.data, ctx.buffer.byteIndex);
        }
        EXPECT_EQ(0u, rtxErrGetErrorCnt(&ctx));
        rtxFreeContext(&ctx);
    }
    EXPECT_TRUE(buffered == streamed); /* not printed: 3000-byte text */
    EXPECT_EQ(buffered.size(), streamed.size());
    // Through the stream too, an empty element and a closed start-end pair keep their short forms
    // and indentation.
    EXPECT_NE(std::string::npos, streamed.find("<e/>\n         <f/>"));
    ParsedXml parsed = parseWithLibxml2(streamed);
    EXPECT_TRUE(parsed.wellFormed && parsed.nsWellFormed);
}
