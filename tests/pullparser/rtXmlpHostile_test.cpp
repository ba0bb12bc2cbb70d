/* Hostile wildcard content: many namespace declarations on the elements
 * outside a raw copy, used inside it. Each case is linear in the input;
 * a lookup that walked every declaration in scope would run for minutes. */
#include "pullTestUtil.h"

namespace {

struct OuterDeclCase {
    const char* id;
    bool distinct; /* each child uses its own prefix, else all use p0 */
};

TEST(PullHostile, RawCopyWithManyOuterDeclarations) {
    const int n = 150000; /* quadratic lookups pass the 300 s test timeout */
    std::string head = "<r";
    for (int i = 0; i < n; i++)
        head += " xmlns:p" + std::to_string(i) + "=\"u" + std::to_string(i) + "\"";
    head += "><w><x>";
    const std::vector<OuterDeclCase> cases = {{"one prefix", false}, {"distinct prefixes", true}};
    for (const OuterDeclCase& c : cases) {
        SCOPED_TRACE(c.id);
        std::string doc = head;
        for (int i = 0; i < n; i++)
            doc += "<p" + std::to_string(c.distinct ? i : 0) + ":a/>";
        doc += "</x></w></r>";
        PullSession s(doc, 0);
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "w", 0));
        const char* text = nullptr;
        ASSERT_EQ(0, rtXmlpDecAny(s.pctxt, &text));
        ASSERT_NE(nullptr, text);
        /* The top-level element declares each used prefix once. */
        std::string copy = text;
        std::string expectStart =
            c.distinct ? "<x xmlns:p0=\"u0\" xmlns:p1=\"u1\" " : "<x xmlns:p0=\"u0\"><p0:a/>";
        EXPECT_EQ(0u, copy.find(expectStart));
        size_t decls = 0;
        for (size_t at = copy.find("xmlns:p"); at != std::string::npos;
             at = copy.find("xmlns:p", at + 1))
            decls++;
        EXPECT_EQ(c.distinct ? (size_t)n : 1u, decls);
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    }
}

/* Declarations added to a copy's top-level elements stay within a bound
 * of the input copied: a long URI declared outside and used by many small
 * elements fails the copy with -10 instead of multiplying the input. */
TEST(PullHostile, RawCopyAddedDeclarationsAreBounded) {
    struct Case {
        const char* id;
        size_t uriLen;
        int elements;
        int status;
    };
    const std::vector<Case> cases = {
        {"short URIs, many elements", 40, 5000, 0},
        {"long URI, few elements", 100000, 3, 0},
        {"long URI, many elements", 10000, 2000, RTERR_NOMEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string doc = "<r xmlns:p=\"" + std::string(c.uriLen, 'u') + "\"><w>";
        for (int i = 0; i < c.elements; i++)
            doc += "<p:a>1</p:a>";
        doc += "</w></r>";
        PullSession s(doc, 0);
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "w", 0));
        const char* text = "x";
        EXPECT_EQ(c.status, rtXmlpDecAny(s.pctxt, &text));
        if (c.status != 0) {
            EXPECT_EQ(nullptr, text);
            EXPECT_EQ(c.status, s.newestStatus());
            continue;
        }
        ASSERT_NE(nullptr, text);
        std::string element = "<p:a xmlns:p=\"" + std::string(c.uriLen, 'u') + "\">1</p:a>";
        EXPECT_EQ(element.size() * (size_t)c.elements, strlen(text));
        EXPECT_EQ(0u, std::string(text).find(element + element));
    }
}

} // namespace

/* One start tag with many attributes of prefixes bound to one long
 * namespace name, declared outside the copy and on the tag itself: the
 * reader's duplicate check compares that name only where two attributes
 * share a local name, not once per comparison of two attributes (which
 * would run for hours). The last attribute repeats the first's expanded
 * name. */
TEST(PullHostile, RawCopyDuplicateCheckWithALongNamespaceName) {
    const int n = 20000;
    const std::string uri(256 * 1024, 'u');
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat);
        std::string doc = "<r xmlns:p=\"" + uri + "\"><w><e xmlns:q=\"" + uri + "\"";
        for (int i = 0; i < n; i++)
            doc += std::string(i % 2 ? " q:a" : " p:a") + std::to_string(i) + "=\"\"";
        if (repeat)
            doc += " q:a0=\"\"";
        doc += "/></w></r>";
        PullSession s(doc, 0);
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "w", 0));
        const char* text = nullptr;
        EXPECT_EQ(repeat ? XML_E_DUPLATTR : 0, rtXmlpDecAny(s.pctxt, &text));
        EXPECT_EQ(repeat, text == nullptr);
    }
}
