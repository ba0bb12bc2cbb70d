/* layout.cpp - model checks and the binding rules of the generated records.
 *
 * Rules (one place each):
 *  - a member's kind follows its type (builtinKind, typeKind); an integer
 *    element is held as text, an integer attribute or restriction as int32;
 *  - a repetition that is the record's whole content is `_elemList`, or
 *    `n` + `_elemArray` for a text element with a finite bound; any other
 *    repetition is a list named after its element;
 *  - a nested group is `_seq<pos>` / `_choice<pos>` (pos = its place among
 *    the content particles), the whole content group is named after its
 *    record with a lower-case first letter, a base part `_base`, an
 *    extension part `_ext`, simple content `_content`;
 *  - optional members get presence bits in member order; an element member
 *    that shares its name with an attribute takes the collision suffix;
 *  - a type record whose whole content is one repetition gets an append
 *    helper whose form follows the item kind. */
#include "layout.h"

#include "names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

namespace echogen {

namespace {

// One row of the built-in type table: the XSD local name, the kind an element of that type is held
// as, the kind an attribute of it is held as, and whether the type is a whitespace-separated list.
struct Builtin {
    const char* name;
    CKind elem;
    CKind attr;
    bool list;
};

// Only "integer" differs between its element and attribute kinds: an element keeps the digits as
// text (BigIntText), an attribute or restriction is an int32. The three list types are held as
// List and are refused by builtinKind.
const Builtin kBuiltins[] = {
    {"string", CKind::Text, CKind::Text, false},
    {"normalizedString", CKind::Text, CKind::Text, false},
    {"token", CKind::Text, CKind::Text, false},
    {"language", CKind::Text, CKind::Text, false},
    {"Name", CKind::Text, CKind::Text, false},
    {"NCName", CKind::Text, CKind::Text, false},
    {"NMTOKEN", CKind::Text, CKind::Text, false},
    {"ID", CKind::Text, CKind::Text, false},
    {"IDREF", CKind::Text, CKind::Text, false},
    {"ENTITY", CKind::Text, CKind::Text, false},
    {"anyURI", CKind::Text, CKind::Text, false},
    {"QName", CKind::Text, CKind::Text, false},
    {"duration", CKind::Text, CKind::Text, false},
    {"dateTime", CKind::Text, CKind::Text, false},
    {"time", CKind::Text, CKind::Text, false},
    {"date", CKind::Text, CKind::Text, false},
    {"gYearMonth", CKind::Text, CKind::Text, false},
    {"gYear", CKind::Text, CKind::Text, false},
    {"gMonthDay", CKind::Text, CKind::Text, false},
    {"gDay", CKind::Text, CKind::Text, false},
    {"gMonth", CKind::Text, CKind::Text, false},
    {"anyType", CKind::Raw, CKind::Raw, false},
    {"anySimpleType", CKind::Raw, CKind::Raw, false},
    {"hexBinary", CKind::HexBinary, CKind::HexBinary, false},
    {"base64Binary", CKind::Base64Binary, CKind::Base64Binary, false},
    {"boolean", CKind::Bool, CKind::Bool, false},
    {"decimal", CKind::Decimal, CKind::Decimal, false},
    {"float", CKind::Float, CKind::Float, false},
    {"double", CKind::Double, CKind::Double, false},
    {"long", CKind::I64, CKind::I64, false},
    {"unsignedLong", CKind::U64, CKind::U64, false},
    {"int", CKind::I32, CKind::I32, false},
    {"nonPositiveInteger", CKind::I32, CKind::I32, false},
    {"negativeInteger", CKind::I32, CKind::I32, false},
    {"unsignedInt", CKind::U32, CKind::U32, false},
    {"nonNegativeInteger", CKind::U32, CKind::U32, false},
    {"positiveInteger", CKind::U32, CKind::U32, false},
    {"short", CKind::I16, CKind::I16, false},
    {"unsignedShort", CKind::U16, CKind::U16, false},
    {"byte", CKind::I8, CKind::I8, false},
    {"unsignedByte", CKind::U8, CKind::U8, false},
    {"integer", CKind::BigIntText, CKind::I32, false},
    {"NMTOKENS", CKind::List, CKind::List, true},
    {"IDREFS", CKind::List, CKind::List, true},
    {"ENTITIES", CKind::List, CKind::List, true},
};

// Only names with the "xsd:" prefix are looked up; the prefix is cut off and the rest is matched
// exactly against the table. For example "xsd:int" gives the int row, while "int" or "xs:int" give
// null.
const Builtin* findBuiltin(const std::string& type) {
    if (type.rfind("xsd:", 0) != 0) {
        return nullptr;
    }
    std::string local = type.substr(4);
    for (const Builtin& b : kBuiltins) {
        if (local == b.name) {
            return &b;
        }
    }
    return nullptr;
}

/* Text enumerations are held as codes; every other one as its number. */
bool isTextEnumBase(const std::string& base) {
    // Enumerations of these bases are held as 16-bit codes into a text table, so their values are
    // compared as written and never parsed as numbers; this includes the floating-point and
    // decimal bases.
    static const std::set<std::string> kText = {"xsd:string", "xsd:NMTOKEN", "xsd:double",
                                                "xsd:decimal", "xsd:float"};
    return kText.count(base) != 0;
}

// Any base other than these three falls back to I32, so an enumeration over xsd:short or xsd:byte
// still stores an int32.
CKind numericEnumWidth(const std::string& base) {
    if (base == "xsd:long") {
        return CKind::I64;
    }
    if (base == "xsd:unsignedLong") {
        return CKind::U64;
    }
    if (base == "xsd:unsignedInt") {
        return CKind::U32;
    }
    return CKind::I32;
}

// Reads the scalar flag of the kind table; buildLayout uses it to choose a value list over a
// pointer list for an append helper.
bool isScalar(CKind k) {
    return kindInfo(k).scalar;
}

// Builds a Schema from a Model in one pass of run(); each step reads the maps filled by the steps
// before it, so the order in run() must be kept.
class Analyzer {
  public:
    // The schema keeps a pointer to the model, so the model must outlive the returned Schema and
    // every Layout in it.
    explicit Analyzer(const Model& m) : m_(m) {
        s_.model = &m;
    }

    // indexNames must come before any layout is built, because typeKind resolves types through its
    // maps. Enumeration tables are built only after the layouts, so resolveEnumLayouts runs
    // afterwards to point members at them. s_ is moved out at the end, so an Analyzer runs once.
    Schema run() {
        checkHeader();
        indexNames();
        buildTestRecords();
        for (const Record* r : allRecords_) {
            layouts_.push_back(buildLayout(*r));
        }
        orderLayouts();
        buildEnums();
        resolveEnumLayouts();
        checkSimples();
        buildHintTypes();
        collectPatterns();
        countAndCheck();
        return std::move(s_);
    }

  private:
    // Namespace rows must be numbered 1, 2, 3, ... in model order, and targetns must be one of
    // those rows; with three rows, a targetns of 0 or 4 fails.
    void checkHeader() {
        Loc top{m_.file, 1};
        if (m_.module.empty() || m_.nsTable.empty()) {
            fail(top, "the model needs 'module' and 'nstable' entries");
        }
        for (size_t i = 0; i < m_.namespaces.size(); i++) {
            if (m_.namespaces[i].row != static_cast<int>(i) + 1) {
                fail(m_.namespaces[i].loc, "namespace rows must be numbered 1, 2, ... in order");
            }
        }
        if (m_.targetNs < 1 || m_.targetNs > static_cast<int>(m_.namespaces.size())) {
            fail(top, "'targetns' must name a namespace row");
        }
    }

