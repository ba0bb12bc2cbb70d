/* emitRecords.cpp - writes the records module (<module>.h and .cpp).
 *
 * One template per shape: a record declaration walks its members by kind,
 * every initializer is the same frame around per-kind clearing steps, every
 * text enumeration gets the same ToString/ToEnum pair and every numeric one
 * the same TestEnum, and the append helpers come in their three forms. */
#include "emit.h"

#include "names.h"
#include "printer.h"

namespace echogen {

namespace {

/* Top-level pieces (initializers, tables, helpers) per source file. */
constexpr int kPiecesPerFile = 160;

// Description of the module, shared by the header banner and the source prologue so that both
// files describe it the same way.
const char kWhat[] = "records, initializers, enumerations and list append\n"
                     " * helpers of the test suite's schema.";

/* Row type and lookup of a numeric enumeration table: the suffix names the
 * width, as the runtime's range tests do (none for int32). */
std::string widthSuffix(CKind width) {
    // Maps a numeric width to the suffix of the runtime's range names: U32 gives "U32", I64 gives
    // "64", U64 gives "U64", and every other width, int32 included, gives nothing. For example,
    // I64 yields RtxNumericRange64 and rtxTestNumericEnum64.
    return width == CKind::U32   ? "U32"
           : width == CKind::I64 ? "64"
           : width == CKind::U64 ? "U64"
                                 : "";
}

// Row type of a numeric enumeration table; used both by the header declaration and the source
// definition, so the two agree on the table's type.
std::string rangeType(CKind width) {
    return "RtxNumericRange" + widthSuffix(width);
}

// Runtime function that the generated TestEnum calls with the value, the table and its row count.
std::string rangeTest(CKind width) {
    return "rtxTestNumericEnum" + widthSuffix(width);
}

// Name of the constant that holds a fixed member's text. The header's extern, the source
// definition and the initializer's ClearText step all go through this helper, so all three name
// the same object.
std::string fixedName(const Layout& l, const Member& m) {
    return fixedConst(l.name, m.name);
}

std::string memberComment(const Member& m) {
    std::string c;
    // The XML name is noted only when the part has one and it differs from the C member name.
    if (m.part != nullptr && !m.part->xmlName.empty() && m.part->xmlName != m.name) {
        c += (m.attribute ? "attribute " : "element ") + m.part->xmlName;
    }
    if (m.kind == CKind::List) {
        c += std::string(c.empty() ? "" : "; ") + "items: " + itemType(m) + "*";
    }
    // Raw is noted for the member's own kind or for its item kind, so a list of raw items is
    // marked as well.
    if (m.kind == CKind::Raw || m.itemKind == CKind::Raw) {
        c += std::string(c.empty() ? "" : "; ") + "raw XML";
    }
    if (m.kind == CKind::Code16) {
        c += std::string(c.empty() ? "" : "; ") + "code of " + m.enumName;
    }
    if (!m.fixed.empty()) {
        c += std::string(c.empty() ? "" : "; ") + "fixed " + m.fixed;
    }
    if (m.optional) {
        c += std::string(c.empty() ? "" : "; ") + m.flag + " (bit " + std::to_string(m.bit) + ")";
    }
    return c.empty() ? "" : " /* " + c + " */";
}

/* Opening of every initializer: the context check, which records one
 * entry of this module and leaves the record untouched on failure. */
const char kInitFrame[] = "int $init$(RtxContext* pctxt, $name$* pvalue)\n"
                          "{\n"
                          "    int stat = rtxCheckContext(pctxt);\n"
                          "    if (stat < 0) {\n"
                          "        return LOG_RTERR(pctxt, stat);\n"
                          "    }\n";

// Builds the header text into h_ while declaring, then the sources through a SourceSplitter. The
// same name helpers (initFunction, enumTable, fixedName, appendHelper and the like) are used on
// both sides, which keeps every declaration matched by its definition.
class RecordsEmitter {
  public:
    RecordsEmitter(const Schema& s, const EmitOptions& options)
        : s_(s), m_(*s.model), options_(options) {
        // Only the header printer is owned here; the source printers come from the splitter.
        h_.setTrace(options.trace);
    }

