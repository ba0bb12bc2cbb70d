// Occurrence, nesting, id and attribute-group decoders: bounded and open
// repetitions of elements and of groups, nested optional groups, the
// fraction-digit decimal and the two typed attributes.
#include "decStructUtil.h"

namespace {

// Builds n numbered pairs of sibling elements, numbered from 1: element `first` holds the text
// first+k and element `second` holds second+k. For example, pairs("a","b",2) passes "a1", "b1",
// "a2" and "b2" to elem, in that order. When n is 0 the string is empty, which gives an empty
// group list.
std::string pairs(const char* first, const char* second, int n) {
    std::string out;
    // Counting from 1 rather than 0 keeps these texts equal to the ones expectedPairs produces for
    // the same n.
    for (int i = 1; i <= n; i++) {
        std::string k = std::to_string(i);
        out += elem(first, (first + k).c_str()) + elem(second, (second + k).c_str());
    }
    return out;
}

// The first and second member of each group item of a list.
template <typename G> Texts groupTexts(const RtxDList& list, RtXmlString G::*a, RtXmlString G::*b) {
    // Renders each group item of the list as "first/second" through text, in list order, so the
    // result can be compared with expectedPairs.
    Texts out;
    for (RtxDListNode* n = list.head; n != nullptr; n = n->next) {
        // The list must hold G items: each node's data is cast to G without a check, so a list of
        // another item type gives garbage.
        const G* g = (const G*)n->data;
        out.push_back(text(g->*a) + "/" + text(g->*b));
    }
    return out;
}

// Builds what groupTexts should return for pairs(first, second, n). For example, n = 2 gives
// {"articleColor1/articleContrast1", "articleColor2/articleContrast2"}, and n = 0 gives an empty
// list.
Texts expectedPairs(const char* first, const char* second, int n) {
    Texts out;
    for (int i = 1; i <= n; i++) {
        std::string k = std::to_string(i);
        out.push_back(first + k + "/" + second + k);
    }
    return out;
}

// Only one item decodes cleanly. No items fails and names the n field with the value 0. Two items
// fail with a different status.
TEST(DecStructOccurs, SequenceMinOccurs1HoldsExactlyOne) {
    checkCountCases(
        ECHO(SequenceMinOccurs1),
        {
            {0, -16, {"SequenceMinOccurs1.n", "0"}, 0},
            {1, 0, {}, 1},
            {2, -8, {}, 0},
        },
        [](int n) {
            // Builds n identical items for the outer element. With n = 0 the outer element is
            // empty.
            std::string items;
            for (int i = 0; i < n; i++)
                items += elem("sequenceMinOccurs1item", "x");
            return elem("sequenceMinOccurs1", items.c_str());
        },
        [](const echoSequenceMinOccurs1_ELEM& v) { return v.sequenceMinOccurs1.n; });
}

// Runs the same 0 to 3 pairs through three group decoders that differ only in how many occurrences
// they require.
TEST(DecStructOccurs, GroupListsCountTheirOccurrences) {
    for (int n : {0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        // This group requires at least two occurrences. The pairs that were read are still
        // compared below for every n, failing ones included.
        decodeEcho(ECHO(SequenceMinOccursFinite),
                   elem("articleColors", pairs("articleColor", "articleContrast", n).c_str()),
                   [&](DecSession& s, echoSequenceMinOccursFinite_ELEM& v, int stat) {
                       // The pairs decoded before the count check stay in the list, so even n = 1
                       // shows one entry here despite the failing status.
                       EXPECT_EQ(expectedPairs("articleColor", "articleContrast", n),
                                 groupTexts(v.articleColors._elemList,
                                            &ArticleColors_1::articleColor,
                                            &ArticleColors_1::articleContrast));
                       // Zero or one pair fails the minimum with -16. The parameters name the
                       // list's count field and give the count read, for example "1" for n = 1.
                       if (n < 2) {
                           EXPECT_EQ(-16, stat);
                           EXPECT_EQ((Texts{"ArticleColors._elemList.count", std::to_string(n)}),
                                     s.parms());
                       } else {
                           EXPECT_EQ(0, stat);
                           EXPECT_EQ(Statuses{}, s.statuses());
                       }
                   });
        // With no minimum and no maximum, every n decodes with no status, including n = 0.
        decodeEcho(
            ECHO(SequenceMinOccurs0MaxOccursUnbounded),
            elem("durationListSequence", pairs("durationVal", "durationPercentage", n).c_str()),
            [&](DecSession& s, echoSequenceMinOccurs0MaxOccursUnbounded_ELEM& v, int stat) {
                EXPECT_EQ(0, stat);
                EXPECT_EQ(Statuses{}, s.statuses());
                EXPECT_EQ(expectedPairs("durationVal", "durationPercentage", n),
                          groupTexts(v.durationListSequence._elemList,
                                     &DurationListSequence_1::durationVal,
                                     &DurationListSequence_1::durationPercentage));
            });
        // This group needs at least one occurrence. Only n = 0 fails, and it names the count field
        // with "0".
        decodeEcho(ECHO(SequenceMaxOccursUnbounded),
                   elem("bookPublications", pairs("pubDate", "pubISBN", n).c_str()),
                   [&](DecSession& s, echoSequenceMaxOccursUnbounded_ELEM& v, int stat) {
                       // The status is chosen by n, while the list comparison below runs in every
                       // case.
                       EXPECT_EQ(n < 1 ? -16 : 0, stat);
                       if (n < 1) {
                           EXPECT_EQ((Texts{"BookPublications._elemList.count", "0"}), s.parms());
                       }
                       EXPECT_EQ(expectedPairs("pubDate", "pubISBN", n),
                                 groupTexts(v.bookPublications._elemList,
                                            &BookPublications_1::pubDate,
                                            &BookPublications_1::pubISBN));
                   });
    }
}

// An occurrence that stops partway fails inside the group, whichever way it stops.
TEST(DecStructOccurs, IncompleteGroupOccurrencesFailInTheGroup) {
    const struct {
        const char* what;
        const char* content;
        int status;
        Texts parms;
    } cases[] = {
        {"second element missing",
         "<articleColor>a</articleColor><articleColor>b</articleColor>"
         "<articleContrast>c</articleContrast>",
         -41,
         {"articleColor"}},
        {"ends early", "<articleColor>a</articleColor>", -209, {}},
    };
    // When a second articleColor comes where articleContrast belongs, the error names articleColor
    // as the element. When the content ends after articleColor, it fails with -209 and no
    // parameters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        decodeEcho(ECHO(SequenceMinOccursFinite), elem("articleColors", c.content),
                   [&](DecSession& s, echoSequenceMinOccursFinite_ELEM&, int stat) {
                       expectOnlyError(s, stat, c.status, c.parms);
                   });
    }
}

