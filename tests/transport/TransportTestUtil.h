/* TransportTestUtil.h - shared pieces of the transport tests: a context that
 * frees itself, a socket pair whose far end is fed or drained by a thread,
 * the error listing as text, and a peak-allocation counter over the heap's
 * allocation hooks. */
#ifndef TRANSPORTTESTUTIL_H
#define TRANSPORTTESTUTIL_H

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "rtxContext.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxSocket.h"

/* A context initialised for one test and freed at its end. */
struct TestContext {
    RtxContext ctxt;
    TestContext() {
        rtxInitContext(&ctxt);
    }
    ~TestContext() {
        rtxFreeContext(&ctxt);
    }
    RtxContext* operator&() {
        return &ctxt;
    }
};

/* The context's error listing (every recorded error) as one text. */
inline std::string errorListing(RtxContext* pctxt) {
    char buf[8192];
    size_t size = sizeof(buf);
    buf[0] = '\0';
    rtxErrGetText(pctxt, buf, &size);
    return buf;
}

/* Status of the newest recorded error, 0 when none. */
inline int lastErrorStatus(RtxContext* pctxt) {
    return rtxErrGetLastError(pctxt);
}

/* Opens a socket listening on a free loopback port and gives the port. */
inline void listenOnLoopback(RtxSocket* pListener, int* pPort) {
    ASSERT_EQ(0, rtxSocketCreate(pListener));
    ASSERT_EQ(0, rtxSocketBind(*pListener, 0x7F000001u, 0));
    ASSERT_EQ(0, rtxSocketListen(*pListener, 1));
    struct sockaddr_in sa;
    socklen_t len = sizeof(sa);
    getsockname(*pListener, (struct sockaddr*)&sa, &len);
    *pPort = ntohs(sa.sin_port);
}

/* A connected pair of stream sockets: `near` is given to the code under
 * test, `far` is served by a thread that either feeds it bytes and then
 * shuts its sending side, or reads everything until the near side closes. */
class SocketPair {
  public:
    int near = -1;
    int far = -1;

    SocketPair() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            near = fds[0];
            far = fds[1];
        }
    }
    ~SocketPair() {
        finish();
        if (far >= 0)
            close(far);
    }

    /* Sends data from the far end, then ends its sending side. Sending
     * stops early when the near side goes away. */
    void feed(std::string data) {
        thread_ = std::thread([this, data = std::move(data)] {
            size_t sent = 0;
            while (sent < data.size()) {
                ssize_t len = send(far, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
                if (len <= 0)
                    break;
                sent += (size_t)len;
            }
            shutdown(far, SHUT_WR);
        });
    }

    /* Sends data from the far end in pieces of at most `piece` bytes, one
     * send each, then ends its sending side. */
    void feedInPieces(std::string data, size_t piece) {
        thread_ = std::thread([this, piece, data = std::move(data)] {
            for (size_t at = 0; at < data.size(); at += piece) {
                size_t n = std::min(piece, data.size() - at);
                if (send(far, data.data() + at, n, MSG_NOSIGNAL) != (ssize_t)n)
                    break;
            }
            shutdown(far, SHUT_WR);
        });
    }

    /* Reads from the far end until the near side closes. */
    void drain() {
        thread_ = std::thread([this] {
            char buf[4096];
            ssize_t len;
            while ((len = recv(far, buf, sizeof(buf), 0)) > 0)
                received_.append(buf, (size_t)len);
            shutdown(far, SHUT_WR);
        });
    }

    /* Waits for the far thread; returns what it read. */
    const std::string& finish() {
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

  private:
    std::thread thread_;
    std::string received_;
};

/* Counts the bytes the heap holds from the system and its peak, through
 * the allocation hooks. Install one per test; the hooks are restored at
 * its end. */
class AllocationMeter {
  public:
    AllocationMeter() {
        current_ = 0;
        peak_ = 0;
        rtxMemSetAllocFuncs(countedMalloc, countedRealloc, countedFree);
    }
    ~AllocationMeter() {
        rtxMemSetAllocFuncs(malloc, realloc, free);
    }
    /* Highest number of bytes held above the level at installation. */
    long long peak() const {
        return peak_;
    }
    void resetPeak() {
        peak_ = current_.load();
    }

  private:
    static inline std::atomic<long long> current_{0};
    static inline std::atomic<long long> peak_{0};

    static void note(long long delta) {
        long long now = current_ += delta;
        long long old = peak_;
        while (now > old && !peak_.compare_exchange_weak(old, now)) {
        }
    }
    static void* countedMalloc(size_t size) {
        void* p = malloc(size);
        if (p != nullptr)
            note((long long)malloc_usable_size(p));
        return p;
    }
    static void* countedRealloc(void* ptr, size_t size) {
        size_t before = (ptr != nullptr) ? malloc_usable_size(ptr) : 0;
        void* p = realloc(ptr, size);
        if (p != nullptr)
            note((long long)malloc_usable_size(p) - (long long)before);
        return p;
    }
    static void countedFree(void* ptr) {
        if (ptr != nullptr)
            note(-(long long)malloc_usable_size(ptr));
        free(ptr);
    }
};

#endif
