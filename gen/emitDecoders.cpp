/* emitDecoders.cpp - writes the type and element decoders of the module
 * examplesWSDLDec: the frame every type decoder shares (head, static
 * tables, the four attribute steps, the sequence loop, the child steps and
 * the error conventions), the decoders of the simple types (enumerations
 * and facet restrictions), the sequence decoders, the element wrappers and
 * the element decoders XmlD_, and the header that also declares the
 * message decoders.
 *
 * Every piece is one template filled from the analysed model: value reads
 * follow the member's kind and built-in type, white-space modes, ranges,
 * patterns, lengths and enumeration tests come from the model, and the
 * shapes that are not a plain sequence are printed by emitStructDecoder. */
#include "emitDecoders.h"

#include "names.h"

#include <algorithm>

namespace echogen {

namespace {

/* Sets the reader's white-space mode for the next text read; text that
 * keeps its white space needs no call. */
int whiteSpaceMode(WhiteSpace ws) {
    // Maps the white-space enumerator to the number the generated code passes to
    // rtXmlpSetWhiteSpaceMode and writes into the ws column of the hint-type table: Preserve 0,
    // Replace 1, Collapse 2.
    switch (ws) {
    case WhiteSpace::Preserve:
        return 0;
    case WhiteSpace::Replace:
        return 1;
    case WhiteSpace::Collapse:
        return 2;
    }
    // Reached only for a value outside the three enumerators; it is treated like Preserve's 0.
    return 0;
}

// The call is printed right before the read it governs. For example, Collapse prints
// "rtXmlpSetWhiteSpaceMode(pctxt, 2);". Preserve prints nothing, so no mode change is generated
// for such text.
void printWhiteSpaceMode(Printer& p, WhiteSpace ws) {
    if (ws != WhiteSpace::Preserve) {
        p.print("rtXmlpSetWhiteSpaceMode(pctxt, $ws$);\n",
                {{"ws", std::to_string(whiteSpaceMode(ws))}});
    }
}

/* The value read at `addr` (the address of the value) with its arguments;
 * decimal limits are the facets' or -1 (no limit). */
std::string readCall(CKind kind, const std::string& addr, const std::string& total = "-1",
                     const std::string& fraction = "-1") {
    // kindInfo(kind).dec names the reader function. Only Decimal takes the digit limits, so total
    // and fraction are ignored for every other kind. For example, Decimal with addr "pvalue",
    // total "5" and fraction "2" gives "<dec>(pctxt, pvalue, 5, 2)".
    std::string fn = kindInfo(kind).dec;
    if (kind == CKind::Decimal) {
        return fn + "(pctxt, " + addr + ", " + total + ", " + fraction + ")";
    }
    return fn + "(pctxt, " + addr + ")";
}

// Returns the facet's text, or dflt when the type has no such facet; callers treat an empty result
// as "no facet".
std::string facet(const SimpleType& st, const std::string& name, const std::string& dflt = "") {
    auto it = st.facets.find(name);
    return it == st.facets.end() ? dflt : it->second;
}

/* The bound checks of a value after a successful read: outside a bound
 * the field path and the value are staged and -16 is returned. */
void printBoundChecks(DecoderEmit& e, const std::vector<RangeBound>& bounds, CKind kind,
                      const std::string& value, const std::string& path) {
    // One test per bound, in the order rangeBounds gives them. b.keeps is the operator a valid
    // value satisfies, so the printed test is negated. For example, keeps ">=" with value "0" on
    // "pvalue->x" prints "if (!(pvalue->x >= 0)) {". Each failure returns, so the first bound that
    // fails is the one reported.
    for (const RangeBound& b : bounds) {
        e.p().print("if (!($value$ $op$ $lit$)) {\n",
                    {{"value", value}, {"op", b.keeps}, {"lit", b.value}});
        e.p().indent();
        printConstraintFailure(e, path, errParmAdder(kind) + "(pctxt, " + value + ")");
        e.p().outdent();
        e.p().print("}\n");
    }
}

} // namespace

/* ------------------------------------------------------------ frame blocks */

Printer& DecoderEmit::piece() {
    // Points out at the printer the splitter hands out for the next top-level piece and returns
    // it, so everything printed through this DecoderEmit until the next call lands in that piece's
    // file.
    out = &split.piece();
    return *out;
}

// The order of the tests decides the step. A record with declared attributes gets the typed step
// even when it is a union or a group. A union without attributes gets the XSI-only step, and a
// group without attributes gets the namespace-only step.
AttrStep attrStepOf(const Layout& l) {
    if (!attributes(l).empty()) {
        return AttrStep::Typed;
    }
    if (l.rec->compositor == Compositor::Union) {
        return AttrStep::Simple;
    }
    return l.family == RecordKind::Group ? AttrStep::Group : AttrStep::Plain;
}

// testRow is checked first, so a test's element record is always printed as a wrapper, whatever
// its compositor. Otherwise, every compositor but Sequence maps to its own shape.
DecoderShape decoderShape(const Schema& s, const Layout& l) {
    (void)s;
    const Record& r = *l.rec;
    if (r.testRow >= 0) {
        return DecoderShape::Wrapper;
    }
    switch (r.compositor) {
    case Compositor::Choice:
        return DecoderShape::Choice;
    case Compositor::All:
        return DecoderShape::All;
    case Compositor::Union:
        return DecoderShape::Union;
    case Compositor::Simple:
        return DecoderShape::SimpleContent;
    case Compositor::Sequence:
        break;
    }
    // For a sequence, the first part that decides wins. An Any part or a listed element or group
    // gives Repeated, Base or Ext gives Extension, and Content gives SimpleContent. For example,
    // parts [Attribute, single Element, listed Element] return Repeated at the third part.
    bool content = false;
    for (const Part& p : r.parts) {
        switch (p.kind) {
        case PartKind::Any:
            return DecoderShape::Repeated;
        case PartKind::Base:
        case PartKind::Ext:
            return DecoderShape::Extension;
        case PartKind::Element:
        case PartKind::Group:
            if (p.listed()) {
                return DecoderShape::Repeated;
            }
            content = true;
            break;
        case PartKind::Content:
            return DecoderShape::SimpleContent;
        case PartKind::Attribute:
        case PartKind::UnionMember:
        case PartKind::Placeholder:
            break;
        }
    }
    // No single element or group part was seen, so the sequence has no child content; mixed only
    // matters once there is content.
    if (!content) {
        return DecoderShape::Empty;
    }
    return r.mixed ? DecoderShape::Mixed : DecoderShape::Sequence;
}

void printDecoderHead(DecoderEmit& e, const std::string& function, const std::string& valueType,
                      const std::string& what) {
    // Counted here so that checkCounts can compare the number of type decoders with the model. The
    // head leaves the body indented and declares stat, and printDecoderEnd closes both.
    e.counts["dec_type_decoders"]++;
    e.p().print("\n/* $what$ */\n"
                "int $fn$(RtxContext* pctxt, $type$* pvalue)\n"
                "{\n",
                {{"what", what}, {"fn", function}, {"type", valueType}});
    e.p().indent();
    e.p().print("int stat = 0;\n");
}

void printTables(DecoderEmit& e, const DecoderTables& t) {
    // Every element row carries the target namespace's index, so all elements looked up through
    // elemtab are taken to be in the target namespace.
    const int ns = e.schema.model->targetNs;
    // Each table is printed only when it has rows, under the fixed names elemtab, groupDesc and
    // attrNames that the printed loops and the attribute switch refer to.
    if (!t.elems.empty()) {
        e.p().print("static const RtXmlElemDescr elemtab[] = {\n");
        for (const ElemRow& r : t.elems) {
            // A row holds the C literal of the name, its length in bytes (std::string::size), the
            // namespace index and the element ID. For example, name "a" with ID 3 and namespace 1
            // prints {"a", 1, 1, 3}.
            e.p().print("    {$name$, $len$, $ns$, $id$},\n",
                        {{"name", cString(r.name)},
                         {"len", std::to_string(r.name.size())},
                         {"ns", std::to_string(ns)},
                         {"id", std::to_string(r.id)}});
        }
        e.p().print("};\n");
    }
    if (!t.groups.empty()) {
        e.p().print("static const RtXmlGroupDescr groupDesc[] = {\n");
        // A group row holds its first element ID and its number of rows; the third column is
        // always printed as -1.
        for (const auto& [first, rows] : t.groups) {
            e.p().print("    {$first$, $rows$, -1},\n",
                        {{"first", std::to_string(first)}, {"rows", std::to_string(rows)}});
        }
        e.p().print("};\n");
    }
    if (!t.attrs.empty()) {
        e.p().print("static const RtXmlAttrDescr attrNames[] = {\n");
        for (const auto& [name, nsRow] : t.attrs) {
            e.p().print("    {$name$, $len$, $ns$},\n", {{"name", cString(name)},
                                                         {"len", std::to_string(name.size())},
                                                         {"ns", std::to_string(nsRow)}});
        }
        e.p().print("};\n");
    }
}

namespace {

// Namespace declarations are read into nsList only when the element has attributes at all. A
// failure returns at once with the reader's status.
void printXmlnsStep(DecoderEmit& e, const std::string& nsList) {
    e.p().print("if (rtXmlpHasAttributes(pctxt)) {\n"
                "    stat = rtXmlpGetXmlnsAttrs(pctxt, $list$);\n"
                "    if (stat != 0) {\n"
                "        return LOG_RTERR(pctxt, stat);\n"
                "    }\n"
                "}\n",
                {{"list", nsList}});
}

// After the XSI attributes are read, the attributes are hidden, so that no later step of this
// decoder reads them again.
void printXsiStep(DecoderEmit& e) {
    e.p().print("if (rtXmlpHasAttributes(pctxt)) {\n"
                "    stat = rtXmlpDecXSIAttrs(pctxt);\n"
                "    if (stat != 0) {\n"
                "        return LOG_RTERR(pctxt, stat);\n"
                "    }\n"
                "    rtXmlpHideAttributes(pctxt);\n"
                "}\n");
}

/* The case of one declared attribute in the typed step: the value read,
 * the checks after it and the flag or required count. */
void printAttrCase(DecoderEmit& e, const Layout& l, const Member& m) {
    // Only a token list's read failure returns here. For every other kind, stat is left set: the
    // checks below run only when stat is 0, and the loop's "stat < 0" block reports the failure
    // with the type and attribute names.
    std::string target = "pvalue->" + m.name;
    printValueRead(e, l, m, m.kind, target);
    if (m.kind == CKind::List) {
        /* a token list's failure is passed on as it is */
        printReturnIfFailed(e);
    }
    std::vector<RangeBound> bounds = rangeBounds(m.builtin);
    // The range checks are printed only for built-ins that have bounds, and run only after a
    // successful read.
    if (!bounds.empty()) {
        e.p().print("if (stat == 0) {\n");
        e.p().indent();
        printBoundChecks(e, bounds, m.kind, target, fieldPath(l, m));
        e.p().outdent();
        e.p().print("}\n");
    }
    // A fixed attribute must equal the constant fixedConst names, byte for byte (strcmp). A NULL
    // value counts as a mismatch and is reported as the empty string.
    if (!m.fixed.empty()) {
        e.p().print("if (stat == 0 && ($t$.value == NULL || strcmp($t$.value, $fixed$) != 0)) {\n",
                    {{"t", target}, {"fixed", fixedConst(l.name, m.name)}});
        e.p().indent();
        printConstraintFailure(e, fieldPath(l, m),
                               "rtxErrAddStrParm(pctxt, " + target +
                                   ".value == NULL ? \"\" : " + target + ".value)");
        e.p().outdent();
        e.p().print("}\n");
    }
    // An optional attribute sets its presence flag only when its read and checks passed. A
    // required one is counted, and the count is compared after the loop.
    if (m.optional) {
        e.p().print("if (stat == 0) {\n"
                    "    $flag$ = 1;\n"
                    "}\n",
                    {{"flag", presenceFlagRef(m)}});
    } else {
        e.p().print("nRequired++;\n");
    }
}

void printTypedStep(DecoderEmit& e, const Layout& l, const std::string& nsList) {
    printXmlnsStep(e, nsList);
    // nRequired is declared, counted and tested only when at least one attribute is required, so
    // records with optional attributes alone get no unused counter.
    std::vector<const Member*> attrs = attributes(l);
    bool required = false;
    for (const Member* m : attrs) {
        required = required || !m->optional;
    }
    Printer& p = e.p();
    p.print("if (rtXmlpNeedDecodeAttributes(pctxt)) {\n");
    p.indent();
    // seen has one 32-bit word per 32 declared attributes, rounded up. For example, 33 attributes
    // give (33+31)/32 = 2 words. A negative attribute count is a reader error and is returned.
    p.print("uint32_t seen[$words$] = {0};\n"
            "RtXmlAttrName attrName;\n"
            "int16_t nsIndex = 0;\n"
            "int count = rtXmlpGetAttributeCount(pctxt);\n"
            "if (count < 0) {\n"
            "    return LOG_RTERR(pctxt, count);\n"
            "}\n",
            {{"words", std::to_string((attrs.size() + 31) / 32)}});
    if (required) {
        p.print("int nRequired = 0;\n");
    }
    p.print("for (int i = 0; i < count; i++) {\n");
    p.indent();
    // An attribute the reader cannot select is skipped rather than treated as an error.
    p.print("if (rtXmlpSelectAttribute(pctxt, &attrName, &nsIndex, (size_t)i) != 0) {\n"
            "    continue;\n"
            "}\n"
            "switch (rtXmlpGetAttributeID(&attrName.localName, nsIndex, $n$, attrNames, seen)) {\n",
            {{"n", std::to_string(attrs.size())}});
    // Case i is the i-th declared attribute in attributes(l) order, the same index whose bit the
    // required-attribute check below tests in seen.
    for (size_t i = 0; i < attrs.size(); i++) {
        p.print("case $i$:\n", {{"i", std::to_string(i)}});
        p.indent();
        printAttrCase(e, l, *attrs[i]);
        p.print("break;\n");
        p.outdent();
    }
    // Any other ID is an undeclared name or a declared name in another namespace. Only nsIndex
    // values of -1 or more make it an error; lower ones are passed over as the printed comment
    // says.
    p.print("default:\n"
            "    /* undeclared, or a declared name in another namespace; schema-instance,\n"
            "     * xml, namespace-declaration and envelope attributes are passed over */\n"
            "    if (nsIndex >= -1) {\n"
            "        stat = RTERR_INVATTR;\n"
            "    }\n"
            "    break;\n"
            "}\n"
            "if (stat < 0) {\n"
            "    if (stat != RTERR_INVATTR) {\n"
            "        LOG_RTERRNEW(pctxt, stat);\n"
            "        stat = RTERR_DECATTRFAIL;\n"
            "    }\n"
            "    rtxErrAddStrParm(pctxt, $type$);\n"
            "    rtxErrAddStrnParm(pctxt, attrName.qName.value, (int)attrName.qName.length);\n"
            "    return LOG_RTERRNEW(pctxt, stat);\n"
            "}\n",
            {{"type", cString(l.name)}});
    p.outdent();
    p.print("}\n");
    // When fewer required attributes were counted than declared, each required attribute whose
    // seen bit is still clear is named, bit i%32 of word i/32. For example, attribute 35 is bit 3
    // of word 1. Then RTERR_ATTRMISRQ is returned.
    if (required) {
        int nreq = 0;
        for (const Member* m : attrs) {
            nreq += m->optional ? 0 : 1;
        }
        p.print("if (nRequired < $n$) {\n", {{"n", std::to_string(nreq)}});
        p.indent();
        for (size_t i = 0; i < attrs.size(); i++) {
            if (!attrs[i]->optional) {
                p.print("if ((seen[$w$] & (1u << $b$)) == 0) {\n"
                        "    rtxErrAddStrParm(pctxt, $name$);\n"
                        "}\n",
                        {{"w", std::to_string(i / 32)},
                         {"b", std::to_string(i % 32)},
                         {"name", cString(attrs[i]->part->xmlName)}});
            }
        }
        p.print("return LOG_RTERRNEW(pctxt, RTERR_ATTRMISRQ);\n");
        p.outdent();
        p.print("}\n");
    }
    // Attributes are hidden once the typed step is done, so the content reads that follow do not
    // see them.
    p.print("rtXmlpHideAttributes(pctxt);\n");
    p.outdent();
    p.print("}\n");
}

} // namespace

// Dispatches on the form attrStepOf chose. Plain reads namespace declarations and then XSI
// attributes, Group reads only namespace declarations, and Typed reads both kinds of declarations
// through the attribute switch.
void printAttrStep(DecoderEmit& e, const Layout& l, AttrStep form, const std::string& nsList) {
    switch (form) {
    case AttrStep::Plain:
        e.counts["dec_attr_steps_plain"]++;
        printXmlnsStep(e, nsList);
        printXsiStep(e);
        break;
    case AttrStep::Typed:
        e.counts["dec_attr_steps_typed"]++;
        printTypedStep(e, l, nsList);
        break;
    case AttrStep::Simple:
        // The Simple count is kept in printSimpleAttrStep itself, so enumeration and facet
        // decoders, which call that function directly, are counted too.
        printSimpleAttrStep(e);
        break;
    case AttrStep::Group:
        e.counts["dec_attr_steps_group"]++;
        printXmlnsStep(e, nsList);
        break;
    }
}

void printSimpleAttrStep(DecoderEmit& e) {
    e.counts["dec_attr_steps_simple"]++;
    printXsiStep(e);
}

/* An element carrying xsi:nil="true" is refused (see Member::refusesNil):
 * an empty value in its place would change it. */
static void printNilRefusal(DecoderEmit& e, const Member& m) {
    // Members that do not refuse nil print nothing here; for the others the refusal is printed
    // before the value is read, with a return on failure.
    if (!m.refusesNil) {
        return;
    }
    e.p().print("stat = rtXmlpRefuseXSINil(pctxt);\n");
    printReturnIfFailed(e);
}

std::string recordNsList(const Layout& l) {
    // The first member whose part is a Base gets the declarations; a record without one keeps them
    // in its own nsAttrs.
    for (const Member& m : l.members) {
        /* a derived type keeps the declarations of its element in its base
         * part, whose encoder writes them back on the same element */
        if (m.part != nullptr && m.part->kind == PartKind::Base) {
            return "&pvalue->" + m.name + ".nsAttrs";
        }
    }
    return "&pvalue->nsAttrs";
}

/* The record's declaration list, where a member notes the bindings its
 * value needs; a generation error when the record keeps none. */
static std::string scopeList(const Layout& l, const Member& m) {
    // Generation fails at the member's part location, or at the record's when the member has no
    // part, rather than printing a reference to a list the record lacks.
    if (!l.hasNsAttrs) {
        fail(m.part != nullptr ? m.part->loc : l.rec->loc,
             "a value that needs namespace bindings must sit in a record that keeps declarations");
    }
    return recordNsList(l);
}

// Declares hint in the generated code, so each call must sit in a scope of its own.
// printHintedTextRead opens braces for this reason.
void printHintRead(DecoderEmit& e, const Member& m) {
    e.p().print(
        "RtXmlpTypeHint hint;\n"
        "stat = rtXmlpGetTypeHint(pctxt, &$table$, $types$, &hint);\n",
        {{"table", hintTypesTable(e.schema.model->module)}, {"types", cString(m.hintTypes)}});
}

// The hint is tested only when the read succeeded and the hint names a member. For a text read,
// the value is passed along so that it can be tested; otherwise NULL is passed.
void printHintCheck(DecoderEmit& e, CKind kind, int member, const std::string& target) {
    bool text = kind == CKind::Text;
    e.p().print("if (stat == 0 && hint.member != 0) {\n"
                "    stat = rtXmlpCheckTypeHint(pctxt, &hint, $k$, $text$);\n"
                "}\n",
                {{"k", std::to_string(member)}, {"text", text ? target + ".value" : "NULL"}});
}

/* The text of an element whose reading a type hint can change (see
 * HintRead::Text): the hint is read before the text, and the text is
 * tested against it. */
static void printHintedTextRead(DecoderEmit& e, const Member& m, const std::string& target) {
    // The braces keep the declared hint local to this read, so two hinted reads in one generated
    // function do not declare it twice.
    Printer& p = e.p();
    p.print("{\n");
    p.indent();
    printHintRead(e, m);
    // The white-space mode and the text read run only when the hint itself was read without error.
    // The check afterwards sees stat and skips on failure.
    p.print("if (stat == 0) {\n");
    p.indent();
    printWhiteSpaceMode(p, m.ws);
    p.print("stat = $call$;\n", {{"call", readCall(CKind::Text, "&" + target)}});
    p.outdent();
    p.print("}\n");
    printHintCheck(e, CKind::Text, 1, target);
    p.outdent();
    p.print("}\n");
}

void printValueRead(DecoderEmit& e, const Layout& l, const Member& m, CKind kind,
                    const std::string& target) {
    // The nil refusal comes before any other step. The hinted text read takes its own path and
    // returns. The caller prints the failure test after this function, because this function
    // returns nothing on failure.
    printNilRefusal(e, m);
    if (kind == CKind::Text && m.hintRead == HintRead::Text) {
        printHintedTextRead(e, m, target);
        return;
    }
    if (kind == CKind::Text) {
        printWhiteSpaceMode(e.p(), m.ws);
    }
    // A token list is initialized before its read, so the read appends to an empty list.
    if (kind == CKind::List) {
        e.p().print("rtxDListInit(&$t$);\n", {{"t", target}});
    }
    // A Raw value is read into its value field, anything else into the member itself. For example,
    // target "pvalue->x" gives "&pvalue->x.value" for Raw and "&pvalue->x" otherwise.
    std::string call = readCall(kind, kind == CKind::Raw ? "&" + target + ".value" : "&" + target);
    // For a raw copy, the order is the element's own attributes, then the bindings in scope, then
    // the read. Each later step runs only while stat is still 0, so the first failure is the
    // status left.
    if (m.scope == ScopeNeed::Copy && kind == CKind::Raw) {
        /* the element's own attributes, then the bindings in scope where
         * the copy starts, before it is read */
        if (!m.attrsField.empty()) {
            e.p().print(
                "stat = rtXmlpDecAnyAttrs(pctxt, &$f$.value, $list$);\n"
                "if (stat == 0) {\n"
                "    stat = rtXmlpNoteCopyBindings(pctxt, $list$, FALSE);\n"
                "}\n",
                {{"f", siblingField(target, m.name, m.attrsField)}, {"list", scopeList(l, m)}});
        } else {
            e.p().print("stat = rtXmlpNoteCopyBindings(pctxt, $list$, FALSE);\n",
                        {{"list", scopeList(l, m)}});
        }
        e.p().print("if (stat == 0) {\n"
                    "    stat = $call$;\n"
                    "}\n",
                    {{"call", call}});
    } else {
        e.p().print("stat = $call$;\n", {{"call", call}});
    }
    // A QName's binding can only be noted once its text has been read, so the note comes after the
    // read and runs only on success.
    if (m.scope == ScopeNeed::QName && kind == CKind::Text) {
        e.p().print("if (stat == 0) {\n"
                    "    stat = rtXmlpNoteQNameBinding(pctxt, $t$.value, $list$);\n"
                    "}\n",
                    {{"t", target}, {"list", scopeList(l, m)}});
    }
    if (kind == CKind::Raw) {
        /* raw XML is written back as it came, never as a CDATA section */
        e.p().print("$t$.cdata = FALSE;\n", {{"t", target}});
    }
}

// Returns the failed status logged, with no extra parameters, unlike printConstraintFailure.
void printReturnIfFailed(DecoderEmit& e) {
    e.p().print("if (stat != 0) {\n"
                "    return LOG_RTERR(pctxt, stat);\n"
                "}\n");
}

// The parameters are added in a fixed order, field path first and value second, before
// RTERR_CONSVIO is returned. valueParm is a complete call that adds the value.
void printConstraintFailure(DecoderEmit& e, const std::string& path, const std::string& valueParm) {
    e.p().print("rtxErrAddStrParm(pctxt, $path$);\n"
                "$parm$;\n"
                "return LOG_RTERRNEW(pctxt, RTERR_CONSVIO);\n",
                {{"path", cString(path)}, {"parm", valueParm}});
}

// Closes what printDecoderHead opened: it returns stat and removes the head's indent.
void printDecoderEnd(DecoderEmit& e) {
    e.p().print("return stat;\n");
    e.p().outdent();
    e.p().print("}\n");
}

void printTypeRead(DecoderEmit& e, const Member& m, const std::string& type,
                   const std::string& addr) {
    // Reads a named type through its type decoder and returns on failure. The nil refusal comes
    // first, as it does for plain values.
    printNilRefusal(e, m);
    e.p().print("stat = $fn$(pctxt, $addr$);\n", {{"fn", typeDecoder(type)}, {"addr", addr}});
    printReturnIfFailed(e);
}

/* An element that stands for no value: the empty text is the one value
 * its type allows (white space counts, as in a text enumeration), so any
 * other text is refused like an enumeration's text outside its set;
 * comments and processing instructions are no text. */
static void printEmptyValueRead(DecoderEmit& e, const Member& m) {
    // The text is freed before the test, so neither outcome leaks it. An empty text gives 0, and
    // any other text gives RTERR_INVENUM.
    printNilRefusal(e, m);
    e.p().print("{\n"
                "    const char* text = NULL;\n"
                "    stat = rtXmlpDecDynUTF8Str(pctxt, &text);\n"
                "    if (stat != 0) {\n"
                "        return LOG_RTERR(pctxt, stat);\n"
                "    }\n"
                "    OSBOOL empty = text[0] == '\\0';\n"
                "    rtxMemHeapFreePtr(pctxt, (void*)text);\n"
                "    if (!empty) {\n"
                "        return LOG_RTERRNEW(pctxt, RTERR_INVENUM);\n"
                "    }\n"
                "}\n");
}

void printChildStep(DecoderEmit& e, const Layout& l, const Member& m, const std::string& target) {
    Printer& p = e.p();
    // A member without a part is handled as an element child.
    const PartKind pk = m.part != nullptr ? m.part->kind : PartKind::Element;
    if (m.kind == CKind::Placeholder) {
        printEmptyValueRead(e, m);
        return;
    }
    // A repeated member has no single child step. Such members are expected to take another
    // decoder shape, and generation fails here if one arrives.
    if (m.part != nullptr && m.part->listed()) {
        fail(m.part->loc, "a repeated member is no single child step");
    }
    // A group, base or extension is decoded inside the current element: the last event is made
    // active again so that the nested decoder sees the start tag. A base first hides the
    // attributes.
    if (pk == PartKind::Group || pk == PartKind::Base || pk == PartKind::Ext) {
        /* nested position: the group's decoder reads the start tag again */
        if (pk == PartKind::Base) {
            p.print("rtXmlpHideAttributes(pctxt);\n");
        }
        p.print("rtXmlpMarkLastEventActive(pctxt);\n"
                "stat = $fn$(pctxt, &$t$);\n",
                {{"fn", typeDecoder(m.record)}, {"t", target}});
        printReturnIfFailed(e);
        // Tells the sequence loop to print no end-tag match after this case, since the nested
        // decoder read no element of its own here.
        p.print("endTag = FALSE;\n");
    } else if (m.kind == CKind::Record) {
        printTypeRead(e, m, m.record, "&" + target);
    } else if (!m.enumName.empty()) {
        printTypeRead(e, m, m.enumName, "&" + target);
    } else {
        printValueRead(e, l, m, m.kind, target);
        printReturnIfFailed(e);
        printBoundChecks(e, rangeBounds(m.builtin), m.kind, target, fieldPath(l, m));
    }
    // Every failure path above has already returned, so the presence flag is set only on success.
    // A placeholder returns before this and never sets one.
    if (m.optional) {
        p.print("$flag$ = 1;\n", {{"flag", presenceFlagRef(m)}});
    }
}

void printSequenceLoop(DecoderEmit& e, const Layout& l, const DecoderTables& t,
                       const PositionFn& custom) {
    /* the members filled by element IDs, in ID order */
    std::vector<const Member*> byId;
    // Element IDs are positions in byId: attributes, bookkeeping kinds and placeholders without an
    // XML name take none, so the n-th remaining member answers ID n.
    for (const Member& m : l.members) {
        if (m.attribute || kindInfo(m.kind).bookkeeping) {
            continue;
        }
        if (m.kind == CKind::Placeholder && (m.part == nullptr || m.part->xmlName.empty())) {
            continue;
        }
        byId.push_back(&m);
    }
    Printer& p = e.p();
    // i starts at 0 and, after each child, is set one past the ID just read, so the next lookup
    // starts after it. The loop ends at XML_OK_EOB or once i reaches the group count, and a
    // negative ID is an error.
    p.print("for (int32_t i = 0; i < $n$;) {\n", {{"n", std::to_string(t.groups.size())}});
    p.indent();
    p.print("OSBOOL endTag = TRUE;\n"
            "int32_t elemID = rtXmlpGetNextSeqElemID(pctxt, elemtab, groupDesc, i, $last$);\n"
            "if (elemID < 0) {\n"
            "    return LOG_RTERR(pctxt, elemID);\n"
            "}\n"
            "if (elemID == XML_OK_EOB) {\n"
            "    break;\n"
            "}\n"
            "switch (elemID) {\n",
            {{"last", std::to_string(t.lastRequired)}});
    // Cases are printed for no more members than there are groups. Unknown IDs fall into default,
    // which does nothing, and are followed by the end-tag match.
    for (size_t id = 0; id < byId.size() && id < t.groups.size(); id++) {
        const Member& m = *byId[id];
        p.print("case $id$:\n", {{"id", std::to_string(id)}});
        p.indent();
        // custom returns true when it printed the case itself; otherwise, or when there is no
        // custom function, the standard child step is printed.
        if (!custom || !custom(e, m, static_cast<int>(id))) {
            printChildStep(e, l, m, "pvalue->" + m.name);
        }
        p.print("break;\n");
        p.outdent();
    }
    p.print("default:\n"
            "    break;\n"
            "}\n"
            "if (endTag) {\n"
            "    stat = rtXmlpMatchEndTag(pctxt, -1);\n"
            "    if (stat < 0) {\n"
            "        return LOG_RTERR(pctxt, stat);\n"
            "    }\n"
            "}\n"
            "i = elemID + 1;\n");
    p.outdent();
    p.print("}\n");
}

std::string decoderValueType(const Schema& s, const std::string& type) {
    // A record decodes into its own type. An enumeration decodes into the C type of its value
    // kind, and a simple type into the C type of its kind. Any other name throws, because no
    // decoder exists for it.
    if (s.find(type) != nullptr) {
        return type;
    }
    if (const EnumLayout* en = s.findEnum(type)) {
        return cType(en->valueKind());
    }
    const SimpleType* st = s.findSimple(type);
    if (st == nullptr) {
        throw ModelError("echogen: internal error: no type '" + type + "' to decode");
    }
    return cType(simpleKind(*st));
}

/* ------------------------------------------------------------- the module */

namespace {

class DecodersEmitter {
  public:
    // Members are built in declaration order, so m_ and module_ are ready when prologue() runs.
    // split_ exists before e_ refers to it, with 24 pieces per source file, and e_ has no printer
    // until its first piece().
    DecodersEmitter(const Schema& s, const EmitOptions& o)
        : s_(s), m_(*s.model), module_(decoderModule(m_.module)),
          split_(o, module_, prologue(), 24), e_{s, split_, nullptr, {}} {
        header_.setTrace(o.trace);
        /* every form is checked, also one the model does not use */
        for (const char* key :
             {"dec_type_decoders", "dec_element_decoders", "dec_message_decoders",
              "dec_attr_steps_plain", "dec_attr_steps_typed", "dec_attr_steps_simple",
              "dec_attr_steps_group", "dec_wrappers_type_child", "dec_wrappers_value_child",
              "dec_wrappers_bounded_value_child", "dec_wrappers_empty_child"}) {
            // Every key is set to 0, so that checkCounts compares all the forms, including those
            // the model never uses.
            e_.counts[key] = 0;
        }
    }

