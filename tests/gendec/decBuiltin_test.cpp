// Decoding the built-in datatype tests: every value family read as element
// content and as an attribute, the range checks, the attribute-step errors,
// the wrapper errors and the element decoders, each case in one piece and
// one byte per read.
#include "decTestUtil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// An echo element of the examples namespace holding one child.
std::string upperFirst(const std::string& s) {
    // Upper-cases only the first character, so the child name "byteAttribute" gives
    // "ByteAttribute" and so the echo name "echoByteAttribute"; an empty string comes back as is.
    // The unsigned char cast keeps std::toupper defined for bytes above 127.
    return s.empty() ? s : std::string(1, (char)std::toupper((unsigned char)s[0])) + s.substr(1);
}

// Builds the child with elem and wraps it in the named echo element through echoDoc. content goes
// through unchanged, including the nullptr that the attribute tests pass when the child should
// carry no content.
std::string echoOf(const std::string& echo, const std::string& child, const char* content,
                   const std::string& childAttrs = "") {
    return echoDoc(echo, elem(child, content, childAttrs));
}

// ------------------------------------------------------------------ texts

TEST(DecBuiltin, TextsKeepOrReduceWhiteSpaceByTheirType) {
    // One text case: decode runs the type's element decoder, stores the member's text in *out and
    // returns the decoder's status. want is the text expected after the type's white-space
    // handling.
    struct Case {
        const char* what;
        std::function<int(RtxContext*, std::string*)> decode;
        const char* echo;
        const char* child;
        const char* content;
        const char* want;
    };
// Expands to a Case for echo type T. what is T as a string, the lambda decodes into an echoT_ELEM
// through XmlD_echoT and reads member `child`, and the echo name is "echoT". For example,
// TEXT_CASE(TokenElement, tokenElement, ...) calls XmlD_echoTokenElement and reads v.tokenElement.
#define TEXT_CASE(T, child, content, want)                                                         \
    {                                                                                              \
#T, [](RtxContext* c, std::string* out) {                                                     \
         echo##T##_ELEM v{};                                                                       \
         int stat = XmlD_echo##T(c, &v);                                                           \
         *out = text(v.child);                                                                     \
         return stat;                                                                              \
     },                                                                                            \
     "echo" #T, #child, content, want    \
    }
    // string, duration and dateTime keep the content byte for byte. normalizedString turns each
    // tab and newline into one space without trimming, so "\ta\nb " gives " a b ". token trims the
    // ends and collapses inner runs, and the date, time, name and URI types trim their ends.
    // References are resolved first, so "a &amp; &#x41;" reads as "a & A".
    const Case cases[] = {
        TEXT_CASE(StringElement, stringElement, " a  b\t", " a  b\t"),
        TEXT_CASE(DurationElement, durationElement, " P1Y ", " P1Y "),
        TEXT_CASE(DateTimeElement, dateTimeElement, " 2001-10-26T21:32:52 ",
                  " 2001-10-26T21:32:52 "),
        TEXT_CASE(NormalizedStringElement, normalizedStringElement, "\ta\nb ", " a b "),
        TEXT_CASE(TokenElement, tokenElement, "  a \t b  ", "a b"),
        TEXT_CASE(DateElement, dateElement, "  2001-10-26\n", "2001-10-26"),
        TEXT_CASE(TimeElement, timeElement, " 21:32:52 ", "21:32:52"),
        TEXT_CASE(GYearMonthElement, gYearMonthElement, " 2001-10 ", "2001-10"),
        TEXT_CASE(QNameElement, QNameElement, " xml:foo ", "xml:foo"),
        TEXT_CASE(AnyURIElement, anyURIElement, " http://a/b ", "http://a/b"),
        TEXT_CASE(NMTOKENElement, NMTOKENElement, " x1 ", "x1"),
        TEXT_CASE(IDElement, IDElement, " i1 ", "i1"),
        TEXT_CASE(StringElement, stringElement, "", ""),
        TEXT_CASE(StringElement, stringElement, "a &amp; &#x41;", "a & A"),
        TEXT_CASE(NonIdentifierName, non_Identifier_Name, "n", "n"),
    };
#undef TEXT_CASE
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " '" + c.content + "'");
        // The record member must be a C identifier, so the case names the child
        // non_Identifier_Name for the macro, while the markup carries the hyphenated name.
        std::string child =
            c.child == std::string("non_Identifier_Name") ? "non-Identifier-Name" : c.child;
        // The lambda runs once for each session that forEachRead opens on the case's document, and
        // SCOPED_TRACE tags any failure with the type and its content.
        forEachRead(echoOf(c.echo, child, c.content), [&](DecSession& s) {
            std::string got;
            EXPECT_EQ(0, c.decode(s.pctxt, &got));
            EXPECT_EQ(c.want, got);
        });
    }
}

