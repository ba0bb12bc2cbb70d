/* rtXmlLibxml2IF.cpp - SAX front end over libxml2 (see the header).
 *
 * Safety settings are made on each parser context, never process-wide:
 * XML_PARSE_NONET, no XML_PARSE_NOENT, no XML_PARSE_DTDLOAD, no
 * XML_PARSE_HUGE. While a parse runs, the library's external entity loader
 * is replaced by one that loads nothing, and the previous one is put back
 * afterwards. */
#include "rtXmlLibxml2IF.h"

#include "rtXmlContext.h"
#include "rtxCharStr.h"
#include "rtxDiag.h"
#include "rtxError.h"
#include "rtxMemory.h"
#include "rtxStream.h"

#include <libxml/parserInternals.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define RTX_THIS_MODULE "rtXmlLibxml2IF"

OSBOOL g_manual_cleanup = 0;

/* Options of every parser context made here. */
static const int kParseOptions = XML_PARSE_NONET;

/* ---- library set-up ---- */

static void initLibrary() {
    // The static flag makes xmlInitParser and the atexit registration of xmlCleanupParser happen
    // once per process, however many readers are made.
    static bool initialized = false;
    if (!initialized) {
        initialized = true;
        xmlInitParser();
        atexit(xmlCleanupParser);
    }
}

/* The entity loader in force while a parse runs: every external resource
 * (DTD, external entity, network or file) is refused. */
static xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    // A loader that returns null gives the library no input for the resource, so every DTD or
    // external entity reference fails to load.
    return nullptr;
}

/* Installs the refusing loader for the lifetime of the object. */
struct LoaderGuard {
    // The loader in force before construction. The destructor puts it back, so the global loader
    // is left as it was found once the guard goes out of scope.
    xmlExternalEntityLoader saved;
    LoaderGuard() : saved(xmlGetExternalEntityLoader()) {
        xmlSetExternalEntityLoader(refuseExternalEntity);
    }
    ~LoaderGuard() {
        xmlSetExternalEntityLoader(saved);
    }
};

/* ---- handlers ---- */

static RtXmlCtxtAppInfo* xmlInfo(RtSaxCReader* pReader) {
    // A reader without a context gets null here, and every handler then behaves as though no skip
    // level were set.
    return (pReader->pctxt == nullptr) ? nullptr : rtXmlGetCtxtAppInfo(pReader->pctxt);
}

/* TRUE when events at the current depth are not to be delivered. */
static bool skipping(RtSaxCReader* pReader) {
    RtXmlCtxtAppInfo* pInfo = xmlInfo(pReader);
    // saxSkipLevel 0 means deliver everything. With a level of 3, events at saxDepth 3 or deeper
    // are dropped, and events at depth 2 go through.
    return pInfo != nullptr && pInfo->saxSkipLevel != 0 && pInfo->saxDepth >= pInfo->saxSkipLevel;
}

// The locator is kept so that saxError can ask for the line and column. beginDocument clears it
// before each parse.
static void saxSetDocumentLocator(void* ctx, xmlSAXLocatorPtr loc) {
    ((RtSaxCReader*)ctx)->locator = loc;
}

static void saxStartElement(void* ctx, const xmlChar* name, const xmlChar** atts) {
    RtSaxCReader* pReader = (RtSaxCReader*)ctx;
    // depth counts every element, skipped or not, and drives rootClosed. saxDepth counts
    // separately for the skip logic.
    pReader->depth++;
    RtXmlCtxtAppInfo* pInfo = xmlInfo(pReader);
    if (pInfo != nullptr) {
        pInfo->saxCharsSeen = 0;
        pInfo->saxDepth++;
        // A negative skip level stops the parse at the next start tag. The resulting
        // XML_ERR_USER_STOP is not treated as a failure by parseFailed.
        if (pInfo->saxSkipLevel < 0) {
            xmlStopParser(pReader->parserCtxt);
            return;
        }
        // The element is counted but not delivered, so that its matching end tag can find the same
        // depth.
        if (pInfo->saxSkipLevel > 0 && pInfo->saxDepth >= pInfo->saxSkipLevel)
            return;
    }
    if (pReader->startElement != nullptr) {
        const char* qName = (const char*)name;
        // The local name is the text after the first colon. "a:b" gives local "b" and qName "a:b";
        // "b" gives "b" for both. The attributes go out as the library's name/value pairs.
        const char* colon = strchr(qName, ':');
        const char* localName = (colon != nullptr) ? colon + 1 : qName;
        pReader->startElement(pReader->userData, localName, qName, (const char* const*)atts);
    }
}

