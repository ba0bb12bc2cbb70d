/* Requests through the server's in-process path (decode, then encode into
 * the server context's buffer):
 * - xsi:nil="true" on every element position of every corpus message in
 *   turn (the echo element and each element inside it), the element's
 *   content emptied: no record holds nil, so the request is refused with
 *   -14 on the first nil element in document order, whatever decoder form
 *   reads that element (sequence position, choice alternative, all group,
 *   list item, list of records, empty child). Inside content that is
 *   copied as written (the content of an anyType element, the elements a
 *   wildcard takes) the nil is markup like any other: the reply carries it
 *   as the request wrote it.
 * - the null enumeration, whose one value is the empty text: any text,
 *   white space alone included, is refused with -4; no text is echoed as
 *   the empty element. */
#include "../echoOracle.h"
#include "../gendec/decCorpusUtil.h"

#include "echoRequest.h"
#include "rtXmlContext.h"
#include "rtxError.h"
#include "rtxMemory.h"

#include <libxml/tree.h>

#include <cstring>
#include <functional>

namespace {

using namespace echogen;

const char kXsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";

/* One element of a request, in document order from the echo element. */
struct Position {
    xmlNodePtr node;
    bool copied; /* inside content the server copies as written */
};

/* Walks a request by schema type: which elements the decoders read as
 * members of a record, and which lie in copied content. */
class PositionWalk {
  public:
    explicit PositionWalk(const Schema& s) : s_(s) {}

    std::vector<Position> positions(const std::string& test, xmlNodePtr echo) const {
        std::vector<Position> out;
        out.push_back({echo, false});
        children(echo, s_.find(elementRecord(echoElementName(test))), false, out);
        return out;
    }

  private:
    /* What the members of a record bind: element names (inline groups,
     * base and extension parts flattened) and whether a wildcard takes the
     * others. */
    struct Binding {
        std::map<std::pair<std::string, std::string>, const Member*> elems;
        bool wildcard = false;
    };

    static bool inlinePart(const Member& m) {
        return m.part != nullptr &&
               (m.part->kind == PartKind::Group || m.part->kind == PartKind::Base ||
                m.part->kind == PartKind::Ext);
    }

    std::string uri(int row) const {
        return row >= 1 ? s_.model->namespaces.at(static_cast<size_t>(row - 1)).uri : "";
    }

    void bind(const Layout& l, Binding& b) const {
        for (const Member& m : l.members) {
            if (m.part != nullptr && m.part->kind == PartKind::Any) {
                b.wildcard = true;
            } else if (inlinePart(m)) {
                bind(*s_.find(m.itemRecord.empty() ? m.record : m.itemRecord), b);
            } else if (m.kind == CKind::Choice) {
                for (const Member& a : m.alts) {
                    b.elems[{uri(a.nsRow), a.xmlName}] = &a;
                }
            } else if (!m.attribute && !m.xmlName.empty()) {
                b.elems[{uri(m.nsRow), m.xmlName}] = &m;
            }
        }
    }

    /* The record an element of member m is read into, or null. */
    const Layout* recordOf(const Member& m) const {
        if (m.kind == CKind::Record) {
            return s_.find(m.record);
        }
        return m.itemRecord.empty() ? nullptr : s_.find(m.itemRecord);
    }

    void children(xmlNodePtr parent, const Layout* l, bool copied,
                  std::vector<Position>& out) const {
        Binding b;
        if (l != nullptr) {
            bind(*l, b);
        }
        for (xmlNodePtr c = parent->children; c != nullptr; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) {
                continue;
            }
            auto it = b.elems.find({echocmp::nsOf(c), echocmp::nameOf(c)});
            const Member* m = it == b.elems.end() ? nullptr : it->second;
            bool inCopy = copied || (m == nullptr && b.wildcard);
            out.push_back({c, inCopy});
            /* an anyType element is read as a member; its content is copied */
            children(c, m == nullptr ? nullptr : recordOf(*m),
                     inCopy || (m != nullptr && m->kind == CKind::Raw), out);
        }
    }

    const Schema& s_;
};

