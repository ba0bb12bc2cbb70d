/* serverTestUtil.h - the black-box tests' tools: the built server binary run
 * as a child process on a free loopback port (its standard output captured),
 * a plain HTTP client over a loopback socket, and the child's memory.
 *
 * Every wait is bounded by a generous safety limit, so a broken server
 * fails a test instead of hanging it; no test asserts on time. */
#ifndef SERVERTESTUTIL_H
#define SERVERTESTUTIL_H

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

using Clock = std::chrono::steady_clock;

/* Safety limit of any one wait of the client (reply, start-up, exit). */
constexpr int kSafetyMillis = 20000;

inline long long millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/* A port on the loopback address that nothing listens on right now. */
inline int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = 0;
    bind(fd, (struct sockaddr*)&sa, sizeof(sa));
    socklen_t len = sizeof(sa);
    getsockname(fd, (struct sockaddr*)&sa, &len);
    close(fd);
    return ntohs(sa.sin_port);
}

/* Connects to 127.0.0.1:port; -1 when refused. */
inline int connectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons((uint16_t)port);
    if (connect(fd, (struct sockaddr*)&sa, sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

/* Sends all bytes; false when the peer went away first. */
inline bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t len = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (len <= 0)
            return false;
        sent += (size_t)len;
    }
    return true;
}

/* Reads until the peer closes (or resets, or the safety limit passes). */
inline std::string readUntilClose(int fd, bool* pClosed = nullptr) {
    std::string got;
    auto start = Clock::now();
    bool closed = false;
    char buf[65536];
    while (millisSince(start) < kSafetyMillis) {
        struct pollfd pfd = {fd, POLLIN, 0};
        int ready = poll(&pfd, 1, 200);
        if (ready <= 0)
            continue;
        ssize_t len = read(fd, buf, sizeof(buf));
        if (len <= 0) {
            closed = true;
            break;
        }
        got.append(buf, (size_t)len);
    }
    if (pClosed != nullptr)
        *pClosed = closed;
    return got;
}

/* A reply split into its parts. */
struct HttpReply {
    bool connected = false; /* the connection was accepted */
    bool closed = false;    /* the server closed it within the safety limit */
    std::string raw;        /* every byte received */
    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool empty() const {
        return raw.empty();
    }
    /* Value of the first header of this name (case-insensitive), or "". */
    std::string header(const std::string& name) const {
        for (const auto& h : headers) {
            if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
                return h.second;
        }
        return "";
    }
};

inline HttpReply parseReply(std::string raw) {
    HttpReply r;
    r.raw = std::move(raw);
    size_t end = r.raw.find("\r\n\r\n");
    if (end == std::string::npos)
        return r;
    std::istringstream head(r.raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    r.statusLine = line;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        size_t v = line.find_first_not_of(' ', colon + 1);
        r.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
    }
    r.body = r.raw.substr(end + 4);
    return r;
}

/* Sends raw request bytes on a new connection, all at once or (a slow
 * client) in pieces of `piece` bytes with a pause of `pauseUs` after each,
 * and reads the reply until the server closes the connection. */
inline HttpReply exchange(int port, const std::string& request, size_t piece = 0,
                          unsigned pauseUs = 0) {
    HttpReply r;
    int fd = connectLoopback(port);
    if (fd < 0)
        return r;
    if (piece == 0) {
        sendAll(fd, request);
    } else {
        for (size_t pos = 0; pos < request.size(); pos += piece) {
            if (!sendAll(fd, request.substr(pos, piece)))
                break;
            usleep(pauseUs);
        }
    }
    bool closed = false;
    std::string raw = readUntilClose(fd, &closed);
    close(fd);
    r = parseReply(std::move(raw));
    r.connected = true;
    r.closed = closed;
    return r;
}

/* The SOAPAction header value of a test: the examples namespace, "#echo"
 * and the name, quoted. */
inline std::string soapActionOf(const std::string& test) {
    return "\"http://www.w3.org/2002/ws/databinding/examples/6/09/#echo" + test + "\"";
}

/* A POST request; soapAction empty = no SOAPAction header. With chunked,
 * the body goes in chunks of up to chunkSize bytes. */
inline std::string postRequest(const std::string& body, const std::string& soapAction,
                               bool chunked = false, size_t chunkSize = 700) {
    std::string req = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Content-Type: text/xml; charset=utf-8\r\n";
    if (!soapAction.empty())
        req += "SOAPAction: " + soapAction + "\r\n";
    if (!chunked) {
        req += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        return req;
    }
    req += "Transfer-Encoding: chunked\r\n\r\n";
    for (size_t pos = 0; pos < body.size(); pos += chunkSize) {
        std::string piece = body.substr(pos, chunkSize);
        char size[32];
        snprintf(size, sizeof(size), "%zx\r\n", piece.size());
        req += size + piece + "\r\n";
    }
    return req + "0\r\n\r\n";
}

