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

#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <string>
#include <vector>

namespace echocmp {

/* The libxml2 errors of a request that the reader accepts on purpose and
 * that change no value:
 *  - inside the internal subset of the document type declaration, the
 *    reader reads of a markup declaration only its keyword, literals and
 *    end, and resolves no parameter entity: see parseRequest;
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
    std::vector<int> codes;
    std::string first;       /* message of the first error that is not tolerated */
    int firstCode = 0;       /* and its code */
    bool firstInDtd = false; /* found inside a markup declaration of the internal subset */
};

/* Whether byte at of t lies in a markup declaration (from "<!" to its
 * ">") or a parameter-entity reference (from "%" to its ";", or to the
 * end of what its expansion made libxml2 read) of the internal subset of
 * t's document type declaration. The scan is the oracle's own: literals,
 * comments and processing instructions are passed over as XML writes
 * them; anything else in the subset ends the scan. */
inline bool inSubsetDeclaration(const std::string& t, size_t at) {
    size_t i = t.find("<!DOCTYPE");
    if (i == std::string::npos) {
        return false;
    }
    auto past = [&t](size_t from, char end) { /* after end, outside literals */
                                              char quote = 0;
                                              for (size_t k = from; k < t.size(); k++) {
                                                  if (quote != 0) {
                                                      quote = t[k] == quote ? 0 : quote;
                                                  } else if (t[k] == '"' || t[k] == '\'') {
                                                      quote = t[k];
                                                  } else if (t[k] == end) {
                                                      return k + 1;
                                                  }
                                              }
                                              return std::string::npos;
    };
    i = past(i + 9, '[');
    if (i == std::string::npos || i > past(t.find("<!DOCTYPE") + 9, '>')) {
        return false; /* no internal subset */
    }
    while (i < t.size()) {
        size_t end = std::string::npos;
        if (std::isspace(static_cast<unsigned char>(t[i]))) {
            i++;
            continue;
        } else if (t.compare(i, 4, "<!--") == 0) {
            end = t.find("-->", i + 4);
            end = end == std::string::npos ? end : end + 3;
        } else if (t.compare(i, 2, "<?") == 0) {
            end = t.find("?>", i + 2);
            end = end == std::string::npos ? end : end + 2;
        } else if (t.compare(i, 2, "<!") == 0 || t[i] == '%') {
            end = t[i] == '%' ? t.find(';', i) : past(i + 2, '>');
            end = end == std::string::npos ? t.size() : end + (t[i] == '%' ? 1 : 0);
            if (at >= i && at <= end) {
                return true;
            }
        }
        if (end == std::string::npos) {
            return false;
        }
        i = end;
    }
    return false;
}

/* The places where an Envelope start tag may begin ("<" and a name whose
 * local part is Envelope), at most 16, in document order. */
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
    e->codes.push_back(error->code);
    if (e->first.empty() && !toleratedRequestError(error->code)) {
        e->firstCode = error->code;
        /* no element open and none closed yet, and inside the internal
         * subset (the declaration's own words the reader reads as libxml2
         * does) */
        xmlParserCtxtPtr p = static_cast<xmlParserCtxtPtr>(error->ctxt);
        e->firstInDtd = error->domain == XML_FROM_PARSER && p != nullptr && p->nameNr == 0 &&
                        p->inSubset == 1 && p->inputNr >= 1 &&
                        (p->myDoc == nullptr || xmlDocGetRootElement(p->myDoc) == nullptr);
        if (e->firstInDtd) {
            /* where libxml2 stands in the document (not in the expansion
             * of a parameter entity) */
            const xmlParserInputPtr doc = p->inputTab[0];
            const std::string text(reinterpret_cast<const char*>(doc->base),
                                   static_cast<size_t>(doc->end - doc->base));
            e->firstInDtd = inSubsetDeclaration(text, static_cast<size_t>(doc->cur - doc->base));
        }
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
 * *pCode (when given) the code of that error. The content of the markup
 * declarations in a document type declaration's internal subset is read
 * by the reader only as far as its literals and ends, on purpose, and
 * holds no value: after an error libxml2 finds inside the subset, the
 * request is judged from an Envelope start tag on (the first from which
 * libxml2 reads a document without fault). */
inline Doc parseRequest(const std::string& text, std::string* why, int* pCode = nullptr) {
    ParseErrors errors;
    Doc doc = parseCollecting(text, &errors);
    if (!errors.first.empty() || doc == nullptr) {
        /* the reader found its Envelope after what it passed over: an
         * Envelope from which libxml2 reads a document without fault */
        /* (not after an encoding the declaration names: that one stays) */
        bool prolog = errors.firstInDtd && errors.firstCode != XML_ERR_INVALID_ENCODING &&
                      errors.firstCode != XML_ERR_UNSUPPORTED_ENCODING;
        std::vector<size_t> roots = prolog ? envelopeStarts(text) : std::vector<size_t>();
        for (size_t i = 0; i < roots.size(); i++) {
            ParseErrors rest;
            Doc again = parseCollecting(text.substr(roots[i]), &rest);
            if (i == 0 || (again != nullptr && rest.first.empty())) {
                /* what the first Envelope shows is the fault to report */
                doc = std::move(again);
                errors = rest;
            }
            if (doc != nullptr && errors.first.empty()) {
                break;
            }
        }
    }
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
