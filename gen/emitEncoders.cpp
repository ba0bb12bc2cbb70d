/* emitEncoders.cpp - writes the encoders module: one type encoder per
 * record, enumeration and restriction, one document encoder per test and
 * per global element of a simple type, and the two message encoders of
 * every test.
 *
 * Every record type encoder is one frame (start tag, attribute phase,
 * namespace step, content, end tag) around per-member steps chosen by the
 * member's kind; a choice, a union and an all group put their selector in
 * place of the plain content step. Checks come from the member's type: the
 * bounds a built-in type implies, the facets of a restriction, the
 * occurrence bounds of a repetition. The echo element wrappers are ordinary
 * record encoders; their form (value child, type child, token list ...) is
 * only counted, to hold the module to the counts of the model. */
#include "emit.h"

#include "encRules.h"
#include "names.h"

namespace echogen {

namespace {

constexpr int kPiecesPerFile = 110;

// Builds the whole encoders module in one pass. run() visits number formats, records,
// enumerations, simple types, tests, global simple elements and then the tests again, and each
// visit prints into a piece taken from split_. Every function signature goes through declare(),
// which pushes its prototype onto decls_ and counts it under its kind in counts_. header() turns
// decls_ into the module header, and checkCounts compares counts_ with the schema.
class EncodersEmitter {
  public:
    // split_ is built from module_ and prologue(), and both read m_ and module_. This works only
    // because s_, m_ and module_ are declared, and therefore initialised, before split_.
    EncodersEmitter(const Schema& s, const EmitOptions& options)
        : s_(s), m_(*s.model), module_(encoderModule(m_.module)),
          split_(options, module_, prologue(), kPiecesPerFile) {}

    // header() runs last because it prints decls_, and decls_ is complete only after every emitter
    // has called declare(). The prototypes appear in the header in the same order as the visits
    // below.
    std::vector<GeneratedFile> run() {
        /* every count is checked, also one that stays 0 */
        for (const char* key : {"type_encoders", "document_encoders", "message_encoders"}) {
            // Zeroing each key first means a kind that produces no function still reaches
            // checkCounts as an explicit 0 rather than a missing key.
            counts_[key] = 0;
        }
        for (WrapperForm form :
             {WrapperForm::ValueChild, WrapperForm::GuardedValueChild, WrapperForm::TypeChild,
              WrapperForm::GuardedTypeChild, WrapperForm::TokenList, WrapperForm::EmptyChild,
              WrapperForm::Plain}) {
            // The same applies to every wrapper form: a form that no element record uses is still
            // counted, as 0.
            counts_[wrapperFormKey(form)] = 0;
        }
        for (const NumFormat& f : m_.formats) {
            // Format constants are printed and declared ahead of every encoder, so their
            // declarations lead the header.
            numFormat(f);
        }
        for (const Layout& l : s_.layouts) {
            // One type encoder per record layout. Element records also add one to the count of
            // their wrapper form.
            recordEncoder(l);
        }
        for (const EnumLayout& e : s_.enums) {
            enumEncoder(e);
        }
        for (const SimpleType& st : m_.simples) {
            simpleEncoder(st);
        }
        for (const Test& t : m_.tests) {
            // Document encoders for all tests come before any message encoder. Each message
            // encoder calls its test's document encoder.
            documentEncoder(t);
        }
        for (const GlobalSimpleElement& g : m_.globalSimple) {
            simpleDocumentEncoder(g);
        }
        for (const Test& t : m_.tests) {
            // A second pass over the tests writes the request and response message encoders.
            messageEncoders(t);
        }
        // A count that does not match the schema is caught here, before any file is produced.
        checkCounts(s_, counts_);
        // The header goes out as its own file next to the source files that the splitter builds
        // from the pieces.
        return moduleFiles({module_ + ".h", header()}, split_);
    }

  private:
    /* ------------------------------------------------------ number formats */

