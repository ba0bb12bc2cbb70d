// Values whose meaning depends on the namespace declarations in scope (QName
// values, copied anyType and wildcard content, xsi:type inside a copy) are
// echoed with the same expanded names wherever the request declared the
// bindings they use: each request is echoed in process as the server does
// it, both documents are parsed by libxml2 and compared by schema type
// (QNames and copies by expanded names) and by the expanded names of every
// element, attribute and xsi:type value under the echo element. A prefix
// the request declares nowhere is refused. The corpus, re-sent with every
// declaration moved onto the Envelope as some client libraries write it,
// is echoed as it is in its own form.
#include "decCorpusUtil.h"
#include "decEchoUtil.h"
#include "decStructUtil.h"
#include "decTestUtil.h"

#include "rtXmlpDecXSIAttr.h"

#include <cstring>
#include <iterator>

namespace {

const std::string kEx = "http://www.w3.org/2002/ws/databinding/examples/6/09/";

// The echo element's subtree by expanded names, in document order: each
// element's name, its attributes (namespace declarations aside) by name and
// value, an xsi:type value expanded where it stands.
void expandedView(xmlNodePtr n, std::string* out) {
    for (; n != nullptr; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            std::string t = reinterpret_cast<const char*>(n->content);
            if (t.find_first_not_of(" \t\r\n") != std::string::npos)
                *out += "'" + t + "'";
            continue;
        }
        if (n->type != XML_ELEMENT_NODE)
            continue;
        *out += "<{" + echocmp::nsOf(n) + "}" + reinterpret_cast<const char*>(n->name);
        std::vector<std::string> attrs;
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
            std::string ns = a->ns != nullptr ? reinterpret_cast<const char*>(a->ns->href) : "";
            std::string name = reinterpret_cast<const char*>(a->name);
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            std::string value = v != nullptr ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            if (ns == echocmp::kXsiNs && name == "type")
                value = echocmp::expandQName(n, value);
            attrs.push_back("{" + ns + "}" + name + "=" + value);
        }
        std::sort(attrs.begin(), attrs.end());
        for (const std::string& a : attrs)
            *out += " " + a;
        *out += ">";
        expandedView(n->children, out);
        *out += "</>";
    }
}

std::string expandedEcho(const std::string& doc) {
    std::string why;
    echocmp::Doc d = echocmp::parseDocument(doc, &why);
    if (d == nullptr)
        return why;
    xmlNodePtr echo = echocmp::echoElement(d.get(), &why);
    if (echo == nullptr)
        return why;
    std::string out;
    expandedView(echo->children, &out);
    return out;
}

// Refused with -14 (an attribute's within the attribute's failure) at an
// element path under the echo element.
void expectRefusedAsInvalid(const EchoOutcome& e, const std::string& test) {
    EXPECT_NE(0, e.decodeStat) << e.reply;
    EXPECT_NE(std::string::npos, e.listing.find("Status -14")) << e.listing;
    EXPECT_NE(std::string::npos, e.listing.find("Element name: Envelope.Body.echo" + test + "."))
        << e.listing;
}

// Where the request declares the binding a value depends on.
enum class Where { Envelope, Body, Echo, Carrier, Nowhere };
const char* const kWhere[] = {"Envelope", "Body", "echo element", "carrying element", "nowhere"};

struct Dependent {
    const char* what;
    const char* test;
    bool unprefixed; // depends on the default namespace, not on a prefix
    // The echo element's content; $C stands for the declarations of the
    // carrying element, $P for the prefix.
    const char* inner;
};