    std::vector<GeneratedFile> run() {
        // header() has to run before h_.text() is read below, or the header file would be empty.
        header();
        SourceSplitter split(options_, m_.module, prologue(), kPiecesPerFile);
        source(split);
        return moduleFiles({m_.module + ".h", h_.text()}, split);
    }

  private:
    /* ---------------------------------------------------------------- header */

    void header() {
        printBanner(h_, m_, m_.module + ".h", kWhat);
        h_.print("#ifndef $guard$\n#define $guard$\n\n", {{"guard", headerGuard(m_.module)}});
        for (const std::string& inc : m_.includes) {
            h_.print("#include \"$inc$\"\n", {{"inc", inc}});
        }
        // The array size and the _COUNT macro both come from namespaces.size(), the same value
        // source() uses for the definition, so the declaration and the definition cannot disagree.
        h_.print("\n/* Namespace URI table, rows numbered from 1; install it with its count. */\n"
                 "#define $table$_COUNT $n$\n"
                 "extern const char* $table$[$n$];\n"
                 "\n/* Row of the namespace the schema's elements are in. */\n"
                 "#define $table$_TARGET $target$\n",
                 {{"table", m_.nsTable},
                  {"n", std::to_string(m_.namespaces.size())},
                  {"target", std::to_string(m_.targetNs)}});

        // Declared once per module; source() defines it as "_UNKNOWN_", and every text
        // enumeration's ToString returns it for a code outside its table.
        h_.print("\n/* Text of an enumeration code outside its table. */\n"
                 "extern const char $unknown$[];\n",
                 {{"unknown", unknownText(m_.module)}});
        // The explanatory line is written only when there is at least one pattern, so a schema
        // without patterns gets no comment that stands alone.
        if (!s_.patterns.empty()) {
            h_.print(
                "\n/* Pattern texts, one object each: pattern checks are cached by address. */\n");
        }
        for (const PatternConst& p : s_.patterns) {
            h_.print("extern const char $name$[];\n", {{"name", p.name}});
        }
        for (const EnumLayout& e : s_.enums) {
            enumDecl(e);
        }
        for (const Layout& l : s_.layouts) {
            recordDecl(l);
        }
        // A request record wraps the echo element's record as its only member. The response is a
        // typedef of the same struct, but each still gets an initializer of its own name.
        h_.print("\n/* Message records: the request and the response of one test are one "
                 "type. */\n");
        for (const Test& t : m_.tests) {
            h_.print("\n" + modelRef(m_, "test", t.name, t.loc));
            h_.print("typedef struct $req$ {\n"
                     "    $elem$ $member$;\n"
                     "} $req$;\n"
                     "typedef $req$ $resp$;\n"
                     "int $initReq$(RtxContext* pctxt, $req$* pvalue);\n"
                     "int $initResp$(RtxContext* pctxt, $resp$* pvalue);\n",
                     messageVars(t));
        }
        // Helpers are declared only for layouts with an append form. appendDef emits
        // RTERR_SEQOVFLW for a full array and RTERR_NOMEM for a failed allocation or append.
        h_.print("\n/* List append helpers: the new count, -8 when a bounded array is full,\n"
                 " * -10 when no memory is left for the list node or the item. */\n");
        for (const Layout& l : s_.layouts) {
            if (l.append != AppendForm::None) {
                h_.print(appendSignature(l) + ";\n");
            }
        }
        h_.print("\n#endif\n");
    }

    // Vars shared by the header declarations and the source initializers of one test. "init" is
    // the echo element record's initializer, which both message initializers call.
    Vars messageVars(const Test& t) {
        std::string echo = echoElementName(t.name);
        return {{"req", requestMessage(t.name)},
                {"resp", responseMessage(t.name)},
                {"elem", elementRecord(echo)},
                {"init", initFunction(elementRecord(echo))},
                {"initReq", initFunction(requestMessage(t.name))},
                {"initResp", initFunction(responseMessage(t.name))},
                {"member", echo}};
    }

    // A text enumeration gets an item table with ToString and ToEnum; a numeric one gets a range
    // table typed by its width and a TestEnum that takes a value of that C type. $n$ comes from
    // enumVars.
    void enumDecl(const EnumLayout& e) {
        Vars v = enumVars(e);
        h_.print("\n" + modelRef(m_, *e.type));
        if (e.text) {
            h_.print("extern const RtxEnumItem $tab$[$n$];\n"
                     "const char* $toString$(uint16_t code);\n"
                     "int $toEnum$(const char* text, int length, uint16_t* pvalue);\n",
                     v);
        } else {
            v["range"] = rangeType(e.width);
            v["ctype"] = cType(e.width);
            h_.print("extern const $range$ $tab$[$n$];\n"
                     "int $testEnum$($ctype$ value);\n",
                     v);
        }
    }