    void numFormat(const NumFormat& f) {
        // Turns the format's key=value fields into one positional initialiser. field() removes
        // every key it reads from given, so any key still left afterwards is one this kind does
        // not take.
        Printer& p = split_.piece();
        // When f.fields holds the same key twice, the map keeps the first value, because the range
        // constructor skips later equal keys.
        std::map<std::string, std::string> given(f.fields.begin(), f.fields.end());
        auto field = [&](const std::string& key) {
            auto it = given.find(key);
            if (it == given.end()) {
                // A field the kind requires but the format lacks stops generation at the format's
                // location.
                fail(f.loc, "number format '" + f.name + "' needs " + key + "=");
            }
            std::string v = it->second;
            given.erase(it);
            // expSymbol becomes a C character literal: the value e is printed as 'e'. Every other
            // value is copied through unchanged.
            return key == "expSymbol" ? "'" + v + "'" : v;
        };
        std::vector<std::string> values;
        std::string type;
        if (f.kind == "decimal") {
            type = "RtXmlDecimalFormat";
            // The initialiser is positional, so these keys must stay in the member order of
            // RtXmlDecimalFormat.
            for (const char* k :
                 {"totalDigits", "fractionDigits", "fractionMinDigits", "integerMaxDigits",
                  "integerMinDigits", "signPresent", "pointPresent"}) {
                values.push_back(field(k));
            }
            // A decimal format ends with its pattern count and the array that holds the patterns.
            // With no patterns this is "0, nullptr"; with two it is 2 followed by the name of the
            // array.
            values.push_back(std::to_string(f.patterns.size()));
            values.push_back(f.patterns.empty() ? "nullptr" : formatPatterns(f.name));
        } else if (f.kind == "double") {
            type = "RtXmlDoubleFormat";
            // The same positional rule holds for RtXmlDoubleFormat, with the exponent fields
            // added.
            for (const char* k :
                 {"totalDigits", "fractionDigits", "fractionMinDigits", "integerMaxDigits",
                  "integerMinDigits", "expSymbol", "minExp", "maxExp", "minExpDigits",
                  "signPresent", "pointPresent", "exponentPresent", "expSignPresent"}) {
                values.push_back(field(k));
            }
            if (!f.patterns.empty()) {
                // A double format has no slot for patterns, so any pattern is rejected rather than
                // dropped.
                fail(f.loc, "a double format holds no patterns");
            }
        } else {
            fail(f.loc, "unknown number format kind '" + f.kind + "'");
        }
        // The key reported is the alphabetically first leftover, since given is a std::map.
        if (!given.empty()) {
            fail(f.loc, "unknown field '" + given.begin()->first + "' of a " + f.kind + " format");
        }
        Vars v = {{"type", type},
                  {"name", f.name},
                  {"init", join(values)},
                  {"n", std::to_string(f.patterns.size())}};
        // The pattern array is printed, and declared, before the format constant whose initialiser
        // names it. Its entries are the pattern constants from s_.
        if (!f.patterns.empty()) {
            std::vector<std::string> consts;
            for (const std::string& text : f.patterns) {
                consts.push_back(s_.patternConst(text));
            }
            v["list"] = join(consts);
            v["patterns"] = formatPatterns(f.name);
            p.print("\nconst char* const $patterns$[$n$] = {$list$};\n", v);
            decls_.push_back(format("extern const char* const $patterns$[$n$];", v));
        }
        // Prints the format constant itself and records its extern declaration for the header.
        p.print("const $type$ $name$ = {$init$};\n", v);
        decls_.push_back(format("extern const $type$ $name$;", v));
    }

    // Joins the items with ", ". No items give an empty string, and one item gives that item
    // alone.
    static std::string join(const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& s : items) {
            out += (out.empty() ? "" : ", ") + s;
        }
        return out;
    }

    /* --------------------------------------------------- record encoders */

    std::string declare(const std::string& sig, const char* count) {
        // Records the prototype as the signature plus ";" and bumps the named count. The signature
        // comes back unchanged so the caller can print the definition with it.
        decls_.push_back(sig + ";");
        counts_[count]++;
        return sig;
    }

    // Each record encoder writes a start tag when elemName is not null, then its attributes,
    // namespace declarations, content and end tag. The document encoder calls it with a null
    // elemName, so the record then writes into the start tag the caller left open.
    void recordEncoder(const Layout& l) {
        Printer& p = split_.piece();
        std::string sig = declare(format("int $fn$(RtxContext* pctxt, $name$* pvalue, const char* "
                                         "elemName, RtXmlNamespace* pNS)",
                                         {{"fn", typeEncoder(l.name)}, {"name", l.name}}),
                                  "type_encoders");
        // Only element-family records are counted by wrapper form.
        if (l.family == RecordKind::Element) {
            counts_[wrapperFormKey(wrapperForm(s_, l))]++;
        }
        p.print("\n$ref$$sig$\n{\n", {{"ref", modelRef(m_, l)}, {"sig", sig}});
        p.indent();
        // A union writes only bare text, so it skips the attribute phase and the declarations.
        if (l.rec->compositor == Compositor::Union) {
            unionBody(p, l);
        } else {
            // FALSE leaves the start tag open, so the attributes and namespace declarations that
            // follow can still go into it.
            p.print("if (elemName != nullptr) ENC_CALL(rtXmlEncStartElement(pctxt, elemName, pNS, "
                    "&pvalue->nsAttrs, FALSE));\n");
            attributePhase(p, l);
            // Declarations are written only while a start tag is open. Written after a child, they
            // would land in character data.
            p.print("if (encStartTagOpen(pctxt)) ENC_CALL(rtXmlEncNSAttrs(pctxt, "
                    "&pvalue->nsAttrs));\n");
            // An all group writes its elements in the order its order bytes give. Every other
            // compositor writes them in member order.
            if (l.rec->compositor == Compositor::All) {
                allGroup(p, l);
            } else {
                for (const Member& m : l.members) {
                    // Attributes were already written during the attribute phase.
                    if (!m.attribute) {
                        printIfPresent(p, m, [&] { contentMember(p, l, m); });
                    }
                }
            }
            p.print("ENC_CALL(rtXmlEncEndElement(pctxt, elemName, pNS));\n");
        }
        p.print("return 0;\n");
        p.outdent();
        p.print("}\n");
    }