// Winter keeps at most four occurrences; a fifth fails whatever it holds,
// as Summer's fifth "mnth" does, instead of being dropped.
TEST(DecStructOccurs, WinterHoldsOneToFour) {
    // Four complete pairs reach the maximum and serve as the base for the overflow cases.
    const std::string four = pairs("mnth", "weather", 4);
    // Here items is the list count after decoding. Every case past four fails with -8 and leaves
    // exactly the four full pairs, whether the extra item is complete, partial or repeated.
    const struct {
        const char* what;
        std::string content;
        int status;
        Texts parms;
        uint32_t items;
    } cases[] = {
        {"none", "", -16, {"Winter._elemList.count", "0"}, 0},
        {"one", pairs("mnth", "weather", 1), 0, {}, 1},
        {"four", four, 0, {}, 4},
        {"five", pairs("mnth", "weather", 5), -8, {}, 4},
        {"fifth holds only mnth", four + "<mnth>m5</mnth>", -8, {}, 4},
        {"two more mnth", four + "<mnth>m5</mnth><mnth>m6</mnth>", -8, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        decodeEcho(ECHO(SequenceMaxOccursFinite), elem("winter", c.content.c_str()),
                   [&](DecSession& s, echoSequenceMaxOccursFinite_ELEM& v, int stat) {
                       // On success only the status and the count are checked. The status list and
                       // parameters are compared only when decoding failed.
                       EXPECT_EQ(c.status, stat);
                       EXPECT_EQ(c.items, v.winter._elemList.count);
                       if (stat != 0) {
                           EXPECT_EQ(Statuses{c.status}, s.statuses());
                           EXPECT_EQ(c.parms, s.parms());
                       }
                   });
    }
}

// Decodes lists of 0, 1 and 3 int16_t values, one optional and one needing an item. The extra case
// at the end shows that a value out of range stops the list.
TEST(DecStructOccurs, ListsOfShortValues) {
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        std::string durations;
        std::string ages;
        std::vector<int> want;
        for (int i = 1; i <= n; i++) {
            // Durations are written as " -i ", with blanks around them. Each is negated back when
            // read, so n = 3 writes -1, -2, -3 and expects {1, 2, 3}. This also checks that blanks
            // around an integer are accepted.
            durations += elem("durationValue", (" " + std::to_string(-i) + " ").c_str());
            // Ages are written as 30+i, so n = 3 gives 31, 32, 33, which come back as 1, 2, 3 once
            // 30 is subtracted.
            ages += elem("ageValue", std::to_string(30 + i).c_str());
            want.push_back(i);
        }
        decodeEcho(ECHO(ElementMinOccurs0MaxOccursUnbounded),
                   elem("durationList", durations.c_str()),
                   [&](DecSession&, echoElementMinOccurs0MaxOccursUnbounded_ELEM& v, int stat) {
                       EXPECT_EQ(0, stat);
                       std::vector<int> got;
                       // Each list node's data points to an int16_t holding one decoded value.
                       for (RtxDListNode* p = v.durationList._elemList.head; p; p = p->next)
                           got.push_back(-*(int16_t*)p->data);
                       EXPECT_EQ(want, got);
                   });
        decodeEcho(ECHO(ElementMinOccurs1MaxOccursUnbounded), elem("ageList", ages.c_str()),
                   [&](DecSession& s, echoElementMinOccurs1MaxOccursUnbounded_ELEM& v, int stat) {
                       // The age list needs at least one item, so only n = 0 fails, naming the
                       // count field and 0.
                       EXPECT_EQ(n < 1 ? -16 : 0, stat);
                       if (n < 1) {
                           EXPECT_EQ((Texts{"AgeList._elemList.count", "0"}), s.parms());
                       }
                       std::vector<int> got;
                       for (RtxDListNode* p = v.ageList._elemList.head; p; p = p->next)
                           got.push_back(*(int16_t*)p->data - 30);
                       EXPECT_EQ(want, got);
                   });
    }
    // 40000 is above int16_t's maximum of 32767, so the second item fails with -23 and only the
    // first stays in the list.
    decodeEcho(ECHO(ElementMinOccurs1MaxOccursUnbounded),
               elem("ageList", "<ageValue>1</ageValue><ageValue>40000</ageValue>"),
               [&](DecSession&, echoElementMinOccurs1MaxOccursUnbounded_ELEM& v, int stat) {
                   EXPECT_EQ(-23, stat);
                   EXPECT_EQ(1u, v.ageList._elemList.count); // the failed item is not appended
               });
}

