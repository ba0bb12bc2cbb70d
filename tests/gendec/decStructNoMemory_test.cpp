// Running out of memory inside a repetition never loses an item quietly:
// every list-node allocation the decode makes is failed in turn, and each
// run either fails or returns the complete record. Each heap allocation is
// made a system allocation of its own, and only those of a list node's
// size are failed (the reader's own buffers are not what is tested here).
#include "decStructUtil.h"

#include "rtxMemory.h"

#include <cstdlib>

namespace {

// Fails the n-th system allocation from now on (counted from 0): only
// those of one size (a list node's) and no reallocation, or, with size 0,
// every allocation and reallocation, so that the reader's stacks (marks
// included) run out as well.
struct FailNth {
    static long& left() {
        static long n = -1;
        return n;
    }
    static bool& hit() {
        static bool h = false;
        return h;
    }
    static size_t& onlySize() {
        static size_t size = 0;
        return size;
    }
    static bool take() {
        if (left() >= 0 && left()-- == 0) {
            hit() = true;
            return false;
        }
        return true;
    }
    static void* failMalloc(size_t size) {
        if ((onlySize() == 0 || size == onlySize()) && !take())
            return nullptr;
        return malloc(size);
    }
    static void* failRealloc(void* p, size_t size) {
        if (onlySize() == 0 && !take())
            return nullptr;
        return realloc(p, size);
    }
    FailNth(long n, size_t size) {
        left() = n;
        hit() = false;
        onlySize() = size;
        rtxMemSetAllocFuncs(failMalloc, failRealloc, free);
    }
    ~FailNth() {
        rtxMemSetAllocFuncs(malloc, realloc, free);
        left() = -1;
    }
    FailNth(const FailNth&) = delete;
    FailNth& operator=(const FailNth&) = delete;
};

// Decodes the echo element with the n-th allocation of the decoder failed,
// for n = 0, 1, ... until a run meets no failure; `complete` tells whether
// a record returned with status 0 holds everything.
template <typename E>
void everyAllocationFails(const char* echo, int (*init)(RtxContext*, E*),
                          int (*decode)(RtxContext*, E*), const std::string& content,
                          const typename NotDeduced<std::function<bool(E&)>>::type& complete) {
    for (long n = 0; n < 10000; n++) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        DecSession s(echoDoc(echo, content), 0);
        s.pctxt->pMemHeap->flags |= RTXHEAP_ALL_RAW;
        E v;
        std::memset(&v, 0, sizeof v);
        int stat = 0;
        bool hit = false;
        {
            FailNth fail(n, sizeof(RtxDListNode));
            stat = s.element(echo, [&](RtxContext* c) {
                init(c, &v);
                return decode(c, &v);
            });
            hit = FailNth::hit();
        }
        if (stat == 0) {
            EXPECT_TRUE(complete(v)) << "an allocation failure was reported as success";
        }
        if (!hit) {
            EXPECT_EQ(0, stat);
            EXPECT_GT(n, 2); // list nodes were allocated and failed
            return;
        }
    }
    ADD_FAILURE() << "no run without a failed allocation";
}

TEST(DecStructNoMemory, ListsFailRatherThanLoseItems) {
    everyAllocationFails(ECHO(SequenceElementList),
                         elem("sequenceElementList", "<item>a</item><item>b</item><item>c</item>"),
                         [](echoSequenceElementList_ELEM& v) {
                             return texts(v.sequenceElementList._elemList) == Texts{"a", "b", "c"};
                         });
    everyAllocationFails(ECHO(ElementMinOccurs0MaxOccursUnbounded),
                         elem("durationList", "<durationValue>1</durationValue>"
                                              "<durationValue>2</durationValue>"),
                         [](echoElementMinOccurs0MaxOccursUnbounded_ELEM& v) {
                             return v.durationList._elemList.count == 2;
                         });
    everyAllocationFails(
        ECHO(NestedSequenceElementList),
        elem("nestedSequenceElementList", "<nestedItem><item>a</item></nestedItem><nestedItem/>"),
        [](echoNestedSequenceElementList_ELEM& v) {
            const RtxDList& l = v.nestedSequenceElementList._elemList;
            return l.count == 2 && texts(((NestedItem*)l.head->data)->_elemList) == Texts{"a"};
        });
    everyAllocationFails(
        ECHO(SequenceMaxOccursFinite),
        elem("winter", "<mnth>1</mnth><weather>a</weather>"
                       "<mnth>2</mnth><weather>b</weather>"),
        [](echoSequenceMaxOccursFinite_ELEM& v) { return v.winter._elemList.count == 2; });
}

