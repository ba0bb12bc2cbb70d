/* emitTestTable.cpp - writes the echo server's test table and dispatch
 * (module echoTests: echoTests.h and echoTests.cpp).
 *
 * The table holds the test names in table order; one dispatch row per test
 * gives, through adapters that take the record as void*, the test's
 * request-message decoder, response-message encoder and initializer, the
 * record's size, and a visitor of every namespace-declaration list the
 * record holds (the encoders may append declarations to them, which the
 * server releases after each reply). A union of all request records gives
 * the server one storage that fits any row. */
#include "emit.h"

#include "names.h"
#include "printer.h"

#include <set>

namespace echogen {

namespace {

/* The records a member embeds, lists or holds as an alternative. */
std::vector<std::string> recordsHeld(const Member& m) {
    std::vector<std::string> out;
    if (m.kind == CKind::Record) {
        out.push_back(m.record);
    } else if (m.kind == CKind::List && m.itemKind == CKind::Record) {
        out.push_back(m.itemRecord);
    }
    for (const Member& a : m.alts) {
        for (const std::string& held : recordsHeld(a)) {
            out.push_back(held);
        }
    }
    return out;
}

class TestTableEmitter {
  public:
    // The model is reached through s.model, so a Schema passed here must have a non-null model.
    TestTableEmitter(const Schema& s, const EmitOptions& options) : s_(s), m_(*s.model) {
        h_.setTrace(options.trace);
        c_.setTrace(options.trace);
    }

    // header() and source() write to separate printers, so neither depends on the other's output.
    // Both file names share the stem from testTableModule().
    std::vector<GeneratedFile> run() {
        header();
        source();
        const std::string stem = testTableModule();
        return {{stem + ".h", h_.text()}, {stem + ".cpp", c_.text()}};
    }

  private:
    void header() {
        printBanner(h_, m_, testTableModule() + ".h",
                    "the echo server's test table and the dispatch of its\n"
                    " * rows to each test's decoder, encoder and record.");
        // ECHO_TEST_COUNT is m_.tests.size(), which sizes both arrays in the header. $module$ is
        // the schema's own module, whose header supplies the record types, RtxContext and RtxDList
        // used below.
        h_.print("#ifndef $guard$\n"
                 "#define $guard$\n"
                 "\n"
                 "#include \"$module$.h\"\n"
                 "\n"
                 "#include <stddef.h>\n"
                 "\n"
                 "/* Number of tests; a row number is a test's number. */\n"
                 "#define ECHO_TEST_COUNT $n$\n"
                 "\n"
                 "/* Test names in table order: row i names the messages\n"
                 " * Echo<name>RequestMessage and Echo<name>ResponseMessage. */\n"
                 "extern const char* const testlist[ECHO_TEST_COUNT];\n"
                 "\n"
                 "/* Called once for each namespace-declaration list (RtxDList of\n"
                 " * RtXmlNamespace*) of a record. */\n"
                 "typedef void (*EchoNsListFunc)(RtxDList* pNSAttrs, void* arg);\n"
                 "\n"
                 "/* Dispatch of one row; pvalue points to the row's request record. */\n"
                 "typedef struct EchoTest {\n"
                 "    /* XmlDec_Echo<name>RequestMessage */\n"
                 "    int (*decode)(RtxContext* pctxt, void* pvalue);\n"
                 "    /* XmlEnc_Echo<name>ResponseMessage (same record layout) */\n"
                 "    int (*encode)(RtxContext* pctxt, void* pvalue);\n"
                 "    /* Init_Echo<name>RequestMessage */\n"
                 "    int (*init)(RtxContext* pctxt, void* pvalue);\n"
                 "    /* sizeof(Echo<name>RequestMessage) */\n"
                 "    size_t recordSize;\n"
                 "    /* Calls fn for every nsAttrs list in the record, nested ones too. */\n"
                 "    void (*forEachNsList)(void* pvalue, EchoNsListFunc fn, void* arg);\n"
                 "} EchoTest;\n"
                 "\n"
                 "extern const EchoTest echoTests[ECHO_TEST_COUNT];\n"
                 "\n"
                 "/* Storage large and aligned enough for the request record of any row. */\n"
                 "typedef union EchoTestRecord {\n",
                 {{"module", m_.module},
                  {"guard", headerGuard(testTableModule())},
                  {"n", std::to_string(m_.tests.size())}});
        // There is one union member per test, named by its row number. The union therefore takes
        // the size and alignment of the largest request record.
        for (const Test& t : m_.tests) {
            h_.print("    $req$ row$row$;\n",
                     {{"req", requestMessage(t.name)}, {"row", std::to_string(t.row)}});
        }
        h_.print("} EchoTestRecord;\n"
                 "\n"
                 "#endif\n");
    }