    // The hint table is the first piece. Decoders follow in the order enums, simple types,
    // layouts, echo elements, simple elements. checkCounts runs after header() because header()
    // counts the message decoders.
    std::vector<GeneratedFile> run() {
        hintTypes();
        for (const EnumLayout& en : s_.enums) {
            enumDecoder(en);
        }
        for (const SimpleType& st : m_.simples) {
            facetDecoder(st);
        }
        for (const Layout& l : s_.layouts) {
            DecoderShape shape = decoderShape(s_, l);
            // Only plain sequences and test wrappers use the loop below; every other shape is
            // printed by emitStructDecoder.
            if (shape == DecoderShape::Sequence || shape == DecoderShape::Wrapper) {
                sequenceDecoder(l, shape);
            } else {
                emitStructDecoder(e_, l);
            }
        }
        for (const Test& t : m_.tests) {
            echoElementDecoder(t);
        }
        for (const GlobalSimpleElement& g : m_.globalSimple) {
            simpleElementDecoder(g);
        }
        header();
        checkCounts(s_, e_.counts);
        return moduleFiles({module_ + ".h", header_.text()}, split_);
    }

  private:
    std::string prologue() {
        // "_N" stands in the banner for the numbered source files the splitter writes.
        return sourcePrologue(m_, module_ + "_N.cpp", "type and element decoders.",
                              "#define RTX_THIS_MODULE \"$module$\"\n"
                              "\n"
                              "#include \"$module$.h\"\n"
                              "#include \"rtXmlp.h\"\n"
                              "#include \"rtxError.h\"\n"
                              "#include \"rtxMemory.h\"\n"
                              "#include \"rtxPattern.h\"\n"
                              "#include \"rtxUTF8.h\"\n"
                              "\n"
                              "#include <string.h>\n",
                              {{"module", module_}});
    }

