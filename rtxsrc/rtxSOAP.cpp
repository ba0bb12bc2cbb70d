/* rtxSOAP.cpp - HTTP connection record, request reading and message
 * sending over the socket stream of a context.
 *
 * The reader trusts nothing it receives: every byte of the header block
 * counts against one budget, bodies and chunk totals against another, and
 * lengths are parsed strictly and computed in 64 bits, so no input can make
 * it allocate beyond the limits, wrap a size or wait for ever on a line. */
#include "rtxSOAP.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rtxBuffer.h"
#include "rtxCharStr.h"
#include "rtxDiag.h"
#include "rtxMemBuf.h"
#include "rtxStream.h"
#include "rtxStreamSocket.h"
#include "rtxUTF8.h"

#define RTX_THIS_MODULE "rtxSOAP"

/* Characters of the URL examined when the record is prepared. */
static const size_t URL_SCAN_MAX = 199;

/* Size of the start line and Host value buffers when sending. */
static const size_t SEND_LINE_BUFSIZE = 200;

/* A reply is collected on the stack up to this size, in the heap beyond. */
static const size_t SEND_COLLECT_LOCAL = 4096;

/* Largest text sent in one write with its header block. */
static const uint32_t SEND_COLLECT_MAX = 64u * 1024u;

/* Flags of the socket stream over an accepted or connected socket. */
static const uint16_t CONN_STREAM_FLAGS = RTXSTRM_INPUT | RTXSTRM_OUTPUT | RTXSTRM_UNBUFFERED;

static const uint8_t CRLF[2] = {'\r', '\n'};

/* Records -38 as a new error whose listing reads "HTTP error: <reason>". */
#define LOG_HTTPERR(pctxt, reason)                                                                 \
    (rtxErrAddStrParm(pctxt, reason), LOG_RTERRNEW(pctxt, RTERR_HTTPERR))

/* Frees a text of the record when it lies in the context heap. */
static void freeText(RtxContext* pctxt, const char* text) {
    if (text != nullptr && rtxMemHeapCheckPtr(pctxt, text))
        rtxMemHeapFreePtr(pctxt, const_cast<char*>(text));
}

int rtxSoapInitConn(RtxSoapConn* pSoapConn, RtxContext* pctxt, int soapVersion, const char* url) {
    if (pSoapConn == nullptr)
        rtxErrAssertionFailed("0 != pSoapConn", __LINE__, __FILE__);

    memset(pSoapConn, 0, sizeof(*pSoapConn));
    pSoapConn->pctxt = pctxt;
    pSoapConn->socket = RTX_INVALID_SOCKET;
    pSoapConn->soapVersion = soapVersion;
    pSoapConn->url = url;
    pSoapConn->initUrl = url;
    pSoapConn->port = 80;

    int stat = rtxStreamInit(pctxt);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);

    if (url == nullptr || *url == '\0')
        return 0;

    const char* start = url;
    const char* colon = strchr(url, ':');
    if (colon != nullptr && colon[1] == '/' && colon[2] == '/')
        start = colon + 3;

    size_t scanLen = strnlen(start, URL_SCAN_MAX);
    size_t pos = strcspn(start, "/:");
    if (pos > scanLen)
        pos = scanLen;
    pSoapConn->host = rtxUTF8Strndup(pctxt, start, (int)pos);
    if (pSoapConn->host == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_NOMEM);

    if (pos < scanLen && start[pos] == ':') {
        long port = strtol(start + pos + 1, nullptr, 10);
        pSoapConn->port = (port < 0 || port > 65535) ? 0 : (int)port;
        const char* slash = (const char*)memchr(start + pos, '/', scanLen - pos);
        pos = (slash != nullptr) ? (size_t)(slash - start) : scanLen;
    }
    if (pos < scanLen) {
        const char* rest = start + pos + 1;
        pSoapConn->path = rtxUTF8Strdup(pctxt, rest);
        if (pSoapConn->path == nullptr) {
            rtxMemHeapFreePtr(pctxt, pSoapConn->host);
            pSoapConn->host = nullptr;
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        }
    }
    return 0;
}