TEST(DecBuiltin, CdataFlagIsKeptSoTheReplyWritesASectionAgain) {
    // Two sections with escaped text between them join in order into one value, "ab]]><c>", and
    // the cdata flag is set.
    forEachRead(echoOf("echoStringElement", "stringElement", "<![CDATA[a]]>b]]&gt;<![CDATA[<c>]]>"),
                [](DecSession& s) {
                    echoStringElement_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoStringElement(s.pctxt, &v));
                    EXPECT_EQ("ab]]><c>", text(v.stringElement));
                    EXPECT_TRUE(v.stringElement.cdata);
                });
    // line ends in a section read as in text: CR LF and a lone CR are LF
    forEachRead(echoOf("echoStringElement", "stringElement", "<![CDATA[a\r\nb\rc\r]]>\n"),
                [](DecSession& s) {
                    echoStringElement_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoStringElement(s.pctxt, &v));
                    // Traced: the CR LF gives one LF, the lone CRs after b and c give two more,
                    // and the newline after the section adds the last one, giving "a\nb\nc\n\n".
                    EXPECT_EQ("a\nb\nc\n\n", text(v.stringElement));
                });
    // Content without a section leaves the flag false, so the flag follows the markup and is not
    // set merely because the type is string.
    forEachRead(echoOf("echoStringElement", "stringElement", "plain"), [](DecSession& s) {
        echoStringElement_ELEM v{};
        ASSERT_EQ(0, XmlD_echoStringElement(s.pctxt, &v));
        EXPECT_FALSE(v.stringElement.cdata);
    });
}

TEST(DecBuiltin, ReferenceToANonXmlCharacterFails) {
    // &#1; names a control character that XML 1.0 does not allow even by reference, and the
    // decoder returns -204 instead of storing it.
    forEachRead(echoOf("echoStringElement", "stringElement", "a&#1;b"), [](DecSession& s) {
        echoStringElement_ELEM v{};
        EXPECT_EQ(-204, XmlD_echoStringElement(s.pctxt, &v));
    });
}

TEST(DecBuiltin, AnyTypeContentIsKeptAsRawMarkupWithoutCdata) {
    // The markup mixes an attribute, an entity reference, an empty element and a trailing CDATA
    // section. The copy must reproduce each of them as written, apart from the added namespace
    // declaration.
    const char* markup = "<a x=\"1\">t&amp;<b/></a><![CDATA[z]]>";
    forEachRead(echoOf("echoAnyTypeElement", "anyTypeElement", markup), [&](DecSession& s) {
        echoAnyTypeElement_ELEM v{};
        ASSERT_EQ(0, XmlD_echoAnyTypeElement(s.pctxt, &v));
        // the copy declares the namespace its top-level element is in
        EXPECT_EQ("<a xmlns=\"" + examplesNs() + "\" x=\"1\">t&amp;<b/></a><![CDATA[z]]>",
                  text(v.anyTypeElement));
        // The section stays inside the raw copy instead of being unwrapped, so the member's cdata
        // flag stays false.
        EXPECT_FALSE(v.anyTypeElement.cdata);
    });
    forEachRead(echoOf("echoAnySimpleTypeElement", "anySimpleTypeElement", "<![CDATA[x]]>"),
                [&](DecSession& s) {
                    echoAnySimpleTypeElement_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoAnySimpleTypeElement(s.pctxt, &v));
                    EXPECT_FALSE(v.anySimpleTypeElement.cdata);
                });
}

// -------------------------------------------------------- numbers, booleans

struct ValueCase {
    const char* content;
    // The status the decoder must return; only when it is 0 is the value compared through want.
    int stat;
    std::string want; // the value printed, when stat is 0
};

// Decodes each case through the element decoder and compares the member,
// printed by `show`, or the status.
template <class Rec, class Show>
void checkValues(const char* echo, const char* child, int (*decode)(RtxContext*, Rec*), Show show,
                 const std::vector<ValueCase>& cases) {
    // Each case builds its own document, and every session that forEachRead opens decodes into a
    // fresh zeroed record.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(echo) + " '" + c.content + "'");
        forEachRead(echoOf(echo, child, c.content), [&](DecSession& s) {
            Rec v{};
            int stat = decode(s.pctxt, &v);
            EXPECT_EQ(c.stat, stat);
            // Values are compared only when both the expected and the actual status are 0. A case
            // that fails unexpectedly is then reported by the status check alone, without also
            // printing an unset member.
            if (stat == 0 && c.stat == 0) {
                EXPECT_EQ(c.want, show(v));
            }
            if (c.stat != 0) {
                // the failure went out through the wrapper with this module's entries
                std::vector<std::string> modules = s.modules();
                // Each listed module is compared with a std::string, so the match is by text.
                EXPECT_NE(modules.end(), std::find(modules.begin(), modules.end(),
                                                   std::string("examplesWSDLDec")));
            }
        });
    }
}

