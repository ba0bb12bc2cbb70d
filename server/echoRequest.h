/* echoRequest.h - one request's work in the echo server, apart from the
 * connection: the request context over a body held in memory, the decode
 * with a test row's decoder, the encode of the same record with its
 * response encoder into the server context's buffer.
 *
 * The server calls these for every request; the in-process benchmark and
 * the drift measurement call the same ones, so they time what the server
 * does. One request at a time: the decoded record is one static store. */
#ifndef ECHOREQUEST_H
#define ECHOREQUEST_H

#include <stddef.h>

#include "rtxContext.h"

/* Row of the test table for a test name: the name without its first four
 * characters (whatever they are, usually "echo") is compared exactly with
 * each row. -1 for no name, a name shorter than 5 characters, or no row. */
int echoRequestTestIndex(const char* name);

/* Initializes the request context (diagnostics on when verbose). On a
 * failure prints "Context initialization failed." and the errors, frees
 * the context and returns the status: the process cannot go on. */
int echoRequestInit(RtxContext* pReqCtxt, /* OUT: the request context */
                    OSBOOL verbose);

/* Attaches a memory stream over the body (not copied: it must outlive the
 * request context's use of it). On a failure prints
 * "Server: rtxStreamMemoryAttach failed" and the errors; returns the
 * status. */
int echoRequestAttach(RtxContext* pReqCtxt, const char* body, size_t length);

/* Decodes the body with the row's decoder in the request context, then
 * encodes the same record with the row's response encoder into the
 * server context's encode buffer (reused; reset first). With trace, prints
 * the outcome of each step. Returns 0 with the document, NUL-terminated,
 * at pSrvCtxt->buffer.data, or the status of the failed step. What the
 * encode added to the record's namespace lists is released from the
 * server context's heap either way; the rest of the record stays in the
 * request context until echoRequestFree. */
int echoRequestRun(RtxContext* pSrvCtxt, /* server context: encode buffer */
                   RtxContext* pReqCtxt, /* request context: stream, values */
                   int row,              /* 0 .. ECHO_TEST_COUNT-1 */
                   OSBOOL trace);

/* Closes the request context's stream and frees the context. */
void echoRequestFree(RtxContext* pReqCtxt);

#endif