/* Attaches the connection's socket stream; the socket is closed when that
 * fails, so that it cannot leak. */
static int attachConnStream(RtxSoapConn* pSoapConn) {
    RtxContext* pctxt = pSoapConn->pctxt;
    int stat = rtxStreamSocketAttach(pctxt, pSoapConn->socket, CONN_STREAM_FLAGS);
    if (stat < 0 && pSoapConn->socket != RTX_INVALID_SOCKET) {
        rtxSocketClose(pSoapConn->socket);
        pSoapConn->socket = RTX_INVALID_SOCKET;
    }
    return stat;
}

int rtxSoapAcceptConn(RtxSocket listenSocket, RtxSoapConn* pSoapConn) {
    RtxContext* pctxt = pSoapConn->pctxt;
    uint32_t peerAddr = 0;
    int peerPort = 0;
    int stat = rtxSocketAccept(listenSocket, &pSoapConn->socket, &peerAddr, &peerPort);
    if (stat < 0)
        return LOG_RTERRNEW(pctxt, stat); /* the socket layer records nothing */
    pSoapConn->accepted = TRUE;

    if (rtxDiagEnabled(pctxt)) {
        char addrText[100];
        if (rtxSocketAddrToStr(peerAddr, addrText, sizeof(addrText)) < 0)
            strcpy(addrText, "<unknown>");
        rtxDiagPrint(pctxt, "Connection established to %s:%d\n", addrText, peerPort);
    }

    stat = attachConnStream(pSoapConn);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    /* The whole exchange on an accepted connection is time limited. */
    return rtxStreamSocketSetTimeLimit(pctxt, RTXSOCKET_EXCHANGE_LIMIT_SEC);
}

int rtxSoapConnect(RtxSoapConn* pSoapConn) {
    RtxContext* pctxt = pSoapConn->pctxt;
    int stat;
    if (pSoapConn->socket == RTX_INVALID_SOCKET) {
        stat = rtxSocketCreate(&pSoapConn->socket);
        if (stat < 0)
            return LOG_RTERRNEW(pctxt, stat);
    }
    pSoapConn->accepted = FALSE;

    const char* host = (pSoapConn->host != nullptr) ? pSoapConn->host : "";
    rtxDiagPrint(pctxt, "Connecting to %s:%i..", host, pSoapConn->port);
    for (int attempt = 0; attempt < 3; attempt++) {
        stat = rtxSocketConnect(pSoapConn->socket, host, pSoapConn->port);
        if (stat == 0)
            break;
    }
    if (stat < 0) {
        rtxDiagPrint(pctxt, "\nConnection failed, error code is %i\n", stat);
        return LOG_RTERRNEW(pctxt, stat);
    }
    rtxDiagPrint(pctxt, "\nConnection established.\n");

    stat = attachConnStream(pSoapConn);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    /* The whole exchange on an accepted connection is time limited. */
    return rtxStreamSocketSetTimeLimit(pctxt, RTXSOCKET_EXCHANGE_LIMIT_SEC);
}

/* The input a line is cut from: bytes lent by the stream (rtxStreamPeek),
 * or, for a stream that cannot lend, one byte read at a time. */
typedef struct LineInput {
    const uint8_t* data; /* the bytes that can be looked at now */
    uint32_t count;      /* how many */
    bool lent;           /* true: still in the stream, skipped once used */
    uint8_t one;         /* the byte read by a stream that cannot lend */
} LineInput;

/* Fills *pIn with the next bytes of the input. Returns 0 or a recorded
 * status (-29 when the input has ended). */
