/* Fuzz target for the whole path of one request, without sockets: the
 * first input byte picks the test row (modulo the number of rows), the rest
 * is the body. The body lies in the server context's heap as a received
 * one does; echoRequest decodes it with the row's request decoder in a
 * fresh request context and encodes the record with the row's response
 * encoder into the server context's buffer, exactly as the server does.
 *
 * A refused body is fine. When the echo succeeds, each of these aborts:
 * - the reply is not a namespace-well-formed document (libxml2, no network,
 *   no entity substitution, no document type declaration);
 * - the reply, decoded again with the same decoder, is refused (except by
 *   a pattern facet that the number types' encoders do not test), or its
 *   record encodes to other bytes (the echo is a fixed point);
 * - the document's length is not the bytes the encoder wrote;
 * - the echo does not mean what the request meant (tests/echoOracle.h):
 *   libxml2 refuses the request (beyond the few forms the reader accepts
 *   on purpose), or the reply's echo element differs from the request's
 *   by schema type.
 * Whatever the input, the number of live allocations of the server context
 * returns to its level before the input (what it keeps on purpose for the
 * next reply aside, and the first compile of a pattern). Sanitizer reports abort too; the request
 * contexts go whole, so anything they leak is LeakSanitizer's. */
#include "echoOracle.h"
#include "echoRequest.h"
#include "rtXmlContext.h"
#include "rtXmlNamespace.h"
#include "rtxError.h"
#include "rtxMemory.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

/* The server context: lives for the whole run, as the server's does. */
RtxContext g_fuzzServer;
bool g_fuzzServerReady = false;
EchoTestRecord g_fuzzRecord;

/* Names the broken check on standard error and aborts. */
[[noreturn]] void fail(const char* why) {
    fprintf(stderr, "echoRequest_fuzz: %s\n", why);
    abort();
}

/* Whether the last input was echoed (read by the seed replay test). */
bool g_fuzzEchoed = false;

/* The oracle's verdict on the last echoed input ("" when it means what
 * the request meant); the seed replay test reads it and turns the abort
 * off to report every seed. */
std::string g_fuzzVerdict;
bool g_fuzzOracleAborts = true;
int g_fuzzVerdictsShown = 0; /* without the abort, the first few are printed */

/* The comparator by schema type, over the generator's model of the
 * schema (read once). */
echocmp::Comparator& fuzzComparator() {
    static const echogen::Model model = echogen::parseModelFile(ECHO_MODEL_FILE);
    static const echogen::Schema schema = echogen::analyze(model);
    static echocmp::Comparator cmp(schema);
    return cmp;
}

/* Records kept in one of the writer's reuse pools (a list chained through
 * a pointer of each record). */
template <typename T, typename Next> uint32_t pooled(const T* head, Next next) {
    uint32_t n = 0;
    for (; head != nullptr; head = next(head))
        n++;
    return n;
}

/* Live allocations of the server context, less those it keeps on purpose
 * from one reply to the next: the encode buffer and the records in the
 * writer's reuse pools (scopes, prefix links, written declarations), which
 * grow with the deepest and widest reply so far. */
uint32_t serverLevel() {
    uint32_t count = 0;
    rtxMemHeapInUse(&g_fuzzServer, &count, nullptr);
    const RtxCtxtBuffer& buf = g_fuzzServer.buffer;
    if (buf.dynamic && buf.data != nullptr && rtxMemHeapCheckPtr(&g_fuzzServer, buf.data))
        count--;
    const RtXmlCtxtAppInfo* pInfo = rtXmlGetCtxtAppInfo(&g_fuzzServer);
    count -= pooled(pInfo->freeScopes, [](const RtXmlNSScope* p) { return p->outer; });
    count -= pooled(pInfo->freeLinks, [](const RtXmlNSPrefixLink* p) { return p->next; });
    count -= pooled(pInfo->freeEncoded,
                    [](const RtXmlEncodedNS* p) { return (const RtXmlEncodedNS*)p->node.next; });
    return count;
}

/* One request: the body copied into the server context's heap (with the
 * terminating zero a received body has), decoded and encoded. Returns the
 * reply; *pRefusal is 0 for an echo, else the status of the request
 * context's first error (or -1 without one). */