// std::to_string has no overload narrower than int, so a byte-sized or bool member is promoted and
// prints as a number: -128 prints "-128" and true prints "1".
template <class T> std::string num(T v) {
    return std::to_string(v);
}

#define SHOW(member) [](const auto& v) { return num(v.member); }

TEST(DecBuiltin, SignedIntegersAtTheirRangeEndsAndOnePast) {
    // Each type's minimum and maximum decode, and one past either end returns -23. For byte,
    // surrounding blanks and a leading plus are accepted (" +5 " gives 5), empty content gives -21
    // and a trailing letter gives -24.
    checkValues("echoByteElement", "byteElement", XmlD_echoByteElement, SHOW(byteElement),
                {{"127", 0, "127"},
                 {"-128", 0, "-128"},
                 {" +5 ", 0, "5"},
                 {"128", -23, ""},
                 {"-129", -23, ""},
                 {"", -21, ""},
                 {"1x", -24, ""}});
    checkValues(
        "echoShortElement", "shortElement", XmlD_echoShortElement, SHOW(shortElement),
        {{"32767", 0, "32767"}, {"-32768", 0, "-32768"}, {"32768", -23, ""}, {"-32769", -23, ""}});
    // The 55-digit value returns the same -23 as one past the end, so an overlong digit string is
    // reported like any other value out of range.
    checkValues("echoIntElement", "intElement", XmlD_echoIntElement, SHOW(intElement),
                {{"2147483647", 0, "2147483647"},
                 {"-2147483648", 0, "-2147483648"},
                 {"2147483648", -23, ""},
                 {"-2147483649", -23, ""},
                 {"1234567890123456789012345678901234567890123456789012345", -23, ""}});
    // The long limits are -2^63 and 2^63-1. The cases one beyond them must return -23 rather than
    // wrap around to a valid value.
    checkValues("echoLongElement", "longElement", XmlD_echoLongElement, SHOW(longElement),
                {{"9223372036854775807", 0, "9223372036854775807"},
                 {"-9223372036854775808", 0, "-9223372036854775808"},
                 {"9223372036854775808", -23, ""},
                 {"-9223372036854775809", -23, ""}});
}

TEST(DecBuiltin, UnsignedIntegersAtTheirRangeEndsAndOnePast) {
    // "-1" returns -24, not the -23 of "256", so the sign is refused as malformed text for this
    // unsigned type; "+7" below shows that a plus is taken.
    checkValues("echoUnsignedByteElement", "unsignedByteElement", XmlD_echoUnsignedByteElement,
                SHOW(unsignedByteElement),
                {{"255", 0, "255"}, {"0", 0, "0"}, {"256", -23, ""}, {"-1", -24, ""}});
    checkValues("echoUnsignedShortElement", "unsignedShortElement", XmlD_echoUnsignedShortElement,
                SHOW(unsignedShortElement), {{"65535", 0, "65535"}, {"65536", -23, ""}});
    checkValues("echoUnsignedIntElement", "unsignedIntElement", XmlD_echoUnsignedIntElement,
                SHOW(unsignedIntElement),
                {{"4294967295", 0, "4294967295"}, {"+7", 0, "7"}, {"4294967296", -23, ""}});
    checkValues(
        "echoUnsignedLongElement", "unsignedLongElement", XmlD_echoUnsignedLongElement,
        SHOW(unsignedLongElement),
        {{"18446744073709551615", 0, "18446744073709551615"}, {"18446744073709551616", -23, ""}});
    // nonNegativeInteger accepts 0 and the unsigned-int maximum, and refuses "-1" with -24 as the
    // unsigned types do.
    checkValues("echoNonNegativeIntegerElement", "nonNegativeIntegerElement",
                XmlD_echoNonNegativeIntegerElement, SHOW(nonNegativeIntegerElement),
                {{"0", 0, "0"}, {"4294967295", 0, "4294967295"}, {"-1", -24, ""}});
}

