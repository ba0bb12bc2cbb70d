/* Table tests of the typed value decoders. Every case is decoded from
 * element content through a memory stream in one piece and one byte per
 * read, and from an attribute value; all three must give the same status
 * and value, and a failure must be the newest recorded error. */
#include "pullTestUtil.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <deque>
#include <functional>

namespace {

/* A decoder under test: decodes the current value, prints it. */
typedef std::function<int(RtxContext*, std::string*)> Decode;

std::string hexOf(const RtxOctets& o) {
    std::string out;
    char b[3];
    for (uint32_t i = 0; i < o.numocts; i++) {
        snprintf(b, sizeof(b), "%02x", o.data[i]);
        out += b;
    }
    if (o.numocts == 0 && o.data != nullptr)
        out = "<non-null empty>";
    return out;
}

std::string realOf(double v) {
    if (std::isnan(v))
        return "nan";
    char b[40];
    snprintf(b, sizeof(b), "%.17g", v);
    return b;
}

template <typename T> Decode integer(int (*fn)(RtxContext*, T*)) {
    return [fn](RtxContext* p, std::string* out) {
        T v = 1;
        int stat = fn(p, &v);
        *out = std::to_string(v);
        return stat;
    };
}

const Decode kBool = [](RtxContext* p, std::string* out) {
    OSBOOL v = 2;
    int stat = rtXmlpDecBool(p, &v);
    *out = std::to_string(v);
    return stat;
};
Decode decimal(int total, int fraction) {
    return [total, fraction](RtxContext* p, std::string* out) {
        double v = 1;
        int stat = rtXmlpDecDecimal(p, &v, total, fraction);
        *out = realOf(v);
        return stat;
    };
}
const Decode kDouble = [](RtxContext* p, std::string* out) {
    double v = 1;
    int stat = rtXmlpDecDouble(p, &v);
    *out = realOf(v);
    return stat;
};
const Decode kFloat = [](RtxContext* p, std::string* out) {
    double v = 1;
    int stat = rtXmlpDecFloat(p, &v);
    *out = realOf(v);
    return stat;
};
const Decode kBigInt = [](RtxContext* p, std::string* out) {
    const char* v = "x";
    int stat = rtXmlpDecBigInt(p, &v);
    *out = (v == nullptr) ? "<null>" : v;
    return stat;
};
const Decode kHex = [](RtxContext* p, std::string* out) {
    RtxOctets v = {7, (uint8_t*)"x"};
    int stat = rtXmlpDecDynHexStr(p, &v);
    *out = hexOf(v);
    return stat;
};
const Decode kBase64 = [](RtxContext* p, std::string* out) {
    RtxOctets v = {7, (uint8_t*)"x"};
    int stat = rtXmlpDecDynBase64Str(p, &v);
    *out = hexOf(v);
    return stat;
};

struct Case {
    const char* id;
    Decode decode;
    const char* text; /* the value as written */
    int status;
    std::string value; /* printed value after the call */
};

/* Decodes text as element content (read in one piece or byte by byte) or
 * as an attribute value. */
int runCase(const Case& c, uint32_t maxRead, bool asAttribute, std::string* value, int* newest) {
    std::string doc = asAttribute ? std::string("<a v=\"") + c.text + "\"/>"
                                  : std::string("<a>") + c.text + "</a>";
    PullSession s(doc, maxRead);
    EXPECT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
    if (asAttribute) {
        RtXmlAttrName name;
        int16_t ns;
        EXPECT_EQ(0, rtXmlpSelectAttribute(s.pctxt, &name, &ns, 0));
    }
    int stat = c.decode(s.pctxt, value);
    *newest = s.newestStatus();
    return stat;
}

void runTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (int form = 0; form < 3; form++) {
            SCOPED_TRACE(form == 2 ? "attribute" : form == 1 ? "byte by byte" : "one piece");
            std::string value;
            int newest = 0;
            int stat = runCase(c, form == 1 ? 1 : 0, form == 2, &value, &newest);
            EXPECT_EQ(c.status, stat);
            EXPECT_EQ(c.value, value);
            if (c.status < 0) {
                EXPECT_EQ(c.status, newest);
            }
        }
    }
}

