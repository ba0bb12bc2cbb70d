// Reference, extension and wildcard decoders: the qualified attribute, the
// attribute and element of one name, wildcard content kept as raw XML,
// runs of repeated elements, the derived type and simple content.
#include "decStructUtil.h"

namespace {

// The two leading children shared by clientName and every wildcard type decoded below.
const char kNames[] = "<firstName>Ann</firstName><lastName>Lee</lastName>";

// ------------------------------------------------------ qualified attribute

TEST(DecStructRefs, ClientNamePhoneNumberNeedsTheExamplesPrefix) {
    // Binds the prefix e to the examples namespace on clientName itself, and qualifies phoneNumber
    // with that prefix.
    const std::string bound = "xmlns:e=\"" + examplesNs() + "\" e:phoneNumber=\"555 1\"";
    decodeEcho(ECHO(AttributeReference), elem("clientName", kNames, bound),
               [&](DecSession& s, echoAttributeReference_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(Statuses{}, s.statuses());
                   EXPECT_EQ(1u, v.clientName.presence.hasPhoneNumber);
                   EXPECT_EQ("555 1", text(v.clientName.phoneNumber));
                   // The declaration made on clientName is kept in clientName's own nsAttrs.
                   EXPECT_EQ(Texts{"e=" + examplesNs()}, declarations(v.clientName.nsAttrs));
                   EXPECT_EQ("Ann", text(v.clientName.firstName));
                   EXPECT_EQ("Lee", text(v.clientName.lastName));
               });
    // declared on the echo element: still bound, but not the client's own
    decodeEcho(
        ECHO(AttributeReference), elem("clientName", kNames, "e:phoneNumber=\"2\""),
        [&](DecSession&, echoAttributeReference_ELEM& v, int stat) {
            // The last argument puts the e declaration on the echo element. The attribute still
            // resolves, but the declaration lands in the echo's list and not in the client's.
            ASSERT_EQ(0, stat);
            EXPECT_EQ("2", text(v.clientName.phoneNumber));
            EXPECT_EQ(Texts{}, declarations(v.clientName.nsAttrs));
            // The echo's list holds a default declaration of the examples namespace first, then
            // the e binding.
            EXPECT_EQ((Texts{"=" + examplesNs(), "e=" + examplesNs()}), declarations(v.nsAttrs));
        },
        "xmlns:e=\"" + examplesNs() + "\"");
    // Three ways the attribute is refused: unqualified, qualified with another namespace, or
    // qualified with a prefix that was never declared.
    const struct {
        const char* attrs;
        const char* qname;
        const char* where; /* the decoder names the type, the reader the element */
    } refused[] = {
        {"phoneNumber=\"1\"", "phoneNumber", "ClientName"},
        {"xmlns:o=\"urn:other\" o:phoneNumber=\"1\"", "o:phoneNumber", "ClientName"},
        {"u:phoneNumber=\"1\"", "u:phoneNumber", "clientName"},
    };
    // Every refused form fails with -33 and leaves the presence flag at 0. The parameters give the
    // reporting name and then the qualified name as written.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.attrs);
        decodeEcho(ECHO(AttributeReference), elem("clientName", kNames, c.attrs),
                   [&](DecSession& s, echoAttributeReference_ELEM& v, int stat) {
                       EXPECT_EQ(-33, stat);
                       EXPECT_EQ((Texts{c.where, c.qname}), s.parms());
                       EXPECT_EQ(0u, v.clientName.presence.hasPhoneNumber);
                   });
    }
}