const Dependent kDependents[] = {
    {"QName element", "QNameElement", false, "<ex:QNameElement$C>$P:local</ex:QNameElement>"},
    {"QName attribute", "QNameAttribute", false, "<ex:QNameAttribute$C QName=\"$P:local\"/>"},
    {"unprefixed QName", "QNameElement", true, "<ex:QNameElement$C>local</ex:QNameElement>"},
    {"anyType content", "AnyTypeElement", true,
     "<ex:anyTypeElement$C><foo><bar a=\"1\">cheese</bar></foo></ex:anyTypeElement>"},
    {"prefixed anyType content", "AnyTypeElement", false,
     "<ex:anyTypeElement$C><$P:foo><bar>cheese</bar></$P:foo></ex:anyTypeElement>"},
    {"wildcard content", "ExtendedSequenceLax", true,
     "<ex:extendedSequenceLax><ex:firstName>a</ex:firstName><ex:lastName>b</ex:lastName>"
     "<ex:extension$C><middle><inner/></middle></ex:extension></ex:extendedSequenceLax>"},
    {"prefixed wildcard content", "ExtendedSequenceLax", false,
     "<ex:extendedSequenceLax><ex:firstName>a</ex:firstName><ex:lastName>b</ex:lastName>"
     "<ex:extension$C><$P:middle><inner/></$P:middle></ex:extension></ex:extendedSequenceLax>"},
    {"xsi:type inside a copy", "AnyTypeElement", false,
     "<ex:anyTypeElement$C><v xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
     "xsi:type=\"$P:int\">5</v></ex:anyTypeElement>"},
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The request of one case: the binding (prefix, or the default namespace)
// declared at one place; the examples prefix always on the Envelope.
std::string requestOf(const Dependent& d, Where where, const std::string& prefix,
                      const std::string& uri) {
    std::string decl = " xmlns" + (d.unprefixed ? "" : ":" + prefix) + "=\"" + uri + "\"";
    auto at = [&](Where w) { return where == w ? decl : std::string(); };
    std::string inner = replaceAll(d.inner, "$P", prefix);
    inner = replaceAll(inner, "$C", at(Where::Carrier));
    std::string test = d.test;
    return "<?xml version=\"1.0\"?>\n<soap11:Envelope xmlns:soap11=\"" +
           std::string(echocmp::kSoap11Ns) + "\" xmlns:ex=\"" + kEx + "\"" + at(Where::Envelope) +
           "><soap11:Body" + at(Where::Body) + "><ex:echo" + test + at(Where::Echo) + ">" + inner +
           "</ex:echo" + test + "></soap11:Body></soap11:Envelope>";
}

TEST(EchoNamespaces, ValuesKeepTheirExpandedNamesWhereverTheirBindingIsDeclared) {
    echocmp::Comparator cmp(examplesSchema());
    // A binding of its own, and one that clashes with the reply's own
    // prefix for the envelope (for the default namespace: the examples
    // namespace, which the reply uses as its default).
    struct Binding {
        const char* what;
        const char* prefix;
        const char* uri;
        const char* defaultUri;
    };
    const Binding kBindings[] = {{"own prefix", "p", "urn:p", "urn:d"},
                                 {"clashing prefix", "SOAP-ENV", "urn:mine", kEx.c_str()}};
    int echoed = 0;
    int refused = 0;
    for (const Dependent& d : kDependents) {
        for (int w = 0; w <= static_cast<int>(Where::Nowhere); w++) {
            for (const Binding& b : kBindings) {
                Where where = static_cast<Where>(w);
                std::string request =
                    requestOf(d, where, b.prefix, d.unprefixed ? b.defaultUri : b.uri);
                SCOPED_TRACE(std::string(d.what) + ", declared on the " + kWhere[w] + ", " +
                             b.what + "\n" + request);
                EchoOutcome e = echoInProcess(testRow(d.test), request);
                if (where == Where::Nowhere && !d.unprefixed) {
                    // a prefix declared nowhere: no namespace-well-formed
                    // request for libxml2 where it names an element, an
                    // invalid value where it stands in one; refused either way
                    expectRefusedAsInvalid(e, d.test);
                    refused++;
                    continue;
                }
                ASSERT_EQ(0, e.decodeStat) << e.listing;
                ASSERT_EQ(0, e.encodeStat) << e.listing;
                EXPECT_EQ("", cmp.compareDocuments(d.test, request, e.reply)) << e.reply;
                EXPECT_EQ(expandedEcho(request), expandedEcho(e.reply)) << e.reply;
                echoed++;
            }
        }
    }
    int prefixed = 0;
    for (const Dependent& d : kDependents)
        prefixed += d.unprefixed ? 0 : 1;
    EXPECT_EQ(2 * prefixed, refused);
    EXPECT_EQ(2 * 5 * static_cast<int>(std::size(kDependents)), echoed + refused);
}

TEST(EchoNamespaces, AnXsiPrefixOfAnotherNamespaceIsRefusedNotRebound) {
    // The reply's envelope binds xsi to the schema-instance namespace; a
    // value that needs xsi bound otherwise cannot keep its meaning.
    for (const Dependent& d : kDependents) {
        if (d.unprefixed)
            continue;
        SCOPED_TRACE(d.what);
        std::string request = requestOf(d, Where::Envelope, "xsi", "urn:not-xsi");
        expectRefusedAsInvalid(echoInProcess(testRow(d.test), request), d.test);
    }
}

TEST(EchoNamespaces, AttributesOfAnAnyTypeElementAreKeptWithTheirBindings) {
    // The Envelope declares xsi, xsd and p; a case adds declarations of its
    // own to the echo element. Refused cases name what cannot be kept.
    const std::string env = " xmlns:xsi=\"" + std::string(echocmp::kXsiNs) +
                            "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:p=\"urn:p\"";
    struct Case {
        const char* test;
        const char* inner;
        bool kept;
        int status = RTERR_BADVALUE; /* of a refusal */
    };
    const Case cases[] = {
        {"AnyTypeElement", "<ex:anyTypeElement a=\"1\">x</ex:anyTypeElement>", true},
        {"AnyTypeElement", "<ex:anyTypeElement xsi:type=\"xsd:string\">hello</ex:anyTypeElement>",
         true},
        {"AnySimpleTypeElement",
         "<ex:anySimpleTypeElement xsi:type=\"xsd:int\">5</ex:anySimpleTypeElement>", true},
        {"AnyTypeElement", "<ex:anyTypeElement p:b='say \"hi\"' c=\"&lt;&amp;\"/>", true},
        {"AnyTypeElement",
         "<ex:anyTypeElement xmlns:q=\"urn:q\" q:b=\"2\" "
         "xsi:type=\"q:t\"><q:c/></ex:anyTypeElement>",
         true},
        // an unprefixed type name is in no namespace, which the reply's
        // default namespace must not change
        {"AnyTypeElement", "<ex:anyTypeElement xsi:type=\"string\">s</ex:anyTypeElement>", true},
        {"AnyTypeElement", "<ex:anyTypeElement xsi:type=\"nope:x\">s</ex:anyTypeElement>", false},
        // two attributes of one expanded name: the reader refuses the tag
        {"AnyTypeElement", "<ex:anyTypeElement p:a=\"1\" xmlns:r=\"urn:p\" r:a=\"2\"/>", false,
         XML_E_DUPLATTR},
    };
    echocmp::Comparator cmp(examplesSchema());
    for (const Case& c : cases) {
        std::string request = echoRequest(c.test, c.inner);
        request.insert(request.find("xmlns:ex="), env.substr(1) + " ");
        SCOPED_TRACE(request);
        EchoOutcome e = echoInProcess(testRow(c.test), request);
        if (!c.kept && c.status != RTERR_BADVALUE) {
            EXPECT_NE(0, e.decodeStat) << e.reply;
            EXPECT_NE(std::string::npos,
                      e.listing.find("Status " + std::to_string(c.status) + "\n"))
                << e.listing;
            continue;
        }
        if (!c.kept) {
            expectRefusedAsInvalid(e, c.test);
            continue;
        }
        ASSERT_EQ(0, e.decodeStat) << e.listing;
        ASSERT_EQ(0, e.encodeStat) << e.listing;
        EXPECT_EQ("", cmp.compareDocuments(c.test, request, e.reply)) << e.reply;
        EXPECT_EQ(expandedEcho(request), expandedEcho(e.reply)) << e.reply;
    }
}

// A copy notes every binding in scope: many are echoed, but no more than
// one tag may declare go into one record's list.
TEST(EchoNamespaces, BindingsNotedForOneRecordAreBounded) {
    auto decls = [](int from, int count) {
        std::string out;
        for (int i = from; i < from + count; i++)
            out += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
        return out;
    };
    const std::string inner = "<ex:anyTypeElement><v xsi:type=\"p7:t\" "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"
                              "</ex:anyTypeElement>";
    for (int perTag : {500, 1000}) {
        SCOPED_TRACE(perTag);
        std::string request = echoRequest("AnyTypeElement", inner);
        request.insert(request.find("><soap11:Body>"), decls(0, perTag));
        request.insert(request.find("><ex:echo"), decls(perTag, perTag));
        EchoOutcome e = echoInProcess(testRow("AnyTypeElement"), request);
        if (2 * perTag + 1 > RTXMLP_MAX_NSDECLS) {
            EXPECT_EQ(RTERR_SEQOVFLW, e.decodeStat) << e.listing;
            continue;
        }
        ASSERT_EQ(0, e.decodeStat) << e.listing;
        EXPECT_EQ(expandedEcho(request), expandedEcho(e.reply));
    }
}

// What the decoders note, read whole and one byte at a time: the bindings a
// value needs in the record's list (a reference in a declaration read as
// XML reads it), and an anyType element's own attributes as written.
TEST(EchoNamespaces, DecodersNoteTheBindingsInTheRecordsList) {
    const std::string q = "<QNameElement xmlns:q=\"urn:a&amp;b\">q:x</QNameElement>";
    decodeEach<echoQNameElement_ELEM>(
        echoDoc("echoQNameElement", q), XmlD_echoQNameElement,
        [](int stat, echoQNameElement_ELEM& v, DecSession& s) {
            ASSERT_EQ(0, stat) << errorListing(s.pctxt);
            EXPECT_EQ((Texts{"=" + examplesNs(), "q=urn:a&b"}), declarations(v.nsAttrs));
        });
    const std::string any =
        "<anyTypeElement xmlns:xsd=\"urn:xsd\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "a='1\"' xsi:type=\" xsd:string \" xsi:nil=\"false\"><b/></anyTypeElement>";
    decodeEach<echoAnyTypeElement_ELEM>(
        echoDoc("echoAnyTypeElement", any), XmlD_echoAnyTypeElement,
        [](int stat, echoAnyTypeElement_ELEM& v, DecSession& s) {
            ASSERT_EQ(0, stat) << errorListing(s.pctxt);
            EXPECT_EQ(" a='1\"' xsi:type=\" xsd:string \"", text(v.anyTypeElement_attrs));
            // the copy carries the default namespace its name uses
            EXPECT_EQ("<b xmlns=\"" + examplesNs() + "\"/>", text(v.anyTypeElement));
            // the echo element's own declaration, then the bindings in
            // scope that the copy may use in values: xsi stays the reply's
            EXPECT_EQ((Texts{"=" + examplesNs(), "xsd=urn:xsd"}), declarations(v.nsAttrs));
        });
}

// Every namespace declaration of the document moved onto the Envelope's
// start tag (the corpus declares each prefix once).
std::string declarationsOnEnvelope(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string moved;
    std::string decls;
    size_t copied = 0;
    for (size_t at = text.find("xmlns"); at != std::string::npos; at = text.find("xmlns", at + 1)) {
        size_t start = at;
        while (start > copied && blank(text[start - 1]))
            start--;
        size_t eq = text.find("=\"", at);
        size_t end = eq == std::string::npos ? eq : text.find('"', eq + 2);
        if (start == at || end == std::string::npos || (text[at + 5] != '=' && text[at + 5] != ':'))
            continue; /* not an attribute (a comment's text) */
        std::string decl = " " + text.substr(at, end + 1 - at);
        if (decls.find(decl) == std::string::npos)
            decls += decl;
        moved += text.substr(copied, start - copied);
        copied = end + 1;
        at = end;
    }
    moved += text.substr(copied);
    size_t env = moved.find("<soap11:Envelope");
    if (env == std::string::npos)
        return "";
    moved.insert(env + std::strlen("<soap11:Envelope"), decls);
    return moved;
}

TEST(EchoNamespaces, CorpusWithEveryDeclarationOnTheEnvelopeIsEchoedAlike) {
    ASSERT_GT(corpusFiles().size(), 400u);
    const auto& refused = refusedRequests();
    echocmp::Comparator cmp(examplesSchema());
    int equal = 0;
    int refusedCount = 0;
    for (const CorpusFile& f : corpusFiles()) {
        SCOPED_TRACE(f.folder + "/" + f.name);
        std::string moved = declarationsOnEnvelope(f.text);
        ASSERT_NE("", moved);
        ASSERT_EQ(std::string::npos, moved.find("<ex:echo" + f.test + " xmlns"));
        EchoOutcome e = echoInProcess(testRow(f.test), moved);
        bool listed = refused.count(f.name) != 0;
        EXPECT_EQ(listed, e.decodeStat != 0) << e.listing;
        if (e.decodeStat != 0) {
            refusedCount++;
            continue;
        }
        ASSERT_EQ(0, e.encodeStat) << e.listing;
        std::string d = cmp.compareDocuments(f.test, moved, e.reply);
        EXPECT_EQ("", d) << e.reply;
        equal += d.empty() ? 1 : 0;
    }
    std::printf("corpus with its declarations on the Envelope: %d echoed equal, %d refused\n",
                equal, refusedCount);
}

} // namespace
