/* echoCompare.h - compares the echo element of a request with the echo
 * element of its reply by schema type.
 *
 * Used by the in-process corpus round trip and by the server's black-box
 * test. Documents are parsed with libxml2 (namespace-well-formed, no
 * network access, entities not substituted); the comparator then walks the
 * two echo elements side by side, guided by the generator's schema model
 * (echogen::Schema and its record layouts), so the type of every element and
 * attribute comes from the same description the generated code comes from:
 *  - names compare by namespace URI and local name; prefixes are free;
 *  - attributes compare as sets; a missing fixed attribute equals its value,
 *    a missing xsi:nil equals xsi:nil="false";
 *  - simple values compare after the type's white-space mode, numbers by
 *    value (+42 == 42, 1.0E1 == 10), booleans as truth values, binary
 *    values by their bytes (an odd hex digit count as if a 0 stood first,
 *    as the decoder reads it), QNames by namespace and local part;
 *  - the elements of an all group compare in any order;
 *  - character data of mixed content is not bound to any member; it is
 *    counted (mixedTextDropped) and not compared;
 *  - on an element of a declared type (not copied content), an attribute
 *    the type does not declare and the schema-instance hints (xsi:type,
 *    schemaLocation, ...) are passed over by the decoders: missing from the
 *    reply, they are not compared, and the value still compares by the
 *    declared type;
 *  - wildcard and anyType content compares as plain XML: names, attribute
 *    sets and text exactly, white space between elements ignored.
 * compareEcho returns "" when the two are equal, else the first difference
 * with the element path where it was found; compareDocuments does the same
 * for two whole documents.
 *
 * Typical use (link echogen_lib and LibXml2):
 *     echogen::Model model = echogen::parseModelFile("gen/examples.model");
 *     echogen::Schema schema = echogen::analyze(model);
 *     echocmp::Comparator cmp(schema);
 *     std::string diff = cmp.compareDocuments("IntElement", request, reply); */
#ifndef ECHOCOMPARE_H
#define ECHOCOMPARE_H

#include "layout.h"
#include "model.h"
#include "names.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace echocmp {

constexpr const char* kSoap11Ns = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kSoap12Ns = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

/* ------------------------------------------------------------ parsing */

