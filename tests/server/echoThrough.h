/* echoThrough.h - one request through the server's own path in process
 * (the body in the server context's heap, a request context over it,
 * decode, encode into the server context's reused buffer, release), for
 * tests that send many requests through one server context. */
#ifndef ECHOTHROUGH_H
#define ECHOTHROUGH_H

#include "echoRequest.h"
#include "rtXmlContext.h"
#include "rtxError.h"
#include "rtxMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

/* What one request came to. */
struct EchoThrough {
    bool echoed = false;
    std::string reply;    /* the reply document, when echoed */
    int status = 0;       /* the newest error's status, when refused */
    std::string elemPath; /* that error's element path */
};

inline EchoThrough echoThrough(RtxContext* srv, EchoTestRecord* record, int row,
                               const std::string& text) {
    EchoThrough o;
    char* body = static_cast<char*>(rtxMemHeapAlloc(srv, text.size() + 1));
    if (body == nullptr) {
        ADD_FAILURE() << "no memory";
        return o;
    }
    memcpy(body, text.data(), text.size());
    body[text.size()] = '\0';
    RtxContext req;
    OSBOOL init = FALSE;
    if (echoRequestBegin(&req, body, static_cast<uint32_t>(text.size()), FALSE, &init) == 0) {
        const char* doc = echoRequestEcho(srv, &req, row, record, FALSE);
        o.echoed = doc != nullptr;
        o.reply = o.echoed ? doc : "";
        if (!o.echoed && req.errInfoList.tail != nullptr) {
            const RtxErrInfo* e = static_cast<const RtxErrInfo*>(req.errInfoList.tail->data);
            o.status = e->status;
            o.elemPath = e->elemName == nullptr ? "" : e->elemName;
        }
    }
    if (init) {
        echoRequestEnd(&req);
    }
    rtxMemHeapFreePtr(srv, body);
    rtxErrReset(srv);
    return o;
}

#endif
