/* rtXmlEncAny.h - raw XML text (wildcard content) written unchanged. */
#ifndef RTXMLENCANY_H
#define RTXMLENCANY_H

#include "rtXmlContext.h"

struct RtXmlNamespace;

/* Writes pvalue->value unchanged (its cdata flag is ignored): with a name
 * as the content of a new element, without one on its own line inside the
 * element open before, indented like a child. An empty text with a name
 * gives the empty-element form; an empty text without a name writes
 * nothing. The text is markup the pull reader captured from a parsed
 * document; only its characters are checked here (as by the escaper: -24,
 * -18), not its structure. */
int rtXmlEncAny(RtxContext* pctxt, const RtXmlString* pvalue, const char* elemName,
                struct RtXmlNamespace* pNS);

/* rtXmlEncAny whose named element carries attrs (null or "": none), markup
 * of its start tag's attributes as the pull reader captured it (each with
 * its leading blank), written unchanged after the name; only its
 * characters are checked. Without a name attrs are not written. */
int rtXmlEncAnyAttrs(RtxContext* pctxt, const RtXmlString* pvalue, const char* attrs,
                     const char* elemName, struct RtXmlNamespace* pNS);

/* rtXmlEncAny with the value {FALSE, text}. */
int rtXmlEncAnyStr(RtxContext* pctxt, const char* text, const char* elemName,
                   struct RtXmlNamespace* pNS);

#endif