TEST(DecBuiltin, IntegerElementKeepsAnyNumberOfDigitsAsText) {
    // integer has no width limit: its member holds text, so show copies the string and the
    // 55-digit value comes back digit for digit.
    const std::string big = "-1234567890123456789012345678901234567890123456789012345";
    // " +12 " keeps its sign but loses the blanks. Empty text gives -21, and "1.0" gives -14
    // because an integer takes no fraction.
    checkValues("echoIntegerElement", "integerElement", XmlD_echoIntegerElement,
                [](const echoIntegerElement_ELEM& v) { return std::string(v.integerElement); },
                {{big.c_str(), 0, big}, {" +12 ", 0, "+12"}, {"", -21, ""}, {"1.0", -14, ""}});
}

TEST(DecBuiltin, BoundedIntegerElementsFailWithTheirFieldPath) {
    // Each case pairs content with its decoder and the status it must return; for -16 it also
    // gives the field path expected as the first parameter.
    struct Case {
        const char* echo;
        const char* child;
        const char* content;
        std::function<int(RtxContext*)> decode;
        int stat;
        const char* path;
    };
    auto nonPos = [](RtxContext* c) {
        echoNonPositiveIntegerElement_ELEM v{};
        return XmlD_echoNonPositiveIntegerElement(c, &v);
    };
    auto neg = [](RtxContext* c) {
        echoNegativeIntegerElement_ELEM v{};
        return XmlD_echoNegativeIntegerElement(c, &v);
    };
    auto pos = [](RtxContext* c) {
        echoPositiveIntegerElement_ELEM v{};
        return XmlD_echoPositiveIntegerElement(c, &v);
    };
    // Zero sits on the boundary of all three types: it passes nonPositiveInteger but fails
    // negativeInteger and positiveInteger with -16. "-1" for positiveInteger returns -24, not -16,
    // so no path is checked for it.
    const Case cases[] = {
        {"echoNonPositiveIntegerElement", "nonPositiveIntegerElement", "0", nonPos, 0, ""},
        {"echoNonPositiveIntegerElement", "nonPositiveIntegerElement", "1", nonPos, -16,
         "echoNonPositiveIntegerElement_ELEM.nonPositiveIntegerElement"},
        {"echoNegativeIntegerElement", "negativeIntegerElement", "-1", neg, 0, ""},
        {"echoNegativeIntegerElement", "negativeIntegerElement", "0", neg, -16,
         "echoNegativeIntegerElement_ELEM.negativeIntegerElement"},
        {"echoPositiveIntegerElement", "positiveIntegerElement", "1", pos, 0, ""},
        {"echoPositiveIntegerElement", "positiveIntegerElement", "0", pos, -16,
         "echoPositiveIntegerElement_ELEM.positiveIntegerElement"},
        {"echoPositiveIntegerElement", "positiveIntegerElement", "-1", pos, -24, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.echo) + " " + c.content);
        forEachRead(echoOf(c.echo, c.child, c.content), [&](DecSession& s) {
            EXPECT_EQ(c.stat, c.decode(s.pctxt));
            // Only the bound failures check the error entry. The newest status must be -16, and
            // its parameters must be the path "record.member" followed by the content as written,
            // e.g. "1" for nonPositiveInteger.
            if (c.stat == -16) {
                EXPECT_EQ(-16, s.newestStatus());
                EXPECT_EQ((std::vector<std::string>{c.path, c.content}), s.parms());
            }
        });
    }
}

TEST(DecBuiltin, BooleansDecimalsAndDoubles) {
    // Booleans take true, false, 1 and 0 with surrounding white space. The match is
    // case-sensitive, so "TRUE" returns -14. Values print through num as 1 and 0.
    checkValues("echoBooleanElement", "booleanElement", XmlD_echoBooleanElement,
                SHOW(booleanElement),
                {{" true ", 0, "1"},
                 {"false", 0, "0"},
                 {"1", 0, "1"},
                 {"\n0\n", 0, "0"},
                 {"TRUE", -14, ""},
                 {"", -21, ""}});
    // %.17g prints enough significant digits to tell any two doubles apart, and %g drops trailing
    // zeros, so 1234.5678 prints as written.
    auto show = [](double d) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        return std::string(buf);
    };
    // 10^400 is far beyond the largest double (about 1.8e308), so decoding it as a decimal returns
    // -23.
    const std::string tooBig = "1" + std::string(400, '0');
    // show reads the decimal member as a double. A decimal takes no exponent form, so "1e5"
    // returns -24, while exponents are accepted for double below.
    checkValues("echoDecimalElement", "decimalElement", XmlD_echoDecimalElement,
                [&](const echoDecimalElement_ELEM& v) { return show(v.decimalElement); },
                {{" -2.25 ", 0, "-2.25"},
                 {"1234.5678", 0, "1234.5678"},
                 {"1e5", -24, ""},
                 {"", -21, ""},
                 {tooBig.c_str(), -23, ""}});
    // "1.5E2" gives 150 and "-INF" gives negative infinity. 1e400 overflows with -23, "INFx"
    // returns -12 and the decimal comma in "1,5" returns -24.
    checkValues("echoDoubleElement", "doubleElement", XmlD_echoDoubleElement,
                [&](const echoDoubleElement_ELEM& v) { return show(v.doubleElement); },
                {{"1.5E2", 0, "150"},
                 {"-INF", 0, "-inf"},
                 {"1e400", -23, ""},
                 {"INFx", -12, ""},
                 {"1,5", -24, ""}});
    checkValues("echoFloatElement", "floatElement", XmlD_echoFloatElement,
                [&](const echoFloatElement_ELEM& v) { return show(v.floatElement); },
                {{" 0.5 ", 0, "0.5"}, {"NaN", 0, "nan"}});
}