static int nextInput(RtxContext* pctxt, LineInput* pIn) {
    RtxStream* pStream = pctxt->pStream;
    int stat;
    pIn->lent = (pStream != nullptr && pStream->peek != nullptr);
    if (pIn->lent) {
        stat = rtxStreamPeek(pctxt, &pIn->data);
    } else {
        pIn->data = &pIn->one;
        stat = rtxStreamBlockingRead(pctxt, &pIn->one, 1);
    }
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    if (stat == 0)
        return LOG_RTERRNEW(pctxt, RTERR_READERR);
    pIn->count = (uint32_t)stat;
    return 0;
}

/* Reads one line into buf (cut to size - 1 characters, the rest of the
 * line dropped), charging every byte it consumes to *pBudget: the line's
 * bytes, its end, and the dropped rest. Bytes after the line's LF stay
 * unread. Returns the count of bytes stored (a NUL among them ends the
 * text early). Beyond the budget the read fails with -38 (limitText). */
static int recvLine(RtxSoapConn* pSoapConn, char* buf, int size, uint32_t* pBudget,
                    const char* limitText) {
    RtxContext* pctxt = pSoapConn->pctxt;
    if (buf == nullptr || size < 2)
        return RTERR_ENDOFFILE;

    uint32_t len = 0;
    const uint32_t maxLen = (uint32_t)size - 1;
    bool storing = true; /* false: dropping up to the LF (after a CR or a cut) */
    bool done = false;
    bool sawEof = false;
    while (!done) {
        if (*pBudget == 0)
            return LOG_HTTPERR(pctxt, limitText);
        LineInput in;
        int stat = nextInput(pctxt, &in);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
        uint32_t avail = (in.count < *pBudget) ? in.count : *pBudget;
        /* The line's bytes in this piece end before its LF or 0xFF; of
         * them, those before a CR are kept, up to the buffer's room. */
        const uint8_t* data = in.data;
        const uint8_t* end = (const uint8_t*)memchr(data, '\n', avail);
        uint32_t lineBytes = (end != nullptr) ? (uint32_t)(end - data) : avail;
        const uint8_t* eof = (const uint8_t*)memchr(data, 0xFF, lineBytes);
        if (eof != nullptr) {
            lineBytes = (uint32_t)(eof - data);
            sawEof = true;
        }
        done = (end != nullptr || eof != nullptr);
        if (storing) {
            const uint8_t* cr = (const uint8_t*)memchr(data, '\r', lineBytes);
            uint32_t keep = (cr != nullptr) ? (uint32_t)(cr - data) : lineBytes;
            if (keep > maxLen - len)
                keep = maxLen - len;
            memcpy(buf + len, data, keep);
            len += keep;
            storing = (cr == nullptr && len < maxLen);
        }
        uint32_t used = lineBytes + (done ? 1 : 0);
        *pBudget -= used;
        if (in.lent) {
            stat = rtxStreamSkip(pctxt, used);
            if (stat < 0)
                return LOG_RTERR(pctxt, stat);
        }
    }
    buf[len] = '\0';
    rtxDiagPrint(pctxt, "%s\n", buf);
    return sawEof ? RTERR_ENDOFFILE : (int)len;
}

/* recvLine for the message reader itself: a line that ended at 0xFF is
 * recorded as an error of its own. Otherwise what the reader records on its
 * way out would be added to whatever error the context already holds (an
 * older request's, on a long-lived context) and this failure would not be
 * listed at all. */
static int recvMessageLine(RtxSoapConn* pSoapConn, char* buf, int size, uint32_t* pBudget,
                           const char* limitText) {
    int stat = recvLine(pSoapConn, buf, size, pBudget, limitText);
    if (stat == RTERR_ENDOFFILE)
        return LOG_RTERRNEW(pSoapConn->pctxt, stat);
    return stat;
}