    // Declares the struct, then one extern per fixed member, then the initializer prototype, which
    // initDef defines with the same kInitFrame signature.
    void recordDecl(const Layout& l) {
        h_.print("\n" + modelRef(m_, l));
        h_.print("typedef struct $name$ {\n", {{"name", l.name}});
        h_.indent();
        for (const Member& m : l.members) {
            memberDecl(l, m);
        }
        h_.outdent();
        h_.print("} $name$;\n", {{"name", l.name}});
        for (const Member& m : l.members) {
            if (!m.fixed.empty()) {
                h_.print("extern const char $fixed$[];\n", {{"fixed", fixedName(l, m)}});
            }
        }
        h_.print("int $init$(RtxContext* pctxt, $name$* pvalue);\n",
                 {{"name", l.name}, {"init", initFunction(l.name)}});
    }

    void memberDecl(const Layout& l, const Member& m) {
        Vars v = {{"name", m.name}, {"comment", memberComment(m)}};
        switch (m.kind) {
        case CKind::Presence:
            // The presence struct gathers one one-bit field for every optional member of the whole
            // layout, in member order, not just for this member.
            h_.print("struct {\n");
            for (const Member& o : l.members) {
                if (o.optional) {
                    h_.print("    uint32_t $flag$ : 1;\n", {{"flag", o.flag}});
                }
            }
            h_.print("} presence;\n");
            break;
        case CKind::Array:
            // The count is always named n and sits just before the slots; ClearCount, the bounded
            // append helper and the array printer all read pvalue->n. Every slot is an
            // RtXmlString, matching the append helper's RtXmlString parameter.
            v["slots"] = std::to_string(m.arraySize);
            h_.print("uint32_t n;\n"
                     "RtXmlString $name$[$slots$];$comment$\n",
                     v);
            break;
        case CKind::Choice:
            // t is 0 when no alternative is held and i+1 for alternative i in alts order, which is
            // the numbering the printer's case labels use. Record alternatives are spelled "struct
            // X" like record members.
            h_.print("uint16_t t; /* 1-based alternative held in u, 0 = none */\n"
                     "union {\n");
            for (const Member& a : m.alts) {
                h_.print("    $type$ $name$;$comment$\n",
                         {{"type", a.kind == CKind::Record ? "struct " + a.record : cType(a.kind)},
                          {"name", a.name},
                          {"comment", memberComment(a)}});
            }
            h_.print("} u;\n");
            break;
        case CKind::Record:
            /* "struct" keeps a member named like its type (QNameAttribute) legal */
            v["type"] = m.record;
            h_.print("struct $type$ $name$;$comment$\n", v);
            break;
        case CKind::ElemOrder:
            // arraySize gives the entry count here; the initializer's NumberOrder step fills
            // entries 0 to arraySize-1 with their own index.
            v["count"] = std::to_string(m.arraySize);
            h_.print("uint8_t elemOrder[$count$]; /* element numbers in reading order */\n", v);
            break;
        case CKind::Placeholder:
            h_.print("uint32_t $name$; /* placeholder: never holds a value */\n", v);
            break;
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
        case CKind::List:
        case CKind::NsAttrs:
            v["type"] = cType(m.kind);
            h_.print("$type$ $name$;$comment$\n", v);
            // The attributes field follows its member directly, and ClearText clears it together
            // with the member.
            if (!m.attrsField.empty()) {
                h_.print("RtXmlString $field$; /* attributes of its element as written */\n",
                         {{"field", m.attrsField}});
            }
            break;
        }
    }