TEST(PullDecTyped, Boolean) {
    runTable({
        {"true", kBool, "true", 0, "1"},
        {"false", kBool, "false", 0, "0"},
        {"one", kBool, "1", 0, "1"},
        {"zero", kBool, "0", 0, "0"},
        {"spaced", kBool, "  true\n ", 0, "1"},
        {"True", kBool, "True", RTERR_BADVALUE, "0"},
        {"yes", kBool, "yes", RTERR_BADVALUE, "0"},
        {"tru", kBool, "tru", RTERR_BADVALUE, "0"},
        {"truex", kBool, "truex", RTERR_BADVALUE, "0"},
        {"01", kBool, "01", RTERR_BADVALUE, "0"},
        {"10", kBool, "10", RTERR_BADVALUE, "0"},
        {"empty", kBool, "", RTERR_INVFORMAT, "0"},
        {"blank", kBool, "   ", RTERR_INVFORMAT, "0"},
    });
}

TEST(PullDecTyped, Decimal) {
    runTable({
        {"negative", decimal(-1, -1), "-1.50", 0, "-1.5"},
        {"plus point", decimal(-1, -1), "+.5", 0, "0.5"},
        {"rounded once", decimal(-1, -1), "0.3", 0, realOf(0.3)},
        /* A value the double cannot hold unchanged (the shortest text of
         * the double has another value) is refused, never narrowed. */
        {"long", decimal(-1, -1), "123456789012345678901234567890.123456789", RTERR_TOOBIG, "0"},
        {"beyond 17 digits", decimal(-1, -1), "+10000000999829292922093443563.32423442",
         RTERR_TOOBIG, "0"},
        {"18 digits", decimal(-1, -1), "0.300000000000000001", RTERR_TOOBIG, "0"},
        {"underflow", decimal(-1, -1), ("0." + std::string(400, '0') + "1").c_str(), RTERR_TOOBIG,
         "0"},
        {"below the smallest", decimal(-1, -1), ("0." + std::string(330, '0') + "1").c_str(),
         RTERR_TOOBIG, "0"},
        /* The writer gives a decimal back with at most 16 significant and
         * 10 fraction digits: a value it would write otherwise is refused,
         * so that its echo cannot change it. */
        {"17 digits", decimal(-1, -1), "0.30000000000000004", RTERR_TOOBIG, "0"},
        {"11 fraction digits", decimal(-1, -1), "0.00000000001", RTERR_TOOBIG, "0"},
        {"13 fraction digits", decimal(-1, -1), "0.1234567890123", RTERR_TOOBIG, "0"},
        {"10 fraction digits", decimal(-1, -1), "0.1234567891", 0, realOf(0.1234567891)},
        {"15 digits", decimal(-1, -1), "12345.6789012345", 0, realOf(12345.6789012345)},
        {"one tenth", decimal(-1, -1), "0.1", 0, realOf(0.1)},
        {"trailing zeros", decimal(-1, -1), "1.250", 0, "1.25"},
        {"inner zeros", decimal(-1, -1), "1000.0002", 0, realOf(1000.0002)},
        {"plus integer", decimal(-1, -1), "+42", 0, "42"},
        {"negative zero", decimal(-1, -1), "-0.0", 0, "-0"},
        {"leading zeros", decimal(-1, -1), "000.000100", 0, realOf(0.0001)},
        /* the double nearest 10^23 is 9.9999999999999992e22, which the
         * writer's 16 digits cannot give back as 10^23 */
        {"ten to the 23", decimal(-1, -1), ("1" + std::string(23, '0')).c_str(), RTERR_TOOBIG, "0"},
        {"ten to the 22", decimal(-1, -1), ("1" + std::string(22, '0')).c_str(), 0, realOf(1e22)},
        {"ten to the 23 plus one", decimal(-1, -1), ("1" + std::string(22, '0') + "1").c_str(),
         RTERR_TOOBIG, "0"},
        {"two points", decimal(-1, -1), "1.2.3", RTERR_INVCHAR, "0"},
        {"exponent", decimal(-1, -1), "1e5", RTERR_INVCHAR, "0"},
        {"inner space", decimal(-1, -1), "1 5", RTERR_INVCHAR, "0"},
        {"empty", decimal(-1, -1), "", RTERR_INVFORMAT, "0"},
        /* a number needs a digit */
        {"lone point", decimal(-1, -1), ".", RTERR_INVCHAR, "0"},
        {"minus point", decimal(-1, -1), "-.", RTERR_INVCHAR, "0"},
        {"plus point", decimal(-1, -1), " +. ", RTERR_INVCHAR, "0"},
        {"lone minus", decimal(-1, -1), "-", RTERR_INVCHAR, "0"},
        {"lone plus", decimal(-1, -1), "+", RTERR_INVCHAR, "0"},
        {"limited lone point", decimal(-1, 2), ".", RTERR_INVCHAR, "0"},
        {"point zero", decimal(-1, -1), ".0", 0, "0"},
        {"zero point", decimal(-1, -1), "-0.", 0, "-0"},
        {"fraction 2 over", decimal(-1, 2), "12.345", RTERR_INVREAL, "0"},
        {"fraction 2 zero", decimal(-1, 2), "12.340", 0, "12.34"},
        {"fraction 2 zeros", decimal(-1, 2), "0012.34", 0, "12.34"},
        {"total 3 over", decimal(3, 3), "1000", RTERR_INVREAL, "0"},
        {"total 3 small", decimal(3, 3), "0.001", 0, "0.001"},
        {"total 3 tiny", decimal(3, 3), "0.0001", RTERR_INVREAL, "0"},
        {"too big", decimal(-1, -1), std::string(400, '9').c_str(), RTERR_TOOBIG, "0"},
    });
}

