/* emitPrinters.cpp - writes the printers module: one printer per record,
 * simple type and message, writing a value as labelled lines on standard
 * output through the runtime's print services.
 *
 * Rules (one place each):
 *  - catalogue order: for each test, the printers of its tree in post-order
 *    (callees first, in call order), the echo element's printer last; then
 *    printers of types no test reaches; then the message printers, the
 *    request's before the response's;
 *  - a record printer prints its element members, then its nsAttrs under
 *    its own name, then its attributes; an optional member only when its
 *    presence bit is set, and then nothing of it is read otherwise;
 *  - labels: "<name>.<member>" for a member, "<name>.<element>[i]" for the
 *    items of a repeated element, "<name>[i]" for those of a repeated group
 *    or wildcard that is the record's whole content, "<label>[i]" for the
 *    items of a token list (a second buffer); every label is built with
 *    snprintf into a 512-byte buffer of the call, so it is cut at 511
 *    characters, and no name, label or value is ever a format;
 *  - shapes: a base part prints under the name itself, so does simple
 *    content; a record without any content or attribute prints the null
 *    line; a placeholder that stands for an element prints it as an empty
 *    value, one that stands for an empty sequence prints nothing; a record
 *    whose content is a bounded array prints no namespace declarations, and
 *    the array's count never takes the walk past its slots;
 *  - counts: the printers of the tests up to the last one whose content is
 *    an enumeration (the tests of values), of the other tests, and the
 *    message printers are checked against the model. */
#include "emit.h"

#include "names.h"
#include "printer.h"

#include <map>
#include <set>

namespace echogen {

namespace {

/* Bytes of a label buffer: a label of at most 511 characters. */
const char kLabelSize[] = "512";

/* Printers per generated source file. */
constexpr int kPiecesPerFile = 120;

/* A format that writes `suffix` after the name, then `tail` (a conversion
 * of its own): "%s" + suffix + tail as a C literal, with any '%' of the
 * suffix doubled so that it is printed as it stands. */
std::string labelFormat(const std::string& suffix, const std::string& tail = "") {
    std::string escaped;
    for (char c : suffix) {
        escaped += c;
        if (c == '%') {
            escaped += '%';
        }
    }
    return cString("%s" + escaped + tail);
}

/* How generated code reaches a value: an lvalue, or a pointer to one. */
struct Access {
    std::string expr;
    bool pointer = false;
    std::string field(const std::string& f) const {
        return pointer ? "(" + expr + ")->" + f : expr + "." + f;
    }
    std::string address() const {
        return pointer ? expr : "&" + expr;
    }
    std::string value() const {
        return pointer ? "*" + expr : expr;
    }
};

/* The item a list node's data points to, as a pointer of its type. */
Access nodeItem(const std::string& type) {
    return {"(const " + type + "*)node->data", true};
}

bool isTextKind(CKind k) {
    return kindInfo(k).args == ValueArgs::Text;
}

/* The statement that prints a scalar value under `label` through the print
 * service of its kind; a 16-bit or 8-bit value is widened to 32 bits with
 * its sign, or with zeros when it has none. `toString` names the text
 * conversion of an enumeration code. */
std::string serviceCall(CKind kind, const std::string& label, const Access& v,
                        const std::string& toString) {
    const KindInfo& k = kindInfo(kind);
    Vars vars = {{"service", k.print}, {"label", label}, {"v", v.value()}};
    switch (k.args) {
    case ValueArgs::Text:
        vars["v"] = v.field("value");
        break;
    case ValueArgs::Octets:
        vars["v"] = v.field("numocts") + ", " + v.field("data");
        break;
    case ValueArgs::Code:
        if (toString.empty()) {
            throw ModelError("echogen: internal error: an enumeration code without its table");
        }
        vars["v"] = toString + "(" + v.value() + ")";
        break;
    case ValueArgs::Real:
    case ValueArgs::Value:
        if (k.widen[0] != '\0') {
            vars["v"] = std::string("(") + k.widen + ")" + v.value();
        }
        break;
    case ValueArgs::None:
        throw ModelError("echogen: internal error: no print service for a value of C type '" +
                         cType(kind) + "'");
    }
    return format("$service$($label$, $v$);\n", vars);
}

/* What a member, list item or choice alternative holds, for printing. */
struct Value {
    CKind kind = CKind::Text;
    std::string simple; /* simple type with a printer of its own */
    std::string record; /* Record: the record type */
};

/* The statement that prints a value: a record or a simple type through its
 * printer, a built-in value through its print service. */
std::string valueCall(const Value& v, const std::string& label, const Access& a) {
    if (v.kind == CKind::Record) {
        return printer(v.record) + "(" + label + ", " + a.address() + ");\n";
    }
    if (!v.simple.empty()) {
        return printer(v.simple) + "(" + label + ", " +
               (isTextKind(v.kind) ? a.address() : a.value()) + ");\n";
    }
    return serviceCall(v.kind, label, a, "");
}

Value memberValue(const Member& m) {
    return {m.kind, m.enumName, m.record};
}

Value itemValue(const Member& m) {
    return {m.itemKind, m.enumName, m.itemRecord};
}

/* Item label suffix of a repeated particle: ".<element>" for elements;
 * nothing for a group or wildcard that is the whole content (the index
 * follows the name), ".<member>" for one that is not. */
std::string itemSuffix(const Member& m) {
    if (!m.xmlName.empty()) {
        return "." + m.xmlName;
    }
    return m.name == wholeListMember() ? "" : "." + m.name;
}

/* A printer's body with the label buffers it turned out to need. */
struct Body {
    Printer p;
    bool label = false;
    bool itemLabel = false;
    /* Prints generated code as it stands. */
    void code(const std::string& text, const char* file = __builtin_FILE(),
              int line = __builtin_LINE()) {
        p.print("$code$", {{"code", text}}, file, line);
    }
    /* Builds "<name><suffix>" into the label buffer; returns "label". */
    std::string buildLabel(const std::string& suffix, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
        label = true;
        p.print("snprintf(label, sizeof(label), $fmt$, name);\n", {{"fmt", labelFormat(suffix)}},
                file, line);
        return "label";
    }
};

/* One entry of the catalogue. */
struct Entry {
    enum class What { Simple, Record, Request, Response } what = What::Record;
    const Layout* layout = nullptr; /* Record */
    std::string simple;             /* Simple */
    CKind kind = CKind::Text;       /* Simple: the kind its values are held in */
    const Test* test = nullptr;     /* Request, Response */
    bool valueTest = false;         /* in the tree of a test of values */
};

class PrintersEmitter {
  public:
    PrintersEmitter(const Schema& s, const EmitOptions& options)
        : s_(s), m_(*s.model), options_(options) {
        module_ = printerModule(m_.module);
    }

