/* rtXmlEncString.h - escaped text, attributes, CDATA sections and string
 * elements.
 *
 * Every text the writer emits as character data or as an attribute value
 * goes through one escaper. It writes & < > " ' as entities and CR as &#13;
 * (a receiving parser would turn a raw CR into LF); in attribute values also
 * TAB, LF and CR as &#9; &#10; &#13; (a parser would turn them into
 * blanks). It refuses what XML 1.0 cannot carry: control characters other
 * than TAB, LF and CR (-24), U+FFFE and U+FFFF (-24), and malformed UTF-8
 * (-18, with the byte index); what was written before the bad character
 * stays in the output. Plain runs are copied in one piece. */
#ifndef RTXMLENCSTRING_H
#define RTXMLENCSTRING_H

#include "rtXmlContext.h"

struct RtXmlNamespace;

/* Escaping modes of rtXmlEncEscapedText. */
typedef enum RtXmlEscMode {
    RTXML_ESC_CONTENT = 0, /* element content */
    RTXML_ESC_ATTR = 1     /* attribute value (also TAB, LF escaped) */
} RtXmlEscMode;

/* Writes length bytes of text escaped for the given mode. Returns 0, -24 or
 * -18 (recorded, new error), or the status of making room. */
int rtXmlEncEscapedText(RtxContext* pctxt, const char* text, size_t length, RtXmlEscMode mode);

/* Writes length bytes of text as one CDATA section (a null text gives an
 * empty section). A "]]>" inside is split across two sections and a CR is
 * written as &#13; between two sections, so the data read back is the same;
 * characters XML cannot carry are refused as by the escaper. */
int rtXmlEncCDATA(RtxContext* pctxt, const char* text, size_t length);

/* Checks that length bytes of text hold only characters XML 1.0 allows, in
 * well-formed UTF-8. Returns 0, -24 or -18 (recorded). */
int rtXmlCheckChars(RtxContext* pctxt, const char* text, size_t length);

/* Element content: the text escaped; nothing for a null text or one whose
 * first byte is NUL. */
int rtXmlEncStringValue2(RtxContext* pctxt, const char* text, size_t length);
int rtXmlEncStringValue(RtxContext* pctxt, const char* text);

/* A blank, name, ="escaped value" into the open start tag (the caller must
 * have one). A null or empty name is refused with -14. */
int rtXmlEncUTF8Attr2(RtxContext* pctxt, const char* name, size_t nameLen, const char* value,
                      size_t valueLen);
int rtXmlEncUTF8Attr(RtxContext* pctxt, const char* name, const char* value);

/* A string element: start tag, the value (escaped, or as CDATA when its
 * cdata flag is set), end tag. A null value gives the empty-element form;
 * with a null name only the content is written into the element open
 * before. */
int rtXmlEncString(RtxContext* pctxt, const RtXmlString* pvalue, const char* elemName,
                   struct RtXmlNamespace* pNS);

/* rtXmlEncString with the value {cdata FALSE, text}. */
int rtXmlEncUTF8Str(RtxContext* pctxt, const char* text, const char* elemName,
                    struct RtXmlNamespace* pNS);

#endif