TEST(PullDecTyped, DecimalLimitsCheckedBeforeReading) {
    for (auto limits : std::vector<std::pair<int, int>>{{3, -1}, {0, 0}, {2, 3}}) {
        PullSession s("<a>1</a>", 0);
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
        double v = 5;
        EXPECT_EQ(RTERR_INVPARAM, rtXmlpDecDecimal(s.pctxt, &v, limits.first, limits.second));
        EXPECT_EQ(5, v);
        /* The value is still there to read. */
        EXPECT_EQ(0, rtXmlpDecDecimal(s.pctxt, &v, -1, -1));
        EXPECT_EQ(1, v);
    }
}

TEST(PullDecTyped, Double) {
    runTable({
        {"exponent", kDouble, "1.5E2", 0, "150"},
        {"rounded once", kDouble, "0.3", 0, realOf(0.3)},
        {"small exponent", kDouble, "1.2345678901234567e-300", 0, realOf(1.2345678901234567e-300)},
        {"many digits", kDouble, "179769313486231570000000e285", 0, realOf(1.7976931348623157e308)},
        {"INF", kDouble, "INF", 0, "inf"},
        {"-INF", kDouble, "-INF", 0, "-inf"},
        {"+INF", kDouble, "+INF", 0, "inf"},
        {"NaN", kDouble, "NaN", 0, "nan"},
        {"IN", kDouble, "IN", RTERR_INVREAL, "0"},
        {"NA", kDouble, "NA", RTERR_INVREAL, "0"},
        {"INFINITY", kDouble, "INFINITY", RTERR_INVREAL, "0"},
        {"-NaN", kDouble, "-NaN", RTERR_INVCHAR, "0"},
        {"1E400", kDouble, "1E400", RTERR_TOOBIG, "0"},
        {"1E-400", kDouble, "1E-400", RTERR_TOOBIG, "0"},
        {"1E309", kDouble, "1E309", RTERR_TOOBIG, "0"},
        {"overflow", kDouble, "1.7976931348623159E308", RTERR_TOOBIG, "0"},
        {"1E5x", kDouble, "1E5x", RTERR_INVCHAR, "0"},
        /* a mantissa needs a digit, an exponent mark needs digits */
        {"1E", kDouble, "1E", RTERR_INVCHAR, "0"},
        {"1e+", kDouble, "1e+", RTERR_INVCHAR, "0"},
        {"1e-", kDouble, "1e-", RTERR_INVCHAR, "0"},
        {"1.5e", kDouble, "1.5e", RTERR_INVCHAR, "0"},
        {".e1", kDouble, ".e1", RTERR_INVCHAR, "0"},
        {"lone point", kDouble, ".", RTERR_INVCHAR, "0"},
        {"minus point", kDouble, "-.", RTERR_INVCHAR, "0"},
        {"plus point", kDouble, "+.", RTERR_INVCHAR, "0"},
        {"lone minus", kDouble, "-", RTERR_INVCHAR, "0"},
        {"lone plus", kDouble, "+", RTERR_INVCHAR, "0"},
        {"sign exponent", kDouble, "-e1", RTERR_INVCHAR, "0"},
        {"point digit", kDouble, ".5e-1", 0, realOf(0.05)},
        {"digit point", kDouble, "-5.E+1", 0, "-50"},
        {"1e0", kDouble, "1e0", 0, "1"},
        /* a double's range is its own: no float narrowing */
        {"1e308", kDouble, "1e308", 0, realOf(1e308)},
        {"float max beyond", kDouble, "3.4028236e38", 0, realOf(3.4028236e38)},
        {"empty", kDouble, "", RTERR_INVFORMAT, "0"},
    });
}