static void saxEndElement(void* ctx, const xmlChar* name) {
    RtSaxCReader* pReader = (RtSaxCReader*)ctx;
    // The skip test runs before saxDepth is lowered, so an end tag is dropped exactly when its
    // start tag was.
    if (!skipping(pReader) && pReader->endElement != nullptr) {
        const char* qName = (const char*)name;
        const char* colon = strchr(qName, ':');
        const char* localName = (colon != nullptr) ? colon + 1 : qName;
        pReader->endElement(pReader->userData, localName, qName);
    }
    RtXmlCtxtAppInfo* pInfo = xmlInfo(pReader);
    if (pInfo != nullptr) {
        // Closing the element at the skip level clears the level. For example, with level 3 the
        // end of the depth-3 element resets it to 0 before depth goes to 2, so later siblings are
        // delivered again.
        if (pInfo->saxSkipLevel > 0 && pInfo->saxSkipLevel == pInfo->saxDepth)
            pInfo->saxSkipLevel = 0;
        pInfo->saxDepth--;
        pInfo->saxCharsSeen = 0;
    }
    // The depth > 0 test stops an unmatched end tag from driving the count negative. Reaching 0
    // marks the root as closed, which parseStream uses to split documents.
    if (pReader->depth > 0 && --pReader->depth == 0)
        pReader->rootClosed = TRUE;
}

static void saxCharacters(void* ctx, const xmlChar* ch, int len) {
    RtSaxCReader* pReader = (RtSaxCReader*)ctx;
    if (!skipping(pReader) && pReader->characters != nullptr)
        pReader->characters(pReader->userData, (const char*)ch, len);
}

static void saxCdataBlock(void* ctx, const xmlChar* value, int len) {
    RtSaxCReader* pReader = (RtSaxCReader*)ctx;
    // CDATA is delivered like character data, but it also sets saxCharsSeen, which plain
    // characters leave alone.
    if (skipping(pReader))
        return;
    RtXmlCtxtAppInfo* pInfo = xmlInfo(pReader);
    if (pInfo != nullptr)
        pInfo->saxCharsSeen = 1;
    if (pReader->characters != nullptr)
        pReader->characters(pReader->userData, (const char*)value, len);
}

/* Appends text to buf (NUL-terminated, capacity bufsize), cutting it off
 * when the room runs out. */
static void appendText(char* buf, size_t bufsize, const char* text) {
    size_t len = strlen(buf);
    // A buffer that is already full takes nothing. For example, with bufsize 8 and buf "abc",
    // appending "defgh" is cut to "defg".
    if (len + 1 >= bufsize)
        return;
    size_t n = strlen(text);
    if (n > bufsize - 1 - len)
        n = bufsize - 1 - len;
    memcpy(buf + len, text, n);
    buf[len + n] = '\0';
}

static void saxError(void* ctx, const char* msg, ...) {
    RtSaxCReader* pReader = (RtSaxCReader*)ctx;
    // The formatted message may use up to 1256 bytes here, but only RTSAXC_ERRTEXT_SIZE bytes, NUL
    // included, survive into errorText.
    char text[1256];
    va_list args;
    va_start(args, msg);
    vsnprintf(text, sizeof(text), msg, args);
    va_end(args);
    if (pReader == nullptr)
        return;
    if (pReader->locator != nullptr && pReader->parserCtxt != nullptr) {
        size_t len = strlen(text);
        // The trailing newline is dropped so that the position lands on the same line; a single
        // newline is added after the column.
        if (len > 0 && text[len - 1] == '\n')
            text[len - 1] = '\0';
        char num[16];
        appendText(text, sizeof(text), ", line = ");
        rtxIntToCharStr(pReader->locator->getLineNumber(pReader->parserCtxt), num, sizeof(num), 0);
        appendText(text, sizeof(text), num);
        appendText(text, sizeof(text), ", column = ");
        rtxIntToCharStr(pReader->locator->getColumnNumber(pReader->parserCtxt), num, sizeof(num),
                        0);
        appendText(text, sizeof(text), num);
        appendText(text, sizeof(text), "\n");
    }
    // errorText is cleared first, so each message overwrites the previous one and only the last
    // message is kept.
    pReader->errorText[0] = '\0';
    appendText(pReader->errorText, sizeof(pReader->errorText), text);
}