int rtxSoapRecvHttpLine(RtxSoapConn* pSoapConn, char* buf, int size) {
    uint32_t budget = RTXSOAP_MAX_HEADER_BYTES;
    int stat = recvLine(pSoapConn, buf, size, &budget, "line longer than 65536 bytes");
    return (stat < 0) ? stat : 0;
}

/* Forgets what the previous message recorded, so that nothing of one
 * client's request carries over to the next. */
static void clearMessageFields(RtxSoapConn* pSoapConn) {
    RtxContext* pctxt = pSoapConn->pctxt;
    freeText(pctxt, pSoapConn->soapAction);
    pSoapConn->soapAction = nullptr;
    if (pSoapConn->url != pSoapConn->initUrl)
        freeText(pctxt, pSoapConn->url);
    pSoapConn->url = pSoapConn->initUrl;
    pSoapConn->contentLength = 0;
    pSoapConn->chunked = 0;
}

static int recordHeader(RtxSoapConn* pSoapConn, const char* name, const char* value,
                        size_t valueLength);

/* Splits a header line of length bytes at its first ":" and records it. A
 * line without ":" is passed over. */
static int recordHeaderLine(RtxSoapConn* pSoapConn, char* line, size_t length) {
    char* colon = strchr(line, ':');
    if (colon == nullptr)
        return 0;
    *colon = '\0';
    const char* value = colon + 1;
    while (*value != '\0' && (signed char)*value <= 32)
        value++;
    return recordHeader(pSoapConn, line, value, length - (size_t)(value - line));
}

/* The number after the first blank of a start line; 0 without a blank. */
static unsigned long startLineStatus(const char* startLine) {
    const char* blank = strchr(startLine, ' ');
    return (blank == nullptr) ? 0 : strtoul(blank + 1, nullptr, 10);
}

int rtxSoapRecvHttp(RtxSoapConn* pSoapConn) {
    RtxContext* pctxt = pSoapConn->pctxt;
    static const char* const limitText = "header block longer than 65536 bytes";
    char startLine[RTXSOAP_LINE_BUFSIZE];
    char line[RTXSOAP_LINE_BUFSIZE];
    uint32_t budget = RTXSOAP_MAX_HEADER_BYTES;

    clearMessageFields(pSoapConn);
    for (;;) {
        int stat = recvMessageLine(pSoapConn, startLine, sizeof(startLine), &budget, limitText);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
        for (;;) {
            stat = recvMessageLine(pSoapConn, line, sizeof(line), &budget, limitText);
            if (stat < 0)
                return LOG_RTERR(pctxt, stat);
            if (line[0] == '\0')
                break;
            stat = recordHeaderLine(pSoapConn, line, (size_t)stat);
            if (stat < 0)
                return LOG_RTERR(pctxt, stat);
        }

        unsigned long status = startLineStatus(startLine);
        if (status == 100)
            continue; /* an interim block: the real one follows */
        if (status == 0 || status == 200 || status == 400 || status == 500)
            return 0;
        if (status <= INT32_MAX)
            rtxErrAddIntParm(pctxt, (int32_t)status);
        else
            rtxErrAddUInt64Parm(pctxt, (uint64_t)status);
        return LOG_RTERRNEW(pctxt, RTERR_HTTPERR);
    }
}

/* Parses a Content-Length value: decimal digits, optionally followed by
 * blanks; no sign. Returns false for anything else or a value above the
 * body limit. */
static bool parseContentLength(const char* value, uint32_t* pLength, bool* pTooLarge) {
    uint64_t length = 0;
    const char* p = value;
    *pTooLarge = false;
    if (*p < '0' || *p > '9')
        return false;
    for (; *p >= '0' && *p <= '9'; p++) {
        length = length * 10 + (uint64_t)(*p - '0');
        if (length > RTXSOAP_MAX_BODY_BYTES) {
            *pTooLarge = true;
            return false;
        }
    }
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p != '\0')
        return false;
    *pLength = (uint32_t)length;
    return true;
}