/* xsd:float is held in a double that holds the float nearest the text:
 * the double decoder's form, and a finite value that would be infinity as
 * a float is refused, not narrowed to INF. */
TEST(PullDecTyped, Float) {
    runTable({
        {"float max", kFloat, "3.4028235e38", 0, realOf(FLT_MAX)},
        {"rounds to float max", kFloat, "3.40282356e38", 0, realOf(FLT_MAX)},
        {"rounds to infinity", kFloat, "3.4028236e38", RTERR_TOOBIG, "0"},
        {"1e308", kFloat, "1e308", RTERR_TOOBIG, "0"},
        /* 2^128 - 2^103 - 1: the nearest float is the largest one, although
         * the nearest double is the midpoint between it and 2^128 */
        {"just below the midpoint to infinity", kFloat, "340282356779733661637539395458142568447",
         0, realOf(FLT_MAX)},
        {"the midpoint to infinity", kFloat, "340282356779733661637539395458142568448",
         RTERR_TOOBIG, "0"},
        {"-1e39", kFloat, "-1e39", RTERR_TOOBIG, "0"},
        {"1e400", kFloat, "1e400", RTERR_TOOBIG, "0"},
        {"tiny", kFloat, "1e-40", 0, realOf(1e-40f)},
        {"below the smallest float", kFloat, "1e-50", 0, "0"},
        {"INF", kFloat, "INF", 0, "inf"},
        {"-INF", kFloat, "-INF", 0, "-inf"},
        {"NaN", kFloat, "NaN", 0, "nan"},
        {"1.5", kFloat, "1.5", 0, "1.5"},
        {"0.1 is the float's", kFloat, "0.1", 0, realOf(0.1f)},
        {"1e", kFloat, "1e", RTERR_INVCHAR, "0"},
        {"lone point", kFloat, ".", RTERR_INVCHAR, "0"},
        {"empty", kFloat, "", RTERR_INVFORMAT, "0"},
    });
}

/* The exact decimal text of a double (every double has a finite one). */
std::string exactText(double v) {
    char b[1200];
    snprintf(b, sizeof(b), "%.1100f", v);
    std::string t = b;
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.')
        t.pop_back();
    return t;
}

/* t (digits with an optional point, positive) made smaller by one unit of
 * its last digit, then followed by many nines: a text just below t. */
std::string justBelow(std::string t) {
    size_t i = t.size();
    while (i-- > 0) {
        if (t[i] == '.')
            continue;
        if (t[i] != '0') {
            t[i]--;
            break;
        }
        t[i] = '9';
    }
    if (t.find('.') == std::string::npos)
        t += '.';
    return t + std::string(30, '9');
}

std::string justAbove(std::string t) {
    if (t.find('.') == std::string::npos)
        t += '.';
    return t + std::string(30, '0') + "1";
}

/* A float is rounded once, from the text to the nearest float, ties to
 * even. The texts stand at, just below and just above the midpoint
 * between a float and the next one up. Those beside it are so close that
 * the nearest double is the midpoint itself, so that rounding through a
 * double would give the even one of the two on both sides. The expected
 * values come from float arithmetic, not from a reading of the text. */
