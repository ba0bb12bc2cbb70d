// Initializers of the generated records: what each clears, what it leaves,
// the presence bit layout, the fixed and ordered members, and the
// uninitialized-context path.
#include "examplesWSDL.h"

#include "rtxError.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>

namespace {

// This byte is written over each record before it is initialized, so the tests can tell which
// bytes an initializer wrote and which it left.
const unsigned char kJunk = 0xA5;

// Fills every byte, padding included. The records are trivial (see the static_asserts below), so
// overwriting them with memset is well defined.
template <typename T> void fillJunk(T& v) {
    std::memset(static_cast<void*>(&v), kJunk, sizeof v);
}

// True only if every byte still holds kJunk, which is how the tests show that an initializer left
// a member alone.
template <typename T> bool allJunk(const T& v) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; i++) {
        if (p[i] != kJunk) {
            return false;
        }
    }
    return true;
}

// Used on unions: it requires every byte to be cleared, not just the bytes of one alternative.
template <typename T> bool allZero(const T& v) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof v; i++) {
        if (p[i] != 0) {
            return false;
        }
    }
    return true;
}

// An empty list has count 0 and null head and tail, all three checked together.
bool isEmpty(const RtxDList& l) {
    return l.count == 0 && l.head == nullptr && l.tail == nullptr;
}

// An empty string has a null value and cdata FALSE.
bool isEmpty(const RtXmlString& s) {
    return s.value == nullptr && s.cdata == FALSE;
}

// Copies a presence bit-field into a uint32_t so its bits can be compared with plain numbers. The
// static_assert rejects any presence type that is not exactly four bytes.
template <typename P> uint32_t word(const P& presence) {
    static_assert(sizeof(P) == sizeof(uint32_t), "presence is one 32-bit word");
    uint32_t w = 0;
    std::memcpy(&w, &presence, sizeof w);
    return w;
}

// Records are plain data, and the response record is the request record.
static_assert(std::is_trivial<ComplexTypeSequenceExtension>::value, "plain record");
static_assert(std::is_trivial<EchoComplexTypeChoiceRequestMessage>::value, "plain record");
static_assert(
    std::is_same<EchoStringElementRequestMessage, EchoStringElementResponseMessage>::value,
    "response is an alias of request");
// These slot counts are the capacities the append tests rely on: 2 for ItemColors2, 4 for Summer
// and 1 for SequenceMinOccurs1.
static_assert(sizeof(ItemColors2::_elemArray) / sizeof(RtXmlString) == 2, "2 slots");
static_assert(sizeof(Summer::_elemArray) / sizeof(RtXmlString) == 4, "4 slots");
static_assert(sizeof(SequenceMinOccurs1::_elemArray) / sizeof(RtXmlString) == 1, "1 slot");
// Five rows, matching g_echoserver_NSURI_COUNT and the namespace table test below.
static_assert(sizeof(g_echoserver_NSURI) / sizeof(g_echoserver_NSURI[0]) == 5, "5 rows");

class Initializers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, rtxInitContext(&ctxt));
    }
    void TearDown() override {
        rtxFreeContext(&ctxt);
    }
    RtxContext ctxt;
};

