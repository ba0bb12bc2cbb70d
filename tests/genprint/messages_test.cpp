// Message printers: the label of the echo element, request and response
// alike, a long name cut in the message printer, and a real corpus message
// decoded and printed whole (when the decoders are built).
#include "genPrintFixture.h"

#if __has_include("examplesWSDLDec.h")
#include "examplesWSDLDec.h"
#include "rtXmlContext.h"
#include "rtxStreamMemory.h"

#include <fstream>
#include <sstream>
// Defined only when the decoder header is found, so the decoded-corpus test below is built only
// alongside the decoders.
#define GENPRINT_HAVE_DECODERS 1
#endif

namespace {

// Each printed line is the label, then the path through the echo element to the field. An empty
// complex type prints "<null>", while an empty sequence prints nothing. In the record row the id
// attribute prints after the three elements, and the echo element's own declaration prints last,
// as xmlns:ex with its URI in double quotes.
TEST_F(GenPrint, MessagePrintersLabelTheEchoElement) {
    EchoStringElementRequestMessage request{};
    request.echoStringElement.stringElement = text("abc");
    // Initialized straight from the request, which compiles only when the response type is the
    // same type or is built from it. The expected lines match the request's exactly.
    EchoStringElementResponseMessage response = request;
    EchoElementEmptyComplexTypeRequestMessage empty{};
    EchoElementEmptySequenceResponseMessage emptySeq{};
    EchoComplexTypeSequenceRequestMessage seq{};
    seq.echoComplexTypeSequence.complexTypeSequence.name = text("n");
    seq.echoComplexTypeSequence.complexTypeSequence.shade = text("s");
    seq.echoComplexTypeSequence.complexTypeSequence.length = 2;
    seq.echoComplexTypeSequence.complexTypeSequence.id = text("i");
    seq.echoComplexTypeSequence.complexTypeSequence.presence.hasId = 1;
    seq.echoComplexTypeSequence.nsAttrs = namespaces({{"ex", "urn:ex"}});
    expectCases({
        {"request", [&] { Print_EchoStringElementRequestMessage("m", &request); },
         "m.echoStringElement.stringElement = 'abc'\n"},
        {"response: the same lines",
         [&] { Print_EchoStringElementResponseMessage("m", &response); },
         "m.echoStringElement.stringElement = 'abc'\n"},
        {"empty complex type",
         [&] { Print_EchoElementEmptyComplexTypeRequestMessage("m", &empty); },
         "m.echoElementEmptyComplexType.elementEmptyComplexType = <null>\n"},
        {"empty sequence: no line",
         [&] { Print_EchoElementEmptySequenceResponseMessage("m", &emptySeq); }, ""},
        {"a record with attributes and the echo element's declarations",
         [&] { Print_EchoComplexTypeSequenceRequestMessage("m", &seq); },
         "m.echoComplexTypeSequence.complexTypeSequence.name = 'n'\n"
         "m.echoComplexTypeSequence.complexTypeSequence.shade = 's'\n"
         "m.echoComplexTypeSequence.complexTypeSequence.length = 2\n"
         "m.echoComplexTypeSequence.complexTypeSequence.id = 'i'\n"
         "m.echoComplexTypeSequence.xmlns:ex = \"urn:ex\"\n"},
    });
}

// Both printed lines cut the label to its first 511 characters: the value line and the declaration
// line.
TEST_F(GenPrint, MessagePrinterCutsALongNameAt511) {
    // 600 characters in a buffer of exactly that size: nothing past it is read
    std::vector<char> name(601, 'q');
    // The terminator sits in the last of the 601 elements, so the name is exactly 600 characters
    // long.
    name[600] = '\0';
    EchoBooleanElementRequestMessage msg{};
    msg.echoBooleanElement.booleanElement = 1;
    msg.echoBooleanElement.nsAttrs = namespaces({{"p", "urn:p"}});
    EXPECT_EQ(
        std::string(511, 'q') + " = true\n" + std::string(511, 'q') + ".xmlns:p = \"urn:p\"\n",
        rtxTestCaptureStdout([&] { Print_EchoBooleanElementRequestMessage(name.data(), &msg); }));
}

#ifdef GENPRINT_HAVE_DECODERS
// Reads a SOAP 1.1 corpus file in binary mode, decodes it from memory, and prints it. Elements
// print first, including title_1 for the element. Then come the phone and title attributes, then
// the declaration of the ex prefix.
TEST_F(GenPrint, DecodedCorpusMessagePrintsWhole) {
    std::ifstream in(std::string(RT_CORPUS_DIR) +
                         "/soap11/AttributeElementNameClash/"
                         "echoAttributeElementNameClash-AttributeElementNameClash01-soap11.xml",
                     std::ios::binary);
    ASSERT_TRUE(in) << "corpus message missing";
    std::ostringstream body;
    body << in.rdbuf();
    const std::string doc = body.str();

    RtxContext ctxt;
    ASSERT_EQ(0, rtXmlInitContext(&ctxt));
    // The stream reads the document's bytes from doc's buffer, with its size narrowed to 32 bits.
    ASSERT_EQ(0, rtxStreamMemoryAttach(&ctxt, reinterpret_cast<const uint8_t*>(doc.data()),
                                       static_cast<uint32_t>(doc.size()), RTXSTRM_INPUT));
    EchoAttributeElementNameClashRequestMessage msg;
    ASSERT_EQ(0, XmlDec_EchoAttributeElementNameClashRequestMessage(&ctxt, &msg));
    std::string printed =
        rtxTestCaptureStdout([&] { Print_EchoAttributeElementNameClashRequestMessage("m", &msg); });
    // The context is freed only after printing, because the message was decoded with it. The
    // printed text is already held in a string by then.
    rtxFreeContext(&ctxt);

    EXPECT_EQ("m.echoAttributeElementNameClash.clientDetails.forename = 'Bobby'\n"
              "m.echoAttributeElementNameClash.clientDetails.surname = 'Sox'\n"
              "m.echoAttributeElementNameClash.clientDetails.title_1 = 'Mr'\n"
              "m.echoAttributeElementNameClash.clientDetails.phone = 15556667788\n"
              "m.echoAttributeElementNameClash.clientDetails.title = true\n"
              "m.echoAttributeElementNameClash.xmlns:ex = "
              "\"http://www.w3.org/2002/ws/databinding/examples/6/09/\"\n",
              printed);
}
#endif

} // namespace
