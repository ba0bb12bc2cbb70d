/* rtxSocket.h - thin layer over the operating system's IPv4 TCP sockets.
 *
 * Functions take and return plain socket handles and numbers, never a
 * context; they record nothing and return a status (0 or negative) that the
 * socket stream and the HTTP layer record. Addresses are uint32 in host byte
 * order (first dotted number in the top byte), ports int in host order.
 *
 * On Linux the layer works over POSIX sockets: rtxSocketsInit loads nothing.
 * Sends loop until every byte is out (retrying EINTR) and never raise
 * SIGPIPE; accepted sockets get 30-second receive and send time limits, so
 * a silent peer shows as an ordinary read or write failure (the calls with
 * a deadline, rtxSocketRecvBy and rtxSocketSendBy, keep the same limit per
 * wait on any socket); accepted and connected sockets send without delay
 * (TCP_NODELAY). Descriptor 0 is a valid socket; -1 stands for none. */
#ifndef RTXSOCKET_H
#define RTXSOCKET_H

#include "rtxCommonDefs.h"

typedef int RtxSocket;
#define RTX_INVALID_SOCKET (-1)

/* Time limit for receiving and sending on an accepted socket. */
#define RTXSOCKET_IO_TIMEOUT_SEC 30

/* Prepares the socket layer; call once before any other function. Returns 0. */
int rtxSocketsInit(void);

/* Creates an IPv4 stream socket with address reuse on and lingering off.
 * Returns 0 and the handle through pSocket, or -32. */
int rtxSocketCreate(RtxSocket* pSocket /* OUT: the new socket */);

/* Shuts the sending direction down, drains unread input briefly (bounded in
 * bytes and time) so the peer is not sent a reset, and closes the handle.
 * Returns 0 or -32. */
int rtxSocketClose(RtxSocket socket);

/* Binds to addr (0 = every local address) and port. Returns 0 or -32. */
int rtxSocketBind(RtxSocket socket, uint32_t addr, int port);

/* Listens with a backlog of maxConnection. The listener gets the time
 * limits and no-delay setting of an accepted socket, which the accepted
 * sockets take over from it. Returns 0 or -32. */
int rtxSocketListen(RtxSocket socket, int maxConnection);

/* Waits for a connection (on a blocking listener as long as it takes, also
 * past the listener's receive time limit). Returns 0, -32, or -20 without
 * pNewSocket. */
int rtxSocketAccept(RtxSocket socket, RtxSocket* pNewSocket, /* OUT: the connected socket */
                    uint32_t* destAddr,                      /* OUT: peer address, may be null */
                    int* destPort);                          /* OUT: peer port, may be null */

/* Connects to host (dotted address or name) and port. Returns 0, -32 or -37. */
int rtxSocketConnect(RtxSocket socket, const char* host, int port);

/* Sends all nbytes bytes. Returns 0 or -32. */
int rtxSocketSend(RtxSocket socket, const uint8_t* pdata, uint32_t nbytes);

/* Receives up to size bytes. Returns the count (0: the peer has closed) or
 * -32 (also when the receive time limit expired). */
int rtxSocketRecv(RtxSocket socket, uint8_t* pbuf, uint32_t size);

/* rtxSocketSend and rtxSocketRecv with a deadline: deadlineMs is a time of
 * rtxMonotonicMs (rtxClock.h), 0 for none (then they are the plain calls).
 * A call waits for the socket at most the time left before the deadline,
 * and at most RTXSOCKET_IO_TIMEOUT_SEC at a time, whatever time limits the
 * socket has; once the deadline has passed it fails at once. A send goes
 * on while the peer takes bytes, up to the deadline. Returns as the plain
 * calls do; a wait that runs out is -32 (perror text: timed out). */
int rtxSocketSendBy(RtxSocket socket, const uint8_t* pdata, uint32_t nbytes, int64_t deadlineMs);
int rtxSocketRecvBy(RtxSocket socket, uint8_t* pbuf, uint32_t size, int64_t deadlineMs);

/* Dotted text to address. Returns 0 or -20. */
int rtxSocketStrToAddr(const char* pIPAddrStr, uint32_t* pIPAddr /* OUT */);

/* Address to dotted text. Returns 0 or -1 when the buffer is too small. */
int rtxSocketAddrToStr(uint32_t ipAddr, char* pbuf, uint32_t bufsize);

/* Looks a host up; stores its IPv4 address (network byte order, 4 bytes).
 * Returns 0 or -37. */
int rtxSocketGetHost(const char* host, uint8_t* pAddr /* OUT: 4 bytes */);

/* Splits a URL in place into protocol, address and port. Returns 0 or -20. */
int rtxSocketParseURL(char* url, char** protocol, char** address, int* port);

#endif