/* A SOAP 1.1 envelope around the given body content. */
inline std::string envelope(const std::string& bodyContent, const std::string& header = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">" +
           header + "<soap:Body>" + bodyContent + "</soap:Body></soap:Envelope>";
}

/* The echo element of a test around some content, in the examples
 * namespace. */
inline std::string echoElement(const std::string& test, const std::string& content) {
    return "<ex:echo" + test +
           " xmlns:ex=\"http://www.w3.org/2002/ws/databinding/examples/6/09/\">" + content +
           "</ex:echo" + test + ">";
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

/* Result of a program that ran to its end. */
struct RunResult {
    bool exited = false; /* ended by itself within the safety limit */
    int status = -1;     /* exit status (low 8 bits) */
    std::string out;     /* standard output */
};

/* Spawns the program with arguments and extra environment entries; its
 * standard output goes to a pipe whose read end is returned. */
inline pid_t spawn(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, int* pOutFd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    /* Everything the child needs is built before fork. */
    std::vector<std::string> argStore;
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore(env);
    for (char** e = environ; *e != nullptr; e++)
        envStore.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(fds[1]);
    *pOutFd = fds[0];
    return pid;
}

/* Runs a program that is expected to end by itself. */
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    RunResult r;
    int outFd = -1;
    pid_t pid = spawn(program, args, {}, &outFd);
    if (pid < 0)
        return r;
    bool closed = false;
    r.out = readUntilClose(outFd, &closed);
    close(outFd);
    auto start = Clock::now();
    int wstatus = 0;
    while (millisSince(start) < kSafetyMillis) {
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            r.exited = WIFEXITED(wstatus);
            r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
            return r;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    return r;
}

/* The server running as a child process on a free loopback port; its
 * standard output is collected by a thread. Stopped with SIGTERM. */
class ServerProcess {
  public:
    ServerProcess(const std::vector<std::string>& extraArgs = {},
                  const std::vector<std::string>& env = {}) {
        for (int attempt = 0; attempt < 5 && !running_; attempt++) {
            port_ = freeLoopbackPort();
            std::vector<std::string> args = extraArgs;
            args.push_back("-url");
            args.push_back("http://127.0.0.1:" + std::to_string(port_));
            pid_ = spawn(SERVER_BINARY, args, env, &outFd_);
            if (pid_ < 0)
                return;
            reader_ = std::thread([this] { collect(); });
            running_ = waitUntilListening();
            if (!running_)
                stop();
        }
    }
    ~ServerProcess() {
        stop();
    }
    bool running() const {
        return running_;
    }
    int port() const {
        return port_;
    }
    pid_t pid() const {
        return pid_;
    }
    /* True while the process has not ended. */
    bool alive() const {
        return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
    }
    /* Standard output so far. */
    std::string output() {
        std::lock_guard<std::mutex> lock(outMutex_);
        return out_;
    }
    /* Waits until the output contains text (bounded). */
    bool waitForOutput(const std::string& text) {
        auto start = Clock::now();
        while (millisSince(start) < kSafetyMillis) {
            if (output().find(text) != std::string::npos)
                return true;
            usleep(10000);
        }
        return false;
    }
    /* Resident memory of the process in KiB (VmRSS), or -1. */
    long residentKiB() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        }
        return -1;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable())
            reader_.join();
        if (outFd_ >= 0) {
            close(outFd_);
            outFd_ = -1;
        }
        running_ = false;
    }

  private:
    bool waitUntilListening() {
        auto start = Clock::now();
        while (millisSince(start) < kSafetyMillis) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1; /* it ended: the port was taken, or start-up failed */
                return false;
            }
            /* A bare connection is served as a failed request; that is
             * harmless and proves the server accepts. */
            int fd = connectLoopback(port_);
            if (fd >= 0) {
                shutdown(fd, SHUT_WR);
                readUntilClose(fd);
                close(fd);
                return true;
            }
            usleep(10000);
        }
        return false;
    }
    void collect() {
        char buf[4096];
        ssize_t len;
        while ((len = read(outFd_, buf, sizeof(buf))) > 0) {
            std::lock_guard<std::mutex> lock(outMutex_);
            out_.append(buf, (size_t)len);
        }
    }

    int port_ = 0;
    pid_t pid_ = -1;
    int outFd_ = -1;
    bool running_ = false;
    std::thread reader_;
    std::mutex outMutex_;
    std::string out_;
};

} // namespace servertest

#endif