// --------------------------------------------------------------- nesting

TEST(DecStructOccurs, SequenceSequenceElementWithOneTwoAndThreeNames) {
    // outer and inner are the presence flags of the two nested optional groups. middle and last
    // are the expected texts, where "<null>" is how text renders a string that was never set.
    const struct {
        const char* content;
        unsigned outer, inner;
        const char* middle;
        const char* last;
    } cases[] = {
        {"<firstName>A</firstName>", 0, 0, "<null>", "<null>"},
        {"<firstName>A</firstName><middleName>B</middleName>", 1, 0, "B", "<null>"},
        {"<firstName>A</firstName><middleName>B</middleName><lastName>C</lastName>", 1, 1, "B",
         "C"},
        // an attribute on a text element of a group is not its text
        {"<firstName>A</firstName><middleName m=\"x\">B</middleName><lastName a=\"X\">C</lastName>",
         1, 1, "B", "C"},
    };
    // Each deeper name turns on one more level: middleName sets the outer flag, and lastName also
    // sets the inner one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        decodeEcho(ECHO(SequenceSequenceElement), elem("sequenceSequenceElement", c.content),
                   [&](DecSession& s, echoSequenceSequenceElement_ELEM& v, int stat) {
                       // Stops this case before reading fields that a failed decode may have left
                       // unset.
                       ASSERT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       const SequenceSequenceElement& e = v.sequenceSequenceElement;
                       EXPECT_EQ("A", text(e.firstName));
                       EXPECT_EQ(c.outer, e.presence.hasSeq2);
                       EXPECT_EQ(c.inner, e._seq2.presence.hasSeq2);
                       EXPECT_EQ(c.middle, text(e._seq2.middleName));
                       EXPECT_EQ(c.last, text(e._seq2._seq2.lastName));
                   });
    }
    // Without the required firstName, middleName is the first element seen, and it is reported as
    // the offending name.
    decodeEcho(ECHO(SequenceSequenceElement),
               elem("sequenceSequenceElement", "<middleName>B</middleName>"),
               [&](DecSession& s, echoSequenceSequenceElement_ELEM&, int stat) {
                   EXPECT_EQ(-41, stat);
                   EXPECT_EQ(Texts{"middleName"}, s.parms());
               });
}

