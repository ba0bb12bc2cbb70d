// The differential test: every corpus message and mutations of it that
// keep or change its meaning as XML says (CDATA sections whole and split,
// character references, comments and processing instructions inside
// values, CR LF and lone CR line ends, namespace declarations moved between
// the Envelope and the echo element, declared encodings, a type hint or an
// undeclared attribute on each element in turn) go through the
// server's request path (server/echoRequest). Each is either refused, or
// libxml2 accepts it and the reply's echo equals the request's by schema
// type (tests/echoOracle.h, the whole-path fuzz target's oracle).
//
// With ECHO_DIFF_SEEDS=<folder> the test also writes a sample of the
// mutated inputs that are echoed correctly as seeds of echoRequest_fuzz
// (row byte first), named mut-<class>-<message>: for every eighth test row,
// the first echoed mutation of each class.
#include "../gendec/decCorpusUtil.h"
#include "echoThrough.h"

#include "echoRequest.h"
#include "rtXmlContext.h"
#include "rtxError.h"
#include "rtxMemory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

namespace {

// ------------------------------------------------------------ mutations

struct Span {
    size_t begin = 0;
    size_t end = 0; // [begin, end) of the text between two tags
    bool found = false;
};

// The first text inside the Body that holds more than white space.
Span firstValueText(const std::string& doc) {
    Span s;
    size_t body = doc.find("Body");
    if (body == std::string::npos) {
        return s;
    }
    for (size_t gt = doc.find('>', body); gt != std::string::npos; gt = doc.find('>', gt + 1)) {
        size_t lt = doc.find('<', gt + 1);
        if (lt == std::string::npos) {
            break;
        }
        if (doc.find_first_not_of(" \t\r\n", gt + 1) < lt) {
            s.begin = gt + 1;
            s.end = lt;
            s.found = true;
            return s;
        }
    }
    return s;
}

// The first attribute value inside the Body other than a namespace
// declaration: [begin, end) between its quotes.
Span firstAttributeValue(const std::string& doc) {
    Span s;
    size_t pos = doc.find("Body");
    while (pos != std::string::npos) {
        size_t eq = doc.find("=\"", pos);
        size_t eq2 = doc.find("='", pos);
        eq = std::min(eq, eq2);
        if (eq == std::string::npos) {
            return s;
        }
        size_t nameStart = doc.find_last_of(" \t\r\n", eq) + 1;
        char quote = doc[eq + 1];
        size_t close = doc.find(quote, eq + 2);
        if (close == std::string::npos) {
            return s;
        }
        if (doc.compare(nameStart, 5, "xmlns") != 0 && close > eq + 2) {
            s.begin = eq + 2;
            s.end = close;
            s.found = true;
            return s;
        }
        pos = close + 1;
    }
    return s;
}

// A text as its characters: the five predefined references and character
// references of ASCII characters resolved (what a CDATA section must hold
// literally); false when another reference stands in it.
bool unescape(const std::string& text, std::string* out) {
    static const std::pair<const char*, char> kRefs[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    out->clear();
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            *out += text[i++];
            continue;
        }
        bool done = false;
        for (const auto& r : kRefs) {
            if (text.compare(i, strlen(r.first), r.first) == 0) {
                *out += r.second;
                i += strlen(r.first);
                done = true;
                break;
            }
        }
        if (!done) {
            return false;
        }
    }
    return out->find("]]>") == std::string::npos;
}

// Index of the middle of a text, moved so that no UTF-8 sequence is cut.
size_t middleOf(const std::string& t) {
    size_t m = t.size() / 2;
    while (m > 0 && (static_cast<unsigned char>(t[m]) & 0xC0) == 0x80) {
        m--;
    }
    return m;
}

std::string charRef(unsigned char c, bool hex) {
    char b[16];
    snprintf(b, sizeof b, hex ? "&#x%X;" : "&#%u;", c);
    return b;
}

// The character references of the first and last ASCII characters of a
// text in its escaped form (references left as they are).
std::string withCharRefs(const std::string& t) {
    std::string out = t;
    unsigned char last = out.empty() ? 0 : static_cast<unsigned char>(out.back());
    if (last != 0 && last < 0x80 && last != ';') {
        out.replace(out.size() - 1, 1, charRef(last, true));
    }
    if (!out.empty() && out[0] != '&' && static_cast<unsigned char>(out[0]) < 0x80) {
        out.replace(0, 1, charRef(static_cast<unsigned char>(out[0]), false));
    }
    return out;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
        s.replace(p, from.size(), to);
    }
    return s;
}