    // While attributes are written the context state is XMLENC_ATTRIBUTES, and afterwards
    // XMLENC_START_TAG. A record with no attributes leaves the state untouched.
    void attributePhase(Printer& p, const Layout& l) {
        std::vector<const Member*> attrs = attributes(l);
        if (attrs.empty()) {
            return;
        }
        p.print("pctxt->state = XMLENC_ATTRIBUTES;\n");
        for (const Member* m : attrs) {
            printIfPresent(p, *m, [&] { attribute(p, l, *m); });
        }
        p.print("pctxt->state = XMLENC_START_TAG;\n");
    }

    // Every path starts with the member's checks. The branches are tried in order: a namespaced
    // attribute goes through its qualified name, even when it has a fixed value; then a fixed
    // value; then a token list; and anything else goes through attrCall.
    void attribute(Printer& p, const Layout& l, const Member& m) {
        Ref v = memberRef(m.name);
        Vars vars = {{"name", cString(m.xmlName)},
                     {"len", std::to_string(m.xmlName.size())},
                     {"text", textOf(v)}};
        emitChecks(p, memberChecks(s_, m, fieldPath(l, m), v));
        // A nonzero nsRow marks an attribute in a namespace. If no qualified name can be built,
        // the encoder fails with the context's last error.
        if (m.nsRow != 0) {
            /* An attribute in a namespace needs a prefix: one bound to the
             * namespace, else one made up and declared on this element. */
            p.print("char qname[512];\n"
                    "if (rtXmlNSGetAttrQName(pctxt, qname, sizeof(qname), pNS, $name$, "
                    "&pvalue->nsAttrs) == nullptr) return ENC_FAIL(rtxErrGetLastError(pctxt));\n"
                    "ENC_CALL(rtXmlEncUTF8Attr2(pctxt, qname, strlen(qname), $text$, "
                    "rtxUTF8LenBytes($text$)));\n",
                    vars);
        } else if (!m.fixed.empty()) {
            // The fixed value comes from its constant. Its length is the byte count of the fixed
            // text, measured here while generating.
            vars["fixed"] = fixedConst(l.name, m.name);
            vars["flen"] = std::to_string(m.fixed.size());
            p.print("ENC_CALL(rtXmlEncUTF8Attr2(pctxt, $name$, $len$, $fixed$, $flen$));\n", vars);
        } else if (m.kind == CKind::List) {
            /* The tokens escaped as text, separated by single blanks. */
            std::string open = " " + m.xmlName + "=\"";
            // The attribute's opening text is written raw. For an xmlName of ids it is ` ids="`,
            // which is 6 bytes.
            vars["open"] = cString(open);
            vars["olen"] = std::to_string(open.size());
            vars["m"] = m.name;
            // The items are separated by single blanks, with none after the last. An empty list
            // writes ` ids=""`.
            p.print("ENC_PUT($open$, $olen$);\n"
                    "for (RtxDListNode* node = pvalue->$m$.head; node != nullptr; node = "
                    "node->next) {\n"
                    "    const RtXmlString* item = static_cast<const RtXmlString*>(node->data);\n"
                    "    ENC_CALL(rtXmlEncUTF8Str(pctxt, item->value, nullptr, nullptr));\n"
                    "    if (node->next != nullptr) ENC_PUT(\" \", 1);\n"
                    "}\n"
                    "ENC_PUT(\"\\\"\", 1);\n",
                    vars);
        } else {
            p.print("ENC_CALL($call$);\n", {{"call", attrCall(m, v)}});
        }
    }

