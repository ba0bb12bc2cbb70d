/* rtXmlNumFmt_bench.cpp - the number formatters beside the C and C++
 * libraries: rtXmlEncDoubleShortValue (what the float and double encoders
 * write), rtXmlEncDoubleValue with precision 10, and rtXmlEncDecimalValue
 * (default facets, the generated 4.2 format, and the whole decimal element
 * with its pattern test), against
 * snprintf("%.17g") and std::to_chars (shortest). Every benchmark formats
 * the same 4096 values, one per iteration: a mix of prices, integers,
 * fractions, random magnitudes from 1E-30 to 1E30 and random bit patterns.
 * Ratios = peer time / our time (items per second, higher is ours faster). */
#include "rtXmlContext.h"
#include "rtXmlDecimalFmt.h"
#include "rtXmlDoubleFmt.h"
#include "rtXmlEncDecimal.h"
#include "rtXmlEncStartElement.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

const std::vector<double>& values() {
    static const std::vector<double> v = [] {
        std::vector<double> out;
        std::mt19937_64 rng(4106);
        std::uniform_real_distribution<double> exp10(-30, 30);
        for (int i = 0; out.size() < 4096; i++) {
            switch (i % 5) {
            case 0: /* prices */
                out.push_back((double)(rng() % 1000000) / 100);
                break;
            case 1: /* integers */
                out.push_back((double)(int64_t)(rng() % 10000000));
                break;
            case 2: /* fractions */
                out.push_back(1.0 / (double)(rng() % 1000 + 1));
                break;
            case 3: /* any magnitude */
                out.push_back(std::pow(10.0, exp10(rng)) * ((rng() & 1) ? 1 : -1));
                break;
            default: { /* random bits, finite only */
                uint64_t bits = rng();
                double d;
                memcpy(&d, &bits, sizeof d);
                out.push_back(std::isfinite(d) ? d : 1.5);
            }
            }
        }
        return out;
    }();
    return v;
}

/* Decimal texts need values a decimal can hold in 512 bytes and 16 digits:
 * the same mix without the random bit patterns. */
const std::vector<double>& decimalValues() {
    static const std::vector<double> v = [] {
        std::vector<double> out;
        const std::vector<double>& all = values();
        for (size_t i = 0; i < all.size(); i++)
            out.push_back((i % 5 == 4) ? all[i - 1] : all[i]);
        return out;
    }();
    return v;
}

struct Ctxt {
    RtxContext ctxt;
    Ctxt() {
        rtXmlInitContext(&ctxt);
        rtXmlSetEncBufPtr(&ctxt, nullptr, 0);
    }
    ~Ctxt() {
        rtxFreeContext(&ctxt);
    }
};

template <typename Fn> void run(benchmark::State& state, const std::vector<double>& v, Fn fn) {
    size_t i = 0;
    for (auto _ : state) {
        fn(v[i]);
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Ours_DoubleShortest(benchmark::State& state) {
    Ctxt c;
    run(state, values(), [&](double d) {
        c.ctxt.buffer.byteIndex = 0;
        benchmark::DoNotOptimize(rtXmlEncDoubleShortValue(&c.ctxt, d, nullptr, FALSE));
    });
}

void BM_Ours_DoublePrecision10(benchmark::State& state) {
    Ctxt c;
    run(state, values(), [&](double d) {
        c.ctxt.buffer.byteIndex = 0;
        benchmark::DoNotOptimize(rtXmlEncDoubleValue(&c.ctxt, d, nullptr, 10));
    });
}

void BM_Ours_Decimal(benchmark::State& state) {
    Ctxt c;
    run(state, decimalValues(), [&](double d) {
        c.ctxt.buffer.byteIndex = 0;
        benchmark::DoNotOptimize(rtXmlEncDecimalValue(&c.ctxt, d, nullptr, nullptr, 0));
    });
}

void BM_Ours_DecimalGenFormat(benchmark::State& state) {
    static const RtXmlDecimalFormat fmt = {-1, 2, 2, 4, 4, FALSE, TRUE, 0, nullptr};
    Ctxt c;
    char text[512];
    run(state, decimalValues(), [&](double d) {
        benchmark::DoNotOptimize(rtXmlEncDecimalValue(&c.ctxt, d, &fmt, text, sizeof(text)));
    });
}

/* The whole decimal element of the generated type: start tag, text, the
 * pattern \d{4}\.\d{2} compiled and matched, end tag. Values below 10000
 * so that every one matches. */
void BM_Ours_DecimalElementWithPattern(benchmark::State& state) {
    static const char* const patterns[] = {"\\d{4}\\.\\d{2}"};
    static const RtXmlDecimalFormat fmt = {-1, 2, 2, 4, 4, FALSE, TRUE, 1, patterns};
    Ctxt c;
    std::vector<double> v;
    for (double d : decimalValues())
        v.push_back(std::fmod(std::fabs(d), 9999.0));
    run(state, v, [&](double d) {
        c.ctxt.buffer.byteIndex = 0;
        c.ctxt.state = 0;
        benchmark::DoNotOptimize(rtXmlEncDecimal(&c.ctxt, d, "v", nullptr, &fmt));
    });
}

void BM_Peer_Snprintf17g(benchmark::State& state) {
    char text[64];
    run(state, values(),
        [&](double d) { benchmark::DoNotOptimize(snprintf(text, sizeof(text), "%.17g", d)); });
}

void BM_Peer_ToCharsShortest(benchmark::State& state) {
    char text[64];
    run(state, values(), [&](double d) {
        auto r = std::to_chars(text, text + sizeof(text), d);
        benchmark::DoNotOptimize(r.ptr);
    });
}

void BM_Peer_ToCharsFixed10(benchmark::State& state) {
    char text[400];
    run(state, decimalValues(), [&](double d) {
        auto r = std::to_chars(text, text + sizeof(text), d, std::chars_format::fixed, 10);
        benchmark::DoNotOptimize(r.ptr);
    });
}

} // namespace

BENCHMARK(BM_Ours_DoubleShortest);
BENCHMARK(BM_Ours_DoublePrecision10);
BENCHMARK(BM_Ours_Decimal);
BENCHMARK(BM_Ours_DecimalGenFormat);
BENCHMARK(BM_Ours_DecimalElementWithPattern);
BENCHMARK(BM_Peer_Snprintf17g);
BENCHMARK(BM_Peer_ToCharsShortest);
BENCHMARK(BM_Peer_ToCharsFixed10);

BENCHMARK_MAIN();