/* xsi:nil="true" (or "1") on the element. */
bool saysNil(xmlNodePtr n) {
    xmlChar* v = xmlGetNsProp(n, BAD_CAST "nil", BAD_CAST kXsiNs);
    bool nil =
        v != nullptr && (strcmp((const char*)v, "true") == 0 || strcmp((const char*)v, "1") == 0);
    xmlFree(v);
    return nil;
}

/* Puts xsi:nil="true" on the element, declaring the namespace there
 * unless a prefix in scope binds it, and drops the element's content. */
void makeNil(xmlDocPtr doc, xmlNodePtr n) {
    xmlNsPtr ns = xmlSearchNsByHref(doc, n, BAD_CAST kXsiNs);
    for (const char* prefix : {"xsi", "xsi0"}) {
        if (ns == nullptr) {
            ns = xmlNewNs(n, BAD_CAST kXsiNs, BAD_CAST prefix);
        }
    }
    ASSERT_NE(nullptr, ns);
    xmlSetNsProp(n, ns, BAD_CAST "nil", BAD_CAST "true");
    while (n->children != nullptr) {
        xmlNodePtr c = n->children;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
}

std::string serialize(xmlDocPtr doc) {
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    std::string out(mem == nullptr ? "" : (const char*)mem, static_cast<size_t>(size));
    xmlFree(mem);
    return out;
}

/* The element path an error names: the local names of the open elements
 * from the document element down, joined by ".". */
std::string pathOf(xmlNodePtr n) {
    std::string path;
    for (; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
        path = echocmp::nameOf(n) + (path.empty() ? "" : "." + path);
    }
    return path;
}

/* The outcome of one request through the server's path. */
struct Outcome {
    bool echoed = false;
    std::string reply;
    int status = 0;       /* of the newest error, when refused */
    std::string elemPath; /* that error's element path */
};

Outcome echoOnce(RtxContext* srv, EchoTestRecord* record, int row, const std::string& text) {
    Outcome o;
    char* body = static_cast<char*>(rtxMemHeapAlloc(srv, text.size() + 1));
    if (body == nullptr) {
        ADD_FAILURE() << "no memory";
        return o;
    }
    memcpy(body, text.c_str(), text.size() + 1);
    RtxContext req;
    OSBOOL init = FALSE;
    if (echoRequestBegin(&req, body, static_cast<uint32_t>(text.size()), FALSE, &init) == 0) {
        const char* doc = echoRequestEcho(srv, &req, row, record, FALSE);
        o.echoed = doc != nullptr;
        o.reply = o.echoed ? doc : "";
        if (!o.echoed && req.errInfoList.tail != nullptr) {
            const RtxErrInfo* e = static_cast<const RtxErrInfo*>(req.errInfoList.tail->data);
            o.status = e->status;
            o.elemPath = e->elemName == nullptr ? "" : e->elemName;
        }
    }
    if (init) {
        echoRequestEnd(&req);
    }
    rtxMemHeapFreePtr(srv, body);
    rtxErrReset(srv);
    return o;
}

/* The elements of the reply's echo element that say nil, by path. */
std::vector<std::string> nilPaths(const std::string& reply) {
    std::string why;
    echocmp::Doc doc = echocmp::parseDocument(reply, &why);
    xmlNodePtr echo = doc == nullptr ? nullptr : echocmp::echoElement(doc.get(), &why);
    std::vector<std::string> out;
    std::function<void(xmlNodePtr)> visit = [&](xmlNodePtr n) {
        if (saysNil(n)) {
            out.push_back(pathOf(n));
        }
        for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) {
                visit(c);
            }
        }
    };
    if (echo != nullptr) {
        visit(echo);
    }
    return out;
}