struct Mutation {
    std::string name;
    std::string text;
    bool keptByServer = false; // echoed whenever the message itself is
    // A type hint that selects another member type of a union than its
    // decoder reads the text by (xsd:string where the text is an int):
    // refused, since the echo would give the value another meaning.
    bool selectsOtherMember = false;
};

// Moves the examples namespace declaration from the echo element to the
// Envelope (or the other way), keeping its prefix.
std::string movedDeclaration(const std::string& doc) {
    const std::string ex = "http://www.w3.org/2002/ws/databinding/examples/6/09/";
    size_t decl = doc.find("xmlns:ex=\"" + ex + "\"");
    size_t env = doc.find("Envelope ");
    if (decl == std::string::npos || env == std::string::npos) {
        return "";
    }
    std::string d = " xmlns:ex=\"" + ex + "\"";
    std::string out = doc;
    out.erase(decl - 1, d.size());
    size_t envEnd = out.find('>', env);
    out.insert(envEnd, d);
    return out;
}

// The places just after the name of each start tag inside the Body, where
// an attribute can go; the echo element's comes last, so that the first is
// the test's own element.
std::vector<size_t> elementNameEnds(const std::string& doc) {
    std::vector<size_t> out;
    std::vector<size_t> envelopes = echocmp::envelopeStarts(doc);
    size_t body = doc.find("Body", envelopes.empty() ? 0 : envelopes[0]);
    size_t bodyEnd = doc.rfind("Body");
    if (body == std::string::npos || body == bodyEnd) {
        return out;
    }
    for (size_t lt = doc.find('<', body); lt != std::string::npos && lt < bodyEnd;
         lt = doc.find('<', lt + 1)) {
        const char* close = doc.compare(lt, 4, "<!--") == 0        ? "-->"
                            : doc.compare(lt, 9, "<![CDATA[") == 0 ? "]]>"
                            : doc.compare(lt, 2, "<?") == 0        ? "?>"
                                                                   : nullptr;
        if (close != nullptr) {
            lt = doc.find(close, lt);
            if (lt == std::string::npos) {
                break;
            }
        } else if (doc.compare(lt, 2, "</") != 0) {
            out.push_back(doc.find_first_of(" \t\r\n/>", lt + 1));
        }
    }
    if (!out.empty()) {
        std::rotate(out.begin(), out.begin() + 1, out.end());
    }
    return out;
}

// Attributes the decoders pass over on an element of a declared type (a
// type hint naming another type than the declared one, attributes the
// type does not declare), each put on every element inside the Body in
// turn, with the declarations they need on the Envelope. Copied content
// (anyType, wildcards) keeps them as written. A type hint and xml:lang are
// passed over on every element (clients that add them rely on it), but for
// a string hint on a union whose text is an int, which selects the other
// member type and is refused; other undeclared attributes only where the
// type declares none.
struct AddedAttribute {
    const char* kind;
    const char* attribute;
    const char* declarations;
    bool keptByServer;
};
constexpr AddedAttribute kAddedAttributes[] = {
    {"xsi-type", "xsi:type=\"xsd:string\"",
     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
     true},
    {"undeclared-xml-lang", "xml:lang=\"en\"", "", true},
    {"undeclared-foreign", "u:unknownAttr=\"x\"", "xmlns:u=\"urn:undeclared\"", false},
    {"undeclared-plain", "unknownAttr=\"x\"", "", false},
};

// The local names of the elements whose type is a union of member types.
const std::set<std::string>& unionElements() {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        const echogen::Schema& s = examplesSchema();
        for (const echogen::Layout& l : s.layouts) {
            for (const echogen::Member& m : l.members) {
                const echogen::Layout* type =
                    m.kind == echogen::CKind::Record ? s.find(m.record) : nullptr;
                if (type != nullptr && type->rec->compositor == echogen::Compositor::Union) {
                    out.insert(m.xmlName);
                }
            }
        }
        return out;
    }();
    return names;
}

// Whether a text, white space collapsed, is an xsd:int.
bool isIntText(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    size_t e = text.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return false;
    }
    std::string t = text.substr(b, e - b + 1);
    size_t digits = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (digits == t.size() || t.find_first_not_of("0123456789", digits) != std::string::npos) {
        return false;
    }
    size_t first = t.find_first_not_of('0', digits);
    if (first == std::string::npos) {
        return true;
    }
    long long v = t.size() - first > 10 ? 1LL << 40 : std::stoll(t.substr(first));
    return t[0] == '-' ? v <= 2147483648LL : v <= 2147483647LL;
}

