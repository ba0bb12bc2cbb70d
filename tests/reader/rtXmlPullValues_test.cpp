/* Values through the data cursor (white-space modes, list mode, raw mode,
 * attribute values) and names, attributes and namespaces. */
#include "readerTestUtil.h"

namespace {

// Every case runs on each of these three inputs; in ElementContent Buffer must come first, because
// its joined value becomes the reference the two stream inputs are compared with.
const Input kInputs[] = {Input::Buffer, Input::Memory, Input::OneByte};

// Bits combined in ValueCase::flags; the tests below test only RAW, which sets mRawMode before the
// value is read.
enum Flags { NONE = 0, RAW = 1, LIST = 2 };

// One table row: a document with one element or attribute, the white-space mode given to
// rtXmlRdSetWhiteSpaceMode, flag bits, and the expected chunks.
struct ValueCase {
    const char* id;
    const char* doc;
    int wsMode;
    int flags;
    // An error row expects "ERR-" and the code instead, e.g. "ERR-204" for an unknown entity.
    const char* chunks; /* buffer input, chunks joined by "|" */
};

// The rows' ids pair mode 0 with preserve, 1 with replace and 2 with collapse. For example "<a>  x
// y  </a>" in mode 2 gives "x", " ", "y": the outer blanks are dropped and the inner run of three
// becomes one space.
const ValueCase kContentCases[] = {
    {"ref preserve", "<a>x &lt; y</a>", 0, NONE, "x |<| y"},
    {"ref raw", "<a>x &lt; y</a>", 0, RAW, "x &lt; y"},
    {"collapse", "<a>  x   y  </a>", 2, NONE, "x| |y"},
    {"collapse lead ref", "<a> &#32;x</a>", 2, NONE, "x"},
    {"collapse ref after blank", "<a>x &#65;</a>", 2, NONE, "x| A"},
    {"collapse blank ref", "<a>x&#32;y</a>", 2, NONE, "x| |y"},
    {"refs not line ends", "<a>l1&#13;&#10;l2</a>", 0, NONE, "l1|\r|\n|l2"},
    {"mixed content ends value", "<a>x<b/>y</a>", 0, NONE, "x"},
    {"comment passed over", "<a><!-- c -->x</a>", 0, NONE, "x"},
    {"cdata", "<a><![CDATA[<b>&amp;]]></a>", 0, NONE, "<b>&amp;"},
    /* CDATA sections are text: collapsed in collapse mode, going on from
     * the text before them; their line ends read as LF. */
    {"cdata collapsed", "<a><![CDATA[ a  b ]]></a>", 2, NONE, "a| |b"},
    {"cdata collapsed among text", "<a>x <![CDATA[y\r\n]]>z<![CDATA[ ]]> w</a>", 2, NONE,
     "x| |y| |z| |w"},
    {"cdata line ends", "<a><![CDATA[x\r\ny\r]]></a>", 0, NONE, "x|\n|y|\n"},
    {"cdata line ends replace", "<a><![CDATA[x\ry]]></a>", 1, NONE, "x|\n|y"},
    {"cr lf", "<a>x\r\ny</a>", 0, NONE, "x|\ny"},
    {"lone cr preserve", "<a>x\ry</a>", 0, NONE, "x|\n|y"},
    {"lone cr replace", "<a>x\ry</a>", 1, NONE, "x| |y"},
    {"ref replace", "<a>x&#9;y</a>", 1, NONE, "x| |y"},
    {"empty", "<a></a>", 0, NONE, ""},
    {"empty element", "<a/>", 0, NONE, ""},
    {"ref then comment", "<a>x&lt;<!--c-->y</a>", 0, NONE, "x|<|y"},
    {"bad ref", "<a>&bad;</a>", 0, NONE, "ERR-204"},
    {"truncated", "<a>xyz", 0, NONE, "ERR-206"},
};

// Attribute values differ from content: in mode 0 a literal CR LF becomes one space ("a| |b") and
// two LFs become two spaces, while a reference such as &#9; keeps its tab unless the mode replaces
// or collapses it.
const ValueCase kAttrCases[] = {
    {"preserve", "<a v=\" a&#9;b \"/>", 0, NONE, " a|\t|b "},
    {"replace", "<a v=\" a&#9;b \"/>", 1, NONE, " a| |b "},
    {"collapse", "<a v=\" a&#9;b \"/>", 2, NONE, "a| |b"},
    {"crlf", "<a v=\"a\r\nb\"/>", 0, NONE, "a| |b"},
    {"two lf", "<a v=\"a\n\nb\"/>", 0, NONE, "a| | |b"},
    {"raw", "<a v=\"a&amp; b\"/>", 0, RAW, "a&amp; b"},
    {"refs", "<a v=\"&lt;x&gt;\"/>", 0, NONE, "<|x|>"},
    /* (a bad reference in a value is refused with its tag: the event
     * table of rtXmlPullEvents_test) */
    {"empty", "<a v=\"\"/>", 0, NONE, ""},
    {"blank collapse", "<a v=\"  \"/>", 2, NONE, ""},
    /* A blank next to a reference stays one space when collapsed. */
    {"collapse blank after ref", "<a v=\"a &lt; b\"/>", 2, NONE, "a| |<| |b"},
    {"collapse ref first", "<a v=\"&lt;  b\"/>", 2, NONE, "<| |b"},
    {"collapse blank between refs", "<a v=\"&lt;\t&#32;&gt;\"/>", 2, NONE, "<| |>"},
    {"collapse blank after last ref", "<a v=\" &lt; \"/>", 2, NONE, "<"},
};

// Chunk boundaries are checked only for buffer input; for the memory and one-byte streams only the
// joined text must equal the buffer's.
TEST(RtXmlPullValues, ElementContent) {
    for (const ValueCase& c : kContentCases) {
        SCOPED_TRACE(c.id);
        std::string whole;
        for (Input in : kInputs) {
            SCOPED_TRACE(inputName(in));
            ReaderRig rig(c.doc, in);
            ASSERT_EQ((uint32_t)XMLRD_START_ELEMENT, rig.r->mLastEvent.kind);
            // Raw and white-space modes are set while the reader still stands at the start
            // element, before any data is taken.
            rig.r->mRawMode = (c.flags & RAW) ? TRUE : FALSE;
            rtXmlRdSetWhiteSpaceMode(rig.r, c.wsMode);
            if (in == Input::Buffer) {
                EXPECT_EQ(c.chunks, readValue(rig.r));
                // A fresh rig is needed because the first has used up its value; this second read,
                // unsplit, sets the text the stream inputs must reproduce.
                ReaderRig again(c.doc, in);
                again.r->mRawMode = rig.r->mRawMode;
                rtXmlRdSetWhiteSpaceMode(again.r, c.wsMode);
                whole = readValue(again.r, false);
            } else {
                EXPECT_EQ(whole, readValue(rig.r, false));
            }
        }
    }
}

// Attribute 0 is selected first so that the data cursor reads its value; once the value is read
// whole, mDataMode must be back at 0.
TEST(RtXmlPullValues, AttributeValues) {
    for (const ValueCase& c : kAttrCases) {
        SCOPED_TRACE(c.id);
        for (Input in : kInputs) {
            SCOPED_TRACE(inputName(in));
            ReaderRig rig(c.doc, in);
            rig.r->mRawMode = (c.flags & RAW) ? TRUE : FALSE;
            rtXmlRdSetWhiteSpaceMode(rig.r, c.wsMode);
            ASSERT_EQ(0, rtXmlRdSelectAttribute(rig.r, 0));
            EXPECT_EQ(c.chunks, readValue(rig.r));
            EXPECT_EQ(0, rig.r->mDataMode);
        }
    }
}

/* Reads list items until the value is used up. */
std::string listItems(RtXmlReader* r) {
    // Items are wrapped in brackets, so "[1][2][3]" shows three items and no empty ones.
    std::string out;
    // Bounded at 100 reads so that a reader that never clears mListMode cannot loop forever.
    for (int i = 0; i < 100 && r->mListMode; i++) {
        std::string item = readValue(r, false);
        // Prefix test: an error string ends the list at once and is returned in place of the
        // items.
        if (item.rfind("ERR", 0) == 0)
            return item;
        if (item.empty() && !r->mListMode)
            break;
        out += "[" + item + "]";
        // More items can follow only while the reader is still in data mode 1 or at a characters
        // event.
        if (r->mDataMode != 1 && r->mLastEvent.kind != XMLRD_CHARACTERS)
            break;
    }
    return out;
}

TEST(RtXmlPullValues, ListModeAttribute) {
    ReaderRig rig("<a v=\" 1  2&#32;3 \"/>", Input::Buffer);
    // List mode is set before the white-space mode, so the requested mode 0 is turned into
    // collapse (2).
    rig.r->mListMode = TRUE;
    rtXmlRdSetWhiteSpaceMode(rig.r, 0);
    EXPECT_EQ(2, rig.r->mWhiteSpaceMode);
    ASSERT_EQ(0, rtXmlRdSelectAttribute(rig.r, 0));
    // The reference &#32; separates items just as literal blanks do, and after the third item list
    // mode is switched off.
    EXPECT_EQ("[1][2][3]", listItems(rig.r));
    EXPECT_FALSE(rig.r->mListMode);
}

TEST(RtXmlPullValues, ListModeContent) {
    /* Each item's last chunk carries the last-chunk flag. */
    ReaderRig rig("<a>  x   y  </a>", Input::Buffer);
    rig.r->mListMode = TRUE;
    rtXmlRdSetWhiteSpaceMode(rig.r, 2);
    RtXmlRdDataCtxt dc{};
    // The first call returns 1 and yields the first item "x" with lastChunk already set, since the
    // item ends before the next blank.
    ASSERT_EQ(1, rtXmlRdFirstData(rig.r, &dc));
    EXPECT_EQ("x", std::string(dc.pChunk, dc.chunkLen));
    EXPECT_TRUE(dc.lastChunk);
    // The event is forced to characters so that rtXmlRdNextData and rtXmlRdNext go on inside the
    // content; clearing mLastChunk lets rtXmlRdNext step on to the second item.
    rig.r->mLastEvent.kind = XMLRD_CHARACTERS;
    EXPECT_EQ(0, rtXmlRdNextData(rig.r, &dc));
    rig.r->mLastChunk = FALSE;
    EXPECT_EQ(XMLRD_CHARACTERS, rtXmlRdNext(rig.r));
    EXPECT_EQ("y", std::string(rig.r->mpData, rig.r->mDataLen));
    EXPECT_TRUE(rig.r->mLastChunk);
}

// For the document beginning with an XML declaration, each data and attribute call returns -205
// and the data mode reads 2.
TEST(RtXmlPullValues, DataModeErrors) {
    ReaderRig rig("<?xml?><a/>", Input::Buffer);
    RtXmlRdDataCtxt dc{};
    EXPECT_EQ(-205, rtXmlRdFirstData(rig.r, &dc));
    dc.mode = 0;
    EXPECT_EQ(-205, rtXmlRdNextData(rig.r, &dc));
    EXPECT_EQ(-205, rtXmlRdGetAttributeCount(rig.r));
    RtXmlAttrName an;
    EXPECT_EQ(-205, rtXmlRdGetAttributeName(rig.r, &an, nullptr, 0));
    EXPECT_EQ(2, rtXmlRdGetDataMode(rig.r));
}

/* ---- namespaces ---------------------------------------------------- */

const char* const kTable[] = {"T1", "T2"};
// The same URIs in the other order: a namespace resolved against this table gets the other index.
const char* const kTable2[] = {"T2", "T1"};

// A positive index is the URI's position in the table counted from 1 (T1 gives 1, T2 gives 2); 0
// is no namespace and -1 a prefix or URI not found, and the other negative values belong to the
// names the rows give (xml, xsi, soap, declarations).
struct NsCase {
    const char* id;
    const char* doc;
    int16_t elem;  /* index of the root element */
    int16_t attr0; /* index of its first attribute, when it has one */
    int16_t inner; /* index of the first child, when it has one */
};

// The default namespace reaches unprefixed children ("default": c gets 1), while xmlns="" removes
// it again ("undeclared default": c gets 0).
const NsCase kNsCases[] = {
    {"default", "<e xmlns=\"T1\" a=\"1\"><c/></e>", 1, -4, 1},
    {"prefixed", "<p:e xmlns:p=\"T2\"><c/></p:e>", 2, -4, 0},
    {"undeclared", "<q:e a=\"1\"/>", -1, 0, 0},
    {"none", "<e a=\"1\"/>", 0, 0, 0},
    {"xml prefix", "<xml:e xml:lang=\"en\"/>", -5, -5, 0},
    {"xsi wins over table", "<p:e xmlns:p=\"http://www.w3.org/2001/XMLSchema-instance\"/>", -3, -4,
     0},
    {"soap11", "<p:e xmlns:p=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", -6, -4, 0},
    {"soap12", "<p:e xmlns:p=\"http://www.w3.org/2003/05/soap-envelope\"/>", -6, -4, 0},
    /* A namespace name is the declaration's value as XML reads it:
     * references replaced, a literal tab or line end one space, nothing
     * trimmed. */
    {"blanks around are kept", "<p:e xmlns:p=\" T1 \"/>", -1, -4, 0},
    {"trailing blank is kept", "<p:e xmlns:p=\"T1 \"/>", -1, -4, 0},
    {"trailing tab is a blank", "<e xmlns=\"T1\t\"/>", -1, -4, 0},
    {"line end inside", "<p:e xmlns:p=\"T\r\n1\"/>", -1, -4, 0},
    {"references read", "<p:e xmlns:p=\"&#84;&#x31;\"/>", 1, -4, 0},
    {"xsi with a blank", "<p:e xmlns:p=\"http://www.w3.org/2001/XMLSchema-instance \"/>", -1, -4,
     0},
    {"soap11 by reference", "<p:e xmlns:p=\"http&#x3A;//schemas.xmlsoap.org/soap/envelope/\"/>", -6,
     -4, 0},
    {"soap11, reference late", "<p:e xmlns:p=\"http://schemas.xmlsoap.org/soap/envelope&#x2F;\"/>",
     -6, -4, 0},
    {"undeclared default", "<e xmlns=\"T1\"><c xmlns=\"\"/></e>", 1, -4, 0},
    {"unknown uri", "<e xmlns=\"T9\"/>", -1, -4, 0},
    {"long prefix", "<abcdefghijk:e xmlns:abcdefghijk=\"T2\"><abcdefghijk:c/></abcdefghijk:e>", 2,
     -4, 2},
    {"prefixed attr", "<e xmlns:p=\"T2\" p:a=\"1\"/>", 0, -4, 0},
};

TEST(RtXmlPullNamespaces, Indexes) {
    for (const NsCase& c : kNsCases) {
        SCOPED_TRACE(c.id);
        for (Input in : kInputs) {
            SCOPED_TRACE(inputName(in));
            ReaderRig rig(c.doc, in);
            rig.r->mppNsURIs = kTable;
            rig.r->mNsURICount = 2;
            RtXmlStrFrag name;
            // Preset to 99 so that a call that leaves the index unset fails the check.
            int16_t idx = 99;
            rtXmlRdGetTagName(rig.r, &name, &idx);
            EXPECT_EQ(c.elem, idx);
            if (rtXmlRdGetAttributeCount(rig.r) > 0) {
                RtXmlAttrName an;
                int16_t aidx = 99;
                ASSERT_EQ(0, rtXmlRdGetAttributeName(rig.r, &an, &aidx, 0));
                EXPECT_EQ(c.attr0, aidx);
            }
            if (rtXmlRdNextTag(rig.r) == XMLRD_START_ELEMENT) {
                rtXmlRdGetTagName(rig.r, &name, &idx);
                EXPECT_EQ(c.inner, idx);
            }
        }
    }
}

TEST(RtXmlPullNamespaces, ScopesAndTableChange) {
    // One-byte input makes every scope change cross a read boundary: p is bound to T2 inside a and
    // to T1 again for c.
    ReaderRig rig("<p:r xmlns:p=\"T1\"><p:a xmlns:p=\"T2\"><p:b/></p:a><p:c/></p:r>",
                  Input::OneByte);
    rig.r->mppNsURIs = kTable;
    rig.r->mNsURICount = 2;
    RtXmlStrFrag name;
    int16_t idx;
    rtXmlRdGetTagName(rig.r, &name, &idx);
    EXPECT_EQ(1, idx);
    /* Resolving again after a table change does not declare twice. */
    rig.r->mppNsURIs = kTable2;
    // Resolving the same tag again after switching to kTable2 gives 2 for T1 and adds no second
    // declaration.
    rtXmlRdGetTagName(rig.r, &name, &idx);
    EXPECT_EQ(2, idx);
    EXPECT_EQ(1u, rig.r->mNamespaces.count);
    rig.r->mppNsURIs = kTable;
    const char* expect[] = {"a2", "b2", "c1"};
    for (const char* e : expect) {
        ASSERT_EQ(XMLRD_START_ELEMENT, rtXmlRdNextTag(rig.r));
        rtXmlRdGetTagName(rig.r, &name, &idx);
        // Name and index joined, e.g. "a2" for element a in T2.
        EXPECT_EQ(e, frag(name) + std::to_string(idx));
    }
}

TEST(RtXmlPullNamespaces, SchemaLocationsAndType) {
    const char* doc = "<e xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:p=\"T2\" xsi:schemaLocation=\"a b\" "
                      "xsi:noNamespaceSchemaLocation=\"c\" xsi:type=\" p:T \"/>";
    ReaderRig rig(doc, Input::Buffer);
    rig.r->mppNsURIs = kTable;
    rig.r->mNsURICount = 2;
    char* type = nullptr;
    int16_t idx = 0;
    int32_t plen = -1;
    // The leading and trailing blanks of " p:T " are trimmed, p resolves to T2 (2), and plen 2 is
    // the length of "p:" before the local name; the same call also stores both schema locations in
    // the context's app info.
    ASSERT_EQ(0, rtXmlRdGetXSITypeAttr(rig.r, &type, &idx, &plen));
    ASSERT_NE(nullptr, type);
    EXPECT_STREQ("p:T", type);
    EXPECT_EQ(2, idx);
    EXPECT_EQ(2, plen);
    RtXmlCtxtAppInfo* info = rtXmlGetCtxtAppInfo(rig.pctxt);
    ASSERT_NE(nullptr, info->schemaLocation);
    EXPECT_STREQ("a b", info->schemaLocation);
    ASSERT_NE(nullptr, info->noNSSchemaLocation);
    EXPECT_STREQ("c", info->noNSSchemaLocation);

    ReaderRig plain("<e xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns=\"T1\" xsi:type=\"T\"/>",
                    Input::Buffer);
    plain.r->mppNsURIs = kTable;
    plain.r->mNsURICount = 2;
    // A null length pointer is accepted, and the unprefixed "T" takes the default namespace T1,
    // index 1.
    ASSERT_EQ(0, rtXmlRdGetXSITypeAttr(plain.r, &type, &idx, nullptr));
    EXPECT_STREQ("T", type);
    EXPECT_EQ(1, idx);

    /* Another namespace under the same local names passes nothing on. */
    ReaderRig other("<e xmlns:x=\"T1\" x:schemaLocation=\"z\"/>", Input::Buffer);
    // All outputs may be null; since x is bound to T1 rather than XML Schema instance, no schema
    // location is stored.
    ASSERT_EQ(0, rtXmlRdGetXSITypeAttr(other.r, nullptr, nullptr, nullptr));
    EXPECT_EQ(nullptr, rtXmlGetCtxtAppInfo(other.pctxt)->schemaLocation);
}

} // namespace

