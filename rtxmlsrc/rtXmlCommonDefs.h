/* rtXmlCommonDefs.h - types and constants shared by the XML writer, the
 * value encoders, the pull parser and the generated code: the string value
 * record, the writer states and the well-known namespace names. */
#ifndef RTXMLCOMMONDEFS_H
#define RTXMLCOMMONDEFS_H

#include "rtxCommonDefs.h"

/* A string-like value: the member of every string-like schema item. With
 * cdata set the writer emits the text as a CDATA section. */
typedef struct RtXmlString {
    OSBOOL cdata;      /* TRUE = write as CDATA section */
    const char* value; /* NUL-terminated UTF-8 text, or null */
} RtXmlString;

/* Writer states (the context's uint8 state). */
typedef enum RtXmlEncState {
    XMLENC_INIT = 0,       /* no document is being written */
    XMLENC_HEADER = 1,     /* the XML declaration has been written */
    XMLENC_START_TAG = 2,  /* a start tag and nothing after it */
    XMLENC_ATTRIBUTES = 3, /* attributes are being written */
    XMLENC_CONTENT = 4,    /* character content has been written */
    XMLENC_END_TAG = 5     /* an end tag or empty-element tag was written */
} RtXmlEncState;

/* Byte-order-mark kinds (bomKind of the XML information). */
#define XMLBOM_NONE    0
#define XMLBOM_UTF32BE 1
#define XMLBOM_UTF32LE 2
#define XMLBOM_UTF16BE 3
#define XMLBOM_UTF16LE 4
#define XMLBOM_UTF8    5

/* Namespace names the runtime itself writes or guards. */
#define RTXML_SOAP11_ENV_NS "http://schemas.xmlsoap.org/soap/envelope/"
#define RTXML_XSI_NS        "http://www.w3.org/2001/XMLSchema-instance"
#define RTXML_XML_NS        "http://www.w3.org/XML/1998/namespace"
#define RTXML_XMLNS_NS      "http://www.w3.org/2000/xmlns/"

/* Prefix of the SOAP envelope elements in written documents. */
#define RTXML_SOAP_ENV_PREFIX "SOAP-ENV"

#endif