// The start tag whose name ends at `at` is a union element whose text the
// int member type reads: a hint naming xsd:string there selects the
// string member.
bool unionOfIntText(const std::string& doc, size_t at) {
    size_t lt = doc.rfind('<', at);
    std::string name = doc.substr(lt + 1, at - lt - 1);
    name = name.substr(name.find(':') + 1);
    size_t gt = doc.find('>', at);
    if (unionElements().count(name) == 0 || gt == std::string::npos || doc[gt - 1] == '/') {
        return false;
    }
    return isIntText(doc.substr(gt + 1, doc.find('<', gt) - gt - 1));
}

void addAttributeMutations(const std::string& doc, std::vector<Mutation>* out) {
    std::vector<size_t> envelopes = echocmp::envelopeStarts(doc);
    if (envelopes.empty()) {
        return;
    }
    size_t envelopeName = doc.find_first_of(" \t\r\n/>", envelopes[0] + 1);
    for (const AddedAttribute& added : kAddedAttributes) {
        for (size_t at : elementNameEnds(doc)) {
            std::string text = doc;
            text.insert(at, std::string(" ") + added.attribute);
            if (*added.declarations != '\0') {
                text.insert(envelopeName, std::string(" ") + added.declarations);
            }
            bool hint = std::string(added.kind) == "xsi-type";
            out->push_back({added.kind, text, added.keptByServer, hint && unionOfIntText(doc, at)});
        }
    }
}

