// The comparator of the corpus round trip (tests/echoCompare.h): every
// corpus request equals itself, which walks the schema model over every
// element and attribute of the corpus, and hand-altered copies compare as
// their schema types say.
#include "decCorpusUtil.h"

namespace {

// Echo elements of a request and of its "reply" compared by the test's
// schema; "" when equal.
std::string compareDocs(const std::string& test, const std::string& request,
                        const std::string& reply, int* mixed = nullptr) {
    // A fresh comparator is made for each call, so the mixed-text count read afterwards belongs to
    // this one comparison.
    echocmp::Comparator cmp(examplesSchema());
    std::string d = cmp.compareDocuments(test, request, reply);
    // mixed is optional; callers that pass nullptr get only the difference text.
    if (mixed != nullptr) {
        *mixed = cmp.mixedTextDropped();
    }
    return d;
}

TEST(CorpusCompare, EveryCorpusRequestEqualsItself) {
    // More than 400 requests must have loaded, so the loop below cannot pass simply by finding no
    // files.
    ASSERT_GT(corpusFiles().size(), 400u);
    for (const CorpusFile& f : corpusFiles()) {
        SCOPED_TRACE(f.name);
        // The folder a request sits in must be the test its SOAPAction names, and testRow must
        // find that test, before the request is compared with itself.
        EXPECT_EQ(f.folder, f.test) << "SOAPAction names another test";
        EXPECT_GE(testRow(f.test), 0);
        EXPECT_EQ("", compareDocs(f.test, f.text, f.text));
    }
}

// request and reply hold only the echo element's content. The test wraps each with echoRequest
// under the same test name, and equal is the verdict expected.
struct AlteredCase {
    const char* id;
    const char* test;
    std::string request; // echo element content
    std::string reply;
    bool equal;
};

// Declares prefix p for urn:a, for the cases that use p in a QName value or an attribute name.
const char kP[] = "xmlns:p=\"urn:a\"";

/* The namespace declarations and xsi:type of a type hint naming type. */
std::string hint(const std::string& type) {
    // For example, hint("xsd:short") gives the schema-instance and schema declarations followed by
    // xsi:type="xsd:short", so the xsd prefix in the type name resolves.
    return "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"" +
           type + "\"";
}

// In each case one side is the request and the other the reply, and both are compared by the
// schema type of the named test's element.
std::vector<AlteredCase> alteredCases() {
    // With the string hint, a union's text is compared as a string, so "+22" and "22" differ. With
    // xsd:short it is compared as a number and they are equal, as they also are without a hint,
    // where the member is chosen by the text's form.
    const std::string kHint = hint("xsd:string");
    // ex: is the prefix these cases use for the examples namespace. The "another prefix" case
    // binds q to that URI instead and still compares equal.
    auto el = [](const std::string& name, const std::string& text) {
        return "<ex:" + name + ">" + text + "</ex:" + name + ">";
    };
    // The children are always name, shade and length in that order, so two seq results can differ
    // only by a value.
    auto seq = [&](const std::string& a, const std::string& b, const std::string& c) {
        return "<ex:complexTypeSequence>" + el("name", a) + el("shade", b) + el("length", c) +
               "</ex:complexTypeSequence>";
    };
    // The caller orders the children, which lets the all-group case put length first in the reply.
    auto all = [&](const std::string& body) {
        return "<ex:complexTypeAll>" + body + "</ex:complexTypeAll>";
    };
    // Numbers compare by value: "+42", "0042" and "-0" match 42 and 0, and a 30-digit integer
    // matches without its sign and leading zeros. "1.0000001" still differs from a float 1. Two
    // decimals that agree in their first 17 digits but not after still differ, and no value beyond
    // a type's range matches INF.
    return {
        // Numbers by value.
        {"int with plus sign", "IntElement", el("intElement", "+42"), el("intElement", "42"), true},
        {"int with leading zeros", "IntElement", el("intElement", "0042"), el("intElement", "42"),
         true},
        {"minus zero", "IntElement", el("intElement", "-0"), el("intElement", "0"), true},
        {"another int", "IntElement", el("intElement", "42"), el("intElement", "43"), false},
        {"integer of many digits", "IntegerElement",
         el("integerElement", "+000123456789012345678901234567890"),
         el("integerElement", "123456789012345678901234567890"), true},
        {"integer off by one", "IntegerElement",
         el("integerElement", "123456789012345678901234567890"),
         el("integerElement", "123456789012345678901234567891"), false},
        {"double in exponent form", "DoubleElement", el("doubleElement", "1.0E1"),
         el("doubleElement", "10"), true},
        {"double special value", "DoubleElement", el("doubleElement", "-INF"),
         el("doubleElement", "-INF"), true},
        {"double changed", "DoubleElement", el("doubleElement", "1.0E1"),
         el("doubleElement", "10.000001"), false},
        {"odd hex digit count", "HexBinaryElement", el("hexBinaryElement", "abc"),
         el("hexBinaryElement", "0ABC"), true},
        {"float beyond its range is no INF", "FloatElement", el("floatElement", "1e308"),
         el("floatElement", "INF"), false},
        {"double beyond its range is no INF", "DoubleElement", el("doubleElement", "1e400"),
         el("doubleElement", "INF"), false},
        {"lone sign is no zero", "IntElement", el("intElement", "+"), el("intElement", "0"), false},
        {"nil false is no nil", "IntElement",
         "<ex:intElement xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:nil=\"false\">1</ex:intElement>",
         el("intElement", "1"), true},
        {"float by its own precision", "FloatElement", el("floatElement", "1267.43233E12"),
         el("floatElement", "1.26743233E15"), true},
        {"float changed", "FloatElement", el("floatElement", "1.0000001"), el("floatElement", "1"),
         false},
        {"decimal trailing zeros", "DecimalElement", el("decimalElement", "+1000.00"),
         el("decimalElement", "1000"), true},
        {"decimal beyond a double's digits", "DecimalElement",
         el("decimalElement", "10000000999829292922093443563"),
         el("decimalElement", "10000000999829292000000000000"), false},
        {"boolean as digit", "BooleanElement", el("booleanElement", "1"),
         el("booleanElement", "true"), true},
        {"boolean changed", "BooleanElement", el("booleanElement", "true"),
         el("booleanElement", "false"), false},
        // White space by the type's mode.
        {"string keeps white space", "StringElement", el("stringElement", "a  b"),
         el("stringElement", "a b"), false},
        {"string as CDATA section", "StringElement", el("stringElement", "a&lt;b"),
         el("stringElement", "<![CDATA[a<b]]>"), true},
        {"token collapses", "TokenElement", el("tokenElement", "  a \n  b "),
         el("tokenElement", "a b"), true},
        {"token changed", "TokenElement", el("tokenElement", "a b"), el("tokenElement", "ab"),
         false},
        {"normalized string replaces", "NormalizedStringElement",
         el("normalizedStringElement", "a\tb"), el("normalizedStringElement", "a b"), true},
        {"normalized string does not collapse", "NormalizedStringElement",
         el("normalizedStringElement", "a  b"), el("normalizedStringElement", "a b"), false},
        {"token list collapses", "NMTOKENSElement", el("NMTOKENSElement", " a   b "),
         el("NMTOKENSElement", "a b"), true},
        // Binary values by their bytes.
        {"hex digits in either case", "HexBinaryElement", el("hexBinaryElement", "0fb7"),
         el("hexBinaryElement", "0FB7"), true},
        {"hex bytes changed", "HexBinaryElement", el("hexBinaryElement", "0fb7"),
         el("hexBinaryElement", "0fb8"), false},
        {"base64 line breaks", "Base64BinaryElement", el("base64BinaryElement", "AQID\nBA=="),
         el("base64BinaryElement", "AQIDBA=="), true},
        // Names by namespace and local name, attributes as sets.
        {"another prefix", "StringElement", el("stringElement", "x"),
         "<q:stringElement xmlns:q=\"http://www.w3.org/2002/ws/databinding/examples/6/09/\">x"
         "</q:stringElement>",
         true},
        {"child in another namespace", "StringElement", el("stringElement", "x"),
         "<stringElement>x</stringElement>", false},
        {"QName under another prefix", "QNameElement",
         "<ex:QNameElement " + std::string(kP) + ">p:foo</ex:QNameElement>",
         "<ex:QNameElement xmlns:q=\"urn:a\">q:foo</ex:QNameElement>", true},
        {"QName in another namespace", "QNameElement",
         "<ex:QNameElement " + std::string(kP) + ">p:foo</ex:QNameElement>",
         "<ex:QNameElement xmlns:p=\"urn:b\">p:foo</ex:QNameElement>", false},
        {"attributes in another order", "SimpleTypeAttributes",
         "<ex:simpleTypeAttributes a1=\"x\" a2=\"y\">v</ex:simpleTypeAttributes>",
         "<ex:simpleTypeAttributes a2=\"y\" a1=\"x\">v</ex:simpleTypeAttributes>", true},
        {"attribute dropped", "SimpleTypeAttributes",
         "<ex:simpleTypeAttributes a1=\"x\" a2=\"y\">v</ex:simpleTypeAttributes>",
         "<ex:simpleTypeAttributes a1=\"x\">v</ex:simpleTypeAttributes>", false},
        {"decimal attribute by value", "DecimalAttribute",
         "<ex:decimalAttribute decimal=\"+1.50\"/>", "<ex:decimalAttribute decimal=\"1.5\"/>",
         true},
        {"attribute value changed", "IntAttribute", "<ex:intAttribute int=\"1\"/>",
         "<ex:intAttribute int=\"2\"/>", false},
        // Structure.
        {"sequence as sent", "ComplexTypeSequence", seq("a", "b", "c"), seq("a", "b", "c"), true},
        {"sequence value changed", "ComplexTypeSequence", seq("a", "b", "c"), seq("a", "b", "d"),
         false},
        {"all group in another order", "ComplexTypeAll",
         all(el("name", "a") + el("shade", "b") + el("length", "1")),
         all(el("length", "1") + el("name", "a") + el("shade", "b")), true},
        {"element dropped", "ElementMaxOccursUnbounded",
         "<ex:publications>" + el("day", "1") + el("day", "2") + "</ex:publications>",
         "<ex:publications>" + el("day", "1") + "</ex:publications>", false},
        {"element added", "ElementMaxOccursUnbounded",
         "<ex:publications>" + el("day", "1") + "</ex:publications>",
         "<ex:publications>" + el("day", "1") + el("day", "1") + "</ex:publications>", false},
        {"any-type content changed", "AnyTypeElement",
         "<ex:anyTypeElement><foo><bar>cheese</bar></foo></ex:anyTypeElement>",
         "<ex:anyTypeElement><foo><bar>chalk</bar></foo></ex:anyTypeElement>", false},
        {"any-type content re-indented", "AnyTypeElement",
         "<ex:anyTypeElement>\n  <foo>\n    <bar>cheese</bar>\n  </foo>\n</ex:anyTypeElement>",
         "<ex:anyTypeElement><foo><bar>cheese</bar></foo></ex:anyTypeElement>", true},
        {"wildcard content changed", "ExtendedSequenceLax",
         "<ex:extendedSequenceLax>" + el("firstName", "a") + el("lastName", "b") +
             "<ex:extension><x:y xmlns:x=\"urn:x\" k=\"1\"/></ex:extension>"
             "</ex:extendedSequenceLax>",
         "<ex:extendedSequenceLax>" + el("firstName", "a") + el("lastName", "b") +
             "<ex:extension><x:y xmlns:x=\"urn:x\" k=\"2\"/></ex:extension>"
             "</ex:extendedSequenceLax>",
         false},
        // Attributes the decoders pass over on an element of a declared type
        // (a type hint, attributes the type does not declare) may be dropped;
        // copied content keeps its attributes as written.
        {"type hint dropped, value by the declared type", "IntElement",
         "<ex:intElement " + kHint + ">+42</ex:intElement>", el("intElement", "42"), true},
        {"type hint dropped, value changed", "IntElement",
         "<ex:intElement " + kHint + ">+42</ex:intElement>", el("intElement", "43"), false},
        // A hint naming a type derived from the declared one reads the
        // request's value by that type (the reply carries none).
        {"string hint on a union's int text", "UnionMemberTypes",
         "<ex:unionMemberTypes " + kHint + ">+22</ex:unionMemberTypes>",
         el("unionMemberTypes", "22"), false},
        {"string hint on a union's string text", "UnionMemberTypes",
         "<ex:unionMemberTypes " + kHint + ">a b</ex:unionMemberTypes>",
         el("unionMemberTypes", "a b"), true},
        {"int hint on a union's int text", "UnionMemberTypes",
         "<ex:unionMemberTypes " + hint("xsd:short") + ">+22</ex:unionMemberTypes>",
         el("unionMemberTypes", "22"), true},
        {"union member by the text's form", "UnionMemberTypes", el("unionMemberTypes", "+22"),
         el("unionMemberTypes", "22"), true},
        {"union value of another member", "UnionMemberTypes", el("unionMemberTypes", "22"),
         el("unionMemberTypes", "22x"), false},
        {"token hint on a string, blanks collapsed", "StringElement",
         "<ex:stringElement " + hint("xsd:token") + ">  a   b </ex:stringElement>",
         el("stringElement", "a b"), true},
        {"token hint on a string, blanks kept", "StringElement",
         "<ex:stringElement " + hint("xsd:token") + ">  a   b </ex:stringElement>",
         el("stringElement", "  a   b "), false},
        {"named token type hint on a string", "StringElement",
         "<ex:stringElement " + hint("ex:TokenEnumerationType") + "> 1 </ex:stringElement>",
         el("stringElement", " 1 "), false},
        {"hint of a type not derived from the declared one", "StringElement",
         "<ex:stringElement " + hint("xsd:anyURI") + "> a </ex:stringElement>",
         el("stringElement", " a "), true},
        {"type hint on a record dropped", "ComplexTypeSequence",
         "<ex:complexTypeSequence " + kHint + ">" + el("name", "a") + el("shade", "b") +
             el("length", "c") + "</ex:complexTypeSequence>",
         seq("a", "b", "c"), true},
        {"type hint on an any-type element dropped", "AnyTypeElement",
         "<ex:anyTypeElement " + kHint + ">x</ex:anyTypeElement>", el("anyTypeElement", "x"),
         false},
        {"schema location in any-type content dropped", "AnyTypeElement",
         "<ex:anyTypeElement><foo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"urn:a a.xsd\"/></ex:anyTypeElement>",
         "<ex:anyTypeElement><foo/></ex:anyTypeElement>", false},
        {"language beside declared attributes dropped", "IntAttribute",
         "<ex:intAttribute int=\"1\" xml:lang=\"en\"/>", "<ex:intAttribute int=\"1\"/>", true},
        {"undeclared attribute added by the reply", "IntElement", el("intElement", "1"),
         "<ex:intElement xml:lang=\"en\">1</ex:intElement>", false},
        {"foreign attribute on a placeholder dropped", "NullEnumerationType",
         "<ex:nullEnumerationType " + std::string(kP) + " p:a=\"1\"/>", "<ex:nullEnumerationType/>",
         true},
        {"attributes on the wildcard's own element dropped", "ExtendedSequenceLax",
         "<ex:extendedSequenceLax>" + el("firstName", "a") + el("lastName", "b") +
             "<ex:extension xml:lang=\"en\" " + kP +
             " p:a=\"1\"><x:y xmlns:x=\"urn:x\"/>"
             "</ex:extension></ex:extendedSequenceLax>",
         "<ex:extendedSequenceLax>" + el("firstName", "a") + el("lastName", "b") +
             "<ex:extension><x:y xmlns:x=\"urn:x\"/></ex:extension></ex:extendedSequenceLax>",
         true},
        {"attribute in wildcard content dropped", "ExtendedSequenceLax",
         "<ex:extendedSequenceLax>" + el("firstName", "a") + el("lastName", "b") +
             "<ex:extension><x:y xmlns:x=\"urn:x\" xml:lang=\"en\"/></ex:extension>"
             "</ex:extendedSequenceLax>",
         "<ex:extendedSequenceLax>" + el("firstName", "a") + el("lastName", "b") +
             "<ex:extension><x:y xmlns:x=\"urn:x\"/></ex:extension></ex:extendedSequenceLax>",
         false},
        {"nil on one side only", "NillableElement",
         "<ex:nillableMiddleName>" + el("firstName", "a") +
             "<ex:middleName xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xsi:nil=\"true\"/>" +
             el("lastName", "c") + "</ex:nillableMiddleName>",
         "<ex:nillableMiddleName>" + el("firstName", "a") + el("middleName", "") +
             el("lastName", "c") + "</ex:nillableMiddleName>",
         false},
    };
}

TEST(CorpusCompare, AlteredCopiesCompareByTheirSchemaTypes) {
    // Beyond numbers: string keeps white space, normalizedString replaces without collapsing, and
    // token and token lists collapse. hex compares bytes in either case, base64 ignores line
    // breaks, attributes compare as sets and all-group children in any order. A dropped or added
    // element is a difference.
    for (const AlteredCase& c : alteredCases()) {
        SCOPED_TRACE(c.id);
        // Request and reply are wrapped by echoRequest for the same test and compared as whole
        // documents.
        std::string d =
            compareDocs(c.test, echoRequest(c.test, c.request), echoRequest(c.test, c.reply));
        // Only whether a difference was reported is checked, not its wording.
        if (c.equal) {
            EXPECT_EQ("", d);
        } else {
            EXPECT_NE("", d);
        }
    }
}

// Mixed content: the character data has no member, so it is counted and
// not compared; the elements still are.
TEST(CorpusCompare, MixedTextIsCountedNotCompared) {
    // The text appears before elem1 and again before elem2. second is elem2's content, so a caller
    // can change an element while the text stays the same.
    auto mixed = [](const std::string& text, const std::string& second) {
        return echoRequest("MixedContentType", "<ex:mixedContentType>" + text +
                                                   "<ex:elem1>a</ex:elem1>" + text + "<ex:elem2>" +
                                                   second + "</ex:elem2></ex:mixedContentType>");
    };
    int dropped = 0;
    // The request carries " some text " twice and the reply none, yet they compare equal, and the
    // dropped-text count must be 1.
    EXPECT_EQ("",
              compareDocs("MixedContentType", mixed(" some text ", "b"), mixed("", "b"), &dropped));
    EXPECT_EQ(1, dropped);
    // Changing elem2 from b to c is reported, so elements inside mixed content are still compared.
    EXPECT_NE("", compareDocs("MixedContentType", mixed(" t ", "b"), mixed("", "c")));
}

// The oracle reads the request as libxml2 does: the request must be a
// namespace-well-formed document, its document type declaration included
// (wherever libxml2 finds it, not where a comment or a processing
// instruction before it mentions one), and the echo must equal the
// request's.
TEST(EchoOracle, JudgesTheRequestAsXmlReadsIt) {
    // judgeEcho takes the comparator, the test name, a request and the reply, and returns "" when
    // the request is accepted and the reply matches it.
    echocmp::Comparator cmp(examplesSchema());
    const std::string good = echoRequest("IntElement", "<ex:intElement>+42</ex:intElement>");
    // The reply writes 42 where the good request writes +42. The two are equal by value, so a
    // refusal has to come from the request itself.
    const std::string reply = echoRequest("IntElement", "<ex:intElement>42</ex:intElement>");
    // body is the request from the SOAP envelope on, so each case can put its own prolog in front
    // of it.
    const std::string body = good.substr(good.find("<soap11:Envelope"));
    // Only the first three requests are right: the unchanged one, one with comments and an
    // instruction inside the subset, and one with a well-formed element declaration. Every other
    // request is refused, including a bad declaration placed after a comment or instruction that
    // only mentions <!DOCTYPE, an undeclared prefix, a literal < in an attribute value and markup
    // after the document element.
    const struct {
        const char* id;
        std::string request;
        bool right;
    } cases[] = {
        {"as written", good, true},
        {"a subset of comments and instructions",
         "<?xml version='1.0'?><!-- c --><!DOCTYPE a [<!-- <!ELEMENT a ANY --> <?p %p;?>]>" + body,
         true},
        {"a well-formed declaration", "<!DOCTYPE a [ <!ELEMENT a ANY> ]>" + body, true},
        {"a malformed declaration", "<!DOCTYPE a [<!ELEMENT a ANY ]> %p;]>" + body, false},
        {"a parameter entity whose text is no markup",
         "<!DOCTYPE a [<!ENTITY % p 'x'> %p;]>" + body, false},
        {"an undeclared parameter entity", "<!DOCTYPE a [ %p; ]>" + body, false},
        {"a markup declaration's content judged",
         "<!DOCTYPE a [ <!ATTLIST a b CDATA> <!ENTITY e 'x' junk> ]>" + body, false},
        {"a decoy declaration in a comment before it",
         "<!-- <!DOCTYPE x [ --><!DOCTYPE x [ <!ENTITY e \"v\" junk> ]>" + body, false},
        {"a decoy declaration in an instruction before it",
         "<?p <!DOCTYPE x [ ?><!DOCTYPE x [ <!ENTITY e \"v\" junk> ]>" + body, false},
        {"the declaration's own words judged", "<!DOCTYPE-- c -->" + body, false},
        {"an identifier without its keyword", "<!DOCTYPE a \"junk\">" + body, false},
        {"a blank missing in the identifier", "<!DOCTYPE a SYSTEM\"x\">" + body, false},
        {"text in the subset", "<!DOCTYPE a [ junk ]>" + body, false},
        {"a comment of the subset judged", "<!DOCTYPE a [ <!-- a -- b --> ]>" + body, false},
        {"instruction without a target name before the envelope",
         "<?xml version='1.0'?><?xm} x?>" + body, false},
        {"text before the envelope", "#" + body, false},
        {"value changed", echoRequest("IntElement", "<ex:intElement>43</ex:intElement>"), false},
        {"undeclared prefix",
         echoRequest("IntElement", "<ex:intElement p:a='1'>42</ex:intElement>"), false},
        {"lt in an attribute", echoRequest("IntElement", "<ex:intElement a='<'>42</ex:intElement>"),
         false},
        {"after the document element", good + "<x/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string verdict = echocmp::judgeEcho(cmp, "IntElement", c.request, reply);
        // A non-empty verdict means refusal, and streaming it into the failure message shows why.
        EXPECT_EQ(c.right, verdict.empty()) << verdict;
    }
}

TEST(CorpusCompare, DocumentsThatAreNotSoapEnvelopes) {
    std::string why;
    // Mismatched tags fail to parse: parseDocument returns null and explains in why.
    EXPECT_EQ(nullptr, echocmp::parseDocument("<a><b></a>", &why));
    EXPECT_NE("", why);
    // A document that is otherwise well formed but uses an undeclared prefix is also refused,
    // since the parse is namespace-aware.
    EXPECT_EQ(nullptr, echocmp::parseDocument("<p:a/>", &why)) << "undeclared prefix";
    echocmp::Doc doc = echocmp::parseDocument("<a/>", &why);
    ASSERT_NE(nullptr, doc);
    // <a/> parses but holds no echo element, so echoElement returns null.
    EXPECT_EQ(nullptr, echocmp::echoElement(doc.get(), &why));
    doc = echocmp::parseDocument("<s:Envelope xmlns:s=\"" + std::string(echocmp::kSoap11Ns) +
                                     "\"><s:Body/></s:Envelope>",
                                 &why);
    ASSERT_NE(nullptr, doc);
    // A SOAP 1.1 envelope whose Body has no child also yields no echo element, and why reads
    // exactly "the Body is empty".
    EXPECT_EQ(nullptr, echocmp::echoElement(doc.get(), &why));
    EXPECT_EQ("the Body is empty", why);
}

} // namespace
