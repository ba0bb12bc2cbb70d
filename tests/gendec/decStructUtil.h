/* decStructUtil.h - helpers of the structure-decoder tests: one echo
 * element decoded through its wrapper decoder, once per read size, and
 * the decoded texts and lists as strings. */
#ifndef DECSTRUCTUTIL_H
#define DECSTRUCTUTIL_H

#include "decTestUtil.h"

#include <libxml/parser.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

/* The arguments that name one test's echo element and its wrapper's
 * initializer and decoder: decodeEcho(ECHO(ComplexTypeAll), ...). */
#define ECHO(T) "echo" #T, Init_echo##T##_ELEM, XmlDT_echo##T##_ELEM

/* Decodes <echo attrs>content</echo> through the wrapper decoder, in one
 * piece and one byte per read, and hands each result to check with the
 * session (its errors), the record and the status. */
template <typename T> struct NotDeduced { using type = T; };

template <typename E>
void decodeEcho(const char* echo, int (*init)(RtxContext*, E*), int (*decode)(RtxContext*, E*),
                const std::string& content,
                const typename NotDeduced<std::function<void(DecSession&, E&, int)>>::type& check,
                const std::string& attrs = "") {
    for (uint32_t n : readSizes()) {
        SCOPED_TRACE("read size " + std::to_string(n));
        DecSession s(echoDoc(echo, content, attrs), n);
        E v;
        std::memset(&v, 0, sizeof v);
        int stat = s.element(echo, [&](RtxContext* c) {
            init(c, &v);
            return decode(c, &v);
        });
        check(s, v, stat);
    }
}

/* The prefixes and URIs of a list of namespace declarations, as
 * "prefix=uri" ("" for the default declaration). */
inline std::vector<std::string> declarations(const RtxDList& list) {
    std::vector<std::string> out;
    for (RtxDListNode* n = list.head; n != nullptr; n = n->next) {
        const RtXmlNamespace* ns = (const RtXmlNamespace*)n->data;
        out.push_back(std::string(ns->prefix == nullptr ? "" : (const char*)ns->prefix) + "=" +
                      (ns->uri == nullptr ? "" : (const char*)ns->uri));
    }
    return out;
}

using Texts = std::vector<std::string>;
using Statuses = std::vector<int>;

/* The decode returned `status`, recorded as the context's only error, with
 * these text parameters. */
inline void expectOnlyError(DecSession& s, int stat, int status, const Texts& parms) {
    EXPECT_EQ(status, stat);
    EXPECT_EQ(Statuses{status}, s.statuses());
    EXPECT_EQ(parms, s.parms());
}

/* One case of a bounded repetition: `items` occurrences decode with
 * `status` (its only error, with these text parameters) and leave the
 * count n. */
struct CountCase {
    int items;
    int status;
    Texts parms;
    uint32_t n;
};

/* Decodes each case's content (made from its number of items) through the
 * wrapper decoder and checks the status, the error and the count that
 * `count` reads; `more` may check a record further. */
template <typename E>
void checkCountCases(
    const char* echo, int (*init)(RtxContext*, E*), int (*decode)(RtxContext*, E*),
    const std::vector<CountCase>& cases, const std::function<std::string(int)>& content,
    const typename NotDeduced<std::function<uint32_t(const E&)>>::type& count,
    const typename NotDeduced<std::function<void(const CountCase&, E&, int)>>::type& more = {}) {
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.items);
        decodeEcho(echo, init, decode, content(c.items), [&](DecSession& s, E& v, int stat) {
            EXPECT_EQ(c.status, stat);
            EXPECT_EQ(c.n, count(v));
            if (stat != 0) {
                EXPECT_EQ(Statuses{c.status}, s.statuses());
                EXPECT_EQ(c.parms, s.parms());
            }
            if (more) {
                more(c, v, stat);
            }
        });
    }
}

/* True when text is a well-formed XML document, namespaces included. */
inline bool wellFormed(const std::string& doc) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    xmlDocPtr d = xmlCtxtReadMemory(ctxt, doc.data(), (int)doc.size(), "raw.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool ok = d != nullptr && ctxt->wellFormed && ctxt->nsWellFormed;
    xmlFreeDoc(d);
    xmlFreeParserCtxt(ctxt);
    return ok;
}

#endif
