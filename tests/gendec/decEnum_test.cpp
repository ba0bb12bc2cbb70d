// Decoding the enumeration tests: text enumerations looked up as they came
// (white space and case count), numeric ones read as numbers and tested
// against their value set, in one piece and one byte per read.
#include "decTestUtil.h"

namespace {

struct EnumCase {
    const char* content;
    int stat;
    int64_t want;                   // the value or code, when stat is 0 (or -4 numeric)
    std::vector<std::string> parms; // of the newest error, when stat is not 0
};

// Decodes <echo><child>content</child></echo> through the element decoder
// and compares the member (read by `value`) or the error.
template <class Rec, class Value>
void checkEnum(const char* echo, const char* child, int (*decode)(RtxContext*, Rec*), Value value,
               const std::vector<EnumCase>& cases) {
    for (const EnumCase& c : cases) {
        SCOPED_TRACE(std::string(echo) + " '" + c.content + "'");
        decodeEach<Rec>(echoDoc(echo, elem(child, c.content)), decode,
                        [&](int stat, Rec& v, DecSession& s) {
                            EXPECT_EQ(c.stat, stat);
                            if (c.stat == 0) {
                                EXPECT_EQ(c.want, (int64_t)value(v));
                                return;
                            }
                            EXPECT_EQ(c.stat, s.newestStatus());
                            EXPECT_EQ(c.parms, s.parms());
                        });
    }
}

TEST(DecEnum, TextEnumerationsAreLookedUpByteForByte) {
    checkEnum("echoStringEnumerationType", "beatle", XmlD_echoStringEnumerationType,
              [](const echoStringEnumerationType_ELEM& v) { return v.beatle; },
              {{"John", 0, 0, {}},
               {"Paul", 0, 1, {}},
               {"Ringo", 0, 5, {}},
               {" Paul", -4, 0, {}},
               {"Paul ", -4, 0, {}},
               {"paul", -4, 0, {}},
               {"<![CDATA[Pete]]>", 0, 4, {}}});
    checkEnum("echoNMTOKENEnumerationType", "nMTOKENEnumerationType",
              XmlD_echoNMTOKENEnumerationType,
              [](const echoNMTOKENEnumerationType_ELEM& v) { return v.nMTOKENEnumerationType; },
              {{"token3", 0, 2, {}}, {"Token1", -4, 0, {}}});
    checkEnum("echoGlobalSimpleType", "globalSimpleType", XmlD_echoGlobalSimpleType,
              [](const echoGlobalSimpleType_ELEM& v) { return v.globalSimpleType; },
              {{"foo", 0, 0, {}}, {"", -4, 0, {}}});
}

// An enumeration whose only value is the empty text, white space kept:
// any text, blanks and line ends among it, is outside the set and refused
// with -4 and no value named, as a text enumeration refuses; no text at
// all (comments, processing instructions and an empty CDATA section are
// none) is the empty value. An element inside is refused (-41).
TEST(DecEnum, EmptyOnlyEnumerationTakesNoText) {
    struct Case {
        const char* content; // null: an empty-element tag
        int stat;
    };
    for (const Case& c : std::vector<Case>{{nullptr, 0},
                                           {"", 0},
                                           {"<![CDATA[]]>", 0},
                                           {"<!-- c -->", 0},
                                           {"<!--c--><?p?>", 0},
                                           {" ", RTERR_INVENUM},
                                           {"&#32;", RTERR_INVENUM},
                                           {"\n", RTERR_INVENUM},
                                           {"\r\n\t", RTERR_INVENUM},
                                           {" <!-- c --> ", RTERR_INVENUM},
                                           {"x", RTERR_INVENUM},
                                           {"<![CDATA[x]]>", RTERR_INVENUM},
                                           {"<![CDATA[ ]]>", RTERR_INVENUM},
                                           {"<a/>", RTERR_UNEXPELEM}}) {
        SCOPED_TRACE(c.content == nullptr ? "<empty tag>" : c.content);
        decodeEach<echoNullEnumerationType_ELEM>(
            echoDoc("echoNullEnumerationType", elem("nullEnumerationType", c.content)),
            XmlD_echoNullEnumerationType,
            [&](int stat, echoNullEnumerationType_ELEM&, DecSession& s) {
                EXPECT_EQ(c.stat, stat);
                if (c.stat == RTERR_INVENUM) {
                    EXPECT_EQ(std::vector<int>{RTERR_INVENUM}, s.statuses());
                    EXPECT_EQ(std::vector<std::string>{}, s.parms());
                    EXPECT_EQ("examplesWSDLDec", s.modules().front());
                } else if (c.stat == 0) {
                    EXPECT_EQ(std::vector<int>{}, s.statuses());
                }
            });
    }
}

TEST(DecEnum, NumberLikeTextEnumerationsCompareTexts) {
    checkEnum("echoDecimalEnumerationType", "decimalEnumerationType",
              XmlD_echoDecimalEnumerationType,
              [](const echoDecimalEnumerationType_ELEM& v) { return v.decimalEnumerationType; },
              {{"+1000.0001", 0, 0, {}}, {"1000.0002", 0, 2, {}}, {"1000.0001", -4, 0, {}}});
    checkEnum("echoDoubleEnumerationType", "doubleEnumerationType", XmlD_echoDoubleEnumerationType,
              [](const echoDoubleEnumerationType_ELEM& v) { return v.doubleEnumerationType; },
              {{"7234.34541E12", 0, 1, {}}, {"1.26743233E15", -4, 0, {}}});
}

// A refused text leaves the member as it was and names no value.
TEST(DecEnum, RefusedTextKeepsTheMemberAndStartsItsOwnError) {
    for (uint32_t n : readSizes()) {
        DecSession s(echoDoc("echoStringEnumerationType", elem("beatle", "Paul ")), n, false);
        echoStringEnumerationType_ELEM v{};
        v.beatle = 3;
        // Init_ leaves codes as they were
        EXPECT_EQ(-4, XmlD_echoStringEnumerationType(s.pctxt, &v));
        EXPECT_EQ(3, v.beatle);
        EXPECT_EQ((std::vector<int>{-4}), s.statuses());
        std::vector<std::string> modules = s.modules();
        ASSERT_EQ(3u, modules.size()); // type decoder, wrapper, element decoder
        for (const std::string& m : modules)
            EXPECT_EQ("examplesWSDLDec", m);
    }
}

TEST(DecEnum, NumericEnumerationsReadNumbersAndTestTheSet) {
    checkEnum("echoIntEnumerationType", "intEnumerationType", XmlD_echoIntEnumerationType,
              [](const echoIntEnumerationType_ELEM& v) { return v.intEnumerationType; },
              {{"3", 0, 3, {}},
               {"+7", 0, 7, {}},
               {" 5 ", 0, 5, {}},
               {"4", -4, 0, {"4"}},
               {"", -21, 0, {}},
               {"x", -24, 0, {}}});
    checkEnum("echoTokenEnumerationType", "tokenEnumerationType", XmlD_echoTokenEnumerationType,
              [](const echoTokenEnumerationType_ELEM& v) { return v.tokenEnumerationType; },
              {{"2", 0, 2, {}}, {"+2", 0, 2, {}}, {"two", -24, 0, {}}});
    checkEnum("echoPositiveIntegerEnumerationType", "positiveIntegerEnumerationType",
              XmlD_echoPositiveIntegerEnumerationType,
              [](const echoPositiveIntegerEnumerationType_ELEM& v) {
                  return v.positiveIntegerEnumerationType;
              },
              {{"24", 0, 24, {}}, {"-12", -4, 0, {"-12"}}});
    checkEnum(
        "echoUnsignedIntEnumerationType", "unsignedIntEnumerationType",
        XmlD_echoUnsignedIntEnumerationType,
        [](const echoUnsignedIntEnumerationType_ELEM& v) { return v.unsignedIntEnumerationType; },
        {{"3333333333", 0, 3333333333, {}},
         {"-1", -24, 0, {}},
         {"4294967296", -23, 0, {}},
         {"4294967295", -4, 0, {"4294967295"}}});
    checkEnum(
        "echoUnsignedLongEnumerationType", "unsignedLongEnumerationType",
        XmlD_echoUnsignedLongEnumerationType,
        [](const echoUnsignedLongEnumerationType_ELEM& v) { return v.unsignedLongEnumerationType; },
        {{"22222222222222", 0, 22222222222222, {}},
         {"18446744073709551615", -4, 0, {"18446744073709551615"}}});
    checkEnum("echoLongEnumerationType", "longEnumerationType", XmlD_echoLongEnumerationType,
              [](const echoLongEnumerationType_ELEM& v) { return v.longEnumerationType; },
              {{"9152052", 0, 9152052, {}},
               {"", -21, 0, {}},
               {"-9223372036854775808", -4, 0, {"-9223372036854775808"}}});
    checkEnum("echoShortEnumerationType", "shortEnumerationType", XmlD_echoShortEnumerationType,
              [](const echoShortEnumerationType_ELEM& v) { return v.shortEnumerationType; },
              {{"13", 0, 13, {}}, {"100000", -4, 0, {"100000"}}});
}

// A refused number stays in the member; the error has two entries of the
// type decoder before the wrapper's and the element decoder's.
TEST(DecEnum, RefusedNumberStaysInTheMember) {
    for (uint32_t n : readSizes()) {
        DecSession s(echoDoc("echoIntEnumerationType", elem("intEnumerationType", "4")), n, false);
        echoIntEnumerationType_ELEM v{};
        EXPECT_EQ(-4, XmlD_echoIntEnumerationType(s.pctxt, &v));
        EXPECT_EQ(4, v.intEnumerationType);
        EXPECT_EQ(4u, s.modules().size());
        EXPECT_EQ("echoIntEnumerationType.intEnumerationType",
                  std::string(s.newest()->elemName == nullptr ? "" : s.newest()->elemName));
    }
}

TEST(DecEnum, WrapperWithoutChildAndChildWithSchemaInstanceAttributes) {
    for (uint32_t n : readSizes()) {
        DecSession s(echoDoc("echoShortEnumerationType", ""), n, false);
        echoShortEnumerationType_ELEM v{};
        EXPECT_EQ(-209, XmlD_echoShortEnumerationType(s.pctxt, &v));
    }
    std::string child = elem("shortEnumerationType", "11",
                             "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                             "xsi:noNamespaceSchemaLocation='s.xsd' other='x'");
    for (uint32_t n : readSizes()) {
        DecSession s(echoDoc("echoShortEnumerationType", child), n, false);
        echoShortEnumerationType_ELEM v{};
        EXPECT_EQ(0, XmlD_echoShortEnumerationType(s.pctxt, &v));
        EXPECT_EQ(11, v.shortEnumerationType);
        // the echo element's declaration is kept; the child's (a simple type) dropped
        ASSERT_EQ(1u, v.nsAttrs.count);
        EXPECT_EQ(examplesNs(), ((RtXmlNamespace*)v.nsAttrs.head->data)->uri);
    }
}

} // namespace