TEST(DecStructNoMemory, RunsAndWildcardsFailRatherThanLoseItems) {
    everyAllocationFails(ECHO(BareVector),
                         elem("bareVector", "<item1>a</item1><item1>b</item1><item3>c</item3>"),
                         [](echoBareVector_ELEM& v) {
                             return texts(v.bareVector.item1) == Texts{"a", "b"} &&
                                    texts(v.bareVector.item3) == Texts{"c"};
                         });
    everyAllocationFails(ECHO(ExtendedSequenceLax),
                         elem("extendedSequenceLax",
                              "<firstName>A</firstName><lastName>B</lastName>"
                              "<extension><x>1</x><y/></extension>"),
                         [](echoExtendedSequenceLax_ELEM& v) {
                             return v.extendedSequenceLax.extension._elemList.count == 2;
                         });
}

// Decodes with the n-th allocation failed, n = 0, 1, ... until a run meets
// no failure: each run ends in -10 or in the complete record, and none
// reaches an assertion (a mark that was never saved used to be read).
template <typename E>
void everyAllocationFailsWithNoMemory(
    const char* echo, int (*init)(RtxContext*, E*), int (*decode)(RtxContext*, E*),
    const std::string& content,
    const typename NotDeduced<std::function<bool(E&)>>::type& complete) {
    for (uint32_t maxRead : readSizes()) {
        for (long n = 0; n < 10000; n++) {
            SCOPED_TRACE("read size " + std::to_string(maxRead) + ", allocation " +
                         std::to_string(n));
            DecSession s(echoDoc(echo, content), maxRead);
            s.pctxt->pMemHeap->flags |= RTXHEAP_ALL_RAW;
            E v;
            std::memset(&v, 0, sizeof v);
            int stat = 0;
            bool hit = false;
            {
                FailNth fail(n, 0);
                stat = s.element(echo, [&](RtxContext* c) {
                    init(c, &v);
                    return decode(c, &v);
                });
                hit = FailNth::hit();
            }
            if (stat == 0) {
                EXPECT_TRUE(complete(v)) << "an allocation failure was reported as success";
            } else {
                EXPECT_EQ(RTERR_NOMEM, stat);
            }
            if (!hit) {
                EXPECT_EQ(0, stat);
                break;
            }
        }
    }
}

TEST(DecStructNoMemory, MarkedReadsFailWithNoMemory) {
    for (const char* content : {"42", "4x2", "", "<!--c-->"}) {
        SCOPED_TRACE(content);
        std::string want = content[0] == '<' ? "" : content;
        everyAllocationFailsWithNoMemory(ECHO(UnionMemberTypes), elem("unionMemberTypes", content),
                                         [&](echoUnionMemberTypes_ELEM& v) {
                                             const UnionMemberTypes& u = v.unionMemberTypes;
                                             return want == "42"
                                                        ? u.t == 1 && u.u.int_ == 42
                                                        : u.t == 2 && text(u.u.string) == want;
                                         });
    }
    everyAllocationFailsWithNoMemory(
        ECHO(AnyTypeElement), elem("anyTypeElement", "<a x='1'>t<b/></a>"),
        [](echoAnyTypeElement_ELEM& v) {
            // the copy carries the default namespace declared outside it
            return text(v.anyTypeElement) == "<a xmlns=\"" + examplesNs() + "\" x='1'>t<b/></a>";
        });
}

} // namespace
