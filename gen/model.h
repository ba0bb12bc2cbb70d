/* model.h - the schema model as plain structs, and its parser.
 *
 * The model file describes the test suite's schema once: namespaces, number
 * formats, enumerations, simple types, records with their parts, global
 * elements, the tests in table order and the counts the generated module
 * must reach. Everything the emitters need is here or derived from here by
 * the rules of layout.h; the parser reports the first error as file:line. */
#ifndef ECHOGEN_MODEL_H
#define ECHOGEN_MODEL_H

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace echogen {

/* Where an entry stands in the model file. */
struct Loc {
    std::string file;
    int line = 0;
    std::string str() const {
        return file + ":" + std::to_string(line);
    }
};

/* A model error: the message already starts with file:line. */
struct ModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const Loc& loc, const std::string& msg);

constexpr uint32_t kUnbounded = UINT32_MAX;

struct Occurs {
    uint32_t min = 1;
    uint32_t max = 1;
    bool optional() const {
        return min == 0 && max == 1;
    }
    bool repeated() const {
        return max > 1;
    }
};

enum class PartKind {
    Element,     /* elem <name> <type> [occurs] */
    Attribute,   /* attr <name> <type> [required|optional] [fixed=] [qualified] */
    Group,       /* group <Record> [occurs]: a nested sequence or choice */
    Base,        /* base <Record>: the base part of an extension */
    Ext,         /* ext <Record>: the group an extension adds */
    Any,         /* any [occurs] [process=]: wildcard elements */
    Content,     /* content <type>: simple content */
    UnionMember, /* member <type>: one member type of a union */
    Placeholder, /* placeholder <name>: a word that never holds a value */
};

struct Part {
    PartKind kind = PartKind::Element;
    std::string xmlName; /* element or attribute name as in XML */
    std::string type;    /* xsd:<builtin>, a model type, or @<global element> */
    Occurs occurs;
    bool required = false;  /* attribute use="required" */
    bool qualified = false; /* attribute in the target namespace */
    bool nillable = false;
    bool asList = false;    /* held as a repetition although at most one */
    std::string fixed;      /* fixed value, empty = none */
    std::string memberName; /* naming exception; empty = by rule */
    std::string process;    /* wildcard processContents */
    std::string whiteSpace; /* ws=: white space of the decoded text; empty = the type's */
    Loc loc;
    /* Held as a list: repeated, or marked as a list. */
    bool listed() const {
        return occurs.repeated() || asList;
    }
};

enum class RecordKind { Type, Group, Element };
enum class Compositor { Sequence, Choice, All, Union, Simple };

struct Record {
    std::string name;    /* C name of the record */
    std::string xmlName; /* element name of an element record */
    RecordKind kind = RecordKind::Type;
    Compositor compositor = Compositor::Sequence;
    bool mixed = false;
    std::vector<Part> parts;
    int testRow = -1; /* echo element record of this test row */
    Loc loc;
};

struct EnumType {
    std::string name;
    std::string base; /* xsd:<builtin> */
    std::vector<std::string> values;
    Loc loc;
};

/* A restriction of a built-in type that has no record. */
struct SimpleType {
    std::string name;
    std::string base;
    std::map<std::string, std::string> facets; /* pattern, minInclusive, ... */
    std::string format;                        /* number format name, or empty */
    Loc loc;
};

/* A number format record of the encoders. */
struct NumFormat {
    std::string name;
    std::string kind; /* decimal or double */
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> patterns;
    Loc loc;
};

struct Namespace {
    int row = 0;
    std::string prefix;
    std::string uri;
    Loc loc;
};

struct Test {
    int row = 0;
    std::string name;      /* test name T: messages Echo<T>..., element echo<T> */
    std::string childXml;  /* the echo element's one child */
    std::string childType; /* its type, @<global element>, or placeholder */
    Loc loc;
};

/* A global element of a simple type: no record. */
struct GlobalSimpleElement {
    std::string xmlName;
    std::string type;
    Loc loc;
};

struct Model {
    std::string file;
    std::string module;  /* generated module name */
    std::string nsTable; /* name of the namespace URI table */
    int targetNs = 0;    /* row of the target namespace */
    std::vector<std::string> includes;
    std::vector<Namespace> namespaces;
    std::vector<NumFormat> formats;
    std::vector<EnumType> enums;
    std::vector<SimpleType> simples;
    std::vector<Record> records; /* types, groups, global element records */
    std::vector<GlobalSimpleElement> globalSimple;
    std::vector<Test> tests;
    std::vector<std::pair<std::string, long>> expects;
    std::map<std::string, Loc> expectLoc;
};

/* Parses a model file; throws ModelError naming file:line. */
Model parseModelFile(const std::string& path);
/* Parses model text; `file` is used in messages. */
Model parseModel(const std::string& text, const std::string& file);

} // namespace echogen

#endif