// The group's three names must either all be absent or all be present.
TEST(DecStructOccurs, OptionalGroupIsAllOrNothing) {
    // Empty content leaves the optional group's presence flag at 0 with no error.
    decodeEcho(ECHO(SequenceMinOccurs0), elem("sequenceMinOccurs0", ""),
               [&](DecSession&, echoSequenceMinOccurs0_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(0u, v.sequenceMinOccurs0.presence.hasSequenceMinOccurs0_1);
               });
    // All three names set the flag. A namespace declaration on lastName does not change its text.
    decodeEcho(ECHO(SequenceMinOccurs0),
               elem("sequenceMinOccurs0", "<firstName>A</firstName><middleName>B</middleName>"
                                          "<lastName xmlns:q=\"urn:q\">C</lastName>"),
               [&](DecSession&, echoSequenceMinOccurs0_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   const SequenceMinOccurs0& m = v.sequenceMinOccurs0;
                   EXPECT_EQ(1u, m.presence.hasSequenceMinOccurs0_1);
                   EXPECT_EQ("A", text(m.sequenceMinOccurs0_1.firstName));
                   EXPECT_EQ("B", text(m.sequenceMinOccurs0_1.middleName));
                   EXPECT_EQ("C", text(m.sequenceMinOccurs0_1.lastName));
               });
    // firstName alone starts the group but cannot complete it: the decode fails with -209, and the
    // presence flag stays 0.
    decodeEcho(ECHO(SequenceMinOccurs0), elem("sequenceMinOccurs0", "<firstName>A</firstName>"),
               [&](DecSession& s, echoSequenceMinOccurs0_ELEM& v, int stat) {
                   EXPECT_EQ(-209, stat);
                   EXPECT_EQ(Statuses{-209}, s.statuses());
                   EXPECT_EQ(0u, v.sequenceMinOccurs0.presence.hasSequenceMinOccurs0_1);
               });
}

// A group's decoder collects the declarations made on its first element.
TEST(DecStructOccurs, GroupTakesTheDeclarationsOfItsFirstElement) {
    // The w declaration sits on mnth, the group's first element, and is expected in the group
    // item's own nsAttrs.
    decodeEcho(ECHO(SequenceMaxOccursFinite),
               elem("winter", "<mnth xmlns:w=\"urn:w\">m1</mnth><weather>cold</weather>"),
               [&](DecSession&, echoSequenceMaxOccursFinite_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   ASSERT_EQ(1u, v.winter._elemList.count);
                   // The winter list holds Winter_1 items, one per mnth/weather pair.
                   const Winter_1* w = (const Winter_1*)v.winter._elemList.head->data;
                   EXPECT_EQ(Texts{"w=urn:w"}, declarations(w->nsAttrs));
                   EXPECT_EQ("m1", text(w->mnth));
                   EXPECT_EQ("cold", text(w->weather));
               });
}

// ---------------------------------------------------- decimal, id, group