    // Enumerations, restrictions, records, number formats and test records share one name space.
    // On a clash the error is reported at the later of the two lines and names the other line,
    // whichever order the entries were added in.
    void addName(const std::string& name, const Loc& loc) {
        auto [it, fresh] = names_.emplace(name, loc);
        if (!fresh) {
            bool newer = loc.line >= it->second.line;
            fail(newer ? loc : it->second,
                 "'" + name + "' already defined at " + (newer ? it->second : loc).str());
        }
    }

    // Global simple elements are keyed by XML name in a map of their own, so one may share a name
    // with a record or type without a clash.
    void indexNames() {
        for (const EnumType& e : m_.enums) {
            addName(e.name, e.loc);
            enums_[e.name] = &e;
        }
        for (const SimpleType& s : m_.simples) {
            addName(s.name, s.loc);
            simples_[s.name] = &s;
        }
        for (const Record& r : m_.records) {
            addName(r.name, r.loc);
            records_[r.name] = &r;
            allRecords_.push_back(&r);
        }
        for (const GlobalSimpleElement& g : m_.globalSimple) {
            if (!globals_.emplace(g.xmlName, &g).second) {
                fail(g.loc, "global element '" + g.xmlName + "' defined twice");
            }
        }
        for (const NumFormat& f : m_.formats) {
            addName(f.name, f.loc);
            formats_.insert(f.name);
        }
    }

    // Test rows are numbered from 0, unlike namespace rows. Each test becomes an element record
    // with exactly one part; a child type of "placeholder" becomes a placeholder part with a
    // member name derived from its XML name.
    void buildTestRecords() {
        std::set<std::string> seen;
        for (size_t i = 0; i < m_.tests.size(); i++) {
            const Test& t = m_.tests[i];
            if (t.row != static_cast<int>(i)) {
                fail(t.loc, "test row " + std::to_string(t.row) + " out of table order (expected " +
                                std::to_string(i) + ")");
            }
            if (!seen.insert(t.name).second) {
                fail(t.loc, "test '" + t.name + "' listed twice");
            }
            Record r;
            r.xmlName = echoElementName(t.name);
            r.name = elementRecord(r.xmlName);
            r.kind = RecordKind::Element;
            r.testRow = t.row;
            r.loc = t.loc;
            Part p;
            p.loc = t.loc;
            p.xmlName = t.childXml;
            // The literal "placeholder" is a keyword here, not a type name, so no type of that
            // name can be used as a test child.
            if (t.childType == "placeholder") {
                p.kind = PartKind::Placeholder;
                p.memberName = memberName(t.childXml);
            } else {
                p.kind = PartKind::Element;
                p.type = t.childType;
            }
            r.parts.push_back(p);
            s_.testRecords.push_back(r);
            const Record& stored = s_.testRecords.back();
            // Test records are registered after the model's records, so a test's echo element name
            // that clashes with a model record fails in addName.
            addName(stored.name, stored.loc);
            records_[stored.name] = &stored;
            allRecords_.push_back(&stored);
        }
    }

    // Resolution order: built-in, then "@element" (a global simple element first, then an element
    // record), then enumeration, restriction, and finally a type or group record. A bare name that
    // is an element record is refused, so element records are reached only through "@".
    ValueKind typeKind(const std::string& type, bool attribute, const Loc& loc) {
        ValueKind vk;
        if (const Builtin* b = findBuiltin(type)) {
            vk.kind = attribute ? b->attr : b->elem;
            vk.itemKind = CKind::Text;
            vk.builtin = b->name;
            return vk;
        }
        if (!type.empty() && type[0] == '@') {
            std::string el = type.substr(1);
            auto g = globals_.find(el);
            if (g != globals_.end()) {
                // A global simple element stands for its own declared type, so the lookup restarts
                // with that type and the same attribute flag.
                return typeKind(g->second->type, attribute, loc);
            }
            auto r = records_.find(elementRecord(el));
            if (r == records_.end() || r->second->kind != RecordKind::Element) {
                fail(loc, "unknown global element '" + el + "'");
            }
            vk.kind = CKind::Record;
            vk.record = r->first;
            return vk;
        }
        if (auto e = enums_.find(type); e != enums_.end()) {
            // A text-based enumeration becomes a Code16; a numeric one takes the width of its
            // base, e.g. xsd:unsignedLong gives U64.
            vk.kind =
                isTextEnumBase(e->second->base) ? CKind::Code16 : numericEnumWidth(e->second->base);
            vk.enumName = type;
            vk.builtin = localPart(e->second->base);
            return vk;
        }
        if (auto s = simples_.find(type); s != simples_.end()) {
            vk.kind = simpleKind(*s->second);
            vk.enumName = type;
            vk.builtin = localPart(s->second->base);
            return vk;
        }
        if (auto r = records_.find(type); r != records_.end()) {
            if (r->second->kind == RecordKind::Element) {
                fail(loc, "use @" + r->second->xmlName + " to refer to a global element");
            }
            vk.kind = CKind::Record;
            vk.record = type;
            return vk;
        }
        // Every path above returns; only a type that matches no table ends here.
        fail(loc, "unknown type '" + type + "'");
    }

    // groupOnly true demands a group record and false a type record; buildLayout passes true for
    // group and extension parts and false for base parts.
    const Record& groupRecord(const Part& p, bool groupOnly) {
        auto r = records_.find(p.type);
        if (r == records_.end()) {
            fail(p.loc, "unknown record '" + p.type + "'");
        }
        if (groupOnly && r->second->kind != RecordKind::Group) {
            fail(p.loc, "'" + p.type + "' is not a group record");
        }
        if (!groupOnly && r->second->kind != RecordKind::Type) {
            fail(p.loc, "'" + p.type + "' is not a type record");
        }
        return *r->second;
    }

    // White space is settled in three steps, each overriding the last: the built-in type's
    // default, then the part's own whiteSpace entry, then a whiteSpace facet of the restriction.
    Member valueMember(const Part& p, bool attribute) {
        ValueKind vk = typeKind(p.type, attribute, p.loc);
        Member m;
        m.kind = vk.kind;
        m.record = vk.record;
        m.itemKind = vk.itemKind;
        m.enumName = vk.enumName;
        m.builtin = vk.builtin;
        m.ws = whiteSpaceOf(vk.builtin);
        m.part = &p;
        m.attribute = attribute;
        m.fixed = p.fixed;
        if (!p.whiteSpace.empty()) {
            m.ws = whiteSpaceNamed(p.whiteSpace);
        }
        // Raw values (anyType, anySimpleType) need a copy scope; a QName needs a namespace scope
        // and must be held as one text, which every built-in table row for QName satisfies.
        if (m.kind == CKind::Raw) {
            m.scope = ScopeNeed::Copy;
        } else if (vk.builtin == "QName") {
            if (m.kind != CKind::Text) {
                fail(p.loc, "a QName is held as one text");
            }
            m.scope = ScopeNeed::QName;
        }
        if (auto e = enums_.find(vk.enumName); e != enums_.end()) {
            m.enumType = e->second;
        }
        if (auto st = simples_.find(vk.enumName); st != simples_.end()) {
            m.simple = st->second;
            if (auto ws = st->second->facets.find("whiteSpace"); ws != st->second->facets.end()) {
                m.ws = whiteSpaceNamed(ws->second);
            }
            // The format is looked up by name and is null when the restriction has none or names
            // an unknown one; checkSimples reports the unknown name later in run().
            m.format = s_.findFormat(st->second->format);
        }
        return m;
    }

