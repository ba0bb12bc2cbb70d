/* Decoding a record of typed values: our pull parser with its element table
 * and value decoders against libxml2's SAX parser with strtol / strtod in
 * its callbacks, over the same document held in memory. Each iteration
 * decodes the whole document and sums the values, so neither side can skip
 * work. Before timing, both sides must arrive at the same sum, or the case
 * is skipped with an error. Reported as bytes per second; compare the two
 * rows. */
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rtXmlContext.h"
#include "rtXmlp.h"
#include "rtxStreamMemory.h"

namespace {

/* <r> with n groups of an int, a double, a decimal and a string. */
std::string makeDoc(int n) {
    std::string doc = "<?xml version=\"1.0\"?><r xmlns=\"urn:ex\">";
    for (int k = 0; k < n; k++) {
        doc += "<i>" + std::to_string(k * 7919 - 100000) + "</i>";
        doc += "<d>" + std::to_string(k) + ".25E-3</d>";
        doc += "<m>-" + std::to_string(k) + ".50</m>";
        doc += "<s>text number " + std::to_string(k) + "</s>";
    }
    doc += "</r>";
    return doc;
}

const char* const kNs[] = {"urn:ex"};
const RtXmlElemDescr kRows[] = {{"i", 1, 1, 0}, {"d", 1, 1, 1}, {"m", 1, 1, 2}, {"s", 1, 1, 3}};

double decodeOurs(const std::string& doc) {
    RtxContext ctxt;
    rtXmlInitContext(&ctxt);
    rtxStreamMemoryCreateReader(&ctxt, (const uint8_t*)doc.data(), (uint32_t)doc.size());
    rtXmlpCreateReader(&ctxt);
    rtXmlpSetNamespaceTable(&ctxt, kNs, 1);
    double sum = 0;
    if (rtXmlpMatchStartTag(&ctxt, "r", 1) == 0) {
        for (;;) {
            int id = rtXmlpGetNextElemID(&ctxt, kRows, 4, -1, FALSE);
            if (id < 0 || id == 0x7FFFFFFF)
                break;
            int32_t i = 0;
            double d = 0;
            RtXmlString s = {FALSE, nullptr};
            switch (id) {
            case 0:
                rtXmlpDecInt(&ctxt, &i);
                sum += i;
                break;
            case 1:
                rtXmlpDecDouble(&ctxt, &d);
                sum += d;
                break;
            case 2:
                rtXmlpDecDecimal(&ctxt, &d, -1, -1);
                sum += d;
                break;
            default:
                rtXmlpDecXmlStr(&ctxt, &s);
                sum += (double)strlen(s.value);
                break;
            }
            rtXmlpMatchEndTag(&ctxt, -1);
        }
    }
    rtxFreeContext(&ctxt);
    return sum;
}

/* libxml2 SAX: collect each leaf's text, convert at its end tag. */
struct PeerState {
    std::string text;
    char elem = 0;
    double sum = 0;
};

void peerStart(void* ctx, const xmlChar* name, const xmlChar**) {
    PeerState* st = (PeerState*)ctx;
    st->elem = (char)name[0];
    st->text.clear();
}
void peerChars(void* ctx, const xmlChar* ch, int len) {
    ((PeerState*)ctx)->text.append((const char*)ch, (size_t)len);
}
void peerEnd(void* ctx, const xmlChar*) {
    PeerState* st = (PeerState*)ctx;
    switch (st->elem) {
    case 'i':
        st->sum += (double)strtol(st->text.c_str(), nullptr, 10);
        break;
    case 'd':
    case 'm':
        st->sum += strtod(st->text.c_str(), nullptr);
        break;
    case 's':
        st->sum += (double)st->text.size();
        break;
    }
    st->elem = 0;
}

double decodePeer(const std::string& doc) {
    xmlSAXHandler sax;
    memset(&sax, 0, sizeof(sax));
    sax.startElement = peerStart;
    sax.endElement = peerEnd;
    sax.characters = peerChars;
    PeerState st;
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(doc.data(), (int)doc.size());
    xmlSAXHandlerPtr own = ctxt->sax;
    ctxt->sax = &sax;
    ctxt->userData = &st;
    xmlParseDocument(ctxt);
    ctxt->sax = own;
    xmlFreeParserCtxt(ctxt);
    return st.sum;
}

/* Whether both decoders read the document alike (the decimal conversions
 * may differ in the last bit). */
bool sameSum(const std::string& doc) {
    double ours = decodeOurs(doc), peer = decodePeer(doc);
    return peer != 0 && std::fabs(ours - peer) <= 1e-9 * std::fabs(peer);
}

void BM_PullParserDecode(benchmark::State& state) {
    std::string doc = makeDoc((int)state.range(0));
    if (!sameSum(doc)) {
        state.SkipWithError("the decoders disagree on the document");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeOurs(doc));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}

void BM_Libxml2SaxDecode(benchmark::State& state) {
    xmlInitParser();
    std::string doc = makeDoc((int)state.range(0));
    if (!sameSum(doc)) {
        state.SkipWithError("the decoders disagree on the document");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePeer(doc));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}

BENCHMARK(BM_PullParserDecode)->Arg(10)->Arg(1000);
BENCHMARK(BM_Libxml2SaxDecode)->Arg(10)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
