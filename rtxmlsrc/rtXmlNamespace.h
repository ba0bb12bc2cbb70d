/* rtXmlNamespace.h - namespace declarations, the stack of namespace scopes
 * that mirrors the open elements, prefix lookups, generated prefixes,
 * qualified names and the writing of xmlns attributes.
 *
 * The writer opens one scope per start tag and closes it at the matching end
 * tag. A scope holds prefix links (prefix -> namespace name) made from the
 * element's declaration list; element and attribute prefixes are looked up
 * there, innermost scope and newest link first. The xmlns attributes written
 * on the open start tags are remembered (as the writer's own copies) in the
 * XML information's encodedNSList, so that a declaration already in effect
 * from an ancestor is not repeated and a tag never declares one prefix
 * twice. All state lives in the context's RtXmlCtxtAppInfo. */
#ifndef RTXMLNAMESPACE_H
#define RTXMLNAMESPACE_H

#include "rtXmlContext.h"

/* A namespace declaration {prefix, URI}; "" or null prefix = default
 * namespace. Item of every namespace list (RtxDList of RtXmlNamespace*). */
typedef struct RtXmlNamespace {
    const char* prefix;
    const char* uri;
} RtXmlNamespace;

/* One prefix binding made in a scope. The copies of prefix and URI lie in
 * the same heap allocation, behind the record; closed links are kept for
 * reuse (freeLinks of the XML information). */
typedef struct RtXmlNSPrefixLink {
    char* prefix;                   /* own copy; "" for the default namespace */
    const char* uri;                /* own copy, or the URI table's own text, or null */
    int32_t uriIndex;               /* position in the URI table from 0; -1 = held in uri */
    struct RtXmlNSPrefixLink* next; /* next older link of the same scope */
    uint32_t capacity;              /* text bytes behind the record */
} RtXmlNSPrefixLink;

/* One open element's scope. Closed scopes are kept for reuse (freeScopes
 * of the XML information), so writing an element allocates nothing once
 * the nesting depth has been reached before. */
typedef struct RtXmlNSScope {
    RtXmlNSPrefixLink* links;   /* newest link, or null */
    struct RtXmlNSScope* outer; /* next outer scope, or null */
    const char* elemPrefix;     /* prefix written in the element's start tag,
                                   repeated in its end tag; null = none */
    RtxDListNode nameNode;      /* the element's node in elemNameStack */
    OSBOOL nameLinked;          /* nameNode is in elemNameStack */
} RtXmlNSScope;

/* A declaration written on an open start tag: the writer's own copy of
 * prefix and URI (prefix "" for the default namespace, texts behind the
 * record) and the scope depth (nsScopeCount) of the tag. Item of
 * encodedNSList through its own node; dropped when the scope closes and
 * kept for reuse (freeEncoded of the XML information). */
typedef struct RtXmlEncodedNS {
    RtXmlNamespace ns;
    int32_t depth;
    uint32_t capacity; /* text bytes behind the record */
    RtxDListNode node; /* its node in encodedNSList (data = the record) */
} RtXmlEncodedNS;

/* ---- scopes and links ---- */

/* Installs the namespace URI table (not copied: it must outlive every scope
 * opened while it is installed). */
void rtXmlNSSetURITable(RtxContext* pctxt, const char* const* table, int nentries);

/* Opens a scope. Returns 0 or -10 (recorded). */
int rtXmlNSPush(RtxContext* pctxt);

/* Closes the innermost scope with its links, the declarations written on
 * its tag and its element name. Returns 0, or -47 (recorded) when no scope
 * is open. */
int rtXmlNSPop(RtxContext* pctxt);

/* Closes every open scope; nothing without an XML record. */
void rtXmlNSRemoveAll(RtxContext* pctxt);

/* Frees the closed scopes, links and declaration copies kept for reuse. */
void rtXmlNSFreePools(RtxContext* pctxt);

/* Binds prefix (null = default) to uri in the innermost scope. When uri is
 * an entry of the given table the link keeps its position instead of a
 * copy. Returns 0, -47 (no open scope) or -10, recorded. */
int rtXmlNSAddPrefixLink(RtxContext* pctxt, const char* prefix, const char* uri,
                         const char* const* table, int nentries);

/* Release one link, or every link of a scope (kept for reuse). Return 0. */
int rtXmlNSFreePrefixLink(RtxContext* pctxt, RtXmlNSPrefixLink* link);
int rtXmlNSFreeAllPrefixLinks(RtxContext* pctxt, RtXmlNSScope* scope);

/* Links the declarations of the list (null or empty: the context's
 * namespaceList) in the innermost scope. Declarations with the prefix xsi
 * are left to rtXmlEncXSIAttrs; a later declaration of a prefix already
 * linked in this scope is ignored (the first wins, as on the tag). Returns
 * 0, -14 for a declaration without URI or one that XML namespaces forbid
 * (recorded), or the status of rtXmlNSAddPrefixLink. */
int rtXmlSetNSPrefixLinks(RtxContext* pctxt, RtxDList* pNSAttrs);

/* ---- declarations and lists ---- */

