/* rtXmlNumFmt_test.cpp - the decimal, float/double and big-integer
 * formatters: the example tables, facets and formats, bounded text areas,
 * and the round trip of the shortest digits through strtod / strtof. */
#include "encTestUtil.h"

#include "rtXmlEncBigInt.h"
#include "rtXmlEncDouble.h"
#include "rtxReal.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

/* ---- decimal ---- */

enum DecParms { DEC_NONE, DEC_FD2, DEC_GEN };

struct DecimalRow {
    const char* id;
    double value;
    DecParms parms;
    const char* text;
};

const DecimalRow kDecimalRows[] = {
    {"zero", 0, DEC_NONE, "0"},
    {"minus one", -1, DEC_NONE, "-1"},
    {"123.456", 123.456, DEC_NONE, "123.456"},
    {"1/3", 1.0 / 3, DEC_NONE, "0.3333333333"},
    {"2/3", 2.0 / 3, DEC_NONE, "0.6666666667"},
    {"1E20", 1E20, DEC_NONE, "100000000000000000000"},
    {"20 digits", 12345678901234567890.0, DEC_NONE, "12345678901234570000"},
    {"fd2 123.456", 123.456, DEC_FD2, "123.46"},
    {"fd2 99.995", 99.995, DEC_FD2, "100"},
    {"fd2 2.675 (stored below)", 2.675, DEC_FD2, "2.67"},
    {"fd2 0.126", 0.126, DEC_FD2, "0.13"},
    {"fd2 0.995", 0.995, DEC_FD2, "1"},
    {"fd2 0.006", 0.006, DEC_FD2, "0.01"},
    {"fd2 0.004", 0.004, DEC_FD2, "0"},
    {"fd2 0.0049", 0.0049, DEC_FD2, "0"},
    {"fd2 0.005", 0.005, DEC_FD2, "0.01"},
    {"gen 12.5", 12.5, DEC_GEN, "0012.50"},
    {"gen -3.14159", -3.14159, DEC_GEN, "-0003.14"},
    {"gen 0", 0, DEC_GEN, "0000.00"},
    {"gen 12345.678", 12345.678, DEC_GEN, "12345.68"},
    {"negative zero", -0.0, DEC_NONE, "0"},
    {"123.0 loses its point", 123.0, DEC_NONE, "123"},
    {"largest double", DBL_MAX, DEC_NONE, nullptr}, /* 16 digits and 293 zeros */
    {"smallest subnormal", 4.9406564584124654e-324, DEC_NONE, "0"},
};

class DecimalFmtTest : public EncTest {
  protected:
    std::string format(double value, const RtXmlDecimalFormat* pFmt, int* pStat = nullptr) {
        return capture([&] { return rtXmlEncDecimalValue(pctxt, value, pFmt, nullptr, 0); }, pStat);
    }
};

TEST_F(DecimalFmtTest, ExampleRows) {
    for (const auto& row : kDecimalRows) {
        SCOPED_TRACE(row.id);
        if (row.parms == DEC_FD2) {
            ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, -1, 2));
        }
        std::string expected =
            (row.text != nullptr) ? row.text : "1797693134862316" + std::string(293, '0');
        EXPECT_EQ(expected, format(row.value, row.parms == DEC_GEN ? &kGenDecimalFormat : nullptr));
    }
}

TEST_F(DecimalFmtTest, OneShotFacetsAreUsedOnce) {
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 3, 2));
    EXPECT_EQ("123", format(123.456, nullptr)); /* totalDigits 3 */
    EXPECT_EQ("123.456", format(123.456, nullptr));
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, -1, 1));
    EXPECT_EQ("0013.00", format(12.96, &kGenDecimalFormat)); /* F 1, padded to FMIN 2 */
    EXPECT_EQ("0012.96", format(12.96, &kGenDecimalFormat));
    /* A pending totalDigits of 0 means nothing and is consumed. */
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 0, -1));
    EXPECT_EQ("3.25", format(3.25, nullptr));
    EXPECT_EQ(-1, rtXmlGetCtxtAppInfo(pctxt)->totalDigits);
}

/* A refused special value still uses up the facets pending for it: they
 * must not round the next, unrelated value. */
