// Tests of the doubly linked list, its text join, array helpers and the
// segmented list buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxNoMemory.h"
#include "rtxDList.h"

namespace {

// Fake data pointers that are never dereferenced. (k+1)*16 keeps them distinct and nonzero, since
// null data gets special handling in the join and in FreeAll.
void* item(uintptr_t k) {
    return reinterpret_cast<void*>((k + 1) * 16);
}

// Checks links in both directions, head, tail and count against a model.
void expectListIs(const RtxDList& list, const std::vector<void*>& model) {
    // A fatal failure here returns only from this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(list.count, model.size());
    if (model.empty()) {
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
        return;
    }
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
    const RtxDListNode* prev = nullptr;
    const RtxDListNode* node = list.head;
    // Walks forward from the head, checking each prev link against the node visited before it and
    // each data pointer against the model.
    for (size_t i = 0; i < model.size(); i++) {
        ASSERT_NE(node, nullptr) << i;
        ASSERT_EQ(node->prev, prev) << i;
        ASSERT_EQ(node->data, model[i]) << i;
        prev = node;
        node = node->next;
    }
    // After count steps no node may remain, and the tail must be the last node visited.
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(list.tail, prev);
}

// Each test gets a fresh context and an empty list. TearDown frees the context, which releases
// every node allocated from its heap.
class DListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rtxInitContext(&ctxt);
        rtxDListInit(&list);
    }
    void TearDown() override {
        rtxFreeContext(&ctxt);
    }

    // Appends item(0) to item(n-1) to both the list and the model, keeping the two in step.
    void appendItems(size_t n) {
        for (size_t k = 0; k < n; k++) {
            ASSERT_NE(rtxDListAppend(&ctxt, &list, item(k)), nullptr);
            model.push_back(item(k));
        }
    }

    RtxContext ctxt;
    RtxDList list;
    // Expected data order that the list is checked against.
    std::vector<void*> model;
};

} // namespace

TEST_F(DListTest, AppendAndRemoveKeepHeadAndTail) {
    RtxDListNode* node = rtxDListAppend(&ctxt, &list, item(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(list.head, node);
    EXPECT_EQ(list.tail, node);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->prev, nullptr);
    EXPECT_EQ(list.count, 1u);
    // A null node is ignored. Removing unlinks the node without freeing it, so it is still in the
    // heap afterwards.
    rtxDListRemove(&list, nullptr);
    rtxDListRemove(&list, node);
    expectListIs(list, {});
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, node), 1); // removing frees nothing
    // Null nodes are refused with a null return, and the list stays empty.
    EXPECT_EQ(rtxDListAppendNode(&list, nullptr), nullptr);
    EXPECT_EQ(rtxDListInsertNode(&list, 0, nullptr), nullptr);
}

