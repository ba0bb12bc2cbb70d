/* Tests of the text, list and raw-copy decoders, each case read through a
 * memory stream in one piece and one byte per read. */
#include "pullTestUtil.h"

#include <functional>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

namespace {

/* Runs body once per read size on a session over doc whose start tag "w"
 * (the document element) has been consumed. */
template <typename Body> void forEachReadSize(const std::string& doc, Body body) {
    for (uint32_t maxRead : readSizes()) {
        // The labels show that maxRead 0 gives the document in one read and any other value one
        // byte per read.
        SCOPED_TRACE(maxRead == 0 ? "one piece" : "byte by byte");
        PullSession s(doc, maxRead);
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "w", 0));
        body(s);
    }
}

struct StrCase {
    const char* id;
    std::string doc;
    // 0 is preserve, 1 is replace and 2 is collapse, as the cases "preserve", "replace" and
    // "collapse" show.
    int mode; /* pending white-space mode */
    int status;
    const char* value; /* null = no text */
    // The cdata flag is expected to be TRUE whenever any part of the text came from a CDATA
    // section, as "half cdata" shows.
    OSBOOL cdata;
};

TEST(PullDecText, XmlStr) {
    // "bad utf8" holds a lead byte followed by '(', which is not a continuation byte, so it must
    // fail with no text. "collapse" trims the ends and turns each run of blanks into one space.
    const std::vector<StrCase> cases = {
        {"plain", "<w>abc</w>", 0, 0, "abc", FALSE},
        {"cdata", "<w><![CDATA[a<b>&amp;]]></w>", 0, 0, "a<b>&amp;", TRUE},
        {"half cdata", "<w>ab<![CDATA[cd]]></w>", 0, 0, "abcd", TRUE},
        {"reference", "<w>x &lt; y</w>", 0, 0, "x < y", FALSE},
        {"empty tag", "<w/>", 0, 0, "", FALSE},
        {"start end", "<w></w>", 0, 0, "", FALSE},
        {"preserve", "<w>a\tb\nc</w>", 0, 0, "a\tb\nc", FALSE},
        {"replace", "<w>a\tb\nc</w>", 1, 0, "a b c", FALSE},
        {"collapse", "<w>  a \t b\n</w>", 2, 0, "a b", FALSE},
        {"utf8", "<w>\xc3\xa9t\xc3\xa9</w>", 0, 0, "\xc3\xa9t\xc3\xa9", FALSE},
        {"bad utf8", "<w>a\xc3(</w>", 0, -1, nullptr, FALSE},
    };
    for (const StrCase& c : cases) {
        SCOPED_TRACE(c.id);
        forEachReadSize(c.doc, [&](PullSession& s) {
            rtXmlpSetWhiteSpaceMode(s.pctxt, c.mode);
            // Both fields start out non-default, so the checks prove that the decoder sets value
            // to null on failure and sets cdata from the content on success.
            RtXmlString str = {TRUE, "x"};
            int stat = rtXmlpDecXmlStr(s.pctxt, &str);
            if (c.status == 0) {
                EXPECT_EQ(0, stat);
                ASSERT_NE(nullptr, str.value);
                EXPECT_STREQ(c.value, str.value);
                EXPECT_EQ(c.cdata, str.cdata);
                // After the text is decoded, the element's end tag is next.
                EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
            } else {
                EXPECT_LT(stat, 0);
                EXPECT_EQ(nullptr, str.value);
            }
            /* The pending mode is preserve again after every decode. */
            EXPECT_EQ(0, rtXmlpGetReader(s.pctxt)->mReqWhiteSpaceMode);
        });
    }
}

TEST(PullDecText, AttributeValueAndDynUTF8) {
    // In replace mode, the tab from &#9; becomes a space, which gives " x y ". The leading and
    // trailing spaces are kept.
    forEachReadSize("<w a=\" x&#9;y \" b='q'>t</w>", [](PullSession& s) {
        RtXmlAttrName name;
        // ns starts at 9 so the check below sees it set to 0 for an unprefixed attribute.
        int16_t ns = 9;
        ASSERT_EQ(0, rtXmlpSelectAttribute(s.pctxt, &name, &ns, 0));
        EXPECT_EQ(0, ns);
        const char* text = nullptr;
        rtXmlpSetWhiteSpaceMode(s.pctxt, 1);
        EXPECT_EQ(0, rtXmlpDecDynUTF8Str(s.pctxt, &text));
        EXPECT_STREQ(" x y ", text);
        /* With the attribute read, the element's text is the value. */
        EXPECT_EQ(0, rtXmlpDecDynUTF8Str(s.pctxt, &text));
        EXPECT_STREQ("t", text);
    });
}

