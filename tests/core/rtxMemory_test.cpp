/* rtxMemory_test.cpp - the context memory heap: a randomized run against a
 * checker of the block invariants and of the contents of live allocations,
 * and table tests of the heap's edge cases. */
#include "rtxContext.h"
#include "rtxMemoryInt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

/* ---- counting allocation hooks ------------------------------------------- */

long g_outstanding = 0; /* hook allocations not yet returned */
long g_failAfter = -1;  /* number of hook allocations that still succeed; -1 = all */

void* countingMalloc(size_t size) {
    if (g_failAfter == 0)
        return nullptr;
    if (g_failAfter > 0)
        g_failAfter--;
    void* p = malloc(size);
    if (p != nullptr)
        g_outstanding++;
    return p;
}

void* countingRealloc(void* ptr, size_t size) {
    if (g_failAfter == 0)
        return nullptr;
    if (g_failAfter > 0)
        g_failAfter--;
    return realloc(ptr, size);
}

void countingFree(void* ptr) {
    if (ptr != nullptr)
        g_outstanding--;
    free(ptr);
}

/* A zero-filled context (its heap is created on demand) with counting hooks;
 * on teardown the heap is released and every hook allocation must be back. */
class HeapTest : public ::testing::Test {
  protected:
    RtxContext ctxt;

    void SetUp() override {
        g_outstanding = 0;
        g_failAfter = -1;
        rtxMemSetAllocFuncs(countingMalloc, countingRealloc, countingFree);
        memset(&ctxt, 0, sizeof(ctxt));
        ASSERT_EQ(0, rtxMemHeapCreate(&ctxt.pMemHeap));
    }
    void TearDown() override {
        g_failAfter = -1;
        rtxMemHeapRelease(&ctxt);
        EXPECT_EQ(nullptr, ctxt.pMemHeap);
        EXPECT_EQ(0, g_outstanding) << "heap memory not returned";
        rtxMemSetAllocFuncs(malloc, realloc, free);
        rtxMemSetDefBlkSize(4096);
    }
    RtxMemHeap* heap() {
        return ctxt.pMemHeap;
    }
};

/* ---- internals seen from a pointer --------------------------------------- */

RTX_MEM_NO_ASAN RtxMemElem* elemOf(const void* p) {
    return reinterpret_cast<RtxMemElem*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) - 8);
}

RTX_MEM_NO_ASAN RtxMemBlock* blockOf(const void* p) {
    RtxMemElem* e = elemOf(p);
    return reinterpret_cast<RtxMemBlock*>(reinterpret_cast<uint8_t*>(e) - 8 * e->beginIndex -
                                          RTXMEM_HEADER_SIZE);
}

/* The raw link of p, or null when p is not a raw block of the heap. */
RTX_MEM_NO_ASAN RtxMemLink* rawLinkOf(RtxMemHeap* h, const void* p) {
    for (RtxMemLink* l = h->firstLink; l != nullptr; l = l->next) {
        if ((l->type & RTXLINK_RAW) && l->block == p)
            return l;
    }
    return nullptr;
}

/* The type bits of the link that holds p (raw or element block). */
RTX_MEM_NO_ASAN uint8_t linkTypeOf(RtxMemHeap* h, const void* p) {
    RtxMemLink* l = rawLinkOf(h, p);
    return (l != nullptr) ? l->type : blockOf(p)->link->type;
}

RTX_MEM_NO_ASAN uint32_t unitsOf(const void* p) {
    return elemOf(p)->units;
}

RTX_MEM_NO_ASAN uint8_t flagsOf(const void* p) {
    return elemOf(p)->flags;
}

RTX_MEM_NO_ASAN RtxMemBlock blockCopy(const void* p) {
    return *blockOf(p);
}

uint8_t patternByte(uint32_t id, uint32_t i) {
    return (uint8_t)(id * 131u + i * 7u + 1u);
}

void fill(void* p, uint32_t id, uint32_t n) {
    uint8_t* b = static_cast<uint8_t*>(p);
    for (uint32_t i = 0; i < n; i++)
        b[i] = patternByte(id, i);
}

/* ---- the model and the checker ------------------------------------------- */

struct Alloc {
    uint32_t id;
    uint32_t size; /* bytes the caller may use */
    bool saved;
};
using Model = std::map<void*, Alloc>;

/* Walks every link and block of the heap and checks every invariant of the
 * layout, the counters and the live allocations of the model. Returns an
 * empty text when all hold, else the first broken one. `contents` adds the
 * fill pattern of every held allocation. */