// Out-of-range indices append: 7 and UINT32_MAX both land at position 3 of a 3-item list.
TEST_F(DListTest, InsertAtIndex) {
    struct {
        uint32_t index;
        size_t position;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {UINT32_MAX, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Empties the list so every row starts from the same 3 items.
        rtxDListFreeNodes(&ctxt, &list);
        model.clear();
        appendItems(3);
        ASSERT_NE(rtxDListInsert(&ctxt, &list, c.index, item(99)), nullptr);
        model.insert(model.begin() + c.position, item(99));
        expectListIs(list, model);
    }
}

// A null anchor means different things here: InsertAfter(null) puts the item at the front, and
// InsertBefore(null) appends it. Trace: [1], [1,3], [0,1,3], [0,1,3,4], [0,1,2,3,4],
// [0,1,2,3,35,4], then 99 at the front.
TEST_F(DListTest, InsertBeforeAndAfterNodes) {
    ASSERT_NE(rtxDListInsertAfter(&ctxt, &list, nullptr, item(1)), nullptr);  // front of empty
    ASSERT_NE(rtxDListInsertBefore(&ctxt, &list, nullptr, item(3)), nullptr); // appends
    ASSERT_NE(rtxDListInsertBefore(&ctxt, &list, list.head, item(0)), nullptr);
    ASSERT_NE(rtxDListInsertAfter(&ctxt, &list, list.tail, item(4)), nullptr);
    ASSERT_NE(rtxDListInsertAfter(&ctxt, &list, list.head->next, item(2)), nullptr);
    ASSERT_NE(rtxDListInsertBefore(&ctxt, &list, list.tail, item(35)), nullptr);
    ASSERT_NE(rtxDListInsertAfter(&ctxt, &list, nullptr, item(99)), nullptr);
    expectListIs(list, {item(99), item(0), item(1), item(2), item(3), item(35), item(4)});
}

// Random operations against a vector model; every step checks all links.
TEST_F(DListTest, RandomOperationsMatchModel) {
    // A fixed seed makes every run repeat the same 3000 steps.
    std::mt19937 rng(20261214);
    uintptr_t next = 0;
    for (int step = 0; step < 3000; step++) {
        SCOPED_TRACE(step);
        uint32_t count = list.count;
        // pos is a valid index whenever the list is non-empty, so at is null only for an empty
        // list.
        uint32_t pos = count ? rng() % count : 0;
        RtxDListNode* at = rtxDListFindByIndex(&list, pos);
        void* data = item(next++);
        // Cases 4 and 5 both remove, so a removal is twice as likely as any one kind of insert.
        switch (rng() % 7) {
        case 0:
            rtxDListAppend(&ctxt, &list, data);
            model.push_back(data);
            break;
        case 1: {
            // idx may exceed count by up to 2. The model clamps it to count, because the list
            // appends in that case.
            uint32_t idx = rng() % (count + 3);
            rtxDListInsert(&ctxt, &list, idx, data);
            model.insert(model.begin() + std::min<size_t>(idx, count), data);
            break;
        }
        case 2:
            rtxDListInsertBefore(&ctxt, &list, at, data);
            // On an empty list, at is null: InsertBefore appends and InsertAfter prepends, which
            // give the same one-item result.
            model.insert(at ? model.begin() + pos : model.end(), data);
            break;
        case 3:
            rtxDListInsertAfter(&ctxt, &list, at, data);
            model.insert(at ? model.begin() + pos + 1 : model.begin(), data);
            break;
        case 4:
        case 5:
            if (at != nullptr) {
                // Items are unique because next only grows, so the first match is the node at pos.
                EXPECT_EQ(rtxDListFindByData(&list, model[pos]), at);
                EXPECT_EQ(rtxDListFindIndexByData(&list, model[pos]), (int)pos);
                // Unlinks the node and frees it from the heap.
                rtxDListFreeNode(&ctxt, &list, at);
                model.erase(model.begin() + pos);
            }
            break;
        default: {
            // The test allocates the node itself. InsertNode links this caller-made node, and idx
            // stays within 0..count.
            RtxDListNode* node = (RtxDListNode*)rtxMemHeapAlloc(&ctxt, sizeof(RtxDListNode));
            node->data = data;
            uint32_t idx = rng() % (count + 1);
            rtxDListInsertNode(&list, idx, node);
            model.insert(model.begin() + idx, data);
            break;
        }
        }
        ASSERT_NO_FATAL_FAILURE(expectListIs(list, model));
    }
}

// item(1) sits at indices 1 and 3, and both find functions return the first match.
TEST_F(DListTest, FindFunctions) {
    appendItems(3);
    rtxDListAppend(&ctxt, &list, item(1));
    EXPECT_EQ(rtxDListFindByIndex(&list, 0), list.head);
    EXPECT_EQ(rtxDListFindByIndex(&list, 3), list.tail);
    EXPECT_EQ(rtxDListFindByIndex(&list, 4), nullptr);
    EXPECT_EQ(rtxDListFindIndexByData(&list, item(1)), 1); // the first match
    EXPECT_EQ(rtxDListFindByData(&list, item(1)), list.head->next);
    EXPECT_EQ(rtxDListFindIndexByData(&list, item(7)), -1);
    EXPECT_EQ(rtxDListFindByData(&list, item(7)), nullptr);
}

// FreeNodes frees only the nodes, so the items stay in the heap and can be appended again. FreeAll
// frees both the nodes and the items, while a block outside the list survives.
TEST_F(DListTest, FreeNodesKeepsItemsFreeAllFreesThem) {
    std::vector<void*> items;
    for (int i = 0; i < 3; i++) {
        items.push_back(rtxMemHeapAlloc(&ctxt, 24));
        rtxDListAppend(&ctxt, &list, items.back());
    }
    rtxDListFreeNodes(&ctxt, &list);
    expectListIs(list, {});
    for (void* p : items) {
        EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, p), 1);
        rtxDListAppend(&ctxt, &list, p);
    }
    // An item sharing its node's allocation goes with the node; a null item
    // is passed over.
    auto* shared = (RtxDListNode*)rtxMemHeapAllocZ(&ctxt, RTX_DLIST_NODE_DATA_OFFSET + 40);
    // The data points inside the node's own allocation, at RTX_DLIST_NODE_DATA_OFFSET.
    shared->data = (char*)shared + RTX_DLIST_NODE_DATA_OFFSET;
    rtxDListAppendNode(&list, shared);
    rtxDListAppend(&ctxt, &list, nullptr);
    void* survivor = rtxMemHeapAlloc(&ctxt, 16);

    rtxDListFreeAll(&ctxt, &list);
    expectListIs(list, {});
    for (void* p : items)
        EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, p), 0);
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, shared), 0);
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, survivor), 1);
}

