/* rtXmlpDecXmlStr.h - decoders of string-like values as text. */
#ifndef RTXMLPDECXMLSTR_H
#define RTXMLPDECXMLSTR_H
#include "rtXmlCommonDefs.h"
#include "rtxContext.h"

/* Decodes the current value (selected attribute value or element content)
 * under the pending white-space mode (rtXmlpSetWhiteSpaceMode) into a
 * NUL-terminated UTF-8 text of the context heap ("" for no content), with
 * cdata set when a piece came from a CDATA section; in replace and
 * collapse mode every tab, line feed and carriage return becomes a space.
 * The pending mode is preserve again afterwards. Returns 0; -18 for text
 * that is not UTF-8; a memory or reader failure with a stack entry. With a
 * null pvalue the value is read and dropped and the pending mode kept. On
 * failure pvalue->value is null. */
int rtXmlpDecXmlStr(RtxContext* pctxt, RtXmlString* pvalue /* OUT */);

/* rtXmlpDecXmlStr handing on only the text (null after a failure). */
int rtXmlpDecDynUTF8Str(RtxContext* pctxt, const char** ppvalue /* OUT */);

/* As rtXmlpDecXmlStr into the caller's buffer of bufsize bytes (NUL
 * included). A value that does not fit records -13; the part that fits is
 * kept, NUL-terminated. Without a buffer the value is only checked to fit.
 * The pending mode is preserve again afterwards in every case. */
int rtXmlpDecUTF8Str(RtxContext* pctxt, char* buf, /* OUT, or null */
                     size_t bufsize);

#endif