    void source() {
        printBanner(c_, m_, testTableModule() + ".cpp",
                    "the echo server's test table and dispatch.");
        // The decoder and encoder headers are included so that the adapters in the table can name
        // each test's XmlDec_ and XmlEnc_ functions.
        c_.print("#include \"$tests$.h\"\n"
                 "\n"
                 "#include \"$dec$.h\"\n"
                 "#include \"$enc$.h\"\n"
                 "\n"
                 "const char* const testlist[ECHO_TEST_COUNT] = {\n",
                 {{"tests", testTableModule()},
                  {"dec", decoderModule(m_.module)},
                  {"enc", encoderModule(m_.module)}});
        // cString turns the name into a C string literal. Entries follow m_.tests order, and t.row
        // only appears in the trailing comment.
        for (const Test& t : m_.tests) {
            c_.print("    $name$, /* $row$ */\n",
                     {{"name", cString(t.name)}, {"row", std::to_string(t.row)}});
        }
        // F is a non-type template parameter, so each instantiation is its own stateless function
        // whose pointer fits the EchoTest slots. The static_cast relies on pvalue pointing to an
        // R.
        c_.print("};\n"
                 "\n"
                 "namespace {\n"
                 "\n"
                 "/* A typed function of a record as one taking the record as void*. */\n"
                 "template <typename R, int (*F)(RtxContext*, R*)>\n"
                 "int untyped(RtxContext* pctxt, void* pvalue)\n"
                 "{\n"
                 "    return F(pctxt, static_cast<R*>(pvalue));\n"
                 "}\n");
        // The visitors go inside the anonymous namespace and before the table. That keeps them
        // internal and declared before the table takes their addresses.
        visitors();
        c_.print("\n} // namespace\n"
                 "\n"
                 "const EchoTest echoTests[ECHO_TEST_COUNT] = {\n");
        for (const Test& t : m_.tests) {
            // The encode slot is instantiated with the response type but receives the request
            // storage. This leans on the same-layout rule stated in the header.
            Vars v = {{"req", requestMessage(t.name)},
                      {"resp", responseMessage(t.name)},
                      {"dec", msgDecoder(requestMessage(t.name))},
                      {"enc", msgEncoder(responseMessage(t.name))},
                      {"init", initFunction(requestMessage(t.name))},
                      {"visit", nsListVisitor(requestMessage(t.name))}};
            c_.print("    {untyped<$req$, $dec$>,\n"
                     "     untyped<$resp$, $enc$>,\n"
                     "     untyped<$req$, $init$>,\n"
                     "     sizeof($req$),\n"
                     "     $visit$},\n",
                     v);
        }
        c_.print("};\n");
    }

    /* ------------------------------------------------------------ visitors */

    /* Visitors of every record, reached from a test's echo element, that
     * holds a namespace-declaration list itself or in a record it embeds or
     * lists. Layouts come embedded first, so a visitor's callees precede it. */
    void visitors() {
        // reach stops at records without namespace lists, so the set ends up holding exactly the
        // records that need their own visitor.
        std::set<std::string> reached;
        for (const Test& t : m_.tests) {
            reach(elementRecord(echoElementName(t.name)), reached);
        }
        // Walking s_.layouts instead of the set keeps the schema's embedded-first order. Each
        // visitor is then defined after the visitors it calls, which set order would not
        // guarantee.
        for (const Layout& l : s_.layouts) {
            if (reached.count(l.name) == 0) {
                continue;
            }
            c_.print("\n"
                     "void $visit$(void* pvalue, EchoNsListFunc fn, void* arg)\n"
                     "{\n"
                     "    $name$* p = static_cast<$name$*>(pvalue);\n",
                     {{"visit", nsListVisitor(l.name)}, {"name", l.name}});
            c_.indent();
            // Each member is addressed through the typed pointer p, for example a member named
            // body becomes "p->body".
            for (const Member& m : l.members) {
                visitMember(m, "p->" + m.name);
            }
            c_.outdent();
            c_.print("}\n");
        }
        // Every test gets a per-request visitor, so no forEachNsList slot in the table is ever
        // null.
        for (const Test& t : m_.tests) {
            const std::string elem = elementRecord(echoElementName(t.name));
            Vars v = {{"visit", nsListVisitor(requestMessage(t.name))},
                      {"req", requestMessage(t.name)},
                      {"member", echoElementName(t.name)},
                      {"elemVisit", nsListVisitor(elem)}};
            c_.print("\nvoid $visit$(void* pvalue, EchoNsListFunc fn, void* arg)\n{\n", v);
            // The element record is in reached only if its layout exists and it holds a list.
            // Otherwise the body just casts away its parameters, which keeps unused-parameter
            // warnings quiet.
            if (reached.count(elem) != 0) {
                c_.print("    $elemVisit$(&static_cast<$req$*>(pvalue)->$member$, fn, arg);\n", v);
            } else {
                c_.print("    (void)pvalue;\n"
                         "    (void)fn;\n"
                         "    (void)arg;\n");
            }
            c_.print("}\n");
        }
    }

    /* Adds the record and every record it embeds or lists that needs a
     * visitor. */
    void reach(const std::string& record, std::set<std::string>& reached) {
        const Layout* l = s_.find(record);
        // The checks run in order: unknown layout, no list anywhere, then already present. A false
        // insert().second ends the recursion on repeated records and on records that reach
        // themselves.
        if (l == nullptr || !holdsNsList(*l) || !reached.insert(record).second) {
            return;
        }
        for (const Member& m : l->members) {
            // Duplicates from recordsHeld cost nothing here, because the set insert above drops
            // them.
            for (const std::string& held : recordsHeld(m)) {
                reach(held, reached);
            }
        }
    }