TEST(PullDecTyped, FloatRoundedOnceAtMidpoints) {
    const float floats[] = {1.0f,
                            1.0000001f, /* odd last bit */
                            1.5f,
                            0.1f,
                            3.0f,
                            9.085892e18f,
                            1.17549435e-38f, /* the smallest normal float */
                            8.5e-39f,        /* subnormal */
                            16777216.0f,     /* 2^24: the step grows from here */
                            FLT_MAX / 2,
                            std::nextafter(FLT_MAX, 0.0f)};
    std::vector<Case> cases;
    std::deque<std::string> ids, texts; /* kept alive, in place, for the cases */
    for (float f : floats) {
        const float up = std::nextafter(f, FLT_MAX);
        const double mid = ((double)f + (double)up) / 2; /* exact in a double */
        uint32_t bits;
        memcpy(&bits, &f, sizeof(bits));
        const float even = (bits & 1) == 0 ? f : up;
        const std::string m = exactText(mid);
        struct {
            const char* where;
            std::string text;
            float want;
        } rows[] = {{"at", m, even},
                    {"below", justBelow(m), f},
                    {"above", justAbove(m), up},
                    {"the float itself", exactText(f), f}};
        for (auto& row : rows) {
            ids.push_back(realOf(f) + " " + row.where);
            texts.push_back(row.text);
            cases.push_back(
                {ids.back().c_str(), kFloat, texts.back().c_str(), 0, realOf(row.want)});
            ids.push_back(ids.back() + ", negative");
            texts.push_back("-" + row.text);
            cases.push_back(
                {ids.back().c_str(), kFloat, texts.back().c_str(), 0, realOf(-row.want)});
        }
    }
    /* the two: past the midpoint, so the float above */
    cases.push_back(
        {"1 + 2^-24 and a little", kFloat, "1.00000005960464477550", 0, realOf(1.0000001f)});
    cases.push_back(
        {"9085892126574641151", kFloat, "9085892126574641151", 0, realOf(9.085892e18f)});
    runTable(cases);
}

TEST(PullDecTyped, Integers) {
    runTable({
        {"int8 max", integer(rtXmlpDecInt8), "127", 0, "127"},
        {"int8 min", integer(rtXmlpDecInt8), "-128", 0, "-128"},
        {"int8 over", integer(rtXmlpDecInt8), "128", RTERR_TOOBIG, "0"},
        {"int8 under", integer(rtXmlpDecInt8), "-129", RTERR_TOOBIG, "0"},
        {"int16 min", integer(rtXmlpDecInt16), "-32768", 0, "-32768"},
        {"int16 over", integer(rtXmlpDecInt16), "32768", RTERR_TOOBIG, "0"},
        {"int32 max", integer(rtXmlpDecInt), "2147483647", 0, "2147483647"},
        {"int32 min", integer(rtXmlpDecInt), "-2147483648", 0, "-2147483648"},
        {"int32 over", integer(rtXmlpDecInt), "2147483648", RTERR_TOOBIG, "0"},
        {"int32 huge", integer(rtXmlpDecInt), "99999999999999999999999", RTERR_TOOBIG, "0"},
        {"plus", integer(rtXmlpDecInt), "+5", 0, "5"},
        {"zeros", integer(rtXmlpDecInt), " 0007 ", 0, "7"},
        /* a sign needs digits */
        {"lone minus", integer(rtXmlpDecInt), "-", RTERR_INVCHAR, "0"},
        {"lone plus", integer(rtXmlpDecInt), "+", RTERR_INVCHAR, "0"},
        {"int8 lone plus", integer(rtXmlpDecInt8), " + ", RTERR_INVCHAR, "0"},
        {"int16 lone minus", integer(rtXmlpDecInt16), "-", RTERR_INVCHAR, "0"},
        {"int64 lone plus", integer(rtXmlpDecInt64), "+", RTERR_INVCHAR, "0"},
        {"uint lone plus", integer(rtXmlpDecUInt), "+", RTERR_INVCHAR, "0"},
        {"uint8 lone plus", integer(rtXmlpDecUInt8), "+", RTERR_INVCHAR, "0"},
        {"uint64 lone plus", integer(rtXmlpDecUInt64), "+", RTERR_INVCHAR, "0"},
        {"sign space digit", integer(rtXmlpDecInt), "+ 5", RTERR_INVCHAR, "0"},
        {"inner space", integer(rtXmlpDecInt), "5 6", RTERR_INVCHAR, "0"},
        {"second sign", integer(rtXmlpDecInt), "5-", RTERR_INVCHAR, "0"},
        {"empty", integer(rtXmlpDecInt), "", RTERR_INVFORMAT, "0"},
        {"uint minus", integer(rtXmlpDecUInt), "-1", RTERR_INVCHAR, "0"},
        /* "-0" is 0 for every unsigned type; nothing else negative is */
        {"uint minus zero", integer(rtXmlpDecUInt), "-0", 0, "0"},
        {"uint8 minus zeros", integer(rtXmlpDecUInt8), "-00", 0, "0"},
        {"uint16 minus zeros", integer(rtXmlpDecUInt16), " -000 ", 0, "0"},
        {"uint64 minus zero", integer(rtXmlpDecUInt64), "-0", 0, "0"},
        {"uint minus zero one", integer(rtXmlpDecUInt), "-01", RTERR_INVCHAR, "0"},
        {"uint8 minus one", integer(rtXmlpDecUInt8), "-1", RTERR_INVCHAR, "0"},
        {"uint64 minus one", integer(rtXmlpDecUInt64), "-1", RTERR_INVCHAR, "0"},
        {"uint lone minus", integer(rtXmlpDecUInt), "-", RTERR_INVCHAR, "0"},
        {"uint64 lone minus", integer(rtXmlpDecUInt64), "-", RTERR_INVCHAR, "0"},
        {"uint two signs", integer(rtXmlpDecUInt), "--0", RTERR_INVCHAR, "0"},
        {"uint sign after zero", integer(rtXmlpDecUInt16), "0-0", RTERR_INVCHAR, "0"},
        {"uint32 max", integer(rtXmlpDecUInt), "4294967295", 0, "4294967295"},
        {"uint32 over", integer(rtXmlpDecUInt), "4294967296", RTERR_TOOBIG, "0"},
        {"uint16 max", integer(rtXmlpDecUInt16), "65535", 0, "65535"},
        {"uint8 over", integer(rtXmlpDecUInt8), "256", RTERR_TOOBIG, "0"},
        {"int64 max", integer(rtXmlpDecInt64), "9223372036854775807", 0, "9223372036854775807"},
        {"int64 min", integer(rtXmlpDecInt64), "-9223372036854775808", 0, "-9223372036854775808"},
        {"int64 over", integer(rtXmlpDecInt64), "9223372036854775808", RTERR_TOOBIG, "0"},
        {"uint64 max", integer(rtXmlpDecUInt64), "18446744073709551615", 0, "18446744073709551615"},
        {"uint64 over", integer(rtXmlpDecUInt64), "18446744073709551616", RTERR_TOOBIG, "0"},
    });
}