TEST_F(DecimalFmtTest, RefusedValueConsumesOneShotFacets) {
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL};
    for (double special : specials) {
        SCOPED_TRACE(special);
        ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 2, 1));
        clearOutput();
        EXPECT_EQ(RTERR_INVREAL, rtXmlEncDecimalValue(pctxt, special, nullptr, nullptr, 0));
        rtxErrReset(pctxt);
        EXPECT_EQ("123.456", format(123.456, nullptr));
    }
}

TEST_F(DecimalFmtTest, FormatFields) {
    struct {
        const char* id;
        RtXmlDecimalFormat fmt;
        double value;
        const char* text;
    } const rows[] = {
        {"integerMaxDigits 0 drops the zero", {-1, -1, -1, 0, -1, 0, 0, 0, nullptr}, 0.5, ".5"},
        {"signPresent", {-1, -1, -1, -1, -1, TRUE, 0, 0, nullptr}, 2.5, "+2.5"},
        {"signPresent, negative", {-1, -1, -1, -1, -1, TRUE, 0, 0, nullptr}, -2.5, "-2.5"},
        {"pointPresent with F 0", {-1, 0, -1, -1, -1, 0, TRUE, 0, nullptr}, 123.0, "123."},
        {"point dropped with F 0", {-1, 0, -1, -1, -1, 0, 0, 0, nullptr}, 123.4, "123"},
        {"F 0 rounds at the units", {-1, 0, -1, -1, -1, 0, 0, 0, nullptr}, 123.6, "124"},
        {"F 0 keeps every integer digit", {-1, 0, -1, -1, -1, 0, 0, 0, nullptr}, 98765.4, "98765"},
        {"fractionMinDigits pads", {-1, -1, 3, -1, -1, 0, 0, 0, nullptr}, 1.5, "1.500"},
        {"fractionMinDigits keeps zeros", {-1, 5, 3, -1, -1, 0, 0, 0, nullptr}, 1.25, "1.250"},
        {"integerMinDigits below 1", {-1, -1, -1, -1, 3, 0, 0, 0, nullptr}, 0.25, "000.25"},
        {"totalDigits 4", {4, -1, -1, -1, -1, 0, 0, 0, nullptr}, 98765.4321, "98770"},
        {"totalDigits 2 small", {2, -1, -1, -1, -1, 0, 0, 0, nullptr}, 0.012345, "0.012"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.text, format(row.value, &row.fmt));
    }
}

TEST_F(DecimalFmtTest, SpecialValuesFailWithInvalidReal) {
    for (double v : {rtxGetPlusInfinity(), rtxGetMinusInfinity(), rtxGetNaN()}) {
        int stat = 0;
        EXPECT_EQ("", format(v, nullptr, &stat));
        EXPECT_EQ(RTERR_INVREAL, stat);
        EXPECT_EQ(RTERR_INVREAL, rtxErrGetLastError(pctxt));
    }
}

TEST_F(DecimalFmtTest, DestinationArea) {
    char dest[8];
    EXPECT_EQ(0, rtXmlEncDecimalValue(pctxt, 12.5, &kGenDecimalFormat, dest, 8));
    EXPECT_STREQ("0012.50", dest);
    EXPECT_EQ(0u, ctxt.buffer.byteIndex);
    memset(dest, 'x', sizeof(dest));
    EXPECT_EQ(RTERR_BUFOVFLW, rtXmlEncDecimalValue(pctxt, 12.5, &kGenDecimalFormat, dest, 7));
    EXPECT_EQ('x', dest[0]); /* nothing copied */
}

/* Facets that would need more than the 512-byte area fail instead of
 * writing past it. */
/* Huge one-shot facets do not make the text longer than its digits need:
 * the zeros that would follow the mantissa's last digit are not written
 * just to be dropped again, and every text stays inside the 512-byte area. */
TEST_F(DecimalFmtTest, HugeFacetsStayBounded) {
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 1000, 1000));
    EXPECT_EQ("0.25", format(0.25, nullptr));
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 1000, 1000));
    EXPECT_EQ("0.333333333333333303727386009995825588703155517578125", format(1.0 / 3, nullptr));
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 1000, 1000));
    EXPECT_EQ(std::string("0.") + std::string(299, '0') + "1", format(1E-300, nullptr));
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 1000, 2000000000));
    EXPECT_EQ("0." + std::string(323, '0') + "5", format(4.9406564584124654e-324, nullptr));
    ASSERT_EQ(0, rtXmlSetDigitsFacets(pctxt, 1000, 2000000000));
    EXPECT_EQ(309u, format(DBL_MAX, nullptr).size());
}