RTX_MEM_NO_ASAN std::string checkHeap(RtxMemHeap* h, const Model& model, bool contents = true) {
    uint32_t usedUnits = 0, usedBlocks = 0, keptUnits = 0, keptBlocks = 0;
    std::vector<RtxMemLink*> rawLinks;
    std::set<const void*> liveElems;
    RtxMemLink* prev = nullptr;
    for (RtxMemLink* l = h->firstLink; l != nullptr; prev = l, l = l->next) {
        if (l->prev != prev)
            return "link prev pointer broken";
        if (l->type & RTXLINK_RAW) {
            if (l != h->firstLink)
                rawLinks.push_back(l);
            if (l->type & RTXLINK_ELEMENTS)
                return "link both raw and elements";
            continue;
        }
        if (l->type != (RTXLINK_ELEMENTS | RTXLINK_IN_FRONT) &&
            l->type != (RTXLINK_ELEMENTS | RTXLINK_IN_FRONT | RTXLINK_SAVED))
            return "element link type";
        if (l != h->firstLink && l->nextRaw != nullptr)
            return "element link off the raw chain has nextRaw";
        auto* b = static_cast<RtxMemBlock*>(l->block);
        if (b->link != l ||
            reinterpret_cast<uint8_t*>(b) != reinterpret_cast<uint8_t*>(l) + RTXMEM_LINK_SIZE)
            return "block not behind its link";
        usedUnits += b->capacity;
        usedBlocks++;
        if (b->tailIndex > b->capacity)
            return "tail beyond capacity";
        if (b->tailIndex == 0) {
            keptUnits += b->capacity;
            keptBlocks++;
            if (b->lastElem || b->firstFree || b->freeUnits || b->savedCount)
                return "kept empty block not cleared";
            if (l->type & RTXLINK_SAVED)
                return "kept empty block saved";
            continue;
        }
        std::vector<uint32_t> frees;
        uint32_t idx = 0, prevIdx = 0, saved = 0, freeSum = 0, last = 0;
        bool prevFree = false;
        while (idx < b->tailIndex) {
            RtxMemElem* e = rtxMemElemAt(b, idx);
            if (e->reserved != 0 || (e->flags & ~7u))
                return "element flags";
            if (e->prevDistance != (idx == 0 ? 0 : idx - prevIdx))
                return "prevDistance at unit " + std::to_string(idx);
            bool isFree = e->flags & RTXELEM_FREE;
            bool isLast = e->flags & RTXELEM_LAST;
            if (isFree && prevFree)
                return "two free neighbours";
            if (isFree) {
                if (e->flags & RTXELEM_SAVED)
                    return "free element saved";
                frees.push_back(idx);
                freeSum += e->units;
            } else {
                if (e->beginIndex != idx)
                    return "beginIndex of element in use";
                liveElems.insert(reinterpret_cast<uint8_t*>(e) + 8);
                if (e->flags & RTXELEM_SAVED)
                    saved++;
            }
            uint32_t next = idx + e->units + 1;
            if (isLast != (next == b->tailIndex))
                return "LAST flag at unit " + std::to_string(idx);
            if (isLast) {
                if (isFree)
                    return "last element free";
                last = idx + 1;
            }
            prevFree = isFree;
            prevIdx = idx;
            idx = next;
        }
        if (idx != b->tailIndex)
            return "elements do not end at the tail";
        if (b->lastElem != last)
            return "lastElem";
        if (b->freeUnits != freeSum)
            return "freeUnits";
        if (b->savedCount != saved)
            return "savedCount";
        if (((l->type & RTXLINK_SAVED) != 0) != (saved > 0))
            return "link saved flag vs savedCount";
        /* free list: ascending, exactly the free elements */
        std::vector<uint32_t> list;
        if (b->firstFree != 0) {
            uint32_t fi = b->firstFree - 1u;
            for (;;) {
                if (list.size() > frees.size())
                    return "free list loops";
                if (fi >= b->tailIndex)
                    return "free list leaves the elements";
                list.push_back(fi);
                RtxMemElem* f = rtxMemElemAt(b, fi);
                if (!(f->flags & RTXELEM_FREE))
                    return "free list holds an element in use";
                if (f->beginIndex == 0)
                    break;
                fi += f->beginIndex;
            }
        }
        if (list != frees)
            return "free list differs from the free elements";
    }
    /* raw chain: the first link, then every raw link behind it, newest first */
    if (h->firstLink != nullptr) {
        std::vector<RtxMemLink*> chain;
        for (RtxMemLink* l = h->firstLink->nextRaw; l != nullptr; l = l->nextRaw) {
            if (chain.size() > rawLinks.size())
                return "raw chain loops";
            chain.push_back(l);
        }
        if (chain != rawLinks)
            return "raw chain";
    }
    if (h->usedUnits != usedUnits || h->usedBlocks != usedBlocks)
        return "used counters";
    if (h->keptUnits != keptUnits || h->keptBlocks != keptBlocks)
        return "kept counters";

    size_t modelElems = 0;
    uint64_t modelBytes = 0;
    for (const auto& [p, a] : model) {
        RtxMemLink* raw = rawLinkOf(h, p);
        modelBytes += (raw != nullptr) ? a.size : (uint64_t)unitsOf(p) * 8;
        if (raw != nullptr) {
            if (raw->rawSize != a.size)
                return "raw size";
            if (((raw->type & RTXLINK_SAVED) != 0) != a.saved)
                return "raw saved mark";
        } else {
            modelElems++;
            if (liveElems.count(p) == 0)
                return "live allocation not in use in a block";
            uint32_t need = (a.size + 7) / 8;
            uint32_t units = unitsOf(p);
            if (units < need || units > need + 1)
                return "element units for its size";
            if (((flagsOf(p) & RTXELEM_SAVED) != 0) != a.saved)
                return "element saved mark";
        }
        const uint8_t* bytes = static_cast<const uint8_t*>(p);
        for (uint32_t i = 0; contents && i < a.size; i++) {
            if (bytes[i] != patternByte(a.id, i))
                return "contents of allocation " + std::to_string(a.id) + " byte " +
                       std::to_string(i);
        }
    }
    if (modelElems != liveElems.size())
        return "elements in use that nobody holds";
    /* The heap's own count of what is in use agrees with the model. */
    RtxContext view;
    memset(&view, 0, sizeof(view));
    view.pMemHeap = h;
    uint32_t inUse = 0;
    uint64_t inUseBytes = 0;
    rtxMemHeapInUse(&view, &inUse, &inUseBytes);
    if (inUse != model.size() || inUseBytes != modelBytes)
        return "in-use count " + std::to_string(inUse) + "/" + std::to_string(inUseBytes) +
               " for a model of " + std::to_string(model.size()) + "/" + std::to_string(modelBytes);
    return "";
}

/* Where the heap's placement rule puts a request of n bytes: the tail of the
 * newest block with room, else the first large enough free element of the
 * newest block that has one; null for a new block or a raw block. */
RTX_MEM_NO_ASAN void* predictAlloc(RtxMemHeap* h, uint32_t n) {
    uint32_t u = (n + 7) / 8;
    if (u > RTXMEM_MAX_UNITS || (h->flags & RTXHEAP_ALL_RAW))
        return nullptr;
    for (RtxMemLink* l = h->firstLink; l != nullptr; l = l->next) {
        if (!(l->type & RTXLINK_ELEMENTS))
            continue;
        auto* b = static_cast<RtxMemBlock*>(l->block);
        if (u + 1 <= (uint32_t)b->capacity - b->tailIndex)
            return rtxMemBlockData(b) + 8 * b->tailIndex + 8;
    }
    for (RtxMemLink* l = h->firstLink; u > 0 && l != nullptr; l = l->next) {
        if (!(l->type & RTXLINK_ELEMENTS))
            continue;
        auto* b = static_cast<RtxMemBlock*>(l->block);
        for (uint32_t fi = b->firstFree; fi != 0;) {
            RtxMemElem* e = rtxMemElemAt(b, fi - 1);
            if (e->units >= u)
                return reinterpret_cast<uint8_t*>(e) + 8;
            fi = e->beginIndex ? fi + e->beginIndex : 0;
        }
    }
    return nullptr;
}

RTX_MEM_NO_ASAN bool inNewestBlock(RtxMemHeap* h, const void* p) {
    return h->firstLink->block == blockOf(p);
}

