/* rtxSoapReadOutcome.h - what the HTTP reader makes of some input, message
 * by message, so that two reads of the same bytes can be compared: the
 * reader must come to the same statuses, fields and bodies whether its
 * stream lends all the input at once, lends it in small pieces, or cannot
 * lend at all (and is read one byte at a time). Shared by the reader's fuzz
 * target and its tests. */
#ifndef RTXSOAPREADOUTCOME_H
#define RTXSOAPREADOUTCOME_H

#include <cstdint>
#include <string>
#include <vector>

#include "rtxContext.h"
#include "rtxSOAP.h"
#include "rtxStream.h"
#include "rtxStreamMemory.h"

/* One message: head and body statuses, then what the record and the body
 * hold after them. */
struct HttpMessageOutcome {
    int headStat = 0;
    int bodyStat = 0;
    uint32_t contentLength = 0;
    int chunked = 0;
    std::string soapAction; /* "(none)" when none is recorded */
    std::string url;
    bool hasBody = false;
    std::string body;
    bool terminated = true; /* a body read is followed by its NUL */

    bool operator==(const HttpMessageOutcome& o) const {
        return headStat == o.headStat && bodyStat == o.bodyStat &&
               contentLength == o.contentLength && chunked == o.chunked &&
               soapAction == o.soapAction && url == o.url && hasBody == o.hasBody &&
               body == o.body && terminated == o.terminated;
    }
};

/* Reads up to maxMessages messages (head, then body) with the record's
 * stream, stopping after the first failure. */
inline std::vector<HttpMessageOutcome> rtReadHttpMessages(RtxSoapConn* pConn, int maxMessages) {
    std::vector<HttpMessageOutcome> outcomes;
    for (int i = 0; i < maxMessages; i++) {
        HttpMessageOutcome o;
        char* body = nullptr;
        o.headStat = rtxSoapRecvHttp(pConn);
        if (o.headStat == 0)
            o.bodyStat = rtxSoapRecvHttpContent(pConn, &body);
        o.contentLength = pConn->contentLength;
        o.chunked = pConn->chunked;
        o.soapAction = (pConn->soapAction != nullptr) ? pConn->soapAction : "(none)";
        o.url = (pConn->url != nullptr) ? pConn->url : "(none)";
        o.hasBody = (body != nullptr);
        if (body != nullptr && o.bodyStat == 0) {
            o.body.assign(body, pConn->contentLength);
            o.terminated = (body[pConn->contentLength] == '\0');
        }
        outcomes.push_back(o);
        if (o.headStat != 0 || o.bodyStat != 0)
            break;
    }
    return outcomes;
}

/* How the memory stream lends its input: not at all (read byte by byte),
 * all at once, or at most a number of bytes (> 0) at a time. */
enum { RT_LEND_NONE = -1, RT_LEND_ALL = 0 };

static RtxStreamPeekFunc rtWholePeek;
static int rtLendPiece;

static int rtPiecePeek(RtxStream* pStream, const uint8_t** ppData) {
    int n = rtWholePeek(pStream, ppData);
    return (n > rtLendPiece) ? rtLendPiece : n;
}

/* Reads up to maxMessages messages from data with a memory stream that
 * lends as said by lend (RT_LEND_NONE, RT_LEND_ALL or a piece size). */
inline std::vector<HttpMessageOutcome> rtReadHttpFromMemory(const uint8_t* data, size_t size,
                                                            int lend, int maxMessages) {
    std::vector<HttpMessageOutcome> outcomes;
    RtxContext ctxt;
    rtxInitContext(&ctxt);
    RtxSoapConn conn;
    static const uint8_t empty = 0;
    if (rtxSoapInitConn(&conn, &ctxt, 0, "http://127.0.0.1:9123/soap") == 0 &&
        rtxStreamMemoryAttach(&ctxt, (size > 0) ? data : &empty, (uint32_t)size, RTXSTRM_INPUT) ==
            0) {
        RtxStream* pStream = ctxt.pStream;
        if (lend == RT_LEND_NONE) {
            pStream->peek = nullptr;
        } else if (lend > 0) {
            rtWholePeek = pStream->peek;
            rtLendPiece = lend;
            pStream->peek = rtPiecePeek;
        }
        outcomes = rtReadHttpMessages(&conn, maxMessages);
    }
    rtxFreeContext(&ctxt);
    return outcomes;
}

#endif