    /* A text of a built-in type whose values keep or replace white space
     * (string, normalizedString; an element's, or each item's of a
     * repeated element): a type hint derived from its type with stricter
     * white space reads it otherwise. The type's own white space counts,
     * not the one the decoder reads with: a dateTime text is kept as it
     * came, but is collapsed under its type and every type derived from
     * it. Enumerations and restrictions are read by their own decoders,
     * and no type derives from them. */
    static bool hintChangesText(const Member& m) {
        // For a repeated element each item's kind decides, but a token list is judged by its own
        // kind, List, and so never needs a text hint.
        bool items = (m.kind == CKind::List || m.kind == CKind::Array) && !isTokenList(m);
        CKind k = items ? m.itemKind : m.kind;
        return k == CKind::Text && m.enumName.empty() && !m.builtin.empty() &&
               schemaWhiteSpace(m.builtin) != WhiteSpace::Collapse;
    }

    /* The named simple types as hints name them: each one's nearest
     * built-in ancestor and the white space of its values. */
    void buildHintTypes() {
        // Follows base types down to a built-in: an enumeration takes its base's facts unchanged,
        // and a restriction may override the white space with its own facet. More than 64 steps is
        // reported as a cycle. The name written last is the outermost type, so each hint carries
        // the name it was asked for.
        std::function<HintType(const std::string&, const Loc&, int)> resolve =
            [&](const std::string& type, const Loc& loc, int depth) {
                HintType h;
                if (depth > 64) {
                    fail(loc, "the base types of '" + type + "' make a cycle");
                }
                if (type.rfind("xsd:", 0) == 0) {
                    h.builtin = localPart(type);
                    h.ws = schemaWhiteSpace(h.builtin);
                } else if (auto e = enums_.find(type); e != enums_.end()) {
                    h = resolve(e->second->base, e->second->loc, depth + 1);
                } else if (auto st = simples_.find(type); st != simples_.end()) {
                    h = resolve(st->second->base, st->second->loc, depth + 1);
                    if (auto ws = st->second->facets.find("whiteSpace");
                        ws != st->second->facets.end()) {
                        h.ws = whiteSpaceNamed(ws->second);
                    }
                } else {
                    fail(loc, "unknown base type '" + type + "'");
                }
                h.name = type;
                return h;
            };
        for (const EnumType& e : m_.enums) {
            s_.hintTypes.push_back(resolve(e.name, e.loc, 0));
        }
        for (const SimpleType& st : m_.simples) {
            s_.hintTypes.push_back(resolve(st.name, st.loc, 0));
        }
    }

    /* The facts of a member's particle: name, namespace row, occurrence. */
    void resolveParticle(Member& m) const {
        /* a choice's selector has no particle of its own; its alternatives do */
        for (Member& a : m.alts) {
            // Alternatives are resolved first; the selector itself has no part and so returns at
            // the null check.
            resolveParticle(a);
        }
        const Part* p = m.part;
        if (p == nullptr) {
            return;
        }
        m.occurs = p->occurs;
        m.nillable = p->nillable;
        /* a placeholder may stand for an element that never holds a value */
        bool element = p->kind == PartKind::Element ||
                       (p->kind == PartKind::Placeholder && !p->xmlName.empty());
        // Every element, including a placeholder with an XML name, refuses nil here; only
        // particles that are neither elements nor attributes keep the default.
        m.refusesNil = element;
        if (element && hintChangesText(m)) {
            m.hintRead = HintRead::Text;
            m.hintTypes = m.builtin;
        }
        if (element || p->kind == PartKind::Attribute) {
            m.xmlName = p->xmlName;
            // Elements and qualified attributes are in the target namespace row; an unqualified
            // attribute gets row 0, no namespace.
            bool inTarget = p->kind != PartKind::Attribute || p->qualified;
            m.nsRow = inTarget ? m_.targetNs : 0;
        }
    }

    /* Enumeration tables are built after the layouts: point members at them. */
    void resolveEnumLayouts() {
        // Compares each member's enumeration type with every table and keeps the match; the
        // pointers stay valid only while s_.enums is not resized after this step.
        std::function<void(Member&)> visit = [&](Member& m) {
            for (const EnumLayout& e : s_.enums) {
                if (m.enumType == e.type) {
                    m.enumLayout = &e;
                }
            }
            for (Member& a : m.alts) {
                visit(a);
            }
        };
        for (Layout& l : s_.layouts) {
            for (Member& m : l.members) {
                visit(m);
            }
        }
    }

