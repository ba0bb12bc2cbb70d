/* loadclient.cpp - closed-loop load on a server at 127.0.0.1, one request
 * per connection, replaying the request corpus.
 *
 * Every file under the corpus folder (soap11/<Test>/<message>.xml) becomes
 * one POST request with its SOAPAction (taken from the file's comment, or
 * made from the folder's name). The client sends them in turn, one
 * connection at a time: connect, one send of the whole request, read the
 * reply until the server closes. A reply is an answer that starts with an
 * HTTP status line; a refusal is a connection that the server closed
 * without a byte. The first -w requests warm up and are not counted (the
 * client also waits there, at most 5 seconds, for the server to listen).
 * It stops after -n counted requests or -t seconds, whichever comes first,
 * and prints one line:
 *
 *   requests=N replies=N refusals=N errors=N seconds=S rps=R p50_us=L p99_us=L max_us=L
 *
 *   loadclient -port P -corpus DIR [-n requests] [-t seconds] [-w warmup] [-o replydir]
 *
 * With -o every reply (head and body, as received) is written to
 * replydir/<message file name>.reply, the last round's reply winning. */
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchNet.h"

static const size_t MAX_REPLY = 16 * 1024 * 1024;
static const size_t MAX_FILES = 100000;

struct Request {
    std::string name;  /* the message file's name */
    std::string bytes; /* head and body */
};

static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/* The SOAPAction of a message: the quoted text after "SOAPAction:" in its
 * comment, else the examples namespace with "#echo" and the test's name. */
static std::string soapActionOf(const std::string& doc, const std::string& test) {
    size_t at = doc.find("SOAPAction:");
    if (at != std::string::npos) {
        size_t open = doc.find('"', at);
        size_t close = (open == std::string::npos) ? open : doc.find('"', open + 1);
        if (close != std::string::npos && close - at < 200)
            return doc.substr(open, close - open + 1);
    }
    return "\"http://www.w3.org/2002/ws/databinding/examples/6/09/#echo" + test + "\"";
}

static std::vector<std::string> listDir(const std::string& dir, bool wantDirs) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return names;
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || names.size() >= MAX_FILES)
            continue;
        struct stat st;
        if (stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode) == wantDirs)
            names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

/* Loads every message of the corpus folder, in name order. */
static std::vector<Request> loadCorpus(const std::string& dir, int port) {
    std::vector<Request> requests;
    for (const std::string& test : listDir(dir, true)) {
        for (const std::string& file : listDir(dir + "/" + test, false)) {
            std::string doc = readFile(dir + "/" + test + "/" + file);
            Request r;
            r.name = file;
            r.bytes = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: " +
                      soapActionOf(doc, test) +
                      "\r\nContent-Length: " + std::to_string(doc.size()) + "\r\n\r\n" + doc;
            requests.push_back(std::move(r));
        }
    }
    return requests;
}

enum Outcome { REPLY, REFUSAL, FAILURE, NOT_LISTENING };

/* One exchange on a new connection; the reply's bytes go to *pReply. */
static Outcome exchange(int port, const std::string& request, std::string* pReply) {
    pReply->clear();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FAILURE;
    /* A silent server fails the request; the send limit also bounds the
     * connect (a full backlog drops the handshake). */
    struct timeval limit = {10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    struct sockaddr_in sa = benchnet::loopback(port);
    if (connect(fd, (struct sockaddr*)&sa, sizeof(sa)) != 0) {
        Outcome o = (errno == ECONNREFUSED) ? NOT_LISTENING : FAILURE;
        close(fd);
        return o;
    }
    size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += (size_t)n;
    }
    char buf[16384];
    bool failed = (sent < request.size());
    while (!failed) {
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n == 0)
            break;
        if (n < 0 || pReply->size() + (size_t)n > MAX_REPLY)
            failed = true;
        else
            pReply->append(buf, (size_t)n);
    }
    close(fd);
    if (failed)
        return FAILURE;
    if (pReply->empty())
        return REFUSAL;
    return (pReply->compare(0, 5, "HTTP/") == 0) ? REPLY : FAILURE;
}