    /* The named simple types a type hint can name, in the target
     * namespace, with their built-in ancestors and white space. */
    void hintTypes() {
        // The table takes its own piece, so it is defined in the first source file.
        Printer& p = e_.piece();
        p.print("\n/* named simple types, for the lookup of type hints */\n"
                "static const RtXmlpNamedType kHintTypes[] = {\n");
        p.indent();
        for (const HintType& h : s_.hintTypes) {
            p.print("{$name$, $builtin$, $ws$},\n", {{"name", cString(h.name)},
                                                     {"builtin", cString(h.builtin)},
                                                     {"ws", std::to_string(whiteSpaceMode(h.ws))}});
        }
        // An empty initializer is not valid C, so one dummy row is printed while the printed count
        // stays 0.
        if (s_.hintTypes.empty()) {
            p.print("{\"\", \"\", 0},\n");
        }
        p.outdent();
        // targetNs counts from 1, hence the -1. at() throws if it points past the namespace list.
        p.print("};\n"
                "const RtXmlpNamedTypes $table$ = {$ns$, kHintTypes, $n$};\n",
                {{"table", hintTypesTable(m_.module)},
                 {"ns", cString(m_.namespaces.at(static_cast<size_t>(m_.targetNs - 1)).uri)},
                 {"n", std::to_string(s_.hintTypes.size())}});
    }