// Items are joined with '.' as the separator. An empty list yields a null result with status 0,
// and a null item joins as empty text. Each result lies in the context heap, and no case may log
// an error.
TEST_F(DListTest, JoinTexts) {
    struct {
        const char* id;
        std::vector<const char*> texts;
        const char* expected; // null: no text
    } cases[] = {
        {"empty", {}, nullptr},
        {"one", {"abc"}, "abc"},
        {"three", {"a", "b", "c"}, "a.b.c"},
        {"empty text", {"a", "", "c"}, "a..c"},
        {"null text", {nullptr, "b"}, ".b"},
        {"utf-8", {"\xC3\xA9t\xC3\xA9", "x"}, "\xC3\xA9t\xC3\xA9.x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        rtxDListFreeNodes(&ctxt, &list);
        for (const char* t : c.texts)
            rtxDListAppend(&ctxt, &list, (void*)t);
        // Sentinel value that proves the empty case writes null.
        char* result = (char*)"untouched";
        ASSERT_EQ(rtxDListToUTF8Str(&ctxt, &list, &result, '.'), 0);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr);
        } else {
            ASSERT_NE(result, nullptr);
            EXPECT_STREQ(result, c.expected);
            EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, result), 1);
        }
    }
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);
}

// A caller's array with room enough is filled in place, and its capacity and spare element are
// left as they were. A capacity of 2 for 3 items makes the call allocate a heap array and set
// capacity to 3. A null capacity pointer with a null array also gets a new array.
TEST_F(DListTest, ToArrayUsesCallersArrayWhenLargeEnough) {
    int values[] = {10, 20, 30};
    for (int& v : values)
        rtxDListAppend(&ctxt, &list, &v);

    int own[4] = {0, 0, 0, -1};
    void* array = own;
    uint32_t capacity = 4;
    EXPECT_EQ(rtxDListToArray(&ctxt, &list, &array, &capacity, sizeof(int)), 3);
    EXPECT_EQ(array, (void*)own);
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(own[2], 30);
    EXPECT_EQ(own[3], -1);

    int small[2];
    array = small;
    capacity = 2;
    EXPECT_EQ(rtxDListToArray(&ctxt, &list, &array, &capacity, sizeof(int)), 3);
    ASSERT_NE(array, (void*)small);
    EXPECT_EQ(capacity, 3u);
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, array), 1);
    EXPECT_EQ(((int*)array)[0], 10);
    EXPECT_EQ(((int*)array)[2], 30);

    void* fresh = nullptr;
    EXPECT_EQ(rtxDListToArray(&ctxt, &list, &fresh, nullptr, sizeof(int)), 3);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(((int*)fresh)[1], 20);
}

// AppendArray stores pointers into the caller's array, while AppendArrayCopy stores heap copies.
// That is why changing values[1] to 99 leaves the copy at 2.
TEST_F(DListTest, AppendArrayPointsIntoArrayCopyOwnsItems) {
    int values[] = {1, 2, 3};
    ASSERT_EQ(rtxDListAppendArray(&ctxt, &list, values, 3, sizeof(int)), 0);
    expectListIs(list, {&values[0], &values[1], &values[2]});

    RtxDList copies;
    rtxDListInit(&copies);
    ASSERT_EQ(rtxDListAppendArrayCopy(&ctxt, &copies, values, 3, sizeof(int)), 0);
    values[1] = 99;
    ASSERT_EQ(copies.count, 3u);
    EXPECT_EQ(*(int*)copies.head->next->data, 2);
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, copies.tail->data), 1);
    rtxDListFreeAll(&ctxt, &copies);
}