/* Attribute values in each white-space mode: values without references
 * or white space the mode changes go over whole, the others through the
 * cursor; both give what attribute-value normalization gives. After the
 * value the element's content is read next. */
TEST(PullDecText, AttributeValuesInEachMode) {
    // In preserve mode a tab or newline in an attribute value still becomes a space, as the
    // "a\tb\nc" row shows. Collapse also trims the ends and joins runs of blanks.
    struct {
        const char* raw;
        const char* kept;      /* preserve and replace */
        const char* collapsed; /* collapse */
    } cases[] = {
        {"abc", "abc", "abc"},
        {"", "", ""},
        {"a b", "a b", "a b"},
        {" a  b ", " a  b ", "a b"},
        {"a\tb\nc", "a b c", "a b c"},
        {"x&amp;y", "x&y", "x&y"},
        {"\xc3\xa9!", "\xc3\xa9!", "\xc3\xa9!"},
    };
    for (auto& c : cases) {
        for (int mode = 0; mode <= 2; mode++) {
            SCOPED_TRACE(std::string(c.raw) + " mode " + std::to_string(mode));
            forEachReadSize(std::string("<w v=\"") + c.raw + "\">t</w>", [&](PullSession& s) {
                RtXmlAttrName name;
                int16_t ns = 9;
                ASSERT_EQ(0, rtXmlpSelectAttribute(s.pctxt, &name, &ns, 0));
                rtXmlpSetWhiteSpaceMode(s.pctxt, mode);
                RtXmlString str = {TRUE, nullptr};
                EXPECT_EQ(0, rtXmlpDecXmlStr(s.pctxt, &str));
                EXPECT_STREQ(mode == 2 ? c.collapsed : c.kept, str.value);
                EXPECT_FALSE(str.cdata);
                // The second call reads the element's content, so "t" shows the reader moved from
                // the attribute to the content.
                EXPECT_EQ(0, rtXmlpDecXmlStr(s.pctxt, &str));
                EXPECT_STREQ("t", str.value);
            });
        }
    }
}

// buf has room for 3 characters and the terminator. "abcdef" overflows and yet leaves the first
// three characters terminated in buf, while "ab" fits.
TEST(PullDecText, FixedSizeString) {
    forEachReadSize("<w>abcdef</w>", [](PullSession& s) {
        char buf[4];
        EXPECT_EQ(RTERR_STROVFLW, rtXmlpDecUTF8Str(s.pctxt, buf, sizeof(buf)));
        EXPECT_STREQ("abc", buf);
    });
    forEachReadSize("<w>ab</w>", [](PullSession& s) {
        char buf[4];
        EXPECT_EQ(0, rtXmlpDecUTF8Str(s.pctxt, buf, sizeof(buf)));
        EXPECT_STREQ("ab", buf);
    });
}

// List nodes hold RtXmlString pointers when xmlStr is set and plain strings otherwise. Their cdata
// flags are collected only if a vector is given.
std::vector<std::string> textItems(const RtxDList& list, bool xmlStr,
                                   std::vector<OSBOOL>* cdata = nullptr) {
    std::vector<std::string> out;
    for (RtxDListNode* n = list.head; n != nullptr; n = n->next) {
        if (xmlStr) {
            RtXmlString* s = (RtXmlString*)n->data;
            out.push_back(s->value);
            if (cdata != nullptr)
                cdata->push_back(s->cdata);
        } else {
            out.push_back((const char*)n->data);
        }
    }
    return out;
}

