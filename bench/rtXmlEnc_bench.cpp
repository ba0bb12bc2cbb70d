/* rtXmlEnc_bench.cpp - writing a response document with our XML writer
 * beside libxml2's xmlTextWriter into memory, same content and layout:
 * a SOAP envelope around an echo element with 1000 nested items, each with
 * two attributes and a text child; the texts total about 1 MB and are full
 * of characters that need escaping. A small variant (20 items, ~20 KB)
 * shows the fixed costs of one typical response. Compare the two
 * benchmarks of each size (ratio = libxml2 time / our time). */
#include "rtXmlEncoder.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <string>

namespace {

// Only the libxml2 writer uses kEnvNS and kXsiNS, declaring the envelope and xsi namespaces
// itself; the other writer names only kExNS and leaves the envelope to rtXmlEncStartSoapEnv.
const char kExNS[] = "http://www.w3.org/2002/ws/databinding/examples/6/09/";
const char kEnvNS[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kXsiNS[] = "http://www.w3.org/2001/XMLSchema-instance";

/* About 1 KB of text with < > & " ' and line breaks among plain words. */
std::string makeText() {
    std::string piece = "if (a < b && c > d) { say(\"it's\"); }\n";
    // The 37-byte piece is appended until the text reaches 1024 bytes: 27 copies make 999, so 28
    // copies give 1036 bytes, and 1000 items carry about 1 MB of text.
    std::string text;
    while (text.size() < 1024)
        text += piece;
    return text;
}

const std::string& itemText() {
    // Built once on the first call and shared by both writers, so every item of both documents
    // carries the same bytes.
    static const std::string text = makeText();
    return text;
}

int writeOurs(RtxContext* pctxt, int items) {
    const std::string& text = itemText();
    // nsAttrs holds the namespace declaration for echo; it is freed at the end on every path,
    // since a failed step only skips the later ones.
    RtxDList nsAttrs{};
    rtXmlNSAddNamespace(pctxt, &nsAttrs, "", kExNS);
    int stat = rtXmlSetEncBufPtr(pctxt, nullptr, 0);
    // Each step runs only while stat is still 0, so the first nonzero status is the one returned.
    stat = stat ? stat : rtXmlEncStartDocument(pctxt);
    stat = stat ? stat : rtXmlEncStartSoapEnv(pctxt);
    RtXmlNamespace bodyNS = {"SOAP-ENV", nullptr};
    stat = stat ? stat : rtXmlEncStartElement(pctxt, "Body", &bodyNS, nullptr, TRUE);
    RtXmlNamespace echoNS = {nullptr, kExNS};
    stat = stat ? stat : rtXmlEncStartElement(pctxt, "echo", &echoNS, &nsAttrs, FALSE);
    // The declarations are written straight after the echo start tag, before any child content.
    stat = stat ? stat : rtXmlEncNSAttrs(pctxt, &nsAttrs);
    char id[16];
    for (int i = 0; stat == 0 && i < items; i++) {
        // snprintf returns the digit count, which is passed as the value length; for i = 999 it is
        // 3.
        int n = snprintf(id, sizeof(id), "%d", i);
        stat = rtXmlEncStartElement(pctxt, "item", nullptr, nullptr, FALSE);
        // Name and value lengths are given explicitly: 2 for id, 4 for note, 7 for the value a&b
        // <c>.
        stat = stat ? stat : rtXmlEncUTF8Attr2(pctxt, "id", 2, id, (size_t)n);
        stat = stat ? stat : rtXmlEncUTF8Attr2(pctxt, "note", 4, "a&b <c>", 7);
        stat = stat ? stat : rtXmlEncUTF8Str(pctxt, text.c_str(), "name", nullptr);
        stat = stat ? stat : rtXmlEncEndElement(pctxt, "item", nullptr);
    }
    stat = stat ? stat : rtXmlEncEndElement(pctxt, "echo", &echoNS);
    stat = stat ? stat : rtXmlEncEndElement(pctxt, "Body", &bodyNS);
    stat = stat ? stat : rtXmlEncEndSoapEnv(pctxt);
    stat = stat ? stat : rtXmlEncEndDocument(pctxt);
    rtxDListFreeAll(pctxt, &nsAttrs);
    return stat;
}

size_t writeLibxml2(int items) {
    const std::string& text = itemText();
    xmlBufferPtr buf = xmlBufferCreate();
    xmlTextWriterPtr w = xmlNewTextWriterMemory(buf, 0);
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterSetIndentString(w, BAD_CAST "   ");
    xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
    xmlTextWriterStartElementNS(w, BAD_CAST "SOAP-ENV", BAD_CAST "Envelope", BAD_CAST kEnvNS);
    xmlTextWriterWriteAttributeNS(w, BAD_CAST "xmlns", BAD_CAST "xsi", nullptr, BAD_CAST kXsiNS);
    xmlTextWriterStartElementNS(w, BAD_CAST "SOAP-ENV", BAD_CAST "Body", nullptr);
    xmlTextWriterStartElementNS(w, nullptr, BAD_CAST "echo", BAD_CAST kExNS);
    char id[16];
    for (int i = 0; i < items; i++) {
        snprintf(id, sizeof(id), "%d", i);
        xmlTextWriterStartElement(w, BAD_CAST "item");
        xmlTextWriterWriteAttribute(w, BAD_CAST "id", BAD_CAST id);
        xmlTextWriterWriteAttribute(w, BAD_CAST "note", BAD_CAST "a&b <c>");
        xmlTextWriterWriteElement(w, BAD_CAST "name", BAD_CAST text.c_str());
        xmlTextWriterEndElement(w);
    }
    // Ending the document also closes the still-open echo, Body and Envelope elements and flushes
    // the writer.
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    // The length is read before the buffer is freed.
    size_t size = (size_t)xmlBufferLength(buf);
    xmlBufferFree(buf);
    return size;
}

void BM_RtXmlWriter(benchmark::State& state) {
    // One context serves all iterations; each call writes the document again into its buffer.
    RtxContext ctxt;
    rtXmlInitContext(&ctxt);
    int items = (int)state.range(0);
    size_t bytes = 0;
    for (auto _ : state) {
        if (writeOurs(&ctxt, items) != 0) {
            state.SkipWithError("encode failed");
            break;
        }
        // After a call, byteIndex holds the length of the document just written.
        bytes = ctxt.buffer.byteIndex;
        benchmark::DoNotOptimize(ctxt.buffer.data);
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    state.counters["doc_bytes"] = (double)bytes;
    rtxFreeContext(&ctxt);
}

// Writer and buffer are created and freed inside every iteration, so their setup is part of the
// timed work.
void BM_Libxml2TextWriter(benchmark::State& state) {
    int items = (int)state.range(0);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = writeLibxml2(items);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
    state.counters["doc_bytes"] = (double)bytes;
}

} // namespace

BENCHMARK(BM_RtXmlWriter)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2TextWriter)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
