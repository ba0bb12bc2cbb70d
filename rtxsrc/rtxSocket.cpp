/* rtxSocket.cpp - IPv4 TCP sockets over the POSIX socket interface.
 *
 * No error is recorded here: every function returns a status for its
 * caller to record. Only failed sends and receives print the system's
 * error text (perror). */
#include "rtxSocket.h"

#include "rtxClock.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

/* Unread input drained after the sending direction is shut down: at most
 * this many bytes, for at most this long in all, waiting at most
 * DRAIN_IDLE_MILLIS for more after each piece. */
static const uint32_t DRAIN_MAX_BYTES = 256 * 1024;
static const int DRAIN_MAX_MILLIS = 500;
static const int DRAIN_IDLE_MILLIS = 50;

int rtxSocketsInit(void) {
    /* The POSIX socket interface needs no loading or start-up. */
    return 0;
}

static int setIntOption(RtxSocket socket, int level, int option, int value) {
    return setsockopt(socket, level, option, &value, sizeof(value));
}

/* A socket accepted from a listening socket starts with the listener's
 * time limits and no-delay setting on Linux. rtxSocketListen sets them on
 * the listener and marks it; the next accept from the marked listener
 * takes the mark and, once the first socket accepted so has shown that the
 * settings were carried over, does not set them again: three system calls
 * fewer between a connection's arrival and its reply for a server that
 * listens before each accept. The receive time limit on the listener also
 * limits the wait in accept: an accept from the marked listener that runs
 * out of it waits again. */
static std::atomic<RtxSocket> g_preparedListener{RTX_INVALID_SOCKET};
static std::atomic<bool> g_listenerOptionsCarried{false};

/* A descriptor number that is handed out anew is no longer the prepared
 * listener, whatever closed the old one. */
static void forgetPreparedListener(RtxSocket socket) {
    RtxSocket expected = socket;
    g_preparedListener.compare_exchange_strong(expected, RTX_INVALID_SOCKET);
}

static struct timeval ioTimeLimit() {
    struct timeval limit;
    limit.tv_sec = RTXSOCKET_IO_TIMEOUT_SEC;
    limit.tv_usec = 0;
    return limit;
}

static bool hasTimeLimit(RtxSocket sock, int option) {
    struct timeval limit;
    socklen_t len = sizeof(limit);
    return getsockopt(sock, SOL_SOCKET, option, &limit, &len) == 0 &&
           limit.tv_sec == RTXSOCKET_IO_TIMEOUT_SEC && limit.tv_usec == 0;
}

/* True when the socket has the time limits and no-delay setting of an
 * accepted socket. */
static bool hasCarriedOptions(RtxSocket sock) {
    int noDelay = 0;
    socklen_t intLen = sizeof(noDelay);
    return hasTimeLimit(sock, SO_RCVTIMEO) && hasTimeLimit(sock, SO_SNDTIMEO) &&
           getsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, &intLen) == 0 && noDelay != 0;
}

/* The time limits and no-delay setting of an accepted socket. 0 or -1. */
static int setSocketOptions(RtxSocket sock) {
    struct timeval limit = ioTimeLimit();
    if (setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit)) == -1 ||
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit)) == -1)
        return -1;
    setIntOption(sock, IPPROTO_TCP, TCP_NODELAY, 1);
    return 0;
}

int rtxSocketCreate(RtxSocket* pSocket) {
    if (pSocket == nullptr)
        return RTERR_INVPARAM;
    RtxSocket sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock == -1)
        return RTERR_INVSOCKET;
    forgetPreparedListener(sock);
    struct linger lingerOff;
    lingerOff.l_onoff = 0;
    lingerOff.l_linger = 0;
    if (setIntOption(sock, SOL_SOCKET, SO_REUSEADDR, 1) == -1 ||
        setsockopt(sock, SOL_SOCKET, SO_LINGER, &lingerOff, sizeof(lingerOff)) == -1) {
        ::close(sock);
        return RTERR_INVSOCKET;
    }
    *pSocket = sock;
    return 0;
}

/* Reads and drops input the peer has sent and we have not read. Without
 * such input the socket closes at once; with it, reading goes on while
 * more arrives, until the peer closes, the byte or time bound is reached,
 * or an error occurs. The clock is read only from the second look on:
 * the usual close, with nothing or only the peer's end to read, takes one
 * look. */
