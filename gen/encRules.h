/* encRules.h - the rules of the encoders module that the emitter applies
 * per member: which runtime writer takes a value and with which arguments,
 * which checks guard it, and the form of an element wrapper. */
#ifndef ECHOGEN_ENCRULES_H
#define ECHOGEN_ENCRULES_H

#include "layout.h"

#include <string>
#include <vector>

namespace echogen {

/* Where a value is, in the generated code: the value and its address. */
struct Ref {
    std::string value;
    std::string addr;
};

Ref memberRef(const std::string& path); /* pvalue-><path> */
std::string textOf(const Ref& ref);     /* the text pointer of an RtXmlString */

/* A check before a value is written: when `failWhen` holds, the
 * parameters are staged and a new error with `status` is returned. */
struct Check {
    std::string failWhen;
    std::string status;
    std::vector<std::string> parms;
};

/* Checks of a member's value in a record: the bounds its built-in type
 * implies, or the pattern and bound facets of its restriction (a length
 * facet is left to the restriction's own encoder). */
std::vector<Check> memberChecks(const Schema& s, const Member& m, const std::string& path,
                                const Ref& ref);
/* Checks of a restriction's encoder (memberLevel false) or of a member of
 * the restriction (true). A pattern is tested on text values only: a
 * number's text is the runtime's, and a decimal format tests its own. */
std::vector<Check> facetChecks(const Schema& s, const SimpleType& st, CKind kind,
                               const std::string& path, const Ref& ref, bool memberLevel);
/* The occurrence bounds of a repeated member, or the one item a token
 * list needs at least; `count` is the count expression. */
std::vector<Check> occursChecks(const Member& m, const std::string& count, const std::string& path);

struct Digits {
    int total = -1;
    int fraction = -1;
};
Digits digitFacets(const SimpleType& st);

/* The element name a member is written under, as a C literal; "nullptr"
 * for a group, base or extension part, simple content and union members. */
std::string childName(const Member& m);
/* The call writing a member's value as a child: its type's encoder or the
 * runtime's value writer. */
std::string childCall(const Member& m, const Ref& ref, const std::string& name);
/* The runtime's value writer for a kind (format may be null). */
std::string valueCall(CKind kind, const Ref& ref, const std::string& name, const std::string& ns,
                      const NumFormat* format);
/* The runtime's attribute writer for an attribute member. */
std::string attrCall(const Member& m, const Ref& ref);

enum class WrapperForm {
    ValueChild,
    GuardedValueChild,
    TypeChild,
    GuardedTypeChild,
    TokenList,
    EmptyChild,
    Plain
};
/* The form of the encoder of an element record. */
WrapperForm wrapperForm(const Schema& s, const Layout& l);
/* Its name among the counts of the model. */
const char* wrapperFormKey(WrapperForm form);

} // namespace echogen

#endif