TEST(PullDecText, Lists) {
    typedef std::vector<std::string> Items;
    // A character reference to a space separates items as a literal space does, so "x&#32;y" gives
    // x and y. An empty or blank-only element gives an empty list.
    const std::vector<std::pair<std::string, Items>> cases = {
        {"<w>a   b\n  c</w>", {"a", "b", "c"}},
        {"<w>  one  </w>", {"one"}},
        {"<w>x&#32;y &amp;z</w>", {"x", "y", "&z"}},
        {"<w></w>", {}},
        {"<w>   </w>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        for (bool xmlStr : {false, true}) {
            forEachReadSize(c.first, [&](PullSession& s) {
                RtxDList list;
                rtxDListInit(&list);
                int stat =
                    xmlStr ? rtXmlpDecXmlStrList(s.pctxt, &list) : rtXmlpDecStrList(s.pctxt, &list);
                EXPECT_EQ(0, stat);
                EXPECT_EQ(c.second, textItems(list, xmlStr));
                EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
            });
        }
    }
}

/* The pieces of one value (text runs, CDATA sections, references, text
 * around comments and processing instructions) are one text: in collapse
 * and list mode the blanks between two pieces separate them as blanks
 * within one piece do, and pieces without blanks between them join. Each
 * value is read as an int, as a collapsed string (token), as a string
 * list (NMTOKENS) and as a list of ints (list mode); a result is the
 * value, the items joined by "|", or "refused". */
TEST(PullDecText, PiecesOfOneCollapsedValue) {
    struct Case {
        std::string content;
        // Each expected result lines up with the reads below in order: int, token, tokens and
        // ints.
        const char *asInt, *asToken, *asTokens, *asInts;
    };
    const std::vector<Case> cases = {
        {"<![CDATA[4]]> 2", "refused", "4 2", "4|2", "4|2"},
        {"<![CDATA[4]]>2", "42", "42", "42", "42"},
        {"4 <![CDATA[2]]>", "refused", "4 2", "4|2", "4|2"},
        {"4<![CDATA[2]]> ", "42", "42", "42", "42"},
        {" 4<!--x--> 2 ", "refused", "4 2", "4|2", "4|2"},
        {"4 <!--x-->2", "refused", "4 2", "4|2", "4|2"},
        {"4<!--x-->2", "42", "42", "42", "42"},
        {"4<?p x?>\t2", "refused", "4 2", "4|2", "4|2"},
        {"4<!--x--> <!--y--> 2", "refused", "4 2", "4|2", "4|2"},
        {"&#52; 2", "refused", "4 2", "4|2", "4|2"},
        {"4&#32;<!--x-->2", "refused", "4 2", "4|2", "4|2"},
        {"4<!--x-->&#50;", "42", "42", "42", "42"},
        {"4 <!--x-->&#50;", "refused", "4 2", "4|2", "4|2"},
        {" <!--x--> 4 <!--y--> ", "4", "4", "4", "4"},
        {"a<![CDATA[b]]> c", "refused", "ab c", "ab|c", "refused"},
        {"<![CDATA[]]> 4", "4", "4", "4", "4"},
        {"<![CDATA[ 4\r\n]]>", "4", "4", "4", "4"},
        {"<![CDATA[4 2]]>", "refused", "4 2", "4|2", "4|2"},
        {"4<![CDATA[ ]]>2", "refused", "4 2", "4|2", "4|2"},
        {"<![CDATA[4]]><![CDATA[2 ]]> <![CDATA[ 1]]>", "refused", "42 1", "42|1", "42|1"},
    };
    typedef std::function<std::string(PullSession&)> Read;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"int",
         [](PullSession& s) {
             int32_t v = 0;
             return rtXmlpDecInt(s.pctxt, &v) == 0 ? std::to_string(v) : "refused";
         }},
        {"token",
         [](PullSession& s) {
             rtXmlpSetWhiteSpaceMode(s.pctxt, XMLRD_WS_COLLAPSE);
             const char* text = nullptr;
             return rtXmlpDecDynUTF8Str(s.pctxt, &text) == 0 ? std::string(text) : "refused";
         }},
        {"tokens",
         [](PullSession& s) {
             RtxDList list;
             rtxDListInit(&list);
             if (rtXmlpDecStrList(s.pctxt, &list) != 0)
                 return std::string("refused");
             std::string out;
             for (const std::string& item : textItems(list, false))
                 out += (out.empty() ? "" : "|") + item;
             return out;
         }},
        {"ints",
         [](PullSession& s) {
             rtXmlpSetListMode(s.pctxt);
             std::string out;
             // The guard stops the loop after 10 items even if the reader never reports that the
             // list has ended.
             for (int guard = 0; guard < 10 && rtXmlpListHasItem(s.pctxt); guard++) {
                 int32_t v = 0;
                 if (rtXmlpDecInt(s.pctxt, &v) != 0)
                     return std::string("refused");
                 out += (out.empty() ? "" : "|") + std::to_string(v);
             }
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const char* want[] = {c.asInt, c.asToken, c.asTokens, c.asInts};
        for (size_t i = 0; i < reads.size(); i++) {
            SCOPED_TRACE(reads[i].first);
            forEachReadSize("<w>" + c.content + "</w>", [&](PullSession& s) {
                std::string got = reads[i].second(s);
                EXPECT_EQ(want[i], got);
                // After a refusal the reader's position is not checked, so the end tag is matched
                // only after a value was read.
                if (got != "refused") {
                    EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
                }
            });
        }
    }
}

