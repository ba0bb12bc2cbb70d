// Tests of error recording, status texts, listings and the assertion report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxNoMemory.h"
#include "rtxError.h"

namespace {

// Gives each test a freshly initialised context. The helpers read the newest listed error, format
// messages and build the element-name stack from nodes the fixture owns.
class ErrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rtxInitContext(&ctxt);
    }
    void TearDown() override {
        // pXMLInfo may point at the fixture's own xmlInfo; it is reset so the context no longer
        // refers to that member when it is freed.
        ctxt.pXMLInfo = nullptr;
        rtxFreeContext(&ctxt);
    }

    std::string printed() {
        // Only the output of this one rtxErrPrint call is captured and returned.
        testing::internal::CaptureStdout();
        rtxErrPrint(&ctxt);
        return testing::internal::GetCapturedStdout();
    }

    RtxErrInfo* newest() {
        // The tail node holds the most recently listed error; this returns null when no error is
        // listed.
        return ctxt.errInfoList.tail ? (RtxErrInfo*)ctxt.errInfoList.tail->data : nullptr;
    }

    std::string message(RtxErrInfo* info, size_t size = 400) {
        // The vector has size + 1 bytes, all '#', while only size is passed in, so the result is
        // read up to the NUL that the formatter writes within those size bytes.
        std::vector<char> buf(size + 1, '#');
        rtxErrFmtMsg(info, buf.data(), size);
        return buf.data();
    }

    // Pushes element names on the stack as caller-owned nodes, so that no
    // heap memory is taken for them.
    void pushNames(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // The list links the addresses of these vector elements. Callers reserve room first,
            // because a reallocating push_back would move nodes that are already linked.
            nameNodes.push_back(RtxDListNode{(void*)name, nullptr, nullptr});
        }
        // The list is reset and every node is appended again, so after each call the stack holds
        // exactly nameNodes in order.
        rtxDListInit(&ctxt.elemNameStack);
        for (auto& node : nameNodes)
            rtxDListAppendNode(&ctxt.elemNameStack, &node);
    }

    // Two errors: one with two parameters, the path a.b.c and three stack
    // entries; one without text and without path. Returns the lines used.
    std::vector<int> recordSample() {
        // With pXMLInfo set, the first error records the path a.b.c.
        ctxt.pXMLInfo = &xmlInfo;
        nameNodes.reserve(8);
        pushNames({"a", "b", "c"});
        std::vector<int> lines;
        // These two staged parameters are taken over by the next rtxErrSetNewData, which is why
        // the listings show "price" and "-7".
        rtxErrAddStrParm(&ctxt, "price");
        rtxErrAddIntParm(&ctxt, -7);
        // __LINE__ is taken on the line just before each call, so lines[0..2] name the first
        // error's three stack entries and lines[3] names the second error's.
        lines.push_back(__LINE__);
        rtxErrSetNewData(&ctxt, RTERR_CONSVIO, "rtxInner", lines.back());
        lines.push_back(__LINE__);
        // rtxErrSetData adds a stack entry to the newest error instead of listing a new one.
        rtxErrSetData(&ctxt, RTERR_CONSVIO, "rtxMiddle", lines.back());
        lines.push_back(__LINE__);
        rtxErrSetData(&ctxt, RTERR_CONSVIO, "server", lines.back());
        // pXMLInfo is cleared before the second error, so that error gets no "Element name" line.
        ctxt.pXMLInfo = nullptr;
        lines.push_back(__LINE__);
        rtxErrSetNewData(&ctxt, RTERR_NOTSUPP, "rtxStream", lines.back());
        return lines;
    }

    RtxContext ctxt;
    RtxAppInfo xmlInfo = {};
    std::vector<RtxDListNode> nameNodes;
};

std::string num(int value) {
    return std::to_string(value);
}

} // namespace

// ---- status texts and registry ---------------------------------------------