// Collects n items through the buffer protocol, then joins them.
TEST_F(DListTest, ListBufferCollectsAndJoinsSegments) {
    struct {
        uint32_t firstSegSize;
        uint32_t n;
    } cases[] = {{4, 0}, {4, 1}, {4, 4}, {4, 5}, {4, 100}, {1, 1000}, {3, 46}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstSegSize) + "/" + std::to_string(c.n));
        int* data = nullptr;
        RtxDListBuf buf;
        rtxDListBufInit(&buf, c.firstSegSize, (void**)&data, sizeof(int));
        for (uint32_t i = 0; i < c.n; i++) {
            if (buf.segCount == buf.segCapacity) {
                ASSERT_EQ(rtxDListBufExpand(&ctxt, &buf), 0);
            }
            data[buf.segCount++] = (int)i;
            buf.total++;
        }
        ASSERT_EQ(rtxDListBufToArray(&ctxt, &buf), 0);
        EXPECT_EQ(buf.segments.count, 0u);
        // With nothing written, data stays null and there is nothing to free.
        if (c.n == 0) {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        ASSERT_EQ(rtxMemHeapCheckPtr(&ctxt, data), 1);
        for (uint32_t i = 0; i < c.n; i++)
            ASSERT_EQ(data[i], (int)i);
        // Frees the merged array, then nulls data and zeroes total.
        rtxDListBufFreeAll(&ctxt, &buf);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(buf.total, 0u);
    }
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);
}

// A null buffer and a zero first-segment size are refused, and each refusal logs one error, 3 in
// all. Init with a null buffer is ignored.
TEST_F(DListTest, ListBufferRefusesBadParameters) {
    EXPECT_EQ(rtxDListBufExpand(&ctxt, nullptr), RTERR_INVPARAM);
    EXPECT_EQ(rtxDListBufToArray(&ctxt, nullptr), RTERR_INVPARAM);
    void* data = nullptr;
    RtxDListBuf buf;
    rtxDListBufInit(&buf, 0, &data, sizeof(int));
    EXPECT_EQ(rtxDListBufExpand(&ctxt, &buf), RTERR_INVPARAM);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 3u);
    EXPECT_EQ(rtxErrGetLastError(&ctxt), RTERR_INVPARAM);
    rtxDListBufInit(nullptr, 4, &data, 4); // ignored
}

// Sizes whose byte counts do not fit one allocation fail with -10 and
// write nothing.
TEST_F(DListTest, OversizedRequestsFailCleanly) {
    appendItems(2);
    void* array = nullptr;
    uint32_t capacity = 0;
    // Two items of SIZE_MAX/2 + 1 bytes each total SIZE_MAX + 1, which wraps to 0 in size_t. The
    // call must report no memory and leave array and capacity as they were.
    EXPECT_EQ(rtxDListToArray(&ctxt, &list, &array, &capacity, SIZE_MAX / 2 + 1), RTERR_NOMEM);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(capacity, 0u);

    char one = 'x';
    EXPECT_EQ(rtxDListAppendArrayCopy(&ctxt, &list, &one, 1, (size_t)UINT32_MAX + 1), RTERR_NOMEM);
    // A null array with a count of 2 is an invalid parameter. The list still matches the model, so
    // neither call appended anything.
    EXPECT_EQ(rtxDListAppendArray(&ctxt, &list, nullptr, 2, 4), RTERR_INVPARAM);
    expectListIs(list, model);

    void* data = nullptr;
    RtxDListBuf buf;
    // Four elements of 2^31 bytes make 2^33 bytes for the first segment.
    rtxDListBufInit(&buf, 4, &data, (size_t)1 << 31);
    EXPECT_EQ(rtxDListBufExpand(&ctxt, &buf), RTERR_NOMEM);
    EXPECT_EQ(data, nullptr);
    // The four errors come from ToArray, AppendArrayCopy, AppendArray and BufExpand.
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 4u); // each failure is an error of its own
}

