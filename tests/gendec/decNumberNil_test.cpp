// Whole requests through the server's test table (request decoder, then
// response encoder), in one piece and one byte per read: numbers without
// digits, xsi:nil on elements that are not nillable and floats beyond the
// float's range are refused with their status; what is echoed equals the
// request by schema type and carries the value expected.
#include "decCorpusUtil.h"
#include "decTestUtil.h"

#include "echoTests.h"

#include "rtXmlContext.h"

#include <memory>

namespace {

const std::string kXsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";

struct Case {
    std::string test;        // the test (its echo element ex:echo<test>)
    std::string inner;       // the echo element's content
    int status;              // of the decode; 0: echoed
    std::string echoed = ""; // with status 0: text the reply must hold
    std::string decls = "";  // on the echo element
};

// Decodes the request of c with its test's decoder (maxRead bytes per read)
// and encodes the record again; returns 0 with the reply in *reply, or the
// status of the refusal's first recorded error.
int echoCase(const Case& c, const std::string& request, uint32_t maxRead, std::string* reply) {
    int row = testRow(c.test);
    EXPECT_GE(row, 0) << "no test " << c.test;
    if (row < 0)
        return 1;
    const EchoTest& dispatch = echoTests[row];
    std::unique_ptr<std::max_align_t[]> record(
        new std::max_align_t[dispatch.recordSize / sizeof(std::max_align_t) + 1]());
    DecSession s(request, maxRead, false);
    int stat = dispatch.decode(s.pctxt, record.get());
    if (stat != 0) {
        /* the cause: an attribute's failure is passed on as -45 */
        int first = rtxErrGetFirstError(s.pctxt);
        EXPECT_NE(0, first) << "the refusal is recorded";
        return first;
    }
    RtxContext srv;
    EXPECT_EQ(0, rtXmlInitContext(&srv));
    EXPECT_EQ(0, rtXmlSetEncBufPtr(&srv, nullptr, 0));
    EXPECT_EQ(0, dispatch.encode(&srv, record.get()));
    reply->assign(srv.buffer.data == nullptr ? "" : (const char*)srv.buffer.data);
    rtxFreeContext(&srv);
    return 0;
}

void runCases(const std::vector<Case>& cases) {
    echocmp::Comparator cmp(examplesSchema());
    for (const Case& c : cases) {
        std::string request = echoRequest(c.test, c.inner, c.decls);
        SCOPED_TRACE(c.test + ": " + c.inner + " " + c.decls);
        for (uint32_t n : readSizes()) {
            SCOPED_TRACE("maxRead " + std::to_string(n));
            std::string reply;
            int stat = echoCase(c, request, n, &reply);
            EXPECT_EQ(c.status, stat);
            if (stat != 0 || c.status != 0)
                continue;
            EXPECT_EQ("", echocmp::judgeEcho(cmp, c.test, request, reply)) << reply;
            EXPECT_NE(std::string::npos, reply.find(c.echoed)) << reply;
        }
    }
}

std::string el(const std::string& name, const std::string& content, const std::string& attrs = "") {
    return "<ex:" + name + (attrs.empty() ? "" : " " + attrs) + ">" + content + "</ex:" + name +
           ">";
}

std::string attr(const std::string& element, const std::string& name, const std::string& value) {
    return "<ex:" + element + " " + name + "='" + value + "'/>";
}

// A mantissa needs a digit and an exponent mark needs digits, in elements,
// attributes and restricted types alike.
TEST(DecNumbers, FormsWithoutDigitsAreRefused) {
    std::vector<Case> cases;
    for (const char* t : {"+", "-", " + "}) {
        cases.push_back({"IntElement", el("intElement", t), RTERR_INVCHAR});
        cases.push_back({"IntAttribute", attr("intAttribute", "int", t), RTERR_INVCHAR});
        cases.push_back({"ByteElement", el("byteElement", t), RTERR_INVCHAR});
        cases.push_back({"ShortAttribute", attr("shortAttribute", "short", t), RTERR_INVCHAR});
        cases.push_back({"LongElement", el("longElement", t), RTERR_INVCHAR});
        cases.push_back({"UnsignedIntElement", el("unsignedIntElement", t), RTERR_INVCHAR});
        cases.push_back({"UnsignedLongElement", el("unsignedLongElement", t), RTERR_INVCHAR});
        cases.push_back({"UnsignedByteAttribute", attr("unsignedByteAttribute", "unsignedByte", t),
                         RTERR_INVCHAR});
        cases.push_back({"RestrictedMaxInclusive", el("restrictedMaxInclusive", t), RTERR_INVCHAR});
    }
    for (const char* t : {".", "-.", "+.", "+", "-"}) {
        cases.push_back({"DecimalElement", el("decimalElement", t), RTERR_INVCHAR});
        cases.push_back(
            {"DecimalAttribute", attr("decimalAttribute", "decimal", t), RTERR_INVCHAR});
    }
    for (const char* t : {".", "-.", "+.", ".e1", "1e", "1e+", "1e-", "1.5e", "+", "-"}) {
        cases.push_back({"FloatElement", el("floatElement", t), RTERR_INVCHAR});
        cases.push_back({"FloatAttribute", attr("floatAttribute", "float", t), RTERR_INVCHAR});
        cases.push_back({"DoubleElement", el("doubleElement", t), RTERR_INVCHAR});
        cases.push_back({"DoubleAttribute", attr("doubleAttribute", "double", t), RTERR_INVCHAR});
    }
    // the forms next to them that have their digits
    cases.push_back({"IntElement", el("intElement", "+0"), 0, ">0<"});
    cases.push_back({"IntAttribute", attr("intAttribute", "int", " -7 "), 0, "\"-7\""});
    cases.push_back({"DecimalElement", el("decimalElement", "-.5"), 0, ">-0.5<"});
    cases.push_back({"DecimalAttribute", attr("decimalAttribute", "decimal", "5."), 0, "\"5"});
    cases.push_back({"DoubleElement", el("doubleElement", ".5e-1"), 0, "5"});
    cases.push_back({"FloatAttribute", attr("floatAttribute", "float", "1e0"), 0, "\"1"});
    runCases(cases);
}

// A union of int and string: a text the int member refuses falls to the
// string member and is echoed as it was written.
TEST(DecNumbers, UnionFallsToItsStringMember) {
    std::vector<Case> cases;
    for (const char* t : {"+", "-", "+ 1", "1e"}) {
        cases.push_back(
            {"UnionMemberTypes", el("unionMemberTypes", t), 0, ">" + std::string(t) + "</"});
    }
    cases.push_back({"UnionMemberTypes", el("unionMemberTypes", " +22 "), 0, ">22</"});
    runCases(cases);
}

// A float is held in a double: a finite value beyond the float's range is
// refused, never written back as INF; the INF and NaN literals stay valid.
// A double has its own range.
TEST(DecNumbers, FloatsBeyondTheirRangeAreRefused) {
    std::vector<Case> cases;
    for (const char* t : {"1e308", "3.4028236e38", "-3.4028236e38", "1e39", "1e400"}) {
        cases.push_back({"FloatElement", el("floatElement", t), RTERR_TOOBIG});
        cases.push_back({"FloatAttribute", attr("floatAttribute", "float", t), RTERR_TOOBIG});
    }
    cases.push_back({"FloatElement", el("floatElement", "3.4028235e38"), 0, "E38"});
    cases.push_back({"FloatElement", el("floatElement", "INF"), 0, ">INF<"});
    cases.push_back({"FloatAttribute", attr("floatAttribute", "float", "-INF"), 0, "\"-INF\""});
    cases.push_back({"FloatElement", el("floatElement", "NaN"), 0, ">NaN<"});
    cases.push_back({"DoubleElement", el("doubleElement", "1e400"), RTERR_TOOBIG});
    cases.push_back({"DoubleElement", el("doubleElement", "1e309"), RTERR_TOOBIG});
    cases.push_back({"DoubleAttribute", attr("doubleAttribute", "double", "1e400"), RTERR_TOOBIG});
    cases.push_back({"DoubleElement", el("doubleElement", "1e308"), 0, "E308"});
    cases.push_back({"DoubleElement", el("doubleElement", "3.4028236e38"), 0, "E38"});
    cases.push_back({"DoubleAttribute", attr("doubleAttribute", "double", "-INF"), 0, "-INF"});
    runCases(cases);
}

// No record holds nil, and an element that is not nillable may not be nil:
// xsi:nil="true" (or "1") is refused on every element, the echo element
// itself included; "false" and "0" decode as usual.
TEST(DecNil, NilIsRefusedOnEveryElement) {
    std::vector<Case> cases;
    for (const char* v : {"true", "1", " true "}) {
        std::string nil = kXsi + " xsi:nil='" + v + "'";
        cases.push_back({"IntElement", el("intElement", "", nil), RTERR_BADVALUE});
        cases.push_back({"StringElement", el("stringElement", "", nil), RTERR_BADVALUE});
        cases.push_back(
            {"FloatAttribute", "<ex:floatAttribute float='1' " + nil + "/>", RTERR_BADVALUE});
        cases.push_back({"StringEnumerationType", el("beatle", "", nil), RTERR_BADVALUE});
        cases.push_back({"AnyTypeElement", el("anyTypeElement", "", nil), RTERR_BADVALUE});
        cases.push_back({"NillableElement",
                         el("nillableMiddleName",
                            el("firstName", "", nil) + el("middleName", "J") + el("lastName", "D")),
                         RTERR_BADVALUE});
        cases.push_back(
            {"IntElement", el("intElement", "5"), RTERR_BADVALUE, "", nil}); // on the echo element
    }
    for (const char* v : {"false", "0"}) {
        std::string nil = kXsi + " xsi:nil='" + v + "'";
        cases.push_back({"IntElement", el("intElement", "5", nil), 0, ">5<"});
        cases.push_back({"StringElement", el("stringElement", "", nil), 0, "stringElement"});
        cases.push_back({"IntElement", el("intElement", "6"), 0, ">6<", nil});
    }
    cases.push_back(
        {"IntElement", el("intElement", "5", kXsi + " xsi:nil='maybe'"), RTERR_BADVALUE});
    runCases(cases);
}

} // namespace