    void enumDecoder(const EnumLayout& en) {
        const std::string& name = en.type->name;
        e_.piece();
        printDecoderHead(e_, typeDecoder(name), decoderValueType(s_, name),
                         "enumeration " + name +
                             (en.text ? ": text looked up" : ": number tested"));
        Printer& p = e_.p();
        // The text variable is declared before the attribute step's statements, at the top of the
        // body.
        if (en.text) {
            p.print("const char* text = NULL;\n");
        }
        printSimpleAttrStep(e_);
        // A text enumeration is looked up exactly as read. The heap check guards the free of text,
        // which happens only on success, because a failed lookup returns first.
        if (en.text) {
            /* the text is looked up as it came: no white space is removed */
            p.print("stat = rtXmlpDecDynUTF8Str(pctxt, &text);\n");
            printReturnIfFailed(e_);
            p.print("stat = $toEnum$(text, -1, pvalue);\n"
                    "if (stat != 0) {\n"
                    "    return LOG_RTERRNEW(pctxt, stat);\n"
                    "}\n"
                    "if (rtxMemHeapCheckPtr(pctxt, text)) {\n"
                    "    rtxMemHeapFreePtr(pctxt, (void*)text);\n"
                    "}\n",
                    {{"toEnum", enumToEnum(name)}});
        } else {
            // A numeric enumeration is read with the reader of its width. When the test function
            // gives nonzero, the value is reported and RTERR_INVENUM is returned.
            p.print("stat = $read$(pctxt, pvalue);\n", {{"read", kindInfo(en.width).dec}});
            printReturnIfFailed(e_);
            p.print("if ($test$(*pvalue) != 0) {\n"
                    "    $parm$(pctxt, *pvalue);\n"
                    "    LOG_RTERRNEW(pctxt, RTERR_INVENUM);\n"
                    "    return LOG_RTERR(pctxt, RTERR_INVENUM);\n"
                    "}\n",
                    {{"test", enumTestEnum(name)}, {"parm", errParmAdder(en.width)}});
        }
        printDecoderEnd(e_);
    }

