// The type-decoder frame on record types: the typed attribute step with
// optional, required and fixed attributes, the sequence loop's optional
// and required positions, and where errors are reported (module, element
// path), each case in one piece and one byte per read.
#include "decTestUtil.h"

#include "../genSourceLines.h"

#include <algorithm>

namespace {

// Whether the element has no attributes or only id, a missing seasonal is reported as -36 with the
// attribute name as the only parm.
TEST(DecFrame, RequiredAttributeIsReportedMissingEvenWithoutAttributes) {
    for (const char* attrs : {"", "id='d1'"}) {
        SCOPED_TRACE(attrs);
        decodeEach<echoAttributeRequired_ELEM>(
            echoDoc("echoAttributeRequired", elem("discount", "<percentage>5</percentage>", attrs)),
            XmlD_echoAttributeRequired, [](int stat, echoAttributeRequired_ELEM&, DecSession& s) {
                EXPECT_EQ(-36, stat);
                EXPECT_EQ((std::vector<std::string>{"seasonal"}), s.parms());
            });
    }
    // Blanks around the boolean attribute and around the percentage are accepted: " true " stores
    // 1 and " 5 " stores 5.
    decodeEach<echoAttributeRequired_ELEM>(
        echoDoc("echoAttributeRequired",
                elem("discount", "<percentage> 5 </percentage>", "seasonal=' true ' id='d1'")),
        XmlD_echoAttributeRequired, [](int stat, echoAttributeRequired_ELEM& v, DecSession&) {
            ASSERT_EQ(0, stat);
            EXPECT_EQ(1, v.discount.seasonal);
            EXPECT_TRUE(v.discount.presence.hasId);
            EXPECT_EQ(5, v.discount.percentage);
        });
    // A boolean value that cannot be read gives -45, with the type and attribute names as parms.
    decodeEach<echoAttributeRequired_ELEM>(
        echoDoc("echoAttributeRequired",
                elem("discount", "<percentage>5</percentage>", "seasonal='yes'")),
        XmlD_echoAttributeRequired, [](int stat, echoAttributeRequired_ELEM&, DecSession& s) {
            EXPECT_EQ(-45, stat);
            EXPECT_EQ((std::vector<std::string>{"Discount", "seasonal"}), s.parms());
            std::vector<int> st = s.statuses();
            // The size check keeps the index below in range. The entry just before the newest must
            // be -14, so the attribute's own failure stays beneath the -45.
            ASSERT_GE(st.size(), 2u);
            EXPECT_EQ(-14, st[st.size() - 2]);
        });
}

TEST(DecFrame, FixedAttributeMustHoldItsText) {
    struct Case {
        const char* attrs;
        int stat;
        bool flag;
        std::vector<std::string> parms;
    };
    // Only the exact text GBP is accepted. A lower-case value or a leading blank is refused with
    // -16, so the fixed value is compared without case folding or blank removal.
    const Case cases[] = {
        {"currency='GBP'", 0, true, {}},
        {"", 0, false, {}},
        {"currency='gbp'", -16, false, {"Survey.currency", "gbp"}},
        {"currency=' GBP'", -16, false, {"Survey.currency", " GBP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        decodeEach<echoAttributeFixed_ELEM>(
            echoDoc("echoAttributeFixed", elem("survey", "<fee>1</fee>", c.attrs)),
            XmlD_echoAttributeFixed, [&](int stat, echoAttributeFixed_ELEM& v, DecSession& s) {
                EXPECT_EQ(c.stat, stat);
                // The presence flag is expected true only when the attribute is present and
                // accepted; a refused value leaves it false.
                EXPECT_EQ(c.flag, (bool)v.survey.presence.hasCurrency);
                if (c.stat == 0) {
                    // absent: the text Init_Survey gave it
                    EXPECT_EQ("GBP", text(v.survey.currency));
                } else {
                    EXPECT_EQ(c.parms, s.parms());
                }
            });
    }
}

TEST(DecFrame, AttributesOfOtherNamespacesArePassedOverOrRefused) {
    // Declares the xsi prefix so that the xsi:type attribute below is namespace-well-formed.
    const std::string xsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' ";
    // xsi:type and xml:space are passed over without error, id keeps its blanks as " i ", and
    // nsAttrs ends with exactly one entry.
    decodeEach<echoComplexTypeSequence_ELEM>(
        echoDoc("echoComplexTypeSequence",
                elem("complexTypeSequence", "<name>n</name><shade>s</shade><length>3</length>",
                     xsi + "xsi:type='t' xml:space='preserve' inStock='4' id=' i '")),
        XmlD_echoComplexTypeSequence, [](int stat, echoComplexTypeSequence_ELEM& v, DecSession&) {
            ASSERT_EQ(0, stat);
            EXPECT_EQ(4, v.complexTypeSequence.inStock);
            EXPECT_EQ(" i ", text(v.complexTypeSequence.id));
            EXPECT_TRUE(v.complexTypeSequence.presence.hasId);
            EXPECT_TRUE(v.complexTypeSequence.presence.hasInStock);
            EXPECT_EQ(3, v.complexTypeSequence.length);
            EXPECT_EQ(1u, v.complexTypeSequence.nsAttrs.count);
        });
    // An unprefixed attribute that the type does not declare is refused with -33, naming the type
    // and the attribute.
    decodeEach<echoComplexTypeSequence_ELEM>(
        echoDoc("echoComplexTypeSequence",
                elem("complexTypeSequence", "<name>n</name><shade>s</shade><length>3</length>",
                     "colour='red'")),
        XmlD_echoComplexTypeSequence, [](int stat, echoComplexTypeSequence_ELEM&, DecSession& s) {
            EXPECT_EQ(-33, stat);
            EXPECT_EQ((std::vector<std::string>{"ComplexTypeSequence", "colour"}), s.parms());
        });
    // the same attribute on an element with the plain step is passed over
    decodeEach<echoElementMaxOccurs1_ELEM>(
        echoDoc("echoElementMaxOccurs1",
                elem("elementMaxOccurs1", "<value>v</value>", "colour='red'")),
        XmlD_echoElementMaxOccurs1, [](int stat, echoElementMaxOccurs1_ELEM& v, DecSession&) {
            EXPECT_EQ(0, stat);
            EXPECT_EQ("v", text(v.elementMaxOccurs1.value));
        });
}

TEST(DecFrame, OptionalPositionsAreSteppedOver) {
    // With middleName absent, the presence flag stays false and the member stays null.
    decodeEach<echoElementMinOccurs0_ELEM>(
        echoDoc("echoElementMinOccurs0",
                elem("elementMinOccurs0", "<firstName>a</firstName><lastName>c</lastName>")),
        XmlD_echoElementMinOccurs0, [](int stat, echoElementMinOccurs0_ELEM& v, DecSession&) {
            ASSERT_EQ(0, stat);
            EXPECT_FALSE(v.elementMinOccurs0.presence.hasMiddleName);
            EXPECT_EQ("<null>", text(v.elementMinOccurs0.middleName));
            EXPECT_EQ("c", text(v.elementMinOccurs0.lastName));
        });
    // An empty middleName element sets the flag and stores an empty string, so absent and empty
    // remain distinguishable.
    decodeEach<echoElementMinOccurs0_ELEM>(
        echoDoc("echoElementMinOccurs0",
                elem("elementMinOccurs0", "<firstName>a</firstName><middleName/>"
                                          "<lastName>c</lastName>")),
        XmlD_echoElementMinOccurs0, [](int stat, echoElementMinOccurs0_ELEM& v, DecSession&) {
            ASSERT_EQ(0, stat);
            EXPECT_TRUE(v.elementMinOccurs0.presence.hasMiddleName);
            EXPECT_EQ("", text(v.elementMinOccurs0.middleName));
        });
}

TEST(DecFrame, MissingAndUnexpectedElementsAtRequiredPositions) {
    struct Case {
        const char* content;
        int stat;
        std::vector<std::string> parms;
        const char* path; // element path of the newest error
    };
    // A missing length gives -209. Colour in shade's place gives -41 naming colour. A length that
    // cannot be read gives -24, reported at the path ending in .length.
    const Case cases[] = {
        {"<name>n</name><shade>s</shade>", -209, {}, "echoComplexTypeSequence.complexTypeSequence"},
        {"<name>n</name><colour>s</colour>",
         -41,
         {"colour"},
         "echoComplexTypeSequence.complexTypeSequence"},
        {"<name>n</name><shade>s</shade><length>x</length>",
         -24,
         {},
         "echoComplexTypeSequence.complexTypeSequence.length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        decodeEach<echoComplexTypeSequence_ELEM>(
            echoDoc("echoComplexTypeSequence", elem("complexTypeSequence", c.content)),
            XmlD_echoComplexTypeSequence,
            [&](int stat, echoComplexTypeSequence_ELEM&, DecSession& s) {
                EXPECT_EQ(c.stat, stat);
                EXPECT_EQ(c.stat, s.newestStatus());
                // Cases that list no parms skip this comparison rather than expect an empty list.
                if (!c.parms.empty()) {
                    EXPECT_EQ(c.parms, s.parms());
                }
                // Stops the case before elemName is read through a null entry.
                ASSERT_NE(nullptr, s.newest());
                EXPECT_STREQ(c.path, s.newest()->elemName);
                // type decoder, wrapper and element decoder each add their entry
                std::vector<std::string> modules = s.modules();
                EXPECT_GE(std::count(modules.begin(), modules.end(), "examplesWSDLDec"), 3);
            });
    }
}

} // namespace

namespace {

// The generated decoder line that an error entry's line names.
std::string listedLine(int line) {
    // Static, so the generated sources are read only once however many lines are looked up.
    static const std::vector<RtGenSource> files =
        rtGenSources(RT_GEN_DIR, {"examplesWSDLDec", "examplesWSDLDecMsg"});
    return rtGenListedLine(files, line);
}

// Error entries name the generated call site: the innermost entry of a
// value constraint is the line of its LOG_RTERRNEW, the next ones the
// LOG_RTERR of the wrapper's child step and of the element decoder.
TEST(DecFrame, ErrorEntriesCarryTheLinesOfTheirCallSites) {
    // Content 0 is refused by the positive-integer element decoder with -16, which produces the
    // entry chain examined below.
    DecSession s(echoDoc("echoPositiveIntegerElement", elem("positiveIntegerElement", "0")), 0,
                 false);
    echoPositiveIntegerElement_ELEM v{};
    ASSERT_EQ(-16, XmlD_echoPositiveIntegerElement(s.pctxt, &v));
    RtxErrInfo* e = s.newest();
    // Exactly two entries are expected, innermost first, matching the two wanted lines in order.
    ASSERT_EQ(2, e->stackCount);
    const char* wants[] = {"return LOG_RTERRNEW(pctxt, RTERR_CONSVIO);",
                           "return LOG_RTERR(pctxt, stat);"};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ("examplesWSDLDec", e->stack[i].module);
        // Only a substring is searched, so indentation around the listed line does not affect the
        // match.
        EXPECT_NE(std::string::npos, listedLine(e->stack[i].line).find(wants[i]))
            << "listed line: " << listedLine(e->stack[i].line);
    }
}

} // namespace