/* ---- float and double ---- */

enum DblFmt { DBL_NONE, DBL_GEN, DBL_SIGNED };

RtXmlDoubleFormat signedExpFormat() {
    RtXmlDoubleFormat f = unsetDoubleFormat();
    f.signPresent = TRUE;
    f.expSymbol = 'e';
    f.exponentPresent = TRUE;
    f.expSignPresent = TRUE;
    f.minExpDigits = 2;
    return f;
}

const RtXmlDoubleFormat* doubleFormat(DblFmt which) {
    static const RtXmlDoubleFormat kSigned = signedExpFormat();
    return which == DBL_GEN ? &kGenDoubleFormat : which == DBL_SIGNED ? &kSigned : nullptr;
}

const double kPi = 3.14159265358979;

/* text: rtXmlEncDoubleValue with the precision. encText: what the float
 * (precision 6) or double (precision 10) encoders write; rows where the
 * shortest round-trip digits change the text are marked changed. */
struct DoubleRow {
    const char* id;
    double value;
    int precision;
    DblFmt fmt;
    const char* text;
    const char* encText;
    bool changed;
};

const DoubleRow kDoubleRows[] = {
    {"zero", 0, 10, DBL_NONE, "0", "0", false},
    {"negative zero", -0.0, 10, DBL_NONE, "-0", "-0", false},
    {"one", 1, 6, DBL_NONE, "1", "1", false},
    {"0.5", 0.5, 6, DBL_NONE, "5E-1", "5E-1", false},
    {"0.1", 0.1, 10, DBL_NONE, "1E-1", "1E-1", false},
    {"1.5", 1.5, 10, DBL_NONE, "1.5", "1.5", false},
    {"123.456", 123.456, 10, DBL_NONE, "123.456", "123.456", false},
    {"pi float", kPi, 6, DBL_NONE, "3.141593", "3.1415927", true},
    {"pi double", kPi, 10, DBL_NONE, "3.1415926536", "3.14159265358979", true},
    {"1E9", 1E9, 10, DBL_NONE, "1000000000", "1000000000", false},
    {"1E10", 1E10, 10, DBL_NONE, "1E10", "1E10", false},
    {"12345678901", 12345678901.0, 10, DBL_NONE, "1.2345678901E10", "1.2345678901E10", false},
    {"1234567890 float", 1234567890.0, 6, DBL_NONE, "1234568000", "1234568000", false},
    {"9.9999999 float", 9.9999999, 6, DBL_NONE, "1E1", "10", true}, /* the float is 10 */
    {"0.000123 float", 0.000123, 6, DBL_NONE, "1.23E-4", "1.23E-4", false},
    {"-0.0025", -0.0025, 10, DBL_NONE, "-2.5E-3", "-2.5E-3", false},
    {"1/3 float", 1.0 / 3, 6, DBL_NONE, "3.333333E-1", "3.3333334E-1", true},
    {"infinity", HUGE_VAL, 6, DBL_GEN, "INF", "INF", false},
    {"gen 1.5", 1.5, 6, DBL_GEN, "150E-2", "150E-2", false},
    {"gen 123.456", 123.456, 6, DBL_GEN, "123.456", "123.456", false},
    {"gen 1E10", 1E10, 6, DBL_GEN, "100E8", "100E8", false},
    {"gen 0", 0, 6, DBL_GEN, "000E-2", "000E-2", false},
    {"signed 1.5", 1.5, 10, DBL_SIGNED, "+1.5e+00", "+1.5e+00", false},
    {"signed 12345678901", 12345678901.0, 10, DBL_SIGNED, "+1.2345678901e+10", "+1.2345678901e+10",
     false},
    {"signed -0.0025", -0.0025, 10, DBL_SIGNED, "-2.5e-03", "-2.5e-03", false},
    /* Edge cases of the formatter's own. */
    {"99999.99999 float (carry)", 99999.99999, 6, DBL_NONE, "10000E1", "100000", true},
    {"0.1 + 0.2 double", 0.1 + 0.2, 10, DBL_NONE, "3E-1", "3.0000000000000004E-1", true},
    {"1267.43233E12 float", 1267.43233E12, 6, DBL_NONE, "1.267432E15", "1.2674324E15", true},
    {"NaN", NAN, 10, DBL_SIGNED, "NaN", "NaN", false},
    {"negative infinity", -HUGE_VAL, 10, DBL_NONE, "-INF", "-INF", false},
};

