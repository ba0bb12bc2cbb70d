/* rtxRegExp_bench.cpp - the pattern engine beside libxml2's regular
 * expressions (xmlRegexpCompile / xmlRegexpExec) on the same checks.
 *
 * BM_Schema_...: the four patterns of the test schema on typical values; ours is
 * a cached check through rtxMatchPattern (cache lookup + match), libxml2's a
 * run of an automaton compiled once. BM_Long_...: one text per run; bytes
 * processed are reported. libxml2 backtracks on (a|aa)*b, so it only gets
 * the 30-character text. */
#include <benchmark/benchmark.h>
#include <libxml/xmlregexp.h>

#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxPattern.h"
#include "rtxRegExp.h"

namespace {

struct SchemaCase {
    const char* name;
    const char* pattern;
    std::vector<const char*> values;
};

const SchemaCase kSchemaCases[] = {
    {"d3", "\\d{3}", {"123", "007", "999", "12a"}},
    {"integer", "[+\\-]?([1-9][0-9]*)|0", {"0", "7", "+12", "-305", "123456789"}},
    {"date", "[^\\-]{4}\\-[^\\-]{2}\\-[^\\-]{2}", {"2004-12-31", "1999-01-01", "2004-1-31"}},
    {"decimal", "\\d{4}\\.\\d{2}", {"1234.50", "0000.01", "9999.99"}},
};

void BM_Schema_Ours(benchmark::State& state) {
    const SchemaCase& c = kSchemaCases[state.range(0)];
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    for (auto _ : state) {
        for (const char* v : c.values)
            benchmark::DoNotOptimize(rtxMatchPattern(&ctxt, v, c.pattern));
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)c.values.size());
    state.SetLabel(c.name);
    rtxFreeContext(&ctxt);
}

void BM_Schema_Libxml2(benchmark::State& state) {
    const SchemaCase& c = kSchemaCases[state.range(0)];
    xmlRegexpPtr re = xmlRegexpCompile((const xmlChar*)c.pattern);
    for (auto _ : state) {
        for (const char* v : c.values)
            benchmark::DoNotOptimize(xmlRegexpExec(re, (const xmlChar*)v));
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)c.values.size());
    state.SetLabel(c.name);
    xmlRegFreeRegexp(re);
}

BENCHMARK(BM_Schema_Ours)->DenseRange(0, 3);
BENCHMARK(BM_Schema_Libxml2)->DenseRange(0, 3);

struct LongCase {
    const char* name;
    const char* pattern;
    std::string text;
};

const std::vector<LongCase>& longCases() {
    static const std::vector<LongCase> cases = {
        {"[a-z]*x 1MB", "[a-z]*x", std::string(1 << 20, 'q') + "x"},
        {"(a|aa)*b 30", "(a|aa)*b", std::string(30, 'a')},
        {"(a|aa)*b 100000", "(a|aa)*b", std::string(100000, 'a')},
    };
    return cases;
}

void BM_Long_Ours(benchmark::State& state) {
    const LongCase& c = longCases()[state.range(0)];
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    RtxRegexp* re = rtxRegexpCompile(&ctxt, c.pattern);
    int result = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = rtxRegexpExec(&ctxt, re, c.text.c_str()));
    state.SetBytesProcessed(state.iterations() * (int64_t)c.text.size());
    state.SetLabel(std::string(c.name) + " result " + std::to_string(result));
    rtxRegFreeRegexp(&ctxt, re);
    rtxFreeContext(&ctxt);
}

void BM_Long_Libxml2(benchmark::State& state) {
    const LongCase& c = longCases()[state.range(0)];
    xmlRegexpPtr re = xmlRegexpCompile((const xmlChar*)c.pattern);
    int result = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = xmlRegexpExec(re, (const xmlChar*)c.text.c_str()));
    state.SetBytesProcessed(state.iterations() * (int64_t)c.text.size());
    state.SetLabel(std::string(c.name) + " result " + std::to_string(result));
    xmlRegFreeRegexp(re);
}

BENCHMARK(BM_Long_Ours)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
/* libxml2 takes exponential time on (a|aa)*b: the 100,000-character text is
 * left out for it. */
BENCHMARK(BM_Long_Libxml2)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
