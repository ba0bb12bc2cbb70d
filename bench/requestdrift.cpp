/* requestdrift.cpp - shows whether one request's work gets slower, or the
 * server context bigger, with the number of requests served.
 *
 * One server context serves the whole corpus in turn, as the server does
 * (echoCorpus.h: body in the server heap, request context, decode, encode
 * into the reused buffer), for -n requests (default 100,000). At each mark
 * it prints the mean CPU time per request (this thread's, so that other
 * processes on a shared machine do not show) over the last 1,000 requests and
 * what the server context holds (heap blocks and units in use, errors
 * recorded). A flat column is the goal.
 *
 *   requestdrift [-n requests] [-corpus DIR] */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ctime>

#include "echoCorpus.h"
#include "rtXmlContext.h"

/* CPU time of the calling thread in ns. */
static double threadCpuNs() {
    struct timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

int main(int argc, char** argv) {
    long total = 100000;
    std::string dir = RT_CORPUS_DIR "/soap11";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "-n") == 0)
            total = atol(argv[i + 1]);
        else if (strcmp(argv[i], "-corpus") == 0)
            dir = argv[i + 1];
    }
    if (total < 1000 || total > 10000000) {
        fprintf(stderr, "requestdrift: -n 1000..10000000\n");
        return 2;
    }
    std::vector<CorpusMessage> corpus = loadCorpus(dir);
    if (corpus.empty()) {
        fprintf(stderr, "requestdrift: no corpus at %s\n", dir.c_str());
        return 1;
    }
    RtxContext srv;
    if (rtXmlInitContext(&srv) != 0)
        return 1;

    const long window = 1000;
    printf("%10s %14s %10s %12s %12s %8s\n", "requests", "cpu_ns/request", "replies", "heap_blocks",
           "heap_units", "errors");
    long replies = 0;
    long next = window;
    size_t m = 0;
    double start = threadCpuNs();
    for (long served = 1; served <= total; served++) {
        if (serveOne(&srv, corpus[m]) == 0)
            replies++;
        if (++m == corpus.size())
            m = 0;
        if (served == next) {
            double ns = (threadCpuNs() - start) / window;
            /* Marks at 1, 2, 5 times the powers of ten, each over the
             * 1,000 requests before it. */
            printf("%10ld %14.0f %10ld %12u %12u %8u\n", served, ns, replies,
                   srv.pMemHeap->usedBlocks, srv.pMemHeap->usedUnits, srv.errInfoList.count);
            long decade = 1;
            while (decade * 10 <= next)
                decade *= 10;
            long lead = next / decade;
            next = (lead == 1 ? 2 : lead == 2 ? 5 : 10) * decade;
        }
        if (served == next - window)
            start = threadCpuNs();
    }
    rtxFreeContext(&srv);
    return 0;
}