/* ---- reader ---- */

RtSaxCReader* rtSaxCCreateXmlReader(RtxContext* pctxt, void* userData,
                                    RtSaxCStartElementFunc startElement,
                                    RtSaxCEndElementFunc endElement,
                                    RtSaxCCharactersFunc characters) {
    // The zeroed allocation leaves every SAX handler not set below as null, and parserCtxt,
    // locator and depth start empty.
    RtSaxCReader* pReader = (RtSaxCReader*)rtxMemHeapAllocZ(pctxt, sizeof(RtSaxCReader));
    if (pReader == nullptr)
        return nullptr;
    pReader->startElement = startElement;
    pReader->endElement = endElement;
    pReader->characters = characters;
    pReader->saxHandler.setDocumentLocator = saxSetDocumentLocator;
    pReader->saxHandler.startElement = saxStartElement;
    pReader->saxHandler.endElement = saxEndElement;
    pReader->saxHandler.characters = saxCharacters;
    pReader->saxHandler.error = saxError;
    pReader->saxHandler.cdataBlock = saxCdataBlock;
    pReader->userData = userData;
    pReader->pctxt = pctxt;
    // Calling this on every creation is harmless, because initLibrary does its work only once.
    initLibrary();
    return pReader;
}

/* Prepares the reader's per-document state. */
static void beginDocument(RtSaxCReader* pReader) {
    // Per-document state is reset before each rtSaxCParse. In stream mode, only the bytes held in
    // the context's chunk buffer carry over between calls.
    pReader->depth = 0;
    pReader->rootClosed = FALSE;
    pReader->locator = nullptr;
    pReader->errorText[0] = '\0';
}

/* TRUE when the parser reported a failure other than a stop asked for by
 * the skip level. */
static bool parseFailed(xmlParserCtxtPtr parserCtxt, int ret) {
    // A stop requested through a negative skip level ends the parse early without counting as a
    // failure.
    if (parserCtxt->errNo == XML_ERR_USER_STOP)
        return false;
    return ret != 0 || !parserCtxt->wellFormed;
}

static int parseMemory(RtSaxCReader* pReader, bool* pFailed) {
    RtxContext* pctxt = pReader->pctxt;
    RtxCtxtBuffer* pBuf = &pctxt->buffer;
    // start is clamped to size so the length below cannot underflow; a byteIndex past the end
    // gives an empty parse.
    uint32_t start = (pBuf->byteIndex < pBuf->size) ? pBuf->byteIndex : pBuf->size;
    const char* data = (pBuf->data == nullptr) ? "" : (const char*)pBuf->data + start;
    xmlParserCtxtPtr parserCtxt = xmlCreateMemoryParserCtxt(data, (int)(pBuf->size - start));
    if (parserCtxt == nullptr)
        return LOG_RTERRNEW(pctxt, RTERR_XMLPARSE);
    xmlCtxtUseOptions(parserCtxt, kParseOptions);
    pReader->parserCtxt = parserCtxt;
    // The library's own handler is put back before xmlFreeParserCtxt, so the free works on the
    // handler the library made rather than on the reader's embedded one.
    xmlSAXHandlerPtr librarySax = parserCtxt->sax;
    parserCtxt->sax = &pReader->saxHandler;
    // The handlers receive this value as ctx.
    parserCtxt->userData = pReader;
    int ret;
    {
        // The refusing loader is in force only while xmlParseDocument runs.
        LoaderGuard guard;
        ret = xmlParseDocument(parserCtxt);
    }
    *pFailed = parseFailed(parserCtxt, ret);
    parserCtxt->sax = librarySax;
    // Clearing the pointer keeps the handlers and feedParser from using the context after it is
    // freed.
    pReader->parserCtxt = nullptr;
    xmlFreeParserCtxt(parserCtxt);
    // A document that is not well-formed still returns 0 here; that failure reaches the caller
    // through *pFailed.
    return 0;
}