TEST(PullDecText, ListFromCDataMarksLastItem) {
    // Both items come from the same CDATA section, yet only the last one is flagged as CDATA.
    forEachReadSize("<w><![CDATA[a b]]></w>", [](PullSession& s) {
        RtxDList list;
        rtxDListInit(&list);
        ASSERT_EQ(0, rtXmlpDecXmlStrList(s.pctxt, &list));
        std::vector<OSBOOL> cdata;
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), textItems(list, true, &cdata));
        EXPECT_EQ((std::vector<OSBOOL>{FALSE, TRUE}), cdata);
    });
}

/* Each item takes the room it needs, not a fixed block. */
TEST(PullDecText, ListItemsAreSizedToFit) {
    std::string doc = "<w>";
    for (int i = 0; i < 2000; i++)
        doc += "ab ";
    doc += "</w>";
    PullSession s(doc, 0);
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "w", 0));
    RtxDList list;
    rtxDListInit(&list);
    // The units in use are counted before the decode, so only the list's own allocation is
    // measured.
    uint32_t before = s.ctxt.pMemHeap->usedUnits;
    ASSERT_EQ(0, rtXmlpDecStrList(s.pctxt, &list));
    EXPECT_EQ(2000u, list.count);
    /* Far below 2000 items of 1 KB: a few 8-byte units per item and node. */
    EXPECT_LT(s.ctxt.pMemHeap->usedUnits - before, 2000u * 16);
}

struct RawCase {
    const char* id;
    std::string doc; /* the document element is w */
    bool elem;       /* rtXmlpDecAnyElem on the first child, else rtXmlpDecAny on w */
    int status;
    const char* value; /* null = no text */
};

