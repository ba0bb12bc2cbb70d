/* rtxSOAP.h - HTTP over a socket stream: the connection record, accepting
 * and connecting, reading one message (start line, headers, body) and
 * sending one message (header block and text).
 *
 * Everything is read from and written to the stream attached to the
 * record's context. Lines are cut from the input the stream lends
 * (rtxStreamPeek: one receive brings a typical request, head and body, into
 * the socket stream's buffer), or read one byte at a time from a stream
 * that cannot lend; a body is taken from what is already received first.
 * What is received beyond a message stays in the stream for the next one.
 * A message is sent with one write: header block and text together. The
 * reader is the
 * server's whole attack surface, so it is bounded: the header block
 * (start lines and header lines of all status-100 rounds, over-long lines
 * included) may not pass RTXSOAP_MAX_HEADER_BYTES, a body (by length, or
 * all chunks together) may not pass RTXSOAP_MAX_BODY_BYTES, and the
 * chunk-size and chunk-end lines together may not pass
 * RTXSOAP_MAX_FRAMING_BYTES. Beyond a limit, and for a malformed
 * Content-Length or chunk-size line, the read fails with -38 and the error
 * ("HTTP error: <reason>") is recorded. Module "rtxSOAP". */
#ifndef RTXSOAP_H
#define RTXSOAP_H

#include "rtxContext.h"
#include "rtxSocket.h"

#define RTXSOAP_MAX_HEADER_BYTES  (64u * 1024u)
#define RTXSOAP_MAX_BODY_BYTES    (16u * 1024u * 1024u)
#define RTXSOAP_MAX_FRAMING_BYTES (1024u * 1024u)

/* Size of the buffers for start and header lines, and for chunk lines. */
#define RTXSOAP_LINE_BUFSIZE  1024
#define RTXSOAP_CHUNK_BUFSIZE 80

typedef struct RtxSoapConn {
    RtxContext* pctxt;      /* heap of the text copies; its stream is the connection */
    RtxSocket socket;       /* the connected socket; -1 = none */
    int soapVersion;        /* 1: SOAP 1.2 content type for sending */
    const char* url;        /* URL given at preparation, or "http://" + last Host value */
    char* host;             /* heap copy of the URL's host part, or null */
    int port;               /* the URL's port; 80 when it names none */
    char* path;             /* heap copy of the URL's text after host/port "/", or null */
    char* soapAction;       /* heap copy of this message's SOAPAction value, or null */
    uint8_t keepAlive;      /* 1: send "Connection: keep-alive", else "close" */
    uint8_t chunked;        /* 1: this message's body is chunked */
    uint32_t contentLength; /* this message's Content-Length; after a chunked body its length */
    const char* initUrl;    /* the URL given at preparation (url is reset to it) */
    OSBOOL accepted;        /* 1: the connection was accepted, so what we send is a reply */
} RtxSoapConn;

/* Prepares the record from a URL (may be null). A null record ends the
 * process (assertion). Returns 0, or -10 when a copy cannot be made. */
int rtxSoapInitConn(RtxSoapConn* pSoapConn, RtxContext* pctxt, int soapVersion, const char* url);

/* Waits for one connection on listenSocket and attaches a readable,
 * writable, unbuffered socket stream over it. Returns 0 or the status. */
int rtxSoapAcceptConn(RtxSocket listenSocket, RtxSoapConn* pSoapConn);

/* Connects to host:port (three tries) and attaches a socket stream. */
int rtxSoapConnect(RtxSoapConn* pSoapConn);

/* Reads the start line and header block of one message and records the
 * Host, Content-Length, Transfer-Encoding and SOAPAction headers; the fields
 * of the previous message are cleared first. Status-100 blocks are passed
 * over. Returns 0 for status 0 (a request), 200, 400 or 500; -38 for any
 * other status ("HTTP error: <status>"), an exceeded limit or a header
 * that rtxHttpParseHdr refuses (a NUL counts as a control character). */
int rtxSoapRecvHttp(RtxSoapConn* pSoapConn);

/* Reads the body into a NUL-terminated buffer. With *ppBuf null a buffer is
 * allocated from the context heap (null for an empty chunked body). With a
 * caller's buffer (Content-Length bodies only) the caller must provide at
 * least contentLength + 1 bytes. Returns 0, -38, -10 or a read status
 * (-29: the peer closed early). */
int rtxSoapRecvHttpContent(RtxSoapConn* pSoapConn, char** ppBuf /* IN/OUT */);

/* Reads one line (ending at CR LF, LF or 0xFF) into buf, cut to size - 1
 * characters; the rest of a long line is dropped (at most
 * RTXSOAP_MAX_HEADER_BYTES bytes are read). Returns 0, -17 for a line that
 * ended at 0xFF or a size below 2, -38 beyond the limit, or a read status. */
int rtxSoapRecvHttpLine(RtxSoapConn* pSoapConn, char* buf, int size);

/* Records one header when its name is a known one. A null value (a line
 * without ":") records nothing. Returns 0 or -38 (malformed or too large
 * Content-Length, a SOAPAction value holding a control character other
 * than TAB, which the reply would carry back, or no memory for a copy). */
int rtxHttpParseHdr(RtxSoapConn* pSoapConn, const char* name, const char* value);

/* Matches a header name (ending at NUL or '"') against a pattern: ASCII
 * letters fold to lower case, "-" matches any one character, "*" any run.
 * Returns 0 for a match. */
int rtxHttpTagCmp(const char* text, const char* pattern);

/* Sends the header block and the NUL-terminated text (null = empty) in one
 * write (a text above 64 KiB in a second one); RTXCTXT_BUFFER_MODE is
 * cleared first. Returns 0 or the status. */
int rtxSoapSendHttp(RtxSoapConn* pSoapConn, const char* text);

/* Writes the header block for a body of contentLength bytes, up to and
 * including the empty line. A reply (accepted connection) starts with
 * "HTTP/1.1 200 OK", a request with "POST /<path> HTTP/1.1". */
int rtxHttpPost(RtxSoapConn* pSoapConn, uint32_t contentLength);

/* Writes "name: value" CR LF, "name" CR LF without a value, or CR LF alone
 * without a name. */
int rtxHttpPostHdr(RtxSoapConn* pSoapConn, const char* name, const char* value);

#endif
