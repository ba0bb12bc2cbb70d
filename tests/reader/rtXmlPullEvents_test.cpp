/* Event sequences of the pull reader: tables of documents and the events,
 * levels, chunks and failures they give, the same through all three kinds
 * of input. */
#include "readerTestUtil.h"
#include "rtXmlPullTables.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace {

const Input kInputs[] = {Input::Buffer, Input::Memory, Input::OneByte};

/* The class of a byte by the rule, to check the table against. */
int classByRule(int b) {
    const char* singles = "<?!>/";
    for (int i = 0; singles[i]; i++)
        if (b == singles[i])
            return i;
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return XC_LETTER;
    if (b >= '0' && b <= '9')
        return XC_DIGIT;
    if (b == ' ' || (b >= 0x09 && b <= 0x0D))
        return XC_WS;
    const char* rest = ":-=\"&;._'";
    for (int i = 0; rest[i]; i++)
        if (b == rest[i])
            return XC_COLON + i;
    return XC_OTHER;
}

TEST(RtXmlPullTables, ByteClassesFollowTheRule) {
    for (int b = 0; b < 256; b++) {
        SCOPED_TRACE(b);
        EXPECT_EQ(classByRule(b), kByteClass[b]);
    }
}

struct EventCase {
    const char* id;
    const char* doc;
    const char* events; /* exact chunks, buffer input */
};