/* A heap fixture that tracks what the test holds: take() allocates and fills,
 * drop() frees, check() runs the checker over the held allocations. */
class HeldHeapTest : public HeapTest {
  protected:
    Model held;
    uint32_t nextId = 1;

    void* take(uint32_t n) {
        void* p = rtxMemHeapAlloc(&ctxt, n);
        if (p != nullptr) {
            fill(p, nextId, n);
            held[p] = {nextId++, n, false};
        }
        return p;
    }
    void drop(void* p) {
        rtxMemHeapFreePtr(&ctxt, p);
        held.erase(p);
    }
    std::string check() {
        return checkHeap(heap(), held);
    }
};

/* ---- randomized run ------------------------------------------------------ */

struct Config {
    const char* id;
    uint32_t blockSize;
    uint32_t heapFlags;
    uint32_t keepLimit;
};

void PrintTo(const Config& cfg, std::ostream* os) {
    *os << cfg.id;
}

class HeapRandomTest : public HeapTest, public ::testing::WithParamInterface<Config> {};

/* Drops from the model what a reset or free-all removes: everything outside
 * saved blocks. Returns the dropped allocations. */
std::vector<void*> dropUnsaved(RtxMemHeap* h, Model& model) {
    std::vector<void*> dropped;
    for (auto it = model.begin(); it != model.end();) {
        if (linkTypeOf(h, it->first) & RTXLINK_SAVED) {
            ++it;
        } else {
            dropped.push_back(it->first);
            it = model.erase(it);
        }
    }
    return dropped;
}

/* Whether p lies in the data area of one of the heap's element blocks: then
 * its memory is still the heap's and freeing it again must be harmless (a
 * raw block or a released element block went back to the system). */
RTX_MEM_NO_ASAN bool inElementBlock(RtxMemHeap* h, const void* p) {
    for (RtxMemLink* l = h->firstLink; l != nullptr; l = l->next) {
        if (!(l->type & RTXLINK_ELEMENTS))
            continue;
        uint8_t* data = rtxMemBlockData(static_cast<RtxMemBlock*>(l->block));
        uint32_t cap = static_cast<RtxMemBlock*>(l->block)->capacity;
        if (p > data && p <= data + 8 * (size_t)cap)
            return true;
    }
    return false;
}

uint32_t randomSize(std::mt19937& rng) {
    uint32_t r = rng() % 1000;
    if (r < 700)
        return rng() % 64;
    if (r < 950)
        return rng() % 600;
    if (r < 995)
        return rng() % 20000;
    return 524200 + rng() % 200; /* around the element limit */
}

TEST_P(HeapRandomTest, RandomOperationsKeepInvariants) {
    const Config& cfg = GetParam();
    rtxMemHeapRelease(&ctxt);
    rtxMemSetDefBlkSize(cfg.blockSize);
    ASSERT_EQ(0, rtxMemHeapCreate(&ctxt.pMemHeap));
    heap()->flags |= cfg.heapFlags;
    heap()->keepLimit = cfg.keepLimit;

    std::mt19937 rng(12345);
    Model model;
    uint32_t nextId = 1;
    auto pick = [&]() -> void* {
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        return it->first;
    };
    for (int step = 0; step < 6000; step++) {
        uint32_t op = rng() % 100;
        std::string what;
        if (op < 45 || model.empty()) {
            uint32_t n = randomSize(rng);
            void* expected = predictAlloc(heap(), n);
            void* p = rtxMemHeapAlloc(&ctxt, n);
            ASSERT_NE(nullptr, p);
            ASSERT_EQ(0u, model.count(p));
            if (expected != nullptr)
                ASSERT_EQ(expected, p) << "placement at step " << step;
            else
                ASSERT_TRUE(rawLinkOf(heap(), p) != nullptr || inNewestBlock(heap(), p))
                    << "a new block at the front, step " << step;
            fill(p, nextId, n);
            model[p] = {nextId++, n, false};
            what = "alloc " + std::to_string(n);
        } else if (op < 70) {
            void* p = pick();
            rtxMemHeapFreePtr(&ctxt, p);
            model.erase(p);
            ASSERT_EQ(0, rtxMemHeapCheckPtr(&ctxt, p));
            ASSERT_EQ("", checkHeap(heap(), model, false)) << "after step " << step << " (free)";
            if (inElementBlock(heap(), p))
                rtxMemHeapFreePtr(&ctxt, p); /* checked below like every step */
            what = "free twice";
        } else if (op < 88) {
            void* p = pick();
            Alloc a = model[p];
            uint32_t n = (rng() % 10 == 0) ? 0 : randomSize(rng);
            void* q = rtxMemHeapRealloc(&ctxt, p, n);
            model.erase(p);
            if (n == 0 && q == nullptr) {
                if (inElementBlock(heap(), p))
                    rtxMemHeapFreePtr(&ctxt, p);
                what = "realloc to 0, then free";
            } else {
                ASSERT_NE(nullptr, q);
                /* the kept prefix must be intact, then refill all */
                const uint8_t* b = static_cast<const uint8_t*>(q);
                for (uint32_t i = 0; i < std::min(a.size, n); i++)
                    ASSERT_EQ(patternByte(a.id, i), b[i]) << "realloc lost byte " << i;
                fill(q, a.id, n);
                model[q] = {a.id, n, a.saved};
                what = "realloc " + std::to_string(a.size) + " -> " + std::to_string(n);
            }
        } else if (op < 97) {
            void* p = pick();
            bool want = !model[p].saved;
            ASSERT_NE(nullptr, rtxMemHeapMarkSaved(&ctxt, p, want ? TRUE : FALSE));
            /* an element refuses a mark it already has; a raw block takes it again */
            void* again = rtxMemHeapMarkSaved(&ctxt, p, want ? TRUE : FALSE);
            ASSERT_EQ(rawLinkOf(heap(), p) != nullptr, again != nullptr);
            model[p].saved = want;
            what = "mark";
        } else if (op < 99) {
            std::vector<void*> dropped = dropUnsaved(heap(), model);
            rtxMemHeapReset(&ctxt);
            for (void* p : dropped)
                if (inElementBlock(heap(), p))
                    rtxMemHeapFreePtr(&ctxt, p);
            what = "reset, then free all";
        } else {
            dropUnsaved(heap(), model);
            rtxMemHeapFreeAll(&ctxt);
            what = "free-all";
        }
        /* the layout after every step, all contents every few steps */
        std::string err = checkHeap(heap(), model, step % 16 == 15);
        ASSERT_EQ("", err) << "after step " << step << " (" << what << ")";
        for (const auto& [p, a] : model)
            ASSERT_EQ(1, rtxMemHeapCheckPtr(&ctxt, p))
                << "step " << step << " (" << what << ") size " << a.size;
    }
    /* Saved raw blocks outlive the heap and belong to their holder then. */
    std::vector<void*> savedRaw;
    for (const auto& [p, a] : model) {
        RtxMemLink* l = rawLinkOf(heap(), p);
        if (l != nullptr && (l->type & RTXLINK_SAVED))
            savedRaw.push_back(p);
    }
    rtxMemHeapRelease(&ctxt);
    for (void* p : savedRaw)
        countingFree(p);
}