class DoubleFmtTest : public EncTest {
  protected:
    std::string viaFormatter(double value, const RtXmlDoubleFormat* pFmt, int precision,
                             int* pStat = nullptr) {
        return capture([&] { return rtXmlEncDoubleValue(pctxt, value, pFmt, precision); }, pStat);
    }
    std::string shortest(double value, const RtXmlDoubleFormat* pFmt, bool asFloat,
                         int* pStat = nullptr) {
        return capture(
            [&] { return rtXmlEncDoubleShortValue(pctxt, value, pFmt, asFloat ? TRUE : FALSE); },
            pStat);
    }
};

TEST_F(DoubleFmtTest, ExampleRowsWithPrecision) {
    for (const auto& row : kDoubleRows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.text, viaFormatter(row.value, doubleFormat(row.fmt), row.precision));
    }
}

/* The float and double encoders write the shortest round-trip digits; the
 * rows marked changed differ from the precision-bound text above. */
TEST_F(DoubleFmtTest, ExampleRowsAsEncoded) {
    for (const auto& row : kDoubleRows) {
        SCOPED_TRACE(row.id);
        const RtXmlDoubleFormat* pFmt = doubleFormat(row.fmt);
        bool asFloat = row.precision == 6;
        EXPECT_EQ(row.encText, shortest(row.value, pFmt, asFloat));
        EXPECT_EQ(row.changed, std::string(row.encText) != row.text);

        clearOutput();
        int stat = asFloat ? rtXmlEncFloat(pctxt, row.value, "v", nullptr, pFmt)
                           : rtXmlEncDouble(pctxt, row.value, "v", nullptr, pFmt);
        EXPECT_EQ(0, stat);
        EXPECT_EQ(std::string("<v>") + row.encText + "</v>", out());
    }
}