const EventCase kEventCases[] = {
    {"text", "<a>text</a>", "<a1 'text'! /a1 $"},
    {"decl+empty", "<?xml version=\"1.0\"?><a/>", "D <a1 ''! /a1 $"},
    {"attr+end tag", "<a x=\"1\"></a>", "<a1 x=1 ''! /a1 $"},
    {"attr+empty tag", "<a x=\"1\"/>", "<a1 x=1 ''! /a1 $"},
    {"mixed", "<a>x<b/>y</a>", "<a1 'x' <b2 ''! /b2 'y'! /a1 $"},
    {"flag kept", "<r><x>1</x><a></a><b/></r>", "<r1 <x2 '1'! /x2 <a2 /a2 <b2 /b2 /r1 $"},
    {"reference", "<a>x &lt; y</a>", "<a1 'x ' '<' ' y'! /a1 $"},
    {"char refs", "<a>&#65;&#x42;&#x4a;</a>", "<a1 'A' 'B' 'J' ''! /a1 $"},
    {"doctype", "<!DOCTYPE r SYSTEM \"x>y\" [ <!-- <!ELEMENT r ANY> x > y --> <?p a>b?> ]><r/>",
     "? <r1 ''! /r1 $"},
    /* The reader applies no declaration, so the internal subset may hold
     * none: a markup declaration or a parameter-entity reference is
     * refused (-26) where it begins. */
    {"doctype declaring", "<!DOCTYPE r [ <!-- c --> <!ELEMENT r ANY> ]><r/>", "ERR-26"},
    {"doctype parameter entity", "<!DOCTYPE r [ %p; ]><r/>", "ERR-26"},
    {"prolog", "<?xml version=\"1.0\"?>\n<!--c--><?pi x?><r/>", "D # ? <r1 ''! /r1 $"},
    {"bom", "\xEF\xBB\xBF<r/>", "<r1 ''! /r1 $"},
    {"cdata", "<a><![CDATA[<b>&amp;]]></a>", "<a1 '<b>&amp;' ''! /a1 $"},
    {"cdata bracket", "<a><![CDATA[x]]]></a>", "<a1 'x]' ''! /a1 $"},
    {"cdata empty", "<a><![CDATA[]]></a>", "<a1 '' ''! /a1 $"},
    /* Line ends inside CDATA sections read as in text: CR LF and a lone CR
     * are one LF; a CR and an LF in two sections are two line ends. */
    {"cdata cr lf", "<a><![CDATA[x\r\ny\rz\r]]]></a>",
     "<a1 'x' '\n' 'y' '\n' 'z' '\n' ']' ''! /a1 $"},
    {"cdata cr, lf in the next", "<a><![CDATA[x\r]]><![CDATA[\ny]]></a>",
     "<a1 'x' '\n' '' '\ny' ''! /a1 $"},
    {"cdata cr, lf in text", "<a><![CDATA[\r]]>\n</a>", "<a1 '\n' '' '\n'! /a1 $"},
    {"cdata lf lf", "<a><![CDATA[\r\n\n]]></a>", "<a1 '\n' '\n' ''! /a1 $"},
    /* Declared encodings: UTF-8 in any letter case, and US-ASCII while
     * every byte is ASCII; anything else is refused (-24). */
    {"encoding utf-8", "<?xml version=\"1.0\" encoding='utf-8'?><a>\xC3\xA9</a>",
     "D <a1 '\xC3\xA9'! /a1 $"},
    {"encoding latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>",
     "D ERR-24"},
    {"encoding utf-16", "<?xml version=\"1.0\" encoding = \"UTF-16\" ?><a/>", "D ERR-24"},
    {"encoding us-ascii", "<?xml version=\"1.0\" encoding=\"us-ascii\"?><a>x</a>",
     "D <a1 'x'! /a1 $"},
    {"encoding us-ascii, byte above",
     "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>x\xC3\xA9</a>", "D <a1 'x' ERR-24"},
    {"encoding named in a pi only", "<?xml version=\"1.0\"?><?p encoding=\"x\"?><a/>",
     "D ? <a1 ''! /a1 $"},
    {"tag forms", "<r><a ><b c = '1' ></b></a><d /><e f=\"2\"/></r>",
     "<r1 <a2 <b3 c=1 ''! /b3 /a2 <d2 /d2 <e2 f=2 ''! /e2 /r1 $"},
    /* The next attribute's name follows a blank, as XML asks. */
    {"attrs without blank", "<a x=\"1\"y=\"2\"/>", "ERR-201"},
    {"attrs without blank, prefixed", "<a x='1'p:y='2' xmlns:p='u'/>", "ERR-201"},
    {"attrs with blanks", "<a x=\"1\"\ty='2' \n/>", "<a1 x=1 y=2 ''! /a1 $"},
    {"raw attr value", "<a v=\"x&lt;y&amp;z>\"/>", "<a1 v=x&lt;y&amp;z> ''! /a1 $"},
    /* Every attribute value is checked with its tag, read by a decoder or
     * not: a "<" is refused (-201), and so is an "&" that begins no
     * reference the reader decodes (-204). */
    {"lt in attr value", "<a v=\"x<y\"/>", "ERR-201"},
    {"lt in attr value, apostrophes", "<r><a u=\"1\" v='<'></a></r>", "<r1 ERR-201"},
    {"bare amp in attr value", "<a v=\"a & b\"/>", "ERR-204"},
    {"amp at attr value end", "<a v=\"x&amp\"/>", "ERR-204"},
    {"amp in a later attr value", "<a u=\"&lt;\" v=\"&\"/>", "ERR-204"},
    {"unknown entity in attr value", "<a v=\"&nbsp;\"/>", "ERR-204"},
    {"bad char ref in attr value", "<a v=\"&#1;\"/>", "ERR-204"},
    {"amp in a declaration", "<a xmlns:p=\"u&v\"/>", "ERR-204"},
    /* Values longer than one 16-byte block of the check. */
    {"lt late in a long attr value", "<a v=\"0123456789abcdefghij<\"/>", "ERR-201"},
    {"amp late in a long declaration", "<a xmlns:p=\"urn:0123456789abcdefghij&amp\"/>", "ERR-204"},
    {"reference late in a long attr value", "<a v=\"0123456789abcdefghij&amp;\"/>",
     "<a1 v=0123456789abcdefghij&amp; ''! /a1 $"},
    {"prefixes", "<p:a x:y=\"1\" xmlns:p=\"u\" xmlns:x=\"v\"></p:a>",
     "<a1 x:y=1 xmlns:p=u xmlns:x=v ''! /a1 $"},
    /* Namespace well-formedness of attributes: a prefix declared twice on
     * one tag is an attribute twice (-203), in either order and for the
     * default namespace too; an attribute prefix declared nowhere is
     * refused (-33). Declared on an ancestor, or again on a child, is
     * sound. */
    {"prefix declared twice", "<a xmlns:p=\"u\" xmlns:p=\"v\"/>",
     "<a1 xmlns:p=u xmlns:p=v ERR-203"},
    {"prefix declared twice, same name", "<a xmlns:p=\"u\" b=\"1\" xmlns:p=\"u\"/>",
     "<a1 xmlns:p=u b=1 xmlns:p=u ERR-203"},
    {"default declared twice", "<a xmlns=\"u\" xmlns=\"\"/>", "<a1 xmlns=u xmlns= ERR-203"},
    {"attribute prefix undeclared", "<a xsi:nil=\"true\"/>", "<a1 xsi:nil=true ERR-33"},
    {"attribute prefix declared after it", "<a p:x=\"1\" xmlns:p=\"u\"/>",
     "<a1 p:x=1 xmlns:p=u ''! /a1 $"},
    {"attribute prefix of an ancestor",
     "<a xmlns:p=\"u\"><b p:x=\"1\" xmlns:p=\"v\"/><c p:y=\"2\"/></a>",
     "<a1 xmlns:p=u <b2 p:x=1 xmlns:p=v ''! /b2 <c2 p:y=2 ''! /c2 /a1 $"},
    {"attribute prefix of a sibling", "<a><b xmlns:p=\"u\"/><c p:y=\"2\"/></a>",
     "<a1 <b2 xmlns:p=u ''! /b2 <c2 p:y=2 ERR-33"},
    {"cr lf", "<a>x\r\ny</a>", "<a1 'x' '\ny'! /a1 $"},
    {"lone cr", "<a>x\ry</a>", "<a1 'x' '\n' 'y'! /a1 $"},
    {"two cr", "<a>x\r\ry</a>", "<a1 'x' '\n' '\n' 'y'! /a1 $"},
    {"cr before end", "<a>x\r</a>", "<a1 'x' '\n' ''! /a1 $"},
    {"comment in text", "<a>x<!--c-->y</a>", "<a1 'x' # 'y'! /a1 $"},
    /* Comments and processing instructions are passed over up to their
     * exit byte in one go: single dashes and question marks go on. */
    {"comment dash runs", "<!-- a-b -> c- -x- --><r/>", "# <r1 ''! /r1 $"},
    {"comment utf8", "<!--\xE2\x82\xAC--><r/>", "# <r1 ''! /r1 $"},
    {"pi question marks",
     "<!--c--><?p a?b?"
     "?><r/>",
     "# ? <r1 ''! /r1 $"},
    /* Names longer than a block of sixteen bytes, ended by each kind of
     * byte that may follow a name. */
    {"long names",
     "<p:abcdefghijklmnopqrstuvwxyz_ABC-0.9 attribute_name-0123456.x=\"1\" "
     "q:Z123456789012345678=\"2\" xmlns:q='u'><abcdefghijklmnopqrstuv/>"
     "<abcdefghijklmnopqrstuvw\t></abcdefghijklmnopqrstuvw \n>"
     "</p:abcdefghijklmnopqrstuvwxyz_ABC-0.9>",
     "<abcdefghijklmnopqrstuvwxyz_ABC-0.91 attribute_name-0123456.x=1 q:Z123456789012345678=2 "
     "xmlns:q=u <abcdefghijklmnopqrstuv2 ''! /abcdefghijklmnopqrstuv2 <abcdefghijklmnopqrstuvw2 "
     "/abcdefghijklmnopqrstuvw2 /abcdefghijklmnopqrstuvwxyz_ABC-0.91 $"},
    {"long name mismatch", "<abcdefghijklmnopqrsX></abcdefghijklmnopqrsY>",
     "<abcdefghijklmnopqrsX1 ERR-202"},
    {"long name non-ascii", "<abcdefghijklmnopq\xC3\xA9/>", "ERR-201"},
    {"long name symbol", "<abcdefghijklmnopqrstu@/>", "ERR-201"},
    {"long attr name symbol", "<a abcdefghijklmnopqrstu+=\"1\"/>", "ERR-201"},
    {"long end name symbol", "<a></abcdefghijklmnopqrstu#>", "<a1 ERR-201"},
    /* Blank runs between tags of every kind (no carriage return). */
    {"blanks before tags", "<r>\n  <a/>\t<!--c--> <?p?>\n <![CDATA[x]]> \n</r>",
     "<r1 '\n  ' <a2 ''! /a2 '\t' # ' ' ? '\n ' 'x' ' \n'! /r1 $"},
    {"blanks before tag errors", "<r>\t<<a/></r>", "<r1 ERR-201"},
    /* failures */
    {"bad attr", "<a b=1>", "ERR-201"},
    {"no token", "<a><<b>", "<a1 ERR-201"},
    {"lt in text", "<a>x<<b>", "<a1 ERR-201"},
    {"mismatch", "<a></b>", "<a1 ERR-202"},
    {"prefix mismatch", "<p:a></q:a>", "<a1 ERR-202"},
    {"no open element", "<a/></a>", "<a1 ''! /a1 ERR-202"},
    {"truncated start tag", "<a b=\"1", "$"},
    {"truncated comment", "<!-- x", "ERR-206"},
    {"comment dashes", "<!-- a -- b -->", "ERR-201"},
    {"comment three dashes", "<!-- a --->", "ERR-201"},
    {"bad utf8 comment", "<!-- \xC0\xAF --><r/>", "ERR-201"},
    {"letter before root", "x<a/>", "ERR-201"},
    {"bad ref hex empty", "<a>&#x;</a>", "<a1 ERR-204"},
    {"bad ref digits", "<a>&#1a;</a>", "<a1 ERR-204"},
    {"bad ref entity", "<a>&nbsp;</a>", "<a1 ERR-204"},
    {"bad ref case", "<a>&AMP;</a>", "<a1 ERR-204"},
    {"bad ref symbol", "<a>&a-b;</a>", "<a1 ERR-201"},
    {"ref zero", "<a>&#0;</a>", "<a1 ERR-204"},
    {"ref surrogate", "<a>&#xD800;</a>", "<a1 ERR-204"},
    {"ref overflow", "<a>&#4294967361;</a>", "<a1 ERR-204"},
    {"ref too big", "<a>&#x110000;</a>", "<a1 ERR-204"},
    {"ref control", "<a>&#1;</a>", "<a1 ERR-204"},
    {"ref too long",
     "<a>&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;</a>",
     "<a1 ERR-204"},
    {"nul in text", "(replaced by a text with a NUL)", "<a1 'x' ERR-201"},
    {"bad utf8 text", "<a>x\xC0\xAFy</a>", "<a1 'x' ERR-201"},
    {"bad utf8 attr", "<a v=\"\xED\xA0\x80\"/>", "ERR-201"},
    {"bad utf8 cut", "<a>\xE2\x82</a>", "<a1 ERR-201"},
    {"good utf8", "<a v=\"\xE2\x82\xAC\">\xF0\x9F\x98\x80</a>",
     "<a1 v=\xE2\x82\xAC '\xF0\x9F\x98\x80'! /a1 $"},
};