TEST(PullDecText, RawCopies) {
    // Copies keep markup as written: references, CDATA, comments, processing instructions and CRLF
    // stay as they are. The undefined &nbsp; is refused with XML_E_BADCHARREF.
    const std::vector<RawCase> cases = {
        {"content", "<w><p a=\"1\" b='x&gt;'>t</p>x &amp; y<!-- c --></w>", false, 0,
         "<p a=\"1\" b='x&gt;'>t</p>x &amp; y<!-- c -->"},
        {"no content", "<w></w>", false, 0, nullptr},
        {"empty tag", "<w/>", false, 0, nullptr},
        {"empty child", "<w><e/></w>", false, 0, "<e/>"},
        {"text only", "<w>a\r\nb</w>", false, 0, "a\r\nb"},
        {"cdata kept", "<w>a<![CDATA[<x>&]]>b</w>", false, 0, "a<![CDATA[<x>&]]>b"},
        {"pi kept", "<w><?pi a?><q/></w>", false, 0, "<?pi a?><q/>"},
        {"nested", "<w><a><b>1</b><c/></a><d>2</d></w>", false, 0, "<a><b>1</b><c/></a><d>2</d>"},
        {"char refs", "<w>&#65;&#x42;</w>", false, 0, "&#65;&#x42;"},
        {"bad reference", "<w>&nbsp;</w>", false, XML_E_BADCHARREF, nullptr},
        {"early end", "<w><a>x", false, XML_E_UNEXPEOF, nullptr},
        {"elem text", "<w><e k=\"v\">1</e></w>", true, 0, "<e k=\"v\">1</e>"},
        {"elem empty", "<w><e/></w>", true, 0, "<e/>"},
        {"elem nested", "<w><e><f>x</f><!--c--></e></w>", true, 0, "<e><f>x</f><!--c--></e>"},
        {"elem early end", "<w><e><f>", true, XML_E_UNEXPEOF, nullptr},
        /* Markup whose prefix nothing declares is refused. */
        {"undeclared attribute prefix", "<w><p q:a=\"1\"/></w>", false, RTERR_INVATTR, nullptr},
        {"undeclared element prefix", "<w>x<q:p/></w>", false, RTERR_BADVALUE, nullptr},
        {"elem undeclared nested prefix", "<w><e><f q:a=\"1\"/></e></w>", true, RTERR_INVATTR,
         nullptr},
        {"prefix declared inside", "<w><p xmlns:q=\"urn:q\" q:a=\"1\"><q:c/></p></w>", false, 0,
         "<p xmlns:q=\"urn:q\" q:a=\"1\"><q:c/></p>"},
        {"declaration gone with its element", "<w><p xmlns:q=\"urn:q\"/><q:c/></w>", false,
         RTERR_BADVALUE, nullptr},
        /* A name that begins with a colon has an empty prefix: the reader
         * takes it neither as an attribute nor as an element name. */
        {"attribute with an empty prefix", "<w><p :a=\"1\"/></w>", false, XML_E_INVSYMBOL, nullptr},
        {"element with an empty prefix", "<w><e><:p/></e></w>", true, XML_E_INVSYMBOL, nullptr},
        /* Values go out as written: the reader refuses one that is not
         * well-formed with its tag, also a declaration outside the copy. */
        {"lt in a value", "<w><p a=\"x<y\"/></w>", false, XML_E_INVSYMBOL, nullptr},
        {"bare ampersand", "<w><p a=\"x&y\"/></w>", false, XML_E_BADCHARREF, nullptr},
        {"reference to no character", "<w><p a=\"&#0;\"/></w>", false, XML_E_BADCHARREF, nullptr},
        {"references kept", "<w><p a=\"&lt;&#x41;&#66;&apos;\"/></w>", false, 0,
         "<p a=\"&lt;&#x41;&#66;&apos;\"/>"},
        {"pi without a target", "<w><? a?><q/></w>", false, XML_E_INVSYMBOL, nullptr},
        {"pi of three bytes", "<w>\n<?>\n</w>", false, XML_E_INVSYMBOL, nullptr},
        {"pi target with a colon", "<w><?a:b c?></w>", false, RTERR_BADVALUE, nullptr},
        {"pi target xml", "<w><?XmL a?></w>", false, XML_E_INVSYMBOL, nullptr},
        {"pi target and data", "<w><?p-1 a?b?><?q?></w>", false, 0, "<?p-1 a?b?><?q?>"},
        {"outer declaration added", "<w xmlns:q='urn:&quot;\"'><q:p/></w>", false, 0,
         "<q:p xmlns:q=\"urn:&quot;&quot;\"/>"},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.id);
        forEachReadSize(c.doc, [&](PullSession& s) {
            // text starts out non-null, so a failing decode must set it to null.
            const char* text = "x";
            int stat;
            if (c.elem) {
                RtXmlElemName name;
                // The child's start tag is read first, and rtXmlpDecAnyElem then copies that
                // element, start tag included.
                ASSERT_EQ(0, rtXmlpGetNextElem(s.pctxt, &name, -1));
                stat = rtXmlpDecAnyElem(s.pctxt, &text);
            } else {
                stat = rtXmlpDecAny(s.pctxt, &text);
            }
            if (c.status != 0) {
                EXPECT_EQ(c.status, stat);
                EXPECT_EQ(nullptr, text);
                return;
            }
            ASSERT_EQ(0, stat);
            if (c.value == nullptr) {
                EXPECT_EQ(nullptr, text);
            } else {
                ASSERT_NE(nullptr, text);
                EXPECT_STREQ(c.value, text);
            }
            /* The element's end tag is still to be matched. */
            EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
            // In the element case the copied element's end tag is matched first and then w's, so
            // two matches are needed.
            if (c.elem) {
                EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
            }
            // An empty name stack shows that every element opened in the session was closed.
            EXPECT_EQ("", nameStack(s.pctxt));
        });
    }
}

} // namespace