// The attribute title and the element title decode into separate fields: the attribute as an
// integer in title, the element's text in title_1. The phone " 0123 " is read as 123.
TEST(DecStructRefs, ClientDetailsAttributeAndElementOfOneName) {
    const std::string names = "<forename>A</forename><surname>B</surname><title>Dr</title>";
    decodeEcho(ECHO(AttributeElementNameClash),
               elem("clientDetails", names.c_str(), "title=\"1\" phone=\" 0123 \""),
               [&](DecSession& s, echoAttributeElementNameClash_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(Statuses{}, s.statuses());
                   const ClientDetails& d = v.clientDetails;
                   EXPECT_EQ(1u, d.presence.hasTitle);
                   EXPECT_EQ(1, d.title);
                   EXPECT_EQ("Dr", text(d.title_1));
                   EXPECT_EQ(1u, d.presence.hasPhone);
                   EXPECT_EQ(123, d.phone);
               });
    // Each fault lists the statuses in the order they were recorded. A bad attribute value records
    // its status twice and then -45. A title element placed before surname fails alone with -41
    // and is named as the offending element.
    const struct {
        const char* attrs;
        const char* children;
        Statuses statuses;
        Texts parms;
    } faults[] = {
        {"title=\"yes\"", names.c_str(), {-14, -14, -45}, {"ClientDetails", "title"}},
        {"phone=\"12345678901234567890\"",
         names.c_str(),
         {-23, -23, -45},
         {"ClientDetails", "phone"}},
        {"", "<forename>A</forename><title>Dr</title><surname>B</surname>", {-41}, {"title"}},
    };
    for (const auto& c : faults) {
        SCOPED_TRACE(c.attrs);
        decodeEcho(ECHO(AttributeElementNameClash), elem("clientDetails", c.children, c.attrs),
                   [&](DecSession& s, echoAttributeElementNameClash_ELEM&, int stat) {
                       // The status returned is the last one recorded.
                       EXPECT_EQ(c.statuses.back(), stat);
                       EXPECT_EQ(c.statuses, s.statuses());
                       EXPECT_EQ(c.parms, s.parms());
                   });
    }
}

// ------------------------------------------------------------------ wildcards

// An extension with a declaration and an attribute of its own, holding a
// foreign element (with text, a CDATA section and a comment), blanks, a
// comment and an element of the examples namespace whose prefix is declared
// on the echo element.
const char kExtension[] = "<extension xmlns:z=\"urn:z\" note=\"n\">\n <f:data "
                          "xmlns:f=\"urn:foreign\" f:a=\"1 &amp; 2\">"
                          "x<![CDATA[<y>]]><!-- c --><f:leaf/></f:data> <!-- d -->\t"
                          "<ex:middleName>Will</ex:middleName><plain>&lt;</plain></extension>";

// Lowercases only the first character, so s must not be empty.
std::string lowerFirstOf(std::string s) {
    s[0] = (char)tolower((unsigned char)s[0]);
    return s;
}