TEST(ErrStatusText, CommonTableHoldsFiftyOneTexts) {
    // Registers the common table; each lookup below depends on it.
    rtxErrInit();
    struct {
        int status;
        const char* text; // null: no text
    } cases[] = {
        {-1, "Encode buffer overflow"},
        {-3, "Unexpected identifier encountered: expected = %s, parsed = %s"},
        {-10, "No dynamic memory available"},
        {-16, "Value constraint violation: field %s, value %s"},
        {-22, "Context is not initialized"},
        {-26, "Error condition returned from XML parser:\n%s"},
        {-28, "File not found or can't be opened"},
        {-33, "Attribute \"%s.%s\" not defined"},
        {-39, "SOAP error. Code: %s, Reason:\n%s"},
        {-40, ""},
        {-42, "Invalid number of occurences of element %s (%s)"},
        {-49, "Attribute '%s' value '%s' does not match defined fixed value"},
        {-50, "Multiple errors; see context error list for details on each error"},
        {-51, "Derived type could not be decoded due to missing type info"},
        {-52, nullptr}, // inside the common range, beyond its texts
        {-98, nullptr},
        {-99, nullptr}, // outside every range
        {-100, nullptr},
        {0, nullptr},
        {1, nullptr},
    };
    // A null expected text means the lookup must return a null pointer. At -40 the text is empty,
    // and that differs from null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        RtxErrInfo info = {};
        info.status = (int16_t)c.status;
        const char* text = rtxErrGetStatusText(&info);
        if (c.text == nullptr)
            EXPECT_EQ(text, nullptr);
        else
            EXPECT_STREQ(text, c.text);
    }
    // Every status from -1 to -51 has its own text.
    std::vector<std::string> seen;
    // Checks -1 down to -51. Each status must have a non-null text that none of the earlier
    // statuses used. Only the empty -40 text is exempt from this check.
    for (int s = -1; s >= -51; s--) {
        RtxErrInfo info = {};
        info.status = (int16_t)s;
        const char* text = rtxErrGetStatusText(&info);
        ASSERT_NE(text, nullptr) << s;
        if (s != -40) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 0) << s;
        }
        seen.push_back(text);
    }
}

TEST(ErrRegistry, CommonTableIsRegisteredOnce) {
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    // The test expects at least the common table to be registered once a context has been
    // initialised.
    int16_t rows = g_numErrorTableEntries;
    EXPECT_GE(rows, 1);
    // A second rtxErrInit returns FALSE, and initialising another context adds no rows, so the
    // count stays the same.
    EXPECT_EQ(rtxErrInit(), FALSE);
    rtxFreeContext(&ctxt);
    rtxInitContext(&ctxt);
    EXPECT_EQ(g_numErrorTableEntries, rows);
    rtxFreeContext(&ctxt);
}

// Fills the process-wide registry; returns the number of failed checks.
static int fillRegistry() {
    // The null entry ends the texts. Statuses in the range -1000..-1010 that lie beyond the two
    // texts, such as -1002 and -1010, are expected to have no text.
    static const char* const texts[] = {"first %s", "second", nullptr};
    // RTX_ERR_TABLE_ROWS separate, zero-filled tables. That is more than the free rows, so the
    // loop below runs into the registry's limit.
    static const char* const others[RTX_ERR_TABLE_ROWS][2] = {};
    int failures = 0;
    // Failures are counted instead of asserted, because this runs in a child process and only its
    // exit code reaches the parent.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            fprintf(stderr, "failed: %s\n", what);
            failures++;
        }
    };
    rtxErrInit();
    check(rtxErrAddErrorTableEntry(texts, -1000, -1010) == TRUE, "first registration");
    // The same texts pointer is refused even with a new range, and so is a null pointer.
    check(rtxErrAddErrorTableEntry(texts, -2000, -2010) == FALSE, "same texts again");
    check(rtxErrAddErrorTableEntry(nullptr, -3000, -3010) == FALSE, "null texts");
    struct {
        int16_t status;
        const char* text;
    } lookups[] = {{-1000, "first %s"}, {-1001, "second"}, {-1002, nullptr}, {-1010, nullptr}};
    for (const auto& l : lookups) {
        RtxErrInfo info = {};
        info.status = l.status;
        const char* text = rtxErrGetStatusText(&info);
        check(l.text ? (text && strcmp(text, l.text) == 0) : !text, "lookup");
    }
    // The number of free rows left after the common table and the table registered above.
    int free = RTX_ERR_TABLE_ROWS - g_numErrorTableEntries;
    int added = 0;
    for (auto& t : others)
        added += rtxErrAddErrorTableEntry(t, -3000 - 100 * added, -3099 - 100 * added);
    check(added == free, "rows up to five");
    check(g_numErrorTableEntries == RTX_ERR_TABLE_ROWS, "row count");
    return failures;
}

