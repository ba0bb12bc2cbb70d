/* rtxSOAP_fuzz.cpp - the HTTP request reader on arbitrary bytes.
 *
 * The input is read through a memory stream, as two messages in a row on
 * one connection record (so the clearing of the previous message's fields
 * is exercised too): head, then body. Inputs are capped at 256 KiB; the
 * reader's own limits must hold for anything within that. */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rtxContext.h"
#include "rtxSOAP.h"
#include "rtxStreamMemory.h"

static const size_t MAX_INPUT = 256 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_INPUT)
        return 0;
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    RtxSoapConn conn;
    if (rtxSoapInitConn(&conn, &ctxt, 0, "http://127.0.0.1:9123/soap") == 0 &&
        rtxStreamMemoryAttach(&ctxt, data, (uint32_t)size, RTXSTRM_INPUT) == 0) {
        for (int message = 0; message < 2; message++) {
            char* body = nullptr;
            if (rtxSoapRecvHttp(&conn) != 0 || rtxSoapRecvHttpContent(&conn, &body) != 0)
                break;
            if (body != nullptr && conn.contentLength > 0 && strlen(body) > conn.contentLength)
                abort(); /* the body must be terminated within its length */
        }
    }
    rtxFreeContext(&ctxt);
    return 0;
}