    /* The call of a member's lists; `expr` is the member as an lvalue. */
    void visitMember(const Member& m, const std::string& expr) {
        // Only members that lead to a namespace list produce code, so a visitor contains calls
        // only for the paths reach followed.
        switch (m.kind) {
        case CKind::NsAttrs:
            c_.print("fn(&$expr$, arg);\n", {{"expr", expr}});
            break;
        case CKind::Record:
            // An embedded record is visited in place through its address. The same holdsNsList
            // test as reach guarantees the callee's visitor exists.
            if (holdsNsList(m.record)) {
                c_.print("$visit$(&$expr$, fn, arg);\n",
                         {{"visit", nsListVisitor(m.record)}, {"expr", expr}});
            }
            break;
        case CKind::List:
            if (m.itemKind == CKind::Record && holdsNsList(m.itemRecord)) {
                // Each node's data is passed as the item record's address. An empty list, whose
                // head is null, makes no calls.
                c_.print("for (RtxDListNode* node = $expr$.head; node != nullptr; "
                         "node = node->next) {\n"
                         "    $visit$(node->data, fn, arg);\n"
                         "}\n",
                         {{"visit", nsListVisitor(m.itemRecord)}, {"expr", expr}});
            }
            break;
        case CKind::Choice: {
            // Only alternatives that can reach a namespace list get a case. If none can, the
            // choice emits nothing at all.
            std::vector<size_t> held;
            for (size_t i = 0; i < m.alts.size(); i++) {
                if (heldHoldNsList(m.alts[i])) {
                    held.push_back(i);
                }
            }
            if (held.empty()) {
                break;
            }
            // The member name is stripped to find the enclosing record. For example, expr
            // "p->pick" with name "pick" gives base "p->", so the tag is "p->t" and an alternative
            // is "p->u.alt". This requires expr to end with m.name.
            const std::string base = expr.substr(0, expr.size() - m.name.size());
            c_.print("switch ($base$t) {\n", {{"base", base}});
            for (size_t i : held) {
                // Tags are one-based: alternative index 0 is case 1, index 2 is case 3. Unlisted
                // tags, including 0, fall to default.
                c_.print("case $n$:\n", {{"n", std::to_string(i + 1)}});
                c_.indent();
                visitMember(m.alts[i], base + "u." + m.alts[i].name);
                c_.print("break;\n");
                c_.outdent();
            }
            c_.print("default:\n"
                     "    break;\n"
                     "}\n");
            break;
        }
        // Every kind is named and there is no default, so a compiler that warns on unhandled
        // enumerators will flag any new CKind here.
        case CKind::Presence:
        case CKind::Text:
        case CKind::Raw:
        case CKind::HexBinary:
        case CKind::Base64Binary:
        case CKind::Bool:
        case CKind::Decimal:
        case CKind::Float:
        case CKind::Double:
        case CKind::I8:
        case CKind::I16:
        case CKind::I32:
        case CKind::I64:
        case CKind::U8:
        case CKind::U16:
        case CKind::U32:
        case CKind::U64:
        case CKind::Code16:
        case CKind::BigIntText:
        case CKind::Array:
        case CKind::ElemOrder:
        case CKind::Placeholder:
            break;
        }
    }

    /* True when a record the member embeds, lists or holds as an
     * alternative holds a namespace-declaration list. */
    bool heldHoldNsList(const Member& m) {
        // Returns at the first held record with a list. A member holding no records yields false.
        for (const std::string& held : recordsHeld(m)) {
            if (holdsNsList(held)) {
                return true;
            }
        }
        return false;
    }

    // An unknown record name counts as holding no list.
    bool holdsNsList(const std::string& record) {
        const Layout* l = s_.find(record);
        return l != nullptr && holdsNsList(*l);
    }

    /* True when the record holds a namespace-declaration list itself or in
     * a record it embeds or lists. */
    bool holdsNsList(const Layout& l) {
        // holds_ caches results by record name, so each layout is scanned at most once per
        // emitter.
        auto known = holds_.find(l.name);
        if (known != holds_.end()) {
            return known->second;
        }
        // The provisional false entry ends recursion when a record reaches itself through its
        // members, before its real result is known.
        holds_[l.name] = false; /* a record that contains itself adds nothing */
        bool holds = false;
        for (const Member& m : l.members) {
            // Once holds is true, the || short-circuits and the remaining members are not scanned.
            holds = holds || m.kind == CKind::NsAttrs || heldHoldNsList(m);
        }
        holds_[l.name] = holds;
        return holds;
    }

    const Schema& s_;
    const Model& m_;
    Printer h_;
    Printer c_;
    std::map<std::string, bool> holds_;
};

} // namespace

std::vector<GeneratedFile> emitTestTable(const Schema& schema, const EmitOptions& options) {
    // A fresh emitter is built per call, so the holds_ cache and printer text never carry over
    // between calls.
    return TestTableEmitter(schema, options).run();
}

} // namespace echogen