struct DocFree {
    void operator()(xmlDocPtr doc) const {
        xmlFreeDoc(doc);
    }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

/* Parses text as a namespace-well-formed document without network access
 * and without substituting entities. Returns null and sets *why when the
 * text is not such a document. */
inline Doc parseDocument(const std::string& text, std::string* why) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) {
        *why = "no memory for the parser";
        return Doc();
    }
    Doc doc(xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (doc == nullptr || !ctxt->wellFormed || !ctxt->nsWellFormed) {
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        *why = std::string("not a namespace-well-formed document") +
               (err != nullptr && err->message != nullptr ? std::string(": ") + err->message : "");
        doc.reset();
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

inline std::string nsOf(const xmlNode* n) {
    return n->ns != nullptr && n->ns->href != nullptr ? reinterpret_cast<const char*>(n->ns->href)
                                                      : "";
}

inline std::string nameOf(const xmlNode* n) {
    return reinterpret_cast<const char*>(n->name);
}

inline bool isSoapNs(const std::string& uri) {
    return uri == kSoap11Ns || uri == kSoap12Ns;
}

inline xmlNodePtr firstElement(xmlNodePtr n) {
    for (; n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            return n;
        }
    }
    return nullptr;
}

/* The echo element: the first child element of the Body of the SOAP 1.1
 * or 1.2 envelope that is the document element (a Header is passed over).
 * Null, with *why set, when the document has no such element. */
inline xmlNodePtr echoElement(xmlDocPtr doc, std::string* why) {
    xmlNodePtr env = xmlDocGetRootElement(doc);
    if (env == nullptr || nameOf(env) != "Envelope" || !isSoapNs(nsOf(env))) {
        *why = "the document element is not a SOAP Envelope";
        return nullptr;
    }
    xmlNodePtr body = firstElement(env->children);
    if (body != nullptr && nameOf(body) == "Header" && isSoapNs(nsOf(body))) {
        body = firstElement(body->next);
    }
    if (body == nullptr || nameOf(body) != "Body" || !isSoapNs(nsOf(body))) {
        *why = "the envelope has no Body";
        return nullptr;
    }
    xmlNodePtr echo = firstElement(body->children);
    if (echo == nullptr) {
        *why = "the Body is empty";
    }
    return echo;
}

/* ------------------------------------------------------- simple values */

inline bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/* The value after the white-space mode: replace turns tab, CR and LF into
 * spaces; collapse also trims and joins runs of spaces. */
inline std::string applyWhiteSpace(const std::string& text, echogen::WhiteSpace ws) {
    if (ws == echogen::WhiteSpace::Preserve) {
        return text;
    }
    std::string out;
    for (char c : text) {
        char d = isXmlSpace(c) ? ' ' : c;
        if (ws == echogen::WhiteSpace::Collapse && d == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += d;
    }
    if (ws == echogen::WhiteSpace::Collapse && !out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

/* Canonical text of an xsd:decimal or integer lexical value: no '+', no
 * leading zeros, no trailing fraction zeros, no "-0"; "" when the text is
 * not one. */
inline std::string canonicalDecimal(const std::string& text, bool integerOnly) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        i++;
    }
    std::string whole;
    std::string fraction;
    bool point = false;
    bool digits = false;
    for (; i < text.size(); i++) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            (point ? fraction : whole) += c;
            digits = true;
        } else if (c == '.' && !point && !integerOnly) {
            point = true;
        } else {
            return "";
        }
    }
    if (!digits) {
        return "";
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    if (whole.empty() && fraction.empty()) {
        return "0";
    }
    return (negative ? "-" : "") + (whole.empty() ? "0" : whole) +
           (fraction.empty() ? "" : "." + fraction);
}

/* Parses an xsd:float or xsd:double lexical value (INF, -INF, NaN
 * included); false when it is none. */
inline bool parseReal(const std::string& text, bool single, double* out) {
    if (text == "INF" || text == "+INF") {
        *out = HUGE_VAL;
        return true;
    }
    if (text == "-INF") {
        *out = -HUGE_VAL;
        return true;
    }
    if (text == "NaN") {
        *out = std::nan("");
        return true;
    }
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    *out = single ? static_cast<double>(std::strtof(text.c_str(), &end))
                  : std::strtod(text.c_str(), &end);
    /* a finite text beyond the type's range is no value of it (only the
     * INF literals are infinite) */
    return end != nullptr && *end == '\0' && !std::isinf(*out);
}

inline int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

/* The bytes of a base64 text (white space ignored); false when it is not
 * base64. */
inline bool decodeBase64(const std::string& text, std::string* out) {
    std::string digits;
    for (char c : text) {
        if (!isXmlSpace(c)) {
            digits += c;
        }
    }
    if (digits.size() % 4 != 0) {
        return false;
    }
    out->clear();
    for (size_t i = 0; i < digits.size(); i += 4) {
        uint32_t bits = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; k++) {
            char c = digits[i + k];
            int d = base64Digit(c);
            if (c == '=' && i + 4 == digits.size() && k >= 2) {
                pad++;
                d = 0;
            } else if (d < 0 || pad > 0) {
                return false;
            }
            bits = (bits << 6) | static_cast<uint32_t>(d);
        }
        for (int k = 0; k < 3 - pad; k++) {
            *out += static_cast<char>((bits >> (16 - 8 * k)) & 0xFF);
        }
    }
    return true;
}