// Each case fills a record with kJunk, initializes it and checks each member. Lists, strings and
// presence words are cleared, while numbers and fixed slots still hold junk, so "kept" in a case
// name means the member was not written.
TEST_F(Initializers, ClearEachMemberByItsKind) {
    struct Case {
        const char* id;
        std::function<void(RtxContext*)> check;
    };
    const Case cases[] = {
        {"StringAttribute",
         [](RtxContext* c) {
             StringAttribute v;
             fillJunk(v);
             ASSERT_EQ(0, Init_StringAttribute(c, &v));
             EXPECT_EQ(0u, word(v.presence));
             EXPECT_TRUE(isEmpty(v.text));
             EXPECT_TRUE(isEmpty(v.string));
             EXPECT_TRUE(isEmpty(v.nsAttrs));
         }},
        {"Fruit: t and every byte of u",
         [](RtxContext* c) {
             Fruit v;
             fillJunk(v);
             // Init clears the union's tag and all of its bytes.
             ASSERT_EQ(0, Init_Fruit(c, &v));
             EXPECT_EQ(0, v.t);
             EXPECT_TRUE(allZero(v.u));
             EXPECT_TRUE(isEmpty(v.nsAttrs));
         }},
        {"ComplexTypeAll: elemOrder 0 1 2, numbers kept",
         [](RtxContext* c) {
             ComplexTypeAll v;
             fillJunk(v);
             // elemOrder is set to 0, 1, 2, while the numeric members length and inStock keep
             // their junk.
             ASSERT_EQ(0, Init_ComplexTypeAll(c, &v));
             EXPECT_EQ(0, v.elemOrder[0]);
             EXPECT_EQ(1, v.elemOrder[1]);
             EXPECT_EQ(2, v.elemOrder[2]);
             EXPECT_TRUE(allJunk(v.length));
             EXPECT_TRUE(allJunk(v.inStock));
             EXPECT_EQ(0u, word(v.presence));
             EXPECT_TRUE(isEmpty(v.name));
         }},
        {"Survey: fixed GBP, flag clear, fee kept",
         [](RtxContext* c) {
             Survey v;
             fillJunk(v);
             // currency receives the fixed text "GBP" while hasCurrency is cleared, and the fee
             // number is not written.
             ASSERT_EQ(0, Init_Survey(c, &v));
             ASSERT_NE(nullptr, v.currency.value);
             EXPECT_STREQ("GBP", reinterpret_cast<const char*>(v.currency.value));
             EXPECT_EQ(FALSE, v.currency.cdata);
             EXPECT_EQ(0u, v.presence.hasCurrency);
             EXPECT_TRUE(allJunk(v.fee));
             EXPECT_TRUE(isEmpty(v.id));
         }},
        {"ItemColors2: n 0, slots untouched",
         [](RtxContext* c) {
             ItemColors2 v;
             fillJunk(v);
             // Only the count is reset and the slots keep their junk, so readers must go by n.
             ASSERT_EQ(0, Init_ItemColors2(c, &v));
             EXPECT_EQ(0u, v.n);
             EXPECT_TRUE(allJunk(v._elemArray));
             EXPECT_TRUE(isEmpty(v.nsAttrs));
         }},
        {"echoComplexTypeSequenceExtension_ELEM: four nsAttrs lists",
         [](RtxContext* c) {
             echoComplexTypeSequenceExtension_ELEM v;
             fillJunk(v);
             // One call clears the nsAttrs lists at every level, including the nested base and
             // extension records.
             ASSERT_EQ(0, Init_echoComplexTypeSequenceExtension_ELEM(c, &v));
             EXPECT_TRUE(isEmpty(v.complexTypeSequenceExtension._base.nsAttrs));
             EXPECT_TRUE(isEmpty(v.complexTypeSequenceExtension._ext.nsAttrs));
             EXPECT_TRUE(isEmpty(v.complexTypeSequenceExtension.nsAttrs));
             EXPECT_TRUE(isEmpty(v.nsAttrs));
             EXPECT_TRUE(isEmpty(v.complexTypeSequenceExtension._base.name));
             EXPECT_TRUE(isEmpty(v.complexTypeSequenceExtension._ext.description));
         }},
        {"UnionMemberTypes: no nsAttrs",
         [](RtxContext* c) {
             // The static_assert shows that no member follows u, so the record has no nsAttrs list
             // to clear.
             static_assert(offsetof(UnionMemberTypes, u) + sizeof(UnionMemberTypes::u) ==
                               sizeof(UnionMemberTypes),
                           "nothing after u");
             UnionMemberTypes v;
             fillJunk(v);
             ASSERT_EQ(0, Init_UnionMemberTypes(c, &v));
             EXPECT_EQ(0, v.t);
             EXPECT_TRUE(allZero(v.u));
         }},
        {"Mortgage: raw amount and the choice group",
         [](RtxContext* c) {
             Mortgage v;
             fillJunk(v);
             ASSERT_EQ(0, Init_Mortgage(c, &v));
             EXPECT_TRUE(isEmpty(v.amount));
             // The nested choice group is cleared like a top-level union: tag 0, every byte of u
             // zero, and its own list emptied.
             EXPECT_EQ(0, v._choice2.t);
             EXPECT_TRUE(allZero(v._choice2.u));
             EXPECT_TRUE(isEmpty(v._choice2.nsAttrs));
             EXPECT_TRUE(isEmpty(v.nsAttrs));
         }},
        {"SequenceSequenceElement: nested optional groups",
         [](RtxContext* c) {
             SequenceSequenceElement v;
             fillJunk(v);
             ASSERT_EQ(0, Init_SequenceSequenceElement(c, &v));
             // The presence words are zero at both nesting levels.
             EXPECT_EQ(0u, word(v.presence));
             EXPECT_EQ(0u, word(v._seq2.presence));
             EXPECT_TRUE(isEmpty(v._seq2._seq2.lastName));
             EXPECT_TRUE(isEmpty(v._seq2._seq2.nsAttrs));
         }},
        {"Lists and bytes",
         [](RtxContext* c) {
             DurationList d;
             fillJunk(d);
             ASSERT_EQ(0, Init_DurationList(c, &d));
             EXPECT_TRUE(isEmpty(d._elemList));
             BareVector b;
             fillJunk(b);
             ASSERT_EQ(0, Init_BareVector(c, &b));
             EXPECT_TRUE(isEmpty(b.item1) && isEmpty(b.item2) && isEmpty(b.item3));
             echoHexBinaryElement_ELEM h;
             fillJunk(h);
             ASSERT_EQ(0, Init_echoHexBinaryElement_ELEM(c, &h));
             // Binary data starts with zero octets and a null data pointer.
             EXPECT_EQ(0u, h.hexBinaryElement.numocts);
             EXPECT_EQ(nullptr, h.hexBinaryElement.data);
             echoNMTOKENSElement_ELEM t;
             fillJunk(t);
             ASSERT_EQ(0, Init_echoNMTOKENSElement_ELEM(c, &t));
             EXPECT_TRUE(isEmpty(t.NMTOKENSElement));
         }},
        {"EchoStringElementRequestMessage",
         [](RtxContext* c) {
             EchoStringElementRequestMessage v;
             fillJunk(v);
             ASSERT_EQ(0, Init_EchoStringElementRequestMessage(c, &v));
             EXPECT_TRUE(isEmpty(v.echoStringElement.stringElement));
             EXPECT_TRUE(isEmpty(v.echoStringElement.nsAttrs));
         }},
        {"EchoComplexTypeChoiceResponseMessage",
         [](RtxContext* c) {
             EchoComplexTypeChoiceResponseMessage v;
             fillJunk(v);
             ASSERT_EQ(0, Init_EchoComplexTypeChoiceResponseMessage(c, &v));
             EXPECT_EQ(0, v.echoComplexTypeChoice.fruit.t);
             EXPECT_TRUE(isEmpty(v.echoComplexTypeChoice.fruit.nsAttrs));
             EXPECT_TRUE(isEmpty(v.echoComplexTypeChoice.nsAttrs));
         }},
        {"EchoIntElementRequestMessage keeps the number",
         [](RtxContext* c) {
             EchoIntElementRequestMessage v;
             fillJunk(v);
             ASSERT_EQ(0, Init_EchoIntElementRequestMessage(c, &v));
             // The int member keeps its junk; only the list is cleared.
             EXPECT_TRUE(allJunk(v.echoIntElement.intElement));
             EXPECT_TRUE(isEmpty(v.echoIntElement.nsAttrs));
         }},
        {"echoIntegerElement_ELEM: text pointer null",
         [](RtxContext* c) {
             echoIntegerElement_ELEM v;
             fillJunk(v);
             ASSERT_EQ(0, Init_echoIntegerElement_ELEM(c, &v));
             // The integer element is held through a pointer, and Init sets that pointer to null.
             EXPECT_EQ(nullptr, v.integerElement);
         }},
        {"echoElementEmptySequence_ELEM: placeholder untouched",
         [](RtxContext* c) {
             echoElementEmptySequence_ELEM v;
             fillJunk(v);
             ASSERT_EQ(0, Init_echoElementEmptySequence_ELEM(c, &v));
             // Both the placeholder and the enumeration value keep their junk.
             EXPECT_TRUE(allJunk(v.elementEmptySequence._placeholder));
             EXPECT_TRUE(isEmpty(v.elementEmptySequence.nsAttrs));
             EXPECT_TRUE(isEmpty(v.nsAttrs));
             echoNullEnumerationType_ELEM n;
             fillJunk(n);
             ASSERT_EQ(0, Init_echoNullEnumerationType_ELEM(c, &n));
             EXPECT_TRUE(allJunk(n.nullEnumerationType));
             EXPECT_TRUE(isEmpty(n.nsAttrs));
         }},
        {"ClientDetails: element and attribute title",
         [](RtxContext* c) {
             ClientDetails v;
             fillJunk(v);
             ASSERT_EQ(0, Init_ClientDetails(c, &v));
             // ClientDetails has an element title_1, which is cleared, and an attribute title,
             // which keeps its junk like phone.
             EXPECT_TRUE(isEmpty(v.title_1));
             EXPECT_TRUE(allJunk(v.title));
             EXPECT_TRUE(allJunk(v.phone));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // All cases share the fixture's single context and run in order.
        c.check(&ctxt);
    }
}

TEST(RecordLayout, PresenceBitIFollowsTheIthOptionalMember) {
    // Presence bits are given out from bit 0 in member order: hasText alone is 1, and adding
    // hasString gives 3.
    StringAttribute s{};
    s.presence.hasText = 1;
    EXPECT_EQ(1u, word(s.presence));
    s.presence.hasString = 1;
    EXPECT_EQ(3u, word(s.presence));
    ClientDetails d{};
    d.presence.hasTitle = 1; // the attribute: bit 1 after phone's bit 0
    EXPECT_EQ(2u, word(d.presence));
    SequenceMinOccurs0 m{};
    m.presence.hasSequenceMinOccurs0_1 = 1;
    EXPECT_EQ(1u, word(m.presence));
}

TEST(RecordLayout, NamespaceTableRows) {
    const char* const expected[] = {"http://schemas.xmlsoap.org/wsdl/",
                                    "http://schemas.xmlsoap.org/wsdl/soap/",
                                    "http://www.w3.org/2001/XMLSchema-instance",
                                    "http://www.w3.org/2002/ws/databinding/patterns/6/09/",
                                    "http://www.w3.org/2002/ws/databinding/examples/6/09/"};
    // The count must match the five expected rows.
    ASSERT_EQ(5, g_echoserver_NSURI_COUNT);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i + 1);
        EXPECT_STREQ(expected[i], g_echoserver_NSURI[i]);
    }
    // TARGET counts from 1, so index TARGET - 1 is the fifth row.
    EXPECT_STREQ(expected[4], g_echoserver_NSURI[g_echoserver_NSURI_TARGET - 1]);
}