    // Turns one record into a C layout: the member list, presence bits, synthesized members and
    // the append helper form.
    Layout buildLayout(const Record& r) {
        Layout l;
        l.rec = &r;
        l.name = r.name;
        l.family = r.kind;
        std::vector<const Part*> content;
        bool otherContent = false;
        std::set<std::string> attrNames;
        for (const Part& p : r.parts) {
            if (p.kind == PartKind::Element || p.kind == PartKind::Group ||
                p.kind == PartKind::Any) {
                content.push_back(&p);
            } else if (p.kind == PartKind::Base || p.kind == PartKind::Ext ||
                       p.kind == PartKind::Content) {
                otherContent = true;
            } else if (p.kind == PartKind::Attribute) {
                attrNames.insert(p.memberName.empty() ? memberName(p.xmlName) : p.memberName);
            }
        }
        // whole holds when the record has exactly one element, group or wildcard particle and no
        // base, extension or simple content; it selects the reserved member names and the array
        // form.
        bool whole = content.size() == 1 && !otherContent;

        // A choice or union becomes a single selector member whose alternatives are value members;
        // a union's parts must all be union members and a choice's all elements.
        if (r.compositor == Compositor::Choice || r.compositor == Compositor::Union) {
            Member sel;
            sel.name = alternativesMember();
            sel.kind = CKind::Choice;
            for (const Part& p : r.parts) {
                bool unionMember = r.compositor == Compositor::Union;
                if ((unionMember && p.kind != PartKind::UnionMember) ||
                    (!unionMember && p.kind != PartKind::Element)) {
                    fail(p.loc, "a choice holds elements, a union member types");
                }
                Member alt = valueMember(p, false);
                // A union alternative is named after the local part of its type, e.g. "xsd:int"
                // gives a name built from "int"; a choice alternative is named after its element.
                alt.name = unionMember ? memberName(localPart(p.type)) : memberName(p.xmlName);
                if (!p.memberName.empty()) {
                    alt.name = p.memberName;
                }
                sel.alts.push_back(alt);
            }
            if (sel.alts.empty()) {
                fail(r.loc, "a choice needs alternatives");
            }
            if (r.compositor == Compositor::Union) {
                sel.hintRead = HintRead::Union;
                for (const Member& a : sel.alts) {
                    // The union's hint lists the alternatives' built-in names separated by spaces,
                    // in part order.
                    sel.hintTypes += (sel.hintTypes.empty() ? "" : " ") + a.builtin;
                }
            }
            l.members.push_back(sel);
            l.hasNsAttrs = r.compositor != Compositor::Union;
        } else {
            // pos counts only element, group and wildcard particles, so attributes and base parts
            // do not shift the numbers used in _seq<pos>, _choice<pos> and wildcard names.
            int pos = 0;
            std::vector<Member> attrs;
            for (const Part& p : r.parts) {
                Member m;
                switch (p.kind) {
                case PartKind::Element: {
                    pos++;
                    m = valueMember(p, false);
                    m.optional = p.occurs.optional();
                    if (p.listed()) {
                        if (m.kind == CKind::List || m.kind == CKind::Placeholder) {
                            fail(p.loc, "a repeated element of a list type is not supported");
                        }
                        // The repeated element's own kind and record move into the item fields and
                        // the member becomes a container.
                        m.itemKind = m.kind;
                        m.itemRecord = m.record;
                        m.record.clear();
                        // An array is chosen only for the whole content, text items and a finite
                        // bound, e.g. maxOccurs 5 gives a five-slot array; an unbounded or
                        // non-text repetition stays a list.
                        bool array =
                            whole && m.itemKind == CKind::Text && p.occurs.max != kUnbounded;
                        m.kind = array ? CKind::Array : CKind::List;
                        m.arraySize = array ? p.occurs.max : 0;
                        m.name = !whole  ? memberName(p.xmlName)
                                 : array ? wholeArrayMember()
                                         : wholeListMember();
                    } else {
                        m.name = memberName(p.xmlName);
                        // Only non-repeated elements are renamed on a clash with an attribute;
                        // repeated ones keep their list name.
                        if (attrNames.count(m.name) != 0) {
                            m.name = collisionName(m.name);
                        }
                        if (m.kind == CKind::Raw) {
                            // A raw element also gets a field for its attributes, named after the
                            // member.
                            m.attrsField = elementAttrsField(m.name);
                        }
                    }
                    break;
                }
                case PartKind::Group: {
                    pos++;
                    const Record& g = groupRecord(p, true);
                    m.part = &p;
                    m.optional = p.occurs.optional();
                    if (p.occurs.repeated()) {
                        m.kind = CKind::List;
                        m.itemKind = CKind::Record;
                        m.itemRecord = g.name;
                        m.name = whole ? wholeListMember() : groupListMember(pos);
                    } else {
                        m.kind = CKind::Record;
                        m.record = g.name;
                        m.name = whole ? wholeGroupMember(g.name)
                                       : groupMember(g.compositor == Compositor::Choice, pos);
                    }
                    break;
                }
                case PartKind::Any:
                    pos++;
                    m.part = &p;
                    m.kind = CKind::List;
                    m.itemKind = CKind::Raw;
                    m.scope = ScopeNeed::Copy;
                    m.optional = p.occurs.optional();
                    m.name = whole ? wholeListMember() : wildcardMember(pos);
                    // A wildcard with maxOccurs 1 is refused, because a wildcard member is always
                    // a list of raw values.
                    if (!p.occurs.repeated()) {
                        fail(p.loc, "a wildcard is held as a list and must repeat");
                    }
                    break;
                case PartKind::Base:
                case PartKind::Ext:
                    m.part = &p;
                    m.kind = CKind::Record;
                    // A base part must name a type record and an extension part a group record.
                    m.record = groupRecord(p, p.kind == PartKind::Ext).name;
                    m.name = p.kind == PartKind::Base ? baseMember() : extMember();
                    break;
                case PartKind::Content:
                    m = valueMember(p, false);
                    m.name = simpleContentMember();
                    break;
                case PartKind::Placeholder:
                    m.part = &p;
                    m.kind = CKind::Placeholder;
                    m.name = p.memberName;
                    break;
                case PartKind::Attribute:
                    m = valueMember(p, true);
                    m.optional = !p.required;
                    m.name = memberName(p.xmlName);
                    if (!p.memberName.empty()) {
                        m.name = p.memberName;
                    }
                    if (m.kind == CKind::Record) {
                        fail(p.loc, "an attribute needs a simple type");
                    }
                    // Fixed values are kept only on attributes held as text.
                    if (!m.fixed.empty() && m.kind != CKind::Text) {
                        fail(p.loc, "fixed values are supported on text attributes only");
                    }
                    attrs.push_back(m);
                    // Attributes skip the shared rename below, having applied their own, and are
                    // collected so that they follow every content member.
                    continue;
                case PartKind::UnionMember:
                    fail(p.loc, "'member' belongs in a union record");
                }
                if (!p.memberName.empty()) {
                    m.name = p.memberName;
                }
                l.members.push_back(m);
            }
            l.members.insert(l.members.end(), attrs.begin(), attrs.end());
            // Bits are given in final member order, attributes last; for optional elements a and c
            // and an optional attribute x the bits are 0, 1 and 2. A 33rd optional member fails,
            // since the presence word is a uint32_t.
            int bit = 0;
            for (Member& m : l.members) {
                if (m.optional) {
                    m.bit = bit++;
                    m.flag = presenceFlag(m.name);
                }
            }
            if (bit > 32) {
                fail(r.loc, "more than 32 optional members");
            }
            if (bit > 0) {
                Member pres;
                pres.name = presenceMember();
                pres.kind = CKind::Presence;
                // The presence word is inserted first, after the bits were numbered, so it does
                // not shift them.
                l.members.insert(l.members.begin(), pres);
                l.hasPresence = true;
            }
            if (r.compositor == Compositor::All) {
                Member order;
                order.name = elemOrderMember();
                order.kind = CKind::ElemOrder;
                // The element order array holds one slot per content particle of the all group.
                order.arraySize = static_cast<uint32_t>(content.size());
                l.members.push_back(order);
                l.hasNsAttrs = true;
            }
        }
        if (l.hasNsAttrs) {
            Member ns;
            ns.name = nsAttrsMember();
            ns.kind = CKind::NsAttrs;
            /* nsAttrs comes before elemOrder */
            auto at = l.members.end();
            // When an element order member was appended it stays last, so the namespace list goes
            // just before it; otherwise the namespace list is last.
            if (!l.members.empty() && l.members.back().kind == CKind::ElemOrder) {
                --at;
            }
            l.members.insert(at, ns);
        }
        for (Member& m : l.members) {
            resolveParticle(m);
        }
        std::set<std::string> seen;
        for (const Member& m : l.members) {
            // Checked after every synthesized member is added, so a model member named like a
            // reserved one is caught too.
            if (!seen.insert(m.name).second) {
                fail(r.loc, "record '" + r.name + "' has two members named '" + m.name + "'");
            }
        }
        /* Append helper: a type record whose whole content is one repetition. */
        if (r.kind == RecordKind::Type && whole) {
            // The loop does not stop at a match, so the last array or listed member decides the
            // form and its index.
            for (size_t i = 0; i < l.members.size(); i++) {
                const Member& m = l.members[i];
                if (m.kind == CKind::Array) {
                    l.append = AppendForm::BoundedArray;
                } else if (m.kind == CKind::List && m.part != nullptr && m.part->listed()) {
                    l.append =
                        isScalar(m.itemKind) ? AppendForm::ValueList : AppendForm::PointerList;
                } else {
                    continue;
                }
                l.appendIndex = static_cast<int>(i);
            }
        }
        return l;
    }