const Config kConfigs[] = {
    {"default", 4096, 0, 0},
    {"small-blocks", 64, 0, 0},
    {"odd-blocks", 1000, 0, 0},
    {"huge-blocks", 1u << 20, 0, 0},
    {"release-empty", 4096, RTXHEAP_RELEASE_EMPTY, 0},
    {"keep-limit", 2048, 0, 600},
    {"all-raw", 4096, RTXHEAP_ALL_RAW, 0},
};

INSTANTIATE_TEST_SUITE_P(Configs, HeapRandomTest, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& info) {
                             std::string s = info.param.id;
                             for (char& c : s)
                                 if (c == '-')
                                     c = '_';
                             return s;
                         });

/* ---- edge cases ---------------------------------------------------------- */

/* The checker itself: each broken invariant must be reported. Every case
 * changes one field with +1 and puts it back with -1 (flags toggle twice). */
RTX_MEM_NO_ASAN void nudge(uint16_t* field, int delta) {
    *field = (uint16_t)(*field + delta);
}
RTX_MEM_NO_ASAN RtxMemLink* linkOfBlock(RtxMemBlock* blk) {
    return blk->link;
}
RTX_MEM_NO_ASAN void toggle(uint8_t* field, uint8_t bits) {
    *field ^= bits;
}

TEST_F(HeldHeapTest, CheckerReportsBrokenInvariants) {
    void* a = take(24);
    void* b = take(40);
    void* c = take(24);
    void* d = take(16);
    void* raw = take(600000);
    take(16); /* an element block in front of the raw one */
    drop(b);
    ASSERT_EQ("", check());
    RtxMemBlock* blk = blockOf(a);
    struct Case {
        const char* id;
        std::function<void(int)> change;
    } cases[] = {
        {"prevDistance", [&](int k) { nudge(&elemOf(c)->prevDistance, k); }},
        {"freeUnits", [&](int k) { nudge(&blk->freeUnits, k); }},
        {"savedCount", [&](int k) { nudge(&blk->savedCount, k); }},
        {"lastElem", [&](int k) { nudge(&blk->lastElem, k); }},
        {"LAST flag", [&](int) { toggle(&elemOf(d)->flags, RTXELEM_LAST); }},
        {"SAVED flag", [&](int) { toggle(&elemOf(a)->flags, RTXELEM_SAVED); }},
        {"link SAVED", [&](int) { toggle(&linkOfBlock(blk)->type, RTXLINK_SAVED); }},
        {"free list", [&](int k) { nudge(&blk->firstFree, k); }},
        {"tail", [&](int k) { nudge(&blk->tailIndex, k); }},
        {"usedUnits", [&](int k) { heap()->usedUnits += k; }},
        {"keptBlocks", [&](int k) { heap()->keptBlocks += k; }},
        {"contents", [&](int k) { static_cast<uint8_t*>(c)[5] ^= (uint8_t)(k != 0); }},
        {"raw size", [&](int k) { rawLinkOf(heap(), raw)->rawSize += k; }},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.id);
        cs.change(1);
        EXPECT_NE("", check());
        cs.change(-1);
        EXPECT_EQ("", check());
    }
}

TEST_F(HeldHeapTest, SmallRequestsShareOneBlockBackToBack) {
    uint8_t* a = static_cast<uint8_t*>(take(10));
    uint8_t* b = static_cast<uint8_t*>(take(10));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(rtxMemBlockData(blockOf(a)) + 8, a);
    EXPECT_EQ(a + 24, b); /* two data units plus b's header */
    RtxMemBlock blk = blockCopy(a);
    EXPECT_EQ(6, blk.tailIndex);
    EXPECT_EQ(4, blk.lastElem); /* one plus b's header unit */
    EXPECT_EQ(1u, heap()->usedBlocks);
    /* the default block's data area: 4096 bytes less the block header */
    EXPECT_EQ((4096 - RTXMEM_HEADER_SIZE) / 8, blk.capacity);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 8);
    EXPECT_EQ("", check());
}

TEST_F(HeldHeapTest, ElementLimitAndRawBlocks) {
    struct Case {
        uint32_t n;
        bool raw;
    } cases[] = {{524272, false}, {524273, true}, {0, false}, {8, false}, {3000000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        void* p = take(c.n);
        ASSERT_NE(nullptr, p);
        RtxMemLink* raw = rawLinkOf(heap(), p);
        EXPECT_EQ(c.raw, raw != nullptr);
        if (raw != nullptr) {
            EXPECT_EQ(c.n, raw->rawSize);
            EXPECT_EQ(RTXLINK_RAW | RTXLINK_OWNS_MEMORY, raw->type);
        } else {
            EXPECT_EQ((c.n + 7) / 8, unitsOf(p));
        }
        EXPECT_EQ(1, rtxMemHeapCheckPtr(&ctxt, p));
        EXPECT_EQ("", check());
        drop(p);
        EXPECT_EQ("", check());
        EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, p));
    }
}

TEST_F(HeldHeapTest, RequestsThatCannotBeCountedFail) {
    long before = g_outstanding;
    EXPECT_EQ(nullptr, rtxMemHeapAlloc(&ctxt, 4294967289u));
    EXPECT_EQ(nullptr, rtxMemHeapAlloc(&ctxt, UINT32_MAX));
    void* p = rtxMemHeapAlloc(&ctxt, 16);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(nullptr, rtxMemHeapRealloc(&ctxt, p, UINT32_MAX));
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&ctxt, p));
    EXPECT_EQ(before + 1, g_outstanding); /* only the block */
}