    void facetDecoder(const SimpleType& st) {
        std::string valueType = decoderValueType(s_, st.name);
        CKind kind = simpleKind(st);
        std::string pattern = facet(st, "pattern");
        e_.piece();
        printDecoderHead(e_, typeDecoder(st.name), valueType, "restriction " + st.name);
        Printer& p = e_.p();
        // text is needed only when a number must also be matched against a pattern as characters.
        if (kind != CKind::Text && !pattern.empty()) {
            p.print("const char* text = NULL;\n");
        }
        printSimpleAttrStep(e_);
        // Text types read with the white-space mode of their whiteSpace facet, then test the
        // pattern, then the length facets.
        if (kind == CKind::Text) {
            printWhiteSpaceMode(p, whiteSpaceNamed(facet(st, "whiteSpace")));
            p.print("stat = rtXmlpDecXmlStr(pctxt, pvalue);\n");
            printReturnIfFailed(e_);
            if (!pattern.empty()) {
                p.print("if (!rtxMatchPattern(pctxt, pvalue->value, $pat$)) {\n"
                        "    rtxErrAddStrParm(pctxt, $name$);\n"
                        "    rtxErrAddStrParm(pctxt, pvalue->value);\n"
                        "    return LOG_RTERRNEW(pctxt, RTERR_PATMATCH);\n"
                        "}\n",
                        {{"pat", s_.patternConst(pattern)}, {"name", cString(st.name)}});
            }
            static const std::pair<const char*, const char*> kLengths[] = {
                {"length", "=="}, {"minLength", ">="}, {"maxLength", "<="}};
            // Lengths are compared in characters (rtxUTF8Len) in the order length, minLength,
            // maxLength. For example, maxLength "10" prints "if (!(rtxUTF8Len(pvalue->value) <=
            // 10u)) {".
            for (const auto& [f, op] : kLengths) {
                std::string limit = facet(st, f);
                if (limit.empty()) {
                    continue;
                }
                p.print("if (!(rtxUTF8Len(pvalue->value) $op$ $limit$u)) {\n",
                        {{"op", op}, {"limit", limit}});
                p.indent();
                printConstraintFailure(e_, st.name, "rtxErrAddStrParm(pctxt, pvalue->value)");
                p.outdent();
                p.print("}\n");
            }
        } else {
            // The mark, read, match, free, rewind and reset steps let the same character data be
            // read twice. A failed match returns with the mark still set.
            if (!pattern.empty()) {
                /* the pattern is tested on the text as it came, then the
                 * same character data is read again as a number */
                p.print("rtXmlpMarkPos(pctxt);\n"
                        "stat = rtXmlpDecDynUTF8Str(pctxt, &text);\n");
                printReturnIfFailed(e_);
                p.print("if (!rtxMatchPattern(pctxt, text, $pat$)) {\n"
                        "    rtxErrAddStrParm(pctxt, $path$);\n"
                        "    rtxErrAddStrParm(pctxt, text);\n"
                        "    return LOG_RTERRNEW(pctxt, RTERR_PATMATCH);\n"
                        "}\n"
                        "if (rtxMemHeapCheckPtr(pctxt, text)) {\n"
                        "    rtxMemHeapFreePtr(pctxt, (void*)text);\n"
                        "}\n"
                        "rtXmlpRewindToMarkedPos(pctxt);\n"
                        "rtXmlpResetMarkedPos(pctxt);\n",
                        {{"pat", s_.patternConst(pattern)}, {"path", cString(kNumberPatternPath)}});
            }
            // Numbers are read with the totalDigits and fractionDigits facets, or -1 when there is
            // none. They are then bounded by the base's built-in and the type's own range facets.
            std::string read = readCall(kind, "pvalue", facet(st, "totalDigits", "-1"),
                                        facet(st, "fractionDigits", "-1"));
            p.print("stat = $read$;\n", {{"read", read}});
            printReturnIfFailed(e_);
            printBoundChecks(e_, rangeBounds(localPart(st.base), &st), kind, "*pvalue", st.name);
        }
        printDecoderEnd(e_);
    }