    /* Embedded records first, otherwise model order. */
    void orderLayouts() {
        // Depth-first: 0 = not seen, 1 = on the current path, 2 = emitted. A record is emitted
        // only after every record it embeds by value, directly or as a choice alternative; list
        // items are not followed. Reaching a record that is on the path means it embeds itself.
        std::map<std::string, size_t> index;
        for (size_t i = 0; i < layouts_.size(); i++) {
            index[layouts_[i].name] = i;
        }
        std::vector<int> state(layouts_.size(), 0);
        std::function<void(size_t)> visit = [&](size_t i) {
            if (state[i] == 2) {
                return;
            }
            if (state[i] == 1) {
                fail(layouts_[i].rec->loc, "record '" + layouts_[i].name + "' contains itself");
            }
            state[i] = 1;
            for (const Member& m : layouts_[i].members) {
                if (m.kind == CKind::Record) {
                    // index.at cannot miss for a record built by buildLayout, since every model
                    // and test record has a layout.
                    visit(index.at(m.record));
                }
                for (const Member& a : m.alts) {
                    if (a.kind == CKind::Record) {
                        visit(index.at(a.record));
                    }
                }
            }
            state[i] = 2;
            s_.layouts.push_back(layouts_[i]);
        };
        for (size_t i = 0; i < layouts_.size(); i++) {
            visit(i);
        }
    }

    // Each enumeration needs 1 to 65535 distinct values, all parsed as the same base; duplicates
    // are refused whether the enumeration is text or numeric.
    void buildEnums() {
        for (const EnumType& e : m_.enums) {
            EnumLayout el;
            el.type = &e;
            el.text = isTextEnumBase(e.base);
            if (e.values.empty()) {
                fail(e.loc, "enumeration '" + e.name + "' has no values");
            }
            if (e.values.size() > 65535) {
                fail(e.loc, "too many values for a 16-bit code");
            }
            std::set<std::string> seen;
            for (const std::string& v : e.values) {
                if (!seen.insert(v).second) {
                    fail(e.loc, "value '" + v + "' listed twice");
                }
            }
            if (el.text) {
                buildTextRows(el);
            } else {
                el.width = numericEnumWidth(e.base);
                buildRanges(el);
            }
            s_.enums.push_back(el);
        }
    }

    // Each row starts as (text, model index, 0). Sorting by byte-wise text lets a decoder search
    // the rows in order.
    static void buildTextRows(EnumLayout& el) {
        const auto& values = el.type->values;
        for (size_t i = 0; i < values.size(); i++) {
            if (values[i].size() > 65535) {
                fail(el.type->loc, "value too long for the length column");
            }
            el.rows.push_back({values[i], static_cast<int32_t>(i), 0});
        }
        /* std::string compares as unsigned bytes, shorter prefix first. */
        std::sort(el.rows.begin(), el.rows.end(),
                  [](const EnumRow& a, const EnumRow& b) { return a.text < b.text; });
        for (size_t row = 0; row < el.rows.size(); row++) {
            el.rows[static_cast<size_t>(el.rows[row].code)].valueIndex = static_cast<uint16_t>(row);
        }
    }

    // Values are parsed into __int128 so every 64-bit value, signed or unsigned, fits before the
    // range check against the width's bounds lo and hi.
    static void buildRanges(EnumLayout& el) {
        bool isSigned = el.width == CKind::I32 || el.width == CKind::I64;
        /* Values as 128-bit-free pairs: compare in the type's own domain. */
        std::vector<std::pair<__int128, std::string>> vals;
        __int128 lo = el.width == CKind::I32   ? INT32_MIN
                      : el.width == CKind::I64 ? static_cast<__int128>(INT64_MIN)
                                               : 0;
        __int128 hi = el.width == CKind::I32   ? INT32_MAX
                      : el.width == CKind::U32 ? UINT32_MAX
                      : el.width == CKind::I64 ? static_cast<__int128>(INT64_MAX)
                                               : static_cast<__int128>(UINT64_MAX);
        for (const std::string& v : el.type->values) {
            size_t used = 0;
            __int128 x = 0;
            try {
                // std::stoull accepts a leading minus sign and wraps the value, so negative text
                // is refused by the explicit test below; out-of-range text throws and is refused
                // through used = 0.
                x = isSigned ? static_cast<__int128>(std::stoll(v, &used))
                             : static_cast<__int128>(std::stoull(v, &used));
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != v.size() || v.empty() || (!isSigned && v[0] == '-') || x < lo || x > hi) {
                fail(el.type->loc, "value '" + v + "' does not fit " + cType(el.width));
            }
            vals.emplace_back(x, v);
        }
        // Sorted values are merged into runs of consecutive integers: 1, 2, 3 and 7 give the
        // ranges (1, 3) and (7, 7).
        std::sort(vals.begin(), vals.end());
        std::vector<std::pair<__int128, __int128>> merged;
        for (const auto& v : vals) {
            if (!merged.empty() && v.first == merged.back().second + 1) {
                merged.back().second = v.first;
            } else {
                merged.emplace_back(v.first, v.first);
            }
        }
        // Writes the decimal digits of a non-negative value; zero gives "0" because the loop body
        // runs once.
        auto digitsOf = [](unsigned __int128 u) {
            std::string digits;
            do {
                digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
                u /= 10;
            } while (u != 0);
            return digits;
        };
        auto literal = [&](__int128 x) {
            if (x >= 0) {
                return integerLiteral(el.width, digitsOf(static_cast<unsigned __int128>(x)));
            }
            // For I32 the least value becomes "(-2147483647 - 1)", since 2147483648 alone is no
            // literal of int32; for I64 the digits are wrapped in INT64_C.
            if (x == lo) {
                /* the type's least value is no literal of it; write it as an expression */
                std::string below = digitsOf(static_cast<unsigned __int128>(-(x + 1)));
                return "(-" + integerLiteral(el.width, below) + " - 1)";
            }
            return "-" + integerLiteral(el.width, digitsOf(static_cast<unsigned __int128>(-x)));
        };
        for (const auto& r : merged) {
            el.ranges.emplace_back(literal(r.first), literal(r.second));
        }
    }

    // Runs after the layouts, so valueMember may already have stored a null format for the unknown
    // name before this check fails.
    void checkSimples() {
        for (const SimpleType& s : m_.simples) {
            if (!s.format.empty() && formats_.count(s.format) == 0) {
                fail(s.loc, "unknown number format '" + s.format + "'");
            }
        }
    }

    /* One constant per distinct pattern text, named after the restriction
     * or number format that has it first. */
    void collectPatterns() {
        // Deduplicates by text alone: a pattern text seen before, even under another owner, adds
        // no constant. Restrictions are scanned before number formats, so a shared text is named
        // after the restriction.
        auto add = [&](const std::string& owner, const std::string& text) {
            for (const PatternConst& p : s_.patterns) {
                if (p.text == text) {
                    return;
                }
            }
            s_.patterns.push_back({patternConst(owner), text});
        };
        for (const SimpleType& s : m_.simples) {
            if (auto it = s.facets.find("pattern"); it != s.facets.end()) {
                add(s.name, it->second);
            }
        }
        for (const NumFormat& f : m_.formats) {
            for (const std::string& text : f.patterns) {
                add(f.name, text);
            }
        }
    }