/* A QName value as "{namespace}local", its prefix resolved at node. */
inline std::string expandQName(xmlNodePtr node, const std::string& text) {
    size_t colon = text.find(':');
    std::string prefix = colon == std::string::npos ? "" : text.substr(0, colon);
    std::string local = colon == std::string::npos ? text : text.substr(colon + 1);
    xmlNsPtr ns =
        xmlSearchNs(node->doc, node,
                    prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
    std::string uri = ns != nullptr ? reinterpret_cast<const char*>(ns->href) : "";
    if (ns == nullptr && !prefix.empty()) {
        uri = "?" + prefix; /* an undeclared prefix stays visible */
    }
    return "{" + uri + "}" + local;
}

/* The schema type of one simple value: its built-in (or base) type and
 * white-space mode. */
struct ValueType {
    std::string builtin;
    echogen::WhiteSpace ws = echogen::WhiteSpace::Preserve;
};

inline bool isIntegerType(const std::string& b) {
    static const char* const kIntegers[] = {"integer",
                                            "nonPositiveInteger",
                                            "negativeInteger",
                                            "long",
                                            "int",
                                            "short",
                                            "byte",
                                            "nonNegativeInteger",
                                            "unsignedLong",
                                            "unsignedInt",
                                            "unsignedShort",
                                            "unsignedByte",
                                            "positiveInteger"};
    for (const char* k : kIntegers) {
        if (b == k) {
            return true;
        }
    }
    return false;
}

/* The built-in types of XML Schema derived by restriction from another
 * built-in, with that one (string and decimal begin the chains). */
inline const std::string* builtinBase(const std::string& t) {
    static const std::map<std::string, std::string> kBase = {
        {"normalizedString", "string"},
        {"token", "normalizedString"},
        {"language", "token"},
        {"Name", "token"},
        {"NCName", "Name"},
        {"ID", "NCName"},
        {"IDREF", "NCName"},
        {"ENTITY", "NCName"},
        {"NMTOKEN", "token"},
        {"integer", "decimal"},
        {"nonPositiveInteger", "integer"},
        {"negativeInteger", "nonPositiveInteger"},
        {"long", "integer"},
        {"int", "long"},
        {"short", "int"},
        {"byte", "short"},
        {"nonNegativeInteger", "integer"},
        {"unsignedLong", "nonNegativeInteger"},
        {"unsignedInt", "unsignedLong"},
        {"unsignedShort", "unsignedInt"},
        {"unsignedByte", "unsignedShort"},
        {"positiveInteger", "nonNegativeInteger"}};
    auto it = kBase.find(t);
    return it == kBase.end() ? nullptr : &it->second;
}

/* Whether built-in t is base or derived from it. */
inline bool builtinDerives(std::string t, const std::string& base) {
    for (int depth = 0; depth < 8; depth++) {
        if (t == base) {
            return true;
        }
        const std::string* up = builtinBase(t);
        if (up == nullptr) {
            return false;
        }
        t = *up;
    }
    return false;
}

/* The white space of a built-in type: kept by string, replaced by
 * normalizedString, collapsed by every other simple type. */
inline echogen::WhiteSpace builtinWhiteSpace(const std::string& t) {
    return t == "string"             ? echogen::WhiteSpace::Preserve
           : t == "normalizedString" ? echogen::WhiteSpace::Replace
                                     : echogen::WhiteSpace::Collapse;
}

/* Whether a lexical value (white space applied) is of type t's lexical
 * space: the numbers and booleans by their forms, an integer type within
 * its range too; every text is a string's. */
inline bool inLexicalSpace(const std::string& text, const ValueType& t) {
    const std::string v = applyWhiteSpace(text, t.ws);
    const std::string& k = t.builtin;
    if (isIntegerType(k)) {
        std::string c = canonicalDecimal(v, true);
        if (c.empty()) {
            return false;
        }
        static const std::map<std::string, std::pair<long long, long long>> kRange = {
            {"int", {INT32_MIN, INT32_MAX}},    {"short", {INT16_MIN, INT16_MAX}},
            {"byte", {INT8_MIN, INT8_MAX}},     {"unsignedInt", {0, UINT32_MAX}},
            {"unsignedShort", {0, UINT16_MAX}}, {"unsignedByte", {0, UINT8_MAX}}};
        auto r = kRange.find(k);
        if (r == kRange.end()) {
            return true; /* the unbounded and 64-bit ones: not needed finer here */
        }
        errno = 0;
        long long n = std::strtoll(c.c_str(), nullptr, 10);
        return errno == 0 && n >= r->second.first && n <= r->second.second;
    }
    if (k == "decimal") {
        return !canonicalDecimal(v, false).empty();
    }
    if (k == "float" || k == "double") {
        double d = 0;
        return parseReal(v, k == "float", &d);
    }
    if (k == "boolean") {
        return v == "true" || v == "false" || v == "1" || v == "0";
    }
    return true;
}

/* True when the two lexical values a (at node na) and b (at node nb) are
 * the same value of type t. A value that is not of its type's lexical
 * space compares as text. */
inline bool sameValue(const std::string& a, xmlNodePtr na, const std::string& b, xmlNodePtr nb,
                      const ValueType& t) {
    std::string x = applyWhiteSpace(a, t.ws);
    std::string y = applyWhiteSpace(b, t.ws);
    const std::string& k = t.builtin;
    if (k == "boolean") {
        auto truth = [](const std::string& v) {
            return v == "true" || v == "1" ? 1 : v == "false" || v == "0" ? 0 : -1;
        };
        if (truth(x) >= 0 && truth(y) >= 0) {
            return truth(x) == truth(y);
        }
    } else if (isIntegerType(k) || k == "decimal") {
        std::string cx = canonicalDecimal(x, k != "decimal");
        std::string cy = canonicalDecimal(y, k != "decimal");
        if (!cx.empty() && !cy.empty()) {
            return cx == cy;
        }
    } else if (k == "float" || k == "double") {
        double dx = 0;
        double dy = 0;
        if (parseReal(x, k == "float", &dx) && parseReal(y, k == "float", &dy)) {
            return dx == dy || (std::isnan(dx) && std::isnan(dy));
        }
    } else if (k == "hexBinary") {
        /* an odd digit count reads as if a 0 stood first (kept on purpose) */
        auto upper = [](std::string v) {
            if (v.size() % 2 != 0) {
                v.insert(v.begin(), '0');
            }
            for (char& c : v) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            return v;
        };
        return upper(x) == upper(y);
    } else if (k == "base64Binary") {
        std::string bx;
        std::string by;
        if (decodeBase64(x, &bx) && decodeBase64(y, &by)) {
            return bx == by;
        }
    } else if (k == "QName") {
        return expandQName(na, x) == expandQName(nb, y);
    }
    return x == y;
}

/* --------------------------------------------------------- comparator */

class Comparator {
  public:
    explicit Comparator(const echogen::Schema& schema) : s_(schema) {}

    /* Compares the echo elements of one test (by its name T). Returns ""
     * when they are equal by schema type, else the first difference. */
    std::string compareEcho(const std::string& test, xmlNodePtr request, xmlNodePtr reply) {
        const echogen::Layout* l = s_.find(echogen::elementRecord(echogen::echoElementName(test)));
        if (l == nullptr) {
            return "no echo element record for test " + test;
        }
        std::string path = nameOf(request);
        if (std::string d = sameName(request, reply, path); !d.empty()) {
            return d;
        }
        return record(request, reply, *l, path);
    }

    /* Parses both documents and compares their echo elements: "" when
     * equal, else what is wrong with a document or the first difference. */
    std::string compareDocuments(const std::string& test, const std::string& request,
                                 const std::string& reply) {
        std::string why;
        Doc a = parseDocument(request, &why);
        if (a == nullptr) {
            return "request: " + why;
        }
        Doc b = parseDocument(reply, &why);
        if (b == nullptr) {
            return "reply: " + why;
        }
        return compareParsed(test, a.get(), b.get());
    }

    /* compareDocuments for two parsed documents. */
    std::string compareParsed(const std::string& test, xmlDocPtr a, xmlDocPtr b) {
        std::string why;
        xmlNodePtr ea = echoElement(a, &why);
        if (ea == nullptr) {
            return "request: " + why;
        }
        xmlNodePtr eb = echoElement(b, &why);
        if (eb == nullptr) {
            return "reply: " + why;
        }
        return compareEcho(test, ea, eb);
    }

    /* Elements whose character data was passed over as mixed content. */
    int mixedTextDropped() const {
        return mixedDropped_;
    }

    using Key = std::pair<std::string, std::string>; /* namespace URI, local name */

    /* What one record binds, with inline groups, base and extension parts
     * flattened: child elements and attributes by name, simple content, a
     * union value, wildcards, mixed content. */
    struct Content {
        std::map<Key, const echogen::Member*> elems;
        std::map<Key, const echogen::Member*> attrs;
        const echogen::Member* text = nullptr;
        const echogen::Member* unionValue = nullptr;
        bool any = false; /* wildcard elements (no type here has wildcard attributes) */
        bool mixed = false;
        bool unordered = false;
    };

    /* The content of record l, as the comparator reads its elements. */
    Content contentOf(const echogen::Layout& l) const {
        Content c;
        collect(l, c);
        return c;
    }

  private:
    std::string nsUri(int row) const {
        const auto& spaces = s_.model->namespaces;
        return row >= 1 && row <= static_cast<int>(spaces.size())
                   ? spaces[static_cast<size_t>(row - 1)].uri
                   : "";
    }

    const echogen::Layout& layoutOf(const std::string& name) const {
        const echogen::Layout* l = s_.find(name);
        if (l == nullptr) {
            throw std::runtime_error("no layout for record " + name);
        }
        return *l;
    }

    static bool inlinePart(const echogen::Member& m) {
        return m.part != nullptr &&
               (m.part->kind == echogen::PartKind::Group ||
                m.part->kind == echogen::PartKind::Base || m.part->kind == echogen::PartKind::Ext);
    }

    /* How the comparator treats a value of a kind: not at all (record
     * bookkeeping), as a simple value, as plain XML, as a nested record, as
     * a repetition or choice (by the member's particle), as a placeholder. */
    enum class Form { None, Simple, Raw, Record, Repeated, Choice, Placeholder };

    static Form formOf(echogen::CKind kind) {
        switch (kind) {
        case echogen::CKind::Presence:
        case echogen::CKind::NsAttrs:
        case echogen::CKind::ElemOrder:
            return Form::None;
        case echogen::CKind::Text:
        case echogen::CKind::HexBinary:
        case echogen::CKind::Base64Binary:
        case echogen::CKind::Bool:
        case echogen::CKind::Decimal:
        case echogen::CKind::Float:
        case echogen::CKind::Double:
        case echogen::CKind::I8:
        case echogen::CKind::I16:
        case echogen::CKind::I32:
        case echogen::CKind::I64:
        case echogen::CKind::U8:
        case echogen::CKind::U16:
        case echogen::CKind::U32:
        case echogen::CKind::U64:
        case echogen::CKind::Code16:
        case echogen::CKind::BigIntText:
            return Form::Simple;
        case echogen::CKind::Raw:
            return Form::Raw;
        case echogen::CKind::Record:
            return Form::Record;
        case echogen::CKind::List:
        case echogen::CKind::Array:
            return Form::Repeated;
        case echogen::CKind::Choice:
            return Form::Choice;
        case echogen::CKind::Placeholder:
            return Form::Placeholder;
        }
        return Form::None;
    }

    /* The member's element or attribute, by namespace and local name. */
    void bind(Content& c, const echogen::Member& m) const {
        (m.attribute ? c.attrs : c.elems)[{nsUri(m.nsRow), m.xmlName}] = &m;
    }

    void collect(const echogen::Layout& l, Content& c) const {
        c.mixed = c.mixed || l.rec->mixed;
        c.unordered = c.unordered || l.rec->compositor == echogen::Compositor::All;
        for (const echogen::Member& m : l.members) {
            bool content = m.part != nullptr && m.part->kind == echogen::PartKind::Content;
            switch (formOf(m.kind)) {
            case Form::None:
                break;
            case Form::Placeholder:
                /* an element that carries no value (a placeholder word
                 * without an element name stands for no element at all) */
                if (!m.xmlName.empty()) {
                    bind(c, m);
                }
                break;
            case Form::Choice:
                if (l.rec->compositor == echogen::Compositor::Union) {
                    c.unionValue = &m;
                } else {
                    for (const echogen::Member& alt : m.alts) {
                        bind(c, alt);
                    }
                }
                break;
            case Form::Record:
                if (inlinePart(m)) {
                    collect(layoutOf(m.record), c);
                } else {
                    bind(c, m);
                }
                break;
            case Form::Repeated:
                if (m.part != nullptr && m.part->kind == echogen::PartKind::Any) {
                    c.any = true;
                } else if (m.itemKind == echogen::CKind::Record && inlinePart(m)) {
                    collect(layoutOf(m.itemRecord), c);
                } else {
                    bind(c, m);
                }
                break;
            case Form::Simple:
            case Form::Raw:
                if (content) {
                    c.text = &m;
                } else {
                    bind(c, m);
                }
                break;
            }
        }
    }

    static std::string sameName(xmlNodePtr a, xmlNodePtr b, const std::string& path) {
        if (nsOf(a) != nsOf(b) || nameOf(a) != nameOf(b)) {
            return path + ": element {" + nsOf(a) + "}" + nameOf(a) + " came back as {" + nsOf(b) +
                   "}" + nameOf(b);
        }
        return "";
    }

    /* Attributes of an element by {namespace, local name}. */
    static std::map<Key, std::string> attributes(xmlNodePtr n) {
        std::map<Key, std::string> out;
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
            std::string uri =
                a->ns != nullptr ? reinterpret_cast<const char*>(a->ns->href) : std::string();
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            out[{uri, reinterpret_cast<const char*>(a->name)}] =
                v != nullptr ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
        }
        return out;
    }

    static bool isNil(xmlNodePtr n) {
        auto attrs = attributes(n);
        auto it = attrs.find({kXsiNs, "nil"});
        if (it == attrs.end()) {
            return false;
        }
        std::string v = applyWhiteSpace(it->second, echogen::WhiteSpace::Collapse);
        return v == "true" || v == "1";
    }

    /* The element's character data; *hasElements tells whether it has
     * child elements besides. */
    static std::string textOf(xmlNodePtr n, bool* hasElements) {
        std::string out;
        *hasElements = false;
        for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                out += reinterpret_cast<const char*>(c->content);
            } else if (c->type == XML_ELEMENT_NODE || c->type == XML_ENTITY_REF_NODE) {
                *hasElements = true;
            }
        }
        return out;
    }

    /* The significant children: elements, and text that is not only
     * white space (an entity reference counts as an element, so that it
     * never compares equal silently). */
    static std::vector<xmlNodePtr> children(xmlNodePtr n, std::string* text) {
        std::vector<xmlNodePtr> out;
        for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
            if (c->type == XML_ELEMENT_NODE || c->type == XML_ENTITY_REF_NODE) {
                out.push_back(c);
            } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                std::string t = reinterpret_cast<const char*>(c->content);
                if (t.find_first_not_of(" \t\r\n") != std::string::npos) {
                    *text += t;
                }
            }
        }
        return out;
    }

    static ValueType valueType(const echogen::Member& m) {
        return ValueType{m.builtin, m.ws};
    }

    /* The attributes of a and b as sets, by the attributes that c, the
     * content of the element's declared type, declares; c is null for
     * copied content (anyType and anySimpleType elements, wildcard
     * markup), whose attributes are echoed as written. */
    std::string attributeSet(xmlNodePtr a, xmlNodePtr b, const Content* c,
                             const std::string& path) const {
        auto ax = attributes(a);
        auto bx = attributes(b);
        std::map<Key, int> keys;
        for (const auto& kv : ax) {
            keys[kv.first] |= 1;
        }
        for (const auto& kv : bx) {
            keys[kv.first] |= 2;
        }
        for (const auto& [key, sides] : keys) {
            std::string where =
                path + "/@" + (key.first.empty() ? "" : "{" + key.first + "}") + key.second;
            const echogen::Member* m = nullptr;
            if (c != nullptr) {
                auto it = c->attrs.find(key);
                m = it == c->attrs.end() ? nullptr : it->second;
            }
            if (sides != 3) {
                const std::string& only = sides == 1 ? ax[key] : bx[key];
                if (key == Key{kXsiNs, "nil"} && !isNil(sides == 1 ? a : b)) {
                    continue; /* xsi:nil="false" says what its absence says */
                }
                if (sides == 1 && c != nullptr && m == nullptr && key != Key{kXsiNs, "nil"}) {
                    /* An attribute the element's type does not declare
                     * (its record or value has no place for it) is passed
                     * over by the decoders, and so are the schema-instance
                     * hints: an xsi:type (the value is read, and compared
                     * below, by the declared type), schemaLocation and the
                     * like. A nil is never dropped; copied content (c
                     * null) keeps every attribute as written. */
                    continue;
                }
                if (m != nullptr && !m->fixed.empty() &&
                    sameValue(only, sides == 1 ? a : b, m->fixed, sides == 1 ? a : b,
                              valueType(*m))) {
                    continue; /* an absent fixed attribute has its fixed value */
                }
                return where + (sides == 1 ? ": dropped from the reply" : ": added by the reply");
            }
            ValueType t{"", echogen::WhiteSpace::Preserve};
            if (m != nullptr) {
                t = valueType(*m);
            } else if (key.first == kXsiNs && (key.second == "nil" || key.second == "type")) {
                t = ValueType{key.second == "nil" ? "boolean" : "QName",
                              echogen::WhiteSpace::Collapse};
            }
            if (!sameValue(ax[key], a, bx[key], b, t)) {
                return where + ": '" + ax[key] + "' came back as '" + bx[key] + "'";
            }
        }
        return "";
    }

    std::string record(xmlNodePtr a, xmlNodePtr b, const echogen::Layout& l,
                       const std::string& path) {
        const Content c = contentOf(l);
        if (std::string d = attributeSet(a, b, &c, path); !d.empty()) {
            return d;
        }
        if (isNil(a) || isNil(b)) {
            return "";
        }
        if (c.text != nullptr || c.unionValue != nullptr) {
            return simple(a, b,
                          c.text != nullptr ? std::vector<const echogen::Member*>{c.text}
                                            : alternatives(*c.unionValue),
                          path);
        }
        std::string textA;
        std::string textB;
        std::vector<xmlNodePtr> ka = children(a, &textA);
        std::vector<xmlNodePtr> kb = children(b, &textB);
        if (c.mixed) {
            mixedDropped_ += textA.empty() ? 0 : 1;
        } else if (!textA.empty() || !textB.empty()) {
            return path + ": character data '" + textA + "' came back as '" + textB + "'";
        }
        if (c.unordered) {
            auto byName = [](xmlNodePtr x, xmlNodePtr y) {
                return Key{nsOf(x), nameOf(x)} < Key{nsOf(y), nameOf(y)};
            };
            std::stable_sort(ka.begin(), ka.end(), byName);
            std::stable_sort(kb.begin(), kb.end(), byName);
        }
        for (size_t i = 0; i < std::max(ka.size(), kb.size()); i++) {
            if (i >= ka.size() || i >= kb.size()) {
                xmlNodePtr extra = i >= ka.size() ? kb[i] : ka[i];
                return path + ": element " + nameOf(extra) +
                       (i >= ka.size() ? " added by the reply" : " dropped from the reply");
            }
            std::string sub = path + "/" + nameOf(ka[i]);
            if (ka[i]->type != XML_ELEMENT_NODE || kb[i]->type != XML_ELEMENT_NODE) {
                return sub + ": entity reference";
            }
            if (std::string d = sameName(ka[i], kb[i], sub); !d.empty()) {
                return d;
            }
            auto it = c.elems.find({nsOf(ka[i]), nameOf(ka[i])});
            std::string d;
            if (it != c.elems.end()) {
                d = member(ka[i], kb[i], *it->second, sub);
            } else if (c.any) {
                d = plainXml(ka[i], kb[i], sub);
            } else {
                d = sub + ": element not in the schema of " + l.name;
            }
            if (!d.empty()) {
                return d;
            }
        }
        return "";
    }

    static std::vector<const echogen::Member*> alternatives(const echogen::Member& choice) {
        std::vector<const echogen::Member*> out;
        for (const echogen::Member& alt : choice.alts) {
            out.push_back(&alt);
        }
        return out;
    }

    /* The type that the type hint (xsi:type) of n names, by the
     * namespaces in scope at n: a built-in of XML Schema, or a simple type
     * of the model (its base and white space); none for no hint or another
     * type. */
    std::optional<ValueType> hintOf(xmlNodePtr n) const {
        xmlChar* raw = xmlGetNsProp(n, BAD_CAST "type", BAD_CAST kXsiNs);
        if (raw == nullptr) {
            return std::nullopt;
        }
        std::string qname =
            applyWhiteSpace(reinterpret_cast<const char*>(raw), echogen::WhiteSpace::Collapse);
        xmlFree(raw);
        size_t colon = qname.find(':');
        std::string prefix = colon == std::string::npos ? "" : qname.substr(0, colon);
        std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
        xmlNsPtr ns = xmlSearchNs(n->doc, n, prefix.empty() ? nullptr : BAD_CAST prefix.c_str());
        std::string uri =
            ns != nullptr && ns->href != nullptr ? reinterpret_cast<const char*>(ns->href) : "";
        if (uri == "http://www.w3.org/2001/XMLSchema") {
            return ValueType{local, builtinWhiteSpace(local)};
        }
        if (uri != targetNamespace()) {
            return std::nullopt;
        }
        auto base = [](const std::string& xsd) { return xsd.substr(xsd.find(':') + 1); };
        for (const echogen::SimpleType& t : s_.model->simples) {
            if (t.name == local) {
                auto ws = t.facets.find("whiteSpace");
                std::string b = base(t.base);
                return ValueType{b, ws == t.facets.end() ? builtinWhiteSpace(b)
                                                         : echogen::whiteSpaceNamed(ws->second)};
            }
        }
        for (const echogen::EnumType& t : s_.model->enums) {
            if (t.name == local) {
                return ValueType{base(t.base), builtinWhiteSpace(base(t.base))};
            }
        }
        return std::nullopt;
    }

    std::string targetNamespace() const {
        for (const echogen::Namespace& ns : s_.model->namespaces) {
            if (ns.row == s_.model->targetNs) {
                return ns.uri;
            }
        }
        return "";
    }

    /* How the value of n is read when its declared type is the built-in
     * type of m (a value of a type the model names takes no hint but its
     * own): by a hinted type derived from it whose white space is stricter
     * than the declared type's own (a dateTime's is collapse, though its
     * text is echoed as it came), with the stricter of the two white
     * spaces; else by m. */
    ValueType readingType(xmlNodePtr n, const echogen::Member& m) const {
        ValueType declared = valueType(m);
        bool builtin = m.part == nullptr || m.part->type.rfind("xsd:", 0) == 0;
        std::optional<ValueType> hint = builtin ? hintOf(n) : std::nullopt;
        if (!hint || !builtinDerives(hint->builtin, declared.builtin) ||
            hint->ws <= builtinWhiteSpace(declared.builtin)) {
            return declared;
        }
        hint->ws = std::max(hint->ws, declared.ws);
        return *hint;
    }

    /* The member of a union that the value of n is of: the one its hint
     * picks, else the first whose lexical space holds the text. */
    const echogen::Member* unionMember(xmlNodePtr n, const std::string& text,
                                       const std::vector<const echogen::Member*>& alts,
                                       ValueType* reading) const {
        std::optional<ValueType> hint = hintOf(n);
        for (const echogen::Member* m : alts) {
            if (hint && builtinDerives(hint->builtin, m->builtin)) {
                *reading = readingType(n, *m);
                return m;
            }
        }
        for (const echogen::Member* m : alts) {
            if (inLexicalSpace(text, valueType(*m))) {
                *reading = valueType(*m);
                return m;
            }
        }
        return nullptr;
    }

    /* Simple content of one type, or of a union of several: the request's
     * value (a) is read by its type hint where the hint names a type
     * derived from the declared one (a union's member, a built-in type
     * with stricter white space), the reply's (b, which carries no hint)
     * by the declared type; a union's two values must be of one member. */
    std::string simple(xmlNodePtr a, xmlNodePtr b, const std::vector<const echogen::Member*>& types,
                       const std::string& path) const {
        bool ea = false;
        bool eb = false;
        std::string ta = textOf(a, &ea);
        std::string tb = textOf(b, &eb);
        if (ea || eb) {
            return path + ": child elements where a simple value belongs";
        }
        const echogen::Member* m = types.size() == 1 ? types[0] : nullptr;
        ValueType reading = m != nullptr ? readingType(a, *m) : ValueType{};
        ValueType replyReading = reading;
        if (m == nullptr) {
            m = unionMember(a, ta, types, &reading);
            const echogen::Member* mb = unionMember(b, tb, types, &replyReading);
            if (m == nullptr || m != mb) {
                return path + ": '" + ta + "' came back as '" + tb + "' of another member type";
            }
        }
        if (sameValue(applyWhiteSpace(ta, reading.ws), a, tb, b, valueType(*m))) {
            return "";
        }
        return path + ": '" + ta + "' came back as '" + tb + "'";
    }

    std::string member(xmlNodePtr a, xmlNodePtr b, const echogen::Member& m,
                       const std::string& path) {
        bool listItem = m.kind == echogen::CKind::List || m.kind == echogen::CKind::Array;
        bool repeated = listItem && m.part != nullptr &&
                        m.part->kind == echogen::PartKind::Element &&
                        (m.part->occurs.repeated() || m.part->asList);
        echogen::CKind kind = repeated ? m.itemKind : m.kind;
        const std::string& rec = repeated ? m.itemRecord : m.record;
        switch (formOf(kind)) {
        case Form::Record:
            if (std::string d = sameNil(a, b, path); !d.empty()) {
                return d;
            }
            return record(a, b, layoutOf(rec), path);
        case Form::Raw:
            return plainXml(a, b, path);
        case Form::Placeholder:
            return attributeSet(a, b, &noAttributes(), path);
        case Form::None:
        case Form::Simple:
        case Form::Repeated: /* a list type's value: its items as one text */
        case Form::Choice:
            break;
        }
        /* A simple value: its type declares no attributes; nil on both or
         * neither, then the value. */
        if (std::string d = attributeSet(a, b, &noAttributes(), path); !d.empty()) {
            return d;
        }
        if (isNil(a) || isNil(b)) {
            return "";
        }
        return simple(a, b, {&m}, path);
    }

    /* The content of a type that declares no attributes (a simple value,
     * a placeholder). */
    static const Content& noAttributes() {
        static const Content none;
        return none;
    }

    static std::string sameNil(xmlNodePtr a, xmlNodePtr b, const std::string& path) {
        return isNil(a) == isNil(b) ? "" : path + ": nil on one side only";
    }

    /* Wildcard and anyType content: names, attribute sets and text exactly;
     * white space between elements does not count. */
    std::string plainXml(xmlNodePtr a, xmlNodePtr b, const std::string& path) const {
        if (std::string d = sameName(a, b, path); !d.empty()) {
            return d;
        }
        if (std::string d = attributeSet(a, b, nullptr, path); !d.empty()) {
            return d;
        }
        std::string textA;
        std::string textB;
        std::vector<xmlNodePtr> ka = children(a, &textA);
        std::vector<xmlNodePtr> kb = children(b, &textB);
        if (ka.empty() && kb.empty()) {
            bool ea = false;
            bool eb = false;
            textA = textOf(a, &ea);
            textB = textOf(b, &eb);
        }
        if (textA != textB) {
            return path + ": text '" + textA + "' came back as '" + textB + "'";
        }
        if (ka.size() != kb.size()) {
            return path + ": " + std::to_string(ka.size()) + " child elements came back as " +
                   std::to_string(kb.size());
        }
        for (size_t i = 0; i < ka.size(); i++) {
            if (ka[i]->type != XML_ELEMENT_NODE || kb[i]->type != XML_ELEMENT_NODE) {
                return path + ": entity reference";
            }
            if (std::string d = plainXml(ka[i], kb[i], path + "/" + nameOf(ka[i])); !d.empty()) {
                return d;
            }
        }
        return "";
    }

    const echogen::Schema& s_;
    int mixedDropped_ = 0;
};

} // namespace echocmp

#endif
