/* rtxStreamSocket.cpp - socket stream over one connected TCP socket. The
 * operations record nothing; the generic stream layer records failures. */
#include "rtxStreamSocket.h"

#include "rtxClock.h"
#include "rtxDiag.h"

#include <cstring>

#define RTX_THIS_MODULE "rtxStreamSocket"

// Hands back the record only for a socket stream with a record and, for a nonzero needFlag, that
// direction flag; null makes the caller return RTERR_INVPARAM.
static RtxSocketStreamDesc* sockDesc(RtxStream* pStream, uint16_t needFlag) {
    if (pStream->kind != RTXSTRM_KIND_SOCKET || pStream->extra == nullptr)
        return nullptr;
    if (needFlag != 0 && !(pStream->flags & needFlag))
        return nullptr;
    return (RtxSocketStreamDesc*)pStream->extra;
}

/* One receive, waiting at most the time left of the exchange. */
static int recvInTime(RtxSocketStreamDesc* pDesc, uint8_t* pbuf, uint32_t count) {
    // Per the header, a deadline of 0 means no limit.
    return rtxSocketRecvBy(pDesc->socket, pbuf, count, pDesc->deadlineMs);
}

/* Hands out up to count bytes received ahead (into pbuf, or nowhere when
 * pbuf is null); returns how many. */
static uint32_t takeReceived(RtxSocketStreamDesc* pDesc, uint8_t* pbuf, uint32_t count) {
    // With pbuf null the bytes are discarded, which is how skip drops them.
    uint32_t held = pDesc->recvEnd - pDesc->recvPos;
    uint32_t n = (count < held) ? count : held;
    if (n > 0 && pbuf != nullptr)
        memcpy(pbuf, pDesc->recvBuf + pDesc->recvPos, n);
    pDesc->recvPos += n;
    return n;
}

static int socketRead(RtxStream* pStream, uint8_t* pbuf, uint32_t count) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // Buffered bytes are served alone, without receiving more in the same call. Example: 3 held
    // and count 10 gives a result of 3.
    if (pDesc->recvPos < pDesc->recvEnd)
        return (int)takeReceived(pDesc, pbuf, count);
    // With the buffer empty, one receive goes straight into the caller's memory and may return
    // fewer bytes than asked.
    return recvInTime(pDesc, pbuf, count);
}

static int socketBlockingRead(RtxStream* pStream, uint8_t* pbuf, uint32_t count) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_INPUT);
    // A count above INT32_MAX is refused because the result is an int.
    if (pDesc == nullptr || count > INT32_MAX)
        return RTERR_INVPARAM;
    uint32_t got = takeReceived(pDesc, pbuf, count);
    // Receives until count bytes are in hand; a negative status is passed through.
    while (got < count) {
        int len = recvInTime(pDesc, pbuf + got, count - got);
        if (len < 0)
            return len;
        // A receive of 0 means the peer closed before count bytes arrived.
        if (len == 0)
            return RTERR_READERR; /* the peer closed too early */
        got += (uint32_t)len;
    }
    return (int)count;
}

static int socketWrite(RtxStream* pStream, const uint8_t* data, uint32_t count) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_OUTPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    /* A peer that reads just fast enough to pass the per-call limit still
     * meets the exchange's deadline. */
    return rtxSocketSendBy(pDesc->socket, data, count, pDesc->deadlineMs);
}

static int socketFlush(RtxStream* pStream) {
    // Sends go out at once, so there is nothing to flush; only the stream kind is checked.
    return (sockDesc(pStream, 0) == nullptr) ? RTERR_INVPARAM : 0;
}

static int socketSkip(RtxStream* pStream, uint32_t count) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // Buffered bytes are dropped first.
    count -= takeReceived(pDesc, nullptr, count);
    // The rest is received and thrown away in pieces of at most 128 bytes. Example: count 300 with
    // 50 held leaves 250, received as 128 then up to 122.
    uint8_t scratch[128];
    while (count > 0) {
        uint32_t want = (count < sizeof(scratch)) ? count : (uint32_t)sizeof(scratch);
        int len = recvInTime(pDesc, scratch, want);
        if (len < 0)
            return len;
        if (len == 0)
            return RTERR_READERR;
        count -= (uint32_t)len;
    }
    return 0;
}

/* Lends what was received ahead; when nothing is, receives once into the
 * stream's buffer (allocating it on first use). */
static int socketPeek(RtxStream* pStream, const uint8_t** ppData) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    // A receive happens only when the buffer is used up; otherwise the rest of it is lent again.
    if (pDesc->recvPos == pDesc->recvEnd) {
        if (pDesc->recvBuf == nullptr) {
            RtxContext* pctxt = pDesc->pctxt;
            // Allocated once and kept across peeks until close frees it.
            pDesc->recvBuf = (uint8_t*)rtxMemHeapAlloc(pctxt, RTXSOCKET_RECV_BUFSIZE);
            if (pDesc->recvBuf == nullptr)
                return RTERR_NOMEM;
            rtxMemHeapMarkSaved(pctxt, pDesc->recvBuf, TRUE);
        }
        int len = recvInTime(pDesc, pDesc->recvBuf, RTXSOCKET_RECV_BUFSIZE);
        // On 0 (peer closed) or a failure, that status is returned and *ppData is not set.
        if (len <= 0)
            return len;
        pDesc->recvPos = 0;
        pDesc->recvEnd = (uint32_t)len;
    }
    *ppData = pDesc->recvBuf + pDesc->recvPos;
    return (int)(pDesc->recvEnd - pDesc->recvPos);
}