    void contentMember(Printer& p, const Layout& l, const Member& m) {
        // Bookkeeping kinds hold no XML and write nothing.
        if (kindInfo(m.kind).bookkeeping) {
            return;
        }
        // A placeholder with an empty xmlName writes nothing at all.
        if (m.kind == CKind::Placeholder) {
            /* an echo element's child that never holds a value */
            if (!m.xmlName.empty()) {
                p.print("ENC_CALL(rtXmlEncEmptyElement(pctxt, $name$, pNS, nullptr, TRUE));\n",
                        {{"name", cString(m.xmlName)}});
            }
        } else if (m.kind == CKind::Choice) {
            choice(p, l, m);
        } else if (isTokenList(m)) {
            tokenList(p, l, m);
        } else if (m.kind == CKind::List || m.kind == CKind::Array) {
            repetition(p, l, m);
        } else {
            child(p, l, m, memberRef(m.name)); /* a value or an embedded record */
        }
    }

    /* One child value: its checks, then its writer. */
    void child(Printer& p, const Layout& l, const Member& m, const Ref& ref) {
        // Checks come before the writer, so a failing check returns before any of the child's
        // output is written.
        emitChecks(p, memberChecks(s_, m, fieldPath(l, m), ref));
        p.print("ENC_CALL($call$);\n", {{"call", childCall(m, ref, childName(m))}});
    }

    /* A repeated member: the occurrence check, then every item in order. */
    void repetition(Printer& p, const Layout& l, const Member& m) {
        // An array's occurrence count is pvalue->n, and a list's is the count of its list.
        bool array = m.kind == CKind::Array;
        Vars v = {{"m", m.name}};
        emitChecks(p, occursChecks(m, array ? "pvalue->n" : "pvalue->" + m.name + ".count",
                                   countPath(l, m)));
        // A copy of the member that carries the item kind and item record, so that child() checks
        // and writes one item rather than the whole repetition.
        Member item = m;
        item.kind = m.itemKind;
        item.record = m.itemRecord;
        if (array) {
            p.print("for (uint32_t i = 0; i < pvalue->n; i++) {\n");
            p.indent();
            child(p, l, item, memberRef(m.name + "[i]"));
        } else {
            v["type"] = itemType(m);
            p.print("for (RtxDListNode* node = pvalue->$m$.head; node != nullptr; node = "
                    "node->next) {\n"
                    "    $type$* item = static_cast<$type$*>(node->data);\n",
                    v);
            p.indent();
            // A list item is reached through the node's data pointer: *item is its value and item
            // is its address.
            child(p, l, item, Ref{"*item", "item"});
        }
        // One outdent closes whichever loop body was opened above.
        p.outdent();
        p.print("}\n");
    }

    /* A child holding a list of tokens: its start tag closed at once, then
     * at least one item, the items separated by single blanks. */
    void tokenList(Printer& p, const Layout& l, const Member& m) {
        // The occurrence check runs after the start tag is written. A count out of bounds
        // therefore returns with that tag already in the buffer.
        Vars v = {{"m", m.name}, {"name", cString(m.xmlName)}};
        p.print("ENC_CALL(rtXmlEncStartElement(pctxt, $name$, pNS, nullptr, TRUE));\n", v);
        emitChecks(p, occursChecks(m, "pvalue->" + m.name + ".count", countPath(l, m)));
        p.print("for (RtxDListNode* node = pvalue->$m$.head; node != nullptr; node = node->next) "
                "{\n"
                "    ENC_CALL(rtXmlEncString(pctxt, static_cast<const RtXmlString*>(node->data), "
                "nullptr, nullptr));\n"
                "    if (node->next != nullptr) ENC_PUT(\" \", 1);\n"
                "}\n"
                "ENC_CALL(rtXmlEncEndElement(pctxt, $name$, pNS));\n",
                v);
    }

    // Closes the default case and then the switch the caller opened. The bad selector is staged as
    // a decimal string before RTERR_INVOPT.
    void selectorFailure(Printer& p) {
        p.print("default: {\n"
                "    char text[40];\n"
                "    snprintf(text, sizeof(text), \"%d\", static_cast<int>(pvalue->t));\n"
                "    rtxErrAddStrParm(pctxt, text);\n"
                "    return ENC_NEW(RTERR_INVOPT);\n"
                "}\n"
                "}\n");
    }

