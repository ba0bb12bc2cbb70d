/* rtxSOAP_fuzz.cpp - the HTTP request reader on arbitrary bytes.
 *
 * The input is read through a memory stream, as two messages in a row on
 * one connection record (so the clearing of the previous message's fields
 * is exercised too): head, then body. It is read three times: with the
 * stream lending the whole input to the line reader, lending it in pieces
 * of 1 to 7 bytes (by the input's size), and not lending at all (one byte
 * per read); the three reads must come to the same statuses, fields and
 * bodies. Inputs are capped at 256 KiB; the reader's own limits must hold
 * for anything within that. */
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rtxSoapReadOutcome.h"

static const size_t MAX_INPUT = 256 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_INPUT)
        return 0;
    std::vector<HttpMessageOutcome> whole = rtReadHttpFromMemory(data, size, RT_LEND_ALL, 2);
    for (const HttpMessageOutcome& o : whole) {
        if (!o.terminated)
            abort(); /* the body must be terminated right after its length */
    }
    int piece = 1 + (int)(size % 7);
    if (rtReadHttpFromMemory(data, size, piece, 2) != whole ||
        rtReadHttpFromMemory(data, size, RT_LEND_NONE, 2) != whole)
        abort(); /* how the input is lent must not change what is read */
    return 0;
}