// Runs in a child process, so the registry of this process stays as it is.
TEST(ErrRegistryDeathTest, AddsTablesUpToFiveRows) {
    // The child process exits with the failure count, and the parent requires 0.
    EXPECT_EXIT(exit(fillRegistry()), ::testing::ExitedWithCode(0), "");
}

// ---- message formatting ----------------------------------------------------

TEST(ErrFormat, MessagesSubstituteParametersWithinTheBuffer) {
    rtxErrInit();
    // The formatter may write only size bytes. The last six cases show that fixed text is cut
    // character by character, while a parameter is left out whole.
    struct Case {
        const char* id;
        int status;
        std::vector<const char*> parms;
        size_t size;
        const char* expected;
    } cases[] = {
        {"zero", 0, {}, 400, "normal completion status"},
        {"positive", 3, {}, 400, "normal completion status"},
        {"no text", -99, {}, 400, "unrecognized completion status"},
        {"beyond texts", -52, {}, 400, "unrecognized completion status"},
        {"empty text", -40, {}, 400, ""},
        {"plain", -10, {}, 400, "No dynamic memory available"},
        {"two", -16, {"A", "B"}, 400, "Value constraint violation: field A, value B"},
        {"one", -16, {"A"}, 400, "Value constraint violation: field A, value ?"},
        {"none", -16, {}, 400, "Value constraint violation: field ?, value ?"},
        {"null stays", -16, {nullptr, "B"}, 400, "Value constraint violation: field ?, value ?"},
        {"line feed", -26, {"bad"}, 400, "Error condition returned from XML parser:\nbad"},
        {"fits", -16, {"X", "Y"}, 46, "Value constraint violation: field X, value Y"},
        {"parm cut", -16, {"X", "Y"}, 45, "Value constraint violation: field X, value "},
        {"long parm", -18, {"0123456789"}, 40, "Invalid UTF-8 character at index "},
        {"chars cut", -10, {}, 10, "No dynami"},
        {"fixed cut", 0, {}, 7, "normal"},
        {"size one", -10, {}, 1, ""},
    };
    // A missing parameter appears as "?". The test also expects "?" in both places when the first
    // of two parameters is null.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        RtxErrInfo info = {};
        info.status = (int16_t)c.status;
        for (const char* p : c.parms)
            info.parms[info.parmCount++] = const_cast<char*>(p);
        // Eight spare '#' bytes: buf[size] must still be '#' afterwards, so nothing was written at
        // or beyond size.
        std::vector<char> buf(c.size + 8, '#');
        // The formatter returns the caller's buffer pointer.
        EXPECT_EQ(rtxErrFmtMsg(&info, buf.data(), c.size), buf.data());
        EXPECT_STREQ(buf.data(), c.expected);
        EXPECT_EQ(buf[c.size], '#'); // nothing written past the size
    }
}

TEST(ErrFormat, OnlyPercentSTakesAParameter) {
    RtxErrInfo info = {};
    info.parms[info.parmCount++] = const_cast<char*>("x");
    char buf[64];
    // Only %s takes a parameter. "100%", "%d", a lone "%" and "% " are copied unchanged, so the
    // single parameter x fills the one %s.
    EXPECT_STREQ(rtxErrFmtMsgText(&info, "100% %d %s %", buf, sizeof(buf)), "100% %d x %");
}

// ---- recording protocol ----------------------------------------------------

TEST_F(ErrTest, ErrorPassedUpGathersOneEntryPerFunction) {
    // The first call lists the error; each later rtxErrSetData returns its own status but only
    // adds a stack entry. stack[0] is the innermost function and stack[2] the outermost.
    rtxErrSetNewData(&ctxt, RTERR_INVUTF8, "rtxUTF8", 10);
    EXPECT_EQ(rtxErrSetData(&ctxt, RTERR_INVPARAM, "rtXmlDec", 20), RTERR_INVPARAM);
    EXPECT_EQ(rtxErrSetData(&ctxt, RTERR_FAILED, "server", 30), RTERR_FAILED);
    ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
    RtxErrInfo* info = newest();
    EXPECT_EQ(info->status, RTERR_INVUTF8); // the first status stays
    ASSERT_EQ(info->stackCount, 3);
    EXPECT_STREQ(info->stack[0].module, "rtxUTF8");
    EXPECT_STREQ(info->stack[2].module, "server");
    EXPECT_EQ(info->stack[2].line, 30);
}

