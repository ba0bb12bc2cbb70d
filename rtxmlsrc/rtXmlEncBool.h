/* rtXmlEncBool.h - xsd:boolean values: "true" for a non-zero byte, "false"
 * for zero, as element content, as a whole element or as an attribute. */
#ifndef RTXMLENCBOOL_H
#define RTXMLENCBOOL_H

#include "rtxContext.h"

struct RtXmlNamespace;

/* Writes the text as content (writer state XMLENC_CONTENT). Returns 0 or
 * the recorded status of the output. */
int rtXmlEncBoolValue(RtxContext* pctxt, OSBOOL value);

/* Writes <name>text</name>; a null name writes the text as content of the
 * element that is open (its start tag is closed first). Returns 0 or the
 * recorded status of the writer. */
int rtXmlEncBool(RtxContext* pctxt, OSBOOL value, const char* elemName,
                 struct RtXmlNamespace* pNS /* element namespace, or null */);

/* Writes ' name="text"' into the open start tag; the state is not touched.
 * attrName must not be null (asserted). Returns 0 or -1 (recorded). */
int rtXmlEncBoolAttr(RtxContext* pctxt, OSBOOL value, const char* attrName,
                     size_t attrNameLen /* bytes of attrName */);

#endif
