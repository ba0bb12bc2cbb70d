// List append helpers in their three forms: pointer lists, value lists and
// bounded arrays, including a full array and an exhausted heap.
#include "examplesWSDL.h"

#include "rtxMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Each test gets a freshly initialized context, which TearDown frees after the test body.
class AppendHelpers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, rtxInitContext(&ctxt));
    }
    void TearDown() override {
        rtxFreeContext(&ctxt);
    }
    // Wraps a C string without copying it, so the record points at the caller's text and is only
    // valid while s is. cdata starts as FALSE.
    RtXmlString text(const char* s) {
        RtXmlString v;
        v.cdata = FALSE;
        v.value = reinterpret_cast<decltype(v.value)>(s);
        return v;
    }
    RtxContext ctxt;
};

TEST_F(AppendHelpers, PointerListKeepsTheCallersItems) {
    ItemColors v;
    ASSERT_EQ(0, Init_ItemColors(&ctxt, &v));
    RtXmlString red = text("red");
    RtXmlString blue = text("blue");
    EXPECT_EQ(1, ItemColors_Append(&ctxt, &v, &red));
    EXPECT_EQ(2, ItemColors_Append(&ctxt, &v, &blue));
    ASSERT_EQ(2u, v._elemList.count);
    // The list node holds the address that was passed in, not a copy, so the caller's item must
    // outlive the list.
    EXPECT_EQ(&red, v._elemList.head->data);
    EXPECT_EQ(&blue, v._elemList.tail->data);

    NestedSequenceElementList outer;
    ASSERT_EQ(0, Init_NestedSequenceElementList(&ctxt, &outer));
    NestedItem item;
    ASSERT_EQ(0, Init_NestedItem(&ctxt, &item));
    EXPECT_EQ(1, NestedItem_Append(&ctxt, &item, &red));
    EXPECT_EQ(1, NestedSequenceElementList_Append(&ctxt, &outer, &item));
    EXPECT_EQ(&item, outer._elemList.head->data);

    Winter w;
    ASSERT_EQ(0, Init_Winter(&ctxt, &w));
    Winter_1 month;
    ASSERT_EQ(0, Init_Winter_1(&ctxt, &month));
    // Each call returns the new element count, here 1 through 5.
    for (int i = 1; i <= 5; i++) {
        // the bound of Winter is the encoder's check, not the helper's
        EXPECT_EQ(i, Winter_Append(&ctxt, &w, &month));
    }
}

TEST_F(AppendHelpers, ValueListStoresACopy) {
    AgeList v;
    ASSERT_EQ(0, Init_AgeList(&ctxt, &v));
    // Value lists store the number itself in the node and return the new count. 32767 here and
    // -32768 below are the two ends of int16_t, and both come back unchanged.
    EXPECT_EQ(1, AgeList_Append(&ctxt, &v, -1));
    EXPECT_EQ(2, AgeList_Append(&ctxt, &v, 32767));
    ASSERT_EQ(2u, v._elemList.count);
    EXPECT_EQ(-1, *static_cast<int16_t*>(v._elemList.head->data));
    EXPECT_EQ(32767, *static_cast<int16_t*>(v._elemList.tail->data));
    DurationList d;
    ASSERT_EQ(0, Init_DurationList(&ctxt, &d));
    EXPECT_EQ(1, DurationList_Append(&ctxt, &d, -32768));
    EXPECT_EQ(-32768, *static_cast<int16_t*>(d._elemList.head->data));
}

TEST_F(AppendHelpers, BoundedArraysStopAtTheirCapacity) {
    RtXmlString item = text("x");
    // Setting cdata to TRUE lets the test below check that a slot copies the flag along with the
    // pointer.
    item.cdata = TRUE;

    SequenceMinOccurs1 one;
    ASSERT_EQ(0, Init_SequenceMinOccurs1(&ctxt, &one));
    EXPECT_EQ(1, SequenceMinOccurs1_Append(&ctxt, &one, &item));
    // Once n reaches the array's capacity (one slot here), Append returns RTERR_SEQOVFLW and
    // leaves n unchanged.
    EXPECT_EQ(RTERR_SEQOVFLW, SequenceMinOccurs1_Append(&ctxt, &one, &item));
    EXPECT_EQ(1u, one.n);

    Summer summer;
    ASSERT_EQ(0, Init_Summer(&ctxt, &summer));
    // Summer has 4 slots, so appends 1 to 4 return the new count and the fifth one overflows.
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(i, Summer_Append(&ctxt, &summer, &item));
    }
    EXPECT_EQ(RTERR_SEQOVFLW, Summer_Append(&ctxt, &summer, &item));
    EXPECT_EQ(4u, summer.n);

    ItemColors2 two;
    ASSERT_EQ(0, Init_ItemColors2(&ctxt, &two));
    EXPECT_EQ(1, ItemColors2_Append(&ctxt, &two, &item));
    // the slot copies the flag and the pointer, not the text
    EXPECT_EQ(item.value, two._elemArray[0].value);
    EXPECT_EQ(TRUE, two._elemArray[0].cdata);
    EXPECT_EQ(2, ItemColors2_Append(&ctxt, &two, &item));
    EXPECT_EQ(RTERR_SEQOVFLW, ItemColors2_Append(&ctxt, &two, &item));
}

// Allocator stubs that always fail, used to simulate an exhausted heap.
void* failingMalloc(size_t) {
    return nullptr;
}

void* failingRealloc(void*, size_t) {
    return nullptr;
}

// With no memory left the list helpers report -10 instead of an unchanged
// count, and the list stays as it was.
TEST(AppendHelpersNoMemory, ListHelpersReportMinusTen) {
    RtxContext ctxt;
    ASSERT_EQ(0, rtxInitContext(&ctxt));
    RtXmlString red;
    red.cdata = FALSE;
    red.value = nullptr;
    ItemColors colors;
    ASSERT_EQ(0, Init_ItemColors(&ctxt, &colors));
    AgeList ages;
    ASSERT_EQ(0, Init_AgeList(&ctxt, &ages));
    SequenceMinOccurs1 one;
    ASSERT_EQ(0, Init_SequenceMinOccurs1(&ctxt, &one));

    // The allocator is process-wide, so the normal functions are restored right after the three
    // calls and before any assertion. Otherwise an early return would leave later tests with
    // failing allocation.
    rtxMemSetAllocFuncs(failingMalloc, failingRealloc, std::free);
    int pointerList = ItemColors_Append(&ctxt, &colors, &red);
    int valueList = AgeList_Append(&ctxt, &ages, 7);
    // A bounded array copies into a fixed slot inside the record, so it still succeeds and returns
    // a count of 1.
    int array = SequenceMinOccurs1_Append(&ctxt, &one, &red); // needs no memory
    rtxMemSetAllocFuncs(std::malloc, std::realloc, std::free);

    EXPECT_EQ(RTERR_NOMEM, pointerList);
    EXPECT_EQ(0u, colors._elemList.count);
    EXPECT_EQ(RTERR_NOMEM, valueList);
    EXPECT_EQ(0u, ages._elemList.count);
    EXPECT_EQ(1, array);
    rtxFreeContext(&ctxt);
}

} // namespace
