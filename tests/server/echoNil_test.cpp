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
#include "echoThrough.h"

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

/* Walks a request by schema type, binding child elements to members as
 * the comparator does: which elements the decoders read as members of a
 * record, and which lie in copied content. */
class PositionWalk {
  public:
    explicit PositionWalk(const Schema& s) : s_(s), cmp_(s) {}

    std::vector<Position> positions(const std::string& test, xmlNodePtr echo) const {
        std::vector<Position> out;
        out.push_back({echo, false});
        children(echo, s_.find(elementRecord(echoElementName(test))), false, out);
        return out;
    }

  private:
    /* The record an element of member m is read into, or null. */
    const Layout* recordOf(const Member& m) const {
        if (m.kind == CKind::Record) {
            return s_.find(m.record);
        }
        return m.itemRecord.empty() ? nullptr : s_.find(m.itemRecord);
    }

    void children(xmlNodePtr parent, const Layout* l, bool copied,
                  std::vector<Position>& out) const {
        echocmp::Comparator::Content c;
        if (l != nullptr) {
            c = cmp_.contentOf(*l);
        }
        for (xmlNodePtr n = parent->children; n != nullptr; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) {
                continue;
            }
            auto it = c.elems.find({echocmp::nsOf(n), echocmp::nameOf(n)});
            const Member* m = it == c.elems.end() ? nullptr : it->second;
            bool inCopy = copied || (m == nullptr && c.any);
            out.push_back({n, inCopy});
            /* an anyType element is read as a member; its content is copied */
            children(n, m == nullptr ? nullptr : recordOf(*m),
                     inCopy || (m != nullptr && m->kind == CKind::Raw), out);
        }
    }

    const Schema& s_;
    const echocmp::Comparator cmp_;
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
            EchoThrough o = echoThrough(&srv, &record, row, request);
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
        EchoThrough o = echoThrough(&srv, &record, testRow(test), request);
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
