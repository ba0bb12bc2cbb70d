// Structure decoders: the all group, choices, the nested choice group,
// bounded repetitions, lists, the union, empty and mixed content. Every
// case is decoded from an echo element, in one piece and one byte per read.
#include "decStructUtil.h"

namespace {

// ---------------------------------------------------------------- all group

std::string allGroup(const std::string& children, const std::string& attrs = "") {
    return elem("complexTypeAll", children.c_str(), attrs);
}

// Each case feeds the three children in a different order and expects elemOrder to list, per
// arrival position, the child's index, with name as 0, shade as 1 and length as 2: length, name,
// shade gives {2, 0, 1}.
TEST(DecStructAll, EveryArrivalOrderIsRecorded) {
    const struct {
        const char* children;
        std::vector<int> order;
    } cases[] = {
        {"<name>n</name><shade>s</shade><length>3</length>", {0, 1, 2}},
        {"<length>3</length><name>n</name><shade>s</shade>", {2, 0, 1}},
        {"<shade>s</shade><length>3</length><name>n</name>", {1, 2, 0}},
    };
    // decodeEcho runs each case once per read size, so the trace names the children to tell
    // failing cases apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.children);
        decodeEcho(ECHO(ComplexTypeAll), allGroup(c.children, "id=\"i7\""),
                   [&](DecSession& s, echoComplexTypeAll_ELEM& v, int stat) {
                       // An ASSERT inside the lambda only leaves the lambda, so the remaining
                       // checks for that read size are skipped once the status is nonzero.
                       ASSERT_EQ(0, stat);
                       // An empty status list means nothing was recorded, not just that the return
                       // value was zero.
                       EXPECT_EQ(Statuses{}, s.statuses());
                       const ComplexTypeAll& a = v.complexTypeAll;
                       EXPECT_EQ(c.order, (std::vector<int>{a.elemOrder[0], a.elemOrder[1],
                                                            a.elemOrder[2]}));
                       EXPECT_EQ("n", text(a.name));
                       EXPECT_EQ("s", text(a.shade));
                       EXPECT_EQ(3, a.length);
                       // The id attribute sits on the complexTypeAll tag through allGroup's attrs
                       // argument, so it sets hasId; inStock is never given, and decodeEcho zeroes
                       // the record before Init, so hasInStock stays 0.
                       EXPECT_EQ(1u, a.presence.hasId);
                       EXPECT_EQ("i7", text(a.id));
                       EXPECT_EQ(0u, a.presence.hasInStock);
                   });
    }
}