    /* One alternative chosen by t; after an invalid selector nothing more,
     * not even the end tag. */
    void choice(Printer& p, const Layout& l, const Member& m) {
        // The cases are numbered from 1 because t holds the alternative index plus 1. With three
        // alternatives the cases are 1, 2 and 3, and a t of 0 or 4 falls to the default.
        p.print("switch (pvalue->t) {\n");
        for (size_t i = 0; i < m.alts.size(); i++) {
            p.print("case $n$:\n", {{"n", std::to_string(i + 1)}});
            p.indent();
            child(p, l, m.alts[i], memberRef("u." + m.alts[i].name));
            p.print("break;\n");
            p.outdent();
        }
        selectorFailure(p);
    }

    /* A union's value is the element's bare text: no attributes and no
     * declarations of its own. */
    void unionBody(Printer& p, const Layout& l) {
        // The start tag is closed at once with no declaration list. Each alternative is written
        // with a null name, so only its text appears between the tags.
        p.print("ENC_CALL(rtXmlEncStartElement(pctxt, elemName, pNS, nullptr, TRUE));\n"
                "switch (pvalue->t) {\n");
        // The first member is taken as the union's selector.
        const Member& m = l.members.front();
        for (size_t i = 0; i < m.alts.size(); i++) {
            const Member& a = m.alts[i];
            p.print("case $n$:\n"
                    "    ENC_CALL($call$);\n"
                    "    break;\n",
                    {{"n", std::to_string(i + 1)},
                     {"call", childCall(a, memberRef("u." + a.name), "nullptr")}});
        }
        selectorFailure(p);
        p.print("ENC_CALL(rtXmlEncEndElement(pctxt, elemName, pNS));\n");
    }

    /* The elements of an all group in the order the record holds: each
     * order byte writes the element it names. */
    void allGroup(Printer& p, const Layout& l) {
        // Collects the order member and the element members. Their positions in elems are the
        // numbers that the order bytes use.
        std::vector<const Member*> elems;
        const Member* order = nullptr;
        for (const Member& m : l.members) {
            if (m.kind == CKind::ElemOrder) {
                order = &m;
            } else if (!m.attribute && m.part != nullptr && m.part->kind == PartKind::Element) {
                elems.push_back(&m);
            }
        }
        // The order array must have exactly one entry per element; anything else stops generation
        // here.
        if (order == nullptr || order->arraySize != elems.size()) {
            fail(l.rec->loc, "all group '" + l.name + "' needs one order entry per element");
        }
        // Each order byte picks the element to write next. With elemOrder {2, 0, 1} the third
        // element is written first, then the first, then the second.
        p.print("for (uint32_t i = 0; i < $n$; i++) {\n"
                "    switch (pvalue->elemOrder[i]) {\n",
                {{"n", std::to_string(elems.size())}});
        // Two levels of indentation, for the loop and the switch opened above.
        p.indent(2);
        for (size_t i = 0; i < elems.size(); i++) {
            p.print("case $n$:\n", {{"n", std::to_string(i)}});
            p.indent();
            // An absent optional element is skipped, but its order entry is still used up.
            printIfPresent(p, *elems[i],
                           [&] { child(p, l, *elems[i], memberRef(elems[i]->name)); });
            p.print("break;\n");
            p.outdent();
        }
        // A byte that names no element fails with RTERR_NOTINSET, and the byte is staged as a
        // parameter.
        p.print("default:\n"
                "    rtxErrAddIntParm(pctxt, pvalue->elemOrder[i]);\n"
                "    return ENC_NEW(RTERR_NOTINSET);\n");
        p.outdent(2);
        p.print("    }\n"
                "}\n");
    }

    // Each check becomes an if that stages the check's parameters and then returns a new error
    // with the check's status.
    void emitChecks(Printer& p, const std::vector<Check>& checks) {
        for (const Check& c : checks) {
            p.print("if ($cond$) {\n", {{"cond", c.failWhen}});
            for (const std::string& parm : c.parms) {
                p.print("    $parm$;\n", {{"parm", parm}});
            }
            p.print("    return ENC_NEW($status$);\n"
                    "}\n",
                    {{"status", c.status}});
        }
    }

    /* --------------------------------------------- simple-type encoders */

