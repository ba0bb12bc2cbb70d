/* rtxStreamSocket.h - the socket stream: reading and writing the context's
 * stream become receiving and sending on one connected TCP socket, and
 * closing the stream closes the socket (unless ownership was given up).
 * The stream keeps no buffer: every write is one send of all its bytes.
 * Module "rtxStreamSocket". */
#ifndef RTXSTREAMSOCKET_H
#define RTXSTREAMSOCKET_H

#include "rtxSocket.h"
#include "rtxStream.h"

/* Private record of a socket stream (RtxStream.extra). */
typedef struct RtxSocketStreamDesc {
    RtxContext* pctxt;
    RtxSocket socket;
    OSBOOL ownsSocket; /* 1: closing the stream closes the socket */
} RtxSocketStreamDesc;

/* Turns the context's stream into a socket stream over socket with the
 * given RTXSTRM_ flags. Returns 0, -32 for socket -1, or -10. */
int rtxStreamSocketAttach(RtxContext* pctxt, RtxSocket socket, uint16_t flags);

/* Creates a socket, connects it to host:port (three tries) and attaches it
 * for writing. Returns 0, -46 when a stream is attached, or the socket
 * status. */
int rtxStreamSocketCreateWriter(RtxContext* pctxt, const char* host, int port);

/* Closes the socket stream's socket, then the context's stream. */
int rtxStreamSocketClose(RtxContext* pctxt);

/* Sets whether closing the stream closes the socket. Returns 0 or -22. */
int rtxStreamSocketSetOwnership(RtxContext* pctxt, OSBOOL ownSocket);

#endif