std::string withoutText(const std::string& t) {
    std::string out;
    size_t i = 0;
    while (i < t.size()) {
        size_t e = t.find(' ', i);
        if (e == std::string::npos)
            e = t.size();
        std::string tok = t.substr(i, e - i);
        if (tok.empty() || tok[0] != '\'')
            out += tok + " ";
        i = e + 1;
    }
    return out;
}

/* The same document through every input: the exact trace in buffer input,
 * the merged trace everywhere. */
TEST(RtXmlPullEvents, Sequences) {
    for (const EventCase& c : kEventCases) {
        SCOPED_TRACE(c.id);
        std::string doc =
            strcmp(c.id, "nul in text") == 0 ? std::string("<a>x\0y</a>", 10) : std::string(c.doc);
        std::string merged;
        for (Input in : kInputs) {
            SCOPED_TRACE(inputName(in));
            ReaderRig rig(doc, in);
            ASSERT_NE(nullptr, rig.r);
            rig.r->mCharsNotExpected = FALSE;
            if (in == Input::Buffer) {
                EXPECT_EQ(c.events, trace(rig.r));
                ReaderRig again(doc, in);
                again.r->mCharsNotExpected = FALSE;
                merged = trace(again.r, true);
            } else if (merged.find("ERR") == std::string::npos) {
                EXPECT_EQ(merged, trace(rig.r, true));
            } else {
                /* Text before a failure may be handed out or not,
                 * depending on where the input was cut. */
                EXPECT_EQ(withoutText(merged), withoutText(trace(rig.r, true)));
            }
        }
    }
}

/* In collapse mode a blank run between tags gives an empty chunk, the
 * same whether the run is met whole (buffer) or byte by byte. */
