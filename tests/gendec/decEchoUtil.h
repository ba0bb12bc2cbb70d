/* decEchoUtil.h - one request echoed in process as the server does it: the
 * body decoded by its test's request decoder in a fresh request context
 * over a memory stream, the record encoded by the test's response encoder
 * into a server context's encode buffer. */
#ifndef DECECHOUTIL_H
#define DECECHOUTIL_H

#include "echoTests.h"

#include "rtXmlContext.h"
#include "rtxError.h"
#include "rtxStreamMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

/* The error listing of a context, as the server prints it. */
inline std::string errorListing(RtxContext* pctxt) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    rtxErrPrint(pctxt);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

struct EchoOutcome {
    int decodeStat = 0; /* 0, or the status of the refused decode */
    int encodeStat = 0;
    std::string reply;   /* the document, when both succeeded */
    std::string listing; /* the errors of the failed step */
};

inline EchoOutcome echoInProcess(int row, const std::string& body) {
    EchoOutcome out;
    const EchoTest& dispatch = echoTests[row];
    RtxContext req;
    if (rtXmlInitContext(&req) != 0 ||
        rtxStreamMemoryCreateReader(&req, (const uint8_t*)body.data(), (uint32_t)body.size()) !=
            0) {
        ADD_FAILURE() << "no request context";
        out.decodeStat = -1;
        return out;
    }
    std::unique_ptr<std::max_align_t[]> record(
        new std::max_align_t[dispatch.recordSize / sizeof(std::max_align_t) + 1]);
    out.decodeStat = dispatch.decode(&req, record.get());
    if (out.decodeStat != 0) {
        out.listing = errorListing(&req);
        rtxFreeContext(&req);
        return out;
    }
    RtxContext srv;
    if (rtXmlInitContext(&srv) != 0 || rtXmlSetEncBufPtr(&srv, nullptr, 0) != 0) {
        ADD_FAILURE() << "no server context";
        out.encodeStat = -1;
    } else {
        out.encodeStat = dispatch.encode(&srv, record.get());
        if (out.encodeStat == 0)
            out.reply = (const char*)srv.buffer.data;
        else
            out.listing = errorListing(&srv);
    }
    rtxFreeContext(&srv);
    rtxFreeContext(&req);
    return out;
}

#endif
