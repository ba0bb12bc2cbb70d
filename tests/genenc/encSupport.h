/* encSupport.h - fixture and helpers of the generated-encoder tests: a
 * context encoding into a heap buffer with the namespace table installed,
 * builders of record values in the context heap, the response document
 * around an echo element's content, the error listing, and libxml2 as the
 * independent judge of every document written. */
#ifndef ENCSUPPORT_H
#define ENCSUPPORT_H

#include "../rtXmlEncFixture.h"
#include "examplesWSDLEnc.h"
#include "rtXmlContext.h"
#include "rtXmlEncoder.h"
#include "rtxError.h"
#include "rtxMemory.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#define EX_NS "http://www.w3.org/2002/ws/databinding/examples/6/09/"

/* The document every response shares, around the echo element. */
inline std::string responseHead() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "   <SOAP-ENV:Body>\n"
           "      ";
}

inline std::string responseTail() {
    return "\n   </SOAP-ENV:Body>\n</SOAP-ENV:Envelope>";
}

/* The whole response of echo element `echo` (declaring the examples
 * namespace as its default namespace) whose content is `content`: its
 * children start on a new line indented by nine blanks. */
inline std::string response(const std::string& echo, const std::string& content) {
    return responseHead() + "<" + echo + " xmlns=\"" EX_NS "\">" + content + "\n      </" + echo +
           ">" + responseTail();
}

/* One child element of the echo element, on its own line. */
inline std::string child(const std::string& text) {
    return "\n         " + text;
}

/* An element two levels below the echo element (its grandchild). */
inline std::string grand(const std::string& text) {
    return "\n            " + text;
}

inline void silentXmlErrors(void*, const char*, ...) {}

/* TRUE when libxml2 reads the text as a namespace-well-formed document. */
inline bool nsWellFormed(const std::string& text) {
    xmlSetGenericErrorFunc(nullptr, silentXmlErrors);
    xmlParserCtxtPtr pc = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadMemory(pc, text.data(), (int)text.size(), "reply.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool ok = doc != nullptr && pc->wellFormed && pc->nsWellFormed;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(pc);
    return ok;
}

/* One document of a table: how to build and encode it, and the document
 * expected. */
struct DocCase {
    const char* name;
    std::function<int()> encode;
    std::string expected;
};

/* The writer fixture with the namespace URI table of the message encoders
 * installed. */
class GenEncTest : public RtXmlEncFixture {
  public:
    void SetUp() override {
        RtXmlEncFixture::SetUp();
        rtXmlNSSetURITable(pctxt, g_echoserver_NSURI, g_echoserver_NSURI_COUNT);
    }

    /* A fresh buffer for the next document, as the server installs one. */
    void freshBuffer() {
        ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, nullptr, 0));
    }
    /* The error listing of the context. */
    std::string listing() {
        char* text = rtxErrGetText(pctxt, nullptr, nullptr);
        return text != nullptr ? text : "";
    }

    /* Encodes every case on this context, each into a fresh buffer, and
     * compares the document; every document must also read back as
     * namespace-well-formed XML. */
    void runTable(const std::vector<DocCase>& cases) {
        for (const DocCase& c : cases) {
            SCOPED_TRACE(c.name);
            freshBuffer();
            rtxErrReset(pctxt);
            EXPECT_EQ(0, c.encode()) << listing();
            EXPECT_EQ(c.expected, out());
            EXPECT_TRUE(nsWellFormed(out())) << out();
        }
    }

    /* ---- values in the context heap ---- */
    RtXmlString str(const char* text, bool cdata = false) {
        RtXmlString s;
        s.cdata = cdata ? TRUE : FALSE;
        s.value = text;
        return s;
    }
    template <typename T> T* heap(const T& value) {
        T* p = static_cast<T*>(rtxMemHeapAlloc(pctxt, sizeof(T)));
        std::memcpy(static_cast<void*>(p), &value, sizeof(T));
        return p;
    }
    template <typename T> void add(RtxDList& list, const T& item) {
        rtxDListAppend(pctxt, &list, heap(item));
    }
    void addText(RtxDList& list, const char* text, bool cdata = false) {
        add(list, str(text, cdata));
    }
    void declare(RtxDList& list, const char* prefix, const char* uri) {
        RtXmlNamespace ns;
        ns.prefix = prefix;
        ns.uri = uri;
        add(list, ns);
    }
    RtxOctets octets(const uint8_t* bytes, uint32_t n) {
        RtxOctets o;
        o.numocts = n;
        o.data = const_cast<uint8_t*>(bytes);
        return o;
    }
};

/* A case's encode step: the element record of test T, zeroed and
 * initialized, filled by the block `fill` (naming it r), then written by
 * the test's document encoder. */
#define ECHO_DOC(T, fill)                                                                          \
    [&] {                                                                                          \
        echo##T##_ELEM r{};                                                                        \
        Init_echo##T##_ELEM(pctxt, &r);                                                            \
        fill;                                                                                      \
        return XmlE_echo##T(pctxt, &r);                                                            \
    }

#endif
