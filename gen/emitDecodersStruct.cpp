/* emitDecodersStruct.cpp - the type decoders whose content is not a plain
 * sequence of single elements, printed with the frame's blocks:
 *  - choice: one lookup over every alternative, the alternative's ID + 1
 *    in t;
 *  - all group: the arrival order in elemOrder, each element once;
 *  - union: the member types tried in order from one marked position;
 *  - simple content: the element's text into _content;
 *  - empty content: nothing but an empty element; a placeholder: nothing;
 *  - repetitions: a bounded array of texts, a list of texts, numbers,
 *    records or group occurrences, wildcard elements as raw XML, and runs
 *    of one repeated element inside a sequence;
 *  - extension: the base part and the added group as nested positions;
 *  - mixed content: the sequence loop with the character data around the
 *    children read and dropped.
 * An unknown child of a choice or an all group fails the decode with -41,
 * and a list node that cannot be allocated fails it with -10. */
#include "emitDecoders.h"

#include "names.h"

namespace echogen {

namespace {

bool isContentMember(const Member& m) {
    if (m.attribute || m.part == nullptr) {
        return false;
    }
    switch (m.part->kind) {
    case PartKind::Element:
    case PartKind::Group:
    case PartKind::Base:
    case PartKind::Ext:
    case PartKind::Any:
        return true;
    case PartKind::Attribute:
    case PartKind::Content:
    case PartKind::UnionMember:
    case PartKind::Placeholder:
        return false;
    }
    return false;
}

std::vector<const Member*> contentMembers(const Layout& l) {
    std::vector<const Member*> out;
    for (const Member& m : l.members) {
        if (isContentMember(m)) {
            out.push_back(&m);
        }
    }
    return out;
}

const Member* memberOfPart(const Layout& l, PartKind kind) {
    for (const Member& m : l.members) {
        if (m.part != nullptr && m.part->kind == kind) {
            return &m;
        }
    }
    return nullptr;
}

class StructWriter {
  public:
    StructWriter(DecoderEmit& e, const Layout& l)
        : e_(e), l_(l), t_(decoderTables(e.schema, l)), shape_(decoderShape(e.schema, l)) {}

    void run() {
        e_.piece();
        printDecoderHead(e_, typeDecoder(l_.name), l_.name, comment());
        printTables(e_, t_);
        if (shape_ == DecoderShape::Union && choiceMember().hintRead == HintRead::Union) {
            /* before the attribute step hides the union element's attributes */
            printHintRead(e_, choiceMember());
            printReturnIfFailed(e_);
        }
        printAttrStep(e_, l_, attrStepOf(l_), nsList());
        switch (shape_) {
        case DecoderShape::Choice:
            choice();
            break;
        case DecoderShape::All:
            allGroup();
            break;
        case DecoderShape::Union:
            unionMembers();
            break;
        case DecoderShape::SimpleContent:
            simpleContent();
            break;
        case DecoderShape::Repeated:
            repeated();
            break;
        case DecoderShape::Extension:
            /* the base part hides the attributes of the tag it reads again */
            printSequenceLoop(e_, l_, t_);
            break;
        case DecoderShape::Mixed:
            mixed();
            break;
        case DecoderShape::Empty:
            empty();
            break;
        case DecoderShape::Sequence:
        case DecoderShape::Wrapper:
            fail(l_.rec->loc,
                 "record '" + l_.name + "' is decoded by the frame, not as a structure");
        }
        printDecoderEnd(e_);
    }

  private:
    Printer& p() {
        return e_.p();
    }

    std::string comment() const {
        switch (shape_) {
        case DecoderShape::Choice:
            return "choice: the alternative's number in t";
        case DecoderShape::All:
            return "all group: each element once, in any order";
        case DecoderShape::Union:
            return "union: the member types tried in order";
        case DecoderShape::SimpleContent:
            return "simple content";
        case DecoderShape::Repeated:
            return "repeated content";
        case DecoderShape::Extension:
            return "extension: base part, then the added group";
        case DecoderShape::Mixed:
            return "mixed content: the text around the children is dropped";
        case DecoderShape::Empty:
            return "empty content";
        case DecoderShape::Sequence:
        case DecoderShape::Wrapper:
            break;
        }
        return "";
    }

    std::string nsList() const {
        return recordNsList(l_);
    }

    /* ------------------------------------------------------------- helpers */

    const Member& choiceMember() const {
        for (const Member& m : l_.members) {
            if (m.kind == CKind::Choice) {
                return m;
            }
        }
        fail(l_.rec->loc, "record '" + l_.name + "' has no alternatives");
    }

    void failIf(const std::string& cond, const std::string& status) {
        p().print("if ($cond$) {\n"
                  "    return LOG_RTERR(pctxt, $status$);\n"
                  "}\n",
                  {{"cond", cond}, {"status", status}});
    }