// -------------------------------------------------- bytes and token lists

std::string hex(const RtxOctets& o) {
    // Prints each byte as two lowercase hex digits. buf holds the two digits and the terminator,
    // and %02x pads a byte below 16, so 0x0a prints as "0a".
    std::string out;
    char buf[4];
    for (uint32_t i = 0; i < o.numocts; i++) {
        std::snprintf(buf, sizeof buf, "%02x", o.data[i]);
        out += buf;
    }
    return out;
}

TEST(DecBuiltin, BinaryValues) {
    // With an odd digit count, "abc" is read as if led by a 0, giving bytes 0a bc. Surrounding
    // blanks are dropped and either letter case is taken. Empty content gives zero bytes with
    // status 0, and "xyz" returns -11.
    checkValues("echoHexBinaryElement", "hexBinaryElement", XmlD_echoHexBinaryElement,
                [](const echoHexBinaryElement_ELEM& v) { return hex(v.hexBinaryElement); },
                {{"abc", 0, "0abc"}, {" 0A0b ", 0, "0a0b"}, {"", 0, ""}, {"xyz", -11, ""}});
    // Base64 "AQID" gives bytes 01 02 03, and the blank and newline inside "AQ ID\n" are skipped.
    // Empty text gives zero bytes, while "AQI", three characters and not a whole group of four,
    // returns -31.
    checkValues("echoBase64BinaryElement", "base64BinaryElement", XmlD_echoBase64BinaryElement,
                [](const echoBase64BinaryElement_ELEM& v) { return hex(v.base64BinaryElement); },
                {{"AQID", 0, "010203"}, {"AQ ID\n", 0, "010203"}, {"", 0, ""}, {"AQI", -31, ""}});
}

TEST(DecBuiltin, TokenListsSplitAtWhiteSpaceAndMayBeEmpty) {
    // Runs of blanks and tabs count as one separator and the ends produce no empty items, so " a b
    // c\t" gives exactly three tokens.
    forEachRead(echoOf("echoNMTOKENSElement", "NMTOKENSElement", " a b  c\t"), [](DecSession& s) {
        echoNMTOKENSElement_ELEM v{};
        ASSERT_EQ(0, XmlD_echoNMTOKENSElement(s.pctxt, &v));
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), texts(v.NMTOKENSElement));
    });
    forEachRead(echoOf("echoIDREFSElement", "IDREFSElement", ""), [](DecSession& s) {
        echoIDREFSElement_ELEM v{};
        ASSERT_EQ(0, XmlD_echoIDREFSElement(s.pctxt, &v));
        EXPECT_EQ(0u, v.IDREFSElement.count);
    });
    // Here the list is an attribute, ENTITIES, on a child with empty content. The attribute flag
    // is set, the text flag is not, and the value splits as element content does.
    forEachRead(
        echoOf("echoENTITIESAttribute", "ENTITIESAttribute", "", "ENTITIES=' e1  e2 '"),
        [](DecSession& s) {
            echoENTITIESAttribute_ELEM v{};
            ASSERT_EQ(0, XmlD_echoENTITIESAttribute(s.pctxt, &v));
            EXPECT_TRUE(v.ENTITIESAttribute.presence.hasENTITIES);
            EXPECT_FALSE(v.ENTITIESAttribute.presence.hasText);
            EXPECT_EQ((std::vector<std::string>{"e1", "e2"}), texts(v.ENTITIESAttribute.ENTITIES));
        });
}

// ------------------------------------------------------ attribute tests