TEST(RtXmlPullEvents, BlankRunsInCollapseMode) {
    const char* doc = "<r>\n  <a/>\t<!--c--> <?p?>\n <![CDATA[x]]> \n<b> y </b> </r>";
    const char* expect = "<r1 '' <a2 ''! /a2 '' # '' ? 'x' <b2 'y'! /b2 ''! /r1 $";
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig(doc, in);
        ASSERT_NE(nullptr, rig.r);
        rig.r->mCharsNotExpected = FALSE;
        rig.r->mWhiteSpaceMode = XMLRD_WS_COLLAPSE;
        EXPECT_EQ(expect, trace(rig.r, true));
    }
    ReaderRig rig(doc, Input::Buffer);
    rig.r->mCharsNotExpected = FALSE;
    rig.r->mWhiteSpaceMode = XMLRD_WS_COLLAPSE;
    EXPECT_EQ("<r1 '' <a2 ''! /a2 '' # '' ? '' 'x' '' <b2 'y' ''! /b2 ''! /r1 $", trace(rig.r));
}

TEST(RtXmlPullEvents, InvalidSymbolParameters) {
    ReaderRig rig("<a b=1>", Input::Buffer);
    EXPECT_EQ(-201, rig.r->mLastError);
    ASSERT_EQ(1u, rtxErrGetErrorCnt(rig.pctxt));
    char buf[256];
    size_t size = sizeof(buf);
    std::string text = rtxErrGetText(rig.pctxt, buf, &size);
    EXPECT_NE(std::string::npos, text.find("'<a b=1>' at position 5")) << text;
}

TEST(RtXmlPullEvents, FailureIsSticky) {
    ReaderRig rig("<a>x<<b><c/></a>", Input::Buffer);
    rig.r->mCharsNotExpected = FALSE;
    EXPECT_EQ(-201, rtXmlRdNext(rig.r));
    EXPECT_EQ(-201, rtXmlRdNext(rig.r));
    EXPECT_EQ(-201, rtXmlRdNextTag(rig.r));
    /* A reset starts afresh. */
    rig.pctxt->buffer.byteIndex = 0;
    rtXmlRdResetXmlReader(rig.r);
    EXPECT_EQ((uint32_t)XMLRD_START_ELEMENT, rig.r->mLastEvent.kind);
}

TEST(RtXmlPullEvents, NextEventMasks) {
    struct {
        const char* doc;
        int mask;
        int expect;
    } cases[] = {
        {"<a> <b/> </a>", XMLRD_START_ELEMENT, XMLRD_START_ELEMENT},
        {"<a>x<b/></a>", XMLRD_START_ELEMENT, -201},
        {"<a>x<b/></a>", XMLRD_START_ELEMENT | XMLRD_CHARACTERS, XMLRD_CHARACTERS},
        {"<a></a>", XMLRD_START_ELEMENT, -206},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.doc);
        ReaderRig rig(c.doc, Input::Buffer);
        EXPECT_EQ(c.expect, rtXmlRdNextEvent(rig.r, c.mask, -1, nullptr));
    }
    /* Deeper start tags are skipped whole. */
    ReaderRig rig("<r><a><b>x</b></a> </r>", Input::Buffer);
    RtXmlReaderEvent ev;
    EXPECT_EQ(XMLRD_END_ELEMENT, rtXmlRdNextEvent(rig.r, XMLRD_END_ELEMENT, 1, &ev));
    EXPECT_EQ(1, ev.level);
}

TEST(RtXmlPullEvents, IsEmptyAndConsumedBit) {
    struct {
        const char* doc;
        bool empty;
        bool emptyTag;
    } cases[] = {
        {"<a></a>", true, false},
        {"<a> </a>", false, false},
        {"<a><b/></a>", false, false},
        {"<a/>", false, true},
    };
    for (Input in : kInputs) {
        for (auto& c : cases) {
            SCOPED_TRACE(c.doc);
            ReaderRig rig(c.doc, in);
            EXPECT_EQ(c.empty, rtXmlRdIsEmpty(rig.r) != 0);
            EXPECT_EQ(c.emptyTag, rig.r->mEmptyElement != 0);
            /* Asking twice does not move the reader. */
            EXPECT_EQ(c.empty, rtXmlRdIsEmpty(rig.r) != 0);
        }
    }
    ReaderRig rig("<?xml version='1.0'?> x <a/>", Input::Buffer);
    EXPECT_EQ((uint32_t)XMLRD_START_DOCUMENT, rtXmlRdMarkLastEventDone(rig.r));
    rig.r->mCharsNotExpected = FALSE;
    /* After a consumed declaration, text before the root is an event. */
    EXPECT_EQ(XMLRD_CHARACTERS, rtXmlRdNext(rig.r));
    EXPECT_EQ(XMLRD_START_ELEMENT, rtXmlRdNext(rig.r));
    rtXmlRdMarkLastEventDone(rig.r);
    EXPECT_EQ(1, rig.r->mConsumedLevel);
    EXPECT_EQ((uint32_t)XMLRD_START_ELEMENT, rtXmlRdMarkLastEventActive(rig.r));
    EXPECT_EQ(0, rig.r->mConsumedLevel);
}

TEST(RtXmlPullEvents, SkipCurrentLevel) {
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig("<r><a><b>x</b><c/></a><d/></r>", in);
        ASSERT_EQ(XMLRD_START_ELEMENT, rtXmlRdNextTag(rig.r)); /* a */
        EXPECT_EQ(0, rtXmlRdSkipCurrentLevel(rig.r));
        EXPECT_EQ(XMLRD_START_ELEMENT, rtXmlRdNextTag(rig.r));
        RtXmlStrFrag name;
        rtXmlRdGetTagName(rig.r, &name, nullptr);
        EXPECT_EQ("d", frag(name));
        ReaderRig cut("<r><a><b>", in);
        ASSERT_EQ(XMLRD_START_ELEMENT, rtXmlRdNextTag(cut.r));
        EXPECT_EQ(-206, rtXmlRdSkipCurrentLevel(cut.r));
    }
}