TEST_F(HeldHeapTest, OlderBlockFreeElementTakesRequestAndSplits) {
    /* fill a first block, free a big middle element, then fill a second */
    void* a = take(80);
    void* big = take(800); /* 100 units */
    take(80);
    RtxMemBlock first = blockCopy(a);
    void* filler = take(8 * (first.capacity - first.tailIndex - 1));
    ASSERT_EQ(blockOf(a), blockOf(filler));
    drop(big);
    void* second = take(8 * 400);
    ASSERT_NE(blockOf(a), blockOf(second));
    void* tail2 = take(8 * (blockCopy(second).capacity - 401 - 1));
    ASSERT_EQ(blockOf(second), blockOf(tail2));
    /* 40 units: no tail has room, the free element of 100 units is taken */
    void* p = take(320);
    EXPECT_EQ(big, p);
    EXPECT_EQ(40u, unitsOf(p));
    RtxMemBlock after = blockCopy(a);
    EXPECT_EQ(59, after.freeUnits); /* 100 - 40 - 1 header */
    EXPECT_EQ(2u, heap()->usedBlocks);
    EXPECT_EQ("", check());
}

TEST_F(HeldHeapTest, FreeingLastElementsGivesUnitsBackAndKeepsEmptyBlock) {
    void* a = take(16);
    void* b = take(16);
    void* c = take(16);
    drop(b);
    EXPECT_EQ(2, blockCopy(a).freeUnits);
    EXPECT_NE(0, blockCopy(a).firstFree);
    drop(c); /* takes b back too */
    RtxMemBlock blk = blockCopy(a);
    EXPECT_EQ(3, blk.tailIndex);
    EXPECT_EQ(0, blk.freeUnits);
    EXPECT_EQ(0, blk.firstFree);
    EXPECT_EQ(1, blk.lastElem);
    EXPECT_TRUE(flagsOf(a) & RTXELEM_LAST);
    EXPECT_EQ("", check());
    drop(a);
    EXPECT_EQ(1u, heap()->keptBlocks);
    EXPECT_EQ(heap()->usedUnits, heap()->keptUnits);
    EXPECT_EQ("", check());
    /* the largest request that fits reuses the kept block */
    uint32_t cap = heap()->usedUnits;
    void* d = take(8 * (cap - 1));
    EXPECT_EQ(a, d);
    EXPECT_EQ(0u, heap()->keptBlocks);
    EXPECT_EQ(1u, heap()->usedBlocks);
    EXPECT_EQ("", check());
}

TEST_F(HeldHeapTest, DoubleFreeChangesNothing) {
    void* a = take(16);
    void* b = take(16);
    take(16);
    drop(b);
    RtxMemBlock before = blockCopy(a);
    rtxMemHeapFreePtr(&ctxt, b);
    RtxMemBlock after = blockCopy(a);
    EXPECT_EQ(0, memcmp(&before, &after, sizeof(before)));
    EXPECT_EQ("", check());
}

/* A second free, resize or mark of an element freed in any way (into the
 * free list, back to the tail, with its block emptied, by a reset) changes
 * nothing: the block and the other elements stay as they were. */
TEST_F(HeldHeapTest, SecondFreeOfAFreedElementChangesNothing) {
    struct Case {
        const char* id;
        std::vector<int> frees; /* indexes into a, b, c; -1 = reset */
        int again;              /* the element freed a second time */
    } cases[] = {
        {"free list", {1}, 1},
        {"tail", {2}, 2},
        {"tail after free list", {1, 2}, 2},
        {"emptied block, last first", {2, 1, 0}, 2},
        {"emptied block, first first", {0, 1, 2}, 0},
        {"given back then older freed", {2, 1}, 2},
        {"reset", {-1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        void* p[3] = {take(16), take(24), take(8)};
        for (int i : c.frees) {
            if (i < 0) {
                rtxMemHeapReset(&ctxt);
                held.clear();
            } else {
                drop(p[i]);
            }
        }
        ASSERT_EQ("", check());
        RtxMemBlock before = blockCopy(p[0]);
        void* q = p[c.again];
        rtxMemHeapFreePtr(&ctxt, q);
        EXPECT_EQ(nullptr, rtxMemHeapRealloc(&ctxt, q, 8));
        EXPECT_EQ(nullptr, rtxMemHeapMarkSaved(&ctxt, q, TRUE));
        RtxMemBlock after = blockCopy(p[0]);
        EXPECT_EQ(0, memcmp(&before, &after, sizeof(before)));
        EXPECT_EQ("", check());
        for (void* x : p)
            EXPECT_EQ(held.count(x), (size_t)rtxMemHeapCheckPtr(&ctxt, x));
        rtxMemHeapReset(&ctxt);
        held.clear();
    }
}

TEST_F(HeldHeapTest, ResizeInPlaceOrByMove) {
    /* last element grows in place while the tail has room */
    uint8_t* a = static_cast<uint8_t*>(rtxMemHeapAlloc(&ctxt, 16));
    fill(a, 1, 16);
    EXPECT_EQ(a, rtxMemHeapRealloc(&ctxt, a, 200));
    EXPECT_EQ(25u, unitsOf(a));
    for (uint32_t i = 0; i < 16; i++)
        EXPECT_EQ(patternByte(1, i), a[i]);
    /* a middle element whose neighbour is in use moves, keeping contents and mark */
    void* b = rtxMemHeapAlloc(&ctxt, 8);
    rtxMemHeapAlloc(&ctxt, 8);
    fill(b, 2, 8);
    ASSERT_NE(nullptr, rtxMemHeapMarkSaved(&ctxt, b, TRUE));
    uint8_t* moved = static_cast<uint8_t*>(rtxMemHeapRealloc(&ctxt, b, 64));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(b, moved);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(patternByte(2, i), moved[i]);
    EXPECT_TRUE(flagsOf(moved) & RTXELEM_SAVED);
    EXPECT_EQ(1, blockCopy(moved).savedCount);
    EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, b));
    /* a middle element next to a free one grows into it */
    void* c = rtxMemHeapAlloc(&ctxt, 8);
    void* d = rtxMemHeapAlloc(&ctxt, 80);
    rtxMemHeapAlloc(&ctxt, 8);
    uint32_t freeBefore = blockCopy(c).freeUnits;
    rtxMemHeapFreePtr(&ctxt, d);
    EXPECT_EQ(c, rtxMemHeapRealloc(&ctxt, c, 40)); /* 5 of the 1 + 10 + 1 units */
    EXPECT_EQ(5u, unitsOf(c));
    EXPECT_EQ(freeBefore + 6, blockCopy(c).freeUnits); /* the rest less its header */
}