/* Writes the xmlns attributes of the list (null or empty: namespaceList)
 * into the open start tag. Skipped: prefix xsi, a declaration already in
 * effect from an ancestor's tag, and a prefix this tag already declares
 * (the first one written wins), and a declaration of a prefix that this
 * tag's scope links to another namespace (the first in the list won the
 * link). URIs are escaped like attribute values.
 * Returns 0, -14 (no URI, forbidden declaration), or a write status. */
int rtXmlEncNSAttrs(RtxContext* pctxt, RtxDList* pNSAttrs);

/* Writes one declaration into the open start tag unless this tag already
 * declares the prefix or, with skipInEffect, the same binding is in effect
 * from an ancestor; remembers it in encodedNSList. The caller has checked
 * the declaration. Returns 0 or a write/-10 status. */
int rtXmlNSWriteDecl(RtxContext* pctxt, const char* prefix, const char* uri, OSBOOL skipInEffect);

/* Empties encodedNSList (frees the writer's copies and the nodes). */
void rtXmlNSClearEncoded(RtxContext* pctxt);

/* Appends a new declaration (heap record with heap copies; a null prefix
 * becomes "") to the list (null: namespaceList). Null when memory is
 * lacking or there is no list. */
RtXmlNamespace* rtXmlNSAddNamespace(RtxContext* pctxt, RtxDList* pNSAttrs, const char* prefix,
                                    const char* uri);

/* Adds a declaration of uri unless the list already has one; with override
 * the existing one takes the new prefix. Returns the added or changed
 * record, or null (present without override, or no memory). */
RtXmlNamespace* rtXmlNSSetNamespace(RtxContext* pctxt, RtxDList* pNSAttrs, const char* prefix,
                                    const char* uri, OSBOOL override);

/* First declaration of the list with this URI, or null. */
RtXmlNamespace* rtXmlNSLookupURIInList(RtxDList* pNSAttrs, const char* uri);

/* TRUE when a and b are the same record, or both have equal prefixes and
 * equal URIs (a null text equals nothing). */
OSBOOL rtXmlNSEqual(const RtXmlNamespace* a, const RtXmlNamespace* b);

/* Frees every record of the list (texts when in the heap) and its nodes. */
void rtXmlNSFreeAttrList(RtxContext* pctxt, RtxDList* pNSAttrs);

/* ---- lookups and names ---- */

/* The link that currently binds uri: innermost scope first, newest link
 * first, and only a link whose prefix is not rebound by a nearer scope.
 * While RTXCTXT_ATTR_QNAME is set default-namespace links do not count.
 * Null when none. */
RtXmlNSPrefixLink* rtXmlNSLookupURI(RtxContext* pctxt, const char* uri);

/* The nearest link binding this prefix, or null. */
RtXmlNSPrefixLink* rtXmlNSLookupPrefix(RtxContext* pctxt, const char* prefix);

/* TRUE when the nearest link of prefix (null or "" = default) binds
 * another namespace than uri; FALSE when it binds uri or no link has it. */
OSBOOL rtXmlNSPrefixRebound(RtxContext* pctxt, const char* prefix, const char* uri);

/* Prefix bound to uri ("" when none; "xml" for the XML namespace). Never
 * null. The text belongs to the link and lives while its scope is open. */
const char* rtXmlNSGetPrefix(RtxContext* pctxt, const char* uri);

/* Makes a prefix "ns<n>" (smallest n not bound in any open scope), binds it
 * to uri in the innermost scope and adds the declaration to the list (null:
 * namespaceList), where rtXmlEncNSAttrs will write it. Returns the prefix
 * or null (no memory, recorded). */
const char* rtXmlNSNewPrefix(RtxContext* pctxt, const char* uri, RtxDList* pNSAttrs);

/* Binds a new prefix "ns<n>" to uri in the innermost scope (nothing is
 * added to any list) and stores the prefix, the link's own text, through
 * pprefix; the caller writes the declaration. Used for an element whose
 * namespace no open element binds. Returns 0, -14 for a namespace name XML
 * namespaces forbid, or -10/-47 (recorded). */
int rtXmlNSBindNewPrefix(RtxContext* pctxt, const char* uri, const char** pprefix /* OUT */);

/* uriIndex of the nearest link with this prefix (null/"" = default), or
 * -1. */
int rtXmlNSGetIndex(RtxContext* pctxt, const char* prefix);

/* Prefix of the nearest link with this table position, or null. */
const char* rtXmlNSGetPrefixUsingNsIdx(RtxContext* pctxt, int idx);

/* Writes "prefix:localName" (or localName alone when uri has no prefix)
 * into buf. Returns buf, or null with -1 recorded and an empty buf when the
 * name and its NUL do not fit: a name is never truncated. */
char* rtXmlNSGetQName(RtxContext* pctxt, char* buf, size_t bufsize, const char* uri,
                      const char* localName);

/* Qualified attribute name: localName alone without a namespace (or with
 * an empty URI); otherwise a prefix bound to ns->uri (default bindings do
 * not count), made with rtXmlNSNewPrefix when there is none, ":" and the
 * local name. Returns buf, or null (recorded: -1 when it does not fit, -10
 * without memory) with an empty buf. */
char* rtXmlNSGetAttrQName(RtxContext* pctxt, char* buf, size_t bufsize, const RtXmlNamespace* ns,
                          const char* localName, RtxDList* pNSAttrs);

#endif
