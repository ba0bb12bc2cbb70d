/* echoOracle.h - the judgment of one echoed request by its meaning, shared
 * by the whole-path fuzz target, the differential test and the black-box
 * test (header-only; link echogen_lib and LibXml2, or the echoOracle
 * interface library).
 *
 * When the server replies to a request, the request must be what an XML
 * processor reads as a namespace-well-formed document (libxml2 without
 * network access, without entity substitution and without attribute
 * defaults from a document type declaration), and the reply's echo element
 * must equal the request's by schema type (echoCompare.h). A few forms
 * that libxml2 refuses are accepted by the reader on purpose and change no
 * value; toleratedRequestError lists them. */
#ifndef ECHOORACLE_H
#define ECHOORACLE_H

#include "echoCompare.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <string>
#include <vector>

namespace echocmp {

/* The libxml2 errors of a request that the reader accepts on purpose and
 * that change no value (every error in a document type declaration
 * counts: the reader takes no markup declaration there):
 *  - a colon in the target of a processing instruction (passed over
 *    unparsed wherever it stands);
 *  - a namespace name that is not an absolute URI (a warning of libxml2;
 *    the namespace constraints do not ask for it). */
inline bool toleratedRequestError(int code) {
    switch (code) {
    case XML_NS_ERR_COLON: /* a colon in a processing instruction's target */
    case XML_WAR_NS_URI:
    case XML_WAR_NS_URI_RELATIVE:
        return true;
    default:
        return false;
    }
}

/* The errors of one libxml2 parse. */
struct ParseErrors {
    std::string first; /* message of the first error that is not tolerated */
    int firstCode = 0; /* and its code */
};

/* The places where an Envelope start tag may begin ("<" and a name whose
 * local part is Envelope), at most 16, in document order (the differential
 * test's mutations find the request's elements from the first). */
inline std::vector<size_t> envelopeStarts(const std::string& t) {
    std::vector<size_t> out;
    for (size_t p = t.find("Envelope"); p != std::string::npos && out.size() < 16;
         p = t.find("Envelope", p + 1)) {
        size_t b = p;
        while (b > 0 && t[b - 1] != '<' &&
               (std::isalnum(static_cast<unsigned char>(t[b - 1])) || t[b - 1] == ':' ||
                t[b - 1] == '_' || t[b - 1] == '-' || t[b - 1] == '.')) {
            b--;
        }
        if (b > 0 && t[b - 1] == '<') {
            out.push_back(b - 1);
        }
    }
    return out;
}

inline void collectParseError(void* arg, xmlErrorPtr error) {
    ParseErrors* e = static_cast<ParseErrors*>(arg);
    if (error->level == XML_ERR_WARNING && !toleratedRequestError(error->code)) {
        return; /* other warnings (such as an unknown version) change nothing */
    }
    if (e->first.empty() && !toleratedRequestError(error->code)) {
        e->firstCode = error->code;
        e->first = "libxml2 error " + std::to_string(error->code) +
                   (error->message != nullptr ? std::string(": ") + error->message : "");
        while (!e->first.empty() && e->first.back() == '\n') {
            e->first.pop_back();
        }
    }
}

/* One libxml2 parse of text (recovering from tolerated errors). */
inline Doc parseCollecting(const std::string& text, ParseErrors* errors) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) {
        errors->first = "no memory for the parser";
        return Doc();
    }
    xmlSetStructuredErrorFunc(errors, collectParseError);
    /* RECOVER: a tolerated error does not end the parse */
    Doc doc(xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "request.xml",
                              nullptr, XML_PARSE_NONET | XML_PARSE_RECOVER));
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeParserCtxt(ctxt);
    return doc;
}

/* Parses a request as the oracle reads it. Returns null with *why set when
 * libxml2 refuses it for another reason than the tolerated forms, and
 * *pCode (when given) the code of that error. */
inline Doc parseRequest(const std::string& text, std::string* why, int* pCode = nullptr) {
    ParseErrors errors;
    Doc doc = parseCollecting(text, &errors);
    if (pCode != nullptr) {
        *pCode = errors.firstCode;
    }
    if (!errors.first.empty() || doc == nullptr) {
        *why = "the request is not a namespace-well-formed document: " +
               (errors.first.empty() ? std::string("no document") : errors.first);
        return Doc();
    }
    return doc;
}

/* The oracle: "" when the reply to an echoed request is right, else what
 * is wrong (the request is no namespace-well-formed document, the reply is
 * none, or the echo elements differ by schema type). */
inline std::string judgeEcho(Comparator& cmp, const std::string& test, const std::string& request,
                             const std::string& reply) {
    std::string why;
    Doc a = parseRequest(request, &why);
    if (a == nullptr) {
        return why;
    }
    ParseErrors replyErrors;
    Doc b = parseCollecting(reply, &replyErrors);
    if (b == nullptr || !replyErrors.first.empty()) {
        return "reply: not a namespace-well-formed document: " + replyErrors.first;
    }
    std::string d = cmp.compareParsed(test, a.get(), b.get());
    return d.empty() ? "" : "the echo differs: " + d;
}

} // namespace echocmp

#endif