    void enumEncoder(const EnumLayout& e) {
        // The value is passed in its C type.
        Printer& p = split_.piece();
        const std::string& name = e.type->name;
        std::string sig =
            declare(format("int $fn$(RtxContext* pctxt, $ctype$ value, const char* "
                           "elemName, RtXmlNamespace* pNS)",
                           {{"fn", typeEncoder(name)}, {"ctype", cType(e.valueKind())}}),
                    "type_encoders");
        Vars v = {{"sig", sig},
                  {"ref", modelRef(m_, *e.type)},
                  {"toString", enumToString(name)},
                  {"test", enumTestEnum(name)},
                  {"adder", errParmAdder(e.width)},
                  {"writer", kindInfo(e.width).encElem}};
        p.print("\n$ref$$sig$\n{\n", v);
        // A text enumeration writes the table text for any code. A numeric one first tests the
        // code and fails with the test's status, staging the value as a parameter.
        if (e.text) {
            /* a code outside the table is written as the table's unknown text */
            p.print("    ENC_CALL(rtXmlEncUTF8Str(pctxt, $toString$(value), elemName, pNS));\n", v);
        } else {
            p.print("    int stat = $test$(value);\n"
                    "    if (stat != 0) {\n"
                    "        $adder$(pctxt, value);\n"
                    "        return ENC_NEW(stat);\n"
                    "    }\n"
                    "    ENC_CALL($writer$(pctxt, value, elemName, pNS));\n",
                    v);
        }
        p.print("    return 0;\n}\n");
    }

    void simpleEncoder(const SimpleType& st) {
        Printer& p = split_.piece();
        CKind kind = simpleKind(st);
        // Kinds that are not scalar are passed by const pointer, and scalars by value.
        bool byAddress = !kindInfo(kind).scalar;
        std::string sig = declare(
            format(
                "int $fn$(RtxContext* pctxt, $param$, const char* elemName, RtXmlNamespace* pNS)",
                {{"fn", typeEncoder(st.name)},
                 {"param",
                  byAddress ? "const " + cType(kind) + "* pvalue" : cType(kind) + " value"}}),
            "type_encoders");
        p.print("\n$ref$$sig$\n{\n", {{"ref", modelRef(m_, st)}, {"sig", sig}});
        p.indent();
        // Each Ref pairs a value expression with its address, for both ways of passing.
        Ref ref = byAddress ? Ref{"*pvalue", "pvalue"} : Ref{"value", "&value"};
        // The restriction's facets are checked before anything is written.
        emitChecks(p, facetChecks(s_, st, kind, st.name, ref, false));
        Digits d = digitFacets(st);
        // Digit facets are set only when at least one of them is non-negative.
        if (d.total >= 0 || d.fraction >= 0) {
            /* for the next decimal only */
            p.print("ENC_CALL(rtXmlSetDigitsFacets(pctxt, $t$, $f$));\n",
                    {{"t", std::to_string(d.total)}, {"f", std::to_string(d.fraction)}});
        }
        // The type's number format goes into the value writer's call.
        const NumFormat* fmt = s_.findFormat(st.format);
        p.print("ENC_CALL($call$);\n"
                "return 0;\n",
                {{"call", valueCall(kind, ref, "elemName", "pNS", fmt)}});
        p.outdent();
        p.print("}\n");
    }

    /* ---------------------------------------------------- document encoders */

    Vars documentVars(const std::string& elem, const Loc& loc, const char* what,
                      const std::string& name) {
        // Vars shared by both kinds of document encoder: the element name as a C string, the
        // namespace table, the function name and the model reference.
        return {{"elem", cString(elem)},
                {"table", m_.nsTable},
                {"fn", docEncoder(elem)},
                {"ref", modelRef(m_, what, name, loc)}};
    }

    /* The element's namespace, whose prefix the echo element's start tag
     * fills in, and the envelope's, whose prefix is fixed. */
    static constexpr const char* kDocFrame =
        "\n$ref$$sig$\n"
        "{\n"
        "    RtXmlNamespace elemNS = {nullptr, $table$[$table$_TARGET - 1]};\n"
        "    RtXmlNamespace soapNS = {\"SOAP-ENV\", nullptr};\n";

    /* Envelope, body and the echo element with its start tag left open. */
    void documentStart(Printer& p, const Vars& v) {
        // FALSE leaves the echo element's start tag open for the xsi attributes and for what the
        // content encoder writes into it.
        p.print("    ENC_CALL(rtXmlEncStartDocument(pctxt));\n"
                "    ENC_CALL(rtXmlEncStartSoapEnv(pctxt));\n"
                "    ENC_CALL(rtXmlEncStartElement(pctxt, \"Body\", &soapNS, nullptr, TRUE));\n"
                "    ENC_CALL(rtXmlEncStartElement(pctxt, $elem$, &elemNS, $list$, FALSE));\n"
                "    ENC_CALL(rtXmlEncXSIAttrs(pctxt, FALSE));\n",
                v);
    }

