// The generated test table and dispatch the server runs on: the names in
// the model's table order, one row per test whose adapters reach that
// test's decoder, encoder and record, and the visitor of the namespace
// declaration lists that the server uses to release what encoding added.
#include "echoTests.h"

#include "../gendec/decCorpusUtil.h"
#include "rtXmlContext.h"
#include "rtxStreamMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(EchoTests, TableFollowsTheModelsTestTable) {
    const std::vector<echogen::Test>& tests = examplesSchema().model->tests;
    ASSERT_EQ(178u, tests.size());
    ASSERT_EQ(static_cast<int>(tests.size()), ECHO_TEST_COUNT);
    for (const echogen::Test& t : tests) {
        SCOPED_TRACE(t.name);
        EXPECT_STREQ(t.name.c_str(), testlist[t.row]);
        EXPECT_LE(echoTests[t.row].recordSize, sizeof(EchoTestRecord));
    }
    // The table's own order, not the alphabet's.
    EXPECT_STREQ("NegativeIntegerElement", testlist[69]);
    EXPECT_STREQ("NegativeIntegerAttribute", testlist[86]);
}

/* A context initialised for XML and freed at the end of the test. */
struct XmlContext {
    RtxContext ctxt;
    XmlContext() {
        rtXmlInitContext(&ctxt);
    }
    ~XmlContext() {
        rtxFreeContext(&ctxt);
    }
};

/* Counts the lists the visitor hands over and the declarations in them. */
struct ListCount {
    int lists = 0;
    int decls = 0;
};

void countList(RtxDList* pNSAttrs, void* arg) {
    ListCount* count = static_cast<ListCount*>(arg);
    count->lists++;
    count->decls += static_cast<int>(pNSAttrs->count);
}

TEST(EchoTests, RowDecodesEncodesAndVisitsEveryNestedList) {
    struct Case {
        const char* file;
        int lists; /* nsAttrs lists in the decoded record */
    };
    const Case cases[] = {
        // the echo element and its embedded clientName record
        {"echoAttributeReference-AttributeReference01-soap11.xml", 2},
        // the echo element, the list record and its two listed items
        {"echoNestedSequenceElementList-NestedSequenceElementList01-soap11.xml", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto f = std::find_if(corpusFiles().begin(), corpusFiles().end(),
                              [&](const CorpusFile& cf) { return cf.name == c.file; });
        ASSERT_NE(corpusFiles().end(), f);
        int row = testRow(f->test);
        ASSERT_GE(row, 0);
        const EchoTest& test = echoTests[row];

        XmlContext request;
        XmlContext reply;
        static EchoTestRecord record;
        memset(&record, 0, sizeof(record));
        ASSERT_EQ(0, rtxStreamMemoryAttach(&request.ctxt, (const uint8_t*)f->text.data(),
                                           (uint32_t)f->text.size(), RTXSTRM_INPUT));
        ASSERT_EQ(0, test.decode(&request.ctxt, &record));
        ListCount before;
        test.forEachNsList(&record, countList, &before);
        EXPECT_EQ(c.lists, before.lists);

        ASSERT_EQ(0, rtXmlSetEncBufPtr(&reply.ctxt, nullptr, 0));
        ASSERT_EQ(0, test.encode(&reply.ctxt, &record));
        EXPECT_NE(nullptr, strstr((const char*)reply.ctxt.buffer.data, f->test.c_str()));
        ListCount after;
        test.forEachNsList(&record, countList, &after);
        EXPECT_EQ(c.lists, after.lists);
        EXPECT_GE(after.decls, before.decls);
    }
}

} // namespace
