/* rtxMemory_bench.cpp - the context heap against malloc/free on the pattern
 * one request makes: many small allocations (strings, list nodes, records),
 * a few single frees, then everything released at once.
 *
 * Compare BM_Heap_* with BM_Malloc_* of the same argument (allocations per
 * request); the ratio malloc time / heap time is the heap's speed-up. */
#include "rtxContext.h"
#include "rtxMemory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

/* Request sizes as a decoder makes them: mostly short texts and list nodes,
 * some records, now and then a larger value. Fixed, so both sides see the
 * same sequence. */
std::vector<uint32_t> requestSizes(size_t count) {
    std::vector<uint32_t> sizes(count);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < count; i++) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        uint32_t r = x % 100;
        sizes[i] = (r < 60) ? 8 + x % 40 : (r < 95) ? 24 + x % 120 : 200 + x % 1800;
    }
    return sizes;
}

constexpr size_t kFreeEvery = 16; /* one single free per this many allocations */

/* One request's allocations from the heap, with its few single frees. */
void heapRequest(RtxContext* pctxt, const std::vector<uint32_t>& sizes, std::vector<void*>& ptrs) {
    for (size_t i = 0; i < sizes.size(); i++) {
        ptrs[i] = rtxMemHeapAlloc(pctxt, sizes[i]);
        static_cast<uint8_t*>(ptrs[i])[0] = (uint8_t)i;
        if (i % kFreeEvery == kFreeEvery - 1)
            rtxMemHeapFreePtr(pctxt, ptrs[i - 3]);
    }
    benchmark::DoNotOptimize(ptrs.data());
}

void BM_Heap_Request(benchmark::State& state) {
    const std::vector<uint32_t> sizes = requestSizes((size_t)state.range(0));
    std::vector<void*> ptrs(sizes.size());
    RtxContext ctxt;
    memset(&ctxt, 0, sizeof(ctxt));
    for (auto _ : state) {
        rtxMemHeapCreate(&ctxt.pMemHeap);
        heapRequest(&ctxt, sizes, ptrs);
        rtxMemHeapRelease(&ctxt);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)sizes.size());
}

void BM_Malloc_Request(benchmark::State& state) {
    const std::vector<uint32_t> sizes = requestSizes((size_t)state.range(0));
    std::vector<void*> ptrs(sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); i++) {
            ptrs[i] = malloc(sizes[i]);
            static_cast<uint8_t*>(ptrs[i])[0] = (uint8_t)i;
            if (i % kFreeEvery == kFreeEvery - 1) {
                free(ptrs[i - 3]);
                ptrs[i - 3] = nullptr;
            }
        }
        benchmark::DoNotOptimize(ptrs.data());
        for (void* p : ptrs)
            free(p);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)sizes.size());
}

/* The server's request context is freed and initialised again for every
 * request; a context that lives on and is reset between jobs reuses its
 * blocks instead. */
void BM_Heap_RequestWithReset(benchmark::State& state) {
    const std::vector<uint32_t> sizes = requestSizes((size_t)state.range(0));
    std::vector<void*> ptrs(sizes.size());
    RtxContext ctxt;
    memset(&ctxt, 0, sizeof(ctxt));
    rtxMemHeapCreate(&ctxt.pMemHeap);
    for (auto _ : state) {
        heapRequest(&ctxt, sizes, ptrs);
        rtxMemHeapReset(&ctxt);
    }
    rtxMemHeapRelease(&ctxt);
    state.SetItemsProcessed(state.iterations() * (int64_t)sizes.size());
}

} // namespace

/* A long-lived context as a server keeps it: the argument's number of
 * elements that stay, then one request's allocation (a text or a body)
 * that is checked and freed, as a caller that does not know whether a
 * pointer is the heap's does it. */
void BM_Heap_CheckPtrNewest(benchmark::State& state) {
    const std::vector<uint32_t> sizes = requestSizes((size_t)state.range(0));
    RtxContext ctxt;
    memset(&ctxt, 0, sizeof(ctxt));
    rtxMemSetDefBlkSize(65536);
    rtxMemHeapCreate(&ctxt.pMemHeap);
    for (uint32_t size : sizes)
        benchmark::DoNotOptimize(rtxMemHeapAlloc(&ctxt, size));
    for (auto _ : state) {
        void* p = rtxMemHeapAlloc(&ctxt, 100);
        if (rtxMemHeapCheckPtr(&ctxt, p))
            rtxMemHeapFreePtr(&ctxt, p);
    }
    rtxMemHeapRelease(&ctxt);
    rtxMemSetDefBlkSize(4096);
}

BENCHMARK(BM_Heap_Request)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Heap_CheckPtrNewest)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_Malloc_Request)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Heap_RequestWithReset)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