namespace {

/* TRUE when libxml2 finds text namespace-well-formed on its own. */
bool nsWellFormed(const std::string& text) {
    // Wrapping the text in root lets a fragment with several top-level nodes or bare text parse as
    // one document.
    std::string doc = "<root>" + text + "</root>";
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(doc.data(), (int)doc.size());
    if (ctxt == nullptr)
        return false;
    // Errors and warnings are silenced, and NONET keeps any DTD reference from going to the
    // network.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET);
    xmlParseDocument(ctxt);
    // Both flags are required, so input that is well-formed XML but breaks namespace rules counts
    // as false.
    bool ok = ctxt->wellFormed && ctxt->nsWellFormed;
    if (ctxt->myDoc != nullptr)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    return ok;
}

/* A copy goes out as written, so it is refused exactly where libxml2
 * finds the input itself not namespace-well-formed: by the copy (-14), or
 * by the reader's own refusals of two attributes of one expanded name
 * (-203, a prefix declared twice among them), of attributes without white
 * space between them and of "]]>" in text (-201). */
TEST(PullDecText, RawCopyGoesOutNamespaceWellFormed) {
    struct Case {
        const char* id;
        std::string doc;   /* the copy is w's content */
        const char* value; /* null: refused */
        // Refused cases that give no status of their own expect RTERR_BADVALUE.
        int status = RTERR_BADVALUE;
    };
    std::string many = "<w><p";
    for (int i = 0; i < 40; i++)
        many += " a" + std::to_string(i) + "=\"1\"";
    // substr(3) drops the leading "<w>", so manyOut is the expected copy of p with its 40
    // attributes a0 to a39.
    const std::string manyOut = many.substr(3) + "/>";
    const std::vector<Case> cases = {
        {"attribute twice", "<w><p a=\"1\" a=\"2\"/></w>", nullptr, XML_E_DUPLATTR},
        {"declaration twice", "<w><p xmlns:q=\"urn:q\" xmlns:q=\"urn:q\"/></w>", nullptr,
         XML_E_DUPLATTR},
        {"default declaration twice", "<w><p xmlns=\"urn:q\" xmlns=\"urn:r\"/></w>", nullptr,
         XML_E_DUPLATTR},
        {"two prefixes of one name",
         "<w xmlns:p=\"urn:a\"><q xmlns:r=\"urn:&#97;\" p:x=\"1\" r:x=\"2\"/></w>", nullptr,
         XML_E_DUPLATTR},
        {"one name, white space normalized",
         "<w><q xmlns:r=\"urn:a b\" xmlns:t=\"urn:a\tb\" r:x=\"1\" t:x=\"2\"/></w>", nullptr,
         XML_E_DUPLATTR},
        {"attribute twice among many", many + " a7=\"2\"/></w>", nullptr, XML_E_DUPLATTR},
        {"many distinct attributes", many + "/></w>", manyOut.c_str()},
        {"same local name, other namespaces",
         "<w><p xmlns:r=\"urn:a\" xmlns:s=\"urn:b\" r:x=\"1\" s:x=\"2\" x=\"3\"/></w>",
         "<p xmlns:r=\"urn:a\" xmlns:s=\"urn:b\" r:x=\"1\" s:x=\"2\" x=\"3\"/>"},
        {"an earlier sibling's declaration is out of scope",
         "<w xmlns:p=\"urn:x\"><a xmlns:p=\"urn:a\"/><b xmlns:q=\"urn:a\" p:x=\"1\" "
         "q:x=\"2\"/></w>",
         "<a xmlns:p=\"urn:a\"/><b xmlns:p=\"urn:x\" xmlns:q=\"urn:a\" p:x=\"1\" q:x=\"2\"/>"},
        {"prefix undeclared by an empty name", "<w><p xmlns:q=\"\"/></w>", nullptr, RTERR_INVATTR},
        {"xml bound elsewhere", "<w><p xmlns:xml=\"urn:x\"/></w>", nullptr, RTERR_INVATTR},
        {"xml bound to its own name",
         "<w><p xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/></w>",
         "<p xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>"},
        {"xmlns declared", "<w><p xmlns:xmlns=\"urn:x\"/></w>", nullptr, RTERR_INVATTR},
        {"another prefix for the xml name",
         "<w><p xmlns:q=\"http://www.w3.org/XML/1998/&#110;amespace\"/></w>", nullptr,
         RTERR_INVATTR},
        {"default namespace the xmlns name", "<w><p xmlns=\"http://www.w3.org/2000/xmlns/\"/></w>",
         nullptr, RTERR_INVATTR},
        {"default namespace undeclared", "<w><p xmlns=\"\">x</p></w>", "<p xmlns=\"\">x</p>"},
        {"]]> in text", "<w>a]]>b</w>", nullptr, XML_E_INVSYMBOL},
        {"]]> in nested text", "<w><a><b/>]]]></a></w>", nullptr, XML_E_INVSYMBOL},
        {"attributes without white space between", "<w><p a=\"1\"b='2'/></w>", nullptr,
         XML_E_INVSYMBOL},
        {"declaration after an attribute without white space",
         "<w><p a=\"1\"xmlns:q=\"urn:q\"/></w>", nullptr, XML_E_INVSYMBOL},
        {"white space between attributes", "<w><p a=\"1\"\tb='2'\n/><q a='1'/></w>",
         "<p a=\"1\"\tb='2'\n/><q a='1'/>"},
        {"declaration inside content", "<w><a><!x y></a></w>", nullptr, XML_E_INVSYMBOL},
        {"]]> where markup may hold it",
         "<w><p a=\"]]>\"/><![CDATA[x]]]]><!--]]>--><?p ]]>?>]]&gt;</w>",
         "<p a=\"]]>\"/><![CDATA[x]]]]><!--]]>--><?p ]]>?>]]&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The expectation is first checked against libxml2's own verdict, so a row cannot be wrong
        // about which inputs are acceptable.
        EXPECT_EQ(c.value != nullptr, nsWellFormed(c.doc)) << "libxml2's verdict on the input";
        forEachReadSize(c.doc, [&](PullSession& s) {
            const char* text = "x";
            int stat = rtXmlpDecAny(s.pctxt, &text);
            if (c.value == nullptr) {
                EXPECT_EQ(c.status, stat);
                EXPECT_EQ(nullptr, text);
                return;
            }
            ASSERT_EQ(0, stat);
            ASSERT_NE(nullptr, text);
            EXPECT_STREQ(c.value, text);
            // An accepted copy must also be namespace-well-formed on its own.
            EXPECT_TRUE(nsWellFormed(text));
        });
    }
}

/* Prefixes declared outside the copy are declared again on the copy's
 * top-level start tags that use them. */
TEST(PullDecText, RawCopyCarriesOutsideDeclarations) {
    // p:a gets p and the default namespace, which its child b uses. c gets only the default,
    // because it declares p itself. q:z gets q, and text needs nothing. Under v, p:e needs only p,
    // since an unprefixed attribute takes no default namespace.
    const std::string doc = "<r xmlns:p=\"urn:p\" xmlns=\"urn:d\" xmlns:q='urn:q'>"
                            "<w><p:a><b/></p:a><c p:k=\"1\" xmlns:p=\"urn:p2\"/><q:z/>t</w>"
                            "<v><p:e a=\"1\">x</p:e></v></r>";
    for (uint32_t maxRead : readSizes()) {
        SCOPED_TRACE(maxRead);
        PullSession s(doc, maxRead);
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "w", 0));
        const char* text = nullptr;
        ASSERT_EQ(0, rtXmlpDecAny(s.pctxt, &text));
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ("<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><b/></p:a>"
                     "<c xmlns=\"urn:d\" p:k=\"1\" xmlns:p=\"urn:p2\"/>"
                     "<q:z xmlns:q=\"urn:q\"/>t",
                     text);
        EXPECT_TRUE(nsWellFormed(text));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));

        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "v", 0));
        RtXmlElemName name;
        ASSERT_EQ(0, rtXmlpGetNextElem(s.pctxt, &name, -1));
        ASSERT_EQ(0, rtXmlpDecAnyElem(s.pctxt, &text));
        EXPECT_STREQ("<p:e xmlns:p=\"urn:p\" a=\"1\">x</p:e>", text);
        EXPECT_TRUE(nsWellFormed(text));
        // The three matches close p:e, v and r, in that order.
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    }
}

} // namespace