namespace {

/* Reads the items of a list in element content the way the list decoders
 * do: the first through the cursor from the start tag, each further one
 * after stepping to the next chunk with data. */
std::string contentItems(RtXmlReader* r) {
    std::string out;
    bool first = true;
    for (int guard = 0; guard < 1000; guard++) {
        if (!first) {
            // Both flags are cleared before each step so that rtXmlRdNext moves to the next chunk
            // instead of stopping at the item just read.
            r->mLastChunk = FALSE;
            r->mCharsNotExpected = FALSE;
            int ev = rtXmlRdNext(r);
            // Comments and empty character events hold no item and are passed over; any other
            // event ends the list.
            if (ev == XMLRD_COMMENT || (ev == XMLRD_CHARACTERS && r->mDataLen == 0))
                continue;
            if (ev != XMLRD_CHARACTERS)
                break;
        }
        first = false;
        std::string item = readValue(r, false);
        if (item.rfind("ERR", 0) == 0)
            return item;
        // Empty reads, e.g. from blanks alone before a comment, add no item.
        if (!item.empty())
            out += "[" + item + "]";
        if (r->mLastEvent.kind != XMLRD_CHARACTERS)
            break;
    }
    return out;
}

TEST(RtXmlPullValues, ListModeContentEveryInput) {
    // Items are split at blanks, at the CR LF, at the &#32; reference and at the comment, and
    // &#x36; is read as "6", giving six items on every input.
    const char* doc = "<a>  1 22\r\n 333&#32;4444 <!--c-->55 &#x36;</a>";
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig(doc, in);
        rig.r->mListMode = TRUE;
        // Mode 0 is asked for, but list mode turns it into collapse, as ListModeAttribute checks.
        rtXmlRdSetWhiteSpaceMode(rig.r, 0);
        EXPECT_EQ("[1][22][333][4444][55][6]", contentItems(rig.r));
    }
}

} // namespace
