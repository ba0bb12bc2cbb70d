/* rtXmlEncDouble.h - xsd:float and xsd:double elements and attributes.
 *
 * The text holds the shortest digits that read back as the same float (the
 * value converted to float) or the same double, so an echoed value keeps
 * its value; placement and format as rtXmlEncDoubleShortValue
 * (rtXmlDoubleFmt.h). A format that sets totalDigits rounds to it instead. */
#ifndef RTXMLENCDOUBLE_H
#define RTXMLENCDOUBLE_H

#include "rtXmlDoubleFmt.h"

struct RtXmlNamespace;

/* Writes <name>text</name>; a null name writes the text as content of the
 * element that is open. The writer state becomes XMLENC_CONTENT after the
 * value. Returns 0 or a recorded status. */
int rtXmlEncFloat(RtxContext* pctxt, double value, const char* elemName,
                  struct RtXmlNamespace* pNS, /* element namespace, or null */
                  const RtXmlDoubleFormat* pFmt /* format, or null */);
int rtXmlEncDouble(RtxContext* pctxt, double value, const char* elemName,
                   struct RtXmlNamespace* pNS, const RtXmlDoubleFormat* pFmt);

/* Writes ' name="text"' into the open start tag; the state is not touched.
 * The closing quote is written also when the text failed. attrName must not
 * be null (asserted). Returns 0 or a recorded status. */
int rtXmlEncFloatAttr(RtxContext* pctxt, double value, const char* attrName, size_t attrNameLen,
                      const RtXmlDoubleFormat* pFmt);
int rtXmlEncDoubleAttr(RtxContext* pctxt, double value, const char* attrName, size_t attrNameLen,
                       const RtXmlDoubleFormat* pFmt);

#endif