static void writeReply(const std::string& dir, const Request& r, const std::string& reply) {
    std::ofstream out(dir + "/" + r.name + ".reply", std::ios::binary | std::ios::trunc);
    out.write(reply.data(), (std::streamsize)reply.size());
}

static double percentile(std::vector<int64_t>& sorted, double p) {
    if (sorted.empty())
        return 0;
    size_t i = (size_t)(p * (double)(sorted.size() - 1) + 0.5);
    return (double)sorted[i] / 1000.0;
}

int main(int argc, char** argv) {
    int port = -1;
    std::string corpus;
    std::string replyDir;
    long maxRequests = 1000000;
    long maxSeconds = 10;
    long warmup = 50;
    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i];
        if (i + 1 >= argc) {
            port = -1;
            break;
        }
        const char* v = argv[++i];
        if (opt == "-port")
            port = (int)benchnet::numberArg("-port", v, 1, 65535);
        else if (opt == "-corpus")
            corpus = v;
        else if (opt == "-n")
            maxRequests = benchnet::numberArg("-n", v, 1, 100000000);
        else if (opt == "-t")
            maxSeconds = benchnet::numberArg("-t", v, 1, 3600);
        else if (opt == "-w")
            warmup = benchnet::numberArg("-w", v, 0, 1000000);
        else if (opt == "-o")
            replyDir = v;
        else
            port = -1, i = argc;
    }
    if (port < 0 || corpus.empty()) {
        fprintf(stderr, "usage: loadclient -port P -corpus DIR [-n requests] [-t seconds] "
                        "[-w warmup] [-o replydir]\n");
        return 2;
    }
    if (!replyDir.empty() && mkdir(replyDir.c_str(), 0755) != 0 && errno != EEXIST) {
        perror("loadclient: -o");
        return 2;
    }
    std::vector<Request> requests = loadCorpus(corpus, port);
    if (requests.empty()) {
        fprintf(stderr, "loadclient: no messages under %s\n", corpus.c_str());
        return 2;
    }

    std::string reply;
    size_t next = 0;
    /* Warm-up: also waits (at most 5 s) for the server to listen; it takes
     * no longer than the run itself may. */
    const int64_t listenDeadline = benchnet::nowNs() + 5000000000LL;
    const int64_t warmupDeadline = benchnet::nowNs() + (int64_t)maxSeconds * 1000000000;
    for (long done = 0; done < warmup && benchnet::nowNs() < warmupDeadline;) {
        Outcome o = exchange(port, requests[next].bytes, &reply);
        if (o == NOT_LISTENING) {
            if (benchnet::nowNs() > listenDeadline) {
                fprintf(stderr, "loadclient: nothing listens on 127.0.0.1:%d\n", port);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        next = (next + 1) % requests.size();
        done++;
    }

    long replies = 0, refusals = 0, errors = 0;
    std::vector<int64_t> latencies;
    latencies.reserve((size_t)std::min<long>(maxRequests, 10000000));
    const int64_t start = benchnet::nowNs();
    const int64_t deadline = start + (int64_t)maxSeconds * 1000000000;
    int64_t end = start;
    while ((long)latencies.size() < maxRequests && end < deadline) {
        const Request& r = requests[next];
        next = (next + 1) % requests.size();
        int64_t t0 = benchnet::nowNs();
        Outcome o = exchange(port, r.bytes, &reply);
        end = benchnet::nowNs();
        latencies.push_back(end - t0);
        if (o == REPLY)
            replies++;
        else if (o == REFUSAL)
            refusals++;
        else
            errors++;
        if (!replyDir.empty() && o == REPLY)
            writeReply(replyDir, r, reply);
    }
    double seconds = (double)(end - start) / 1e9;
    std::sort(latencies.begin(), latencies.end());
    printf("requests=%zu replies=%ld refusals=%ld errors=%ld seconds=%.3f rps=%.0f p50_us=%.1f "
           "p99_us=%.1f max_us=%.1f\n",
           latencies.size(), replies, refusals, errors, seconds,
           (seconds > 0) ? (double)latencies.size() / seconds : 0.0, percentile(latencies, 0.50),
           percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back() / 1000.0);
    return errors == 0 ? 0 : 1;
}
