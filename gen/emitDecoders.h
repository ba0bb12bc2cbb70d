/* emitDecoders.h - the frame of the type decoders (module examplesWSDLDec)
 * as building blocks that every decoder shape is printed with.
 *
 * A type decoder `XmlDT_<T>` (pctxt, pvalue) is always:
 *     printDecoderHead      int XmlDT_T(RtxContext* pctxt, T* pvalue) {
 *     printTables           static const elemtab / groupDesc / attrNames
 *     printAttrStep         one of the four attribute steps (counted)
 *     <content step>        sequence loop, or a shape of its own
 *     printDecoderEnd       return stat; }
 * The frame emitter (emitDecoders.cpp) decides each layout's shape with
 * decoderShape(). It prints the sequence decoders (single elements, nested
 * group positions), the simple types, the attribute-test types and every
 * element wrapper itself, and calls emitStructDecoder() for every other
 * shape (choice, all, union, repetitions, wildcard, extension, simple
 * content, mixed, empty). emitStructDecoder is defined in
 * emitDecodersStruct.cpp and prints one whole decoder with the blocks
 * below; it starts it with e.piece().
 *
 * Generated code conventions (all blocks keep them):
 *  - the status variable is `stat`, the record pointer `pvalue`;
 *  - a failing callee returns `LOG_RTERR(pctxt, stat)` and a fault found by
 *    the decoder itself stages its parameters and returns
 *    `LOG_RTERRNEW(pctxt, code)`; both macros carry the call's __LINE__ and
 *    the module text (RTX_THIS_MODULE "examplesWSDLDec", set in the
 *    prologue of every generated file);
 *  - value errors name the member by its field path (fieldPath() of
 *    layout.h), a simple type by its own name. */
#ifndef ECHOGEN_EMITDECODERS_H
#define ECHOGEN_EMITDECODERS_H

#include "emit.h"
#include "layout.h"
#include "printer.h"

#include <functional>
#include <map>
#include <string>

namespace echogen {

/* The module while it is printed: the schema, the printer of the current
 * top-level piece and the counts of the forms printed so far. */
struct DecoderEmit {
    const Schema& schema;
    SourceSplitter& split;
    Printer* out = nullptr;
    std::map<std::string, long> counts;