    std::string appendSignature(const Layout& l) {
        // appendIndex selects the member the helper appends to; callers only reach this for
        // layouts whose form is not None.
        const Member& m = l.members[static_cast<size_t>(l.appendIndex)];
        std::string item;
        switch (l.append) {
        case AppendForm::BoundedArray:
            // The bounded form copies the pointed-to string into the next slot, so the caller's
            // RtXmlString struct is not kept.
            item = "const RtXmlString* pitem";
            break;
        case AppendForm::ValueList:
            item = cType(m.itemKind) + " value";
            break;
        case AppendForm::PointerList:
        case AppendForm::None:
            // The pointer form stores the caller's pointer in the list node, so the item has to
            // outlive the list.
            item = itemType(m) + "* pitem";
            break;
        }
        return format("int $append$(RtxContext* pctxt, $name$* pvalue, $item$)",
                      {{"name", l.name}, {"append", appendHelper(l.name)}, {"item", item}});
    }

    /* ---------------------------------------------------------------- source */

    std::string prologue() const {
        // The cstring include provides the std::memset used by the ClearPresence and ClearChoice
        // initializer steps.
        return sourcePrologue(m_, m_.module + " sources", kWhat,
                              "#include \"$module$.h\"\n\n"
                              "#include \"rtxError.h\"\n"
                              "#include \"rtxMemory.h\"\n\n"
                              "#include <cstring>\n\n"
                              "#define RTX_THIS_MODULE \"$module$\"\n",
                              {{"module", m_.module}});
    }

    void source(SourceSplitter& split) {
        // Every top-level item asks split.piece() for its printer, so the splitter can count it
        // against kPiecesPerFile. The namespace table, the unknown text and the pattern texts
        // share this first piece.
        Printer& ns = split.piece();
        ns.print("\nconst char* $table$[$n$] = {\n",
                 {{"table", m_.nsTable}, {"n", std::to_string(m_.namespaces.size())}});
        // Each URI is emitted in namespaces order with its row number and prefix as a comment; the
        // header states that rows are numbered from 1.
        for (const Namespace& n : m_.namespaces) {
            ns.print(
                "    $uri$, /* $row$: $prefix$ */\n",
                {{"uri", cString(n.uri)}, {"row", std::to_string(n.row)}, {"prefix", n.prefix}});
        }
        ns.print("};\n\nconst char $unknown$[] = \"_UNKNOWN_\";\n",
                 {{"unknown", unknownText(m_.module)}});
        for (const PatternConst& p : s_.patterns) {
            ns.print("const char $name$[] = $text$;\n",
                     {{"name", p.name}, {"text", cString(p.text)}});
        }
        for (const EnumLayout& e : s_.enums) {
            enumDef(split.piece(), e);
        }
        for (const Layout& l : s_.layouts) {
            for (const Member& m : l.members) {
                if (!m.fixed.empty()) {
                    split.piece().print("\nconst char $name$[] = $text$;\n",
                                        {{"name", fixedName(l, m)}, {"text", cString(m.fixed)}});
                }
            }
        }
        for (const Layout& l : s_.layouts) {
            initDef(split.piece(), l);
        }
        for (const Test& t : m_.tests) {
            // Both the request and the response initializer open with the context check, call the
            // echo element's initializer and discard its status, then return 0.
            Vars v = messageVars(t);
            Printer& c = split.piece();
            for (const char* which : {"req", "resp"}) {
                c.print("\n" + modelRef(m_, "test", t.name, t.loc));
                c.print(kInitFrame, {{"name", v[which]}, {"init", initFunction(v[which])}});
                c.print("    (void)$init$(pctxt, &pvalue->$member$);\n"
                        "    return 0;\n"
                        "}\n",
                        v);
            }
        }
        for (const Layout& l : s_.layouts) {
            if (l.append != AppendForm::None) {
                appendDef(split.piece(), l);
            }
        }
    }

    // $n$ is the number of text rows for a text enumeration and the number of ranges for a numeric
    // one, the same count that the header declares.
    Vars enumVars(const EnumLayout& e) {
        const std::string& name = e.type->name;
        return {{"name", name},
                {"tab", enumTable(name)},
                {"toString", enumToString(name)},
                {"toEnum", enumToEnum(name)},
                {"testEnum", enumTestEnum(name)},
                {"unknown", unknownText(m_.module)},
                {"n", std::to_string(e.text ? e.rows.size() : e.ranges.size())}};
    }

