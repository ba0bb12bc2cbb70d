/* echoRequest.h - one request's work in the echo server, without sockets:
 * the body is decoded with its test's request decoder in a request context
 * of its own, and the record is encoded with the test's response encoder
 * into the server context's buffer. The server and the whole-path fuzz
 * target both run it, so what one sees the other sees too.
 *
 * The request context lives for one request: memory stream over the body,
 * pull reader, decoded values. The server context lives for the whole run
 * and keeps only its encode buffer (reused from one reply to the next):
 * the namespace declarations the encoder adds to the record's lists are
 * released before the request context goes. */
#ifndef ECHOREQUEST_H
#define ECHOREQUEST_H

#include "echoTests.h"
#include "rtxContext.h"

/* Initializes a request context over a body of length bytes (input memory
 * stream; diag turns on diagnostics). Returns 0; or the status of a failed
 * initialization, after printing "Context initialization failed." and the
 * errors (the context is then freed); or the status of a failed attach,
 * after printing "Server: rtxStreamMemoryAttach failed" and the errors (the
 * context stays to be ended with echoRequestEnd). *pInit tells whether
 * echoRequestEnd must be called. */
int echoRequestBegin(RtxContext* pReqCtxt, const char* body, uint32_t length, OSBOOL diag,
                     OSBOOL* pInit);

/* Decodes the body with row's request decoder into *pRecord (zeroed first,
 * so nothing of an earlier request reaches a reply) and encodes the record
 * with the row's response encoder into the server context's buffer. With
 * trace, prints the outcome of each step. Returns the document (in the
 * server context's buffer, valid until its next encode), or null when the
 * decode or the encode failed. row must be a row of the test table. */
const char* echoRequestEcho(RtxContext* pSrvCtxt, RtxContext* pReqCtxt, int row,
                            EchoTestRecord* pRecord, OSBOOL trace);

/* Frees the request context with its memory stream. */
void echoRequestEnd(RtxContext* pReqCtxt);

#endif