TEST(PullDecTyped, BigInt) {
    runTable({
        {"signed zeros", kBigInt, "-000123", 0, "-000123"},
        {"long", kBigInt, "123456789012345678901234567890", 0, "123456789012345678901234567890"},
        {"lone sign", kBigInt, "+", 0, "+"},
        {"letter", kBigInt, "12a", RTERR_BADVALUE, "<null>"},
        {"late sign", kBigInt, "1-", RTERR_BADVALUE, "<null>"},
        {"empty", kBigInt, "", RTERR_INVFORMAT, "<null>"},
    });
}

TEST(PullDecTyped, HexBinary) {
    runTable({
        {"even", kHex, "0FB7", 0, "0fb7"},
        {"odd", kHex, "fb7", 0, "0fb7"},
        {"odd long", kHex, "ABCDE", 0, "0abcde"},
        {"bad digit", kHex, "0G", RTERR_INVHEXS, ""},
        {"empty", kHex, "", 0, ""},
    });
}

TEST(PullDecTyped, Base64Binary) {
    runTable({
        {"three", kBase64, "QUJD", 0, "414243"},
        {"one pad", kBase64, "QUI=", 0, "4142"},
        {"two pads", kBase64, "QQ==", 0, "41"},
        {"short", kBase64, "QUJ", RTERR_INVBASE64, ""},
        {"three pads", kBase64, "Q===", RTERR_INVBASE64, ""},
        {"inner pad", kBase64, "QU=I", RTERR_INVBASE64, ""},
        {"inner space", kBase64, "QU JD", 0, "414243"},
        {"bad symbol", kBase64, "QU!D", RTERR_INVBASE64, ""},
        {"high byte", kBase64,
         "QU\xc3\xa9"
         "D",
         RTERR_INVBASE64, ""},
        {"empty", kBase64, "", 0, ""},
    });
}

/* A decoder given no output only checks the value. */
TEST(PullDecTyped, NullOutputChecksOnly) {
    PullSession s("<r><a>12</a><b>x</b><c>0F</c></r>", 1);
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
    EXPECT_EQ(0, rtXmlpDecInt(s.pctxt, nullptr));
    EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "b", 0));
    EXPECT_EQ(RTERR_INVCHAR, rtXmlpDecDouble(s.pctxt, nullptr));
}

} // namespace