TEST_F(ErrTest, SetDataOnEmptyListStartsAnError) {
    // With no error listed, rtxErrSetData itself starts one, with a single stack entry.
    EXPECT_EQ(rtxErrSetData(&ctxt, RTERR_READERR, "rtxStream", 5), RTERR_READERR);
    ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
    EXPECT_EQ(newest()->status, RTERR_READERR);
    EXPECT_EQ(newest()->stackCount, 1);
}

TEST_F(ErrTest, NewNodeIsFilledBySetData) {
    // rtxErrNewNode lists a zero-filled node; the following rtxErrSetData fills that node, so the
    // count stays at 1.
    RtxErrInfo* info = rtxErrNewNode(&ctxt);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(rtxMemIsZero(info, sizeof(*info)));
    rtxErrSetData(&ctxt, RTERR_HTTPERR, "rtxHttp", 7);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
    EXPECT_EQ(info->status, RTERR_HTTPERR);
    EXPECT_EQ(info->stackCount, 1);
}

TEST_F(ErrTest, StackKeepsTheFirstEightEntries) {
    rtxErrSetNewData(&ctxt, RTERR_TOODEEP, "f", 1);
    // Nine entries are recorded, but only the first RTX_ERR_MAX_STACK are kept, in order, so line
    // i + 1 stays at index i.
    for (int i = 2; i <= 9; i++)
        rtxErrSetData(&ctxt, RTERR_TOODEEP, "f", i);
    ASSERT_EQ(newest()->stackCount, RTX_ERR_MAX_STACK);
    for (int i = 0; i < RTX_ERR_MAX_STACK; i++)
        EXPECT_EQ(newest()->stack[i].line, i + 1);
}

TEST_F(ErrTest, StagedParametersMoveToTheError) {
    EXPECT_TRUE(rtxErrAddStrParm(&ctxt, "A"));
    EXPECT_TRUE(rtxErrAddStrParm(&ctxt, "B"));
    rtxErrSetNewData(&ctxt, RTERR_CONSVIO, "m", 1);
    // Staged parameters move to the new error and the staging count drops to zero. The second
    // error therefore has none and shows "?" twice.
    EXPECT_EQ(ctxt.errInfo.parmCount, 0);
    EXPECT_EQ(message(newest()), "Value constraint violation: field A, value B");
    rtxErrSetNewData(&ctxt, RTERR_CONSVIO, "m", 2);
    EXPECT_EQ(message(newest()), "Value constraint violation: field ?, value ?");
    // Parameters staged later replace those of the newest error.
    rtxErrAddStrParm(&ctxt, "C");
    rtxErrSetData(&ctxt, RTERR_CONSVIO, "m", 3);
    EXPECT_EQ(message(newest()), "Value constraint violation: field C, value ?");
}

// Each stager puts a copy in the context's heap, never the caller's pointer. A null string stages
// "(null)", or its first n characters for the strn form. Each 16-bit unit is cut to its low byte:
// 0x41 gives 'A' and 0x20AC gives 0xAC.
TEST_F(ErrTest, StagersMakeTextCopies) {
    static const uint16_t uni[] = {0x41, 0x20AC, 0};
    char orig[] = "abcdef";
    struct Case {
        const char* id;
        std::function<OSBOOL(RtxContext*)> stage;
        std::string expected;
    } cases[] = {
        {"str", [&](RtxContext* p) { return rtxErrAddStrParm(p, orig); }, "abcdef"},
        {"str null", [](RtxContext* p) { return rtxErrAddStrParm(p, nullptr); }, "(null)"},
        {"strn", [&](RtxContext* p) { return rtxErrAddStrnParm(p, orig, 3); }, "abc"},
        {"strn zero", [&](RtxContext* p) { return rtxErrAddStrnParm(p, orig, 0); }, ""},
        {"strn null", [](RtxContext* p) { return rtxErrAddStrnParm(p, nullptr, 3); }, "(nu"},
        {"strn null long", [](RtxContext* p) { return rtxErrAddStrnParm(p, nullptr, 10); },
         "(null)"},
        {"int min", [](RtxContext* p) { return rtxErrAddIntParm(p, INT32_MIN); }, "-2147483648"},
        {"uint max", [](RtxContext* p) { return rtxErrAddUIntParm(p, UINT32_MAX); }, "4294967295"},
        {"int64 min", [](RtxContext* p) { return rtxErrAddInt64Parm(p, INT64_MIN); },
         "-9223372036854775808"},
        {"uint64 max", [](RtxContext* p) { return rtxErrAddUInt64Parm(p, UINT64_MAX); },
         "18446744073709551615"},
        {"double", [](RtxContext* p) { return rtxErrAddDoubleParm(p, 1.5); }, "1.500000E+00"},
        {"uni", [](RtxContext* p) { return rtxErrAddUniStrParm(p, uni); }, "A\xAC"},
        {"uni null", [](RtxContext* p) { return rtxErrAddUniStrParm(p, nullptr); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(c.stage(&ctxt), TRUE);
        ASSERT_EQ(ctxt.errInfo.parmCount, 1);
        EXPECT_EQ(std::string(ctxt.errInfo.parms[0]), c.expected);
        EXPECT_NE(ctxt.errInfo.parms[0], orig);
        EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, ctxt.errInfo.parms[0]), 1);
        // Freeing the staged copies between cases keeps parmCount at 1 for the next check.
        rtxErrFreeNodeParms(&ctxt, &ctxt.errInfo);
    }
    orig[0] = 'X';
    rtxErrAddStrParm(&ctxt, orig);
    // A length of -1 is refused and stages nothing, so only the earlier copy remains.
    EXPECT_EQ(rtxErrAddStrnParm(&ctxt, orig, -1), FALSE);
    EXPECT_EQ(ctxt.errInfo.parmCount, 1);
}

