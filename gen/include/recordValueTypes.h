/* recordValueTypes.h - the value types that generated records share with the
 * XML runtime: text values, byte strings and namespace declarations.
 *
 * The XML runtime is the home of these types. Until its headers are in the
 * tree the generated records take them from here; once they are, the
 * model's `include` line names the runtime's headers instead and this file
 * is deleted. Layouts follow the runtime's design: plain data, no
 * ownership (everything pointed to lives in a context heap). */
#ifndef RECORDVALUETYPES_H
#define RECORDVALUETYPES_H

#include "rtxCommonDefs.h"

/* A string-like value: UTF-8 text and whether it came from CDATA. */
typedef struct RtXmlString {
    OSBOOL cdata;      /* write back as a CDATA section */
    const char* value; /* NUL-terminated UTF-8 text; null = no text */
} RtXmlString;

/* A counted byte array (hexBinary, base64Binary). */
typedef struct RtxOctets {
    uint32_t numocts;
    const uint8_t* data;
} RtxOctets;

/* A namespace declaration; the item type of every nsAttrs list. */
typedef struct RtXmlNamespace {
    const char* prefix; /* "" or null = the default namespace */
    const char* uri;
} RtXmlNamespace;

#endif