    void documentEnd(Printer& p, const Vars& v) {
        // The end document call's status is returned as it is, without ENC_CALL.
        p.print("    ENC_CALL(rtXmlEncEndElement(pctxt, $elem$, &elemNS));\n"
                "    ENC_CALL(rtXmlEncEndElement(pctxt, \"Body\", &soapNS));\n"
                "    ENC_CALL(rtXmlEncEndSoapEnv(pctxt));\n"
                "    return rtXmlEncEndDocument(pctxt);\n"
                "}\n",
                v);
    }

    // The record encoder is called with a null element name, so its attributes and declarations go
    // into the start tag that documentStart left open, and its content follows.
    void documentEncoder(const Test& t) {
        Printer& p = split_.piece();
        std::string elem = echoElementName(t.name);
        Vars v = documentVars(elem, t.loc, "test", t.name);
        // The content encoder takes the echo element's own record.
        v["rec"] = elementRecord(elem);
        v["content"] = typeEncoder(elementRecord(elem));
        v["list"] = "&pvalue->nsAttrs";
        v["sig"] =
            declare(format("int $fn$(RtxContext* pctxt, $rec$* pvalue)", v), "document_encoders");
        // The frame is printed before the namespace step, which uses the elemNS it defines.
        p.print(kDocFrame, v);
        /* The echo element declares the examples namespace as its default
         * namespace unless the record declares it already; without that
         * declaration it would be written in no namespace. */
        p.print("    if (rtXmlNSSetNamespace(pctxt, &pvalue->nsAttrs, nullptr, elemNS.uri, FALSE) "
                "== nullptr &&\n"
                "        rtXmlNSLookupURIInList(&pvalue->nsAttrs, elemNS.uri) == nullptr) {\n"
                "        return ENC_NEW(RTERR_NOMEM);\n"
                "    }\n");
        documentStart(p, v);
        p.print("    ENC_CALL($content$(pctxt, pvalue, nullptr, &elemNS));\n", v);
        documentEnd(p, v);
    }

    /* A global element of a simple type: the declaration goes into the
     * context's own list and is written on the envelope. */
    void simpleDocumentEncoder(const GlobalSimpleElement& g) {
        // The value is passed by pointer or by value, by the same rule the simple type encoders
        // use.
        Printer& p = split_.piece();
        CKind kind = builtinKind(g.type, false, g.loc);
        bool byAddress = !kindInfo(kind).scalar;
        Vars v = documentVars(g.xmlName, g.loc, "element", g.xmlName);
        v["param"] = byAddress ? "const " + cType(kind) + "* pvalue" : cType(kind) + " value";
        v["list"] = "nullptr";
        v["sig"] = declare(format("int $fn$(RtxContext* pctxt, $param$)", v), "document_encoders");
        Ref ref = byAddress ? Ref{"*pvalue", "pvalue"} : Ref{"value", "&value"};
        // A null element name writes the value as bare text inside the echo element.
        v["call"] = valueCall(kind, ref, "nullptr", "nullptr", nullptr);
        p.print(kDocFrame, v);
        // With no application info in the context this step is skipped. It fails with RTERR_NOMEM
        // only when the namespace could not be set and is not already in the context's list.
        p.print("    RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(pctxt);\n"
                "    if (pInfo != nullptr &&\n"
                "        rtXmlNSSetNamespace(pctxt, nullptr, nullptr, elemNS.uri, FALSE) == "
                "nullptr &&\n"
                "        rtXmlNSLookupURIInList(&pInfo->namespaceList, elemNS.uri) == nullptr) {\n"
                "        return ENC_NEW(RTERR_NOMEM);\n"
                "    }\n");
        documentStart(p, v);
        // The context's declarations go into the still open start tag, before the value text ends
        // it.
        p.print("    ENC_CALL(rtXmlEncNSAttrs(pctxt, nullptr));\n"
                "    ENC_CALL($call$);\n",
                v);
        documentEnd(p, v);
    }

    // Two message encoders per test, request and response. Each installs the namespace URI table
    // and then encodes the message's member that is named after the echo element.
    void messageEncoders(const Test& t) {
        Printer& p = split_.piece();
        std::string elem = echoElementName(t.name);
        for (const std::string& msg : {requestMessage(t.name), responseMessage(t.name)}) {
            Vars v = {{"fn", msgEncoder(msg)},
                      {"msg", msg},
                      {"doc", docEncoder(elem)},
                      {"member", elem},
                      {"table", m_.nsTable}};
            v["sig"] = declare(format("int $fn$(RtxContext* pctxt, $msg$* pvalue)", v),
                               "message_encoders");
            p.print("\n$sig$\n"
                    "{\n"
                    "    rtXmlNSSetURITable(pctxt, $table$, $table$_COUNT);\n"
                    "    ENC_CALL($doc$(pctxt, &pvalue->$member$));\n"
                    "    return 0;\n"
                    "}\n",
                    v);
        }
    }