    std::vector<GeneratedFile> run() {
        catalogue();
        countPrinters();
        SourceSplitter split(options_, module_, prologue(), kPiecesPerFile);
        for (const Entry& e : entries_) {
            definition(split.piece(), e);
        }
        return moduleFiles({module_ + ".h", header()}, split);
    }

  private:
    /* ------------------------------------------------------------ catalogue */

    const Layout& layout(const std::string& name) {
        const Layout* l = s_.find(name);
        if (l == nullptr) {
            throw ModelError("echogen: internal error: no record '" + name + "'");
        }
        return *l;
    }

    void addSimple(const std::string& name, CKind kind, bool valueTest) {
        auto [it, fresh] = simpleKind_.emplace(name, kind);
        if (!fresh) {
            if (it->second != kind) {
                throw ModelError("echogen: simple type '" + name + "' is held in two kinds");
            }
            return;
        }
        Entry e;
        e.what = Entry::What::Simple;
        e.simple = name;
        e.kind = kind;
        e.valueTest = valueTest;
        entries_.push_back(e);
    }

    /* The printers a record printer calls, in the order of its calls. */
    void visitRecord(const Layout& l, bool valueTest) {
        if (!visited_.insert(l.name).second) {
            return;
        }
        auto value = [&](const Value& v) {
            if (v.kind == CKind::Record) {
                visitRecord(layout(v.record), valueTest);
            } else if (!v.simple.empty()) {
                addSimple(v.simple, v.kind, valueTest);
            }
        };
        for (bool attributes : {false, true}) {
            for (const Member& m : l.members) {
                if (m.attribute != attributes) {
                    continue;
                }
                if (m.kind == CKind::Choice) {
                    for (const Member& a : m.alts) {
                        value(memberValue(a));
                    }
                } else if (m.kind == CKind::List || m.kind == CKind::Array) {
                    value(itemValue(m));
                } else {
                    value(memberValue(m));
                }
            }
        }
        Entry e;
        e.layout = &l;
        e.valueTest = valueTest;
        entries_.push_back(e);
    }

    /* The tests of values (built-in values, the attribute types, the
     * enumerations and global simple types) are the head of the test table,
     * up to the last test whose content is an enumeration; the tests of
     * structures follow them. */
    int lastValueTest() const {
        int last = -1;
        for (const Test& t : m_.tests) {
            if (s_.findEnum(t.childType) != nullptr) {
                last = t.row;
            }
        }
        return last;
    }