/* True when a header value holds a control character other than TAB (NUL
 * and DEL included), which no header value may hold. */
static bool hasControlChar(const char* value, size_t length) {
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)value[i];
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return true;
    }
    return false;
}

/* Records one header whose value is valueLength bytes long (a NUL among
 * them cuts the text that is kept). */
static int recordHeader(RtxSoapConn* pSoapConn, const char* name, const char* value,
                        size_t valueLength) {
    RtxContext* pctxt = pSoapConn->pctxt;

    if (rtxHttpTagCmp(name, "Host") == 0) {
        static const char prefix[] = "http://";
        size_t valueLen = strlen(value);
        char* url = (char*)rtxMemHeapAlloc(pctxt, (uint32_t)(sizeof(prefix) + valueLen));
        if (url == nullptr)
            return LOG_HTTPERR(pctxt, "no memory for the Host value");
        memcpy(url, prefix, sizeof(prefix) - 1);
        memcpy(url + sizeof(prefix) - 1, value, valueLen + 1);
        if (pSoapConn->url != pSoapConn->initUrl)
            freeText(pctxt, pSoapConn->url);
        pSoapConn->url = url;
    } else if (rtxHttpTagCmp(name, "Content-Length") == 0) {
        uint32_t length = 0;
        bool tooLarge = false;
        if (!parseContentLength(value, &length, &tooLarge))
            return LOG_HTTPERR(pctxt, tooLarge ? "Content-Length larger than 16777216 bytes"
                                               : "malformed Content-Length");
        pSoapConn->contentLength = length;
    } else if (rtxHttpTagCmp(name, "Transfer-Encoding") == 0) {
        if (strcmp(value, "chunked") == 0)
            pSoapConn->chunked = 1;
    } else if (rtxHttpTagCmp(name, "SOAPAction") == 0) {
        /* The value goes back out in the reply's header block: a control
         * character would reach the client's header parser or terminal. */
        if (hasControlChar(value, valueLength))
            return LOG_HTTPERR(pctxt, "control character in the SOAPAction value");
        char* action = rtxUTF8Strdup(pctxt, value);
        if (action == nullptr)
            return LOG_HTTPERR(pctxt, "no memory for the SOAPAction value");
        freeText(pctxt, pSoapConn->soapAction);
        pSoapConn->soapAction = action;
    }
    return 0;
}

int rtxHttpParseHdr(RtxSoapConn* pSoapConn, const char* name, const char* value) {
    if (name == nullptr || value == nullptr)
        return 0;
    return recordHeader(pSoapConn, name, value, strlen(value));
}

static int foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : (unsigned char)c;
}

/* The text of a header name ends at its NUL or its first double quote. */
static bool atTextEnd(const char* text) {
    return *text == '\0' || *text == '"';
}

int rtxHttpTagCmp(const char* text, const char* pattern) {
    for (;; text++, pattern++) {
        if (atTextEnd(text)) {
            if (*pattern == '\0' || (pattern[0] == '*' && pattern[1] == '\0'))
                return 0;
            return (unsigned char)*pattern;
        }
        if (*pattern == '*') {
            char next = pattern[1];
            if (next == '\0')
                return 0;
            for (const char* p = text; !atTextEnd(p); p++) {
                if (foldCase(*p) == foldCase(next) && rtxHttpTagCmp(p + 1, pattern + 2) == 0)
                    return 0;
            }
            return (unsigned char)next;
        }
        if (*pattern != '-' && foldCase(*text) != foldCase(*pattern))
            return 1;
    }
}

/* Parses a chunk-size line (extensions after ";" dropped): blanks, one or
 * more hexadecimal digits, blanks. Returns false for anything else or a
 * size above the body limit. */
