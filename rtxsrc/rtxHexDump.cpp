/* rtxHexDump.cpp - hex dumps to files, standard output, text buffers and the
 * print stream. One line builder serves every form; the forms differ only
 * in where a finished line goes. */
#include "rtxHexDump.h"

#include <climits>
#include <cstring>

#include "rtxContext.h"
#include "rtxPrintStream.h"

#define RTX_THIS_MODULE "rtxHexDump"

namespace {

const int kHexColumn = 48;  /* width of the hex column */
const int kTextColumn = 16; /* width of the text column */
/* A full line: hex column, space, text column, newline. */
const int kMaxLine = kHexColumn + 1 + kTextColumn + 1;

const char kHexDigits[] = "0123456789abcdef";

/* Cuts trailing spaces off the text. */
void strTrim(char* text) {
    size_t len = strlen(text);
    while (len > 0 && text[len - 1] == ' ')
        text[--len] = '\0';
}

bool validUnit(int bytesPerUnit) {
    return bytesPerUnit == 1 || bytesPerUnit == 2 || bytesPerUnit == 4 || bytesPerUnit == 8;
}

bool littleEndian() {
    const uint16_t probe = 1;
    return *(const uint8_t*)&probe == 1;
}

/* Builds the dump lines of the bytes and hands each finished line (with its
 * newline, NUL-terminated) to emit, which returns false to stop the dump.
 * Returns false when emit stopped it. The unit must be valid. */
template <typename Emit>
bool forEachLine(const uint8_t* data, uint32_t numocts, int bytesPerUnit, Emit emit) {
    const int unitsPerLine = 16 / bytesPerUnit;
    const int unit = (bytesPerUnit > 4) ? 4 : bytesPerUnit;
    const uint32_t nunits = numocts / (uint32_t)unit;
    const bool lsbFirst = littleEndian();

    char hexCol[kHexColumn + 1];
    char textCol[kTextColumn + 1];
    memset(hexCol, ' ', kHexColumn);
    memset(textCol, ' ', kTextColumn);
    hexCol[kHexColumn] = textCol[kTextColumn] = '\0';

    char line[kMaxLine + 1];
    int inLine = 0; /* units in the current line */
    for (uint32_t k = 0; k < nunits; k++) {
        const uint8_t* unitBytes = data + (size_t)k * (size_t)unit;
        char* hex = hexCol + inLine * (2 * unit + 1);
        char* text = textCol + inLine * unit;
        for (int b = 0; b < unit; b++) {
            /* most significant byte first */
            uint8_t byte = unitBytes[lsbFirst ? unit - 1 - b : b];
            hex[2 * b] = kHexDigits[byte >> 4];
            hex[2 * b + 1] = kHexDigits[byte & 0x0F];
            text[b] = (byte >= 32 && byte <= 126) ? (char)byte : '.';
        }
        if (++inLine == unitsPerLine) {
            snprintf(line, sizeof(line), "%48s %16s\n", hexCol, textCol);
            if (!emit(line))
                return false;
            memset(hexCol, ' ', kHexColumn);
            memset(textCol, ' ', kTextColumn);
            inLine = 0;
        }
    }
    if (inLine > 0) {
        strTrim(textCol);
        snprintf(line, sizeof(line), "%48s %s\n", hexCol, textCol);
        if (!emit(line))
            return false;
    }
    return true;
}

} // namespace

int rtxByteToHexChar(uint8_t byte, char* buf, uint32_t bufsize) {
    if (buf == nullptr || bufsize < 3)
        return -1;
    buf[0] = kHexDigits[byte >> 4];
    buf[1] = kHexDigits[byte & 0x0F];
    buf[2] = '\0';
    return 0;
}

void rtxHexDumpToFile(FILE* fp, const uint8_t* data, uint32_t numocts) {
    rtxHexDumpToFileEx(fp, data, numocts, 1);
}

void rtxHexDumpToFileEx(FILE* fp, const uint8_t* data, uint32_t numocts, int bytesPerUnit) {
    if (fp == nullptr || data == nullptr || !validUnit(bytesPerUnit))
        return;
    forEachLine(data, numocts, bytesPerUnit, [fp](const char* line) {
        fputs(line, fp);
        return true;
    });
}

void rtxHexDump(const uint8_t* data, uint32_t numocts) {
    rtxHexDumpToFileEx(stdout, data, numocts, 1);
}

void rtxHexDumpEx(const uint8_t* data, uint32_t numocts, int bytesPerUnit) {
    rtxHexDumpToFileEx(stdout, data, numocts, bytesPerUnit);
}

int rtxHexDumpToString(const uint8_t* data, uint32_t numocts, char* buffer, uint32_t bufferIndex,
                       uint32_t bufferSize) {
    return rtxHexDumpToStringEx(data, numocts, buffer, bufferIndex, bufferSize, 1);
}

int rtxHexDumpToStringEx(const uint8_t* data, uint32_t numocts, char* buffer, uint32_t bufferIndex,
                         uint32_t bufferSize, int bytesPerUnit) {
    if (numocts == 0 || data == nullptr || !validUnit(bytesPerUnit) ||
        numocts % (uint32_t)bytesPerUnit != 0)
        return 0;
    /* The result is an int: never use more of the buffer than an int counts. */
    if (bufferSize > (uint32_t)INT_MAX)
        bufferSize = (uint32_t)INT_MAX;
    if (buffer == nullptr || bufferIndex >= bufferSize)
        return -1;

    uint32_t index = bufferIndex;
    bool done = forEachLine(data, numocts, bytesPerUnit, [&](const char* line) {
        size_t len = strlen(line);
        if ((size_t)(bufferSize - index) < len + 1)
            return false;
        memcpy(buffer + index, line, len + 1);
        index += (uint32_t)len;
        return true;
    });
    return done ? (int)index : -1;
}

void rtxHexDumpToStream(RtxContext* pctxt, const uint8_t* data, uint32_t numocts) {
    rtxHexDumpToStreamEx(pctxt, data, numocts, 1);
}

void rtxHexDumpToStreamEx(RtxContext* pctxt, const uint8_t* data, uint32_t numocts,
                          int bytesPerUnit) {
    if (data == nullptr || !validUnit(bytesPerUnit))
        return;
    forEachLine(data, numocts, bytesPerUnit, [pctxt](const char* line) {
        rtxPrintToStream(pctxt, "%s", line);
        return true;
    });
}
