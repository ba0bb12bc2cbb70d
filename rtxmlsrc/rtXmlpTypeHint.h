/* rtXmlpTypeHint.h - type hints (xsi:type) on elements of a declared type.
 *
 * The decoders read an element's value by its declared type, whatever type
 * a hint names: clients that add hints rely on it, and the records hold no
 * type annotation. A few hints give the value another reading, and an
 * echo by the declared type would then change what the request meant:
 *  - a type derived from a string type with stricter white space than the
 *    value is read with: under xsi:type="xsd:token" the text "  a   b " of
 *    a string element is "a b";
 *  - a type that selects another member type of a union than the decoder
 *    picked: under xsi:type="xsd:string" the text "+22" of a union of int
 *    and string is the string "+22", not the number 22.
 * Such elements are refused with -14; every other hint (a type not derived
 * from the declared one, one that reads the value alike, a name that is
 * unknown or does not resolve) is taken as before.
 *
 * A decoder calls rtXmlpGetTypeHint while the element's attributes are
 * pending, reads the value, and then tests it with rtXmlpCheckTypeHint. */
#ifndef RTXMLPTYPEHINT_H
#define RTXMLPTYPEHINT_H
#include "rtxContext.h"

/* The XML Schema namespace, in which the built-in types are named. */
#define RTXMLP_XSD_NS "http://www.w3.org/2001/XMLSchema"

/* A named simple type of a schema, for the lookup of hints: its local
 * name, the nearest built-in type it is derived from (an XML Schema local
 * name such as "token") and the white-space mode of its values
 * (XMLRD_WS_*). */
typedef struct RtXmlpNamedType {
    const char* name;
    const char* builtin;
    int whiteSpace;
} RtXmlpNamedType;

/* The named simple types of a schema's target namespace. */
typedef struct RtXmlpNamedTypes {
    const char* nsURI;
    const RtXmlpNamedType* types;
    uint32_t count;
} RtXmlpNamedTypes;

/* A hint as the decoder of one element sees it. */
typedef struct RtXmlpTypeHint {
    /* 0: no hint, or one that leaves the reading as it is; k >= 1: the
     * hint names a type derived from the k-th declared type (the element's
     * one type, or the k-th member type of a union) */
    int member;
    /* XMLRD_WS_* of the hinted type where it is stricter than the one of
     * the declared type it derives from (both as XML Schema gives them),
     * else XMLRD_WS_PRESERVE */
    int whiteSpace;
} RtXmlpTypeHint;

/* Reads the xsi:type attribute of the current start tag, if any, and
 * classifies it against the element's declared types: `declared` names
 * built-in types by their XML Schema local names, separated by blanks, as
 * a union's memberTypes lists them ("string"; "int string"). The hint's
 * QName is resolved by the namespaces in scope: a name in the XML Schema
 * namespace is a built-in type, one in pNamed's namespace a named type of
 * pNamed (pNamed may be null). Afterwards no attribute is selected and the
 * pending white-space mode is kept. Returns 0 (pHint filled, member 0 when
 * the tag carries no hint), or a failure of reading the attribute. */
int rtXmlpGetTypeHint(RtxContext* pctxt, const RtXmlpNamedTypes* pNamed, const char* declared,
                      RtXmlpTypeHint* pHint); /* OUT */

/* Tests a decoded value against the hint read for its element: the
 * decoder read it by the declared type number `member` (1 for an element
 * of one type; a union's member), as text (or null for a value that is no
 * text). Refuses (-14, recorded) a hint that names a type derived from
 * another declared type, and a hint of stricter white space than the
 * declared type's under which the text would be another value; returns 0
 * otherwise. */
int rtXmlpCheckTypeHint(RtxContext* pctxt, const RtXmlpTypeHint* pHint, int member,
                        const char* text);

#endif