    // Every key starts at 0 so that each one is present for checkCounts, even in an empty model.
    void countAndCheck() {
        std::map<std::string, long>& c = s_.counts;
        for (const char* key :
             {"type_records", "group_records", "element_records", "message_records", "initializers",
              "presence_records", "simple_types", "enumerations", "enum_helpers", "tests",
              "append_helpers", "namespaces"}) {
            c[key] = 0;
        }
        for (const Layout& l : s_.layouts) {
            c[l.family == RecordKind::Type    ? "type_records"
              : l.family == RecordKind::Group ? "group_records"
                                              : "element_records"]++;
            c["presence_records"] += l.hasPresence ? 1 : 0;
            c["append_helpers"] += l.append != AppendForm::None ? 1 : 0;
        }
        c["tests"] = static_cast<long>(m_.tests.size());
        // Each test accounts for two message records, e.g. 3 tests give 6; initializers count
        // every record of all four families.
        c["message_records"] = 2 * c["tests"];
        c["initializers"] =
            c["type_records"] + c["group_records"] + c["element_records"] + c["message_records"];
        c["enumerations"] = static_cast<long>(m_.enums.size());
        // simple_types counts enumerations and restrictions together; a text enumeration needs two
        // helpers and a numeric one a single helper.
        c["simple_types"] = static_cast<long>(m_.enums.size() + m_.simples.size());
        for (const EnumLayout& e : s_.enums) {
            c["enum_helpers"] += e.text ? 2 : 1;
        }
        c["namespaces"] = static_cast<long>(m_.namespaces.size());

        checkCounts(s_, c);
    }