    const char* wrapperForm(const Layout& l) {
        // The first member decides the form, so a wrapper layout needs at least one member. A
        // record or enumeration child is type-child, and a value child is bounded when its
        // built-in has range bounds.
        const Member& child = l.members.front();
        if (child.kind == CKind::Placeholder) {
            return "empty-child";
        }
        if (child.kind == CKind::Record || !child.enumName.empty()) {
            return "type-child";
        }
        return rangeBounds(child.builtin).empty() ? "value-child" : "bounded value-child";
    }

    void sequenceDecoder(const Layout& l, DecoderShape shape) {
        DecoderTables t = decoderTables(s_, l);
        e_.piece();
        std::string what = shape == DecoderShape::Wrapper
                               ? "element " + l.rec->xmlName + ": " + wrapperForm(l) + " wrapper"
                               : "sequence " + l.name;
        if (shape == DecoderShape::Wrapper) {
            // The form becomes a count key: "bounded value-child" becomes
            // "dec_wrappers_bounded_value_child", one of the keys the constructor sets to 0.
            std::string key = std::string("dec_wrappers_") + wrapperForm(l);
            std::replace(key.begin(), key.end(), '-', '_');
            std::replace(key.begin(), key.end(), ' ', '_');
            e_.counts[key]++;
        }
        printDecoderHead(e_, typeDecoder(l.name), l.name, what);
        printTables(e_, t);
        // A sequence always passes its own nsAttrs list, not the base-part list recordNsList may
        // choose.
        printAttrStep(e_, l, attrStepOf(l), "&pvalue->nsAttrs");
        printSequenceLoop(e_, l, t);
        printDecoderEnd(e_);
    }