/* Start of a new document: an optional UTF-8 byte-order mark, "<?xml" and
 * white space. Returns 1 for a whole match, 2 when the n bytes are a proper
 * beginning of one (more input decides), 0 otherwise. */
static int matchDocStart(const uint8_t* p, uint32_t n) {
    static const uint8_t kBom[] = {0xEF, 0xBB, 0xBF};
    static const char kDecl[] = "<?xml";
    uint32_t i = 0;
    // A match is at most 9 bytes: a 3-byte BOM, "<?xml" and one white-space byte. For example,
    // "<?xm" returns 2, "<?xml " returns 1, and "<?xml-stylesheet" returns 0.
    if (p[0] == kBom[0]) {
        for (; i < 3; i++) {
            if (i == n)
                return 2;
            if (p[i] != kBom[i])
                return 0;
        }
    }
    for (uint32_t k = 0; k < 5; k++, i++) {
        if (i == n)
            return 2;
        if (p[i] != (uint8_t)kDecl[k])
            return 0;
    }
    if (i == n)
        return 2;
    uint8_t c = p[i];
    // The white-space byte separates a declaration from other processing instructions whose target
    // begins with "xml".
    return (c == ' ' || c == '\t' || c == '\r' || c == '\n') ? 1 : 0;
}

/* Feeds len bytes to the push parser, making it on first use. */
static int feedParser(RtSaxCReader* pReader, const uint8_t* data, uint32_t len, int terminate,
                      int* pRet) {
    RtxContext* pctxt = pReader->pctxt;
    if (len > 0) {
        rtxDiagPrint(pctxt, "ParseChunk: len = %d\n", (int)len);
        rtxDiagPrintChars(pctxt, (const char*)data, len);
    }
    // The push context is made on the first non-empty chunk. A stream that yields nothing
    // therefore never gets one, and parseStream reports no failure for it.
    if (pReader->parserCtxt == nullptr) {
        if (len == 0)
            return 0;
        xmlParserCtxtPtr parserCtxt =
            xmlCreatePushParserCtxt(&pReader->saxHandler, pReader, nullptr, 0, "");
        if (parserCtxt == nullptr)
            return LOG_RTERRNEW(pctxt, RTERR_XMLPARSE);
        xmlCtxtUseOptions(parserCtxt, kParseOptions);
        pReader->parserCtxt = parserCtxt;
    }
    *pRet = xmlParseChunk(pReader->parserCtxt, (const char*)data, (int)len, terminate);
    return 0;
}

