/* encRules.cpp - writers, checks and wrapper forms of the encoders. */
#include "encRules.h"

#include "emit.h"
#include "names.h"

#include <utility>

namespace echogen {

namespace {

// [[noreturn]] lets callers such as valueCall end after this call without a return statement.
[[noreturn]] void internal(const std::string& what) {
    throw ModelError("echogen: internal error: " + what);
}

std::string fieldOf(const Ref& ref, const char* field) {
    // rfind('*', 0) == 0 tests whether value starts with '*'. For value "*pv" and addr "pv", field
    // "data" gives "pv->data". For value "pvalue->x" it gives "pvalue->x.data".
    return ref.value.rfind('*', 0) == 0 ? ref.addr + "->" + field : ref.value + "." + field;
}

bool isIntegerText(const std::string& v) {
    // This accepts an optional '-' and then one or more digits. "", "-" and "+5" are rejected, and
    // length is not limited, so overflow is not caught here.
    size_t i = (!v.empty() && v[0] == '-') ? 1 : 0;
    if (i == v.size()) {
        return false;
    }
    for (; i < v.size(); i++) {
        if (v[i] < '0' || v[i] > '9') {
            return false;
        }
    }
    return true;
}

std::vector<Check> boundChecks(const std::vector<RangeBound>& bounds, CKind kind,
                               const std::string& path, const Ref& ref, const Loc& loc) {
    std::vector<Check> out;
    for (const RangeBound& b : bounds) {
        // Both the member kind and the bound text must be integral. b.breaks is the operator under
        // which the value violates the bound, so the condition is true on error.
        if (!isIntegerKind(kind) || !isIntegerText(b.value)) {
            fail(loc, "bound " + b.facet + "=" + b.value + " needs an integer value and type");
        }
        // Each check carries its condition, the error code, and error-parameter calls that add the
        // field path and the offending value.
        out.push_back({ref.value + " " + b.breaks + " " + integerLiteral(kind, b.value),
                       "RTERR_CONSVIO",
                       {"rtxErrAddStrParm(pctxt, " + cString(path) + ")",
                        errParmAdder(kind) + "(pctxt, " + ref.value + ")"}});
    }
    return out;
}

std::string formatArg(CKind kind, const NumFormat* format) {
    // No format passes a literal nullptr. A "decimal" format fits only the Decimal kind, and any
    // other format only the non-decimal kinds; the result is the address of the named format
    // object.
    if (format == nullptr) {
        return "nullptr";
    }
    bool decimal = kind == CKind::Decimal;
    if ((format->kind == "decimal") != decimal) {
        fail(format->loc, "number format '" + format->name + "' does not fit its type");
    }
    return "&" + format->name;
}

} // namespace

Ref memberRef(const std::string& path) {
    // The expressions are relative to the encoder's pvalue. For example, path "a.b" gives value
    // "pvalue->a.b" and addr "&pvalue->a.b".
    return {"pvalue->" + path, "&pvalue->" + path};
}

std::string textOf(const Ref& ref) {
    return fieldOf(ref, "value");
}

std::vector<Check> memberChecks(const Schema& s, const Member& m, const std::string& path,
                                const Ref& ref) {
    // Simple-typed members use facet checks at member level. Enumerations and members without a
    // part get no checks, and the rest are checked against their builtin type's range bounds.
    if (m.simple != nullptr) {
        return facetChecks(s, *m.simple, m.kind, path, ref, true);
    }
    if (m.enumType != nullptr || m.part == nullptr) {
        return {};
    }
    return boundChecks(rangeBounds(m.builtin), m.kind, path, ref, m.part->loc);
}

std::vector<Check> facetChecks(const Schema& s, const SimpleType& st, CKind kind,
                               const std::string& path, const Ref& ref, bool memberLevel) {
    std::vector<Check> out;
    std::string text = textOf(ref);
    for (const auto& [facet, value] : st.facets) {
        if (facet == "pattern") {
            // A pattern is checked only when the value is text; other kinds ignore it.
            if (kind == CKind::Text) {
                out.push_back(
                    {"!rtxMatchPattern(pctxt, " + text + ", " + s.patternConst(value) + ")",
                     "RTERR_PATMATCH",
                     {"rtxErrAddStrParm(pctxt, " + cString(path) + ")",
                      "rtxErrAddStrParm(pctxt, " + text + ")"}});
            }
        } else if (facet == "length" || facet == "minLength" || facet == "maxLength") {
            // value[0] is safe because isIntegerText rejects the empty string.
            if (!isIntegerText(value) || value[0] == '-') {
                fail(st.loc, facet + " needs a count");
            }
            const char* op = facet == "length" ? "!=" : facet == "minLength" ? "<" : ">";
            // Length checks are emitted only at type level, so the member-level call from
            // memberChecks skips them. For example, maxLength=10 gives "rtxUTF8Len(x.value) >
            // 10u".
            if (!memberLevel) {
                out.push_back({std::string("rtxUTF8Len(") + text + ") " + op + " " + value + "u",
                               "RTERR_CONSVIO",
                               {"rtxErrAddStrParm(pctxt, " + cString(path) + ")",
                                "rtxErrAddStrParm(pctxt, " + text + ")"}});
            }
        } else if (facet == "minInclusive" || facet == "maxInclusive" || facet == "minExclusive" ||
                   facet == "maxExclusive") {
            continue; /* checked below, with the bounds of the base type */
        } else if (facet != "fractionDigits" && facet != "totalDigits" && facet != "whiteSpace") {
            fail(st.loc, "the encoders do not know the facet '" + facet + "'");
        }
    }
    // rangeBounds gets both the base type's name and this type, so the base's own bounds and the
    // type's range facets come back together.
    std::vector<Check> b =
        boundChecks(rangeBounds(localPart(st.base), &st), kind, path, ref, st.loc);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<Check> occursChecks(const Member& m, const std::string& count,
                                const std::string& path) {
    uint32_t min = m.occurs.min;
    uint32_t max = m.occurs.max;
    // Token lists ignore the member's occurrence bounds and always need at least one token.
    if (isTokenList(m)) {
        min = 1; /* the list types hold at least one token */
        max = kUnbounded;
    }
    std::string cond;
    // Examples: 1..1 gives "n != 1u", 0..5 gives "n > 5u", 2..unbounded gives "n < 2u", and 2..5
    // gives "n < 2u || n > 5u". 0..unbounded produces no check.
    if (min == max) {
        cond = count + " != " + std::to_string(min) + "u";
    } else {
        if (min > 0) {
            cond = count + " < " + std::to_string(min) + "u";
        }
        if (max != kUnbounded) {
            cond += (cond.empty() ? "" : " || ") + count + " > " + std::to_string(max) + "u";
        }
    }
    if (cond.empty()) {
        return {};
    }
    return {{cond,
             "RTERR_CONSVIO",
             {"rtxErrAddStrParm(pctxt, " + cString(path) + ")",
              "rtxErrAddIntParm(pctxt, static_cast<int32_t>(" + count + "))"}}};
}

Digits digitFacets(const SimpleType& st) {
    Digits d;
    for (const auto& [facet, value] : st.facets) {
        if (facet == "totalDigits" || facet == "fractionDigits") {
            // Counts are non-negative and at most three digits, so std::stoi cannot overflow. A
            // facet that is absent leaves its Digits field unchanged.
            if (!isIntegerText(value) || value[0] == '-' || value.size() > 3) {
                fail(st.loc, facet + " needs a small count");
            }
            (facet == "totalDigits" ? d.total : d.fraction) = std::stoi(value);
        }
    }
    return d;
}

std::string childName(const Member& m) {
    // Only element parts have a name to pass. Other members, or those without a part, get the
    // literal nullptr.
    if (m.part == nullptr || m.part->kind != PartKind::Element) {
        return "nullptr";
    }
    return cString(m.xmlName);
}

std::string childCall(const Member& m, const Ref& ref, const std::string& name) {
    Vars v = {{"name", name}, {"addr", ref.addr}, {"value", ref.value}};
    // Records are passed by address. Enumeration and simple types pass by value when their kind is
    // scalar and by address otherwise. A member with an attrsField uses the Attrs form with its
    // sibling attributes.
    if (m.kind == CKind::Record) {
        v["fn"] = typeEncoder(m.record);
        return format("$fn$(pctxt, $addr$, $name$, pNS)", v);
    }
    if (m.enumType != nullptr || m.simple != nullptr) {
        v["fn"] = typeEncoder(m.enumName);
        v["arg"] = kindInfo(m.kind).scalar ? ref.value : ref.addr;
        return format("$fn$(pctxt, $arg$, $name$, pNS)", v);
    }
    if (!m.attrsField.empty()) {
        /* the element's own attributes beside it in the record */
        v["fn"] = kindInfo(m.kind).encElem;
        v["attrs"] = siblingField(ref.value, m.name, m.attrsField) + ".value";
        return format("$fn$Attrs(pctxt, $addr$, $attrs$, $name$, pNS)", v);
    }
    return valueCall(m.kind, ref, name, "pNS", nullptr);
}

std::string valueCall(CKind kind, const Ref& ref, const std::string& name, const std::string& ns,
                      const NumFormat* format) {
    std::string fn = kindInfo(kind).encElem;
    std::string tail = ", " + name + ", " + ns;
    // Text passes the address, octet strings pass their count and data, reals add the number
    // format, and plain values pass by value.
    switch (kindInfo(kind).args) {
    case ValueArgs::Text:
        return fn + "(pctxt, " + ref.addr + tail + ")";
    case ValueArgs::Octets:
        return fn + "(pctxt, " + fieldOf(ref, "numocts") + ", " + fieldOf(ref, "data") + tail + ")";
    case ValueArgs::Real:
        return fn + "(pctxt, " + ref.value + tail + ", " + formatArg(kind, format) + ")";
    case ValueArgs::Value:
        return fn + "(pctxt, " + ref.value + tail + ")";
    case ValueArgs::Code: /* an enumeration is written by its own type encoder */
    case ValueArgs::None:
        break;
    }
    // Reached only for Code and None kinds, which have no value writer.
    internal("no value writer for " + ref.value);
}

std::string attrCall(const Member& m, const Ref& ref) {
    std::string fn = kindInfo(m.kind).encAttr;
    // The attribute name is passed with its byte length, and text values are passed with their
    // UTF-8 byte length.
    std::string name = cString(m.xmlName) + ", " + std::to_string(m.xmlName.size());
    if (fn.empty()) {
        fail(m.part->loc, "the encoders write no attribute of this type");
    }
    // Argument order differs by shape: the name precedes the value except for octet strings, where
    // it comes last.
    switch (kindInfo(m.kind).args) {
    case ValueArgs::Text:
        return fn + "(pctxt, " + name + ", " + textOf(ref) + ", rtxUTF8LenBytes(" + textOf(ref) +
               "))";
    case ValueArgs::Octets:
        return fn + "(pctxt, " + fieldOf(ref, "numocts") + ", " + fieldOf(ref, "data") + ", " +
               name + ")";
    case ValueArgs::Real:
        return fn + "(pctxt, " + ref.value + ", " + name + ", " + formatArg(m.kind, m.format) + ")";
    case ValueArgs::Value:
        return fn + "(pctxt, " + ref.value + ", " + name + ")";
    case ValueArgs::Code: /* an enumeration is written by its own type encoder */
    case ValueArgs::None:
        break;
    }
    fail(m.part->loc, "the encoders write no attribute of this type");
}

WrapperForm wrapperForm(const Schema& s, const Layout& l) {
    // Only records of a test (testRow >= 0) get a wrapper form; others are Plain.
    if (l.rec->testRow < 0) {
        return WrapperForm::Plain;
    }
    // The first member that is not bookkeeping decides the form, and the loop returns on it. A
    // record with only bookkeeping members stays Plain.
    for (const Member& m : l.members) {
        if (kindInfo(m.kind).bookkeeping) {
            continue;
        }
        // A member counts as guarded when memberChecks yields at least one check for it.
        bool guarded = !memberChecks(s, m, fieldPath(l, m), memberRef(m.name)).empty();
        if (m.kind == CKind::Placeholder) {
            return WrapperForm::EmptyChild;
        }
        if (isTokenList(m)) {
            return WrapperForm::TokenList;
        }
        if (m.kind == CKind::Record || m.enumType != nullptr || m.simple != nullptr) {
            return guarded ? WrapperForm::GuardedTypeChild : WrapperForm::TypeChild;
        }
        return guarded ? WrapperForm::GuardedValueChild : WrapperForm::ValueChild;
    }
    return WrapperForm::Plain;
}

const char* wrapperFormKey(WrapperForm form) {
    // Each form maps to a fixed key; the empty string is returned only for a value outside the
    // enumerators.
    switch (form) {
    case WrapperForm::ValueChild:
        return "value_child_wrappers";
    case WrapperForm::GuardedValueChild:
        return "guarded_value_child_wrappers";
    case WrapperForm::TypeChild:
        return "type_child_wrappers";
    case WrapperForm::GuardedTypeChild:
        return "guarded_type_child_wrappers";
    case WrapperForm::TokenList:
        return "token_list_wrappers";
    case WrapperForm::EmptyChild:
        return "empty_child_wrappers";
    case WrapperForm::Plain:
        return "plain_element_encoders";
    }
    return "";
}

} // namespace echogen