    /* Starts a new top-level piece (one function) and returns its printer. */
    Printer& piece();
    Printer& p() {
        return *out;
    }
};

/* The four attribute steps:
 *  Plain  - namespace declarations into nsList, then the schema-instance
 *           attributes, attributes hidden; other attributes ignored;
 *  Typed  - namespace declarations into nsList, then the declared
 *           attributes of the layout through attrNames (value read, range
 *           or fixed check, has flag / required count; -33, -45, -36);
 *  Simple - schema-instance attributes only (no nsAttrs);
 *  Group  - namespace declarations into nsList only, nothing hidden. */
enum class AttrStep { Plain, Typed, Simple, Group };

/* The form a layout's decoder takes. Sequence is printed by the frame;
 * every other shape by emitStructDecoder. */
enum class DecoderShape {
    Sequence,      /* single elements and nested groups in a sequence loop */
    Wrapper,       /* echo<T>_ELEM: one of the four wrapper forms (frame) */
    Choice,        /* choice compositor: t + u */
    All,           /* all group with elemOrder */
    Union,         /* union of member types */
    SimpleContent, /* _content with or without attributes */
    Repeated,      /* list/array/group list/wildcard/runs of repeated elements */
    Extension,     /* base part + extension group */
    Mixed,         /* sequence with character data passed over */
    Empty,         /* no content (empty element, placeholder) */
};

DecoderShape decoderShape(const Schema& schema, const Layout& layout);

/* The attribute step a layout's decoder runs: Typed when it declares
 * attributes, Simple for a union, Group for an inline group, else Plain. */
AttrStep attrStepOf(const Layout& layout);

/* int XmlDT_<name>(RtxContext* pctxt, <valueType>* pvalue) { int stat = 0;
 * `what` is a one-line comment put above the function. */
void printDecoderHead(DecoderEmit& e, const std::string& function, const std::string& valueType,
                      const std::string& what);

/* The static tables of the layout (only those that have rows). */
void printTables(DecoderEmit& e, const DecoderTables& tables);

/* One attribute step of the given form; nsList is the C expression of the
 * list that receives the namespace declarations ("&pvalue->nsAttrs"; the
 * extension decoder passes its base part's list). Typed reads the
 * attribute members of `layout`. Counts the form. */
void printAttrStep(DecoderEmit& e, const Layout& layout, AttrStep form, const std::string& nsList);

/* The simple attribute step alone (simple types without a layout). */
void printSimpleAttrStep(DecoderEmit& e);

/* The body printed for one sequence position / element ID. It is given the
 * member the ID fills and returns true when it printed the case body
 * itself; false leaves it to printChildStep. */
using PositionFn = std::function<bool(DecoderEmit&, const Member&, int id)>;

/* The sequence loop over the layout's tables (rtXmlpGetNextSeqElemID,
 * end-tag flag `endTag`, i = elemID + 1). The case of each element ID is
 * `custom` when it returns true, else printChildStep. */
void printSequenceLoop(DecoderEmit& e, const Layout& layout, const DecoderTables& tables,
                       const PositionFn& custom = {});

/* Decodes one child whose start tag was just consumed into `target` (a C
 * lvalue, e.g. "pvalue->name"): a runtime value read or the child type's
 * XmlDT_, each after the member's nil refusal; a placeholder's element
 * holds no value, so only empty text passes (-4 for any other); a failure
 * returns; on success the member's has flag is set. A nested group or
 * base/extension part is entered as a nested position:
 * rtXmlpMarkLastEventActive, its decoder, `endTag = FALSE;`. */
void printChildStep(DecoderEmit& e, const Layout& layout, const Member& member,
                    const std::string& target);

/* The decoder of a type of the model (a record, an enumeration or a
 * restriction) into `addr` (the C address of the target), after the nil
 * refusal the member asks for (Member::refusesNil); a failure returns. */
void printTypeRead(DecoderEmit& e, const Member& member, const std::string& type,
                   const std::string& addr);

/* The runtime value read of a value member into `target`, without the
 * failure test: the white-space mode when the member needs one, then
 * `stat = rtXmlpDecX(pctxt, &target);`, with the notes of the bindings
 * the value needs (Member::scope) into the layout's list. kind/ws are
 * those of the value (an item kind for list items). */
void printValueRead(DecoderEmit& e, const Layout& layout, const Member& member, CKind kind,
                    const std::string& target);

/* `RtXmlpTypeHint hint;` and the reading of the type hint of the current
 * start tag against the member's declared types (Member::hintTypes), into
 * stat; the caller tests it. */
void printHintRead(DecoderEmit& e, const Member& member);

/* After a value read into stat: the test of the value (of `kind`, in the
 * lvalue `target`, read by the declared type number `member`) against the
 * hint printHintRead read, when there is one. */
void printHintCheck(DecoderEmit& e, CKind kind, int member, const std::string& target);

/* The C expression of the declaration list a record's decoder fills from
 * its element's tag ("&pvalue->nsAttrs", or a derived type's base part's;
 * Layout::hasNsAttrs says whether the record keeps one). A member whose value needs bindings of
 * the request's scope (Member::scope) notes them there. */
std::string recordNsList(const Layout& layout);

/* if (stat != 0) { return LOG_RTERR(pctxt, stat); } */
void printReturnIfFailed(DecoderEmit& e);

/* Stages `path` and the value (a rtxErrAdd*Parm call text with pctxt,
 * e.g. "rtxErrAddIntParm(pctxt, count)") and returns
 * LOG_RTERRNEW(pctxt, RTERR_CONSVIO) (-16). */
void printConstraintFailure(DecoderEmit& e, const std::string& path, const std::string& valueParm);

/* return stat; } */
void printDecoderEnd(DecoderEmit& e);

/* Type name of a decoder's value: the record, or the C type of a simple
 * type without record. */
std::string decoderValueType(const Schema& schema, const std::string& typeName);

/* Defined in emitDecodersStruct.cpp: prints the whole decoder of a layout
 * whose shape is not Sequence or Wrapper (starting with e.piece()). */
void emitStructDecoder(DecoderEmit& e, const Layout& layout);

} // namespace echogen

#endif