static void drainInput(RtxSocket socket) {
    int64_t deadline = -1;
    uint8_t scratch[4096];
    uint32_t drained = 0;
    int wait = 0; /* first look only at what is there already */
    for (bool first = true; drained < DRAIN_MAX_BYTES; first = false) {
        if (!first) {
            int64_t now = rtxMonotonicMs();
            if (deadline < 0)
                deadline = now + DRAIN_MAX_MILLIS;
            int64_t left = deadline - now;
            if (left <= 0)
                break;
            if (left < wait)
                wait = (int)left;
        }
        struct pollfd pfd;
        pfd.fd = socket;
        pfd.events = POLLIN;
        pfd.revents = 0;
        int ready = poll(&pfd, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        ssize_t len = recv(socket, scratch, sizeof(scratch), MSG_DONTWAIT);
        if (len < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (len <= 0)
            break;
        drained += (uint32_t)len;
        wait = DRAIN_IDLE_MILLIS;
    }
}

int rtxSocketClose(RtxSocket socket) {
    if (socket == RTX_INVALID_SOCKET)
        return RTERR_INVSOCKET;
    forgetPreparedListener(socket);
    /* Send our FIN first, then take in what the peer still sends: closing
     * with unread input would answer with a reset that can destroy the
     * reply before the peer has read it. */
    if (shutdown(socket, SHUT_WR) == 0)
        drainInput(socket);
    if (::close(socket) == -1 && errno != EINTR)
        return RTERR_INVSOCKET;
    return 0;
}

static struct sockaddr_in makeAddr(uint32_t netAddr, int port) {
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    sa.sin_addr.s_addr = netAddr;
    return sa;
}

int rtxSocketBind(RtxSocket socket, uint32_t addr, int port) {
    if (socket == RTX_INVALID_SOCKET)
        return RTERR_INVSOCKET;
    struct sockaddr_in sa = makeAddr((addr == 0) ? htonl(INADDR_ANY) : htonl(addr), port);
    if (bind(socket, (struct sockaddr*)&sa, sizeof(sa)) == -1)
        return RTERR_INVSOCKET;
    return 0;
}

int rtxSocketListen(RtxSocket socket, int maxConnection) {
    if (socket == RTX_INVALID_SOCKET)
        return RTERR_INVSOCKET;
    if (setSocketOptions(socket) == 0)
        g_preparedListener.store(socket);
    if (listen(socket, maxConnection) == -1)
        return RTERR_INVSOCKET;
    return 0;
}

/* Time limits and no send delay for a socket accepted from listener. */
static int prepareAccepted(RtxSocket sock, RtxSocket listener) {
    RtxSocket marked = listener;
    if (g_preparedListener.compare_exchange_strong(marked, RTX_INVALID_SOCKET)) {
        if (g_listenerOptionsCarried.load())
            return 0;
        if (hasCarriedOptions(sock)) {
            g_listenerOptionsCarried.store(true);
            return 0;
        }
    }
    return (setSocketOptions(sock) == 0) ? 0 : RTERR_INVSOCKET;
}

/* True when an accept on the socket that failed with EAGAIN ran out of the
 * receive time limit of a marked listener (a blocking one): it waits
 * again. */
static bool waitsAgain(RtxSocket socket) {
    if (g_preparedListener.load() != socket)
        return false;
    int flags = fcntl(socket, F_GETFL);
    return flags != -1 && (flags & O_NONBLOCK) == 0;
}

int rtxSocketAccept(RtxSocket socket, RtxSocket* pNewSocket, uint32_t* destAddr, int* destPort) {
    if (socket == RTX_INVALID_SOCKET)
        return RTERR_INVSOCKET;
    if (pNewSocket == nullptr)
        return RTERR_INVPARAM;
    struct sockaddr_in peer;
    socklen_t peerLen = sizeof(peer);
    memset(&peer, 0, sizeof(peer));
    RtxSocket sock;
    for (;;) {
        sock = accept4(socket, (struct sockaddr*)&peer, &peerLen, SOCK_CLOEXEC);
        if (sock != -1 ||
            (errno != EINTR && !((errno == EAGAIN || errno == EWOULDBLOCK) && waitsAgain(socket))))
            break;
    }
    *pNewSocket = sock;
    if (sock == RTX_INVALID_SOCKET)
        return RTERR_INVSOCKET;
    forgetPreparedListener(sock);
    if (prepareAccepted(sock, socket) < 0) {
        ::close(sock);
        *pNewSocket = RTX_INVALID_SOCKET;
        return RTERR_INVSOCKET;
    }
    if (destAddr != nullptr)
        *destAddr = ntohl(peer.sin_addr.s_addr);
    if (destPort != nullptr)
        *destPort = ntohs(peer.sin_port);
    return 0;
}

int rtxSocketConnect(RtxSocket socket, const char* host, int port) {
    if (socket == RTX_INVALID_SOCKET)
        return RTERR_INVSOCKET;
    uint8_t addr[4];
    int stat = rtxSocketGetHost(host, addr);
    if (stat < 0)
        return stat;
    uint32_t netAddr;
    memcpy(&netAddr, addr, sizeof(netAddr));
    struct sockaddr_in sa = makeAddr(netAddr, port);
    if (connect(socket, (struct sockaddr*)&sa, sizeof(sa)) == -1)
        return RTERR_INVSOCKET;
    setIntOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
    return 0;
}

int rtxSocketSend(RtxSocket socket, const uint8_t* pdata, uint32_t nbytes) {
    uint32_t sent = 0;
    while (sent < nbytes) {
        ssize_t len = send(socket, pdata + sent, nbytes - sent, MSG_NOSIGNAL);
        if (len < 0 && errno == EINTR)
            continue;
        if (len <= 0) {
            perror("send");
            return RTERR_INVSOCKET;
        }
        sent += (uint32_t)len;
    }
    return 0;
}

int rtxSocketRecv(RtxSocket socket, uint8_t* pbuf, uint32_t size) {
    size_t want = (size > (uint32_t)INT_MAX) ? (size_t)INT_MAX : size;
    ssize_t len;
    do {
        len = recv(socket, pbuf, want, 0);
    } while (len < 0 && errno == EINTR);
    if (len < 0) {
        perror("recv");
        return RTERR_INVSOCKET;
    }
    return (int)len;
}

/* How long a call may wait for the socket now: the time left before the
 * deadline, at most the per-call limit; 0 once the deadline has passed. */
static int waitMillis(int64_t deadlineMs) {
    int64_t left = deadlineMs - rtxMonotonicMs();
    if (left <= 0)
        return 0;
    const int64_t perCall = (int64_t)RTXSOCKET_IO_TIMEOUT_SEC * 1000;
    return (int)((left < perCall) ? left : perCall);
}

/* Waits until the socket is ready for events (or has an error or end the
 * next call will see). False when the wait ran out (errno ETIMEDOUT) or
 * failed. */
static bool waitReady(RtxSocket socket, short events, int64_t deadlineMs) {
    for (;;) {
        int millis = waitMillis(deadlineMs);
        if (millis == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        struct pollfd pfd;
        pfd.fd = socket;
        pfd.events = events;
        pfd.revents = 0;
        int ready = poll(&pfd, 1, millis);
        if (ready > 0)
            return true;
        if (ready == 0 && millis < RTXSOCKET_IO_TIMEOUT_SEC * 1000)
            continue; /* the deadline's wait: over once the clock says so, so
                       * that every later call sees it passed as well */
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}

int rtxSocketSendBy(RtxSocket socket, const uint8_t* pdata, uint32_t nbytes, int64_t deadlineMs) {
    if (deadlineMs == 0)
        return rtxSocketSend(socket, pdata, nbytes);
    /* Never blocks in send: every wait for room is one bounded poll. */
    uint32_t sent = 0;
    bool inTime = (waitMillis(deadlineMs) > 0);
    if (!inTime)
        errno = ETIMEDOUT;
    while (inTime && sent < nbytes) {
        ssize_t len = send(socket, pdata + sent, nbytes - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (len > 0) {
            sent += (uint32_t)len;
        } else if (len < 0 && errno == EINTR) {
            continue;
        } else if (len < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            inTime = waitReady(socket, POLLOUT, deadlineMs);
        } else {
            break;
        }
    }
    if (sent == nbytes)
        return 0;
    perror("send");
    return RTERR_INVSOCKET;
}

int rtxSocketRecvBy(RtxSocket socket, uint8_t* pbuf, uint32_t size, int64_t deadlineMs) {
    if (deadlineMs == 0)
        return rtxSocketRecv(socket, pbuf, size);
    size_t want = (size > (uint32_t)INT_MAX) ? (size_t)INT_MAX : size;
    /* What has arrived is taken without a wait; a wait is one bounded
     * poll, never a blocking receive. */
    bool inTime = (waitMillis(deadlineMs) > 0);
    if (!inTime)
        errno = ETIMEDOUT;
    while (inTime) {
        ssize_t len = recv(socket, pbuf, want, MSG_DONTWAIT);
        if (len >= 0)
            return (int)len;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            inTime = waitReady(socket, POLLIN, deadlineMs);
        else if (errno != EINTR)
            break;
    }
    perror("recv");
    return RTERR_INVSOCKET;
}

/* Reads one number as "%d" does: blanks, an optional sign, digits. Values
 * beyond 999 are held at 1000 so that nothing overflows. */
static bool scanDecimal(const char*& p, int& value) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');
    if (*p < '0' || *p > '9')
        return false;
    int v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (v < 1000)
            v = v * 10 + (*p - '0');
    }
    value = negative ? -v : v;
    return true;
}

int rtxSocketStrToAddr(const char* pIPAddrStr, uint32_t* pIPAddr) {
    if (pIPAddrStr == nullptr || pIPAddr == nullptr)
        return RTERR_INVPARAM;
    const char* p = pIPAddrStr;
    uint32_t addr = 0;
    for (int i = 0; i < 4; i++) {
        if (i > 0 && *p++ != '.')
            return RTERR_INVPARAM;
        int part;
        if (!scanDecimal(p, part) || part < 0 || part > 255)
            return RTERR_INVPARAM;
        addr = (addr << 8) | (uint32_t)part;
    }
    *pIPAddr = addr;
    return 0;
}

int rtxSocketAddrToStr(uint32_t ipAddr, char* pbuf, uint32_t bufsize) {
    if (pbuf == nullptr || bufsize < 8)
        return RTERR_BUFOVFLW;
    char parts[4][4];
    size_t total = 0;
    for (int i = 0; i < 4; i++) {
        snprintf(parts[i], sizeof(parts[i]), "%d", (int)((ipAddr >> (24 - 8 * i)) & 0xFF));
        total += strlen(parts[i]);
    }
    if (bufsize < total + 4)
        return RTERR_BUFOVFLW;
    snprintf(pbuf, bufsize, "%s.%s.%s.%s", parts[0], parts[1], parts[2], parts[3]);
    return 0;
}

int rtxSocketGetHost(const char* host, uint8_t* pAddr) {
    if (host == nullptr || pAddr == nullptr)
        return RTERR_HOSTNOTFOU;
    in_addr_t addr = inet_addr(host);
    if (addr != INADDR_NONE) {
        memcpy(pAddr, &addr, 4);
        return 0;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr)
        return RTERR_HOSTNOTFOU;
    const struct sockaddr_in* sa = (const struct sockaddr_in*)result->ai_addr;
    memcpy(pAddr, &sa->sin_addr.s_addr, 4);
    freeaddrinfo(result);
    return 0;
}

int rtxSocketParseURL(char* url, char** protocol, char** address, int* port) {
    if (url == nullptr || protocol == nullptr || address == nullptr || port == nullptr)
        return RTERR_INVPARAM;
    char* sep = strstr(url, "://");
    if (sep != nullptr) {
        *sep = '\0';
        *protocol = url;
        *address = sep + 3;
    } else {
        *protocol = nullptr;
        *address = url;
    }
    char* colon = strchr(*address, ':');
    if (colon != nullptr) {
        *colon = '\0';
        long value = strtol(colon + 1, nullptr, 10);
        *port = (value > INT_MAX) ? INT_MAX : (value < INT_MIN) ? INT_MIN : (int)value;
    } else {
        *port = (*protocol != nullptr && strcmp(*protocol, "http") == 0) ? 80 : 0;
    }
    return 0;
}