std::string echoOnce(int row, const char* data, uint32_t length, int* pRefusal) {
    *pRefusal = -1;
    char* body = (char*)rtxMemHeapAlloc(&g_fuzzServer, length + 1);
    if (body == nullptr)
        fail("no memory for the body");
    memcpy(body, data, length);
    body[length] = '\0';

    std::string reply;
    RtxContext req;
    OSBOOL init = FALSE;
    if (echoRequestBegin(&req, body, length, FALSE, &init) == 0) {
        const char* doc = echoRequestEcho(&g_fuzzServer, &req, row, &g_fuzzRecord, FALSE);
        if (doc != nullptr) {
            /* The server sends the document up to its zero: it must be all
             * the encoder wrote. */
            if (strlen(doc) != g_fuzzServer.buffer.byteIndex)
                fail("the document's length is not what the encoder wrote");
            reply.assign(doc);
            *pRefusal = 0;
        } else if (rtxErrGetFirstError(&req) != 0) {
            *pRefusal = rtxErrGetFirstError(&req);
        }
    }
    if (init)
        echoRequestEnd(&req);
    rtxMemHeapFreePtr(&g_fuzzServer, body);
    return reply;
}

/* Counts the namespace errors libxml2 reports, except its warnings that a
 * namespace name is not a (absolute) URI: the namespace constraints do not
 * ask that, and the server echoes a wildcard's markup as the request wrote
 * it. */
void countNamespaceErrors(void* arg, xmlErrorPtr error) {
    if (error->domain == XML_FROM_NAMESPACE && error->code != XML_WAR_NS_URI &&
        error->code != XML_WAR_NS_URI_RELATIVE)
        ++*(int*)arg;
}

/* True when libxml2 reads the reply as a well-formed document without a
 * document type declaration that meets the namespace constraints. */
bool wellFormedReply(const std::string& reply) {
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (parser == nullptr)
        fail("no libxml2 parser");
    int nsErrors = 0;
    xmlSetStructuredErrorFunc(&nsErrors, countNamespaceErrors);
    xmlDocPtr doc = xmlCtxtReadMemory(parser, reply.data(), (int)reply.size(), "reply.xml", nullptr,
                                      XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    bool ok = doc != nullptr && parser->wellFormed && nsErrors == 0 && doc->intSubset == nullptr &&
              doc->extSubset == nullptr;
    if (doc != nullptr)
        xmlFreeDoc(doc);
    xmlFreeParserCtxt(parser);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_fuzzEchoed = false;
    g_fuzzVerdict.clear();
    if (size < 1 || size - 1 > UINT32_MAX - 1)
        return 0;
    if (!g_fuzzServerReady) {
        xmlInitParser();
        if (rtXmlInitContext(&g_fuzzServer) != 0)
            fail("server context initialization");
        g_fuzzServerReady = true;
    }
    /* Each request starts with an empty error list, as in the server. */
    rtxErrReset(&g_fuzzServer);
    uint32_t before = serverLevel();
    uint32_t patterns = g_fuzzServer.patternCache.count;

    int row = data[0] % ECHO_TEST_COUNT;
    int refusal = 0;
    std::string reply = echoOnce(row, (const char*)data + 1, (uint32_t)(size - 1), &refusal);
    if (refusal == 0) {
        if (!wellFormedReply(reply))
            fail("the reply is not a namespace-well-formed document");
        std::string second = echoOnce(row, reply.data(), (uint32_t)reply.size(), &refusal);
        /* The number types' encoders write a value's own text without
         * testing their type's pattern (a pattern \d{3} reads "009" and
         * writes "9"): only that refusal is let through. */
        if (refusal != 0 && refusal != RTERR_PATMATCH)
            fail("the reply is refused by the same decoder");
        if (refusal == 0 && second != reply) {
            fprintf(stderr, "echoRequest_fuzz: test %s\nreply:\n%s\nagain:\n%s\n", testlist[row],
                    reply.c_str(), second.c_str());
            fail("the reply's record encodes to another reply");
        }
        g_fuzzVerdict = echocmp::judgeEcho(fuzzComparator(), testlist[row],
                                           std::string((const char*)data + 1, size - 1), reply);
        const std::string& verdict = g_fuzzVerdict;
        if (!verdict.empty() && g_fuzzOracleAborts) {
            fprintf(stderr, "echoRequest_fuzz: test %s: %s\nreply:\n%s\n", testlist[row],
                    verdict.c_str(), reply.c_str());
            fail("the echo does not mean what the request meant");
        }
        if (!verdict.empty() && g_fuzzVerdictsShown < 20) {
            g_fuzzVerdictsShown++;
            fprintf(stderr, "echoRequest_fuzz: (not aborting) test %s: %.300s\n", testlist[row],
                    verdict.c_str());
        }
        g_fuzzEchoed = true;
    }

    rtxErrReset(&g_fuzzServer);
    /* The first check of each pattern compiles it into the context's
     * cache of compiled patterns, where it stays (one entry per pattern of
     * the schema): such an input sets the level anew. */
    if (serverLevel() != before && g_fuzzServer.patternCache.count == patterns)
        fail("the server context's live allocations changed in number");
    return 0;
}