    /* -------------------------------------------------------------- files */

    static constexpr const char* kWhat = "encoders of the test suite's schema: type encoders,\n"
                                         " * document encoders and message encoders.";

    // The guard and includes come first, then every prototype from decls_ in the order declare()
    // and numFormat gathered them.
    std::string header() {
        Printer h;
        printBanner(h, m_, module_ + ".h", kWhat);
        h.print("#ifndef $g$\n#define $g$\n\n"
                "#include \"$records$.h\"\n"
                "#include \"rtXmlDecimalFmt.h\"\n"
                "#include \"rtXmlDoubleFmt.h\"\n\n",
                {{"g", headerGuard(module_)}, {"records", m_.module}});
        for (const std::string& d : decls_) {
            h.print("$d$\n", {{"d", d}});
        }
        h.print("\n#endif\n");
        return h.text();
    }

    // ENC_FAIL passes on a callee's status, while ENC_NEW starts a new error with the staged
    // parameters. ENC_CALL returns on any nonzero status. ENC_PUT checks room with rtxCheckBuffer
    // before copying, and fails with RTERR_BUFOVFLW when there is none.
    std::string prologue() {
        return sourcePrologue(
            m_, module_ + " sources", kWhat,
            "#include \"$module$.h\"\n"
            "\n"
            "#include \"rtXmlEncBase64Binary.h\"\n"
            "#include \"rtXmlEncBigInt.h\"\n"
            "#include \"rtXmlEncBool.h\"\n"
            "#include \"rtXmlEncDecimal.h\"\n"
            "#include \"rtXmlEncDouble.h\"\n"
            "#include \"rtXmlEncHexBinary.h\"\n"
            "#include \"rtXmlEncInteger.h\"\n"
            "#include \"rtXmlEncoder.h\"\n"
            "#include \"rtxBuffer.h\"\n"
            "#include \"rtxError.h\"\n"
            "#include \"rtxPattern.h\"\n"
            "#include \"rtxUTF8.h\"\n"
            "\n"
            "#include <cstdio>\n"
            "#include <cstring>\n"
            "\n"
            "#define ENC_MODULE \"$module$\"\n"
            "/* A callee failed: this function's entry, the status unchanged. */\n"
            "#define ENC_FAIL(stat) rtxErrSetData(pctxt, stat, ENC_MODULE, __LINE__)\n"
            "/* A failure found here: a new error with the parameters staged. */\n"
            "#define ENC_NEW(stat) rtxErrSetNewData(pctxt, stat, ENC_MODULE, __LINE__)\n"
            "#define ENC_CALL(call)                          \\\n"
            "    do {                                        \\\n"
            "        int stat_ = (call);                     \\\n"
            "        if (stat_ != 0) return ENC_FAIL(stat_); \\\n"
            "    } while (0)\n"
            "/* Characters written straight into the buffer after a room check. */\n"
            "#define ENC_PUT(text, n)                                                \\\n"
            "    do {                                                                \\\n"
            "        if (rtxCheckBuffer(pctxt, n) != 0) return ENC_NEW(RTERR_BUFOVFLW); \\\n"
            "        memcpy(pctxt->buffer.data + pctxt->buffer.byteIndex, text, n);  \\\n"
            "        pctxt->buffer.byteIndex += n;                                   \\\n"
            "    } while (0)\n"
            "\n"
            "/* TRUE while a start tag is open for attributes and declarations. An\n"
            " * encoder called without an element name writes its declarations only\n"
            " * then: after an earlier child they would land in character data. */\n"
            "static inline bool encStartTagOpen(const RtxContext* pctxt)\n"
            "{\n"
            "    return pctxt->state == XMLENC_START_TAG || pctxt->state == "
            "XMLENC_ATTRIBUTES;\n"
            "}\n",
            {{"module", module_}});
    }

    const Schema& s_;
    const Model& m_;
    std::string module_;
    SourceSplitter split_;
    // Prototypes for the header, in emission order.
    std::vector<std::string> decls_;
    // Functions per kind and element records per wrapper form; every key is present from the start
    // of run().
    std::map<std::string, long> counts_;
};

} // namespace

// One emitter per call; the header comes first in its result, followed by the files the splitter
// makes.
std::vector<GeneratedFile> emitEncoders(const Schema& schema, const EmitOptions& options) {
    return EncodersEmitter(schema, options).run();
}

} // namespace echogen