    void catalogue() {
        int lastValue = lastValueTest();
        for (const Test& t : m_.tests) {
            visitRecord(layout(elementRecord(echoElementName(t.name))), t.row <= lastValue);
        }
        /* Types no test reaches still get their printers. */
        for (const Layout& l : s_.layouts) {
            visitRecord(l, false);
        }
        for (const EnumLayout& e : s_.enums) {
            addSimple(e.type->name, e.valueKind(), false);
        }
        for (const SimpleType& t : m_.simples) {
            if (simpleKind_.count(t.name) == 0) {
                fail(t.loc, "simple type '" + t.name + "' is used by no member");
            }
        }
        for (const Test& t : m_.tests) {
            for (Entry::What w : {Entry::What::Request, Entry::What::Response}) {
                Entry e;
                e.what = w;
                e.test = &t;
                entries_.push_back(e);
            }
        }
    }

    void countPrinters() {
        std::map<std::string, long> counts = {{"printers", 0},
                                              {"value_test_printers", 0},
                                              {"structure_test_printers", 0},
                                              {"message_printers", 0}};
        for (const Entry& e : entries_) {
            bool message = e.what == Entry::What::Request || e.what == Entry::What::Response;
            counts["printers"]++;
            counts[message       ? "message_printers"
                   : e.valueTest ? "value_test_printers"
                                 : "structure_test_printers"]++;
        }
        checkCounts(s_, counts);
    }

    /* --------------------------------------------------------------- header */

    std::string signature(const Entry& e) {
        Vars v;
        switch (e.what) {
        case Entry::What::Simple:
            v["name"] = printer(e.simple);
            v["param"] =
                isTextKind(e.kind) ? "const RtXmlString* pvalue" : cType(e.kind) + " value";
            break;
        case Entry::What::Record:
            v["name"] = printer(e.layout->name);
            v["param"] = "const " + e.layout->name + "* pvalue";
            break;
        case Entry::What::Request:
        case Entry::What::Response: {
            std::string msg = e.what == Entry::What::Request ? requestMessage(e.test->name)
                                                             : responseMessage(e.test->name);
            v["name"] = printer(msg);
            v["param"] = "const " + msg + "* pvalue";
            break;
        }
        }
        return format("void $name$(const char* name, $param$)", v);
    }

    std::string header() {
        Printer h;
        h.setTrace(options_.trace);
        printBanner(h, m_, module_ + ".h",
                    "printers of the test suite's records, simple types\n"
                    " * and messages. Each writes the value it is given as labelled lines\n"
                    " * (\"<name>.<member> = <value>\") on standard output; the name begins\n"
                    " * every label, and a label is cut at 511 characters.");
        h.print("#ifndef $guard$\n#define $guard$\n\n#include \"$records$.h\"\n\n",
                {{"guard", headerGuard(module_)}, {"records", m_.module}});
        for (const Entry& e : entries_) {
            h.print("$signature$;\n", {{"signature", signature(e)}});
        }
        h.print("\n#endif\n");
        return h.text();
    }

    /* -------------------------------------------------------------- sources */

    std::string prologue() const {
        return sourcePrologue(
            m_, module_ + " sources", "the printers.",
            "#include \"$module$.h\"\n\n"
            "#include \"rtxPrint.h\"\n\n"
            "#include <cstdio>\n\n"
            "/* A label longer than its buffer is cut to 511 characters on purpose. */\n"
            "#if defined(__GNUC__) && !defined(__clang__)\n"
            "#pragma GCC diagnostic ignored \"-Wformat-truncation\"\n"
            "#endif\n",
            {{"module", module_}});
    }

    /* One printer: its signature, the label buffers its body uses, the body. */
    void definition(Printer& out, const Entry& e) {
        Body b;
        b.p.setTrace(options_.trace);
        switch (e.what) {
        case Entry::What::Simple:
            simpleBody(b, e);
            break;
        case Entry::What::Record:
            recordBody(b, *e.layout);
            break;
        case Entry::What::Request:
        case Entry::What::Response: {
            std::string echo = echoElementName(e.test->name);
            std::string label = b.buildLabel("." + echo);
            b.code(valueCall({CKind::Record, "", elementRecord(echo)}, label, {"pvalue->" + echo}));
            break;
        }
        }
        out.print("\n$signature$\n{\n", {{"signature", signature(e)}});
        out.indent();
        if (b.label) {
            out.print("char label[$n$];\n", {{"n", kLabelSize}});
        }
        if (b.itemLabel) {
            out.print("char itemLabel[$n$];\n", {{"n", kLabelSize}});
        }
        out.print("$body$", {{"body", b.p.text()}});
        out.outdent();
        out.print("}\n");
    }

    void simpleBody(Body& b, const Entry& e) {
        std::string toString = e.kind == CKind::Code16 ? enumToString(e.simple) : "";
        Access a = isTextKind(e.kind) ? Access{"pvalue", true} : Access{"value"};
        b.code(serviceCall(e.kind, "name", a, toString));
    }