static int socketClose(RtxStream* pStream) {
    // A record already cleared returns 0, so a second close does nothing more.
    if (pStream->kind != RTXSTRM_KIND_SOCKET)
        return RTERR_INVPARAM;
    RtxSocketStreamDesc* pDesc = (RtxSocketStreamDesc*)pStream->extra;
    if (pDesc == nullptr)
        return 0;
    int stat = 0;
    // Only an owned socket is closed. Its status is returned, but the buffer and the record are
    // freed either way.
    if (pDesc->ownsSocket)
        stat = rtxSocketClose(pDesc->socket);
    RtxContext* pctxt = pDesc->pctxt;
    if (pDesc->recvBuf != nullptr && rtxMemHeapCheckPtr(pctxt, pDesc->recvBuf))
        rtxMemHeapFreePtr(pctxt, pDesc->recvBuf);
    if (rtxMemHeapCheckPtr(pctxt, pDesc))
        rtxMemHeapFreePtr(pctxt, pDesc);
    pStream->extra = nullptr;
    return stat;
}

int rtxStreamSocketAttach(RtxContext* pctxt, RtxSocket socket, uint16_t flags) {
    if (pctxt->pStream == nullptr) {
        int stat = rtxStreamInit(pctxt);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }
    // RTX_INVALID_SOCKET is refused before any memory is taken.
    if (socket == RTX_INVALID_SOCKET)
        return LOG_RTERRNEW(pctxt, RTERR_INVSOCKET);

    RtxSocketStreamDesc* pDesc =
        (RtxSocketStreamDesc*)rtxMemHeapAllocZ(pctxt, sizeof(RtxSocketStreamDesc));
    if (pDesc == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    rtxMemHeapMarkSaved(pctxt, pDesc, TRUE);
    pDesc->pctxt = pctxt;
    pDesc->socket = socket;
    // The stream owns the socket by default; rtxStreamSocketSetOwnership changes that.
    pDesc->ownsSocket = TRUE;

    RtxStream* pStream = pctxt->pStream;
    // Unlike the memory stream, both directions can be installed together; reading also empties
    // the context buffer.
    if (flags & RTXSTRM_INPUT) {
        pctxt->buffer.size = 0;
        pStream->read = socketRead;
        pStream->blockingRead = socketBlockingRead;
        pStream->skip = socketSkip;
        pStream->peek = socketPeek;
    }
    if (flags & RTXSTRM_OUTPUT) {
        pStream->write = socketWrite;
        pStream->flush = socketFlush;
    }
    // The flags are stored as given, with nothing added.
    pStream->flags = flags;
    pStream->kind = RTXSTRM_KIND_SOCKET;
    pStream->extra = pDesc;
    pStream->close = socketClose;
    return 0;
}

int rtxStreamSocketCreateWriter(RtxContext* pctxt, const char* host, int port) {
    // Refused when the context already has a stream.
    if (pctxt->pStream != nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_STRMINUSE);

    /* The socket layer records nothing: its failures start new errors. */
    RtxSocket sock;
    int stat = rtxSocketCreate(&sock);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);

    rtxDiagPrint(pctxt, "Connecting to %s:%i..", host, port);
    // At most three connects with no pause between them; stat keeps the last failure.
    for (int attempt = 0; attempt < 3; attempt++) {
        stat = rtxSocketConnect(sock, host, port);
        if (stat == 0)
            break;
    }
    if (stat < 0) {
        rtxDiagPrint(pctxt, "\nConnection failed, error code is %i\n", stat);
        rtxSocketClose(sock);
        return LOG_RTERRNEW(pctxt, stat);
    }
    rtxDiagPrint(pctxt, "\nConnection established.\n");

    // The status of this call is not checked; Attach makes a stream itself if pStream is still
    // null.
    rtxStreamInit(pctxt);
    stat = rtxStreamSocketAttach(pctxt, sock, RTXSTRM_OUTPUT);
    if (stat < 0) {
        // On failure no stream holds the socket, so it is closed here.
        rtxSocketClose(sock); /* no stream owns it */
        return LOG_RTERR(pctxt, stat);
    }
    return 0;
}

int rtxStreamSocketClose(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || pStream->kind != RTXSTRM_KIND_SOCKET)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    // The socket is closed and the record freed before the generic close runs; a second
    // socketClose would find extra null and return 0.
    int stat = socketClose(pStream);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat); /* the socket layer records nothing */
    stat = rtxStreamClose(pctxt);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    return 0;
}

// The deadline is now + seconds * 1000 ms, computed in 64 bits. Example: 120 s at monotonic time
// 5000 ms gives 125000. Seconds 0 stores 0.
int rtxStreamSocketSetTimeLimit(RtxContext* pctxt, uint32_t seconds) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || pStream->extra == nullptr || pStream->kind != RTXSTRM_KIND_SOCKET)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    ((RtxSocketStreamDesc*)pStream->extra)->deadlineMs =
        (seconds == 0) ? 0 : rtxMonotonicMs() + (int64_t)seconds * 1000;
    return 0;
}

int rtxStreamSocketSetOwnership(RtxContext* pctxt, OSBOOL ownSocket) {
    RtxStream* pStream = pctxt->pStream;
    // Unlike the time limit, this failure is RTERR_NOTINIT.
    if (pStream == nullptr || pStream->extra == nullptr || pStream->kind != RTXSTRM_KIND_SOCKET)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    ((RtxSocketStreamDesc*)pStream->extra)->ownsSocket = ownSocket;
    return 0;
}