TEST(RtXmlPullEvents, MarkAndRewind) {
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        std::string text(5000, 'x');
        ReaderRig rig("<r><a>" + text + "</a></r>", in);
        rtXmlRdRewindToMarkedPos(rig.r); /* no mark: nothing */
        ASSERT_EQ(XMLRD_START_ELEMENT, rtXmlRdNextTag(rig.r));
        rtXmlRdMarkPos(rig.r);
        EXPECT_EQ(text, readValue(rig.r, false));
        rtXmlRdRewindToMarkedPos(rig.r);
        EXPECT_EQ((uint32_t)XMLRD_START_ELEMENT, rig.r->mLastEvent.kind);
        EXPECT_EQ(text, readValue(rig.r, false));
        rtXmlRdResetMarkedPos(rig.r);
        EXPECT_EQ(0u, rig.r->mMarks.count);
    }
}

TEST(RtXmlPullEvents, EndTagMarkupStaysInBuffer) {
    std::string name(6000, 'n');
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig("<" + name + ">x</" + name + " >", in);
        rig.r->mCharsNotExpected = FALSE;
        ASSERT_EQ(XMLRD_END_ELEMENT, rtXmlRdNextEndTag(rig.r));
        ASSERT_GE(rig.r->mTokenMark, 2);
        EXPECT_EQ(0, memcmp("</", rig.r->mpBuf + rig.r->mTokenMark - 2, 2));
        RtXmlStrFrag f;
        rtXmlRdGetTagName(rig.r, &f, nullptr);
        EXPECT_EQ(name, frag(f));
    }
}

TEST(RtXmlPullEvents, AttributesStayDuringEmptyElementEnd) {
    ReaderRig rig("<a x=\"1\"/>", Input::Buffer);
    EXPECT_EQ(1, rtXmlRdGetAttributeCount(rig.r));
    EXPECT_EQ(XMLRD_CHARACTERS, rtXmlRdNext(rig.r));
    EXPECT_EQ(1u, rig.r->mAttrs.count);
    EXPECT_EQ(XMLRD_END_ELEMENT, rtXmlRdNext(rig.r));
    EXPECT_EQ(0u, rig.r->mAttrs.count);
    EXPECT_EQ(-205, rtXmlRdGetAttributeCount(rig.r));
}

TEST(RtXmlPullEvents, LongStartTagFromStreamKeepsOffsets) {
    std::string tag = "<a";
    for (int i = 0; i < 300; i++)
        tag += " at" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    tag += ">t</a>";
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig(tag, in);
        ASSERT_EQ(300, rtXmlRdGetAttributeCount(rig.r));
        for (uint32_t i = 0; i < 300; i += 37) {
            RtXmlAttrName an;
            ASSERT_EQ(0, rtXmlRdGetAttributeName(rig.r, &an, nullptr, i));
            EXPECT_EQ("at" + std::to_string(i), frag(an.qName));
            ASSERT_EQ(0, rtXmlRdSelectAttribute(rig.r, i));
            EXPECT_EQ("v" + std::to_string(i), readValue(rig.r, false));
        }
        /* The markup before the name stays in the buffer. */
        ASSERT_GE(rig.r->mTokenMark, 1);
        EXPECT_EQ('<', rig.r->mpBuf[rig.r->mTokenMark - 1]);
        RtXmlAttrName an;
        EXPECT_EQ(-20, rtXmlRdGetAttributeName(rig.r, &an, nullptr, 300));
        EXPECT_EQ(-1, rtXmlRdSelectAttribute(rig.r, 300));
    }
}

} // namespace

namespace {

TEST(RtXmlPullEvents, TagNameAfterTheReaderMovedOnStaysInTheBuffer) {
    std::string name(3000, 'n');
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig("<r><" + name + ">" + std::string(9000, 'x') + "</" + name + "></r>", in);
        rig.r->mCharsNotExpected = FALSE;
        ASSERT_EQ(XMLRD_START_ELEMENT, rtXmlRdNext(rig.r));
        ASSERT_EQ(XMLRD_CHARACTERS, rtXmlRdNext(rig.r));
        RtXmlStrFrag f;
        rtXmlRdGetTagName(rig.r, &f, nullptr);
        if (f.length > 0) {
            EXPECT_GE(f.value, rig.r->mpBuf);
            EXPECT_LE(f.value + f.length, rig.r->mpBuf + rig.r->mBufLen);
        }
    }
}

/* Whether libxml2 (no network) reads doc as a well-formed document; a
 * colon in a processing instruction's target, an error of namespaces
 * only, does not count. */
