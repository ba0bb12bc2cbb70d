/* genencDocuments_test.cpp - whole documents from the message encoders and
 * the document encoders: the default-namespace declaration of the echo
 * element, a request's own prefix kept, the stand-alone string elements,
 * declarations of groups that no start tag can take, and what a failed
 * encode may not leave behind for the next document. */
#include "encSupport.h"

#include <cstdlib>

namespace {

std::string text(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

const RtXmlNamespace* nsAt(const RtxDList& list, int i) {
    const RtxDListNode* node = list.head;
    while (i-- > 0 && node != nullptr) {
        node = node->next;
    }
    return node != nullptr ? static_cast<const RtXmlNamespace*>(node->data) : nullptr;
}

void* failingMalloc(size_t) {
    return nullptr;
}

void* failingRealloc(void*, size_t) {
    return nullptr;
}

} // namespace

/* The record decoded from a request without declarations: the response
 * declares the examples namespace as the echo element's default namespace,
 * and the record keeps that declaration, so a second encoding adds none. */
TEST_F(GenEncTest, ResponseMessageAddsTheDefaultDeclarationOnce) {
    EchoStringElementResponseMessage msg{};
    Init_EchoStringElementResponseMessage(pctxt, &msg);
    msg.echoStringElement.stringElement = str("Hello & bye");
    const std::string expected = responseHead() + "<echoStringElement xmlns=\"" EX_NS "\">\n" +
                                 "         <stringElement>Hello &amp; bye</stringElement>\n" +
                                 "      </echoStringElement>" + responseTail();

    ASSERT_EQ(0, XmlEnc_EchoStringElementResponseMessage(pctxt, &msg)) << listing();
    EXPECT_EQ(expected, out());
    EXPECT_TRUE(nsWellFormed(out()));
    ASSERT_EQ(1u, msg.echoStringElement.nsAttrs.count);
    EXPECT_STREQ("", nsAt(msg.echoStringElement.nsAttrs, 0)->prefix);
    EXPECT_STREQ(EX_NS, nsAt(msg.echoStringElement.nsAttrs, 0)->uri);

    freshBuffer();
    ASSERT_EQ(0, XmlEnc_EchoStringElementResponseMessage(pctxt, &msg)) << listing();
    EXPECT_EQ(expected, out());
    EXPECT_EQ(1u, msg.echoStringElement.nsAttrs.count);
}

/* A request that declared the examples namespace under a prefix: the echo
 * element and its child keep the prefix; no default declaration. */
TEST_F(GenEncTest, RequestPrefixIsKeptOnEchoElementAndChildren) {
    EchoStringElementRequestMessage msg{};
    Init_EchoStringElementRequestMessage(pctxt, &msg);
    declare(msg.echoStringElement.nsAttrs, "ex", EX_NS);
    msg.echoStringElement.stringElement = str("v");

    ASSERT_EQ(0, XmlEnc_EchoStringElementRequestMessage(pctxt, &msg)) << listing();
    EXPECT_EQ(responseHead() + "<ex:echoStringElement xmlns:ex=\"" EX_NS "\">\n" +
                  "         <ex:stringElement>v</ex:stringElement>\n" +
                  "      </ex:echoStringElement>" + responseTail(),
              out());
    EXPECT_TRUE(nsWellFormed(out()));
    EXPECT_EQ(1u, msg.echoStringElement.nsAttrs.count);
}

/* A request that declared the examples namespace as its default namespace:
 * the response carries that declaration once. */
TEST_F(GenEncTest, RequestDefaultDeclarationIsNotRepeated) {
    EchoStringElementResponseMessage msg{};
    Init_EchoStringElementResponseMessage(pctxt, &msg);
    declare(msg.echoStringElement.nsAttrs, "", EX_NS);
    msg.echoStringElement.stringElement = str("v");

    ASSERT_EQ(0, XmlEnc_EchoStringElementResponseMessage(pctxt, &msg)) << listing();
    EXPECT_EQ(response("echoStringElement", "\n         <stringElement>v</stringElement>"), out());
    EXPECT_EQ(1u, msg.echoStringElement.nsAttrs.count);
}

/* Declarations of other namespaces keep their place; the added default
 * declaration comes last. */
TEST_F(GenEncTest, OtherDeclarationsComeFirst) {
    EchoStringElementResponseMessage msg{};
    Init_EchoStringElementResponseMessage(pctxt, &msg);
    declare(msg.echoStringElement.nsAttrs, "a", "urn:a");
    declare(msg.echoStringElement.nsAttrs, "xsi", "http://www.w3.org/2001/XMLSchema-instance");
    msg.echoStringElement.stringElement = str("v");

    ASSERT_EQ(0, XmlEnc_EchoStringElementResponseMessage(pctxt, &msg)) << listing();
    EXPECT_EQ(responseHead() + "<echoStringElement xmlns:a=\"urn:a\" xmlns=\"" EX_NS "\">\n" +
                  "         <stringElement>v</stringElement>\n" + "      </echoStringElement>" +
                  responseTail(),
              out());
    EXPECT_TRUE(nsWellFormed(out()));
    EXPECT_EQ(3u, msg.echoStringElement.nsAttrs.count);
}

TEST_F(GenEncTest, ComplexTypeAllWholeDocument) {
    EchoComplexTypeAllResponseMessage msg{};
    Init_EchoComplexTypeAllResponseMessage(pctxt, &msg);
    ComplexTypeAll& all = msg.echoComplexTypeAll.complexTypeAll;
    all.presence.hasId = 1;
    all.id = str("42");
    all.name = str("hat");
    all.shade = str("red");
    all.length = 7;
    all.elemOrder[0] = 1;
    all.elemOrder[1] = 2;
    all.elemOrder[2] = 0;

    ASSERT_EQ(0, XmlEnc_EchoComplexTypeAllResponseMessage(pctxt, &msg)) << listing();
    EXPECT_EQ(responseHead() + "<echoComplexTypeAll xmlns=\"" EX_NS "\">\n" +
                  "         <complexTypeAll id=\"42\">\n" + "            <shade>red</shade>\n" +
                  "            <length>7</length>\n" + "            <name>hat</name>\n" +
                  "         </complexTypeAll>\n" + "      </echoComplexTypeAll>" + responseTail(),
              out());
    EXPECT_TRUE(nsWellFormed(out()));
}

/* A value the content encoder refuses: its error gets one entry of the
 * document encoder and one of the message encoder. */
TEST_F(GenEncTest, RefusedValueThroughTheMessageEncoder) {
    EchoNonPositiveIntegerElementResponseMessage msg{};
    Init_EchoNonPositiveIntegerElementResponseMessage(pctxt, &msg);
    msg.echoNonPositiveIntegerElement.nonPositiveIntegerElement = 1;

    EXPECT_EQ(-16, XmlEnc_EchoNonPositiveIntegerElementResponseMessage(pctxt, &msg));
    std::string list = listing();
    size_t entries = 0;
    for (size_t at = list.find("Module: examplesWSDLEnc"); at != std::string::npos;
         at = list.find("Module: examplesWSDLEnc", at + 1)) {
        entries++;
    }
    EXPECT_EQ(3u, entries) << list;
    EXPECT_EQ(1u, rtxErrGetErrorCnt(pctxt));
}

/* The stand-alone string elements declare the examples namespace in the
 * context's own list, written on the envelope, once however often. */
TEST_F(GenEncTest, StandAloneStringElements) {
    RtXmlString value = str("T&", false);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns=\"" EX_NS "\">\n"
        "   <SOAP-ENV:Body>\n"
        "      <title>T&amp;</title>\n"
        "   </SOAP-ENV:Body>\n"
        "</SOAP-ENV:Envelope>";
    ASSERT_EQ(0, XmlE_title(pctxt, &value)) << listing();
    EXPECT_EQ(expected, out());
    EXPECT_TRUE(nsWellFormed(out()));
    freshBuffer();
    ASSERT_EQ(0, XmlE_title(pctxt, &value)) << listing();
    EXPECT_EQ(expected, out());
    EXPECT_EQ(1u, rtXmlGetCtxtAppInfo(pctxt)->namespaceList.count);

    freshBuffer();
    RtXmlString cdata = str("a<b", true);
    ASSERT_EQ(0, XmlE_middleName(pctxt, &cdata)) << listing();
    EXPECT_NE(std::string::npos, out().find("\n      <middleName><![CDATA[a<b]]></middleName>\n"));
    EXPECT_TRUE(nsWellFormed(out()));
}

/* Without memory for the default declaration the echo element would be
 * written in no namespace: the encode fails instead, before writing. */
TEST_F(GenEncTest, DeclarationWithoutMemoryFailsTheEncode) {
    echoStringElement_ELEM rec{};
    Init_echoStringElement_ELEM(pctxt, &rec);
    rec.stringElement = str("v");
    rtxMemSetAllocFuncs(failingMalloc, failingRealloc, std::free);
    for (int i = 0; i < 100000 && rtxMemHeapAlloc(pctxt, 16) != nullptr; i++) {
    }
    int stat = XmlE_echoStringElement(pctxt, &rec);
    rtxMemSetAllocFuncs(std::malloc, std::realloc, std::free);

    EXPECT_EQ(-10, stat);
    EXPECT_EQ("", out());
    EXPECT_EQ(0u, rec.nsAttrs.count);
    std::string list = listing();
    EXPECT_EQ(0u, list.find("ERROR: Status -10\nNo dynamic memory available\n")) << list;
    EXPECT_NE(std::string::npos, list.find("Module: examplesWSDLEnc")) << list;
}

/* Declarations of a group or of a later list item whose first element
 * comes after an earlier child have no start tag to go into and are not
 * written; those of a group right after its parent's start tag are. */
TEST_F(GenEncTest, GroupDeclarationsOnlyIntoAnOpenStartTag) {
    runTable({
        {"group right after the start tag",
         ECHO_DOC(SequenceMinOccurs0,
                  {
                      r.sequenceMinOccurs0.presence.hasSequenceMinOccurs0_1 = 1;
                      declare(r.sequenceMinOccurs0.sequenceMinOccurs0_1.nsAttrs, "q", "urn:q");
                  }),
         response("echoSequenceMinOccurs0",
                  child("<sequenceMinOccurs0 xmlns:q=\"urn:q\">") + grand(text("firstName", "")) +
                      grand(text("middleName", "")) + grand(text("lastName", "")) +
                      child("</sequenceMinOccurs0>"))},
        {"group after an earlier child",
         ECHO_DOC(SequenceSequenceElement,
                  {
                      r.sequenceSequenceElement.presence.hasSeq2 = 1;
                      declare(r.sequenceSequenceElement._seq2.nsAttrs, "p", "urn:p");
                  }),
         response("echoSequenceSequenceElement",
                  child("<sequenceSequenceElement>") + grand(text("firstName", "")) +
                      grand(text("middleName", "")) + child("</sequenceSequenceElement>"))},
        {"second item of a repeated group",
         ECHO_DOC(SequenceMaxOccursUnbounded,
                  {
                      for (const char* prefix : {"p", "r"}) {
                          BookPublications_1 g{};
                          Init_BookPublications_1(pctxt, &g);
                          declare(g.nsAttrs, prefix, prefix[0] == 'p' ? "urn:p" : "urn:r");
                          add(r.bookPublications._elemList, g);
                      }
                  }),
         response("echoSequenceMaxOccursUnbounded",
                  child("<bookPublications xmlns:p=\"urn:p\">") + grand(text("pubDate", "")) +
                      grand(text("pubISBN", "")) + grand(text("pubDate", "")) +
                      grand(text("pubISBN", "")) + child("</bookPublications>"))},
        {"choice group after the amount",
         ECHO_DOC(ComplexTypeSequenceChoice,
                  {
                      r.mortgage._choice2.t = 2;
                      declare(r.mortgage._choice2.nsAttrs, "m", "urn:m");
                  }),
         response("echoComplexTypeSequenceChoice",
                  child("<mortgage>") + grand("<amount/>") + grand("<interestonly>") +
                      "\n               <years>0</years>\n               <rate></rate>" +
                      grand("</interestonly>") + child("</mortgage>"))},
    });
}

namespace {

/* The document of `encode` on a context of its own. */
std::string onFreshContext(const std::function<int(RtxContext*)>& encode) {
    RtxContext c;
    EXPECT_EQ(0, rtXmlInitContext(&c));
    EXPECT_EQ(0, rtXmlSetEncBufPtr(&c, nullptr, 0));
    EXPECT_EQ(0, encode(&c));
    std::string text((const char*)c.buffer.data, c.buffer.byteIndex);
    rtxFreeContext(&c);
    return text;
}

int fractionDigitsDoc(RtxContext* pctxt, double value) {
    echoDecimalSimpleTypeFractionDigits_ELEM r{};
    Init_echoDecimalSimpleTypeFractionDigits_ELEM(pctxt, &r);
    r.decimalSimpleTypeFractionDigits = value;
    return XmlE_echoDecimalSimpleTypeFractionDigits(pctxt, &r);
}

int decimalDoc(RtxContext* pctxt, double value) {
    echoDecimalElement_ELEM r{};
    Init_echoDecimalElement_ELEM(pctxt, &r);
    r.decimalElement = value;
    return XmlE_echoDecimalElement(pctxt, &r);
}

} // namespace

/* A failed encode leaves nothing that changes the next document on the
 * same context: neither open elements nor a pending digit facet. */
TEST_F(GenEncTest, FailedEncodeLeavesNothingForTheNextDocument) {
    std::string good = onFreshContext([](RtxContext* c) { return fractionDigitsDoc(c, 3.14159); });
    EXPECT_EQ(-16, ECHO_DOC(NMTOKENSElement, {})());
    freshBuffer();
    ASSERT_EQ(0, fractionDigitsDoc(pctxt, 3.14159)) << listing();
    EXPECT_EQ(good, out());
    EXPECT_NE(std::string::npos, good.find(">3.14<"));
    EXPECT_TRUE(nsWellFormed(good));

    /* The digit facet is set, then the element's start tag finds no room. */
    freshBuffer();
    ASSERT_EQ(0, fractionDigitsDoc(pctxt, 1.0));
    size_t at = out().find("<decimalSimpleTypeFractionDigits>");
    ASSERT_NE(std::string::npos, at);
    std::vector<uint8_t> small(at + 3);
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, small.data(), (int)small.size()));
    EXPECT_EQ(-1, fractionDigitsDoc(pctxt, 1.0));
    freshBuffer();
    ASSERT_EQ(0, decimalDoc(pctxt, 3.14159)) << listing();
    EXPECT_EQ(onFreshContext([](RtxContext* c) { return decimalDoc(c, 3.14159); }), out());
    EXPECT_NE(std::string::npos, out().find(">3.14159<"));
}