// Runs an initializer on a junk-filled record; *same tells whether the
// record is still all junk afterwards.
template <typename T> std::function<int(RtxContext*, bool*)> onJunk(int (*init)(RtxContext*, T*)) {
    // init is captured by value, and each call builds its own record on the stack, so the returned
    // function can run more than once.
    return [init](RtxContext* c, bool* same) {
        T v;
        fillJunk(v);
        int stat = init(c, &v);
        *same = allJunk(v);
        return stat;
    };
}

// An uninitialized context: -22, one error entry of this module, the record
// left as it was.
TEST(InitializerContextCheck, UninitializedContextLeavesTheRecord) {
    struct Case {
        const char* id;
        std::function<int(RtxContext*, bool*)> call; // sets *untouched
    };
    const Case cases[] = {
        {"type record", onJunk(Init_Survey)},
        {"group record", onJunk(Init_Mortgage_2)},
        {"element record", onJunk(Init_echoStringElement_ELEM)},
        {"message record", onJunk(Init_EchoComplexTypeAllResponseMessage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case gets a context that is initialized and then freed, so the check runs against a
        // context that is no longer initialized.
        RtxContext ctxt;
        ASSERT_EQ(0, rtxInitContext(&ctxt));
        rtxFreeContext(&ctxt); // a freed context is no longer initialized
        bool untouched = false;
        EXPECT_EQ(RTERR_NOTINIT, c.call(&ctxt, &untouched));
        EXPECT_TRUE(untouched);
        // Exactly one error must be recorded, and the newest entry sits at the tail of
        // errInfoList.
        ASSERT_EQ(1u, rtxErrGetErrorCnt(&ctxt));
        ASSERT_NE(nullptr, ctxt.errInfoList.tail);
        const RtxErrInfo* err = static_cast<const RtxErrInfo*>(ctxt.errInfoList.tail->data);
        EXPECT_EQ(RTERR_NOTINIT, err->status);
        // The error's stack holds a single frame, naming this module and a positive line.
        ASSERT_EQ(1, err->stackCount);
        EXPECT_STREQ("examplesWSDL", err->stack[0].module);
        EXPECT_GT(err->stack[0].line, 0);
        rtxFreeContext(&ctxt); // releases what recording the error took
    }
}

} // namespace