void countLibxml2Error(void* arg, xmlErrorPtr e) {
    if (e->level >= XML_ERR_ERROR && e->code != XML_NS_ERR_COLON)
        ++*static_cast<int*>(arg);
}
bool libxml2Reads(const std::string& doc) {
    int errors = 0;
    xmlSetStructuredErrorFunc(&errors, countLibxml2Error);
    xmlDocPtr d = xmlReadMemory(doc.data(), (int)doc.size(), "doc.xml", nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (d != nullptr)
        xmlFreeDoc(d);
    return d != nullptr && errors == 0;
}

/* The reader reads doc whole to its end ("$") or fails, from every input. */
void expectReaderTakes(const std::string& doc, bool takes) {
    for (Input in : kInputs) {
        SCOPED_TRACE(inputName(in));
        ReaderRig rig(doc, in);
        ASSERT_NE(nullptr, rig.r);
        rig.r->mCharsNotExpected = FALSE;
        std::string t = trace(rig.r, true);
        const std::string last = t.substr(t.rfind(' ') + 1);
        if (takes)
            EXPECT_EQ("$", last) << t;
        else
            EXPECT_EQ(0u, last.rfind("ERR-", 0)) << t;
    }
}

/* What stands before the document element, character data, processing
 * instructions and namespace declarations: the reader takes a document
 * exactly when libxml2 does. */
TEST(RtXmlPullEvents, WellFormednessAgreesWithLibxml2) {
    const char* const docs[] = {
        /* the XML declaration */
        "<?xml version=\"1.0\"?><a/>",
        "<?xml version = '1.0' encoding = 'utf-8' standalone = 'yes' ?><a/>",
        "<?xml\tversion=\"1.1\"\r\n?><a/>",
        "<?xml version=\"1.0\"  standalone='no'?><a/>",
        "<?xml version=\"1\"?><a/>",
        "<?xml version=\"2.0\"?><a/>",
        "<?xml version=\"1.0a\"?><a/>",
        "<?xml?><a/>",
        "<?xml encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"9x\"?><a/>",
        "<?xml version=\"1.0\" foo=\"x\"?><a/>",
        "<?xml version=\"1.0\" version=\"1.0\"?><a/>",
        "<?xml version=\"1.0\" enc<a/>?><a/>",
        "<?xml version='1.0\"?><a/>",
        "<?XML version=\"1.0\"?><a/>",
        "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>",
        /* before the first markup: a byte-order mark first, blanks */
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>",
        "\xEF\xBB\xBF <a/>",
        " <?xml version=\"1.0\"?><a/>",
        " \xEF\xBB\xBF<a/>",
        "\xEF\xBB\xBF\xEF\xBB\xBF<a/>",
        "\xC3\xA9<a/>",
        "#<a/>",
        /* processing instructions: a name as target, then a blank or "?>";
         * "xml" in any case is the declaration's */
        "<?foo?><a/>",
        "<?xmlfoo bar?><a/>",
        "<a><?p x?></a>",
        "<a><?p?></a>",
        "<a><?_p-1.x y?></a>",
        "<a><?a:b x?></a>",
        "<a><?xml-stylesheet x?></a>",
        "<a><?p)i x?></a>",
        "<a><?1a x?></a>",
        "<a><?-a x?></a>",
        "<a><? p?></a>",
        "<a><?a?b?></a>",
        "<a><?xml version=\"1.0\"?></a>",
        "<a><?XmL x?></a>",
        "<a/><?xml x?>",
        "<?9/# x?><a/>",
        /* "]]>" in character data */
        "<a>x]]>y</a>",
        "<a>]]]></a>",
        "<a><![CDATA[x]]>]]></a>",
        "<a>x]]\r>y</a>",
        "<a>0123456789abcdefghij]]>y</a>",
        "<a>x]] >y]>]]</a>",
        "<a>]]&gt;</a>",
        "<a>]]<!---->></a>",
        "<a b=\"]]>\"/>",
        "<a>x]]</a>",
        /* the document type declaration: once, before the document element,
         * written as XML writes it */
        "<!DOCTYPE a><a/>",
        "<?xml version=\"1.0\"?>\n<!--c--><!DOCTYPE a [ <!--d--> ]><a/>",
        "<!DOCTYPE a><!DOCTYPE a><a/>",
        "<a><!DOCTYPE a></a>",
        "<a>x<!y z>w</a>",
        "<!ELEMENT a ANY><a/>",
        "<!DOCTYPE a ><a/>",
        "<!DOCTYPE a[]><a/>",
        "<!DOCTYPE a:b:c [] ><a/>",
        "<!DOCTYPE a\tSYSTEM\t\"x\"\t[\t]\t><a/>",
        "<!DOCTYPE a SYSTEM 'x>y' [ ]><a/>",
        "<!DOCTYPE a SYSTEM \"x\"[]><a/>",
        "<!DOCTYPE a PUBLIC \"-//p (x)/EN\" \"x\"><a/>",
        "<!DOCTYPE a [ <!-- <!ELEMENT a (#PCDATA)> x > y --> <?p <!ATTLIST a b CDATA 'x'>?> ]><a/>",
        "<!DOCTYPE a [<?p %p; >?><!-- a - b --> <!--- c -->]><a/>",
        "<!DOCTYPE a [ <!ELEMENT a ANY ]> ]><a/>",
        "<!DOCTYPE a [ <!ATTLIST a b CDATA> ]><a/>",
        "<!DOCTYPE a [ %p; ]><a/>",
        "<!DOCTYPE a [ <!ENTITY % p \"x\"> %p; ]><a/>",
        "<!DOCTYPE a [ <?p?> <?xmlfoo x?> ]><a/>",
        "<!DOCTYPE-- c --><a/>",
        "<!DOCTYPE><a/>",
        "<!DOCTYPE s:Envelope \"junk\"><a/>",
        "<!DOCTYPE s:Envelope [ junk ]><a/>",
        "<!DOCTYPE 1a><a/>",
        "<!DOCTYPE a SYSTEM\"x\"><a/>",
        "<!DOCTYPE a SYSTEM><a/>",
        "<!DOCTYPE a system \"x\"><a/>",
        "<!DOCTYPE a PUBLIC \"p\"><a/>",
        "<!DOCTYPE a PUBLIC \"p\"\"x\"><a/>",
        "<!DOCTYPE a PUBLIC \"p{\" \"x\"><a/>",
        "<!DOCTYPE a SYSTEM \"x\" PUBLIC \"y\"><a/>",
        "<!DOCTYPE a SYSTEM \"x\" junk><a/>",
        "<!DOCTYPE a SYSTEM \"x><a/>",
        "<!DOCTYPE a [ <!FOO a> ]><a/>",
        "<!DOCTYPE a [ <!ELEMENTa ANY> ]><a/>",
        "<!DOCTYPE a [ <!ELEMENT a ANY>x ]><a/>",
        "<!DOCTYPE a [ % p; ]><a/>",
        "<!DOCTYPE a [ <!-- a -- b --> ]><a/>",
        "<!DOCTYPE a [ <?xml x?> ]><a/>",
        "<!DOCTYPE a [ <?XmL x?> ]><a/>",
        "<!DOCTYPE a [ <? p?> ]><a/>",
        "<!DOCTYPE a [ <?p)x?> ]><a/>",
        "<!DOCTYPE a [ <![INCLUDE[ ]]> ]><a/>",
        "<!DOCTYPE a [ <!ELEMENT a ANY> ]]><a/>",
        "<!DOCTYPE a [ ] x><a/>",
        "<!DOCTYPE a [ <!ATTLIST a b CDATA \"x\"]><a/>",
        /* attributes: one expanded name once per tag */
        "<a b=\"1\" b=\"2\"/>",
        "<a b=\"1\" c=\"2\" b=\"1\"/>",
        "<a xmlns:p=\"urn:u\" xmlns:q=\"urn:u\" p:b=\"1\" q:b=\"2\"/>",
        "<a xmlns:p=\"urn:u\"><c xmlns:q=\"urn:&#117;\" q:b=\"2\" p:b=\"1\"/></a>",
        "<a xmlns:p=\"urn:u\" xmlns:q=\"urn:v\" p:b=\"1\" q:b=\"2\" b=\"3\"/>",
        "<a xmlns:p=\"urn:u\" p:b=\"1\" b=\"2\"/>",
        "<a xml:lang=\"en\" xml:lang=\"fr\"/>",
        "<a xmlns:p=\"http://www.w3.org/XML/1998/namespace\" xml:lang=\"en\" p:lang=\"fr\"/>",
        "<a xmlns:p=\"urn:u\" p:b=\"1\"><c xmlns:p=\"urn:v\" p:b=\"1\"/></a>",
        "<a xmlns:xsi=\"urn:not-xsi\" xsi:nil=\"truce\" xsi:nil=\"true\"/>",
        "<a xmlns7ex=\"u\" xmlns7ex=\"u\"/>",
        /* namespace declarations */
        "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>",
        "<a xmlns:xml=\"urn:x\"/>",
        "<a xmlns:xmlns=\"urn:x\"/>",
        "<a xmlns:p=\"http://www.w3.org/XML/1998/namespace\"/>",
        "<a xmlns=\"http://www.w3.org/XML/1998/namespace\"/>",
        "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>",
        "<a xmlns:p=\"http://www.w3.org/2000/&#120;mlns/\"/>",
        "<a xmlns:p=\"\"/>",
        "<a xmlns=\"\"/>",
        "<a xml:lang=\"en\"/>",
        "<a :b=\"1\"/>",
        "<a b=\"1\" :c=\"2\"/>",
        "<a b:=\"1\" xmlns:b=\"urn:b\"/>",
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(::testing::PrintToString(std::string(doc)));
        expectReaderTakes(doc, libxml2Reads(doc));
    }
}

/* Where the reader and libxml2 read a document type declaration apart,
 * on purpose: XML asks for a blank after "DOCTYPE", which libxml2 lets go
 * (-201); a markup declaration or a parameter-entity reference in the
 * internal subset changes what an XML processor reads (attribute defaults
 * and types, entities) and the reader applies none, so it refuses them
 * (-26, with the reason), well-formed as they are. */
TEST(RtXmlPullEvents, DocumentTypeWhereLibxml2ReadsOtherwise) {
    const struct {
        const char* doc;
        int status;
        const char* reason; /* in the error's text */
    } rows[] = {
        {"<!DOCTYPEa><a/>", -201, "Invalid symbol"},
        {"<!DOCTYPE a [ <!ELEMENT a ANY> ]><a/>", -26, "markup declaration <!ELEMENT in the"},
        {"<!DOCTYPE a [<!ATTLIST a b NMTOKEN #IMPLIED>]><a b=' x '/>", -26,
         "markup declaration <!ATTLIST in the"},
        {"<!DOCTYPE a [ <!-- c --> <?p?> <!ENTITY e \"v\"> ]><a/>", -26,
         "markup declaration <!ENTITY in the"},
        {"<!DOCTYPE a SYSTEM 'x' [ <!NOTATION n SYSTEM \"x\"> ]><a/>", -26,
         "markup declaration <!NOTATION in the"},
        {"<!DOCTYPE a SYSTEM 'x' [\t%p;]><a/>", -26, "a parameter-entity reference in the"},
        {"<!DOCTYPE a [ <!ENTITY % p \"<!ATTLIST a b CDATA 'x'>\"> %p; ]><a/>", -26,
         "markup declaration <!ENTITY in the"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.doc);
        EXPECT_TRUE(libxml2Reads(row.doc));
        for (Input in : kInputs) {
            SCOPED_TRACE(inputName(in));
            ReaderRig rig(row.doc, in);
            ASSERT_NE(nullptr, rig.r);
            rig.r->mCharsNotExpected = FALSE;
            EXPECT_EQ("ERR" + std::to_string(row.status), trace(rig.r));
            char buf[512];
            size_t size = sizeof(buf);
            const char* text = rtxErrGetText(rig.pctxt, buf, &size);
            ASSERT_NE(nullptr, text);
            EXPECT_NE(nullptr, strstr(text, row.reason)) << text;
        }
    }
}

/* The whole-value check against a byte loop: every length up to three
 * blocks, the byte that hits at every place (or none), for each bound and
 * pair of bytes the reader and the pull parser ask for. */
TEST(RtXmlPullValueCheck, AgreesWithAByteLoop) {
    struct Ask {
        uint8_t lowest;
        char c1, c2;
    } asks[] = {{0, '<', '&'}, {0x20, '&', '&'}, {0x21, '&', '&'}, {'\r' + 1, 0, 0}};
    const char hits[] = {'\t', '\n', '\r', ' ', '<', '&', '\x01'};
    for (const Ask& a : asks) {
        for (size_t n = 0; n <= 48; n++) {
            for (size_t at = 0; at <= n; at++) { /* at == n: no byte placed */
                for (char h : hits) {
                    std::string v(n, 'x');
                    if (at < n)
                        v[at] = h;
                    bool byLoop = false;
                    for (unsigned char c : v)
                        byLoop = byLoop || c < a.lowest || c == (unsigned char)a.c1 ||
                                 c == (unsigned char)a.c2;
                    ASSERT_EQ(byLoop, rtXmlRdHasByteBelowOr(v.data(), n, a.lowest, a.c1, a.c2))
                        << "length " << n << " at " << at << " byte " << (int)h;
                }
            }
        }
    }
}

} // namespace