std::vector<Mutation> mutations(const std::string& doc) {
    std::vector<Mutation> out;
    Span v = firstValueText(doc);
    if (v.found) {
        std::string t = doc.substr(v.begin, v.end - v.begin);
        auto with = [&](const std::string& value) {
            return doc.substr(0, v.begin) + value + doc.substr(v.end);
        };
        std::string raw;
        if (unescape(t, &raw)) {
            size_t m = middleOf(raw);
            out.push_back({"cdata-whole", with("<![CDATA[" + raw + "]]>")});
            out.push_back({"cdata-split", with("<![CDATA[" + raw.substr(0, m) + "]]><![CDATA[" +
                                               raw.substr(m) + "]]>")});
            if (raw == t) { /* text, then a CDATA section */
                out.push_back(
                    {"cdata-after-text", with(t.substr(0, m) + "<![CDATA[" + t.substr(m) + "]]>")});
            }
            /* values changed as XML reads them: a line end inside CDATA is
             * one LF; blanks around a CDATA section belong to the value */
            out.push_back({"cdata-crlf", with("<![CDATA[" + raw.substr(0, m) + "\r\n" +
                                              raw.substr(m) + "\r]]>")});
            out.push_back({"cdata-spaced", with("<![CDATA[" + raw.substr(0, m) + "]]> " +
                                                "<![CDATA[" + raw.substr(m) + "]]>")});
        }
        size_t m = middleOf(t);
        size_t amp = m == 0 ? std::string::npos : t.rfind('&', m - 1);
        if (amp != std::string::npos && t.find(';', amp) >= m) {
            m = amp; // not inside a reference
        }
        out.push_back({"char-refs", with(withCharRefs(t))});
        out.push_back({"comment-inside", with(t.substr(0, m) + "<!--c-->" + t.substr(m))});
        out.push_back({"pi-inside", with(t.substr(0, m) + "<?pi x?>" + t.substr(m))});
        out.push_back({"comment-before", with("<!--c-->" + t)});
        out.push_back({"comment-spaced", with(t.substr(0, m) + " <!--c--> " + t.substr(m))});
        if (doc.find("encoding=\"UTF-8\"") != std::string::npos) {
            /* bytes C3 A9 in a document declared ISO-8859-1: two characters */
            out.push_back({"encoding-latin1-bytes",
                           replaceAll(with(t.substr(0, m) + "\xC3\xA9" + t.substr(m)),
                                      "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"")});
        }
    }
    Span a = firstAttributeValue(doc);
    if (a.found) {
        std::string t = doc.substr(a.begin, a.end - a.begin);
        out.push_back(
            {"attr-char-refs", doc.substr(0, a.begin) + withCharRefs(t) + doc.substr(a.end)});
    }
    addAttributeMutations(doc, &out);
    std::string lf = replaceAll(doc, "\r\n", "\n");
    out.push_back({"crlf", replaceAll(lf, "\n", "\r\n")});
    out.push_back({"cr", replaceAll(lf, "\n", "\r")});
    out.push_back({"ns-on-envelope", movedDeclaration(doc)});
    /* not well-formed: markup after the document element, a prefix
     * declared twice on one tag */
    out.push_back({"trailing-element", doc + "<x/>"});
    size_t env = doc.find("Envelope ");
    if (env != std::string::npos) {
        std::string twice = doc;
        twice.insert(env + 9, "xmlns:d=\"urn:a\" xmlns:d=\"urn:b\" ");
        out.push_back({"declared-twice", twice});
    }
    bool ascii = true;
    for (char c : doc) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    const std::string decl = "encoding=\"UTF-8\"";
    if (doc.find(decl) != std::string::npos) {
        out.push_back({"encoding-lower", replaceAll(doc, decl, "encoding=\"utf-8\"")});
        out.push_back({"encoding-none", replaceAll(doc, " " + decl, "")});
        if (ascii) {
            out.push_back({"encoding-ascii", replaceAll(doc, decl, "encoding=\"US-ASCII\"")});
        }
        out.push_back({"encoding-latin1", replaceAll(doc, decl, "encoding=\"ISO-8859-1\"")});
        out.push_back({"encoding-utf16", replaceAll(doc, decl, "encoding=\"UTF-16\"")});
    }
    std::vector<Mutation> kept;
    for (Mutation& m : out) {
        if (!m.text.empty() && m.text != doc) {
            kept.push_back(std::move(m));
        }
    }
    return kept;
}

// ------------------------------------------------------------ the echo

std::string stem(const std::string& name) {
    return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}

TEST(EchoDifferential, EveryMutationIsRefusedOrEchoedWithItsMeaning) {
    const std::vector<CorpusFile>& files = corpusFiles();
    ASSERT_GT(files.size(), 400u);
    echocmp::Comparator cmp(examplesSchema());
    RtxContext srv;
    ASSERT_EQ(0, rtXmlInitContext(&srv));
    EchoTestRecord record;
    const char* seeds = getenv("ECHO_DIFF_SEEDS");
    std::set<std::string> seeded;                     // class/test pairs written
    std::map<std::string, std::array<int, 2>> counts; // echoed, refused
    int wrong = 0;
    for (const CorpusFile& f : files) {
        int row = testRow(f.test);
        ASSERT_GE(row, 0);
        std::vector<Mutation> ms = mutations(f.text);
        ms.insert(ms.begin(), {"none", f.text});
        bool messageEchoed = false;
        for (const Mutation& m : ms) {
            EchoThrough o = echoThrough(&srv, &record, row, m.text);
            const bool echoed = o.echoed;
            const std::string& reply = o.reply;
            messageEchoed = m.name == "none" ? echoed : messageEchoed;
            EXPECT_FALSE(echoed && m.selectsOtherMember)
                << "{\"" << m.name << "\", \"" << f.folder << "/" << stem(f.name)
                << "\"}: a hint that selects another union member type is echoed\nreply:\n"
                << reply;
            if (!echoed) {
                counts[m.name][1]++;
                EXPECT_FALSE(m.keptByServer && messageEchoed && !m.selectsOtherMember)
                    << "{\"" << m.name << "\", \"" << f.folder << "/" << stem(f.name)
                    << "\"}: refused, although the message itself is echoed\nrequest:\n"
                    << m.text;
                continue;
            }
            std::string verdict = echocmp::judgeEcho(cmp, f.test, m.text, reply);
            counts[m.name][0]++;
            if (!verdict.empty()) {
                wrong++;
                ADD_FAILURE() << "{\"" << m.name << "\", \"" << f.folder << "/" << stem(f.name)
                              << "\"}: " << verdict << "\nrequest:\n"
                              << m.text << "\nreply:\n"
                              << reply;
                continue;
            }
            if (seeds != nullptr && m.name != "none" && row % 8 == 0 &&
                seeded.insert(m.name + "/" + f.test).second) {
                /* not ending in -soap11: scripts/echoFuzzSeeds.py keeps it */
                std::string message = stem(f.name);
                message = message.substr(0, message.rfind("-soap11"));
                std::ofstream out(std::string(seeds) + "/mut-" + m.name + "-" + message,
                                  std::ios::binary);
                out.put(static_cast<char>(row));
                out << m.text;
            }
        }
    }
    rtxFreeContext(&srv);
    for (const auto& [name, n] : counts) {
        printf("[ diff ] %-21s echoed %4d refused %4d\n", name.c_str(), n[0], n[1]);
    }
    EXPECT_EQ(0, wrong);
}

} // namespace