TEST(DecBuiltin, AttributeValuesFollowTheirTypesWhiteSpace) {
    // The nullptr content leaves the child without text, so only the attribute flag may be set.
    // Attribute values get their type's white-space rule: string keeps inner and outer blanks,
    // while token below trims and collapses.
    forEachRead(echoOf("echoStringAttribute", "stringAttribute", nullptr, "string=' a  b '"),
                [](DecSession& s) {
                    echoStringAttribute_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoStringAttribute(s.pctxt, &v));
                    EXPECT_EQ(" a  b ", text(v.stringAttribute.string));
                    EXPECT_TRUE(v.stringAttribute.presence.hasString);
                    EXPECT_FALSE(v.stringAttribute.presence.hasText);
                });
    forEachRead(echoOf("echoTokenAttribute", "tokenAttribute", nullptr, "token=' a  b '"),
                [](DecSession& s) {
                    echoTokenAttribute_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoTokenAttribute(s.pctxt, &v));
                    EXPECT_EQ("a b", text(v.tokenAttribute.token));
                });
    // The character references put a real tab and newline into the value, and normalizedString
    // then replaces each with a space, giving "a b c".
    forEachRead(echoOf("echoNormalizedStringAttribute", "normalizedStringAttribute", nullptr,
                       "normalizedString='a&#9;b&#10;c'"),
                [](DecSession& s) {
                    echoNormalizedStringAttribute_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoNormalizedStringAttribute(s.pctxt, &v));
                    EXPECT_EQ("a b c", text(v.normalizedStringAttribute.normalizedString));
                });
    // dateTime keeps its blanks while date below trims them, the same split as in the element
    // cases.
    forEachRead(echoOf("echoDateTimeAttribute", "dateTimeAttribute", nullptr,
                       "dateTime=' 2001-10-26T21:32:52 '"),
                [](DecSession& s) {
                    echoDateTimeAttribute_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoDateTimeAttribute(s.pctxt, &v));
                    EXPECT_EQ(" 2001-10-26T21:32:52 ", text(v.dateTimeAttribute.dateTime));
                });
    forEachRead(echoOf("echoDateAttribute", "dateAttribute", nullptr, "date=' 2001-10-26 '"),
                [](DecSession& s) {
                    echoDateAttribute_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoDateAttribute(s.pctxt, &v));
                    EXPECT_EQ("2001-10-26", text(v.dateAttribute.date));
                });
}

TEST(DecBuiltin, AttributeAndTextElementSetBothFlags) {
    // Besides int, the child carries xsi:type, xml:lang and a namespace declaration. The decoder
    // passes over xsi:type and xml:lang without error and fills int_ from " -5 " trimmed.
    forEachRead(echoOf("echoIntAttribute", "intAttribute", "<text> t </text>",
                       "int=' -5 ' xsi:type='x' xml:lang='en' "
                       "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"),
                [](DecSession& s) {
                    echoIntAttribute_ELEM v{};
                    ASSERT_EQ(0, XmlD_echoIntAttribute(s.pctxt, &v));
                    EXPECT_TRUE(v.intAttribute.presence.hasInt);
                    EXPECT_TRUE(v.intAttribute.presence.hasText);
                    EXPECT_EQ(-5, v.intAttribute.int_);
                    EXPECT_EQ(" t ", text(v.intAttribute.text));
                    // the declaration made on the test element is its record's
                    EXPECT_EQ(1u, v.intAttribute.nsAttrs.count);
                });
    // Empty content and no attributes decode with status 0 and both presence flags clear.
    forEachRead(echoOf("echoIntAttribute", "intAttribute", ""), [](DecSession& s) {
        echoIntAttribute_ELEM v{};
        ASSERT_EQ(0, XmlD_echoIntAttribute(s.pctxt, &v));
        EXPECT_FALSE(v.intAttribute.presence.hasInt);
        EXPECT_FALSE(v.intAttribute.presence.hasText);
    });
}

// The element decoder of test T over a fresh record.
#define DECODE(T)                                                                                  \
    [](RtxContext* c) {                                                                            \
        echo##T##_ELEM v{};                                                                        \
        return XmlD_echo##T(c, &v);                                                                \
    }