    /* The head of an element decoder XmlD_: a new reader over the
     * context's stream, the record's initializer (if any), the document
     * element's start tag, and the refusal of a nil on it, which no record
     * can hold (the document element is no member of a record). */
    void elementDecoderHead(const std::string& xmlName, const std::string& valueType,
                            const std::string& init) {
        // The printed order matters: a new reader, the initializer when given, the namespace
        // table, then the start tag. A negative start-tag status returns before the nil check.
        e_.counts["dec_element_decoders"]++;
        Printer& p = e_.piece();
        p.print("\n/* element $name$ as a document of its own */\n"
                "int $fn$(RtxContext* pctxt, $type$* pvalue)\n"
                "{\n",
                {{"name", xmlName}, {"fn", elemDecoder(xmlName)}, {"type", valueType}});
        p.indent();
        p.print("int stat = 0;\n"
                "rtXmlpCreateReader(pctxt);\n");
        if (!init.empty()) {
            p.print("$init$(pctxt, pvalue);\n", {{"init", init}});
        }
        p.print("rtXmlpSetNamespaceTable(pctxt, $table$, $table$_COUNT);\n"
                "stat = rtXmlpMatchStartTag(pctxt, $name$, $table$_TARGET);\n"
                "if (stat < 0) {\n"
                "    return LOG_RTERR(pctxt, stat);\n"
                "}\n"
                "stat = rtXmlpRefuseXSINil(pctxt);\n",
                {{"table", m_.nsTable}, {"name", cString(xmlName)}});
        printReturnIfFailed(e_);
    }