static bool parseChunkSize(char* line, uint32_t* pSize) {
    char* semi = strchr(line, ';');
    if (semi != nullptr)
        *semi = '\0';
    const char* p = line;
    while (*p == ' ' || *p == '\t')
        p++;
    uint64_t size = 0;
    int digits = 0;
    for (;; p++, digits++) {
        int v;
        if (*p >= '0' && *p <= '9')
            v = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            v = *p - 'A' + 10;
        else
            break;
        size = size * 16 + (uint64_t)v;
        if (size > RTXSOAP_MAX_BODY_BYTES)
            return false;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    if (digits == 0 || *p != '\0')
        return false;
    *pSize = (uint32_t)size;
    return true;
}

/* Reads a body of contentLength bytes. */
static int recvBodyByLength(RtxSoapConn* pSoapConn, char** ppBuf) {
    RtxContext* pctxt = pSoapConn->pctxt;
    uint32_t length = pSoapConn->contentLength;
    if (length > RTXSOAP_MAX_BODY_BYTES)
        return LOG_HTTPERR(pctxt, "Content-Length larger than 16777216 bytes");

    bool allocated = false;
    if (*ppBuf == nullptr) {
        *ppBuf = (char*)rtxMemHeapAlloc(pctxt, length + 1);
        if (*ppBuf == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        allocated = true;
    }
    int stat = rtxStreamBlockingRead(pctxt, (uint8_t*)*ppBuf, length);
    if (stat >= 0 && (uint32_t)stat != length)
        stat = LOG_RTERRNEW(pctxt, RTERR_READERR); /* the stream ended early */
    if (stat < 0) {
        if (allocated) {
            rtxMemHeapFreePtr(pctxt, *ppBuf);
            *ppBuf = nullptr;
        }
        return stat;
    }
    (*ppBuf)[length] = '\0';
    return 0;
}

/* Reads a chunk-size line and parses it. */
static int recvChunkSize(RtxSoapConn* pSoapConn, uint32_t* pBudget, uint32_t* pSize) {
    RtxContext* pctxt = pSoapConn->pctxt;
    char line[RTXSOAP_CHUNK_BUFSIZE];
    int stat = recvMessageLine(pSoapConn, line, sizeof(line), pBudget, "chunk lines too long");
    if (stat < 0)
        return LOG_RTERR(pctxt, RTERR_HTTPERR);
    if (!parseChunkSize(line, pSize))
        return LOG_HTTPERR(pctxt, "malformed chunk size");
    return 0;
}

/* Reads a chunked body into one buffer; the chunks' total is limited. */
static int recvBodyChunked(RtxSoapConn* pSoapConn, char** ppBuf) {
    RtxContext* pctxt = pSoapConn->pctxt;
    uint32_t budget = RTXSOAP_MAX_FRAMING_BYTES;
    pSoapConn->chunked = 0;
    pSoapConn->contentLength = 0;

    uint32_t size = 0;
    int stat = recvChunkSize(pSoapConn, &budget, &size);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);

    RtxMemBuf body;
    rtxMemBufInit(pctxt, &body, 4096);
    while (size > 0) {
        if ((uint64_t)body.used + size > RTXSOAP_MAX_BODY_BYTES) {
            stat = LOG_HTTPERR(pctxt, "chunked body larger than 16777216 bytes");
            break;
        }
        /* Room for this chunk and the NUL; grow geometrically so that many
         * small chunks do not copy the body over and over. */
        uint64_t need = (uint64_t)body.used + size + 1;
        if (need > body.capacity) {
            uint64_t target = (uint64_t)body.capacity * 2;
            if (target > RTXSOAP_MAX_BODY_BYTES + 1)
                target = RTXSOAP_MAX_BODY_BYTES + 1;
            if (target < need)
                target = need;
            stat = rtxMemBufPreAllocate(&body, (uint32_t)(target - body.used));
            if (stat < 0) {
                stat = LOG_RTERR(pctxt, stat);
                break;
            }
        }
        stat = rtxStreamBlockingRead(pctxt, body.data + body.used, size);
        if (stat >= 0 && (uint32_t)stat != size)
            stat = LOG_RTERRNEW(pctxt, RTERR_READERR);
        if (stat < 0) {
            stat = LOG_RTERR(pctxt, stat);
            break;
        }
        body.used += size;

        char line[RTXSOAP_CHUNK_BUFSIZE];
        stat = recvMessageLine(pSoapConn, line, sizeof(line), &budget, "chunk lines too long");
        if (stat < 0) {
            stat = LOG_RTERR(pctxt, RTERR_HTTPERR);
            break;
        }
        if (line[0] != '\0') {
            stat = LOG_HTTPERR(pctxt, "chunk data longer than its size");
            break;
        }
        stat = recvChunkSize(pSoapConn, &budget, &size);
        if (stat < 0) {
            stat = LOG_RTERR(pctxt, stat);
            break;
        }
    }
    if (stat < 0) {
        rtxMemBufFree(&body);
        return stat;
    }
    if (body.used != 0)
        body.data[body.used] = '\0';
    *ppBuf = (char*)body.data;
    pSoapConn->contentLength = body.used;
    return 0;
}

int rtxSoapRecvHttpContent(RtxSoapConn* pSoapConn, char** ppBuf) {
    RtxContext* pctxt = pSoapConn->pctxt;
    int stat = 0;
    if (pSoapConn->contentLength > 0)
        stat = recvBodyByLength(pSoapConn, ppBuf);
    else if (pSoapConn->chunked)
        stat = recvBodyChunked(pSoapConn, ppBuf);
    return (stat < 0) ? LOG_RTERR(pctxt, stat) : 0;
}

/* Where a header block goes: written to the context's stream as it is
 * formed (pCollect null), or collected in a buffer that rtxSoapSendHttp
 * sends together with the text. */
typedef struct HeaderOut {
    RtxSoapConn* pSoapConn;
    RtxMemBuf* pCollect;
} HeaderOut;

static int putBytes(const HeaderOut* pOut, const uint8_t* data, uint32_t count) {
    if (pOut->pCollect == nullptr)
        return rtxWriteBytes(pOut->pSoapConn->pctxt, data, count);
    return rtxMemBufAppend(pOut->pCollect, data, count);
}

static int putText(const HeaderOut* pOut, const char* text) {
    if (pOut->pCollect == nullptr)
        return rtxCopyAsciiText(pOut->pSoapConn->pctxt, text);
    if (text == nullptr)
        return 0;
    size_t len = strlen(text);
    if (len > UINT32_MAX)
        return LOG_RTERRNEW(pOut->pSoapConn->pctxt, RTERR_TOOBIG);
    return rtxMemBufAppend(pOut->pCollect, (const uint8_t*)text, (uint32_t)len);
}

static int postHdr(const HeaderOut* pOut, const char* name, const char* value) {
    RtxContext* pctxt = pOut->pSoapConn->pctxt;
    if (name != nullptr) {
        int stat = putText(pOut, name);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
        rtxDiagPrint(pctxt, "%s", name);
        if (value != nullptr) {
            stat = putBytes(pOut, (const uint8_t*)": ", 2);
            if (stat < 0)
                return LOG_RTERR(pctxt, stat);
            stat = putText(pOut, value);
            if (stat < 0)
                return LOG_RTERR(pctxt, stat);
            rtxDiagPrint(pctxt, ": %s", value);
        }
    }
    rtxDiagPrint(pctxt, "\n");
    return putBytes(pOut, CRLF, sizeof(CRLF));
}

static int postHead(const HeaderOut* pOut, uint32_t contentLength) {
    RtxSoapConn* pSoapConn = pOut->pSoapConn;
    RtxContext* pctxt = pSoapConn->pctxt;
    char text[SEND_LINE_BUFSIZE];
    int stat;

    if (pSoapConn->accepted) {
        stat = postHdr(pOut, "HTTP/1.1 200 OK", nullptr);
    } else {
        snprintf(text, sizeof(text), "POST /%s HTTP/%s",
                 (pSoapConn->path != nullptr) ? pSoapConn->path : "", "1.1");
        stat = postHdr(pOut, text, nullptr);
    }
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);

    /* The host, cut to the line buffer, and ":port" unless the port is 80. */
    const char* host = (pSoapConn->host != nullptr) ? pSoapConn->host : "";
    size_t hostLen = strnlen(host, sizeof(text) - 1);
    memcpy(text, host, hostLen);
    text[hostLen] = '\0';
    if (pSoapConn->port != 80) {
        char port[16];
        port[0] = ':';
        rtxIntToCharStr(pSoapConn->port, port + 1, sizeof(port) - 1, 0);
        size_t portLen = strnlen(port, sizeof(text) - 1 - hostLen);
        memcpy(text + hostLen, port, portLen);
        text[hostLen + portLen] = '\0';
    }
    stat = postHdr(pOut, "Host", text);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);

    stat = postHdr(pOut, "Content-Type",
                   (pSoapConn->soapVersion == 1) ? "application/soap+xml; charset=utf-8"
                                                 : "text/xml; charset=utf-8");
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);

    if (pSoapConn->soapAction != nullptr) {
        stat = postHdr(pOut, "SOAPAction", pSoapConn->soapAction);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }

    if (contentLength > 0) {
        rtxUIntToCharStr(contentLength, text, sizeof(text), 0);
        stat = postHdr(pOut, "Content-Length", text);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }

    stat = postHdr(pOut, "Connection", pSoapConn->keepAlive ? "keep-alive" : "close");
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);

    rtxDiagPrint(pctxt, "\n");
    return putBytes(pOut, CRLF, sizeof(CRLF));
}