    void matchEndTag() {
        p().print("stat = rtXmlpMatchEndTag(pctxt, -1);\n");
        failIf("stat < 0", "stat");
    }

    void setFlag(const Member& m) {
        if (m.optional && m.bit >= 0) {
            p().print("$flag$ = 1;\n", {{"flag", presenceFlagRef(m)}});
        }
    }

    /* The value of `m` (of kind `kind`) into the lvalue `target`. */
    void readValue(const Member& m, CKind kind, const std::string& target) {
        printValueRead(e_, l_, m, kind, target);
        printReturnIfFailed(e_);
    }

    /* `type* pitem` from the heap; -10 when none is left. */
    void allocItem(const std::string& type) {
        p().print("$type$* pitem = static_cast<$type$*>(rtxMemHeapAlloc(pctxt, "
                  "sizeof($type$)));\n",
                  {{"type", type}});
        failIf("pitem == nullptr", "RTERR_NOMEM");
    }

    /* An item whose list node cannot be had fails the decode rather than
     * being left out of the list. */
    void appendItem(const std::string& list) {
        failIf("rtxDListAppend(pctxt, &" + list + ", pitem) == nullptr", "RTERR_NOMEM");
    }

    /* A lookup with skip records -41 for a child of no row and goes on; here
     * such a child fails the decode instead of vanishing from it. */
    void lookupFailingOnUnknown(const std::string& lookup) {
        p().print("uint32_t errCount = rtxErrGetErrorCnt(pctxt);\n"
                  "int32_t elemID = $lookup$;\n",
                  {{"lookup", lookup}});
        failIf("elemID < 0", "elemID");
        p().print("/* a child of no row was recorded (-41) and passed over */\n");
        failIf("rtxErrGetErrorCnt(pctxt) != errCount", "RTERR_UNEXPELEM");
    }

    /* Wraps the printer's output of `body` one level deeper. */
    template <typename F> void nested(F body) {
        p().indent();
        body();
        p().outdent();
    }

    /* -------------------------------------------------------------- choice */

    void choice() {
        const Member& sel = choiceMember();
        p().print("pvalue->t = 0;\n");
        lookupFailingOnUnknown(format("rtXmlpGetNextElemID(pctxt, elemtab, $n$, -1, TRUE)",
                                      {{"n", std::to_string(t_.elems.size())}}));
        p().print("if (elemID == XML_OK_EOB) {\n"
                  "    return LOG_RTERR(pctxt, RTERR_INVOPT);\n"
                  "}\n"
                  "switch (elemID) {\n");
        for (size_t i = 0; i < sel.alts.size(); i++) {
            const Member& a = sel.alts[i];
            std::string target = "pvalue->u." + a.name;
            p().print("case $i$:\n", {{"i", std::to_string(i)}});
            nested([&] {
                if (a.kind == CKind::Record) {
                    p().print("(void)$init$(pctxt, &$t$);\n",
                              {{"init", initFunction(a.record)}, {"t", target}});
                    printTypeRead(e_, a, a.record, "&" + target);
                } else {
                    readValue(a, a.kind, target);
                }
                p().print("break;\n");
            });
        }
        p().print("default:\n"
                  "    break;\n"
                  "}\n");
        matchEndTag();
        p().print("pvalue->t = static_cast<uint16_t>(elemID + 1);\n");
    }

    /* ----------------------------------------------------------- all group */

    void allGroup() {
        std::vector<const Member*> content = contentMembers(l_);
        size_t required = 0;
        for (const Member* m : content) {
            required += m->optional ? 0 : 1;
        }
        std::string n = std::to_string(content.size());
        p().print("size_t k = 0;        /* elements read, their IDs in elemOrder */\n"
                  "size_t decoded = 0;  /* required elements decoded */\n"
                  "for (;;) {\n");
        nested([&] {
            lookupFailingOnUnknown("rtXmlpGetNextAllElemID(pctxt, elemtab, " + n +
                                   ", pvalue->elemOrder, k, " + n + ", -1)");
            p().print("if (elemID == XML_OK_EOB) {\n"
                      "    if (decoded < $req$) {\n"
                      "        return LOG_RTERR(pctxt, XML_E_ELEMSMISRQ);\n"
                      "    }\n"
                      "    break;\n"
                      "}\n"
                      "switch (elemID) {\n",
                      {{"req", std::to_string(required)}});
            for (size_t i = 0; i < content.size(); i++) {
                const Member& m = *content[i];
                p().print("case $i$:\n", {{"i", std::to_string(i)}});
                nested([&] {
                    readValue(m, m.kind, "pvalue->" + m.name);
                    setFlag(m);
                    if (!m.optional) {
                        p().print("decoded++;\n");
                    }
                    p().print("break;\n");
                });
            }
            p().print("default:\n"
                      "    break;\n"
                      "}\n");
            matchEndTag();
            p().print("pvalue->elemOrder[k] = static_cast<uint8_t>(elemID);\n"
                      "k++;\n");
        });
        p().print("}\n");
    }

