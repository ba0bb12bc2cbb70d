/* Fuzz target for the text form of the hex dump: whatever the bytes, unit,
 * index and buffer size, the dump writes only inside the buffer (which is
 * allocated at its exact size, so the sanitizer sees any overrun), and a
 * successful dump leaves a NUL-terminated text of the returned length.
 * Input: unit selector, index, size (one byte each, size scaled by 8), then
 * the bytes to dump. */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rtxHexDump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096)
        return 0;
    static const int kUnits[] = {1, 2, 4, 8, 3, 0};
    const int unit = kUnits[data[0] % 6];
    const uint32_t bufSize = (uint32_t)data[2] * 8;
    const uint32_t index = data[1];
    const uint8_t* bytes = data + 3;
    const uint32_t count = (uint32_t)(size - 3);

    std::vector<char> buffer(bufSize);
    if (index < bufSize) {
        memset(buffer.data(), 'x', index);
        buffer[index] = '\0';
    }
    int result =
        rtxHexDumpToStringEx(bytes, count, bufSize ? buffer.data() : nullptr, index, bufSize, unit);
    if (result > 0) {
        if ((uint32_t)result >= bufSize || strlen(buffer.data()) != (size_t)result)
            abort();
    }
    return 0;
}
