/* rtXmlPull_bench.cpp - the pull reader beside libxml2's xmlTextReader and
 * expat, on the same in-memory documents: a small SOAP message, and wide
 * text-heavy and attribute-heavy documents of 1 and 10 MB (the pair shows
 * whether the cost is linear in size). Every reader touches every element
 * name, every attribute name and decoded value, and all text; the bytes
 * touched are summed so that nothing is optimised away. Throughput is
 * reported as bytes per second of input. */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <libxml/xmlreader.h>
#ifdef __has_include
#if __has_include(<expat.h>)
#include <expat.h>
// Set only when the expat header is found; the expat reader and its benchmark rows exist only
// then.
#define HAVE_EXPAT 1
#endif
#endif

#include "rtXmlContext.h"
#include "rtXmlPull.h"

namespace {

// The small document: nested namespaced elements, attributes and one &amp; reference inside text.
const char kSoap[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "   <SOAP-ENV:Body>\n"
    "      <echoComplexType xmlns=\"http://www.w3.org/2002/ws/databinding/examples/6/09/\">\n"
    "         <item id=\"1\" kind=\"a\">\n"
    "            <name>First item &amp; more</name>\n"
    "            <price>12.50</price>\n"
    "            <tags>red green blue</tags>\n"
    "         </item>\n"
    "         <item id=\"2\" kind=\"b\">\n"
    "            <name>Second item</name>\n"
    "            <price>7.25</price>\n"
    "            <tags>small</tags>\n"
    "         </item>\n"
    "      </echoComplexType>\n"
    "   </SOAP-ENV:Body>\n"
    "</SOAP-ENV:Envelope>\n";

/* Wide documents of about `size` bytes. */
std::string textHeavy(size_t size) {
    std::string doc = "<?xml version=\"1.0\"?>\n<root>\n";
    const std::string para =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
        "incididunt ut labore et dolore magna aliqua &amp; ut enim ad minim veniam, quis "
        "nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.";
    // Paragraphs are appended until the size is reached, so the document ends up slightly larger
    // than size, plus the closing root tag.
    for (int i = 0; doc.size() < size; i++)
        doc += "  <p n=\"" + std::to_string(i) + "\">" + para + "</p>\n";
    doc += "</root>\n";
    return doc;
}

std::string attrHeavy(size_t size) {
    // The x prefix is declared on root so that x:kind resolves; each rec is an empty element with
    // eight attributes, one of them holding a &lt; reference.
    std::string doc = "<?xml version=\"1.0\"?>\n<root xmlns:x=\"urn:x\">\n";
    for (int i = 0; doc.size() < size; i++)
        doc += "  <rec id=\"" + std::to_string(i) +
               "\" name=\"record name\" x:kind=\"alpha\" price=\"12.50\" "
               "qty=\"7\" note=\"a &lt; b\" flag=\"true\" code=\"ABC-123\"/>\n";
    doc += "</root>\n";
    return doc;
}

const std::string& docFor(int which, int mb) {
    static std::string soap = kSoap;
    // All five statics are declared before the first return, so the first call builds every
    // document, about 22 MB; BM_Read makes that call before its timing loop.
    static std::string t1 = textHeavy(1u << 20), t10 = textHeavy(10u << 20);
    static std::string a1 = attrHeavy(1u << 20), a10 = attrHeavy(10u << 20);
    // which 0 gives the SOAP message and ignores mb; 1 gives the text-heavy and any other value
    // the attribute-heavy document, where mb 1 picks the 1 MB one and any other mb the 10 MB one.
    if (which == 0)
        return soap;
    if (which == 1)
        return mb == 1 ? t1 : t10;
    return mb == 1 ? a1 : a10;
}

/* ---- our reader ---- */

size_t readValue(RtXmlReader* r) {
    RtXmlRdDataCtxt dc{};
    size_t n = 0;
    // Walks the value in chunks; a length of zero or below ends the walk. Each chunk adds its
    // length and its first byte, so the bytes are actually read.
    int len = rtXmlRdFirstData(r, &dc);
    while (len > 0) {
        n += (size_t)len + (uint8_t)dc.pChunk[0];
        len = rtXmlRdNextData(r, &dc);
    }
    return n;
}

size_t ourRead(const std::string& doc) {
    RtxContext ctxt;
    rtXmlInitContext(&ctxt);
    // The reader takes its input from the string's own bytes.
    rtxInitContextBuffer(&ctxt, (uint8_t*)doc.data(), (uint32_t)doc.size());
    RtXmlReader* r = rtXmlRdCreateXmlReader(&ctxt);
    r->mCharsNotExpected = FALSE;
    size_t touched = 0;
    // The first event is already in mLastEvent once the reader is made; the loop stops at the end
    // of the document or at any event kind of zero or below.
    int ev = (int)r->mLastEvent.kind;
    while (ev > 0 && ev != XMLRD_END_DOCUMENT) {
        if (ev == XMLRD_START_ELEMENT) {
            RtXmlStrFrag name;
            int16_t idx;
            rtXmlRdGetTagName(r, &name, &idx);
            touched += name.length + (uint8_t)name.value[0];
            int n = rtXmlRdGetAttributeCount(r);
            for (int i = 0; i < n; i++) {
                RtXmlAttrName an;
                rtXmlRdGetAttributeName(r, &an, &idx, (uint32_t)i);
                touched += an.localName.length + (uint8_t)an.localName.value[0];
                // The attribute must be selected before readValue, since the data calls read the
                // selected value.
                rtXmlRdSelectAttribute(r, (uint32_t)i);
                touched += readValue(r);
            }
        } else if (ev == XMLRD_CHARACTERS && r->mDataLen > 0) {
            touched += r->mDataLen + (uint8_t)r->mpData[0];
        }
        ev = rtXmlRdNext(r);
    }
    rtxFreeContext(&ctxt);
    return touched;
}

/* ---- libxml2's reader ---- */

size_t libxmlRead(const std::string& doc) {
    xmlTextReaderPtr r = xmlReaderForMemory(doc.data(), (int)doc.size(), nullptr, nullptr, 0);
    size_t touched = 0;
    while (xmlTextReaderRead(r) == 1) {
        int type = xmlTextReaderNodeType(r);
        if (type == XML_READER_TYPE_ELEMENT) {
            const xmlChar* name = xmlTextReaderConstLocalName(r);
            touched += strlen((const char*)name) + name[0];
            // Steps through the element's attributes while the call returns 1; the next
            // xmlTextReaderRead then moves on from the element.
            while (xmlTextReaderMoveToNextAttribute(r) == 1) {
                const xmlChar* an = xmlTextReaderConstLocalName(r);
                const xmlChar* v = xmlTextReaderConstValue(r);
                touched += strlen((const char*)an) + an[0] + strlen((const char*)v) + v[0];
            }
        } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
                   type == XML_READER_TYPE_WHITESPACE) {
            const xmlChar* v = xmlTextReaderConstValue(r);
            touched += strlen((const char*)v) + v[0];
        }
    }
    xmlFreeTextReader(r);
    return touched;
}

#ifdef HAVE_EXPAT
/* ---- expat ---- */

void XMLCALL expatStart(void* ud, const XML_Char* name, const XML_Char** atts) {
    size_t* touched = (size_t*)ud;
    *touched += strlen(name) + (uint8_t)name[0];
    // atts is a null-terminated list of name and value pairs, hence the step of 2.
    for (int i = 0; atts[i] != nullptr; i += 2)
        *touched +=
            strlen(atts[i]) + (uint8_t)atts[i][0] + strlen(atts[i + 1]) + (uint8_t)atts[i + 1][0];
}
void XMLCALL expatEnd(void*, const XML_Char*) {}
void XMLCALL expatText(void* ud, const XML_Char* s, int len) {
    size_t* touched = (size_t*)ud;
    *touched += (size_t)len + (uint8_t)s[0];
}

size_t expatRead(const std::string& doc) {
    // With namespace processing, expat reports a namespaced name as URI, the ':' separator and
    // local name, so its name lengths are longer than the other readers'.
    XML_Parser p = XML_ParserCreateNS(nullptr, ':');
    size_t touched = 0;
    XML_SetUserData(p, &touched);
    XML_SetElementHandler(p, expatStart, expatEnd);
    XML_SetCharacterDataHandler(p, expatText);
    // The whole document goes in one call marked final; the result is not checked.
    XML_Parse(p, doc.data(), (int)doc.size(), 1);
    XML_ParserFree(p);
    return touched;
}
#endif

template <size_t (*Read)(const std::string&)> void BM_Read(benchmark::State& state) {
    // The document is looked up before the loop, so building it stays out of the timing.
    const std::string& doc = docFor((int)state.range(0), (int)state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(doc));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}

void docArgs(benchmark::internal::Benchmark* b) {
    // Rows are labelled doc and mb; the SOAP message passes mb 0, which docFor ignores.
    b->ArgNames({"doc", "mb"});
    b->Args({0, 0});  /* small SOAP message */
    b->Args({1, 1});  /* text-heavy, 1 MB */
    b->Args({1, 10}); /* text-heavy, 10 MB */
    b->Args({2, 1});  /* attribute-heavy, 1 MB */
    b->Args({2, 10}); /* attribute-heavy, 10 MB */
}

BENCHMARK_TEMPLATE(BM_Read, ourRead)->Apply(docArgs);
BENCHMARK_TEMPLATE(BM_Read, libxmlRead)->Apply(docArgs);
#ifdef HAVE_EXPAT
BENCHMARK_TEMPLATE(BM_Read, expatRead)->Apply(docArgs);
#endif

} // namespace

BENCHMARK_MAIN();
