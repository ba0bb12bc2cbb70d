/* rtXmlLibxml2IF.h - SAX front end: start-element, end-element and
 * character callbacks over the libxml2 SAX parser.
 *
 * An application makes a reader on a context, registers its callbacks and
 * calls rtSaxCParse: the context's memory buffer is parsed in one go, or,
 * when a stream is attached, the stream is read in chunks of up to 2048
 * bytes and fed to the library's push parser, one document per call. A
 * stream that carries several documents is split where a new XML
 * declaration begins after the previous root element has closed.
 *
 * The library is set up per parser context to stay off the network and to
 * load nothing external: no DTD loading, no entity substitution, no huge
 * documents, and an entity loader that refuses every resource while a parse
 * runs. The library is initialized once and cleaned up at process exit.
 * Errors are recorded under the module name "rtXmlLibxml2IF". */
#ifndef RTXMLLIBXML2IF_H
#define RTXMLLIBXML2IF_H

#include "rtxContext.h"

#include <libxml/parser.h>

/* Callbacks; their results are ignored. attrs holds name and value texts
 * in pairs, ended by a null (null when the tag has no attributes). */
typedef int (*RtSaxCStartElementFunc)(void* userData, const char* localName, const char* qName,
                                      const char* const* attrs);
typedef int (*RtSaxCEndElementFunc)(void* userData, const char* localName, const char* qName);
typedef int (*RtSaxCCharactersFunc)(void* userData, const char* chars, int length);

/* Size of the error text kept in the reader, NUL included. */
#define RTSAXC_ERRTEXT_SIZE 128
/* Size of the chunk buffer of a stream parse. */
#define RTSAXC_CHUNK_SIZE 2048

typedef struct RtSaxCReader {
    RtxContext* pctxt;
    void* userData;                      /* handed to the callbacks */
    xmlSAXHandler saxHandler;            /* SAX1 form, six handlers set */
    xmlParserCtxtPtr parserCtxt;         /* of the current or last parse */
    xmlSAXLocatorPtr locator;            /* from setDocumentLocator */
    char errorText[RTSAXC_ERRTEXT_SIZE]; /* last parser message */
    RtSaxCStartElementFunc startElement; /* may be null */
    RtSaxCEndElementFunc endElement;     /* may be null */
    RtSaxCCharactersFunc characters;     /* may be null */
    int32_t depth;                       /* open elements of the document */
    OSBOOL rootClosed;                   /* the root element has ended */
} RtSaxCReader;

/* Makes a reader in the context's heap with the given callbacks (each may
 * be null). Returns null when the heap is exhausted. */
RtSaxCReader* rtSaxCCreateXmlReader(RtxContext* pctxt, void* userData,
                                    RtSaxCStartElementFunc startElement,
                                    RtSaxCEndElementFunc endElement,
                                    RtSaxCCharactersFunc characters);

/* Parses one document: the context buffer from its byteIndex to its size
 * when no stream is attached, else the next document of the stream. The
 * context's error list is cleared first. Returns 0; -22 (not recorded) for
 * a null reader or one without context; -26 recorded when the library
 * cannot make a parser context, or with the parser's message and position
 * when the document is not well-formed; -10 recorded when the chunk buffer
 * cannot be made; a stream read failure, recorded. */
int rtSaxCParse(RtSaxCReader* pReader);

/* Gives the reader back to its context's heap. Returns 0, or -22 for a
 * null reader or one without context. The chunk buffer stays with the
 * context, so that the next reader reads on from the held bytes. */
int rtSaxCReleaseReader(RtSaxCReader* pReader);

/* Sets up the library's global state once for all threads. Returns 0. */
int rtSaxCEnableThreadSafety(void);

/* Set by rtSaxCEnableThreadSafety. */
extern OSBOOL g_manual_cleanup;

#endif