TEST(DecBuiltin, AttributeRangeAndValueErrors) {
    // Each case gives the attributes for a child whose text is fixed, the expected status and the
    // parameters of the newest error entry.
    struct Case {
        const char* child;
        std::function<int(RtxContext*)> decode;
        std::string attrs;
        int stat;
        std::vector<std::string> parms;
        int valueStatus; // status of the error before the -45, 0 = none
    };
    // Bound failures give -16 with "Type.member" and the value. Values that fail to parse give -45
    // naming the type and the attribute, e.g. byte='-129' records -23 and then -45. An unknown
    // attribute gives -33, as does string under any prefix, even ex: in the examples namespace.
    const Case cases[] = {
        {"positiveIntegerAttribute",
         DECODE(PositiveIntegerAttribute),
         "positiveInteger='0'",
         -16,
         {"PositiveIntegerAttribute.positiveInteger", "0"},
         0},
        {"positiveIntegerAttribute",
         DECODE(PositiveIntegerAttribute),
         "positiveInteger='1'",
         0,
         {},
         0},
        {"positiveIntegerAttribute",
         DECODE(PositiveIntegerAttribute),
         "positiveInteger='-1'",
         -45,
         {"PositiveIntegerAttribute", "positiveInteger"},
         -24},
        {"negativeIntegerAttribute",
         DECODE(NegativeIntegerAttribute),
         "negativeInteger='0'",
         -16,
         {"NegativeIntegerAttribute.negativeInteger", "0"},
         0},
        {"nonPositiveIntegerAttribute",
         DECODE(NonPositiveIntegerAttribute),
         "nonPositiveInteger='1'",
         -16,
         {"NonPositiveIntegerAttribute.nonPositiveInteger", "1"},
         0},
        {"integerAttribute",
         DECODE(IntegerAttribute),
         "integer='1234567890123456789012345678901234567890123456789012345'",
         -45,
         {"IntegerAttribute", "integer"},
         -23},
        {"byteAttribute",
         DECODE(ByteAttribute),
         "byte='-129'",
         -45,
         {"ByteAttribute", "byte"},
         -23},
        {"unsignedShortAttribute",
         DECODE(UnsignedShortAttribute),
         "unsignedShort='65536'",
         -45,
         {"UnsignedShortAttribute", "unsignedShort"},
         -23},
        {"booleanAttribute",
         DECODE(BooleanAttribute),
         "boolean='yes'",
         -45,
         {"BooleanAttribute", "boolean"},
         -14},
        {"hexBinaryAttribute",
         DECODE(HexBinaryAttribute),
         "hexBinary='0g'",
         -45,
         {"HexBinaryAttribute", "hexBinary"},
         -11},
        {"stringAttribute",
         DECODE(StringAttribute),
         "other='x'",
         -33,
         {"StringAttribute", "other"},
         0},
        {"stringAttribute",
         DECODE(StringAttribute),
         "ex:string='x' xmlns:ex='" + examplesNs() + "'",
         -33,
         {"StringAttribute", "ex:string"},
         0},
        {"stringAttribute",
         DECODE(StringAttribute),
         "p:string='x' xmlns:p='urn:other'",
         -33,
         {"StringAttribute", "p:string"},
         0},
        {"stringAttribute",
         DECODE(StringAttribute),
         "u:string='x'", /* no declaration: the reader refuses it, naming the element */
         -33,
         {"stringAttribute", "u:string"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " " + c.attrs);
        // All cases share the content "<text>t</text>", so only the attributes differ, and
        // upperFirst turns the child name into the echo name.
        forEachRead(echoOf("echo" + upperFirst(c.child), c.child, "<text>t</text>", c.attrs),
                    [&](DecSession& s) {
                        EXPECT_EQ(c.stat, c.decode(s.pctxt));
                        if (c.stat == 0)
                            return;
                        EXPECT_EQ(c.stat, s.newestStatus());
                        EXPECT_EQ(c.parms, s.parms());
                        if (c.valueStatus != 0) {
                            std::vector<int> st = s.statuses();
                            // The -45 entry comes last, so a second-to-last entry must exist
                            // before st.size() - 2 is read; ASSERT ends the run instead of
                            // indexing out of range.
                            ASSERT_GE(st.size(), 2u);
                            EXPECT_EQ(c.valueStatus, st[st.size() - 2]);
                        }
                    });
    }
}

TEST(DecBuiltin, RefusedAttributeValueLeavesItsFlagClear) {
    forEachRead(echoOf("echoPositiveIntegerAttribute", "positiveIntegerAttribute", nullptr,
                       "positiveInteger='0'"),
                [](DecSession& s) {
                    echoPositiveIntegerAttribute_ELEM v{};
                    EXPECT_EQ(-16, XmlD_echoPositiveIntegerAttribute(s.pctxt, &v));
                    // The decoder refused the value 0 with -16, and the presence flag stays false,
                    // so the record does not report the refused value as present.
                    EXPECT_FALSE(v.positiveIntegerAttribute.presence.hasPositiveInteger);
                });
}

// --------------------------------------------------- wrappers and elements

TEST(DecBuiltin, WrapperReportsMissingWrongAndExtraChildren) {
    struct Case {
        const char* content;
        int stat;
        int newest;
    };
    // Each case pairs the final status with one status that must appear somewhere in the list.
    // Empty wrapper content gives -209 and a wrong child gives -41, while a second intElement or
    // an element inside intElement also records -211.
    const Case cases[] = {
        {"", -209, -209},
        {"<other>1</other>", -41, -41},
        {"<intElement>1</intElement><intElement/>", -41, -211},
        // the end-tag match passes over the second child's text: not blank, -201
        {"<intElement>1</intElement><intElement>2</intElement>", -201, -211},
        {"<intElement>1<x/></intElement>", -41, -211},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        forEachRead(echoDoc("echoIntElement", c.content), [&](DecSession& s) {
            echoIntElement_ELEM v{};
            EXPECT_EQ(c.stat, XmlD_echoIntElement(s.pctxt, &v));
            std::vector<int> st = s.statuses();
            ASSERT_FALSE(st.empty());
            // The status is looked for anywhere in the list rather than as the newest, because the
            // returned status can differ from it, as -41 with -211 shows.
            EXPECT_NE(st.end(), std::find(st.begin(), st.end(), c.newest));
        });
    }
}

TEST(DecBuiltin, WrapperDecodedDirectlyCollectsTheEchoElementsDeclarations) {
    // The wrapper itself declares two prefixes, ex and q, and its child's text " 42 " must be
    // trimmed to 42.
    std::string doc = "<ex:echoIntElement xmlns:ex='" + examplesNs() +
                      "' xmlns:q='urn:q'><ex:intElement> 42 </ex:intElement></ex:echoIntElement>";
    // Each read size gets its own session here, so the record can be set up with
    // Init_echoIntElement_ELEM and the type decoder run through s.element instead of the element
    // decoder.
    for (uint32_t n : readSizes()) {
        SCOPED_TRACE("maxRead " + std::to_string(n));
        DecSession s(doc, n);
        echoIntElement_ELEM v{};
        Init_echoIntElement_ELEM(s.pctxt, &v);
        EXPECT_EQ(0, s.element("echoIntElement",
                               [&](RtxContext* c) { return XmlDT_echoIntElement_ELEM(c, &v); }));
        EXPECT_EQ(42, v.intElement);
        // Both declarations on the wrapper are collected in the order written: head is the ex
        // prefix, and tail is the urn:q URI.
        ASSERT_EQ(2u, v.nsAttrs.count);
        EXPECT_STREQ("ex", ((RtXmlNamespace*)v.nsAttrs.head->data)->prefix);
        EXPECT_STREQ("urn:q", ((RtXmlNamespace*)v.nsAttrs.tail->data)->uri);
        // After a successful decode, nameStack must be empty, so no element name is left behind.
        EXPECT_EQ("", nameStack(s.pctxt));
    }
}

TEST(DecBuiltin, ElementDecoderNeedsTheElementInTheExamplesNamespace) {
    forEachRead("<echoStringElement><stringElement>a</stringElement></echoStringElement>",
                [](DecSession& s) {
                    echoStringElement_ELEM v{};
                    // Without a namespace, the element decoder returns -213. Of its four
                    // parameters, the third is the empty namespace and the fourth is the local
                    // name.
                    EXPECT_EQ(-213, XmlD_echoStringElement(s.pctxt, &v));
                    std::vector<std::string> p = s.parms();
                    ASSERT_EQ(4u, p.size());
                    EXPECT_EQ("", p[2]);
                    EXPECT_EQ("echoStringElement", p[3]);
                });
    forEachRead("<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'/>",
                [](DecSession& s) {
                    echoStringElement_ELEM v{};
                    EXPECT_EQ(-213, XmlD_echoStringElement(s.pctxt, &v));
                    // A SOAP envelope in its own namespace is refused in the same way, with
                    // Envelope as the last parameter.
                    EXPECT_EQ("Envelope", s.parms().back());
                });
}

TEST(DecBuiltin, StringElementDecoders) {
    // title and middleName decode into a bare RtXmlString. The lang attribute on title is passed
    // over, and middleName's section keeps its inner blanks and sets cdata.
    forEachRead(echoDoc("title", "Dr", "lang='x'"), [](DecSession& s) {
        RtXmlString v{};
        EXPECT_EQ(0, XmlD_title(s.pctxt, &v));
        EXPECT_EQ("Dr", text(v));
        EXPECT_FALSE(v.cdata);
    });
    forEachRead(echoDoc("middleName", "<![CDATA[ J ]]>"), [](DecSession& s) {
        RtXmlString v{};
        EXPECT_EQ(0, XmlD_middleName(s.pctxt, &v));
        EXPECT_EQ(" J ", text(v));
        EXPECT_TRUE(v.cdata);
    });
}

} // namespace