/* Characters that are not XML characters, raw in each place of a document,
 * fail the read with -201 at their first byte; the characters next to them
 * in the range read through. The long places pass the fast scans of
 * comments and processing instructions over dashes, question marks and
 * ">" before the character. */
TEST(RtXmlPullEvents, NonXmlCharactersFailWhereTheyStand) {
    const std::string filler = []() {
        std::string f;
        while (f.size() < 3000)
            f += "a - b ? c > d <e/> -x ?y ";
        return f;
    }();
    struct Place {
        const char* id;
        std::string before, after;
        bool holdsText = true; /* the good characters may stand there */
    } places[] = {
        {"text", "<a>", "</a>"},
        {"attribute", "<a b=\"", "\"/>"},
        {"attribute apos", "<a b='", "'/>"},
        {"cdata", "<a><![CDATA[", "]]></a>"},
        {"comment", "<!--", "--><a/>"},
        {"comment in element", "<a><!--", "--></a>"},
        {"pi", "<?pi ", "?><a/>"},
        {"declaration", "<?xml version=\"1.0\" ", "?><a/>", false},
        {"doctype literal", "<!DOCTYPE a SYSTEM '", "'><a/>"},
        {"doctype comment", "<!DOCTYPE a [ <!--", "--> ]><a/>"},
        {"long comment", "<!--" + filler, filler + "--><a/>"},
        {"long pi", "<?pi " + filler, filler + "?><a/>"},
        {"long declaration", "<?xml version=\"1.0\" " + filler, filler + "?><a/>", false},
    };
    const std::string bad[] = {
        std::string("\0", 1),
        "\x01",
        "\x08",
        "\x0B",
        "\x0C",
        "\x1F",
        "\xEF\xBF\xBE", /* U+FFFE */
        "\xEF\xBF\xBF", /* U+FFFF */
        "\xC0\xAF",     /* overlong */
        "\xED\xA0\x80", /* surrogate */
        "\xFF",
    };
    const std::string good[] = {
        "\t", "\n", "\x7F", "\xC2\x80", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF",
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.id);
        for (const std::string& c : bad) {
            SCOPED_TRACE(::testing::PrintToString(c));
            std::string doc = place.before + "ABCDEFGH" + c + "IJKLMNOP" + place.after;
            for (Input in : kInputs) {
                SCOPED_TRACE(inputName(in));
                ReaderRig rig(doc, in);
                ASSERT_NE(nullptr, rig.r);
                rig.r->mCharsNotExpected = FALSE;
                std::string t = trace(rig.r, true);
                EXPECT_EQ("ERR-201", t.substr(t.rfind(' ') + 1)) << t;
                if (in != Input::Buffer)
                    continue;
                /* The eight bytes before the character and eight from it. */
                std::string shown = "ABCDEFGH" + (c + "IJKLMNOP").substr(0, 8);
                for (char& ch : shown)
                    ch = (unsigned char)ch < 0x20 ? ' ' : ch;
                char buf[512];
                size_t size = sizeof(buf);
                std::string text = rtxErrGetText(rig.pctxt, buf, &size);
                EXPECT_NE(std::string::npos, text.find("'" + shown + "' at position 8")) << text;
            }
        }
        for (const std::string& c : good) {
            SCOPED_TRACE(::testing::PrintToString(c));
            std::string doc = place.before + "ABCDEFGH" + c + "IJKLMNOP" + place.after;
            for (Input in : kInputs) {
                SCOPED_TRACE(inputName(in));
                ReaderRig rig(doc, in);
                rig.r->mCharsNotExpected = FALSE;
                std::string t = trace(rig.r, true);
                /* a declaration holds its pseudo-attributes only */
                EXPECT_EQ(place.holdsText ? "$" : "ERR-201", t.substr(t.rfind(' ') + 1)) << t;
            }
        }
    }
}

/* Comments and processing instructions over many buffers of a stream: the
 * events are those of the short forms, and "--" inside a long comment, or
 * one cut off at the end, still fail. */
TEST(RtXmlPullEvents, LongCommentsAndInstructions) {
    std::string com, pi; /* no "--" in com, no "?>" in pi */
    while (com.size() < 20000)
        com += "x-y?z>?> - ";
    while (pi.size() < 20000)
        pi += "x-y?z>--? > ?? ";
    struct Case {
        std::string doc, events;
    } cases[] = {
        {"<?xml version=\"1.0\"" + std::string(20000, ' ') + "?><!--" + com + "--><?pi " + pi +
             "?><a><!--" + com + "-->t</a>",
         "D # ? <a1 # 't'! /a1 $"},
        {"<!--" + com + "a--b" + com + "--><a/>", "ERR-201"},
        {"<!--" + com + "---><a/>", "ERR-201"},
        {"<!--" + com, "ERR-206"},
        {"<?pi " + pi, "ERR-206"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        for (Input in : kInputs) {
            SCOPED_TRACE(inputName(in));
            ReaderRig rig(c.doc, in);
            rig.r->mCharsNotExpected = FALSE;
            EXPECT_EQ(c.events, trace(rig.r, true));
        }
    }
}
