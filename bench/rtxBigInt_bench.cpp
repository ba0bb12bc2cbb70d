/* Decimal conversion speed of the big integers for 10, 1,000 and 100,000
 * digits, beside a byte-at-a-time baseline run in the same process: text
 * read two digits per multiply-add over the magnitude bytes, and written by
 * repeated division by 100 (both quadratic). For 10 and 1,000 digits the
 * writer is also timed with a division that walks the dividend a nibble at
 * a time and shifts the whole quotient per nibble (cubic in the length).
 * The items processed are digits. */
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rtxBigInt.h"
#include "rtxBigIntCommon.h"
#include "rtxContext.h"

namespace {

std::string randomDigits(size_t n) {
    std::mt19937 rng(1234);
    std::string s(n, '0');
    for (char& c : s)
        c = (char)('0' + rng() % 10);
    // The seed is fixed and the first digit is never 0, so converting the value back must
    // reproduce the text exactly, as BM_ToStringDecimal checks.
    s[0] = '7';
    return s;
}

struct Fixture {
    explicit Fixture(size_t ndigits) : text(randomDigits(ndigits)) {
        rtxInitContext(&ctxt);
        rtxBigIntInit(&value);
        rtxBigIntSetStr(&ctxt, &value, text.c_str(), 10);
        // One byte beyond the digit count leaves room for the terminator.
        buf.resize((size_t)rtxBigIntDigitsNum(&value, 10) + 1);
    }
    ~Fixture() {
        rtxBigIntFree(&ctxt, &value);
        rtxFreeContext(&ctxt);
    }
    RtxContext ctxt;
    RtxBigInt value;
    std::string text;
    std::vector<char> buf;
};

/* ---- baseline: byte-at-a-time conversions ---- */

void baselineSetDecimal(const std::string& digits, std::vector<uint8_t>& bytes) {
    // 3402/1024 is about 3.322 bits per decimal digit; for 1000 digits that is 3322 bits, 415
    // bytes after dividing by 8, plus one: 416 magnitude bytes.
    size_t numocts = ((digits.size() * 3402) >> 10) / 8 + 1;
    bytes.assign(numocts, 0);
    // With an odd count the first digit goes straight into the last, least significant byte and
    // pairs follow; for 12345 that is 1, then 23 and 45.
    size_t pos = digits.size() % 2;
    if (pos == 1)
        bytes[numocts - 1] = (uint8_t)(digits[0] - '0');
    for (; pos < digits.size(); pos += 2) {
        int group = (digits[pos] - '0') * 10 + (digits[pos + 1] - '0');
        // Each pair multiplies the whole byte array by 100 and adds the pair, so every step walks
        // all bytes and the conversion is quadratic.
        rtxBigIntDestructiveMulAdd(bytes.data(), (int)numocts, 100, (uint8_t)group);
    }
}

/* Repeated division by 100 through the runtime's division. */
void baselineToDecimal(RtxContext* pctxt, const RtxBigInt* v, std::vector<char>& out) {
    RtxBigInt work;
    rtxBigIntInit(&work);
    // Works on a copy so the fixture's value keeps its magnitude for the next iteration.
    rtxBigIntCopy(pctxt, v, &work);
    // Digits are written backwards from the end; the result starts somewhere inside out, not at
    // out[0].
    size_t pos = out.size() - 1;
    out[pos] = '\0';
    do {
        int rem = 0;
        rtxBigIntDivideByInt(pctxt, &work, 100, &work, &rem);
        out[--pos] = (char)('0' + rem % 10);
        // The tens digit is dropped only for the last, most significant pair below 10, which would
        // otherwise give a leading zero: 7 gives 7, not 07.
        if (work.sign != 0 || rem >= 10)
            out[--pos] = (char)('0' + rem / 10);
    } while (work.sign != 0);
    rtxBigIntFree(pctxt, &work);
}

/* Division walking the dividend a nibble at a time and shifting the whole
 * quotient by 4 bits per nibble. */
void nibbleDivide(const uint8_t* dividend, int n, int divisor, uint8_t* quotient, int* remainder) {
    memset(quotient, 0, (size_t)n);
    int rem = 0;
    for (int i = 0; i < n * 2; i++) {
        // Bytes are big-endian and each byte gives its high nibble first.
        int nibble = (i % 2 == 0) ? dividend[i / 2] >> 4 : dividend[i / 2] & 0x0F;
        rem = rem * 16 + nibble;
        rtxBigIntShiftLeft(quotient, n, 4);
        if (rem >= divisor) {
            // rem was below the divisor before this nibble, so it is now below 16 times the
            // divisor and the quotient digit fits the nibble the shift freed: for 100, at most
            // 1599 / 100 = 15.
            quotient[n - 1] |= (uint8_t)(rem / divisor);
            rem %= divisor;
        }
    }
    *remainder = rem;
}

void nibbleToDecimal(const RtxBigInt* v, std::vector<char>& out) {
    // Only the magnitude bytes are copied; the sign is not used.
    std::vector<uint8_t> work(v->mag, v->mag + v->numocts);
    std::vector<uint8_t> q(work.size());
    size_t pos = out.size() - 1;
    out[pos] = '\0';
    bool nonZero = true;
    while (nonZero) {
        int rem = 0;
        nibbleDivide(work.data(), (int)work.size(), 100, q.data(), &rem);
        // The quotient becomes the next dividend; the old dividend is cleared by the next
        // nibbleDivide.
        work.swap(q);
        nonZero = false;
        for (uint8_t b : work)
            nonZero = nonZero || b != 0;
        out[--pos] = (char)('0' + rem % 10);
        if (nonZero || rem >= 10)
            out[--pos] = (char)('0' + rem / 10);
    }
}

/* ---- benchmarks ---- */

void BM_SetStrDecimal(benchmark::State& state) {
    Fixture f((size_t)state.range(0));
    for (auto _ : state) {
        int stat = rtxBigIntSetStr(&f.ctxt, &f.value, f.text.c_str(), 10);
        benchmark::DoNotOptimize(stat);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BaselineSetDecimal(benchmark::State& state) {
    Fixture f((size_t)state.range(0));
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        baselineSetDecimal(f.text, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ToStringDecimal(benchmark::State& state) {
    Fixture f((size_t)state.range(0));
    for (auto _ : state) {
        int stat = rtxBigIntToString(&f.ctxt, &f.value, 10, f.buf.data(), (int)f.buf.size());
        benchmark::DoNotOptimize(stat);
    }
    // Checks only the last conversion against the source text.
    if (f.text != f.buf.data())
        state.SkipWithError("conversion gave other digits");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BaselineToStringDecimal(benchmark::State& state) {
    Fixture f((size_t)state.range(0));
    std::vector<char> out(f.text.size() + 8);
    for (auto _ : state) {
        baselineToDecimal(&f.ctxt, &f.value, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NibbleToStringDecimal(benchmark::State& state) {
    Fixture f((size_t)state.range(0));
    std::vector<char> out(f.text.size() + 8);
    for (auto _ : state) {
        nibbleToDecimal(&f.value, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SetStrDecimal)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineSetDecimal)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToStringDecimal)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineToStringDecimal)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
// The cubic division is left out at 100,000 digits.
BENCHMARK(BM_NibbleToStringDecimal)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