    const Model& m_;
    Schema s_;
    // The first location of each shared name, for clash messages.
    std::map<std::string, Loc> names_;
    std::map<std::string, const EnumType*> enums_;
    std::map<std::string, const SimpleType*> simples_;
    std::map<std::string, const Record*> records_;
    std::map<std::string, const GlobalSimpleElement*> globals_;
    std::set<std::string> formats_;
    // Model records in model order followed by test records; buildLayout runs over them in that
    // order.
    std::vector<const Record*> allRecords_;
    // Layouts in model order; orderLayouts copies them into s_.layouts in dependency order.
    std::vector<Layout> layouts_;
};

} // namespace

namespace {

// One place in a sequence for the decoder: the element names that may open it, and whether it may
// be absent.
struct Position {
    std::vector<std::string> rows;
    bool optional = false;
};

// Assumes a layout of that name exists; it goes through the layout to its record.
const Record& recordOf(const Schema& s, const std::string& name) {
    return *s.find(name)->rec;
}

/* The element that opens a group or base part. */
std::string firstElement(const Schema& s, const Record& r) {
    // The first element reached depth first through groups, bases and extensions, or "" when none
    // is found; wildcards and attributes are passed over.
    for (const Part& p : r.parts) {
        if (p.kind == PartKind::Element) {
            return p.xmlName;
        }
        if (p.kind == PartKind::Group || p.kind == PartKind::Base || p.kind == PartKind::Ext) {
            return firstElement(s, recordOf(s, p.type));
        }
    }
    return "";
}

/* Positions of a sequence; a base part contributes its own positions, a
 * nested choice one position holding every alternative. */
void addPositions(const Schema& s, const Record& r, std::vector<Position>& out) {
    // A base part splices its own positions in place; a choice group or extension yields one
    // position listing every alternative; a sequence group yields one position named by its first
    // element. Attributes, wildcards and simple content add no position.
    for (const Part& p : r.parts) {
        Position pos;
        pos.optional = p.occurs.min == 0;
        /* a placeholder child (an echo element's empty child) is still looked up */
        if (p.kind == PartKind::Element ||
            (p.kind == PartKind::Placeholder && !p.xmlName.empty())) {
            pos.rows.push_back(p.xmlName);
        } else if (p.kind == PartKind::Group || p.kind == PartKind::Ext) {
            const Record& g = recordOf(s, p.type);
            if (g.compositor == Compositor::Choice) {
                for (const Part& alt : g.parts) {
                    pos.rows.push_back(alt.xmlName);
                }
            } else {
                pos.rows.push_back(firstElement(s, g));
            }
        } else if (p.kind == PartKind::Base) {
            addPositions(s, recordOf(s, p.type), out);
            continue;
        } else {
            continue;
        }
        out.push_back(pos);
    }
}

} // namespace

// Attributes are listed with their namespace row (target for qualified, 0 otherwise). Unions and
// simple content get no element rows.
DecoderTables decoderTables(const Schema& schema, const Layout& l) {
    DecoderTables t;
    const Record& r = *l.rec;
    for (const Member* m : attributes(l)) {
        t.attrs.emplace_back(m->part->xmlName, m->part->qualified ? schema.model->targetNs : 0);
    }
    if (r.compositor == Compositor::Union || r.compositor == Compositor::Simple) {
        return t;
    }
    std::vector<Position> positions;
    addPositions(schema, r, positions);
    // A record decodes as a list when it has an append helper, or when its single position comes
    // from a repeated element or group.
    bool list =
        l.append != AppendForm::None ||
        (positions.size() == 1 && !r.parts.empty() &&
         std::any_of(r.parts.begin(), r.parts.end(), [](const Part& p) {
             return (p.kind == PartKind::Element || p.kind == PartKind::Group) && p.listed();
         }));
    if (r.compositor == Compositor::Choice || r.compositor == Compositor::All || list) {
        // For choice, all and list records each element name gets its own id in order, with no
        // grouping.
        int id = 0;
        for (const Position& p : positions) {
            for (const std::string& name : p.rows) {
                t.elems.push_back({name, id++});
            }
        }
        return t;
    }
    // For a sequence, every row carries its position index. For each position a group covers its
    // rows and those of the following optional positions up to and including the next required
    // one. Example: A required, B and C optional, D required, one row each, gives groups (0,1),
    // (1,3), (2,2), (3,1) and lastRequired 3.
    std::vector<int> firstRow;
    for (size_t k = 0; k < positions.size(); k++) {
        firstRow.push_back(static_cast<int>(t.elems.size()));
        for (const std::string& name : positions[k].rows) {
            t.elems.push_back({name, static_cast<int>(k)});
        }
        if (!positions[k].optional) {
            t.lastRequired = static_cast<int>(k);
        }
    }
    for (size_t k = 0; k < positions.size(); k++) {
        /* rows that may come first here: up to the first required position */
        size_t end = k;
        while (end + 1 < positions.size() && positions[end].optional) {
            end++;
        }
        int rows = 0;
        for (size_t j = k; j <= end; j++) {
            rows += static_cast<int>(positions[j].rows.size());
        }
        t.groups.emplace_back(firstRow[k], rows);
    }
    return t;
}

// The pointers point into l.members and stay valid only while that layout is not changed or moved.
std::vector<const Member*> attributes(const Layout& l) {
    std::vector<const Member*> out;
    for (const Member& m : l.members) {
        if (m.attribute) {
            out.push_back(&m);
        }
    }
    return out;
}

// A record item is named by its record, any other item by the C type of its kind.
std::string itemType(const Member& m) {
    return m.itemKind == CKind::Record ? m.itemRecord : cType(m.itemKind);
}

// A token list is a List kind held for an attribute or a single element of a list type, unlike a
// List made from a repeated element.
bool isTokenList(const Member& m) {
    return m.kind == CKind::List && m.part != nullptr &&
           (m.part->kind == PartKind::Attribute ||
            (m.part->kind == PartKind::Element && !m.part->listed()));
}

std::string fieldPath(const Layout& l, const Member& m) {
    return l.name + "." + m.name;
}

// An array's count is the record-wide field n, e.g. "Foo.n"; a list's is its own, e.g.
// "Foo.bar.count".
std::string countPath(const Layout& l, const Member& m) {
    return m.kind == CKind::Array ? l.name + ".n" : fieldPath(l, m) + ".count";
}

// Finds a constant by pattern text; a text missing here means collectPatterns did not see it,
// which is reported as an internal error.
const std::string& Schema::patternConst(const std::string& text) const {
    for (const PatternConst& p : patterns) {
        if (p.text == text) {
            return p.name;
        }
    }
    throw ModelError("echogen: internal error: pattern '" + text + "' was not collected");
}

// Refuses non-built-ins and the list types NMTOKENS, IDREFS and ENTITIES.
CKind builtinKind(const std::string& xsdType, bool attribute, const Loc& loc) {
    const Builtin* b = findBuiltin(xsdType);
    if (b == nullptr || b->list) {
        fail(loc, "'" + xsdType + "' is no built-in scalar type");
    }
    return attribute ? b->attr : b->elem;
}

CKind simpleKind(const SimpleType& simple) {
    // Restrictions always take the attribute column, so a restriction of xsd:integer is I32 rather
    // than text.
    return builtinKind(simple.base, true, simple.loc); /* a restriction of integer is an int32 */
}

// Two checks: an expected count that differs fails, and a computed count with no expect line fails
// too. Each computed key is recorded as checked, for checkNoUnknownCounts.
void checkCounts(const Schema& schema, const std::map<std::string, long>& counts) {
    const Model& m = *schema.model;
    for (const auto& [key, want] : m.expects) {
        auto it = counts.find(key);
        if (it != counts.end() && it->second != want) {
            fail(m.expectLoc.at(key), "count check failed: " + key + " is " +
                                          std::to_string(it->second) + ", the model expects " +
                                          std::to_string(want));
        }
    }
    for (const auto& [key, value] : counts) {
        if (m.expectLoc.count(key) == 0) {
            fail(Loc{m.file, 1},
                 "missing 'expect " + key + "' (the model yields " + std::to_string(value) + ")");
        }
        schema.checkedCounts.insert(key);
    }
}

// Must run after every checkCounts call, since an expect key is unknown only if no call ever
// produced it.
void checkNoUnknownCounts(const Schema& schema) {
    for (const auto& [key, want] : schema.model->expects) {
        if (schema.checkedCounts.count(key) == 0) {
            fail(schema.model->expectLoc.at(key), "unknown count '" + key + "'");
        }
    }
}

namespace {

/* The item of that name, or null; `nameOf` gives an item's name. */
template <class T, class NameOf>
const T* findNamed(const std::vector<T>& items, const std::string& name, NameOf nameOf) {
    // Linear search that returns the first item with the name, or null.
    for (const T& item : items) {
        if (nameOf(item) == name) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

const Layout* Schema::find(const std::string& name) const {
    return findNamed(layouts, name, [](const Layout& l) { return l.name; });
}

const EnumLayout* Schema::findEnum(const std::string& name) const {
    return findNamed(enums, name, [](const EnumLayout& e) { return e.type->name; });
}

const SimpleType* Schema::findSimple(const std::string& name) const {
    return findNamed(model->simples, name, [](const SimpleType& st) { return st.name; });
}

const NumFormat* Schema::findFormat(const std::string& name) const {
    return findNamed(model->formats, name, [](const NumFormat& f) { return f.name; });
}

// A fresh Analyzer per call, since run moves its schema out.
Schema analyze(const Model& model) {
    return Analyzer(model).run();
}

namespace {

/* Rows in the order of CKind; kindInfo checks the order. */
const KindInfo kKinds[] = {
    {CKind::Presence, "uint32_t", InitAction::ClearPresence, false, "", "", "", "", ValueArgs::None,
     "", "", "", "", true},
    {CKind::Text, "RtXmlString", InitAction::ClearText, false, "rtXmlEncString",
     "rtXmlEncUTF8Attr2", "rtXmlpDecXmlStr", "rtxPrintCharStr", ValueArgs::Text, "", "", "", "",
     false},
    {CKind::Raw, "RtXmlString", InitAction::ClearText, false, "rtXmlEncAny", "", "rtXmlpDecAny",
     "rtxPrintCharStr", ValueArgs::Text, "", "", "", "", false},
    {CKind::HexBinary, "RtxOctets", InitAction::ClearOctets, false, "rtXmlEncHexBinary",
     "rtXmlEncHexBinaryAttr", "rtXmlpDecDynHexStr", "rtxPrintHexBinary", ValueArgs::Octets, "", "",
     "", "", false},
    {CKind::Base64Binary, "RtxOctets", InitAction::ClearOctets, false, "rtXmlEncBase64Binary",
     "rtXmlEncBase64BinaryAttr", "rtXmlpDecDynBase64Str", "rtxPrintHexBinary", ValueArgs::Octets,
     "", "", "", "", false},
    {CKind::Bool, "OSBOOL", InitAction::Keep, true, "rtXmlEncBool", "rtXmlEncBoolAttr",
     "rtXmlpDecBool", "rtxPrintBoolean", ValueArgs::Value, "", "", "", "", false},
    {CKind::Decimal, "double", InitAction::Keep, true, "rtXmlEncDecimal", "rtXmlEncDecimalAttr",
     "rtXmlpDecDecimal", "rtxPrintReal", ValueArgs::Real, "", "", "", "", false},
    {CKind::Float, "double", InitAction::Keep, true, "rtXmlEncFloat", "rtXmlEncFloatAttr",
     "rtXmlpDecFloat", "rtxPrintReal", ValueArgs::Real, "", "", "", "", false},
    {CKind::Double, "double", InitAction::Keep, true, "rtXmlEncDouble", "rtXmlEncDoubleAttr",
     "rtXmlpDecDouble", "rtxPrintReal", ValueArgs::Real, "", "", "", "", false},
    {CKind::I8, "int8_t", InitAction::Keep, true, "rtXmlEncInt", "rtXmlEncIntAttr", "rtXmlpDecInt8",
     "rtxPrintInteger", ValueArgs::Value, "int32_t", "rtxErrAddIntParm", "", "", false},
    {CKind::I16, "int16_t", InitAction::Keep, true, "rtXmlEncInt", "rtXmlEncIntAttr",
     "rtXmlpDecInt16", "rtxPrintInteger", ValueArgs::Value, "int32_t", "rtxErrAddIntParm", "", "",
     false},
    {CKind::I32, "int32_t", InitAction::Keep, true, "rtXmlEncInt", "rtXmlEncIntAttr",
     "rtXmlpDecInt", "rtxPrintInteger", ValueArgs::Value, "", "rtxErrAddIntParm", "", "", false},
    {CKind::I64, "int64_t", InitAction::Keep, true, "rtXmlEncInt64", "rtXmlEncInt64Attr",
     "rtXmlpDecInt64", "rtxPrintInt64", ValueArgs::Value, "", "rtxErrAddInt64Parm", "INT64_C(", ")",
     false},
    {CKind::U8, "uint8_t", InitAction::Keep, true, "rtXmlEncUInt", "rtXmlEncUIntAttr",
     "rtXmlpDecUInt8", "rtxPrintUnsigned", ValueArgs::Value, "uint32_t", "rtxErrAddUIntParm", "",
     "u", false},
    {CKind::U16, "uint16_t", InitAction::Keep, true, "rtXmlEncUInt", "rtXmlEncUIntAttr",
     "rtXmlpDecUInt16", "rtxPrintUnsigned", ValueArgs::Value, "uint32_t", "rtxErrAddUIntParm", "",
     "u", false},
    {CKind::U32, "uint32_t", InitAction::Keep, true, "rtXmlEncUInt", "rtXmlEncUIntAttr",
     "rtXmlpDecUInt", "rtxPrintUnsigned", ValueArgs::Value, "", "rtxErrAddUIntParm", "", "u",
     false},
    {CKind::U64, "uint64_t", InitAction::Keep, true, "rtXmlEncUInt64", "rtXmlEncUInt64Attr",
     "rtXmlpDecUInt64", "rtxPrintUInt64", ValueArgs::Value, "", "rtxErrAddUInt64Parm", "UINT64_C(",
     ")", false},
    {CKind::Code16, "uint16_t", InitAction::Keep, true, "rtXmlEncUTF8Str", "rtXmlEncUTF8Attr2",
     "rtXmlpDecDynUTF8Str", "rtxPrintCharStr", ValueArgs::Code, "", "", "", "", false},
    {CKind::BigIntText, "const char*", InitAction::NullPointer, false, "rtXmlEncBigInt", "",
     "rtXmlpDecBigInt", "rtxPrintCharStr", ValueArgs::Value, "", "", "", "", false},
    {CKind::List, "RtxDList", InitAction::InitList, false, "", "", "rtXmlpDecXmlStrList", "",
     ValueArgs::None, "", "", "", "", false},
    {CKind::Array, "", InitAction::ClearCount, false, "", "", "", "", ValueArgs::None, "", "", "",
     "", false},
    {CKind::Choice, "", InitAction::ClearChoice, false, "", "", "", "", ValueArgs::None, "", "", "",
     "", false},
    {CKind::Record, "", InitAction::InitRecord, false, "", "", "", "", ValueArgs::None, "", "", "",
     "", false},
    {CKind::NsAttrs, "RtxDList", InitAction::InitList, false, "rtXmlEncNSAttrs", "", "",
     "rtxPrintNSAttrs", ValueArgs::None, "", "", "", "", true},
    {CKind::ElemOrder, "uint8_t", InitAction::NumberOrder, false, "", "", "", "", ValueArgs::None,
     "", "", "", "", true},
    {CKind::Placeholder, "uint32_t", InitAction::Keep, false, "", "", "", "", ValueArgs::None, "",
     "", "", "", false},
};

} // namespace

const KindInfo& kindInfo(CKind kind) {
    // The table order is checked once, on first use: each row's kind must equal its index and the
    // row count must reach Placeholder. A mismatch aborts every lookup.
    static const bool ordered = [] {
        for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; i++) {
            if (static_cast<size_t>(kKinds[i].kind) != i) {
                return false;
            }
        }
        return sizeof kKinds / sizeof kKinds[0] == static_cast<size_t>(CKind::Placeholder) + 1;
    }();
    if (!ordered) {
        std::fprintf(stderr, "echogen: internal error: the kind table is out of order\n");
        std::abort();
    }
    return kKinds[static_cast<size_t>(kind)];
}

std::string cType(CKind kind) {
    return kindInfo(kind).cType;
}

// Unlike schemaWhiteSpace, duration and dateTime texts are stored preserved here, though their
// schema type collapses.
WhiteSpace whiteSpaceOf(const std::string& builtin) {
    /* duration and dateTime texts are kept as they came, as strings are */
    if (builtin == "duration" || builtin == "dateTime") {
        return WhiteSpace::Preserve;
    }
    return schemaWhiteSpace(builtin);
}

// Any name not listed here, including every numeric and date type, collapses; an empty name, as
// for a record member, preserves.
WhiteSpace schemaWhiteSpace(const std::string& builtin) {
    if (builtin == "string" || builtin == "anyType" || builtin == "anySimpleType" ||
        builtin.empty()) {
        return WhiteSpace::Preserve;
    }
    if (builtin == "normalizedString") {
        return WhiteSpace::Replace;
    }
    return WhiteSpace::Collapse;
}

// A kind counts as an integer exactly when the table gives it an error parameter adder: the eight
// fixed-width kinds, not BigIntText or Code16.
bool isIntegerKind(CKind kind) {
    return kindInfo(kind).errParm[0] != '\0';
}

std::string errParmAdder(CKind kind) {
    if (!isIntegerKind(kind)) {
        throw ModelError("echogen: internal error: no parameter adder for a kind that is no "
                         "integer");
    }
    return kindInfo(kind).errParm;
}

// Wraps digits in the kind's literal affixes: I64 gives INT64_C(123), U32 gives 123u, I32 plain
// 123. The sign is not added here.
std::string integerLiteral(CKind kind, const std::string& digits) {
    const KindInfo& k = kindInfo(kind);
    return k.litOpen + digits + k.litClose;
}

// Each bound pairs the comparison that keeps a value with the one that breaks it. A built-in
// implies one bound, e.g. negativeInteger gives maxInclusive -1; a restriction adds its own range
// facets, and its other facets are dropped.
std::vector<RangeBound> rangeBounds(const std::string& builtin, const SimpleType* restriction) {
    static const RangeBound kFacets[] = {{"minInclusive", "", ">=", "<"},
                                         {"maxInclusive", "", "<=", ">"},
                                         {"minExclusive", "", ">", "<="},
                                         {"maxExclusive", "", "<", ">="}};
    auto bound = [](const std::string& facet, const std::string& value) {
        for (const RangeBound& f : kFacets) {
            if (f.facet == facet) {
                return RangeBound{facet, value, f.keeps, f.breaks};
            }
        }
        return RangeBound{};
    };
    std::vector<RangeBound> out;
    if (builtin == "nonPositiveInteger") {
        out.push_back(bound("maxInclusive", "0"));
    } else if (builtin == "negativeInteger") {
        out.push_back(bound("maxInclusive", "-1"));
    } else if (builtin == "positiveInteger") {
        out.push_back(bound("minInclusive", "1"));
    }
    if (restriction != nullptr) {
        for (const auto& [facet, value] : restriction->facets) {
            RangeBound b = bound(facet, value);
            if (!b.facet.empty()) {
                out.push_back(b);
            }
        }
    }
    return out;
}

// Any name other than collapse or replace, including an empty one, gives Preserve.
WhiteSpace whiteSpaceNamed(const std::string& name) {
    return name == "collapse"  ? WhiteSpace::Collapse
           : name == "replace" ? WhiteSpace::Replace
                               : WhiteSpace::Preserve;
}

} // namespace echogen