static int parseStream(RtSaxCReader* pReader, bool* pFailed) {
    RtxContext* pctxt = pReader->pctxt;
    // The chunk buffer lives on the context across calls and readers. Bytes after a document
    // boundary stay in it for the next rtSaxCParse.
    RtxCtxtBuffer* pBuf = (RtxCtxtBuffer*)pctxt->pSaxBuf;
    if (pBuf == nullptr) {
        pBuf = (RtxCtxtBuffer*)rtxMemHeapAllocZ(pctxt, sizeof(RtxCtxtBuffer));
        uint8_t* data =
            (pBuf == nullptr) ? nullptr : (uint8_t*)rtxMemHeapAlloc(pctxt, RTSAXC_CHUNK_SIZE);
        if (data == nullptr) {
            rtxMemHeapFreePtr(pctxt, pBuf);
            return LOG_RTERRNEW(pctxt, RTERR_NOMEM);
        }
        pBuf->data = data;
        pBuf->size = RTSAXC_CHUNK_SIZE;
        pBuf->dynamic = 1;
        pctxt->pSaxBuf = pBuf;
    }
    int ret = 0;
    int stat = 0;
    LoaderGuard guard;
    for (;;) {
        // byteIndex is the number of unfed bytes kept at the front of the buffer from the previous
        // round.
        uint32_t held = pBuf->byteIndex;
        int nread = 0;
        // With a full buffer nothing is read; nread stays 0, but atEnd stays false because held
        // equals size.
        if (held < pBuf->size) {
            nread = rtxStreamRead(pctxt, pBuf->data + held, pBuf->size - held);
            if (nread < 0) {
                stat = LOG_RTERR(pctxt, nread);
                break;
            }
        }
        uint32_t len = held + (uint32_t)nread;
        // The end of the stream is a read of 0 bytes with room to spare. For example, with 10
        // bytes held, those 10 go out as the final, terminating chunk.
        bool atEnd = (nread == 0 && held < pBuf->size);
        if (atEnd) {
            /* The rest goes to the parser as the last chunk. */
            stat = feedParser(pReader, pBuf->data, len, 1, &ret);
            pBuf->byteIndex = 0;
            break;
        }
        rtxDiagPrintChars(pctxt, (const char*)pBuf->data, len);

        /* Feed up to the next possible document start; it begins a new
         * document only when the root element has closed by then. */
        uint32_t pos = 0, fed = 0;
        bool newDoc = false, hold = false;
        // Bytes before each whole match are fed first, so rootClosed reflects them. A declaration
        // met while the root is still open is passed on to the parser with the rest of the text.
        while (pos < len && stat == 0) {
            int m = matchDocStart(pBuf->data + pos, len - pos);
            if (m == 0) {
                pos++;
                continue;
            }
            stat = feedParser(pReader, pBuf->data + fed, pos - fed, 0, &ret);
            fed = pos;
            // A partial match at the end of the data is held back, so the next read can decide
            // whether it starts a document.
            if (m == 2) {
                hold = true;
                break;
            }
            if (pReader->rootClosed) {
                newDoc = true;
                break;
            }
            pos++;
        }
        if (stat != 0)
            break;
        // When no marker stopped the scan, everything read is fed.
        if (!hold && !newDoc) {
            stat = feedParser(pReader, pBuf->data + fed, len - fed, 0, &ret);
            fed = len;
            if (stat != 0)
                break;
        }
        // Holding with nothing fed and a full buffer would keep all the bytes and leave no room to
        // read more, so they are fed instead.
        if (hold && fed == 0 && len == pBuf->size) {
            /* Cannot happen with a 2048-byte buffer and markers of at most
             * 9 bytes; guards against a loop that reads nothing. */
            stat = feedParser(pReader, pBuf->data, len, 0, &ret);
            fed = len;
        }
        // Unfed bytes move to the front of the buffer. For example, with len 2048 and fed 2044, 4
        // bytes stay and byteIndex becomes 4.
        memmove(pBuf->data, pBuf->data + fed, len - fed);
        pBuf->byteIndex = len - fed;
        if (newDoc) {
            rtxDiagPrint(pctxt, "Start of new document detected..\n");
            // An empty terminating chunk ends the current document; the new declaration stays in
            // the buffer for the next call.
            stat = feedParser(pReader, nullptr, 0, 1, &ret);
            break;
        }
    }
    // The push context is freed at the end of every call, so each call parses at most one
    // document.
    if (pReader->parserCtxt != nullptr) {
        *pFailed = parseFailed(pReader->parserCtxt, ret);
        xmlFreeParserCtxt(pReader->parserCtxt);
        pReader->parserCtxt = nullptr;
    } else {
        *pFailed = false;
    }
    return stat;
}

int rtSaxCParse(RtSaxCReader* pReader) {
    // This return value is not recorded in the context's error list.
    if (pReader == nullptr || pReader->pctxt == nullptr)
        return RTERR_NOTINIT;
    RtxContext* pctxt = pReader->pctxt;
    rtxErrReset(pctxt);
    beginDocument(pReader);
    bool failed = false;
    int stat =
        (pctxt->pStream == nullptr) ? parseMemory(pReader, &failed) : parseStream(pReader, &failed);
    if (stat != 0)
        return stat;
    if (failed) {
        // The last parser message, with its position when known, is attached to the recorded
        // error.
        rtxErrAddStrParm(pctxt, pReader->errorText);
        return LOG_RTERRNEW(pctxt, RTERR_XMLPARSE);
    }
    return 0;
}

int rtSaxCReleaseReader(RtSaxCReader* pReader) {
    if (pReader == nullptr || pReader->pctxt == nullptr)
        return RTERR_NOTINIT;
    RtxContext* pctxt = pReader->pctxt;
    // The reader is freed only when rtxMemHeapCheckPtr finds it in the context's heap.
    if (rtxMemHeapCheckPtr(pctxt, pReader))
        rtxMemHeapFreePtr(pctxt, pReader);
    return 0;
}

int rtSaxCEnableThreadSafety(void) {
    // The flag is set before the library's once-only set-up runs.
    g_manual_cleanup = 1;
    initLibrary();
    return 0;
}