// Lack of memory starts a new error: an older one keeps its status and its
// entries. All allocations are system ones here, so that each fails.
TEST_F(DListTest, NoMemoryStartsANewError) {
    // The node lives on the stack, so the list exists without any heap allocation.
    RtxDListNode node = {(void*)"abc", nullptr, nullptr};
    rtxDListAppendNode(&list, &node);
    void* data = nullptr;
    RtxDListBuf buf;
    struct Case {
        const char* id;
        std::function<int()> run;
    } cases[] = {
        {"join",
         [&] {
             char* text = nullptr;
             return rtxDListToUTF8Str(&ctxt, &list, &text, '.');
         }},
        {"list buffer",
         [&] {
             rtxDListBufInit(&buf, 4, &data, 4);
             return rtxDListBufExpand(&ctxt, &buf);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        rtxErrReset(&ctxt);
        // Seeds an older error with one stack entry, which must survive the failure.
        rtxErrSetNewData(&ctxt, RTERR_INVPARAM, "older", 1);
        // RTXHEAP_ALL_RAW makes allocations system ones, which NoMemory then fails. The flag is
        // cleared again before the heap is used normally.
        ctxt.pMemHeap->flags |= RTXHEAP_ALL_RAW;
        int stat;
        {
            // The scope limits the failing allocations to the call under test.
            NoMemory noMem;
            stat = c.run();
        }
        ctxt.pMemHeap->flags &= ~RTXHEAP_ALL_RAW;
        EXPECT_EQ(stat, RTERR_NOMEM);
        EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 2u);
        EXPECT_EQ(rtxErrGetFirstError(&ctxt), RTERR_INVPARAM);
        // The older error still has exactly one stack entry, so the failure added none to it.
        EXPECT_EQ(((RtxErrInfo*)ctxt.errInfoList.head->data)->stackCount, 1);
        EXPECT_EQ(rtxErrGetLastError(&ctxt), RTERR_NOMEM);
    }
    // Resets the errors and re-inits the list, which detaches the stack node before the fixture
    // ends.
    rtxErrReset(&ctxt);
    rtxDListInit(&list);
}

// When allocation fails, the node-creating calls return null and log nothing. The join, ToArray
// and BufExpand return RTERR_NOMEM; after the join, exactly one error has been logged.
TEST_F(DListTest, AllocationFailures) {
    NoMemory noMem;
    EXPECT_EQ(rtxDListAppend(&ctxt, &list, item(0)), nullptr);
    EXPECT_EQ(rtxDListInsert(&ctxt, &list, 0, item(0)), nullptr);
    EXPECT_EQ(rtxDListInsertBefore(&ctxt, &list, nullptr, item(0)), nullptr);
    EXPECT_EQ(rtxDListInsertAfter(&ctxt, &list, nullptr, item(0)), nullptr);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u); // these record nothing
    expectListIs(list, {});

    // Stack nodes give the join a two-item list without any allocation.
    RtxDListNode nodes[2] = {{(void*)"a", nullptr, nullptr}, {(void*)"b", nullptr, nullptr}};
    rtxDListAppendNode(&list, &nodes[0]);
    rtxDListAppendNode(&list, &nodes[1]);
    char* text = nullptr;
    EXPECT_EQ(rtxDListToUTF8Str(&ctxt, &list, &text, '.'), RTERR_NOMEM);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
    EXPECT_EQ(rtxErrGetLastError(&ctxt), RTERR_NOMEM);

    void* array = nullptr;
    EXPECT_EQ(rtxDListToArray(&ctxt, &list, &array, nullptr, 4), RTERR_NOMEM);
    EXPECT_EQ(array, nullptr);

    void* data = nullptr;
    RtxDListBuf buf;
    rtxDListBufInit(&buf, 4, &data, 4);
    EXPECT_EQ(rtxDListBufExpand(&ctxt, &buf), RTERR_NOMEM);
    EXPECT_EQ(data, nullptr);
    // Detaches the stack nodes and drops the logged errors before TearDown.
    rtxDListInit(&list);
    rtxErrReset(&ctxt);
}