    /* --------------------------------------------------------------- union */

    /* Every member type but the last is tried from the marked position; a
     * failed attempt rewinds and drops the errors it recorded, and only
     * those. */
    void unionMembers() {
        const Member& sel = choiceMember();
        p().print("rtXmlpMarkPos(pctxt);\n"
                  "pvalue->t = 0;\n");
        for (size_t i = 0; i < sel.alts.size(); i++) {
            const Member& a = sel.alts[i];
            bool last = i + 1 == sel.alts.size();
            p().print("if (pvalue->t == 0) {\n");
            nested([&] {
                if (!last) {
                    p().print("uint32_t errCount = rtxErrGetErrorCnt(pctxt);\n");
                }
                printValueRead(e_, l_, a, a.kind, "pvalue->u." + a.name);
                p().print("if (stat == 0) {\n"
                          "    pvalue->t = $t$;\n",
                          {{"t", std::to_string(i + 1)}});
                if (sel.hintRead == HintRead::Union) {
                    /* a hint may select another member type than the one read */
                    nested([&] {
                        printHintCheck(e_, a.kind, static_cast<int>(i + 1), "pvalue->u." + a.name);
                    });
                }
                if (!last) {
                    p().print("} else {\n"
                              "    rtXmlpRewindToMarkedPos(pctxt);\n"
                              "    rtxErrResetLastErrors(pctxt, "
                              "static_cast<int>(rtxErrGetErrorCnt(pctxt) - "
                              "errCount));\n");
                }
                p().print("}\n");
            });
            p().print("}\n");
        }
        p().print("rtXmlpResetMarkedPos(pctxt);\n");
        printReturnIfFailed(e_);
    }

    /* ------------------------------------------------------ simple content */

    void simpleContent() {
        const Member* content = memberOfPart(l_, PartKind::Content);
        if (content == nullptr) {
            fail(l_.rec->loc, "record '" + l_.name + "' has no simple content");
        }
        /* the text decoder's status is the decoder's own: no entry of this module */
        printValueRead(e_, l_, *content, content->kind, "pvalue->" + content->name);
    }

    /* --------------------------------------------------------------- empty */

    void empty() {
        if (l_.rec->parts.empty()) {
            /* no content at all: white space is content too */
            p().print("if (!rtXmlpIsEmptyElement(pctxt)) {\n"
                      "    return LOG_RTERR(pctxt, RTERR_INVCHAR);\n"
                      "}\n");
        }
    }

    /* --------------------------------------------------------------- mixed */

    /* The character data before the first child and after each child is
     * read and dropped; the children are matched with their end tags here. */
    void mixed() {
        p().print("stat = rtXmlpDecXmlStr(pctxt, nullptr);\n");
        printReturnIfFailed(e_);
        printSequenceLoop(e_, l_, t_, [this](DecoderEmit&, const Member& m, int) {
            readValue(m, m.kind, "pvalue->" + m.name);
            setFlag(m);
            matchEndTag();
            p().print("stat = rtXmlpDecXmlStr(pctxt, nullptr);\n");
            printReturnIfFailed(e_);
            p().print("endTag = FALSE;\n");
            return true;
        });
    }

    /* ---------------------------------------------------------- repetition */

    void repeated() {
        std::vector<const Member*> content = contentMembers(l_);
        if (content.size() == 1 && content[0]->part->kind == PartKind::Any) {
            wildcard(*content[0]);
        } else if (content.size() == 1 &&
                   (content[0]->kind == CKind::Array || content[0]->part->listed())) {
            repetition(*content[0]);
        } else {
            printSequenceLoop(
                e_, l_, t_, [this](DecoderEmit&, const Member& m, int id) { return runOf(m, id); });
        }
    }

