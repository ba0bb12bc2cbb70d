/* rtxPrint.h - labelled value printers on standard output, the printer of a
 * record's namespace declarations, file copying and indentation.
 *
 * The generated printers write every member of a record as one labelled
 * line ("label = value") through these functions. The print-to-stream twins
 * (rtxPrintStream.h) write the same text through the print stream. Outside
 * text is always an argument of "%s", never a format; a null text prints as
 * "(null)". None of the printers writes indentation of its own. */
#ifndef RTXPRINT_H
#define RTXPRINT_H

#include "rtxCommonDefs.h"
#include "rtxDList.h"

/* A name-value pair. */
typedef struct RtxNVP {
    const char* name;
    const char* value;
} RtxNVP;

/* "name = true" or "name = false". */
void rtxPrintBoolean(const char* name, OSBOOL value);
/* "name = <decimal>" for the four integer widths. */
void rtxPrintInteger(const char* name, int32_t value);
void rtxPrintInt64(const char* name, int64_t value);
void rtxPrintUnsigned(const char* name, uint32_t value);
void rtxPrintUInt64(const char* name, uint64_t value);
/* "name = 'text'"; a null text as (null). */
void rtxPrintCharStr(const char* name, const char* cstring);
void rtxPrintUTF8CharStr(const char* name, const char* cstring);
/* "name = '...'" with units 32..126 as characters and others as 0x%04x;
 * nchars < 0 means up to the 0 unit. A null text prints nothing at all. */
void rtxPrintUnicodeCharStr(const char* name, const uint16_t* str, int nchars);
/* Up to 32 bytes: "name = 0x" and two hex digits per byte; more: "name ="
 * and a hex dump. Null data prints as no bytes. */
void rtxPrintHexStr(const char* name, uint32_t numocts, const uint8_t* data);
/* "name.name  = '...'" and "name.value = '...'". */
void rtxPrintNVP(const char* name, const RtxNVP* pnvp);
/* "name.numocts = n", "name.data = " and a hex dump of the bytes. */
void rtxPrintHexBinary(const char* name, uint32_t numocts, const uint8_t* data);
/* "name = %g". */
void rtxPrintReal(const char* name, double value);
/* "name = <null>". */
void rtxPrintNull(const char* name);

/* One line per namespace declaration of the list (items are the XML
 * runtime's namespace records {prefix, uri}): "name.xmlns:prefix = "uri""
 * or, for the default namespace, "name.xmlns = "uri"". Returns 0. */
int rtxPrintNSAttrs(const char* name, const RtxDList data);

/* Copies a text file to standard output in pieces of at most 1023
 * characters, each followed by a newline (puts). Returns 0, or -28 (not
 * recorded) when the file cannot be opened. */
int rtxPrintFile(const char* filename);

/* Indentation of this family (its own process-wide level, steps of 3). */
void rtxPrintIndent(void);
int rtxPrintIncrIndent(void);
int rtxPrintDecrIndent(void);
/* Indentation, "name {", then one level deeper; returns the new level. */
int rtxPrintOpenBrace(const char* name);
/* One level back (not below 0), indentation, "}". */
void rtxPrintCloseBrace(void);

#endif