// Runs the same three wildcard checks for any decoder: a full extension, an empty one and an
// absent one. child picks the decoded struct out of the echo value.
template <typename E, typename R>
void wildcardCase(const char* echo, int (*init)(RtxContext*, E*), int (*decode)(RtxContext*, E*),
                  R E::*child) {
    SCOPED_TRACE(echo);
    // Drops the first four characters of the echo name and lowercases the next one. A name such as
    // echoExtendedSequenceStrict therefore gives extendedSequenceStrict.
    std::string name = lowerFirstOf(echo + 4);
    std::string ex = "xmlns:ex=\"" + examplesNs() + "\"";
    // ex binds the examples namespace on the echo element, so ex:middleName inside the extension
    // resolves only through a declaration outside the wildcard.
    decodeEcho(
        echo, init, decode, elem(name, (std::string(kNames) + kExtension).c_str()),
        [&](DecSession& s, E& v, int stat) {
            ASSERT_EQ(0, stat);
            EXPECT_EQ(Statuses{}, s.statuses());
            const R& r = v.*child;
            EXPECT_EQ(1u, r.presence.hasExtension);
            // The z declaration on the extension element is kept by the extension, not copied into
            // its items.
            EXPECT_EQ(Texts{"z=urn:z"}, declarations(r.extension.nsAttrs));
            Texts items = texts(r.extension._elemList);
            // Blanks and comments between elements are not items, so exactly three are expected:
            // f:data, ex:middleName and plain.
            ASSERT_EQ(3u, items.size());
            // each element as written, and every prefix it uses declared
            // on its own top tag
            EXPECT_NE(std::string::npos, items[0].find("<![CDATA[<y>]]>")) << items[0];
            EXPECT_NE(std::string::npos, items[0].find("f:a=\"1 &amp; 2\"")) << items[0];
            EXPECT_NE(std::string::npos, items[0].find("<!-- c -->")) << items[0];
            // middleName's copy must carry the ex declaration taken from the echo element, so that
            // the copy stands alone.
            EXPECT_NE(std::string::npos, items[1].find(ex)) << items[1];
            EXPECT_NE(std::string::npos, items[2].find("&lt;")) << items[2];
            for (const std::string& item : items) {
                EXPECT_TRUE(wellFormed(item)) << item;
            }
            // Every stored item is marked as not CDATA, even the one that contains a CDATA
            // section.
            for (RtxDListNode* n = r.extension._elemList.head; n != nullptr; n = n->next)
                EXPECT_FALSE(((RtXmlString*)n->data)->cdata);
        },
        ex);
    // An empty extension still counts as present, with an empty list.
    decodeEcho(echo, init, decode, elem(name, (std::string(kNames) + "<extension/>").c_str()),
               [&](DecSession&, E& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(1u, (v.*child).presence.hasExtension);
                   EXPECT_EQ(0u, (v.*child).extension._elemList.count);
               });
    // With no extension element, the presence flag stays 0.
    decodeEcho(echo, init, decode, elem(name, kNames), [&](DecSession&, E& v, int stat) {
        ASSERT_EQ(0, stat);
        EXPECT_EQ(0u, (v.*child).presence.hasExtension);
    });
}

// The strict, lax and skip wildcards are expected to behave the same for this content.
TEST(DecStructRefs, WildcardsKeepEveryElementAsWellFormedRawXml) {
    wildcardCase(ECHO(ExtendedSequenceStrict),
                 &echoExtendedSequenceStrict_ELEM::extendedSequenceStrict);
    wildcardCase(ECHO(ExtendedSequenceLax), &echoExtendedSequenceLax_ELEM::extendedSequenceLax);
    wildcardCase(ECHO(ExtendedSequenceSkip), &echoExtendedSequenceSkip_ELEM::extendedSequenceSkip);
}

// Wildcard content is elements only: the list keeps whole elements and has
// no place for character data between them, so any but blanks is refused
// rather than dropped from the copy.
TEST(DecStructRefs, WildcardContentRefusesTextBetweenElements) {
    // Blanks, comments and processing instructions between elements decode. Any text, CDATA or
    // character reference fails, and -201 is the first status recorded.
    const struct {
        const char* id;
        const char* content;
        int status; /* 0: decoded */
    } kCases[] = {
        {"blanks and comments", " <a/>\r\n<!--x--><?p?>\t<b/> ", 0},
        {"text before", "lead<a/>", -201},
        {"text between", "<a/> between <b/>", -201},
        {"text after", "<a/>x", -201},
        {"text alone", "x", -201},
        {"cdata between", "<a/><![CDATA[x]]><b/>", -201},
        {"reference between", "<a/>&#65;<b/>", -201},
        {"text after a comment", "<a/><!--c-->x", -201},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        // Every case follows the two required names, so only the wildcard content varies.
        std::string content = std::string(kNames) + "<extension>" + c.content + "</extension>";
        decodeEcho(ECHO(ExtendedSequenceSkip), elem("extendedSequenceSkip", content.c_str()),
                   [&](DecSession& s, echoExtendedSequenceSkip_ELEM& v, int stat) {
                       if (c.status == 0) {
                           ASSERT_EQ(0, stat);
                           EXPECT_EQ(Statuses{}, s.statuses());
                           Texts items = texts(v.extendedSequenceSkip.extension._elemList);
                           ASSERT_EQ(2u, items.size());
                           // Each copy starts with the name followed by a blank, not the bare
                           // "<a/>" as written.
                           EXPECT_EQ(0u, items[0].find("<a ")) << items[0];
                           EXPECT_EQ(0u, items[1].find("<b ")) << items[1];
                       } else {
                           EXPECT_NE(0, stat);
                           ASSERT_FALSE(s.statuses().empty());
                           // Only the first recorded status is checked, because later ones may
                           // come from the callers the failure passes through.
                           EXPECT_EQ(c.status, s.statuses().front());
                       }
                   });
    }
}