TEST(EchoNil, EveryElementPositionRefusesNilOutsideCopiedContent) {
    const std::vector<CorpusFile>& files = corpusFiles();
    ASSERT_GT(files.size(), 400u);
    const PositionWalk walk(examplesSchema());
    echocmp::Comparator cmp(examplesSchema());
    RtxContext srv;
    ASSERT_EQ(0, rtXmlInitContext(&srv));
    EchoTestRecord record;
    int total = 0;
    int refused = 0;
    int copied = 0;
    for (const CorpusFile& f : files) {
        SCOPED_TRACE(f.folder + "/" + f.name);
        int row = testRow(f.test);
        ASSERT_GE(row, 0);
        /* each position on a fresh parse of the message */
        for (size_t k = 0;; k++) {
            std::string why;
            echocmp::Doc doc = echocmp::parseDocument(f.text, &why);
            ASSERT_NE(nullptr, doc) << why;
            xmlNodePtr echo = echocmp::echoElement(doc.get(), &why);
            ASSERT_NE(nullptr, echo) << why;
            std::vector<Position> before = walk.positions(f.test, echo);
            if (k == before.size()) {
                break;
            }
            const Position at = before[k];
            std::string target = pathOf(at.node);
            SCOPED_TRACE(target);
            makeNil(doc.get(), at.node);
            std::string request = serialize(doc.get());
            /* the nil the decoders meet first: the one just put, or one the
             * message carried already in front of it */
            std::string first;
            for (const Position& p : walk.positions(f.test, echo)) {
                if (!p.copied && saysNil(p.node)) {
                    first = pathOf(p.node);
                    break;
                }
            }
            Outcome o = echoOnce(&srv, &record, row, request);
            total++;
            if (!at.copied) {
                refused += o.echoed ? 0 : 1;
                EXPECT_FALSE(o.echoed) << request << "\nreply:\n" << o.reply;
                EXPECT_EQ(RTERR_BADVALUE, o.status) << request;
                EXPECT_EQ(first, o.elemPath) << request;
                continue;
            }
            copied++;
            ASSERT_TRUE(o.echoed) << request;
            EXPECT_EQ("", echocmp::judgeEcho(cmp, f.test, request, o.reply)) << o.reply;
            EXPECT_EQ(std::vector<std::string>{target}, nilPaths(o.reply)) << o.reply;
        }
    }
    rtxFreeContext(&srv);
    printf("[ nil ] %zu messages, %d element positions: %d refused with -14, %d copied with "
           "their nil\n",
           files.size(), total, refused, copied);
    EXPECT_GT(copied, 0);
}

TEST(EchoNullEnumeration, OnlyNoTextIsTheEmptyValue) {
    const std::string test = "NullEnumerationType";
    const std::string path = "Envelope.Body.echoNullEnumerationType.nullEnumerationType";
    struct Case {
        std::string content; /* of <ex:nullEnumerationType>; "/" for an empty-element tag */
        int status;          /* 0: echoed as the empty element */
    };
    const Case cases[] = {
        {"/", 0},
        {"", 0},
        {"<!-- c -->", 0},
        {"<?p x?><!---->", 0},
        {" ", RTERR_INVENUM},
        {"&#32;", RTERR_INVENUM},
        {"\n", RTERR_INVENUM},
        {"&#10;", RTERR_INVENUM},
        {"\r\n", RTERR_INVENUM},
        {"\t<!-- c -->", RTERR_INVENUM},
        {"<![CDATA[ ]]>", RTERR_INVENUM},
        {"x", RTERR_INVENUM},
    };
    echocmp::Comparator cmp(examplesSchema());
    RtxContext srv;
    ASSERT_EQ(0, rtXmlInitContext(&srv));
    EchoTestRecord record;
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.content + "'");
        std::string inner =
            c.content == "/" ? "<ex:nullEnumerationType/>"
                             : "<ex:nullEnumerationType>" + c.content + "</ex:nullEnumerationType>";
        std::string request = echoRequest(test, inner);
        Outcome o = echoOnce(&srv, &record, testRow(test), request);
        if (c.status != 0) {
            EXPECT_FALSE(o.echoed) << o.reply;
            EXPECT_EQ(c.status, o.status);
            EXPECT_EQ(path, o.elemPath);
            continue;
        }
        ASSERT_TRUE(o.echoed);
        EXPECT_EQ("", echocmp::judgeEcho(cmp, test, request, o.reply)) << o.reply;
        EXPECT_NE(std::string::npos, o.reply.find("nullEnumerationType/>")) << o.reply;
    }
    rtxFreeContext(&srv);
}

} // namespace
