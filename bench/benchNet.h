/* benchNet.h - small POSIX helpers shared by the load client and the null
 * server: command-line numbers, the loopback address of a -url argument,
 * a monotonic clock, and one listening loopback socket.
 *
 * Both programs talk to 127.0.0.1 only (a literal, never a name lookup). */
#ifndef BENCHNET_H
#define BENCHNET_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace benchnet {

inline int64_t nowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

/* Reads a whole decimal argument within [lo, hi]; ends the program with a
 * message otherwise. */
inline long numberArg(const char* opt, const char* text, long lo, long hi) {
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) {
        fprintf(stderr, "%s: expected a number from %ld to %ld, got \"%s\"\n", opt, lo, hi, text);
        exit(2);
    }
    return v;
}

/* The port of a URL "http://127.0.0.1:<port>[/...]"; any other host is
 * refused, so that no traffic leaves the loopback address. */
inline int portOfUrl(const char* url) {
    static const char prefix[] = "http://127.0.0.1:";
    if (strncmp(url, prefix, sizeof(prefix) - 1) != 0) {
        fprintf(stderr, "-url: only http://127.0.0.1:<port> is served, got \"%s\"\n", url);
        exit(2);
    }
    std::string port(url + sizeof(prefix) - 1);
    port = port.substr(0, port.find('/'));
    return (int)numberArg("-url", port.c_str(), 1, 65535);
}

inline struct sockaddr_in loopback(int port) {
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

/* A socket listening on 127.0.0.1:port (0: a free port, stored back). */
inline int listenLoopback(int* pPort, int backlog) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    struct sockaddr_in sa = loopback(*pPort);
    if (bind(fd, (struct sockaddr*)&sa, sizeof(sa)) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof(sa);
    getsockname(fd, (struct sockaddr*)&sa, &len);
    *pPort = ntohs(sa.sin_port);
    return fd;
}

} // namespace benchnet

#endif