int rtxHttpPostHdr(RtxSoapConn* pSoapConn, const char* name, const char* value) {
    HeaderOut out = {pSoapConn, nullptr};
    return postHdr(&out, name, value);
}

int rtxHttpPost(RtxSoapConn* pSoapConn, uint32_t contentLength) {
    HeaderOut out = {pSoapConn, nullptr};
    return postHead(&out, contentLength);
}

int rtxSoapSendHttp(RtxSoapConn* pSoapConn, const char* text) {
    RtxContext* pctxt = pSoapConn->pctxt;
    if (text == nullptr)
        text = "";
    uint32_t length = rtxUTF8LenBytes(text);

    /* The encoder wrote into the context buffer; what follows goes to the
     * attached stream. */
    pctxt->flags &= ~RTXCTXT_BUFFER_MODE;

    /* The header block is collected and goes out with the text in one
     * write (one send on a socket stream); a text too large to be worth the
     * copy follows the header block in a write of its own. */
    uint8_t local[SEND_COLLECT_LOCAL];
    RtxMemBuf collect;
    rtxMemBufInitBuffer(pctxt, &collect, local, sizeof(local), 0);
    HeaderOut out = {pSoapConn, &collect};
    int stat = postHead(&out, length);
    bool textCollected = (stat >= 0 && length <= SEND_COLLECT_MAX);
    if (textCollected)
        stat = rtxMemBufAppend(&collect, (const uint8_t*)text, length);
    if (stat >= 0)
        stat = rtxWriteBytes(pctxt, collect.data, collect.used);
    rtxMemBufFree(&collect);
    if (stat < 0)
        return LOG_RTERR(pctxt, stat);
    if (!textCollected) {
        stat = rtxWriteBytes(pctxt, (const uint8_t*)text, length);
        if (stat < 0)
            return LOG_RTERR(pctxt, stat);
    }
    rtxDiagPrint(pctxt, "%s\n", text);

    RtxStream* pStream = pctxt->pStream;
    if (pStream != nullptr && pStream->flush != nullptr)
        return pStream->flush(pStream);
    return 0;
}