TEST_F(HeldHeapTest, ShrinkAndResizeToZero) {
    struct Case {
        const char* id;
        uint32_t from, to;
        bool last;         /* the element is the last of its block */
        uint32_t expUnits; /* 0 = the element is freed, null result */
    } cases[] = {
        {"by-one-unit", 80, 72, false, 10}, {"same-units", 80, 73, false, 10},
        {"split-middle", 80, 24, false, 3}, {"last-to-tail", 80, 24, true, 3},
        {"to-zero", 80, 0, false, 0},       {"last-to-zero", 80, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        void* p = rtxMemHeapAlloc(&ctxt, c.from);
        void* guard = c.last ? nullptr : rtxMemHeapAlloc(&ctxt, 8);
        fill(p, 3, c.from);
        void* q = rtxMemHeapRealloc(&ctxt, p, c.to);
        Model m;
        if (c.expUnits == 0) {
            EXPECT_EQ(nullptr, q);
            EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, p));
        } else {
            EXPECT_EQ(p, q);
            EXPECT_EQ(c.expUnits, unitsOf(p));
            m[p] = {3, c.to, false};
        }
        if (guard)
            m[guard] = {9, 0, false};
        EXPECT_EQ("", checkHeap(heap(), m));
        rtxMemHeapFreeAll(&ctxt);
    }
}

TEST_F(HeldHeapTest, CheckPtrSeesOnlyLiveElementData) {
    void* a = rtxMemHeapAlloc(&ctxt, 24);
    void* b = rtxMemHeapAlloc(&ctxt, 24);
    uint32_t cap = blockCopy(a).capacity;
    /* an element that ends exactly at the end of its block */
    void* end = rtxMemHeapAlloc(&ctxt, 8 * (cap - blockCopy(a).tailIndex - 1));
    ASSERT_EQ(blockOf(a), blockOf(end));
    EXPECT_EQ(blockCopy(a).capacity, blockCopy(a).tailIndex);
    rtxMemHeapFreePtr(&ctxt, b);
    struct Case {
        const char* id;
        const void* p;
        int expected;
    } cases[] = {
        {"live", a, 1},
        {"at-block-end", end, 1},
        {"freed", b, 0},
        {"inside", static_cast<uint8_t*>(a) + 8, 0},
        {"header", static_cast<uint8_t*>(a) - 8, 0},
        {"foreign", &cap, 0},
        {"null", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.expected, rtxMemHeapCheckPtr(&ctxt, c.p));
    }
    rtxMemHeapReset(&ctxt);
    EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, a));
    EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, end));
}

/* Bytes inside a live element can look like a header (decoded data is the
 * sender's choice): only the element chain may tell where elements start.
 * A forged header carries the index the candidate would have and no free
 * flag, with elements on both sides, so neither end of the chain reaches
 * it by accident. Every real element is still found, from either end. */
RTX_MEM_NO_ASAN void forgeHeader(uint8_t* at, uint32_t index, uint16_t units) {
    RtxMemElem* e = reinterpret_cast<RtxMemElem*>(at);
    e->flags = 0;
    e->reserved = 0;
    e->units = units;
    e->prevDistance = 1;
    e->beginIndex = (uint16_t)index;
}

TEST_F(HeldHeapTest, CheckPtrRefusesHeadersForgedInsideElementData) {
    std::vector<void*> before, after;
    for (int i = 0; i < 6; i++)
        before.push_back(take(16 + 8 * i));
    uint8_t* big = static_cast<uint8_t*>(take(512));
    for (int i = 0; i < 6; i++)
        after.push_back(take(24));
    drop(before[2]);
    drop(after[3]);
    RtxMemBlock* pBlock = blockOf(big);
    uint32_t bigIndex = rtxMemElemIndex(pBlock, elemOf(big));
    for (uint32_t off : {0u, 8u, 64u, 248u, 496u}) {
        SCOPED_TRACE(off);
        uint32_t index = bigIndex + 1 + off / 8;
        forgeHeader(big + off, index, 2);
        EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, big + off + 8));
        EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, big + off + 4)) << "not on a unit";
    }
    EXPECT_EQ(pBlock, blockOf(after[5]));
    for (void* x : before)
        EXPECT_EQ(held.count(x), (size_t)rtxMemHeapCheckPtr(&ctxt, x));
    for (void* x : after)
        EXPECT_EQ(held.count(x), (size_t)rtxMemHeapCheckPtr(&ctxt, x));
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&ctxt, big));
    /* the forged bytes were the caller's data: nothing else changed */
    fill(big, held[big].id, 512);
    EXPECT_EQ("", check());
}

TEST_F(HeldHeapTest, ResetKeepsSavedBlocksAndReusesTheRest) {
    void* saved = take(32);
    ASSERT_NE(nullptr, rtxMemHeapMarkSaved(&ctxt, saved, TRUE));
    held[saved].saved = true;
    void* sameBlock = take(16);
    /* two more blocks without saved memory, and a raw block */
    void* second = take(4008);
    void* third = take(4008);
    void* raw = take(600000);
    ASSERT_NE(blockOf(saved), blockOf(second));
    ASSERT_NE(blockOf(second), blockOf(third));
    ASSERT_NE(nullptr, rawLinkOf(heap(), raw));
    long before = g_outstanding;
    rtxMemHeapReset(&ctxt);
    held.erase(second);
    held.erase(third);
    held.erase(raw);
    EXPECT_EQ(before - 2, g_outstanding); /* only the raw block and its link went */
    EXPECT_EQ(nullptr, rawLinkOf(heap(), raw));
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&ctxt, saved));
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&ctxt, sameBlock)) << "a saved block is left whole";
    EXPECT_EQ(0, rtxMemHeapCheckPtr(&ctxt, second));
    EXPECT_EQ(2u, heap()->keptBlocks);
    EXPECT_EQ("", check()); /* contents of both survivors intact */
    /* the emptied blocks serve the next requests without new system memory */
    before = g_outstanding;
    EXPECT_EQ(third, take(4008));
    EXPECT_EQ(second, take(4008));
    EXPECT_EQ(before, g_outstanding);
    EXPECT_EQ(0u, heap()->keptBlocks);
    EXPECT_EQ("", check());
}

