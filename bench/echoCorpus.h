/* echoCorpus.h - the request corpus in memory for the in-process
 * benchmarks, and one request's work done the way the server does it.
 *
 * Each corpus file (soap11/<Test>/<message>.xml) is the body of one request
 * for the test row <Test>. serveOne does what the server does between
 * receiving the body and sending the reply: the body in the server
 * context's heap, a fresh request context over it, decode, encode into the
 * server context's reused buffer, release of both. */
#ifndef ECHOCORPUS_H
#define ECHOCORPUS_H

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "echoRequest.h"
#include "rtxError.h"
#include "rtxMemory.h"

/* Row of the test table for a corpus folder (a test name), or -1. */
inline int corpusTestRow(const std::string& test) {
    for (int i = 0; i < ECHO_TEST_COUNT; i++) {
        if (test == testlist[i])
            return i;
    }
    return -1;
}

struct CorpusMessage {
    std::string name; /* file name without ".xml" */
    std::string body;
    int row;
};

/* Every message of the corpus with a known test row, sorted by name. */
inline std::vector<CorpusMessage> loadCorpus(const std::string& dir) {
    std::vector<CorpusMessage> out;
    DIR* top = opendir(dir.c_str());
    if (top == nullptr)
        return out;
    std::vector<std::string> tests;
    for (dirent* e = readdir(top); e != nullptr; e = readdir(top)) {
        if (e->d_name[0] != '.')
            tests.push_back(e->d_name);
    }
    closedir(top);
    for (const std::string& test : tests) {
        int row = corpusTestRow(test);
        DIR* d = opendir((dir + "/" + test).c_str());
        if (d == nullptr || row < 0) {
            if (d != nullptr)
                closedir(d);
            continue;
        }
        for (dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
            std::string file = e->d_name;
            if (file.size() < 5 || file.compare(file.size() - 4, 4, ".xml") != 0)
                continue;
            std::ifstream in(dir + "/" + test + "/" + file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out.push_back({file.substr(0, file.size() - 4), text.str(), row});
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end(),
              [](const CorpusMessage& a, const CorpusMessage& b) { return a.name < b.name; });
    return out;
}

/* One request's work on a body held in memory, as the server does it;
 * pSrvCtxt lives across requests. Returns 0 when the reply is at
 * pSrvCtxt->buffer.data, else a nonzero status. */
inline int serveOne(RtxContext* pSrvCtxt, const CorpusMessage& msg) {
    static EchoTestRecord record;
    /* A listing shows this request's errors only. */
    rtxErrReset(pSrvCtxt);
    /* The HTTP read leaves the body, NUL-terminated, in the server heap. */
    uint32_t length = (uint32_t)msg.body.size();
    char* body = (char*)rtxMemHeapAlloc(pSrvCtxt, length + 1);
    if (body == nullptr)
        return RTERR_NOMEM;
    memcpy(body, msg.body.data(), length);
    body[length] = '\0';

    RtxContext req;
    OSBOOL init = FALSE;
    int stat = echoRequestBegin(&req, body, length, FALSE, &init);
    if (stat == 0 && echoRequestEcho(pSrvCtxt, &req, msg.row, &record, FALSE) == nullptr)
        stat = -1;
    if (init)
        echoRequestEnd(&req);
    rtxMemHeapFreePtr(pSrvCtxt, body);
    return stat;
}

#endif