    /* The tail of an element decoder: the document element's end tag. */
    void elementDecoderEnd() {
        // A negative end-tag status is returned logged; otherwise the decoder returns stat as
        // matched.
        Printer& p = e_.p();
        p.print("stat = rtXmlpMatchEndTag(pctxt, -1);\n"
                "if (stat < 0) {\n"
                "    return LOG_RTERR(pctxt, stat);\n"
                "}\n"
                "return stat;\n");
        p.outdent();
        p.print("}\n");
    }

    /* XmlD_echo<T>: a new document holding the echo element alone. */
    void echoElementDecoder(const Test& t) {
        // The echo element's record has its own initializer and is read through that record's type
        // decoder, between the start and end tags that the head and tail match.
        std::string echo = echoElementName(t.name);
        std::string rec = elementRecord(echo);
        elementDecoderHead(echo, rec, initFunction(rec));
        e_.p().print("stat = $typeDecoder$(pctxt, pvalue);\n", {{"typeDecoder", typeDecoder(rec)}});
        printReturnIfFailed(e_);
        elementDecoderEnd();
    }

    /* XmlD_<element> of a global element of a simple type. */
    void simpleElementDecoder(const GlobalSimpleElement& g) {
        // A simple element has no record initializer. After the XSI attributes, its text is read
        // with the white-space mode of its type's local name.
        elementDecoderHead(g.xmlName, "RtXmlString", "");
        Printer& p = e_.p();
        p.print("if (rtXmlpHasAttributes(pctxt)) {\n"
                "    stat = rtXmlpDecXSIAttrs(pctxt);\n"
                "    if (stat != 0) {\n"
                "        return LOG_RTERR(pctxt, stat);\n"
                "    }\n"
                "}\n");
        printWhiteSpaceMode(p, whiteSpaceOf(localPart(g.type)));
        p.print("stat = rtXmlpDecXmlStr(pctxt, pvalue);\n");
        printReturnIfFailed(e_);
        elementDecoderEnd();
    }

    void header() {
        // Type decoders are declared in the order run() defines them: enumerations, simple types,
        // layouts.
        Printer& h = header_;
        std::string guard = headerGuard(module_);
        printBanner(h, m_, module_ + ".h",
                    "type decoders XmlDT_, element decoders XmlD_ and\n"
                    " * message decoders XmlDec_ of the test suite's schema.");
        h.print("#ifndef $guard$\n"
                "#define $guard$\n"
                "\n"
                "#include \"$records$.h\"\n"
                "#include \"rtXmlpTypeHint.h\"\n"
                "\n"
                "/* The named simple types of the schema, for the lookup of type hints. */\n"
                "extern const RtXmlpNamedTypes $table$;\n",
                {{"guard", guard}, {"records", m_.module}, {"table", hintTypesTable(m_.module)}});
        h.print("\n/* Type decoders: the start tag was consumed by the caller's lookup; the\n"
                " * decoder reads the attributes and the content up to the end tag, which\n"
                " * the caller matches. 0 or a negative status. */\n");
        auto decl = [&](const std::string& type) {
            h.print("int $fn$(RtxContext* pctxt, $vt$* pvalue);\n",
                    {{"fn", typeDecoder(type)}, {"vt", decoderValueType(s_, type)}});
        };
        for (const EnumLayout& en : s_.enums) {
            decl(en.type->name);
        }
        for (const SimpleType& st : m_.simples) {
            decl(st.name);
        }
        for (const Layout& l : s_.layouts) {
            decl(l.name);
        }
        h.print("\n/* Element decoders: one element read as a whole document from the\n"
                " * context's stream (the reader is reset first). */\n");
        for (const Test& t : m_.tests) {
            std::string echo = echoElementName(t.name);
            h.print("int $fn$(RtxContext* pctxt, $rec$* pvalue);\n",
                    {{"fn", elemDecoder(echo)}, {"rec", elementRecord(echo)}});
        }
        for (const GlobalSimpleElement& g : m_.globalSimple) {
            h.print("int $fn$(RtxContext* pctxt, RtXmlString* pvalue);\n",
                    {{"fn", elemDecoder(g.xmlName)}});
        }
        h.print("\n/* Message decoders: a whole SOAP envelope holding the test's echo\n"
                " * element. */\n");
        // Two message decoders are declared and counted per test, request then response. They are
        // defined by emitMessageDecoders, but the declarations live in this header.
        for (const Test& t : m_.tests) {
            for (const std::string& msg : {requestMessage(t.name), responseMessage(t.name)}) {
                e_.counts["dec_message_decoders"]++;
                h.print("int $fn$(RtxContext* pctxt, $msg$* pvalue);\n",
                        {{"fn", msgDecoder(msg)}, {"msg", msg}});
            }
        }
        h.print("\n#endif\n");
    }

    // The field path reported when a numeric type's pattern fails.
    static constexpr const char* kNumberPatternPath = "ptm";

    // s_ and m_ refer to the caller's schema and model, so both must outlive the emitter.
    const Schema& s_;
    const Model& m_;
    std::string module_;
    SourceSplitter split_;
    DecoderEmit e_;
    Printer header_;
};

} // namespace

std::vector<GeneratedFile> emitDecoders(const Schema& schema, const EmitOptions& options) {
    // A fresh emitter is built for each call, so its counts and printers start empty every time.
    return DecodersEmitter(schema, options).run();
}

} // namespace echogen