TEST_F(HeldHeapTest, FreeAllKeepsSavedMemoryUntilRelease) {
    void* keep = take(100);
    rtxMemHeapMarkSaved(&ctxt, keep, TRUE);
    void* raw = take(700000);
    rtxMemHeapMarkSaved(&ctxt, raw, TRUE);
    held[keep].saved = held[raw].saved = true;
    held.erase(take(5000));
    held.erase(take(800000));
    rtxMemHeapFreeAll(&ctxt);
    EXPECT_EQ("", check());
    EXPECT_EQ(1u, heap()->usedBlocks);
    /* unmarking lets the next free-all take them */
    EXPECT_EQ(raw, rtxMemHeapMarkSaved(&ctxt, raw, FALSE));
    EXPECT_NE(nullptr, rtxMemHeapMarkSaved(&ctxt, keep, FALSE));
    rtxMemHeapFreeAll(&ctxt);
    EXPECT_EQ(nullptr, heap()->firstLink);
    EXPECT_EQ(0u, heap()->usedUnits);
}

TEST_F(HeldHeapTest, MarkSavedResults) {
    void* p = rtxMemHeapAlloc(&ctxt, 8);
    void* q = rtxMemHeapAlloc(&ctxt, 8);
    rtxMemHeapFreePtr(&ctxt, p);
    EXPECT_EQ(nullptr, rtxMemHeapMarkSaved(&ctxt, p, TRUE)) << "free element";
    EXPECT_EQ(nullptr, rtxMemHeapMarkSaved(&ctxt, q, FALSE)) << "not saved yet";
    EXPECT_NE(nullptr, rtxMemHeapMarkSaved(&ctxt, q, TRUE));
    EXPECT_TRUE(linkTypeOf(heap(), q) & RTXLINK_SAVED);
    EXPECT_EQ(nullptr, rtxMemHeapMarkSaved(&ctxt, q, TRUE)) << "already saved";
    EXPECT_EQ(nullptr, rtxMemHeapMarkSaved(&ctxt, nullptr, TRUE));
    EXPECT_EQ(nullptr, rtxMemHeapMarkSaved(nullptr, q, TRUE));
    rtxMemHeapFreePtr(&ctxt, q); /* freeing a saved element drops its mark */
    EXPECT_EQ(1u, heap()->keptBlocks);
}

TEST_F(HeldHeapTest, SharedHeapGoesWithTheLastRelease) {
    RtxContext other;
    memset(&other, 0, sizeof(other));
    void* p = rtxMemHeapAlloc(&ctxt, 64);
    other.pMemHeap = ctxt.pMemHeap;
    rtxMemHeapAddRef(&other);
    EXPECT_EQ(2u, heap()->refCount);
    rtxMemHeapRelease(&other);
    EXPECT_EQ(1u, ctxt.pMemHeap->refCount);
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&ctxt, p));
    rtxMemHeapRelease(&ctxt);
    EXPECT_EQ(nullptr, ctxt.pMemHeap);
    EXPECT_EQ(0, g_outstanding);
}

TEST_F(HeldHeapTest, LackOfMemoryLeavesHeapIntact) {
    void* a = rtxMemHeapAlloc(&ctxt, 8);
    void* b = rtxMemHeapAlloc(&ctxt, 8);
    fill(a, 4, 8);
    fill(b, 5, 8);
    g_failAfter = 0;
    EXPECT_EQ(nullptr, rtxMemHeapAlloc(&ctxt, 5000)) << "new block";
    EXPECT_EQ(nullptr, rtxMemHeapAlloc(&ctxt, 600000)) << "raw memory";
    g_failAfter = 1;
    EXPECT_EQ(nullptr, rtxMemHeapAlloc(&ctxt, 600000)) << "raw link record";
    g_failAfter = 0;
    EXPECT_EQ(nullptr, rtxMemHeapRealloc(&ctxt, a, 6000)) << "move";
    Model m = {{a, {4, 8, false}}, {b, {5, 8, false}}};
    EXPECT_EQ("", checkHeap(heap(), m));
    g_failAfter = -1;
    void* raw = rtxMemHeapAlloc(&ctxt, 600000);
    fill(raw, 6, 600000);
    g_failAfter = 0;
    EXPECT_EQ(nullptr, rtxMemHeapRealloc(&ctxt, raw, 700000)) << "raw resize";
    m[raw] = {6, 600000, false};
    EXPECT_EQ("", checkHeap(heap(), m));
    g_failAfter = -1;
    /* a heap that cannot be created gives null allocations */
    RtxContext fresh;
    memset(&fresh, 0, sizeof(fresh));
    g_failAfter = 0;
    EXPECT_EQ(RTERR_NOMEM, rtxMemHeapCreate(&fresh.pMemHeap));
    EXPECT_EQ(nullptr, rtxMemHeapAlloc(&fresh, 8));
    EXPECT_EQ(nullptr, fresh.pMemHeap);
    g_failAfter = -1;
    EXPECT_EQ(RTERR_INVPARAM, rtxMemHeapCreate(nullptr));
}

