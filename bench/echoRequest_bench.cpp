/* One request's work without sockets: a corpus message held in memory is
 * decoded and its reply encoded exactly as the echo server does it (see
 * echoCorpus.h), beside the same message parsed and re-serialized by
 * libxml2 (xmlReadMemory + xmlDocDumpMemory) in the same run. Reported as
 * time per message (one iteration is one message); compare the rows of
 * one message.
 *
 * Messages: a built-in value, an attribute, a structure and a wildcard,
 * and "corpus", every message of the corpus in turn (refusals included:
 * the server does their work too).
 *
 * In the server the kernel's socket work runs between two requests and
 * pushes the runtime's code and data out of the caches. "ours-cold/corpus"
 * walks a buffer larger than the core's private caches before every
 * message (outside the timing); "cold-baseline" is that walk alone, the
 * timing's own cost, to be subtracted. */
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>

#include "echoCorpus.h"
#include "rtXmlContext.h"

namespace {

const char* const kTypical[] = {
    "echoIntElement-IntElement01-soap11",                   /* built-in value */
    "echoStringAttribute-StringAttribute01-soap11",         /* attribute */
    "echoComplexTypeSequence-ComplexTypeSequence01-soap11", /* structure */
    "echoExtendedSequenceLax-ExtendedSequenceLax02-soap11", /* wildcard */
};

std::vector<CorpusMessage> g_corpus;

void runOurs(benchmark::State& state, std::vector<const CorpusMessage*> msgs) {
    /* The server context lives for the whole run, as in the server. */
    RtxContext srv;
    if (rtXmlInitContext(&srv) != 0) {
        state.SkipWithError("context initialization failed");
        return;
    }
    if (msgs.size() == 1 && serveOne(&srv, *msgs[0]) != 0) {
        state.SkipWithError("the message is refused");
        rtxFreeContext(&srv);
        return;
    }
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const CorpusMessage& msg = *msgs[i];
        benchmark::DoNotOptimize(serveOne(&srv, msg));
        benchmark::DoNotOptimize(srv.buffer.data);
        bytes += msg.body.size();
        if (++i == msgs.size())
            i = 0;
    }
    state.SetBytesProcessed((int64_t)bytes);
    rtxFreeContext(&srv);
}

/* Larger than one core's L1 and L2 together on the machines we measure. */
std::vector<char> g_evict(4u << 20);

void evictCaches() {
    for (size_t k = 0; k < g_evict.size(); k += 64)
        g_evict[k]++;
    benchmark::ClobberMemory();
}

void runOursCold(benchmark::State& state, std::vector<const CorpusMessage*> msgs) {
    RtxContext srv;
    if (rtXmlInitContext(&srv) != 0) {
        state.SkipWithError("context initialization failed");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(serveOne(&srv, *msgs[i]));
        if (++i == msgs.size())
            i = 0;
    }
    rtxFreeContext(&srv);
}

void runColdBaseline(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
    }
}

void runLibxml2(benchmark::State& state, std::vector<const CorpusMessage*> msgs) {
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const CorpusMessage& msg = *msgs[i];
        xmlDocPtr doc = xmlReadMemory(msg.body.data(), (int)msg.body.size(), nullptr, nullptr, 0);
        if (doc != nullptr) {
            xmlChar* out = nullptr;
            int size = 0;
            xmlDocDumpMemory(doc, &out, &size);
            benchmark::DoNotOptimize(out);
            xmlFree(out);
            xmlFreeDoc(doc);
        }
        bytes += msg.body.size();
        if (++i == msgs.size())
            i = 0;
    }
    state.SetBytesProcessed((int64_t)bytes);
}

void registerPair(const std::string& label, const std::vector<const CorpusMessage*>& msgs) {
    benchmark::RegisterBenchmark(("ours/" + label).c_str(), runOurs, msgs);
    benchmark::RegisterBenchmark(("libxml2/" + label).c_str(), runLibxml2, msgs);
}

} // namespace

int main(int argc, char** argv) {
    g_corpus = loadCorpus(RT_CORPUS_DIR "/soap11");
    if (g_corpus.empty()) {
        fprintf(stderr, "no corpus at %s\n", RT_CORPUS_DIR "/soap11");
        return 1;
    }
    xmlInitParser();
    for (const char* name : kTypical) {
        for (const CorpusMessage& msg : g_corpus) {
            if (msg.name == name)
                registerPair(msg.name.substr(4, msg.name.find('-') - 4), {&msg});
        }
    }
    std::vector<const CorpusMessage*> all;
    for (const CorpusMessage& msg : g_corpus)
        all.push_back(&msg);
    registerPair("corpus", all);
    /* The cold runs spend most of their time in the untimed cache walk: a
     * fixed count keeps the whole run short (the timer would otherwise ask
     * for a million walks to fill its minimum time with the short timed
     * part). Several passes over the corpus. */
    const int coldIterations = 20000;
    benchmark::RegisterBenchmark("ours-cold/corpus", runOursCold, all)->Iterations(coldIterations);
    benchmark::RegisterBenchmark("cold-baseline", runColdBaseline)->Iterations(coldIterations);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
