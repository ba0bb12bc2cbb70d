/* decTestUtil.h - helpers of the generated-decoder tests: a document read
 * through a memory stream by a fresh XML context (in one piece, or cut into
 * reads of at most n bytes), the namespace table installed as the
 * generated decoders expect it, and the element frame around a decoder
 * call, so every case runs once per read size with the same result.
 *
 * Typical use (a wrapper decoder inside the frame that a caller gives it):
 *     for (uint32_t n : readSizes()) {
 *         DecSession s(echoDoc("echoIntElement", "<intElement>7</intElement>"), n);
 *         echoIntElement_ELEM v;
 *         int stat = s.element("echoIntElement", [&](RtxContext* c) {
 *             Init_echoIntElement_ELEM(c, &v);
 *             return XmlDT_echoIntElement_ELEM(c, &v);
 *         });
 *     }
 */
#ifndef DECTESTUTIL_H
#define DECTESTUTIL_H

#include "../pullparser/pullTestUtil.h"

#include "examplesWSDL.h"
#include "examplesWSDLDec.h"

#include <functional>
#include <string>
#include <vector>

/* The examples namespace, row 5 of the namespace table. */
inline const std::string& examplesNs() {
    static const std::string ns = g_echoserver_NSURI[g_echoserver_NSURI_TARGET - 1];
    return ns;
}

/* <name xmlns="examples" attrs>content</name>: a document whose root is
 * the named element in the examples namespace (default declaration). */
inline std::string echoDoc(const std::string& name, const std::string& content,
                           const std::string& attrs = "") {
    return "<" + name + " xmlns=\"" + examplesNs() + "\"" + (attrs.empty() ? "" : " " + attrs) +
           ">" + content + "</" + name + ">";
}

/* <name attrs>content</name>, or <name attrs/> when content is null. */
inline std::string elem(const std::string& name, const char* content,
                        const std::string& attrs = "") {
    std::string head = "<" + name + (attrs.empty() ? "" : " " + attrs);
    if (content == nullptr)
        return head + "/>";
    return head + ">" + content + "</" + name + ">";
}

/* One document read by a fresh XML context: a memory stream over the text
 * (maxRead bytes per read, 0 = no limit), a new pull reader and the
 * namespace table of the generated code. For the element decoders XmlD_,
 * which create (or reset, dropping what it read ahead) the reader
 * themselves, pass withReader false. */
struct DecSession {
    RtxContext ctxt;
    RtxContext* pctxt = &ctxt;
    std::string doc;
    DecSession(const std::string& text, uint32_t maxRead, bool withReader = true) : doc(text) {
        EXPECT_EQ(0, rtXmlInitContext(pctxt));
        EXPECT_EQ(0, attachText(pctxt, doc, maxRead));
        if (withReader) {
            EXPECT_EQ(0, rtXmlpCreateReader(pctxt));
            rtXmlpSetNamespaceTable(pctxt, g_echoserver_NSURI, g_echoserver_NSURI_COUNT);
        }
    }
    ~DecSession() {
        rtxFreeContext(pctxt);
    }
    DecSession(const DecSession&) = delete;
    DecSession& operator=(const DecSession&) = delete;

    /* Matches the start tag `name` in the examples namespace, runs the
     * decoder (which reads the element's attributes and content), then
     * matches the element's end tag. Returns the first non-zero status. */
    int element(const char* name, const std::function<int(RtxContext*)>& decode) {
        int stat = rtXmlpMatchStartTag(pctxt, name, g_echoserver_NSURI_TARGET);
        if (stat != 0)
            return stat;
        stat = decode(pctxt);
        if (stat != 0)
            return stat;
        return rtXmlpMatchEndTag(pctxt, -1);
    }

    /* The newest error, or null. */
    RtxErrInfo* newest() {
        return ctxt.errInfoList.tail == nullptr ? nullptr
                                                : (RtxErrInfo*)ctxt.errInfoList.tail->data;
    }
    int newestStatus() {
        RtxErrInfo* e = newest();
        return e == nullptr ? 0 : e->status;
    }
    std::vector<int> statuses() {
        return errorStatuses(pctxt);
    }
    std::vector<std::string> parms() {
        return lastErrorParms(pctxt);
    }
    /* Modules of the newest error's entries, innermost first. */
    std::vector<std::string> modules() {
        std::vector<std::string> out;
        if (RtxErrInfo* e = newest())
            for (int i = 0; i < e->stackCount; i++)
                out.push_back(e->stack[i].module == nullptr ? "" : e->stack[i].module);
        return out;
    }
};

/* Runs `run` over the document once per read size, with no reader yet:
 * the element decoders XmlD_ create it. */
inline void forEachRead(const std::string& doc, const std::function<void(DecSession&)>& run) {
    for (uint32_t n : readSizes()) {
        SCOPED_TRACE("maxRead " + std::to_string(n));
        DecSession s(doc, n, false);
        run(s);
    }
}

/* Decodes the document with the element decoder XmlD_ once per read size,
 * each time into a zeroed record, and hands check the status, the record
 * and the session (its errors). */
template <class Rec>
void decodeEach(const std::string& doc, int (*decode)(RtxContext*, Rec*),
                const std::function<void(int, Rec&, DecSession&)>& check) {
    forEachRead(doc, [&](DecSession& s) {
        Rec v{};
        int stat = decode(s.pctxt, &v);
        check(stat, v, s);
    });
}

/* The text of a string value, "<null>" for none. */
inline std::string text(const RtXmlString& s) {
    return s.value == nullptr ? "<null>" : s.value;
}

/* The texts of a list of RtXmlString items. */
inline std::vector<std::string> texts(const RtxDList& list) {
    std::vector<std::string> out;
    for (RtxDListNode* n = list.head; n != nullptr; n = n->next)
        out.push_back(text(*(const RtXmlString*)n->data));
    return out;
}

#endif