    void enumDef(Printer& c, const EnumLayout& e) {
        Vars v = enumVars(e);
        c.print("\n" + modelRef(m_, *e.type));
        if (!e.text) {
            v["range"] = rangeType(e.width);
            v["ctype"] = cType(e.width);
            v["test"] = rangeTest(e.width);
            c.print("const $range$ $tab$[$n$] = {\n", v);
            // The bounds are printed as the strings they are held in, so each value reaches the
            // table exactly as written in the model.
            for (const auto& [lo, hi] : e.ranges) {
                c.print("    {$lo$, $hi$},\n", {{"lo", lo}, {"hi", hi}});
            }
            c.print("};\n\n"
                    "int $testEnum$($ctype$ value)\n"
                    "{\n"
                    "    return $test$(value, $tab$, $n$);\n"
                    "}\n",
                    v);
            return;
        }
        c.print("const RtxEnumItem $tab$[$n$] = {\n", v);
        // len is r.text.size(), the byte count of the text without the terminating NUL, which
        // rtxLookupEnum receives with the table.
        for (const EnumRow& r : e.rows) {
            c.print("    {$text$, $code$, $len$, $vi$},\n", {{"text", cString(r.text)},
                                                             {"code", std::to_string(r.code)},
                                                             {"len", std::to_string(r.text.size())},
                                                             {"vi", std::to_string(r.valueIndex)}});
        }
        // ToString indexes the table directly by code, then prints the name of the row that
        // valueIndex points at. With n = 3, code 5 returns the unknown text, while code 1 with
        // valueIndex 0 returns tab[0].name. ToEnum turns a negative length into UINT32_MAX and
        // passes a negative lookup result back unchanged. On success it narrows the row's value to
        // uint16_t.
        c.print("};\n\n"
                "const char* $toString$(uint16_t code)\n"
                "{\n"
                "    if (code >= $n$) {\n"
                "        return $unknown$;\n"
                "    }\n"
                "    return $tab$[$tab$[code].valueIndex].name;\n"
                "}\n\n"
                "int $toEnum$(const char* text, int length, uint16_t* pvalue)\n"
                "{\n"
                "    uint32_t nbytes = length < 0 ? UINT32_MAX : static_cast<uint32_t>(length);\n"
                "    int row = rtxLookupEnum(text, nbytes, $tab$, $n$);\n"
                "    if (row < 0) {\n"
                "        return row;\n"
                "    }\n"
                "    *pvalue = static_cast<uint16_t>($tab$[row].value);\n"
                "    return 0;\n"
                "}\n",
                v);
    }

    // The initializer is the shared frame, then one clearing step per member in declaration order,
    // then return 0. A failed context check leaves the record untouched.
    void initDef(Printer& c, const Layout& l) {
        c.print("\n" + modelRef(m_, l));
        c.print(kInitFrame, {{"name", l.name}, {"init", initFunction(l.name)}});
        c.indent();
        for (const Member& m : l.members) {
            initMember(c, l, m);
        }
        c.outdent();
        c.print("    return 0;\n}\n");
    }

    void initMember(Printer& c, const Layout& l, const Member& m) {
        Vars v = {{"m", m.name}};
        // The step is chosen from the kind's InitAction, so a kind's clearing behavior lives in
        // its kindInfo entry and not here.
        switch (kindInfo(m.kind).init) {
        case InitAction::ClearPresence:
            c.print("std::memset(&pvalue->presence, 0, sizeof(pvalue->presence));\n");
            break;
        case InitAction::ClearText:
            // A fixed member starts out pointing at its fixed constant, cast through decltype to
            // the value's own pointer type; any other text starts as nullptr.
            v["text"] = m.fixed.empty() ? "nullptr"
                                        : "reinterpret_cast<decltype(pvalue->" + m.name +
                                              ".value)>(" + fixedName(l, m) + ")";
            c.print("pvalue->$m$.cdata = FALSE;\n"
                    "pvalue->$m$.value = $text$;\n",
                    v);
            if (!m.attrsField.empty()) {
                c.print("pvalue->$f$.cdata = FALSE;\n"
                        "pvalue->$f$.value = nullptr;\n",
                        {{"f", m.attrsField}});
            }
            break;
        case InitAction::ClearOctets:
            c.print("pvalue->$m$.numocts = 0;\n"
                    "pvalue->$m$.data = nullptr;\n",
                    v);
            break;
        case InitAction::NullPointer:
            c.print("pvalue->$m$ = nullptr;\n", v);
            break;
        case InitAction::InitList:
            c.print("rtxDListInit(&pvalue->$m$);\n", v);
            break;
        case InitAction::ClearCount:
            c.print("pvalue->n = 0;\n");
            break;
        case InitAction::ClearChoice:
            // t = 0 marks that no alternative is held; the union is zeroed as a whole, whichever
            // alternative is largest.
            c.print("pvalue->t = 0;\n"
                    "std::memset(&pvalue->u, 0, sizeof(pvalue->u));\n");
            break;
        case InitAction::InitRecord:
            v["init"] = initFunction(m.record);
            // The nested record's status is discarded; its context check repeats the one this
            // initializer's frame has already passed.
            c.print("(void)$init$(pctxt, &pvalue->$m$);\n", v);
            break;
        case InitAction::NumberOrder:
            // Writes the identity order one entry per line; for example, arraySize 3 gives
            // elemOrder[0] = 0, elemOrder[1] = 1 and elemOrder[2] = 2.
            for (uint32_t i = 0; i < m.arraySize; i++) {
                c.print("pvalue->elemOrder[$i$] = $i$;\n", {{"i", std::to_string(i)}});
            }
            break;
        case InitAction::Keep:
            break; /* numbers, booleans, codes and placeholders keep their value */
        }
    }