    /* The whole content is one repeated element or group: items until a
     * child of another name or the end tag, then the occurrence bounds. */
    void repetition(const Member& m) {
        const Part& part = *m.part;
        bool array = m.kind == CKind::Array;
        bool group = part.kind == PartKind::Group;
        uint32_t max = array ? m.arraySize : part.occurs.max;
        std::string list = "pvalue->" + m.name;
        if (!array) {
            p().print("rtxDListInit(&$list$);\n", {{"list", list}});
        }
        p().print("int32_t count = 0;\n"
                  "for (;;) {\n");
        nested([&] {
            p().print("int32_t elemID = rtXmlpGetNextElemID(pctxt, elemtab, 1, -1, FALSE);\n"
                      "if (elemID == RTERR_UNEXPELEM || elemID == XML_OK_EOB) {\n"
                      "    break;\n"
                      "}\n");
            failIf("elemID < 0", "elemID");
            if (max != kUnbounded) {
                p().print("/* one occurrence more than the bound fails, whatever it holds */\n");
                failIf("count == " + std::to_string(max), "RTERR_SEQOVFLW");
            }
            if (array) {
                readValue(m, m.itemKind, list + "[count]");
            } else {
                allocItem(itemType(m));
                if (m.itemKind == CKind::Record) {
                    p().print("(void)$init$(pctxt, pitem);\n",
                              {{"init", initFunction(m.itemRecord)}});
                    if (group) {
                        p().print("/* the group's decoder reads this start tag again */\n"
                                  "rtXmlpMarkLastEventActive(pctxt);\n");
                    }
                    printTypeRead(e_, m, m.itemRecord, "pitem");
                } else {
                    readValue(m, m.itemKind, "pitem[0]");
                }
                appendItem(list);
            }
            p().print("count++;\n");
            if (!group) {
                matchEndTag();
            }
        });
        p().print("}\n");
        if (array) {
            p().print("pvalue->n = static_cast<uint32_t>(count);\n");
        }
        if (part.occurs.min > 0) {
            p().print("if (count < $min$) {\n", {{"min", std::to_string(part.occurs.min)}});
            nested([&] {
                printConstraintFailure(e_, countPath(l_, m), "rtxErrAddIntParm(pctxt, count)");
            });
            p().print("}\n");
        }
    }

    /* Every child element, whatever its name and namespace, as raw XML. */
    void wildcard(const Member& m) {
        std::string list = "pvalue->" + m.name;
        p().print("rtxDListInit(&$list$);\n"
                  "for (;;) {\n",
                  {{"list", list}});
        nested([&] {
            /* The content is elements only (a mixed record has its own
             * shape): the list has no place for text between them, so the
             * lookup, which asks only for tags, refuses any but blanks. */
            p().print("RtXmlElemName elemName;\n"
                      "stat = rtXmlpGetNextElem(pctxt, &elemName, -1);\n"
                      "if (stat == XML_OK_EOB) {\n"
                      "    stat = 0;\n"
                      "    break;\n"
                      "}\n");
            printReturnIfFailed(e_);
            if (m.scope == ScopeNeed::Copy) {
                /* every copy starts in the same scope: noted once */
                p().print("if ($list$.count == 0) {\n"
                          "    stat = rtXmlpNoteCopyBindings(pctxt, $ns$, TRUE);\n"
                          "}\n",
                          {{"list", list}, {"ns", nsList()}});
                printReturnIfFailed(e_);
            }
            allocItem("RtXmlString");
            p().print("stat = rtXmlpDecAnyElem(pctxt, &pitem->value);\n"
                      "pitem->cdata = FALSE;\n");
            printReturnIfFailed(e_);
            matchEndTag();
            appendItem(list);
        });
        p().print("}\n");
    }

    /* A run of elements of one name at the position of element `id`: the
     * run matches its own end tags and ends at a tag of another name or the
     * parent's end tag, which the lookup leaves unconsumed for the next
     * position; nothing is given back and no name is popped. */
    bool runOf(const Member& m, int id) {
        if (m.kind != CKind::List) {
            return false;
        }
        std::string list = "pvalue->" + m.name;
        p().print("for (;;) {\n");
        nested([&] {
            allocItem(itemType(m));
            readValue(m, m.itemKind, "pitem[0]");
            matchEndTag();
            appendItem(list);
            p().print("stat = rtXmlpGetNextElemID(pctxt, &elemtab[$row$], 1, -1, FALSE);\n"
                      "if (stat == RTERR_UNEXPELEM || stat == XML_OK_EOB) {\n"
                      "    break;\n"
                      "}\n",
                      {{"row", std::to_string(rowOf(id))}});
            failIf("stat < 0", "stat");
        });
        p().print("}\n"
                  "stat = 0;\n"
                  "endTag = FALSE;\n");
        return true;
    }

    /* The element-table row of element `id`. */
    int rowOf(int id) const {
        for (size_t i = 0; i < t_.elems.size(); i++) {
            if (t_.elems[i].id == id) {
                return static_cast<int>(i);
            }
        }
        fail(l_.rec->loc, "record '" + l_.name + "': no row for element " + std::to_string(id));
    }

    DecoderEmit& e_;
    const Layout& l_;
    DecoderTables t_;
    DecoderShape shape_;
};

} // namespace

void emitStructDecoder(DecoderEmit& e, const Layout& layout) {
    StructWriter(e, layout).run();
}

} // namespace echogen