TEST_F(ErrTest, StagingStopsAtFiveParameters) {
    // RTX_ERR_MAX_PARMS parameters are accepted. Further ones, including a null UTF-16 string, are
    // refused without replacing the last staged value, "4".
    for (int i = 0; i < RTX_ERR_MAX_PARMS; i++)
        EXPECT_EQ(rtxErrAddIntParm(&ctxt, i), TRUE);
    EXPECT_EQ(rtxErrAddStrParm(&ctxt, "six"), FALSE);
    EXPECT_EQ(rtxErrAddUniStrParm(&ctxt, nullptr), FALSE);
    EXPECT_EQ(ctxt.errInfo.parmCount, RTX_ERR_MAX_PARMS);
    EXPECT_STREQ(ctxt.errInfo.parms[4], "4");
}

TEST_F(ErrTest, ContextBufferParameterStaysInsideTheBuffer) {
    // The copy starts at byteIndex and stops at the first NUL or at size, whichever comes first.
    // Index 1 with size 8 stops at the NUL at 5 and gives "ello". Index 2 with size 4 stops at the
    // size and gives "ll". An index at or past size gives "".
    uint8_t data[] = {'h', 'e', 'l', 'l', 'o', 0, 'x', 'y'};
    struct {
        const char* id;
        uint32_t byteIndex;
        uint32_t size;
        const char* expected;
    } cases[] = {
        {"to NUL", 1, 8, "ello"}, {"to end", 2, 4, "ll"},   {"past NUL", 6, 8, "xy"},
        {"at end", 4, 4, ""},     {"beyond end", 9, 8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(rtxInitContextBuffer(&ctxt, data, c.size), 0);
        // The read position is set directly after the buffer is attached, so the copy starts at
        // the case's index.
        ctxt.buffer.byteIndex = c.byteIndex;
        ASSERT_EQ(rtxErrAddCtxtBufParm(&ctxt), TRUE);
        EXPECT_STREQ(ctxt.errInfo.parms[0], c.expected);
        rtxErrFreeNodeParms(&ctxt, &ctxt.errInfo);
    }
}

// ---- element path ----------------------------------------------------------

TEST_F(ErrTest, ElementPathIsBuiltFromTheNameStack) {
    // Reserve so that node addresses stay fixed while pushNames appends.
    nameNodes.reserve(8);
    // Without XML information no path is kept.
    pushNames({"a", "b"});
    rtxErrSetNewData(&ctxt, RTERR_INVOPT, "m", 1);
    EXPECT_EQ(newest()->elemName, nullptr);

    ctxt.pXMLInfo = &xmlInfo;
    rtxErrSetNewData(&ctxt, RTERR_INVOPT, "m", 2);
    // Names are joined with '.' from the bottom of the stack to the top.
    EXPECT_STREQ(newest()->elemName, "a.b");
    // Each entry builds the path from the stack as it is then.
    rtxDListRemove(&ctxt.elemNameStack, ctxt.elemNameStack.tail);
    rtxErrSetData(&ctxt, RTERR_INVOPT, "m", 3);
    EXPECT_STREQ(newest()->elemName, "a");
    rtxDListInit(&ctxt.elemNameStack);
    rtxErrSetData(&ctxt, RTERR_INVOPT, "m", 4);
    EXPECT_EQ(newest()->elemName, nullptr);
}

// ---- listings --------------------------------------------------------------

TEST_F(ErrTest, PrintListsEveryErrorInTheFixedFormat) {
    std::vector<int> l = recordSample();
    // The print format is: a status line, the message, an element line only when there is a path,
    // then "Stack trace:" followed directly by "  Module: x, Line n" entries, outermost first.
    // That is the reverse of the recording order.
    const std::string expected = "ERROR: Status -16\n"
                                 "Value constraint violation: field price, value -7\n"
                                 "Element name: a.b.c\n"
                                 "Stack trace:  Module: server, Line " +
                                 num(l[2]) +
                                 "\n"
                                 "  Module: rtxMiddle, Line " +
                                 num(l[1]) +
                                 "\n"
                                 "  Module: rtxInner, Line " +
                                 num(l[0]) +
                                 "\n"
                                 "ERROR: Status -99\n"
                                 "unrecognized completion status\n"
                                 "Stack trace:  Module: rtxStream, Line " +
                                 num(l[3]) + "\n";
    EXPECT_EQ(printed(), expected);
    // Printing removes nothing.
    EXPECT_EQ(printed(), expected);
    // Printing twice gives the same text and both errors stay listed, so printing changes nothing.
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 2u);
}