// ------------------------------------------------------------- bare vector

TEST(DecStructRefs, BareVectorRunsInOrder) {
    // Runs must come in the order item1, item2, item3. Any run may be empty or have several items,
    // and blanks between runs are ignored.
    const struct {
        const char* content;
        Texts item1, item2, item3;
    } cases[] = {
        {"<item1>a</item1><item1>b</item1><item3>c</item3>", {"a", "b"}, {}, {"c"}},
        {"<item1>a</item1><item2>b</item2><item2>c</item2><item3>d</item3>",
         {"a"},
         {"b", "c"},
         {"d"}},
        {"<item2>b</item2>", {}, {"b"}, {}},
        {"", {}, {}, {}},
        {" <item3>c</item3> <item3>d</item3> ", {}, {}, {"c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        decodeEcho(ECHO(BareVector), elem("bareVector", c.content),
                   [&](DecSession& s, echoBareVector_ELEM& v, int stat) {
                       ASSERT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       EXPECT_EQ(c.item1, texts(v.bareVector.item1));
                       EXPECT_EQ(c.item2, texts(v.bareVector.item2));
                       EXPECT_EQ(c.item3, texts(v.bareVector.item3));
                       // After a clean decode the context's name stack is empty, so no run is left
                       // holding a name.
                       EXPECT_EQ("", nameStack(s.pctxt));
                   });
    }
}

// An item that comes after a later run has begun, or an unknown element, fails the whole element
// with -41 and records -211 and then -212.
TEST(DecStructRefs, BareVectorRunsOutOfOrderFailInTheCaller) {
    for (const char* content :
         {"<item2>b</item2><item1/>", "<item1>a</item1><item3>c</item3><item2/>",
          "<item1>a</item1><other/>"}) {
        SCOPED_TRACE(content);
        decodeEcho(ECHO(BareVector), elem("bareVector", content),
                   [&](DecSession& s, echoBareVector_ELEM&, int stat) {
                       EXPECT_EQ(-41, stat);
                       EXPECT_EQ((Statuses{-211, -212}), s.statuses());
                   });
    }
}

// A run ends on the next element's tag without giving anything back: the
// vector's own name and namespace scope stay, so a prefix declared on it
// still resolves for the runs that follow.
TEST(DecStructRefs, BareVectorRunKeepsTheVectorsScope) {
    // The prefix b is declared only on the vector element, and every item uses it.
    const std::string decl = "xmlns:b=\"" + examplesNs() + "\"";
    decodeEcho(ECHO(BareVector),
               elem("b:bareVector",
                    "<b:item1>a</b:item1><b:item1>b</b:item1><b:item2>c</b:item2>"
                    "<b:item3>d</b:item3>",
                    decl),
               [&](DecSession& s, echoBareVector_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(Statuses{}, s.statuses());
                   EXPECT_EQ((Texts{"a", "b"}), texts(v.bareVector.item1));
                   EXPECT_EQ(Texts{"c"}, texts(v.bareVector.item2));
                   EXPECT_EQ(Texts{"d"}, texts(v.bareVector.item3));
                   // The declaration on the vector is kept in the vector's own nsAttrs.
                   EXPECT_EQ(Texts{"b=" + examplesNs()}, declarations(v.bareVector.nsAttrs));
               });
}

// -------------------------------------------------------------- extension

TEST(DecStructRefs, ExtensionDeclarationsAndHiddenAttributes) {
    // name carries its own declaration and two attributes, and description carries a declaration.
    // The checks below show where each ends up.
    const std::string content = elem("name", "Mary", "xmlns:n=\"urn:n\" n:x=\"1\" y=\"2\"") +
                                elem("description", "tall", "xmlns:d=\"urn:d\"");
    // The c declaration is made on the extension element itself.
    decodeEcho(ECHO(ComplexTypeSequenceExtension),
               elem("complexTypeSequenceExtension", content.c_str(), "xmlns:c=\"urn:c\""),
               [&](DecSession& s, echoComplexTypeSequenceExtension_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   EXPECT_EQ(Statuses{}, s.statuses());
                   const ComplexTypeSequenceExtension& x = v.complexTypeSequenceExtension;
                   EXPECT_EQ("Mary", text(x._base.name));
                   EXPECT_EQ("tall", text(x._ext.description));
                   // the element's own declarations are kept by the base part
                   EXPECT_EQ(Texts{"c=urn:c"}, declarations(x._base.nsAttrs));
                   EXPECT_EQ(Texts{}, declarations(x.nsAttrs));
                   // those on "description" by the added group; those on
                   // "name" nowhere
                   EXPECT_EQ(Texts{"d=urn:d"}, declarations(x._ext.nsAttrs));
               });
    // Without name, description is the offending element (-41). Without description, the content
    // ends early (-209).
    const struct {
        const char* content;
        int status;
        Texts parms;
    } faults[] = {
        {"<description>tall</description>", -41, {"description"}},
        {"<name>Mary</name>", -209, {}},
    };
    for (const auto& c : faults) {
        SCOPED_TRACE(c.content);
        decodeEcho(ECHO(ComplexTypeSequenceExtension),
                   elem("complexTypeSequenceExtension", c.content),
                   [&](DecSession& s, echoComplexTypeSequenceExtension_ELEM&, int stat) {
                       expectOnlyError(s, stat, c.status, c.parms);
                   });
    }
}

// ---------------------------------------------------------- simple content

// No attribute value is ever read as the element's text.
TEST(DecStructRefs, SimpleContentReadsTheTextNotAnAttribute) {
    // A case with nullptr content and only an attribute still decodes, giving empty text. So does
    // a prefixed attribute. Blanks in the text are kept as written.
    const struct {
        const char* attrs;
        const char* content;
        const char* text;
    } cases[] = {
        {"a=\"X\"", nullptr, ""},
        {"a=\"X\"", "t", "t"},
        {"xmlns:p=\"urn:p\" p:a=\"X\"", "", ""},
        {"", " t ", " t "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        decodeEcho(ECHO(ExtendedSimpleType), elem("extendedSimpleType", c.content, c.attrs),
                   [&](DecSession& s, echoExtendedSimpleType_ELEM& v, int stat) {
                       ASSERT_EQ(0, stat);
                       EXPECT_EQ(Statuses{}, s.statuses());
                       EXPECT_EQ(c.text, text(v.extendedSimpleType._content));
                   });
    }
    // Attributes are matched by name, so a2 coming before a1 still fills both fields and sets both
    // flags.
    decodeEcho(ECHO(SimpleTypeAttributes),
               elem("simpleTypeAttributes", nullptr, "a2=\"two\" a1=\"one\""),
               [&](DecSession&, echoSimpleTypeAttributes_ELEM& v, int stat) {
                   ASSERT_EQ(0, stat);
                   const SimpleTypeAttributes& a = v.simpleTypeAttributes;
                   EXPECT_EQ("", text(a._content));
                   EXPECT_EQ("one", text(a.a1));
                   EXPECT_EQ("two", text(a.a2));
                   EXPECT_EQ(1u, a.presence.hasA1);
                   EXPECT_EQ(1u, a.presence.hasA2);
               });
    // An undeclared attribute fails with -33, naming the type and then the attribute.
    decodeEcho(ECHO(SimpleTypeAttributes), elem("simpleTypeAttributes", "v", "a3=\"x\""),
               [&](DecSession& s, echoSimpleTypeAttributes_ELEM&, int stat) {
                   EXPECT_EQ(-33, stat);
                   EXPECT_EQ((Texts{"SimpleTypeAttributes", "a3"}), s.parms());
               });
}

} // namespace