TEST_F(HeldHeapTest, RawBlockResize) {
    struct Case {
        const char* id;
        bool useRealloc;
        uint32_t to;
    } cases[] = {{"hook-grow", true, 900000},
                 {"hook-shrink", true, 100},
                 {"copy-grow", false, 900000},
                 {"copy-shrink", false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        rtxMemSetAllocFuncs(countingMalloc, c.useRealloc ? countingRealloc : nullptr, countingFree);
        void* p = rtxMemHeapAlloc(&ctxt, 600000);
        fill(p, 7, 600000);
        void* q = rtxMemHeapRealloc(&ctxt, p, c.to);
        ASSERT_NE(nullptr, q);
        RtxMemLink* l = rawLinkOf(heap(), q);
        ASSERT_NE(nullptr, l);
        EXPECT_EQ(c.to, l->rawSize);
        const uint8_t* bytes = static_cast<const uint8_t*>(q);
        for (uint32_t i = 0; i < std::min(600000u, c.to); i += 997)
            ASSERT_EQ(patternByte(7, i), bytes[i]);
        fill(q, 7, c.to);
        Model m = {{q, {7, c.to, false}}};
        EXPECT_EQ("", checkHeap(heap(), m));
        /* resizing a raw block to nothing frees it */
        EXPECT_EQ(nullptr, rtxMemHeapRealloc(&ctxt, q, 0));
        EXPECT_EQ(nullptr, rawLinkOf(heap(), q));
    }
}

TEST_F(HeldHeapTest, BlockSizeLimits) {
    struct Case {
        const char* id;
        uint32_t blockSize;
        uint32_t request;
        uint32_t capacity;
    } cases[] = {
        {"above-limit", 4000000, 8, RTXMEM_MAX_CAPACITY},
        {"rounded-up", 1000, 1500, (2000 - RTXMEM_HEADER_SIZE) / 8},
        {"big-request", 4096, 524272, RTXMEM_MAX_CAPACITY},
        {"tiny-blocks", 16, 8, (48 - RTXMEM_HEADER_SIZE) / 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        heap()->blockSize = c.blockSize;
        void* p = rtxMemHeapAlloc(&ctxt, c.request);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.capacity, blockCopy(p).capacity);
        rtxMemHeapFreeAll(&ctxt);
    }
    EXPECT_EQ(16u, rtxMemHeapGetDefBlkSize(&ctxt));
    EXPECT_EQ(4096u, rtxMemHeapGetDefBlkSize(nullptr));
    rtxMemSetDefBlkSize(8192);
    EXPECT_EQ(8192u, rtxMemGetDefBlkSize());
    EXPECT_EQ(16u, rtxMemHeapGetDefBlkSize(&ctxt)) << "existing heaps keep theirs";
}

TEST_F(HeldHeapTest, AllocZAndIsZero) {
    void* p = rtxMemHeapAlloc(&ctxt, 40);
    memset(p, 0xff, 40);
    rtxMemHeapFreePtr(&ctxt, p);
    uint8_t* z = static_cast<uint8_t*>(rtxMemHeapAllocZ(&ctxt, 40));
    EXPECT_EQ(p, z); /* the same units, reused */
    EXPECT_TRUE(rtxMemIsZero(z, 40));
    z[39] = 1;
    EXPECT_FALSE(rtxMemIsZero(z, 40));
    EXPECT_TRUE(rtxMemIsZero(z, 0));
    EXPECT_EQ(nullptr, rtxMemHeapAlloc(nullptr, 8));
    /* a context without a heap gets one with its first allocation */
    RtxContext fresh;
    memset(&fresh, 0, sizeof(fresh));
    EXPECT_EQ(nullptr, rtxMemHeapRealloc(&fresh, nullptr, 8)) << "resizing needs a heap";
    ASSERT_NE(nullptr, rtxMemHeapAllocZ(&fresh, 8));
    ASSERT_NE(nullptr, fresh.pMemHeap);
    EXPECT_EQ(RTXHEAP_OWN_RECORD, fresh.pMemHeap->flags);
    EXPECT_EQ(1u, fresh.pMemHeap->refCount);
    rtxMemHeapRelease(&fresh);
    EXPECT_EQ(nullptr, fresh.pMemHeap);
    rtxMemHeapFreePtr(nullptr, z); /* ignored */
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&ctxt, z));
}

#if RTX_MEM_ASAN
/* With AddressSanitizer, the unused parts of a block are poisoned: a write
 * just past an allocation, into a freed element or the untouched tail is
 * caught although it stays inside the block. */
TEST_F(HeldHeapTest, OverrunInsideBlockIsCaught) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    uint8_t* a = static_cast<uint8_t*>(rtxMemHeapAlloc(&ctxt, 10));
    uint8_t* b = static_cast<uint8_t*>(rtxMemHeapAlloc(&ctxt, 16));
    uint8_t* c = static_cast<uint8_t*>(rtxMemHeapAlloc(&ctxt, 16));
    rtxMemHeapFreePtr(&ctxt, b);
    volatile uint8_t* va = a;
    volatile uint8_t* vb = b;
    volatile uint8_t* vc = c;
    EXPECT_DEATH(va[10] = 1, "AddressSanitizer");     /* padding of the last unit */
    EXPECT_DEATH(va[16] = 1, "AddressSanitizer");     /* next element's header */
    EXPECT_DEATH(vb[0] = 1, "AddressSanitizer");      /* freed element */
    EXPECT_DEATH(vc[16 + 8] = 1, "AddressSanitizer"); /* untouched tail */
    va[9] = 1;                                        /* the requested bytes are fine */
    void* g = rtxMemHeapRealloc(&ctxt, a, 4);
    EXPECT_EQ(a, g);
    EXPECT_DEATH(va[5] = 1, "AddressSanitizer"); /* shrunk in place */
}
#endif

/* ---- blocks kept across heaps --------------------------------------------- */

/* With the standard allocator, a heap created after another one went takes
 * that heap's block of the same size: a fresh block all the same. With
 * hooks installed, every block comes from the hooks. */
TEST(HeapBlockReuse, NextHeapTakesTheBlockOfTheSameSize) {
    RtxContext a;
    memset(&a, 0, sizeof(a));
    void* p = rtxMemHeapAlloc(&a, 100);
    ASSERT_NE(nullptr, p);
    memset(p, 0xAB, 100);
    RtxMemBlock* pBlock = blockOf(p);
    rtxMemHeapRelease(&a);

    RtxContext b;
    memset(&b, 0, sizeof(b));
    void* q = rtxMemHeapAlloc(&b, 40);
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(pBlock, blockOf(q)) << "the released block is reused";
    RtxMemBlock copy = blockCopy(q);
    EXPECT_EQ(1u, copy.lastElem);
    EXPECT_EQ(6u, copy.tailIndex);
    EXPECT_EQ(0u, copy.firstFree);
    EXPECT_EQ(0u, copy.savedCount);
    EXPECT_EQ(1u, b.pMemHeap->usedBlocks);
    EXPECT_EQ(1, rtxMemHeapCheckPtr(&b, q));
    /* a block of another size is not taken for it */
    void* big = rtxMemHeapAlloc(&b, 9000);
    ASSERT_NE(nullptr, big);
    EXPECT_NE(pBlock, blockOf(big));
    rtxMemHeapRelease(&b);

    g_outstanding = 0;
    rtxMemSetAllocFuncs(countingMalloc, countingRealloc, countingFree);
    RtxContext c;
    memset(&c, 0, sizeof(c));
    ASSERT_NE(nullptr, rtxMemHeapAlloc(&c, 40));
    EXPECT_EQ(2, g_outstanding) << "heap record and block from the hooks";
    rtxMemHeapRelease(&c);
    EXPECT_EQ(0, g_outstanding);
    rtxMemSetAllocFuncs(malloc, realloc, free);
}

} // namespace