    void appendDef(Printer& c, const Layout& l) {
        const Member& m = l.members[static_cast<size_t>(l.appendIndex)];
        Vars v = {{"sig", appendSignature(l)},
                  {"m", m.name},
                  {"slots", std::to_string(m.arraySize)},
                  {"ctype", cType(m.itemKind)}};
        c.print("\n" + modelRef(m_, l));
        switch (l.append) {
        case AppendForm::BoundedArray:
            // A full array (n >= slots) returns RTERR_SEQOVFLW and leaves n and the slots
            // untouched. Otherwise the item is copied into slot n and the incremented count is
            // returned. pctxt is unused in this form.
            c.print("$sig$\n"
                    "{\n"
                    "    (void)pctxt;\n"
                    "    if (pvalue->n >= $slots$) {\n"
                    "        return RTERR_SEQOVFLW;\n"
                    "    }\n"
                    "    pvalue->$m$[pvalue->n] = *pitem;\n"
                    "    pvalue->n++;\n"
                    "    return static_cast<int>(pvalue->n);\n"
                    "}\n",
                    v);
            break;
        case AppendForm::ValueList:
            // One item of the value's C type is allocated from the context's heap and filled with
            // the value. If appending the node fails, that item is freed again before RTERR_NOMEM
            // is returned, so nothing is left allocated; on success the list's new count is
            // returned.
            c.print("$sig$\n"
                    "{\n"
                    "    $ctype$* pdata = static_cast<$ctype$*>(rtxMemHeapAlloc(pctxt, "
                    "sizeof($ctype$)));\n"
                    "    if (pdata == nullptr) {\n"
                    "        return RTERR_NOMEM;\n"
                    "    }\n"
                    "    *pdata = value;\n"
                    "    if (rtxDListAppend(pctxt, &pvalue->$m$, pdata) == nullptr) {\n"
                    "        rtxMemHeapFreePtr(pctxt, pdata);\n"
                    "        return RTERR_NOMEM;\n"
                    "    }\n"
                    "    return static_cast<int>(pvalue->$m$.count);\n"
                    "}\n",
                    v);
            break;
        case AppendForm::PointerList:
        case AppendForm::None:
            // No item is allocated here: the list node takes pitem itself, and only a failed
            // append is reported, as RTERR_NOMEM.
            c.print("$sig$\n"
                    "{\n"
                    "    if (rtxDListAppend(pctxt, &pvalue->$m$, pitem) == nullptr) {\n"
                    "        return RTERR_NOMEM;\n"
                    "    }\n"
                    "    return static_cast<int>(pvalue->$m$.count);\n"
                    "}\n",
                    v);
            break;
        }
    }

    const Schema& s_;
    const Model& m_;
    const EmitOptions& options_;
    Printer h_;
};

} // namespace

std::vector<GeneratedFile> emitRecords(const Schema& schema, const EmitOptions& options) {
    // Each call builds a new emitter and runs it once, so no state is carried over from one call
    // to the next.
    return RecordsEmitter(schema, options).run();
}

} // namespace echogen