TEST_F(DoubleFmtTest, FormatFields) {
    struct {
        const char* id;
        void (*set)(RtXmlDoubleFormat&);
        double value;
        const char* text; /* precision 10 */
    } const rows[] = {
        {"fractionDigits 2", [](RtXmlDoubleFormat& f) { f.fractionDigits = 2; }, 3.14159, "3.14"},
        {"fractionMinDigits 3", [](RtXmlDoubleFormat& f) { f.fractionMinDigits = 3; }, 1.5,
         "1.500"},
        {"integerMinDigits 0", [](RtXmlDoubleFormat& f) { f.integerMinDigits = 0; }, 25.0,
         "0.25E2"},
        {"integerMinDigits 0, integerMaxDigits 0",
         [](RtXmlDoubleFormat& f) {
             f.integerMinDigits = 0;
             f.integerMaxDigits = 0;
         },
         25.0, ".25E2"},
        {"maxExp 2", [](RtXmlDoubleFormat& f) { f.maxExp = 2; }, 1.5E5, "1500E2"},
        {"zero without integer digit keeps one digit",
         [](RtXmlDoubleFormat& f) {
             f.integerMinDigits = 0;
             f.integerMaxDigits = 0;
         },
         -0.0, "-.0E1"},
        {"minExp -1", [](RtXmlDoubleFormat& f) { f.minExp = -1; }, 0.0025, "0.025E-1"},
        {"exponentPresent", [](RtXmlDoubleFormat& f) { f.exponentPresent = TRUE; }, 2.0, "2E0"},
        {"expSignPresent keeps digits", [](RtXmlDoubleFormat& f) { f.expSignPresent = TRUE; }, 1E10,
         "1E+10"},
        {"pointPresent", [](RtXmlDoubleFormat& f) { f.pointPresent = TRUE; }, 2.0, "2."},
        {"minExpDigits 3", [](RtXmlDoubleFormat& f) { f.minExpDigits = 3; }, 1E-5, "1E-005"},
        {"expSymbol other", [](RtXmlDoubleFormat& f) { f.expSymbol = 'x'; }, 1E-5, "1E-5"},
        {"totalDigits 3", [](RtXmlDoubleFormat& f) { f.totalDigits = 3; }, 123456.0, "123000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        RtXmlDoubleFormat f = unsetDoubleFormat();
        row.set(f);
        EXPECT_EQ(row.text, viaFormatter(row.value, &f, 10));
    }
}

/* A format's fractionDigits rounds the shortest digits half-up; a carry
 * raises the written exponent like the formatter's own carry. A format
 * with totalDigits keeps the formatter's rounding. */
TEST_F(DoubleFmtTest, ShortestDigitsUnderFormats) {
    RtXmlDoubleFormat f = unsetDoubleFormat();
    f.fractionDigits = 2;
    EXPECT_EQ("3.14", shortest(3.14159, &f, false));
    EXPECT_EQ("3.15", shortest(3.145, &f, false)); /* shortest digits 3145 */
    EXPECT_EQ("1E1", shortest(9.996, &f, false));
    EXPECT_EQ("1.23E-4", shortest(0.000123, &f, false)); /* exponent form: 2 after the point */
    f = unsetDoubleFormat();
    f.totalDigits = 4; /* rounds at the precision's place: the fourth digit is cut */
    EXPECT_EQ("3.141", shortest(kPi, &f, false));
    EXPECT_EQ("3.141", shortest(kPi, &f, true));
}

/* Exponent limits far from the value need more room than the text area:
 * the formatter fails with -1 and writes nothing. Large exponents keep all
 * their digits. */
TEST_F(DoubleFmtTest, TextAreaIsBoundedAndExponentsKeepDigits) {
    RtXmlDoubleFormat f = unsetDoubleFormat();
    f.minExp = 32000;
    int stat = 0;
    EXPECT_EQ("", viaFormatter(1.5, &f, 10, &stat));
    EXPECT_EQ(RTERR_BUFOVFLW, stat);
    EXPECT_EQ("", shortest(1.5, &f, false, &stat));
    EXPECT_EQ(RTERR_BUFOVFLW, stat);

    f = unsetDoubleFormat();
    f.maxExp = -32000;
    EXPECT_EQ("", viaFormatter(1.5, &f, 10, &stat));
    EXPECT_EQ(RTERR_BUFOVFLW, stat);

    f = unsetDoubleFormat();
    f.minExp = 12345;
    f.integerMaxDigits = 0;
    std::string text = viaFormatter(1E-320, &f, 10, &stat);
    EXPECT_EQ(RTERR_BUFOVFLW, stat); /* 12665 zeros after the point */

    f = unsetDoubleFormat();
    f.maxExp = 12345;
    f.minExp = 12345;
    EXPECT_EQ("", viaFormatter(1.0, &f, 10, &stat)); /* digits pushed 12345 places right */
    EXPECT_EQ(RTERR_BUFOVFLW, stat);

    /* A huge precision writes no more than the mantissa's digits. */
    EXPECT_EQ("1E-300", viaFormatter(1E-300, nullptr, 100000));
    EXPECT_EQ("3.333333333333333E-1", viaFormatter(1.0 / 3, nullptr, 16));
}

/* The sample of one type: zeros, extremes, powers of ten with their
 * neighbours, 50 neighbours on each side of the fixed/exponent boundaries
 * (1 and 1E10) and 200000 random bit patterns, a quarter of them
 * subnormal. Unsigned is the integer of the same width. */
template <typename Real, typename Unsigned, typename Rng>
std::vector<Real> sampleOf(Unsigned subnormalMask, int minExp10, int maxExp10, Rng rng) {
    using Lim = std::numeric_limits<Real>;
    std::vector<Real> v = {
        0,           -Real(0),          Lim::min(),           Lim::max(), Lim::denorm_min(),
        -Lim::min(), Real(1) / Real(3), Real(0.1) + Real(0.2)};
    for (int e = minExp10; e <= maxExp10; e++) {
        Real p = std::pow(Real(10), Real(e));
        v.insert(v.end(), {p, std::nextafter(p, Real(0)), std::nextafter(p, Lim::infinity()), -p});
    }
    for (Real b : {Real(1), Real(1E10), Real(10), Real(9999999999.0)}) {
        Real up = b, down = b;
        for (int i = 0; i < 50; i++) {
            v.push_back(up);
            up = std::nextafter(up, Lim::infinity());
            down = std::nextafter(down, Real(0));
            v.push_back(down);
        }
    }
    for (int i = 0; i < 200000; i++) {
        Unsigned bits = (Unsigned)rng();
        if (i % 4 == 0)
            bits &= subnormalMask;
        Real r;
        memcpy(&r, &bits, sizeof r);
        if (std::isfinite(r))
            v.push_back(r);
    }
    return v;
}

/* Text of the shortest writer read back with strtod / strtof gives the
 * same bits; every seventh value also under the generated format. */
class RoundTripTest : public DoubleFmtTest {
  protected:
    template <typename Real> void check(const std::vector<Real>& values, bool asFloat) {
        int failures = 0;
        const RtXmlDoubleFormat* formats[] = {nullptr, &kGenDoubleFormat};
        for (size_t i = 0; i < values.size() && failures < 10; i++) {
            Real v = values[i];
            for (const RtXmlDoubleFormat* pFmt : formats) {
                if (pFmt != nullptr && i % 7 != 0)
                    continue;
                std::string text = shortest(v, pFmt, asFloat);
                Real back = asFloat ? (Real)strtof(text.c_str(), nullptr)
                                    : (Real)strtod(text.c_str(), nullptr);
                if (memcmp(&back, &v, sizeof v) != 0) {
                    ADD_FAILURE() << std::hexfloat << v << " -> " << text;
                    failures++;
                }
            }
        }
    }
};

TEST_F(RoundTripTest, Doubles) {
    check(sampleOf<double, uint64_t>(0x800FFFFFFFFFFFFFull, -323, 308, std::mt19937_64(20261214)),
          false);
}

TEST_F(RoundTripTest, Floats) {
    check(sampleOf<float, uint32_t>(0x807FFFFFu, -45, 38, std::mt19937(1214)), true);
}

/* A double beyond the float range is an infinity as a float; one below
 * half the smallest subnormal float is zero with its sign. */
TEST_F(DoubleFmtTest, FloatConversionEdges) {
    EXPECT_EQ("INF", shortest(1E39, nullptr, true));
    EXPECT_EQ("-INF", shortest(-1E39, nullptr, true));
    EXPECT_EQ("3.4028235E38", shortest(FLT_MAX, nullptr, true));
    EXPECT_EQ("-0", shortest(-1E-50, nullptr, true));
    EXPECT_EQ("1E-45", shortest(FLT_TRUE_MIN, nullptr, true));
}

/* ---- big integers ---- */

struct BigIntRow {
    const char* id;
    const char* text;
    int status;
    const char* out;
};

const BigIntRow kBigIntRows[] = {
    {"leading zeros", "000123", 0, "123"},
    {"negative leading zeros", "-0042", 0, "-42"},
    {"plus sign", "+7", 0, "7"},
    {"zero", "0", 0, "0"},
    {"hex with zero digit", "0x0ff", 0, "255"},
    {"hex two's complement", "0xff", 0, "-1"},
    {"octal", "0o17", 0, "15"},
    {"binary", "0b101", 0, "5"},
    {"upper-case X is radix 10", "0X1F", RTERR_BADVALUE, ""},
    {"lone minus", "-", RTERR_BADVALUE, ""},
    {"lone plus", "+", RTERR_BADVALUE, ""},
    {"bad digit after sign", "-12a", RTERR_BADVALUE, ""},
    {"bad hex digit", "0xfg", RTERR_BADVALUE, ""},
    {"empty hex", "0x", RTERR_BADVALUE, ""},
    {"long hex", "0x0123456789abcdef0123456789abcdef", 0, "1512366075204170929049582354406559215"},
    {"empty", "", 0, ""},
};

class BigIntFmtTest : public EncTest {};

TEST_F(BigIntFmtTest, Rows) {
    for (const auto& row : kBigIntRows) {
        SCOPED_TRACE(row.id);
        clearOutput();
        EXPECT_EQ(row.status, rtXmlEncBigIntValue(pctxt, row.text));
        EXPECT_EQ(row.out, out());
        if (row.status != 0) {
            EXPECT_EQ(row.status, rtxErrGetLastError(pctxt));
        }
    }
    EXPECT_EQ(0, rtXmlEncBigIntValue(pctxt, nullptr));
}

/* Text longer than the 1000-byte area goes through a heap block; the
 * magnitude leaves its 512-byte area for the heap as well. */
TEST_F(BigIntFmtTest, LongTextUsesTheHeap) {
    std::string hex = "0x0" + std::string(1200, 'f'); /* 2^4800 - 1 */
    ASSERT_EQ(0, rtXmlEncBigIntValue(pctxt, hex.c_str()));
    std::string text = out();
    EXPECT_EQ(1445u, text.size()); /* digits of 2^4800 - 1 */
    EXPECT_EQ('5', text.back());   /* 2^4800 ends in 6 */
    EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789"));
}

} // namespace
