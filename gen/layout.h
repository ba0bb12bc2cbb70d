/* layout.h - the records, tables and helpers derived from the model.
 *
 * analyze() checks the model (names, references, counts) and applies the
 * binding rules once, so every emitter reads the same derived data: member
 * kinds and names, presence bits and flag names, list and array shapes,
 * choice alternatives, element records of the tests, enumeration rows with
 * their valueIndex, merged numeric ranges and the append-helper forms. */
#ifndef ECHOGEN_LAYOUT_H
#define ECHOGEN_LAYOUT_H

#include "model.h"

#include <deque>
#include <set>

namespace echogen {

/* How a value is held in a record. */
enum class CKind {
    Presence,     /* uint32 word of has-flags */
    Text,         /* RtXmlString */
    Raw,          /* RtXmlString holding raw XML */
    HexBinary,    /* RtxOctets of a hexBinary */
    Base64Binary, /* RtxOctets of a base64Binary */
    Bool,         /* OSBOOL */
    Decimal,      /* double holding a decimal */
    Float,        /* double holding a float */
    Double,       /* double */
    I8,
    I16,
    I32,
    I64,
    U8,
    U16,
    U32,
    U64,
    Code16,     /* uint16 code of a text enumeration */
    BigIntText, /* const char* decimal digits of an integer of any size */
    List,       /* RtxDList of pointers to items */
    Array,      /* n + fixed _elemArray */
    Choice,     /* t + u */
    Record,     /* an embedded record */
    NsAttrs,    /* RtxDList of RtXmlNamespace */
    ElemOrder,  /* uint8 order of an all group */
    Placeholder /* a word that never holds a value */
};

/* What an initializer does for a member of a kind. */
enum class InitAction {
    Keep,          /* numbers, booleans, codes and placeholders keep their value */
    ClearPresence, /* every presence bit cleared */
    ClearText,     /* no text (or the fixed text), cdata off */
    ClearOctets,   /* no bytes */
    NullPointer,   /* a text pointer set to null */
    InitList,      /* an empty list */
    ClearCount,    /* an array count of 0 */
    ClearChoice,   /* no alternative, the union zeroed */
    InitRecord,    /* the embedded record's initializer */
    NumberOrder,   /* the all group's order 0, 1, 2, ... */
};

/* How the runtime's writers and print services take a value of a kind. */
enum class ValueArgs {
    Text,   /* an RtXmlString: an element writer takes its address, the others its text */
    Octets, /* its numocts and data */
    Real,   /* the double; a writer takes a number format after it */
    Value,  /* the value itself */
    Code,   /* an enumeration code: the text its table holds for it */
    None,   /* a structured kind: no runtime service takes it */
};

/* One row per value kind: how the generated code holds, initializes,
 * writes, reads and prints a value of that kind. An empty name means the
 * kind has no such service (a structured kind is handled by its record's
 * own functions). */
struct KindInfo {
    CKind kind;
    const char* cType;   /* C type of a member */
    InitAction init;     /* the initializer's step */
    bool scalar;         /* held by value; a list of them holds copies */
    const char* encElem; /* runtime encoder of an element holding the value */
    const char* encAttr; /* runtime encoder of an attribute holding the value */
    const char* dec;     /* runtime value decoder */
    const char* print;   /* print service */
    ValueArgs args;      /* how the writers and print services take the value */
    const char* widen;   /* C type a narrow integer is widened to for a print service */
    const char* errParm; /* rtxErrAdd...Parm staging a value of an integer kind */
    const char* litOpen; /* an integer literal of the kind: litOpen digits litClose */
    const char* litClose;
    bool bookkeeping; /* the record's own bookkeeping (presence word, namespace declarations,
                       * all-group order): no particle's value */
};

const KindInfo& kindInfo(CKind kind);

/* The integer kinds: those whose values can be staged as error parameters. */
bool isIntegerKind(CKind kind);

/* The rtxErrAdd...Parm of an integer kind; an internal error for another. */
std::string errParmAdder(CKind kind);

/* An integer literal of a kind from decimal digits with an optional '-'
 * (-5 -> INT64_C(-5) for I64, 7 -> 7u for U32). */
std::string integerLiteral(CKind kind, const std::string& digits);

/* White-space handling of a value's type. */
enum class WhiteSpace { Preserve, Replace, Collapse };

/* The kind of a value of some model type. */
struct ValueKind {
    CKind kind = CKind::Text;
    std::string record;           /* for Record */
    CKind itemKind = CKind::Text; /* for List (list types of the schema) */
    std::string enumName;         /* the enumeration or simple type, if any */
    std::string builtin;          /* xsd local name of the built-in type or base */
};

struct EnumLayout;

/* How a type hint (xsi:type) on a member's element can give its value
 * another reading than the declared type gives it (the decoders read by
 * the declared type, and refuse the element where the two differ):
 * none; a text read with white space preserve or replace, which a type of
 * stricter white space derived from it reads otherwise; a union, whose
 * member type a hint can select. */
enum class HintRead { None, Text, Union };

/* A named simple type of the model (an enumeration or a restriction) as
 * a type hint names it: its nearest built-in ancestor (an xsd local name)
 * and the white space of its values (its own whiteSpace facet, else its
 * base's). */
struct HintType {
    std::string name;
    std::string builtin;
    WhiteSpace ws = WhiteSpace::Preserve;
};

/* What a value needs from the request's namespace scope to mean the same
 * in the reply: nothing; the binding of a QName's prefix (or of the
 * default namespace); the bindings in scope where a copy of markup starts. */
enum class ScopeNeed { None, QName, Copy };

struct Member {
    std::string name;
    CKind kind = CKind::Text;
    std::string record;           /* Record: the embedded record type */
    CKind itemKind = CKind::Text; /* List/Array items */
    std::string itemRecord;       /* List items that are records */
    uint32_t arraySize = 0;       /* Array slots; ElemOrder entries */
    bool attribute = false;
    bool optional = false;
    int bit = -1;     /* presence bit, -1 = none */
    std::string flag; /* presence flag name */
    std::string fixed;
    std::string enumName;
    const Part* part = nullptr;
    std::vector<Member> alts; /* Choice alternatives, 1-based in t */

