/* nullserver.cpp - the least a server can do for one request per connection,
 * to measure the loopback limit of the exchange on this machine.
 *
 * It accepts one connection at a time on 127.0.0.1, reads the head up to
 * the empty line and the Content-Length body as the echo server does
 * (64 KiB head, 16 MiB body at most), writes one fixed "HTTP/1.1 200 OK"
 * reply of about 400 bytes in a single send and closes. Nothing else: no
 * parsing beyond Content-Length, no XML. It stops by itself after -n
 * connections or -t seconds, whichever comes first, and prints how many it
 * served.
 *
 *   nullserver -url http://127.0.0.1:<port> [-n connections] [-t seconds]
 *
 * The -url form is the echo server's, so that scripts start both alike. */
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "benchNet.h"

static const size_t MAX_HEAD = 64 * 1024;
static const size_t MAX_BODY = 16 * 1024 * 1024;

/* The reply: a plausible echo of a small document, about 400 bytes. */
static std::string makeReply() {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<SOAP-ENV:Envelope "
                       "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
                       "   <SOAP-ENV:Body>\n"
                       "      <ns1:echoBooleanElementResponse "
                       "xmlns:ns1=\"http://www.w3.org/2002/ws/databinding/examples/6/09/\">\n"
                       "         <ns1:booleanElement>false</ns1:booleanElement>\n"
                       "      </ns1:echoBooleanElementResponse>\n"
                       "   </SOAP-ENV:Body>\n"
                       "</SOAP-ENV:Envelope>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

/* Case-insensitive search for the Content-Length header in a head; -1
 * when absent or malformed. */
static long contentLength(const char* head, size_t len) {
    static const char name[] = "\ncontent-length:";
    const size_t n = sizeof(name) - 1;
    for (size_t i = 0; i + n <= len; i++) {
        if (strncasecmp(head + i, name, n) != 0)
            continue;
        size_t p = i + n;
        while (p < len && (head[p] == ' ' || head[p] == '\t'))
            p++;
        long v = 0;
        size_t digits = 0;
        for (; p < len && head[p] >= '0' && head[p] <= '9' && v <= (long)MAX_BODY; p++, digits++)
            v = v * 10 + (head[p] - '0');
        return (digits == 0 || v > (long)MAX_BODY) ? -1 : v;
    }
    return 0;
}

/* Reads one request: the head up to the empty line, then what remains of
 * the body. Returns false when the peer failed or broke a limit. */
static bool readRequest(int fd, char* buf, size_t cap) {
    size_t have = 0;
    size_t headEnd = 0;
    while (headEnd == 0) {
        if (have == cap || have >= MAX_HEAD)
            return false;
        ssize_t n = recv(fd, buf + have, cap - have, 0);
        if (n <= 0)
            return false;
        size_t from = (have > 3) ? have - 3 : 0;
        have += (size_t)n;
        for (size_t i = from; i + 1 < have && headEnd == 0; i++) {
            if (buf[i] == '\n' && buf[i + 1] == '\n')
                headEnd = i + 2;
            else if (i + 3 < have && memcmp(buf + i, "\r\n\r\n", 4) == 0)
                headEnd = i + 4;
        }
    }
    long body = contentLength(buf, headEnd);
    if (body < 0)
        return false;
    size_t missing = (have - headEnd >= (size_t)body) ? 0 : (size_t)body - (have - headEnd);
    while (missing > 0) {
        ssize_t n = recv(fd, buf, (missing < cap) ? missing : cap, 0);
        if (n <= 0)
            return false;
        missing -= (size_t)n;
    }
    return true;
}

int main(int argc, char** argv) {
    int port = -1;
    long maxConnections = 1000000;
    long maxSeconds = 120;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-url") == 0 && i + 1 < argc)
            port = benchnet::portOfUrl(argv[++i]);
        else if (strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            maxConnections = benchnet::numberArg("-n", argv[++i], 1, 100000000);
        else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            maxSeconds = benchnet::numberArg("-t", argv[++i], 1, 3600);
        else {
            fprintf(stderr, "usage: nullserver -url http://127.0.0.1:<port> [-n connections] "
                            "[-t seconds]\n");
            return 2;
        }
    }
    if (port < 0) {
        fprintf(stderr, "nullserver: -url is required\n");
        return 2;
    }

    int listener = benchnet::listenLoopback(&port, 16);
    if (listener < 0) {
        perror("nullserver: listen");
        return 1;
    }
    /* Accept waits at most a second at a time, so that the time bound holds
     * without clients; accepted sockets inherit the limit for their reads. */
    struct timeval tick = {1, 0};
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof(tick));

    const std::string reply = makeReply();
    static char buf[MAX_HEAD];
    const int64_t deadline = benchnet::nowNs() + (int64_t)maxSeconds * 1000000000;
    long served = 0;
    long failed = 0;
    while (served + failed < maxConnections && benchnet::nowNs() < deadline) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            perror("nullserver: accept");
            break;
        }
        if (readRequest(fd, buf, sizeof(buf)) &&
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == (ssize_t)reply.size())
            served++;
        else
            failed++;
        close(fd);
    }
    close(listener);
    printf("nullserver: served %ld, failed %ld\n", served, failed);
    return 0;
}
