/* rtxStreamSocket.cpp - socket stream over one connected TCP socket. The
 * operations record nothing; the generic stream layer records failures. */
#include "rtxStreamSocket.h"

#include "rtxDiag.h"

#define RTX_THIS_MODULE "rtxStreamSocket"

static RtxSocketStreamDesc* sockDesc(RtxStream* pStream, uint16_t needFlag) {
    if (pStream->kind != RTXSTRM_KIND_SOCKET || pStream->extra == nullptr)
        return nullptr;
    if (needFlag != 0 && !(pStream->flags & needFlag))
        return nullptr;
    return (RtxSocketStreamDesc*)pStream->extra;
}

static int socketRead(RtxStream* pStream, uint8_t* pbuf, uint32_t count) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    return rtxSocketRecv(pDesc->socket, pbuf, count);
}

static int socketBlockingRead(RtxStream* pStream, uint8_t* pbuf, uint32_t count) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr || count > INT32_MAX)
        return RTERR_INVPARAM;
    uint32_t got = 0;
    while (got < count) {
        int len = rtxSocketRecv(pDesc->socket, pbuf + got, count - got);
        if (len < 0)
            return len;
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
    return rtxSocketSend(pDesc->socket, data, count);
}

static int socketFlush(RtxStream* pStream) {
    return (sockDesc(pStream, 0) == nullptr) ? RTERR_INVPARAM : 0;
}

static int socketSkip(RtxStream* pStream, uint32_t count) {
    RtxSocketStreamDesc* pDesc = sockDesc(pStream, RTXSTRM_INPUT);
    if (pDesc == nullptr)
        return RTERR_INVPARAM;
    uint8_t scratch[128];
    while (count > 0) {
        uint32_t want = (count < sizeof(scratch)) ? count : (uint32_t)sizeof(scratch);
        int len = rtxSocketRecv(pDesc->socket, scratch, want);
        if (len < 0)
            return len;
        if (len == 0)
            return RTERR_READERR;
        count -= (uint32_t)len;
    }
    return 0;
}

static int socketClose(RtxStream* pStream) {
    if (pStream->kind != RTXSTRM_KIND_SOCKET)
        return RTERR_INVPARAM;
    RtxSocketStreamDesc* pDesc = (RtxSocketStreamDesc*)pStream->extra;
    if (pDesc == nullptr)
        return 0;
    int stat = 0;
    if (pDesc->ownsSocket)
        stat = rtxSocketClose(pDesc->socket);
    RtxContext* pctxt = pDesc->pctxt;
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
    if (socket == RTX_INVALID_SOCKET)
        return LOG_RTERRNEW(pctxt, RTERR_INVSOCKET);

    RtxSocketStreamDesc* pDesc =
        (RtxSocketStreamDesc*)rtxMemHeapAllocZ(pctxt, sizeof(RtxSocketStreamDesc));
    if (pDesc == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
    rtxMemHeapMarkSaved(pctxt, pDesc, TRUE);
    pDesc->pctxt = pctxt;
    pDesc->socket = socket;
    pDesc->ownsSocket = TRUE;

    RtxStream* pStream = pctxt->pStream;
    if (flags & RTXSTRM_INPUT) {
        pctxt->buffer.size = 0;
        pStream->read = socketRead;
        pStream->blockingRead = socketBlockingRead;
        pStream->skip = socketSkip;
    }
    if (flags & RTXSTRM_OUTPUT) {
        pStream->write = socketWrite;
        pStream->flush = socketFlush;
    }
    pStream->flags = flags;
    pStream->kind = RTXSTRM_KIND_SOCKET;
    pStream->extra = pDesc;
    pStream->close = socketClose;
    return 0;
}

int rtxStreamSocketCreateWriter(RtxContext* pctxt, const char* host, int port) {
    if (pctxt->pStream != nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_STRMINUSE);

    /* The socket layer records nothing: its failures start new errors. */
    RtxSocket sock;
    int stat = rtxSocketCreate(&sock);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat);

    rtxDiagPrint(pctxt, "Connecting to %s:%i..", host, port);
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

    rtxStreamInit(pctxt);
    stat = rtxStreamSocketAttach(pctxt, sock, RTXSTRM_OUTPUT);
    if (stat < 0) {
        rtxSocketClose(sock); /* no stream owns it */
        return LOG_RTERR(pctxt, stat);
    }
    return 0;
}

int rtxStreamSocketClose(RtxContext* pctxt) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || pStream->kind != RTXSTRM_KIND_SOCKET)
        return LOG_RTERRNEW(pctxt, RTERR_INVPARAM);
    int stat = socketClose(pStream);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat); /* the socket layer records nothing */
    stat = rtxStreamClose(pctxt);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    return 0;
}

int rtxStreamSocketSetOwnership(RtxContext* pctxt, OSBOOL ownSocket) {
    RtxStream* pStream = pctxt->pStream;
    if (pStream == nullptr || pStream->extra == nullptr || pStream->kind != RTXSTRM_KIND_SOCKET)
        return LOG_RTERRNEW(pctxt, RTERR_NOTINIT);
    ((RtxSocketStreamDesc*)pStream->extra)->ownsSocket = ownSocket;
    return 0;
}