// A name repeated before the group is complete gives -5 with no parameters, while the same name
// after all three children gives -41 naming it, just as an unknown child does at the start, middle
// or end.
TEST(DecStructAll, DuplicateMissingUnknownAndExtraChildrenFail) {
    const struct {
        const char* what;
        const char* children;
        int status;
        Texts parms;
    } cases[] = {
        {"duplicate", "<name>n</name><name>m</name><shade>s</shade><length>3</length>", -5, {}},
        {"missing", "<name>n</name><length>3</length>", -209, {}},
        // a child of no row is not passed over: the decode fails, naming it
        {"unknown",
         "<name>n</name><colour>red</colour><shade>s</shade><length>3</length>",
         -41,
         {"colour"}},
        {"unknown first",
         "<colour/><name>n</name><shade>s</shade><length>3</length>",
         -41,
         {"colour"}},
        {"unknown last",
         "<name>n</name><shade>s</shade><length>3</length><colour/>",
         -41,
         {"colour"}},
        {"fourth", "<name>n</name><shade>s</shade><length>3</length><name>x</name>", -41, {"name"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        decodeEcho(ECHO(ComplexTypeAll), allGroup(c.children),
                   [&](DecSession& s, echoComplexTypeAll_ELEM&, int stat) {
                       // Checks the returned status, that it is the only recorded status, and its
                       // text parameters.
                       expectOnlyError(s, stat, c.status, c.parms);
                   });
    }
}

// ------------------------------------------------------------------ choices

TEST(DecStructChoice, FruitAlternatives) {
    // t is the 1-based position of the alternative met: apple 1, orange 2, banana 3; u holds the
    // value only in the member that t selects.
    const struct {
        const char* content;
        int t;
    } cases[] = {
        {"<apple>5</apple>", 1},
        {"<orange>navel</orange>", 2},
        {"<banana> 7 </banana>", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        decodeEcho(ECHO(ComplexTypeChoice), elem("fruit", c.content),
                   [&](DecSession& s, echoComplexTypeChoice_ELEM& v, int stat) {
                       ASSERT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       // Only the member chosen by t is compared; " 7 " reaching 7 shows that
                       // surrounding white space is dropped before the integer is read.
                       EXPECT_EQ(c.t, v.fruit.t);
                       if (c.t == 1) {
                           EXPECT_EQ(5, v.fruit.u.apple);
                       } else if (c.t == 2) {
                           EXPECT_EQ("navel", text(v.fruit.u.orange));
                       } else {
                           EXPECT_EQ(7, v.fruit.u.banana);
                       }
                   });
    }
}

// Empty and white-space-only content both give -9 with no parameters; an unknown child gives -41
// naming it; a second alternative after the first gives -41 with no parameters.
TEST(DecStructChoice, NoAlternativeOrAnUnknownChildFails) {
    const struct {
        const char* what;
        const char* content;
        int status;
        Texts parms;
    } cases[] = {
        {"empty", "", -9, {}},
        {"white space only", "\n  ", -9, {}},
        {"unknown before", "<kiwi>1</kiwi><apple>5</apple>", -41, {"kiwi"}},
        {"unknown alone", "<kiwi/>", -41, {"kiwi"}},
        {"second alternative", "<apple>5</apple><banana/>", -41, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        decodeEcho(ECHO(ComplexTypeChoice), elem("fruit", c.content),
                   [&](DecSession& s, echoComplexTypeChoice_ELEM& v, int stat) {
                       EXPECT_EQ(c.status, stat);
                       // The full check is skipped only for the second-alternative case (-41 with
                       // no parameters), where only the returned status is compared; in the others
                       // t stays 0, so no alternative is left chosen.
                       if (c.status != -41 || !c.parms.empty()) {
                           EXPECT_EQ(Statuses{c.status}, s.statuses());
                           EXPECT_EQ(c.parms, s.parms());
                           EXPECT_EQ(0, v.fruit.t);
                       }
                   });
    }
}

// Content for the two alternatives of the mortgage's choice, each placed after an amount element
// in the tests below.
const char kRepayment[] = "<repayment><years>20</years><months>6</months>"
                          "<rate>4.5</rate></repayment>";
const char kInterestOnly[] = "<interestonly><years>10</years><rate>3.0</rate></interestonly>";

TEST(DecStructChoice, MortgageAmountAndAlternative) {
    decodeEcho(ECHO(ComplexTypeSequenceChoice),
               elem("mortgage", (std::string("<amount>1<b>000</b></amount>") + kRepayment).c_str()),
               [&](DecSession& s, echoComplexTypeSequenceChoice_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(Statuses{}, s.statuses());
                   const Mortgage& m = v.mortgage;
                   // the default declaration in force is made on the copied child
                   EXPECT_EQ("1<b xmlns=\"" + examplesNs() + "\">000</b>", text(m.amount));
                   // The copied amount holds markup, yet its cdata flag is left false.
                   EXPECT_FALSE(m.amount.cdata);
                   // _choice2.t follows the same 1-based numbering: 1 is repayment, 2 is
                   // interestonly.
                   ASSERT_EQ(1, m._choice2.t);
                   EXPECT_EQ(20, m._choice2.u.repayment.years);
                   EXPECT_EQ(6, m._choice2.u.repayment.months);
                   // rate is compared as text, so "4.5" and "3.0" keep their written form,
                   // trailing zero included.
                   EXPECT_EQ("4.5", text(m._choice2.u.repayment.rate));
               });
    decodeEcho(ECHO(ComplexTypeSequenceChoice),
               elem("mortgage", (std::string("<amount>100</amount>") + kInterestOnly).c_str()),
               [&](DecSession&, echoComplexTypeSequenceChoice_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   ASSERT_EQ(2, v.mortgage._choice2.t);
                   EXPECT_EQ(10, v.mortgage._choice2.u.interestonly.years);
                   EXPECT_EQ("3.0", text(v.mortgage._choice2.u.interestonly.rate));
               });
    // the declarations on the alternative's tag reach the group and the
    // alternative alike
    decodeEcho(ECHO(ComplexTypeSequenceChoice),
               elem("mortgage", "<amount>1</amount><interestonly xmlns:i=\"urn:i\" i:a=\"1\">"
                                "<years>1</years><rate>2</rate></interestonly>"),
               [&](DecSession&, echoComplexTypeSequenceChoice_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   // declarations formats each entry as "prefix=uri"; the choice group and the
                   // chosen alternative each hold the one declaration, and the i:a attribute is
                   // not listed.
                   EXPECT_EQ(Texts{"i=urn:i"}, declarations(v.mortgage._choice2.nsAttrs));
                   EXPECT_EQ(Texts{"i=urn:i"},
                             declarations(v.mortgage._choice2.u.interestonly.nsAttrs));
               });
}

// amount without an alternative gives -209 with no parameters; an alternative without amount, or
// an alternative of no known name, gives -41 naming the child.
TEST(DecStructChoice, MortgageWithoutAlternativeOrAmountFails) {
    const struct {
        const char* what;
        std::string content;
        int status;
        Texts parms;
    } cases[] = {
        {"amount alone", "<amount>100</amount>", -209, {}},
        {"alternative alone", kInterestOnly, -41, {"interestonly"}},
        {"unknown alternative", "<amount>1</amount><lease/>", -41, {"lease"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        decodeEcho(ECHO(ComplexTypeSequenceChoice), elem("mortgage", c.content.c_str()),
                   [&](DecSession& s, echoComplexTypeSequenceChoice_ELEM&, int stat) {
                       expectOnlyError(s, stat, c.status, c.parms);
                   });
    }
}

// The raw copy of "amount" stays well-formed on its own: CDATA keeps its
// markers, references stay as written, and a prefix declared on an
// enclosing element is declared on the copied child's top tag.
TEST(DecStructChoice, MortgageAmountIsWellFormedRawXml) {
    // The amount mixes a CDATA section holding markup characters, an entity and a character
    // reference, a prefixed child carrying its own declaration, and x:cur, whose prefix is
    // declared only on the echo element through decodeEcho's attrs argument.
    const std::string amount = "<amount>a<![CDATA[<b> & ]]>&amp;&#65;"
                               "<p:q xmlns:p=\"urn:p\"><p:r/></p:q><x:cur>GBP</x:cur></amount>";
    decodeEcho(
        ECHO(ComplexTypeSequenceChoice), elem("mortgage", (amount + kInterestOnly).c_str()),
        [&](DecSession&, echoComplexTypeSequenceChoice_ELEM& v, int stat) {
            ASSERT_EQ(0, stat);
            std::string raw = text(v.mortgage.amount);
            EXPECT_NE(std::string::npos, raw.find("<![CDATA[<b> & ]]>")) << raw;
            EXPECT_NE(std::string::npos, raw.find("&amp;&#65;")) << raw;
            // x is declared only on the echo tag, so finding its declaration here shows it was
            // added to the copy.
            EXPECT_NE(std::string::npos, raw.find("xmlns:x=\"urn:x\"")) << raw;
            // The copy has text and several top-level tags, so it is wrapped in one root to be
            // parsed by libxml2 as a whole document.
            EXPECT_TRUE(wellFormed("<r>" + raw + "</r>")) << raw;
        },
        "xmlns:x=\"urn:x\"");
}

// The anyType and anySimpleType values are raw copies too, with the same
// guarantees.
TEST(DecStructRaw, AnyTypeValuesAreWellFormedRawXml) {
    // Same mix as the amount test, plus an escaped character inside an attribute value of the
    // prefixed child.
    const std::string raw = "t<![CDATA[<b> & ]]>&amp;&#65;<x:cur a=\"&lt;\">GBP</x:cur>";
    const std::string x = "xmlns:x=\"urn:x\"";
    decodeEcho(
        ECHO(AnyTypeElement), elem("anyTypeElement", raw.c_str()),
        [&](DecSession&, echoAnyTypeElement_ELEM& v, int stat) {
            ASSERT_EQ(0, stat);
            std::string got = text(v.anyTypeElement);
            EXPECT_NE(std::string::npos, got.find("<![CDATA[<b> & ]]>&amp;&#65;")) << got;
            EXPECT_NE(std::string::npos, got.find(x)) << got;
            // As with amount, the raw copy is not flagged as CDATA.
            EXPECT_FALSE(v.anyTypeElement.cdata);
            EXPECT_TRUE(wellFormed("<r>" + got + "</r>")) << got;
        },
        x);
    decodeEcho(ECHO(AnySimpleTypeElement), elem("anySimpleTypeElement", "a<![CDATA[<]]>&lt;"),
               [&](DecSession&, echoAnySimpleTypeElement_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   std::string got = text(v.anySimpleTypeElement);
                   // With no prefixed child, the anySimpleType copy equals its input exactly: the
                   // CDATA section and the reference are kept as written.
                   EXPECT_EQ("a<![CDATA[<]]>&lt;", got);
                   EXPECT_TRUE(wellFormed("<r>" + got + "</r>")) << got;
               });
}

// --------------------------------------------------------------- repetitions

std::string repeat(const char* name, int n) {
    // Builds n sibling elements named name holding v1 to vn; n of 0 gives an empty string.
    std::string out;
    for (int i = 1; i <= n; i++)
        out += elem(name, ("v" + std::to_string(i)).c_str());
    return out;
}

// The texts repeat() puts into its elements, in the same order, for comparing decoded lists.
Texts values(int n) {
    Texts out;
    for (int i = 1; i <= n; i++)
        out.push_back("v" + std::to_string(i));
    return out;
}

TEST(DecStructRepeat, ItemColors2HoldsExactlyTwo) {
    // Each row is items, status, parameters and the count n left afterwards: one item fails with
    // -16 naming ItemColors2.n and the count 1, while three items fail with -8 and no parameters,
    // and n is 0.
    checkCountCases(
        ECHO(ElementMinOccurs2MaxOccurs2),
        {
            {1, -16, {"ItemColors2.n", "1"}, 1},
            {2, 0, {}, 2},
            {3, -8, {}, 0}, // n keeps the value it had
        },
        [](int n) { return elem("itemColors2", repeat("itemColor", n).c_str()); },
        [](const echoElementMinOccurs2MaxOccurs2_ELEM& v) { return v.itemColors2.n; },
        [](const CountCase&, echoElementMinOccurs2MaxOccurs2_ELEM& v, int stat) {
            // The two slots are compared only on success, since the one-item case leaves just one
            // filled.
            if (stat == 0) {
                EXPECT_EQ("v1", text(v.itemColors2._elemArray[0]));
                EXPECT_EQ("v2", text(v.itemColors2._elemArray[1]));
            }
        });
}

TEST(DecStructRepeat, SummerHoldsOneToFour) {
    // Zero items fail with -16 naming Summer.n and "0"; five fail with -8 and no parameters; both
    // leave n at 0.
    checkCountCases(
        ECHO(ElementMaxOccursFinite),
        {
            {0, -16, {"Summer.n", "0"}, 0},
            {1, 0, {}, 1},
            {4, 0, {}, 4},
            {5, -8, {}, 0},
        },
        [](int n) { return elem("summer", repeat("mnth", n).c_str()); },
        [](const echoElementMaxOccursFinite_ELEM& v) { return v.summer.n; },
        [](const CountCase& c, echoElementMaxOccursFinite_ELEM& v, int) {
            // This runs on failures too: n is 0 in both failing cases, so nothing is compared, and
            // the i < 4 bound keeps the index within the four values a passing case can hold.
            for (uint32_t i = 0; i < v.summer.n && i < 4; i++)
                EXPECT_EQ(values(c.items)[i], text(v.summer._elemArray[i]));
        });
}

// Lists of text items, with and without a lower bound, and lists of
// records, each with 0, 1 and 3 items.
TEST(DecStructRepeat, ListsOfZeroOneAndThreeItems) {
    // Each count is decoded against four list types, so the same 0, 1 and 3 cover below, at and
    // above their lower bounds.
    for (int items : {0, 1, 3}) {
        SCOPED_TRACE(items);
        decodeEcho(ECHO(ElementMinOccurs2orMore),
                   elem("itemColors", repeat("itemColor", items).c_str()),
                   [&](DecSession& s, echoElementMinOccurs2orMore_ELEM& v, int stat) {
                       // The items read are kept even when the count check fails, so the texts are
                       // compared before the status.
                       EXPECT_EQ(values(items), texts(v.itemColors._elemList));
                       if (items < 2) {
                           // Fewer than two items fail with -16, the parameters naming the list
                           // count and the number actually read.
                           EXPECT_EQ(-16, stat);
                           EXPECT_EQ((Texts{"ItemColors._elemList.count", std::to_string(items)}),
                                     s.parms());
                       } else {
                           EXPECT_EQ(0, stat);
                       }
                   });
        decodeEcho(ECHO(ElementMaxOccursUnbounded),
                   elem("publications", repeat("day", items).c_str()),
                   [&](DecSession& s, echoElementMaxOccursUnbounded_ELEM& v, int stat) {
                       EXPECT_EQ(values(items), texts(v.publications._elemList));
                       if (items < 1) {
                           EXPECT_EQ(-16, stat);
                           // This list needs at least one item, so only the zero case fails,
                           // naming the count as "0".
                           EXPECT_EQ((Texts{"Publications._elemList.count", "0"}), s.parms());
                       } else {
                           EXPECT_EQ(0, stat);
                       }
                   });
        decodeEcho(ECHO(SequenceElementList),
                   elem("sequenceElementList", repeat("item", items).c_str()),
                   [&](DecSession& s, echoSequenceElementList_ELEM& v, int stat) {
                       // This list has no lower bound: zero items decode without error.
                       EXPECT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       EXPECT_EQ(values(items), texts(v.sequenceElementList._elemList));
                   });
        std::string nested;
        // The i-th nestedItem holds i+1 items, so three outer items hold 1, 2 and 3 inner ones.
        for (int i = 0; i < items; i++)
            nested += elem("nestedItem", repeat("item", i + 1).c_str());
        decodeEcho(ECHO(NestedSequenceElementList),
                   elem("nestedSequenceElementList", nested.c_str()),
                   [&](DecSession& s, echoNestedSequenceElementList_ELEM& v, int stat) {
                       EXPECT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       const RtxDList& list = v.nestedSequenceElementList._elemList;
                       ASSERT_EQ((uint32_t)items, list.count);
                       int i = 1;
                       // i counts from 1 alongside the walk, so each node's inner list is compared
                       // with values(i); node data is cast to NestedItem.
                       for (RtxDListNode* n = list.head; n != nullptr; n = n->next, i++)
                           EXPECT_EQ(values(i), texts(((NestedItem*)n->data)->_elemList));
                   });
    }
}

TEST(DecStructRepeat, AnotherElementEndsTheRepetitionAndFailsTheCaller) {
    decodeEcho(ECHO(SequenceElementList), elem("sequenceElementList", "<item>a</item><other/>"),
               [&](DecSession& s, echoSequenceElementList_ELEM& v, int stat) {
                   // The foreign child stops the repetition; the caller returns -41 while the
                   // session records -211 then -212, and the one item read before it is kept in
                   // the list.
                   EXPECT_EQ(-41, stat);
                   EXPECT_EQ((Statuses{-211, -212}), s.statuses());
                   EXPECT_EQ(Texts{"a"}, texts(v.sequenceElementList._elemList));
               });
}

// -------------------------------------------------------------------- union

TEST(DecStructUnion, IntegerFirstThenText) {
    // An integer is tried first (t 1, int_); content that does not read as one falls to text (t 2,
    // string).
    const struct {
        const char* content;
        int t;
        int value;
        const char* text;
    } cases[] = {
        {" 42 ", 1, 42, nullptr}, {"-7", 1, -7, nullptr},
        {"4x2", 2, 0, "4x2"},     {"123456789012", 2, 0, "123456789012"},
        {nullptr, 2, 0, ""},      {"", 2, 0, ""},
        {"<!-- c -->", 2, 0, ""}, {"<?pi x?>", 2, 0, ""},
    };
    for (const auto& c : cases) {
        // A null pointer cannot be traced, so the empty-element case gets a label.
        SCOPED_TRACE(c.content == nullptr ? "empty" : c.content);
        decodeEcho(ECHO(UnionMemberTypes), elem("unionMemberTypes", c.content),
                   [&](DecSession& s, echoUnionMemberTypes_ELEM& v, int stat) {
                       ASSERT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       ASSERT_EQ(c.t, v.unionMemberTypes.t);
                       if (c.t == 1) {
                           EXPECT_EQ(c.value, v.unionMemberTypes.u.int_);
                       } else {
                           EXPECT_EQ(c.text, text(v.unionMemberTypes.u.string));
                       }
                   });
    }
}

// The failed integer attempt takes back its own errors only: what was
// recorded before the union stays in the list.
TEST(DecStructUnion, EarlierErrorsSurviveTheTextAlternative) {
    for (const char* content : {"4x2", "123456789012", "42"}) {
        SCOPED_TRACE(content);
        // Built by hand rather than through decodeEcho so an error can be recorded before the
        // decode starts.
        for (uint32_t n : readSizes()) {
            DecSession s(echoDoc("echoUnionMemberTypes", elem("unionMemberTypes", content)), n);
            // Records one earlier error, RTERR_BADVALUE with the parameter "earlier", before the
            // union is read.
            rtxErrAddStrParm(s.pctxt, "earlier");
            rtxErrSetNewData(s.pctxt, RTERR_BADVALUE, "test", 1);
            echoUnionMemberTypes_ELEM v;
            int stat = s.element("echoUnionMemberTypes", [&](RtxContext* c) {
                Init_echoUnionMemberTypes_ELEM(c, &v);
                return XmlDT_echoUnionMemberTypes_ELEM(c, &v);
            });
            // With "42" no text attempt happens; with the other two the integer attempt fails
            // first; either way the list afterwards is exactly the seeded entry.
            EXPECT_EQ(0, stat);
            EXPECT_EQ(Statuses{RTERR_BADVALUE}, s.statuses());
            EXPECT_EQ(Texts{"earlier"}, s.parms());
        }
    }
}

// ---------------------------------------------------------------- nil

// The records hold no nil: a nillable element that says xsi:nil="true" (or
// "1") is refused with -14 rather than echoed as an empty value, and so is
// an element that is not nillable (firstName); "false" and "0" decode as
// before, and so does a "nil" attribute of another namespace.
TEST(DecStructNil, NilOnAnyElementIsRefused) {
    // The declaration ends in a space so the nil attribute can be appended to it.
    const std::string xsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' ";
    const struct {
        std::string firstAttrs, middleAttrs;
        const char* middle; // content of middleName, null for <middleName/>
        int status;
        // Defaults to middleName; only the last case, which puts the attribute on firstName,
        // overrides it.
        const char* refusedAt = "middleName";
    } cases[] = {
        {"", xsi + "xsi:nil='true'", nullptr, RTERR_BADVALUE},
        {"", xsi + "xsi:nil='1'", nullptr, RTERR_BADVALUE},
        {"", xsi + "xsi:nil=' true '", "", RTERR_BADVALUE},
        {"", xsi + "a='1' xsi:nil='true'", "", RTERR_BADVALUE},
        {"", xsi + "xsi:nil='maybe'", "J", RTERR_BADVALUE},
        {"", xsi + "xsi:nil='false'", "J", 0},
        {"", xsi + "xsi:nil='0'", "J", 0},
        {"", "xmlns:x='urn:x' x:nil='true'", "J", 0},
        {"", "", "J", 0},
        {xsi + "xsi:nil='true'", "", "J", RTERR_BADVALUE, "firstName"},
    };
    for (const auto& c : cases) {
        // The three children of both nillable records, with the case's attributes on firstName and
        // middleName.
        std::string content = elem("firstName", "P", c.firstAttrs) +
                              elem("middleName", c.middle, c.middleAttrs) + elem("lastName", "D");
        SCOPED_TRACE(content);
        // Shared by the two records below, which hold middleName in differently named fields.
        auto check = [&](DecSession& s, int stat, const RtXmlString& middle) {
            EXPECT_EQ(c.status, stat);
            if (c.status == 0) {
                EXPECT_EQ(c.middle == nullptr ? "" : c.middle, text(middle));
                EXPECT_EQ(Statuses{}, s.statuses());
            } else {
                // Only the first status is fixed, and the refusing element is checked through the
                // newest error's elemName by containment, not equality.
                EXPECT_EQ(c.status, s.statuses().front());
                ASSERT_NE(nullptr, s.newest());
                ASSERT_NE(nullptr, s.newest()->elemName);
                EXPECT_NE(std::string::npos, std::string(s.newest()->elemName).find(c.refusedAt))
                    << s.newest()->elemName;
            }
        };
        decodeEcho(ECHO(NillableElement), elem("nillableMiddleName", content.c_str()),
                   [&](DecSession& s, echoNillableElement_ELEM& v, int stat) {
                       check(s, stat, v.nillableMiddleName.middleName);
                   });
        // The optional variant must refuse and accept exactly as the plain one does.
        decodeEcho(ECHO(NillableOptionalElement),
                   elem("nillableOptionalMiddleName", content.c_str()),
                   [&](DecSession& s, echoNillableOptionalElement_ELEM& v, int stat) {
                       check(s, stat, v.nillableOptionalMiddleName.middleName);
                   });
    }
}

// ------------------------------------------------------- empty and mixed

// An xsi attribute whose prefix is declared nowhere is no attribute XML
// reads as nil: the reader refuses it (-33, naming the element and the
// attribute) on a nillable element and on any other alike.
TEST(DecStructNil, NilWithoutItsDeclarationIsRefused) {
    // No xsi declaration is written anywhere in the document, so the prefix is unbound.
    for (const char* child : {"middleName", "firstName"}) {
        SCOPED_TRACE(child);
        std::string content;
        for (const char* name : {"firstName", "middleName", "lastName"})
            content += elem(name, "J", name == std::string(child) ? "xsi:nil='true'" : "");
        decodeEcho(ECHO(NillableElement), elem("nillableMiddleName", content.c_str()),
                   [&](DecSession& s, echoNillableElement_ELEM&, int stat) {
                       EXPECT_EQ(RTERR_INVATTR, stat);
                       EXPECT_EQ(Statuses{RTERR_INVATTR}, s.statuses());
                       // The parameters name the element carrying the attribute, then the
                       // attribute as written.
                       EXPECT_EQ((Texts{child, "xsi:nil"}), s.parms());
                   });
    }
}

// Any content refuses the element with -24: a single space, text, a child, and even an empty CDATA
// section.
TEST(DecStructEmpty, OnlyAnEmptyElementIsAccepted) {
    const struct {
        const char* child;
        int status;
    } cases[] = {
        {"<elementEmptyComplexType/>", 0},
        {"<elementEmptyComplexType></elementEmptyComplexType>", 0},
        {"<elementEmptyComplexType> </elementEmptyComplexType>", -24},
        {"<elementEmptyComplexType>x</elementEmptyComplexType>", -24},
        {"<elementEmptyComplexType><a/></elementEmptyComplexType>", -24},
        {"<elementEmptyComplexType><![CDATA[]]></elementEmptyComplexType>", -24},
        {"<elementEmptyComplexType><![CDATA[x]]></elementEmptyComplexType>", -24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child);
        // The case string is the echo's whole content, so it is the child element itself.
        decodeEcho(ECHO(ElementEmptyComplexType), c.child,
                   [&](DecSession& s, echoElementEmptyComplexType_ELEM&, int stat) {
                       EXPECT_EQ(c.status, stat);
                       EXPECT_EQ(stat == 0 ? Statuses{} : Statuses{c.status}, s.statuses());
                   });
    }
    decodeEcho(ECHO(ElementEmptySequence), "<elementEmptySequence> <x/> </elementEmptySequence>",
               [&](DecSession&, echoElementEmptySequence_ELEM&, int stat) {
                   // nothing is read; the end-tag match meets the child
                   EXPECT_EQ(-41, stat);
               });
    decodeEcho(ECHO(ElementEmptySequence), "<elementEmptySequence/>",
               [&](DecSession&, echoElementEmptySequence_ELEM&, int stat) { EXPECT_EQ(0, stat); });
    // a CDATA section is text: refused in element-only content as text is
    for (const auto& c : std::vector<std::pair<const char*, int>>{
             {"<elementEmptySequence><![CDATA[x]]></elementEmptySequence>", -201},
             {"<elementEmptySequence> <![CDATA[ ]]> </elementEmptySequence>", -201},
             {"<elementEmptySequence><![CDATA[]]></elementEmptySequence>", 0}}) {
        SCOPED_TRACE(c.first);
        decodeEcho(ECHO(ElementEmptySequence), c.first,
                   [&](DecSession&, echoElementEmptySequence_ELEM&, int stat) {
                       EXPECT_EQ(c.second, stat);
                   });
    }
}

// Text between, before and after the children, comments and newlines included, is not kept and
// causes no error.
TEST(DecStructMixed, TextAroundTheChildrenIsDropped) {
    for (const char* content : {"before <elem1>one</elem1> between <elem2>two</elem2> after",
                                "<elem1>one</elem1><elem2>two</elem2>",
                                "x<!-- c --><elem1>one</elem1>\n<elem2>two</elem2>"}) {
        SCOPED_TRACE(content);
        decodeEcho(ECHO(MixedContentType), elem("mixedContentType", content),
                   [&](DecSession& s, echoMixedContentType_ELEM& v, int stat) {
                       ASSERT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       EXPECT_EQ("one", text(v.mixedContentType.elem1));
                       EXPECT_EQ("two", text(v.mixedContentType.elem2));
                   });
    }
    // Text around elem1 does not stand in for the missing elem2: the decode fails with -209.
    decodeEcho(ECHO(MixedContentType), elem("mixedContentType", "a <elem1>one</elem1> b"),
               [&](DecSession&, echoMixedContentType_ELEM&, int stat) { EXPECT_EQ(-209, stat); });
}

// ------------------------------------------- required and fixed attributes

TEST(DecStructAttributes, RequiredSeasonal) {
    // The expected return is the last listed status, or 0 when none is listed.
    const struct {
        const char* attrs;
        Statuses statuses;
        Texts parms;
    } cases[] = {
        {"seasonal=\"true\"", {}, {}},
        {"id=\"d1\" seasonal=\" 0 \"", {}, {}},
        {"", {-36}, {"seasonal"}},
        {"id=\"d1\"", {-36}, {"seasonal"}},
        {"seasonal=\"yes\"", {-14, -14, -45}, {"Discount", "seasonal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        decodeEcho(ECHO(AttributeRequired), elem("discount", "<percentage>5</percentage>", c.attrs),
                   [&](DecSession& s, echoAttributeRequired_ELEM& v, int stat) {
                       EXPECT_EQ(c.statuses.empty() ? 0 : c.statuses.back(), stat);
                       EXPECT_EQ(c.statuses, s.statuses());
                       EXPECT_EQ(c.parms, s.parms());
                       if (stat == 0) {
                           EXPECT_EQ(5, v.discount.percentage);
                       }
                   });
    }
}

// An absent currency decodes with hasCurrency 0; a value differing in case or by a trailing space
// fails with -16, naming Survey.currency and the value as given.
TEST(DecStructAttributes, FixedCurrency) {
    const struct {
        const char* attrs;
        int status;
        Texts parms;
        unsigned has;
    } cases[] = {
        {"currency=\"GBP\"", 0, {}, 1},
        {"", 0, {}, 0},
        {"currency=\"gbp\"", -16, {"Survey.currency", "gbp"}, 0},
        {"currency=\"GBP \"", -16, {"Survey.currency", "GBP "}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        decodeEcho(ECHO(AttributeFixed), elem("survey", "<fee>10</fee>", c.attrs),
                   [&](DecSession& s, echoAttributeFixed_ELEM& v, int stat) {
                       // Failing cases stop after the error checks, so nothing is read from the
                       // record.
                       if (c.status != 0) {
                           expectOnlyError(s, stat, c.status, c.parms);
                           return;
                       }
                       ASSERT_EQ(0, stat);
                       EXPECT_EQ(c.has, v.survey.presence.hasCurrency);
                       EXPECT_EQ("GBP", text(v.survey.currency)); // as given, or as Init_ left it
                       EXPECT_EQ(10, v.survey.fee);
                   });
    }
}

} // namespace