TEST_F(ErrTest, PrintOfErrorWithoutEntriesRunsIntoTheNext) {
    // The node from rtxErrNewNode keeps status 0 and no entries, while rtxErrSetNewData lists a
    // second error. An error without entries prints "Stack trace:" with no line feed, so the next
    // header follows on the same line.
    rtxErrNewNode(&ctxt);
    rtxErrSetNewData(&ctxt, RTERR_EMPTY, "m", 1);
    EXPECT_EQ(printed(), "ERROR: Status 0\n"
                         "normal completion status\n"
                         "Stack trace:ERROR: Status -40\n"
                         "\n"
                         "Stack trace:  Module: m, Line 1\n");
}

TEST_F(ErrTest, GetTextListsEveryErrorInItsOwnFormat) {
    std::vector<int> l = recordSample();
    // rtxErrGetText ends "Stack trace:" with a line feed and writes no comma before "Line", so its
    // text differs from the printed form.
    const std::string expected = "ERROR: Status -16\n"
                                 "Value constraint violation: field price, value -7\n"
                                 "Element name: a.b.c\n"
                                 "Stack trace:\n"
                                 "  Module: server Line " +
                                 num(l[2]) +
                                 "\n"
                                 "  Module: rtxMiddle Line " +
                                 num(l[1]) +
                                 "\n"
                                 "  Module: rtxInner Line " +
                                 num(l[0]) +
                                 "\n"
                                 "ERROR: Status -99\n"
                                 "unrecognized completion status\n"
                                 "Stack trace:\n"
                                 "  Module: rtxStream Line " +
                                 num(l[3]) + "\n";
    size_t size = 0;
    // With a null buffer, the text is allocated in the context's heap and its size is returned
    // through size.
    char* text = rtxErrGetText(&ctxt, nullptr, &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text, expected);
    // The expected size is the sum the test spells out: 200 + 500 + (5 + 20) + 300 = 1025, where 5
    // is the length of the path a.b.c.
    EXPECT_EQ(size, 200u + 5 * 100 + (strlen("a.b.c") + 20) + 3 * 100);
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, text), 1);
}

