/* rtxStreamSocket.h - the socket stream: reading and writing the context's
 * stream become receiving and sending on one connected TCP socket, and
 * closing the stream closes the socket (unless ownership was given up).
 * Every write is one send of all its bytes. Reads receive straight into the
 * caller's memory, except that rtxStreamPeek receives once into a buffer of
 * the stream (RTXSOCKET_RECV_BUFSIZE bytes, allocated on first use) so that
 * the HTTP reader can cut lines out of it; every read, blocking read and
 * skip hands out what that buffer holds before it receives anything more.
 * Module "rtxStreamSocket". */
#ifndef RTXSTREAMSOCKET_H
#define RTXSTREAMSOCKET_H

#include "rtxSocket.h"
#include "rtxStream.h"

/* Private record of a socket stream (RtxStream.extra). */
typedef struct RtxSocketStreamDesc {
    RtxContext* pctxt;
    RtxSocket socket;
    OSBOOL ownsSocket;  /* 1: closing the stream closes the socket */
    int64_t deadlineMs; /* rtxMonotonicMs time that ends the exchange; 0 = none */
    uint8_t* recvBuf;   /* bytes received ahead of the reader (context heap, saved); or null */
    uint32_t recvPos;   /* next unread byte in recvBuf */
    uint32_t recvEnd;   /* just past the last received byte in recvBuf */
} RtxSocketStreamDesc;

/* Size of the receive buffer that rtxStreamPeek fills: a typical request,
 * head and body, arrives in one receive. */
#define RTXSOCKET_RECV_BUFSIZE 4096u

/* Time limit of one whole exchange on an accepted connection (request and
 * reply). The per-call socket limits stop a silent client; this one stops a
 * client that trickles a byte just often enough to pass them. It is a
 * deadline: every receive and send of the stream waits at most the time
 * left (rtxSocketRecvBy, rtxSocketSendBy). */
#define RTXSOCKET_EXCHANGE_LIMIT_SEC 120

/* Turns the context's stream into a socket stream over socket with the
 * given RTXSTRM_ flags. Returns 0, -32 for socket -1, or -10. */
int rtxStreamSocketAttach(RtxContext* pctxt, RtxSocket socket, uint16_t flags);

/* Creates a socket, connects it to host:port (three tries) and attaches it
 * for writing. Returns 0, -46 when a stream is attached, or the socket
 * status. */
int rtxStreamSocketCreateWriter(RtxContext* pctxt, const char* host, int port);

/* Sets the time limit of the attached socket stream: no read, skip or write
 * waits past seconds from now, and after that time each fails with -32 at
 * once (0 removes the limit). Returns 0, or -20 when no socket stream is
 * attached. */
int rtxStreamSocketSetTimeLimit(RtxContext* pctxt, uint32_t seconds);

/* Closes the socket stream's socket, then the context's stream. */
int rtxStreamSocketClose(RtxContext* pctxt);

/* Sets whether closing the stream closes the socket. Returns 0 or -22. */
int rtxStreamSocketSetOwnership(RtxContext* pctxt, OSBOOL ownSocket);

#endif