    /* Resolved facts of the member's schema particle; emitters read these
     * and never look a name up again. */
    std::string xmlName; /* element or attribute name; empty for groups */
    int nsRow = 0;       /* namespace row of the name; 0 = no namespace */
    Occurs occurs;       /* occurrence bounds of the particle */
    bool nillable = false;
    /* An element, a placeholder's included: xsi:nil="true" on it is
     * refused, by whichever decoder reads its start tag (a sequence
     * position, a choice's alternative, an all group's element, an item of
     * a list or array, the empty child of a wrapper). A record holds no
     * nil, and an element that is not nillable may not be nil at all.
     * Elements inside copied content (anyType, wildcards) are no members:
     * their nil is copied as written. */
    bool refusesNil = false;
    /* How a hint on the member's element can change its reading (an
     * element's text; the selector of a union, whose decoder reads the
     * hint of the union's element), and the declared types the hint is
     * classified against: xsd local names separated by blanks, a union's
     * member types in order ("string"; "int string"). */
    HintRead hintRead = HintRead::None;
    std::string hintTypes;
    std::string builtin;                  /* xsd local name of the value's built-in type or base */
    WhiteSpace ws = WhiteSpace::Preserve; /* of the decoded text: ws=, whiteSpace facet, type */
    const SimpleType* simple = nullptr;   /* restriction with facets and pattern */
    const EnumType* enumType = nullptr;   /* enumeration of the value */
    const EnumLayout* enumLayout = nullptr; /* its table */
    const NumFormat* format = nullptr;      /* number format of the encoders */
    ScopeNeed scope = ScopeNeed::None;      /* bindings noted in the record's nsAttrs */
    /* A single anyType or anySimpleType element: the record field (an
     * RtXmlString beside the member) holding its own attributes as written,
     * which the reply writes back on it; empty for every other member. */
    std::string attrsField;
};

/* C type of a list item or array slot (a list holds pointers to it). */
std::string itemType(const Member& m);

/* A member holding the tokens of a built-in list type (NMTOKENS, IDREFS,
 * ENTITIES), as opposed to the occurrences of a repeated particle. */
bool isTokenList(const Member& m);

enum class AppendForm { None, PointerList, ValueList, BoundedArray };

struct Layout {
    const Record* rec = nullptr;
    std::string name;
    RecordKind family = RecordKind::Type;
    std::vector<Member> members;
    bool hasPresence = false;
    bool hasNsAttrs = true;
    AppendForm append = AppendForm::None;
    int appendIndex = -1; /* member index of the helper's list or array */
};

/* A text enumeration row in table order, or a numeric range. */
struct EnumRow {
    std::string text;
    int32_t code = 0;
    uint16_t valueIndex = 0;
};

struct EnumLayout {
    const EnumType* type = nullptr;
    bool text = false;
    CKind width = CKind::I32;                                /* numeric: I32, U32, I64, U64 */
    std::vector<EnumRow> rows;                               /* text tables */
    std::vector<std::pair<std::string, std::string>> ranges; /* numeric, as C literals */
    /* The kind a value of the enumeration is held in: a code, or its number. */
    CKind valueKind() const {
        return text ? CKind::Code16 : width;
    }
};

/* A pattern text of the schema as one shared constant: encoders and
 * decoders hand the same address to the pattern cache. */
struct PatternConst {
    std::string name; /* the constant, named after the first owner */
    std::string text;
};

struct Schema {
    const Model* model = nullptr;
    std::vector<PatternConst> patterns; /* distinct texts, model order */
    std::deque<Record> testRecords;     /* echo<T>_ELEM, built from the tests */
    std::vector<Layout> layouts;        /* dependency order: embedded first */
    std::vector<EnumLayout> enums;      /* model order */
    std::vector<HintType> hintTypes;    /* enumerations, then restrictions, model order */
    std::map<std::string, long> counts;
    mutable std::set<std::string> checkedCounts; /* expect keys some check has claimed */
    const Layout* find(const std::string& name) const;
    /* The enumeration, restriction or number format of that name, or null. */
    const EnumLayout* findEnum(const std::string& name) const;
    const SimpleType* findSimple(const std::string& name) const;
    const NumFormat* findFormat(const std::string& name) const;
    /* The constant holding a pattern text of the model. */
    const std::string& patternConst(const std::string& text) const;
};

/* Checks counts derived by the analysis or an emitter against the model's
 * `expect <key> <n>` lines: a count without its line, or with another
 * number, is a model error naming file:line. */
void checkCounts(const Schema& schema, const std::map<std::string, long>& counts);

/* After every emitter ran: an expect line no check claimed is an error. */
void checkNoUnknownCounts(const Schema& schema);

/* The static lookup tables a type decoder drives the pull parser with:
 * element rows (name, ID), sequence positions {first row, row count} and
 * the last required position, attribute rows (name, namespace row). */
struct ElemRow {
    std::string name;
    int id = 0;
};

struct DecoderTables {
    std::vector<ElemRow> elems;
    std::vector<std::pair<int, int>> groups; /* sequence positions; empty otherwise */
    int lastRequired = -1;
    std::vector<std::pair<std::string, int>> attrs;
};

DecoderTables decoderTables(const Schema& schema, const Layout& layout);

/* The attribute members of a layout, in member order. */
std::vector<const Member*> attributes(const Layout& layout);

/* Field path of a member in error parameters: "Record.member"; of a count:
 * "Record.list.count", or "Record.n" for a bounded array. */
std::string fieldPath(const Layout& layout, const Member& member);
std::string countPath(const Layout& layout, const Member& member);

/* Checks the model and derives the schema; throws ModelError. The schema
 * points into the model, which must outlive it. */
Schema analyze(const Model& model);

/* The kind of a value of a built-in type (xsd:<name>) in an element or an
 * attribute, and of a restriction's value; throws ModelError for a type
 * that is no built-in scalar. */
CKind builtinKind(const std::string& xsdType, bool attribute, const Loc& loc);
CKind simpleKind(const SimpleType& simple);

/* C type of a scalar kind (Text -> RtXmlString, I32 -> int32_t ...). */
std::string cType(CKind kind);

/* The white space the decoders apply to a text of a built-in type, by its
 * xsd local name: the type's own (schemaWhiteSpace), except that duration
 * and dateTime texts are kept as they came. */
WhiteSpace whiteSpaceOf(const std::string& builtin);

/* The white space XML Schema gives the values of a built-in type, by its
 * xsd local name: preserve for string (and anySimpleType, anyType),
 * replace for normalizedString, collapse for every other one. */
WhiteSpace schemaWhiteSpace(const std::string& builtin);

/* One bound a range facet sets on a value. */
struct RangeBound {
    std::string facet;  /* minInclusive, maxInclusive, minExclusive or maxExclusive */
    std::string value;  /* the bound as the model writes it */
    const char* keeps;  /* "value <keeps> bound" holds within the bound (>=, <=, >, <) */
    const char* breaks; /* "value <breaks> bound" holds outside it (<, >, <=, >=) */
};

/* The bounds a value must keep: first those its built-in type (xsd local
 * name) implies beyond the range of the C type that holds it
 * (nonPositiveInteger maxInclusive 0, negativeInteger maxInclusive -1,
 * positiveInteger minInclusive 1), then the range facets of its
 * restriction, if it has one, in facet-name order. */
std::vector<RangeBound> rangeBounds(const std::string& builtin,
                                    const SimpleType* restriction = nullptr);

/* The mode a whiteSpace facet or ws= option names (preserve, replace,
 * collapse). */
WhiteSpace whiteSpaceNamed(const std::string& name);

} // namespace echogen

#endif