// A caller's buffer that is too small holds whole lines of the full listing,
// in order, and never more than fits.
TEST_F(ErrTest, GetTextIntoSmallBufferKeepsWholeLines) {
    recordSample();
    std::string full = rtxErrGetText(&ctxt, nullptr, nullptr);
    std::vector<std::string> lines;
    std::istringstream in(full);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");

    // Every size from 1 to one more than the full text. The result must stay strictly shorter than
    // size and leave buf[size] untouched.
    for (size_t size = 1; size <= full.size() + 1; size++) {
        SCOPED_TRACE(size);
        std::vector<char> buf(size + 1, '#');
        size_t bufsize = size;
        ASSERT_EQ(rtxErrGetText(&ctxt, buf.data(), &bufsize), buf.data());
        ASSERT_EQ(buf[size], '#');
        std::string got = buf.data();
        ASSERT_LT(got.size(), size);
        size_t from = 0, li = 0;
        while (from < got.size()) {
            // Skips listing lines that do not match at this position. A line may be left out, but
            // a kept line must appear whole and in the listing's order.
            while (li < lines.size() && got.compare(from, lines[li].size(), lines[li]) != 0)
                li++;
            ASSERT_LT(li, lines.size()) << got;
            from += lines[li++].size();
        }
        // Only at full length + 1 is there room for the whole listing plus its NUL.
        if (size == full.size() + 1) {
            EXPECT_EQ(got, full);
        }
    }
}

TEST_F(ErrTest, LogUsingCallbackPassesListingThenFreesParameters) {
    recordSample();
    std::string full = rtxErrGetText(&ctxt, nullptr, nullptr);
    std::string got;
    // A capture-free lambda converts to a plain callback, and &got comes back as its argument.
    rtxErrLogUsingCB(
        &ctxt,
        [](const char* text, void* arg) {
            *(std::string*)arg = text;
            return 0;
        },
        &got);
    // The callback receives the same text as rtxErrGetText. Afterwards the test expects both
    // errors to stay listed while the newest has no parameters left.
    EXPECT_EQ(got, full);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 2u);
    EXPECT_EQ(newest()->parmCount, 0);
    EXPECT_EQ(rtxErrGetFirstError(&ctxt), 0);
}

// ---- reading and clearing ----------------------------------------------------

TEST_F(ErrTest, StatusSummaries) {
    // With no errors, every summary is 0. With one error the status is that error's. With more,
    // rtxErrGetStatus gives RTERR_MULTIPLE, while first and last still give the two ends.
    EXPECT_EQ(rtxErrGetStatus(&ctxt), 0);
    EXPECT_EQ(rtxErrGetFirstError(&ctxt), 0);
    EXPECT_EQ(rtxErrGetLastError(&ctxt), 0);
    rtxErrSetNewData(&ctxt, RTERR_BUFOVFLW, "m", 1);
    EXPECT_EQ(rtxErrGetStatus(&ctxt), RTERR_BUFOVFLW);
    rtxErrSetNewData(&ctxt, RTERR_ENDOFBUF, "m", 2);
    rtxErrSetNewData(&ctxt, RTERR_INVHEXS, "m", 3);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 3u);
    EXPECT_EQ(rtxErrGetStatus(&ctxt), RTERR_MULTIPLE);
    EXPECT_EQ(rtxErrGetFirstError(&ctxt), RTERR_BUFOVFLW);
    EXPECT_EQ(rtxErrGetLastError(&ctxt), RTERR_INVHEXS);
}

TEST_F(ErrTest, ResetFreesErrorsAndTheirParameters) {
    rtxErrAddStrParm(&ctxt, "A");
    rtxErrSetNewData(&ctxt, RTERR_INVENUM, "m", 1);
    char* parm = newest()->parms[0];
    rtxErrSetNewData(&ctxt, RTERR_INVREAL, "m", 2);
    rtxErrSetNewData(&ctxt, RTERR_INVOPT, "m", 3);

    // Drops the two newest errors. The remaining first error keeps its parameter in the heap.
    rtxErrResetLastErrors(&ctxt, 2);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
    EXPECT_EQ(rtxErrGetLastError(&ctxt), RTERR_INVENUM);
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, parm), 1);

    rtxErrAddStrParm(&ctxt, "staged"); // not listed: stays staged
    // Clears the whole list and frees its parameters. Staging in ctxt.errInfo is separate, so the
    // staged parameter survives.
    EXPECT_EQ(rtxErrReset(&ctxt), 0);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);
    EXPECT_EQ(rtxMemHeapCheckPtr(&ctxt, parm), 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(ctxt.errInfo.parmCount, 1);

    rtxErrSetNewData(&ctxt, RTERR_INVOPT, "m", 4);
    // Asking to drop more errors than are listed removes all of them and leaves the list empty.
    rtxErrResetLastErrors(&ctxt, 5);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 0u);
    EXPECT_EQ(ctxt.errInfoList.head, nullptr);
}