    void recordBody(Body& b, const Layout& l) {
        bool bounded = false;
        bool anyPart = false;
        for (const Member& m : l.members) {
            bounded = bounded || m.kind == CKind::Array;
            anyPart = anyPart || !kindInfo(m.kind).bookkeeping;
        }
        if (!anyPart) {
            b.p.print("rtxPrintNull(name);\n");
        }
        for (const Member& m : l.members) {
            if (!m.attribute) {
                member(b, m);
            }
        }
        if (l.hasNsAttrs && !bounded) {
            b.p.print("rtxPrintNSAttrs(name, pvalue->nsAttrs);\n");
        }
        for (const Member& m : l.members) {
            if (m.attribute) {
                member(b, m);
            }
        }
    }

    void member(Body& b, const Member& m) {
        /* the presence word and the all group's order are never printed;
         * nsAttrs has its own place in the record printer */
        if (kindInfo(m.kind).bookkeeping) {
            return;
        }
        printIfPresent(b.p, m, [&] { memberBody(b, m); });
    }

    void memberBody(Body& b, const Member& m) {
        PartKind part = m.part != nullptr ? m.part->kind : PartKind::Element;
        if (m.kind == CKind::Placeholder) {
            /* one standing for an element prints it as an empty value */
            if (!m.xmlName.empty()) {
                b.p.print("printf(\"%s = ''\\n\", $label$);\n",
                          {{"label", b.buildLabel("." + m.name)}});
            }
        } else if (m.kind == CKind::List) {
            list(b, m);
        } else if (m.kind == CKind::Array) {
            array(b, m);
        } else if (m.kind == CKind::Choice) {
            choice(b, m);
        } else {
            /* a base part and simple content print under the name itself */
            bool bare = part == PartKind::Base || part == PartKind::Content;
            std::string label = bare ? "name" : b.buildLabel("." + m.name);
            b.code(valueCall(memberValue(m), label, {"pvalue->" + m.name}));
        }
    }

    void list(Body& b, const Member& m) {
        Vars v = {{"list", "pvalue->" + m.name}};
        std::string item = itemType(m);
        if (isTokenList(m)) {
            b.buildLabel("." + m.name);
            b.itemLabel = true;
        } else {
            b.label = true;
        }
        b.p.print("{\n"
                  "    int i = 0;\n"
                  "    for (const RtxDListNode* node = $list$.head; node != nullptr;\n"
                  "         node = node->next, i++) {\n",
                  v);
        b.p.indent(2);
        if (isTokenList(m)) {
            b.p.print("snprintf(itemLabel, sizeof(itemLabel), \"%s[%d]\", label, i);\n");
            b.code(valueCall(itemValue(m), "itemLabel", nodeItem(item)));
        } else {
            b.p.print("snprintf(label, sizeof(label), $fmt$, name, i);\n",
                      {{"fmt", labelFormat(itemSuffix(m), "[%d]")}});
            b.code(valueCall(itemValue(m), "label", nodeItem(item)));
        }
        b.p.outdent(2);
        b.p.print("    }\n"
                  "}\n");
    }

    void array(Body& b, const Member& m) {
        b.label = true;
        b.p.print(
            "for (uint32_t i = 0; i < pvalue->n && i < $slots$u; i++) {\n"
            "    snprintf(label, sizeof(label), $fmt$, name, (int)i);\n",
            {{"slots", std::to_string(m.arraySize)}, {"fmt", labelFormat(itemSuffix(m), "[%d]")}});
        b.p.indent();
        b.code(valueCall(itemValue(m), "label", {"pvalue->" + m.name + "[i]"}));
        b.p.outdent();
        b.p.print("}\n");
    }

    void choice(Body& b, const Member& m) {
        b.p.print("printf(\"%s.t = %d\\n\", name, (int)pvalue->t);\n"
                  "switch (pvalue->t) {\n");
        for (size_t i = 0; i < m.alts.size(); i++) {
            const Member& a = m.alts[i];
            b.p.print("case $n$:\n", {{"n", std::to_string(i + 1)}});
            b.p.indent();
            std::string label = b.buildLabel(".u." + a.name);
            b.code(valueCall(memberValue(a), label, {"pvalue->u." + a.name}));
            b.p.print("break;\n");
            b.p.outdent();
        }
        b.p.print("default:\n"
                  "    break;\n"
                  "}\n");
    }

    const Schema& s_;
    const Model& m_;
    const EmitOptions& options_;
    std::string module_;
    std::vector<Entry> entries_;
    std::set<std::string> visited_;
    std::map<std::string, CKind> simpleKind_;
};

} // namespace

std::vector<GeneratedFile> emitPrinters(const Schema& schema, const EmitOptions& options) {
    return PrintersEmitter(schema, options).run();
}

} // namespace echogen
