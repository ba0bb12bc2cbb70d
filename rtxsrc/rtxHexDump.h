/* rtxHexDump.h - hex dumps of byte strings.
 *
 * A dump line shows up to 16 bytes: a 48-character hex column with the
 * units separated by one space, a space, and a 16-character text column
 * (bytes 32..126 as themselves, others as "."). A unit of 1, 2, 4 or 8
 * bytes is read in the machine's byte order and written most significant
 * byte first; 8-byte units are shown as two 4-byte units per line. Bytes
 * that do not fill a last unit are not shown. The last, partial line has its
 * text column cut after the last non-space. Every form reads exactly the
 * bytes given and writes only inside the buffer given. */
#ifndef RTXHEXDUMP_H
#define RTXHEXDUMP_H

#include <cstdio>

#include "rtxCommonDefs.h"

struct RtxContext;

/* Writes the two lower-case hex digits of the byte and a NUL. Returns 0, or
 * -1 when the buffer is null or smaller than 3 bytes (nothing written). */
int rtxByteToHexChar(uint8_t byte, char* buf, uint32_t bufsize);

/* Dump to a file, unit 1 or the given unit. A unit other than 1, 2, 4 or 8,
 * a null file or null data writes nothing. */
void rtxHexDumpToFile(FILE* fp, const uint8_t* data, uint32_t numocts);
void rtxHexDumpToFileEx(FILE* fp, const uint8_t* data, uint32_t numocts, int bytesPerUnit);

/* Dump to standard output. */
void rtxHexDump(const uint8_t* data, uint32_t numocts);
void rtxHexDumpEx(const uint8_t* data, uint32_t numocts, int bytesPerUnit);

/* Appends the dump lines to the NUL-terminated text of bufferIndex
 * characters in buffer (of bufferSize bytes). Returns the length of the
 * whole text; 0 (nothing written) for no bytes, a unit other than 1, 2, 4 or
 * 8, or a count that is not a multiple of the unit; -1 when a line and its
 * NUL do not fit (the lines appended before stay), or when the index does
 * not lie inside the buffer. */
int rtxHexDumpToString(const uint8_t* data, uint32_t numocts, char* buffer, uint32_t bufferIndex,
                       uint32_t bufferSize);
int rtxHexDumpToStringEx(const uint8_t* data, uint32_t numocts, char* buffer, uint32_t bufferIndex,
                         uint32_t bufferSize, int bytesPerUnit);

/* Dump through the print stream of the context (rtxPrintToStream). */
void rtxHexDumpToStream(struct RtxContext* pctxt, const uint8_t* data, uint32_t numocts);
void rtxHexDumpToStreamEx(struct RtxContext* pctxt, const uint8_t* data, uint32_t numocts,
                          int bytesPerUnit);

#endif