// ---- no memory ----------------------------------------------------------------

TEST_F(ErrTest, NoMemoryErrorGoesIntoTheContextsOwnRecord) {
    {
        // Within this block, the context's allocations are expected to fail.
        NoMemory noMem;
        // The first no-memory error is recorded in the context's own errInfo, which becomes the
        // newest listed error. rtxErrSetData still adds a stack entry to it.
        EXPECT_EQ(rtxErrSetNewData(&ctxt, RTERR_NOMEM, "rtxMemory", 1), RTERR_NOMEM);
        ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
        EXPECT_EQ(newest(), &ctxt.errInfo);
        EXPECT_EQ(rtxErrSetData(&ctxt, RTERR_NOMEM, "caller", 2), RTERR_NOMEM);
        EXPECT_EQ(ctxt.errInfo.stackCount, 2);
        // A second no-memory error or any other failure is not recorded.
        EXPECT_EQ(rtxErrSetNewData(&ctxt, RTERR_NOMEM, "m", 3), RTERR_NOMEM);
        EXPECT_EQ(rtxErrSetNewData(&ctxt, RTERR_CONSVIO, "m", 4), RTERR_NOMEM);
        EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
        EXPECT_EQ(rtxErrAddStrParm(&ctxt, "x"), FALSE);
    }
    // With memory back, a new error leaves the listed one as it was.
    rtxErrSetNewData(&ctxt, RTERR_CONSVIO, "m", 5);
    EXPECT_EQ(rtxErrGetErrorCnt(&ctxt), 2u);
    EXPECT_EQ(rtxErrGetFirstError(&ctxt), RTERR_NOMEM);
    EXPECT_EQ(message(&ctxt.errInfo), "No dynamic memory available");

    // The reset also clears errInfo, so its status goes back to 0 and the record can be used
    // again.
    rtxErrReset(&ctxt);
    EXPECT_EQ(ctxt.errInfo.status, 0);
    // The own record is free again for the next no-memory error. Without a
    // heap, the next allocation has to create one, which fails.
    rtxMemHeapRelease(&ctxt);
    ASSERT_EQ(ctxt.pMemHeap, nullptr);
    {
        NoMemory noMem;
        EXPECT_EQ(rtxErrSetNewData(&ctxt, RTERR_NOMEM, "m", 6), RTERR_NOMEM);
    }
    ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
    EXPECT_EQ(ctxt.errInfo.stackCount, 1);
    EXPECT_EQ(ctxt.errInfo.stack[0].line, 6);
    rtxErrReset(&ctxt);
}

TEST_F(ErrTest, PathWithoutMemoryAddsOneEntryAndNoPath) {
    ctxt.pXMLInfo = &xmlInfo;
    nameNodes.reserve(8);
    pushNames({"a", "b"});
    {
        NoMemory noMem;
        // Building the path needs memory. The test expects no path and a second stack entry from
        // "rtxDList" in the context's own record.
        EXPECT_EQ(rtxErrSetNewData(&ctxt, RTERR_NOMEM, "rtxMemory", 1), RTERR_NOMEM);
    }
    ASSERT_EQ(rtxErrGetErrorCnt(&ctxt), 1u);
    EXPECT_EQ(ctxt.errInfo.status, RTERR_NOMEM);
    EXPECT_EQ(ctxt.errInfo.elemName, nullptr);
    ASSERT_EQ(ctxt.errInfo.stackCount, 2);
    EXPECT_STREQ(ctxt.errInfo.stack[1].module, "rtxDList");
}

// ---- assertion ----------------------------------------------------------------

TEST(ErrAssertionDeathTest, PrintsReportAndExitsWithMinusOne) {
    std::string path = testing::TempDir() + "rtxErrAssertion.out";
    // The child sends stdout to a file and exits with 3 if it cannot. The report must end the
    // process with code 255, the low eight bits of -1. The parent then reads the single report
    // line back.
    EXPECT_EXIT(
        {
            if (freopen(path.c_str(), "w", stdout) == nullptr)
                exit(3);
            rtxErrAssertionFailed("pctxt != 0", 42, "rtXmlWrite.cpp");
        },
        ::testing::ExitedWithCode(255), "");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "Run-time assertion 'pctxt != 0' failed.  Line 42, File rtXmlWrite.cpp\n");
    std::remove(path.c_str());
}