TEST(DecStructOccurs, DecimalWithTwoFractionDigits) {
    // At most two significant fraction digits are allowed. "1.250" has a trailing zero and is
    // accepted as 1.25, while "1.255" and "12.345" fail with -12. Blanks around the value are
    // accepted. An exponent form fails with -24, and empty text fails with -21.
    const struct {
        const char* content;
        int status;
        double value;
    } cases[] = {
        {"1.250", 0, 1.25}, {" 12.340 ", 0, 12.34}, {"-0.5", 0, -0.5}, {"1.255", -12, 0},
        {"12.345", -12, 0}, {"1e2", -24, 0},        {"", -21, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        decodeEcho(ECHO(DecimalSimpleTypeFractionDigits),
                   elem("decimalSimpleTypeFractionDigits", c.content),
                   [&](DecSession&, echoDecimalSimpleTypeFractionDigits_ELEM& v, int stat) {
                       EXPECT_EQ(c.status, stat);
                       // The value is compared only on success, because a failed decode leaves it
                       // unspecified for this test.
                       if (stat == 0) {
                           EXPECT_DOUBLE_EQ(c.value, v.decimalSimpleTypeFractionDigits);
                       }
                   });
    }
}

// The string attribute keeps its blanks as written, and so does the text child. The id attribute
// of the group type is collapsed, so " a  b " becomes "a b".
TEST(DecStructOccurs, IdKeepsItsTextAndTheGroupIdIsCollapsed) {
    decodeEcho(ECHO(IdExample), elem("idExample", "<text> t </text>", "string=\" a  b \""),
               [&](DecSession&, echoIdExample_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(1u, v.idExample.presence.hasString);
                   EXPECT_EQ(" a  b ", text(v.idExample.string));
                   EXPECT_EQ(1u, v.idExample.presence.hasText);
                   EXPECT_EQ(" t ", text(v.idExample.text));
               });
    // With empty content, an attribute the type does not declare fails with -33. The error names
    // the type and then the attribute.
    decodeEcho(ECHO(IdExample), elem("idExample", nullptr, "other=\"1\""),
               [&](DecSession& s, echoIdExample_ELEM&, int stat) {
                   EXPECT_EQ(-33, stat);
                   EXPECT_EQ((Texts{"IdExample", "other"}), s.parms());
               });
    decodeEcho(ECHO(AttributeGroupExample),
               elem("attributeGroupExample", "<contract>c</contract>", "id=\" a  b \""),
               [&](DecSession&, echoAttributeGroupExample_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(1u, v.attributeGroupExample.presence.hasId);
                   EXPECT_EQ("a b", text(v.attributeGroupExample.id));
                   EXPECT_EQ("c", text(v.attributeGroupExample.contract));
               });
    // An id with no contract child still fails with -209, because the child element is required.
    decodeEcho(
        ECHO(AttributeGroupExample), elem("attributeGroupExample", "", "id=\"x\""),
        [&](DecSession&, echoAttributeGroupExample_ELEM&, int stat) { EXPECT_EQ(-209, stat); });
}

// Child elements of a local or referenced complex type decode into nested structs.
TEST(DecStructOccurs, NamedChildTypes) {
    decodeEcho(ECHO(LocalElementComplexType),
               elem("localElementComplexType",
                    "<name><firstName>A</firstName><lastName>B</lastName></name>"),
               [&](DecSession&, echoLocalElementComplexType_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ("A", text(v.localElementComplexType.name.firstName));
                   EXPECT_EQ("B", text(v.localElementComplexType.name.lastName));
               });
    decodeEcho(ECHO(ElementTypeReference),
               elem("elementTypeReference", "<text><referenced>r</referenced></text>"),
               [&](DecSession&, echoElementTypeReference_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ("r", text(v.elementTypeReference.text.referenced));
               });
    // Blanks around an integer child are accepted, so " 42 " reads as 42.
    decodeEcho(ECHO(SequenceMaxOccurs1), elem("myAgeDetails", "<myAge> 42 </myAge>"),
               [&](DecSession&, echoSequenceMaxOccurs1_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(42, v.myAgeDetails.myAge);
               });
}

} // namespace
