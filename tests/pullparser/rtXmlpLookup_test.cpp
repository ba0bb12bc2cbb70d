/* Tests of tag matching, the table-driven element lookups and the
 * attribute phase, each read through a memory stream in one piece and one
 * byte per read. */
#include "../core/rtxNoMemory.h"
#include "pullTestUtil.h"
#include "rtXmlNamespace.h"
#include "rtXmlpUtil.h"

#include <cstring>

namespace {

// The two SOAP envelope namespace names. The StartTag cases expect either one to match a start tag
// asked for with namespace -6, which is not a row of kNsTable.
#define SOAP11 "http://schemas.xmlsoap.org/soap/envelope/"
#define SOAP12 "http://www.w3.org/2003/05/soap-envelope"
// EXNS is the fifth entry of kNsTable, so lookups report it as namespace 5.
#define EXNS   "urn:examples"

// Namespace table set on every session by forEachReadSize. Rows count from 1: the "table row" case
// matches EXNS with ns 5, and WildcardSteppingAndGiveBack reads urn:patterns, the fourth entry, as
// nsIndex 4.
const char* const kNsTable[] = {"urn:wsdl", "urn:soapbind", RTXML_XSI_NS, "urn:patterns", EXNS};

// Runs body once for each size from readSizes(), each time on a new session over the same text, so
// no state from one run reaches the next. A size of 0 is labelled as the whole text in one read,
// and any other size as one byte per read.
template <typename Body> void forEachReadSize(const std::string& doc, Body body) {
    for (uint32_t maxRead : readSizes()) {
        SCOPED_TRACE(maxRead == 0 ? "one piece" : "byte by byte");
        PullSession s(doc, maxRead);
        // The table is set before body runs, so even the first start tag is resolved against it.
        // The count 5 must match the length of kNsTable.
        rtXmlpSetNamespaceTable(s.pctxt, kNsTable, 5);
        body(s);
    }
}

// Each case asks for one start tag by name and namespace. On failure, parms lists what was asked
// and then what was found. For example, "shorter" asks for Envelope, finds Env, and gives {"",
// "Envelope", "", "Env"}.
TEST(PullMatch, StartTag) {
    struct Case {
        const char* id;
        std::string doc;
        const char* name;
        int16_t ns;
        int status;
        std::vector<std::string> parms;
    };
    // A namespace of -1 or 0 accepts any namespace ("any namespace", "zero is any"). "longer"
    // fails on the outer e, because only the next start tag is compared.
    const std::vector<Case> cases = {
        {"soap 1.1", "<s:Envelope xmlns:s=\"" SOAP11 "\"/>", "Envelope", -6, 0, {}},
        {"soap 1.2",
         "<?xml version=\"1.0\"?><Envelope xmlns=\"" SOAP12 "\"/>",
         "Envelope",
         -6,
         0,
         {}},
        {"table row", "<e xmlns=\"" EXNS "\"/>", "e", 5, 0, {}},
        {"any namespace", "<p:e xmlns:p=\"urn:other\"/>", "e", -1, 0, {}},
        {"zero is any", "<p:e xmlns:p=\"" EXNS "\"/>", "e", 0, 0, {}},
        {"foreign namespace",
         "<Envelope xmlns=\"urn:x\"/>",
         "Envelope",
         -6,
         XML_E_IDNOTFOU,
         {"?", "Envelope", "?", "Envelope"}},
        {"shorter", "<Env/>", "Envelope", 0, XML_E_IDNOTFOU, {"", "Envelope", "", "Env"}},
        {"longer",
         "<e xmlns=\"" EXNS "\"><Envelopes/></e>",
         "Envelopes",
         -6,
         XML_E_IDNOTFOU,
         {"?", "Envelopes", EXNS, "e"}},
        {"no start tag", "<?xml version=\"1.0\"?>", "Envelope", -6, XML_E_UNEXPEOF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        forEachReadSize(c.doc, [&](PullSession& s) {
            EXPECT_EQ(c.status, rtXmlpMatchStartTag(s.pctxt, c.name, c.ns));
            if (c.status == 0) {
                // EXPECT_EQ on two C strings compares the pointers, so this holds only if the name
                // stack keeps the very pointer passed to rtXmlpMatchStartTag.
                EXPECT_EQ(c.name, (const char*)s.ctxt.elemNameStack.tail->data);
                EXPECT_EQ(1, rtXmlpGetCurrentLevel(s.pctxt));
            } else {
                // A failed match must leave its status as the newest recorded error and push
                // nothing onto the name stack.
                EXPECT_EQ(c.status, s.newestStatus());
                EXPECT_EQ(0u, s.ctxt.elemNameStack.count);
            }
            if (!c.parms.empty()) {
                EXPECT_EQ(c.parms, lastErrorParms(s.pctxt));
            }
        });
    }
}

// Decoding the int consumes a's content, so each end-tag match closes one element with no error.
// The first closes a, leaving r on the stack; the second closes r.
TEST(PullMatch, EndTagWithConsumedContent) {
    forEachReadSize("<r><a>1</a></r>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
        int32_t v = 0;
        ASSERT_EQ(0, rtXmlpDecInt(s.pctxt, &v));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        EXPECT_EQ("r", nameStack(s.pctxt));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        EXPECT_EQ("", nameStack(s.pctxt));
        EXPECT_EQ(0u, rtxErrGetErrorCnt(s.pctxt));
    });
}

TEST(PullMatch, EndTagPassesUnexpectedElements) {
    forEachReadSize("<Header><x><y/></x> <!-- c --> </Header>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "Header", 0));
        // The end-tag match for Header passes the unexpected x, and the y inside it, before
        // reaching Header's own end tag. It returns RTERR_UNEXPELEM, records the four statuses in
        // the order given, and names x in the last error. The empty stack and level 0 show that
        // Header was still closed.
        EXPECT_EQ(RTERR_UNEXPELEM, rtXmlpMatchEndTag(s.pctxt, -1));
        EXPECT_EQ((std::vector<int>{-211, -211, -212, -212}), errorStatuses(s.pctxt));
        EXPECT_EQ((std::vector<std::string>{"x"}), lastErrorParms(s.pctxt));
        EXPECT_EQ("", nameStack(s.pctxt));
        EXPECT_EQ(0, rtXmlpGetCurrentLevel(s.pctxt));
    });
    /* Text inside passed content is refused by the reader. */
    forEachReadSize("<Header><x>1</x></Header>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "Header", 0));
        // Only elements are passed: text inside a passed element makes the match fail with the
        // reader's XML_E_INVSYMBOL rather than RTERR_UNEXPELEM.
        EXPECT_EQ(XML_E_INVSYMBOL, rtXmlpMatchEndTag(s.pctxt, -1));
    });
}

TEST(PullMatch, RecordedErrorsAreCapped) {
    // A thousand unexpected children, far more errors than the record holds.
    std::string doc = "<Header>";
    for (int i = 0; i < 1000; i++)
        doc += "<x/>";
    doc += "</Header>";
    PullSession s(doc, 0);
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "Header", 0));
    EXPECT_EQ(RTERR_UNEXPELEM, rtXmlpMatchEndTag(s.pctxt, -1));
    // Recording stops at RTXMLP_MAX_ERRORS. A zero parmCount shows that errors past the cap leave
    // no parameters staged for a later error.
    EXPECT_EQ((uint32_t)RTXMLP_MAX_ERRORS, rtxErrGetErrorCnt(s.pctxt));
    EXPECT_EQ(0u, s.ctxt.errInfo.parmCount); /* nothing left staged */
}

TEST(PullMatch, EmptyElementTest) {
    // "<a></a>" counts as empty just as "<a/>" does, but a single space of content or a child
    // element does not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<a/>", true}, {"<a></a>", true}, {"<a> </a>", false}, {"<a><b/></a>", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        forEachReadSize(c.first, [&](PullSession& s) {
            ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
            EXPECT_EQ(c.second, (bool)rtXmlpIsEmptyElement(s.pctxt));
        });
    }
}

TEST(PullMatch, MarkRewindReadsValueTwice) {
    forEachReadSize("<r><a> 42 </a></r>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
        // The mark saves the read position in a's content, so the same text can be decoded twice.
        rtXmlpMarkPos(s.pctxt);
        const char* text = nullptr;
        ASSERT_EQ(0, rtXmlpDecDynUTF8Str(s.pctxt, &text));
        // The string decoder keeps the surrounding spaces, while the int decoder after the rewind
        // reads the same " 42 " as 42.
        EXPECT_STREQ(" 42 ", text);
        // The rewind comes first and the reset after it. Resetting first would drop the mark that
        // the rewind returns to.
        rtXmlpRewindToMarkedPos(s.pctxt);
        rtXmlpResetMarkedPos(s.pctxt);
        int32_t v = 0;
        EXPECT_EQ(0, rtXmlpDecInt(s.pctxt, &v));
        EXPECT_EQ(42, v);
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    });
}

// Inside "a" of "<r>...<a>...</a><b>7</b></r>": a number read that fails
// (with status failure, or any when 0), the rewind to the mark before it,
// and a string read that gives text; then "a" ends and the document goes
// on without an error.
void expectTextAfterFailedNumber(PullSession& s, int failure, const char* text) {
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
    RtXmlReader* r = rtXmlpReaderOf(s.pctxt);
    // The level is saved before the failed read, so the check after the rewind shows that any
    // element the read went past is taken back.
    int32_t level = r->mLevel;
    rtXmlpMarkPos(s.pctxt);
    int32_t v = 5;
    int stat = rtXmlpDecInt(s.pctxt, &v);
    // A failure of 0 accepts any nonzero status, since the status of a malformed number depends on
    // the content.
    if (failure != 0)
        EXPECT_EQ(failure, stat);
    else
        EXPECT_NE(0, stat);
    rtXmlpRewindToMarkedPos(s.pctxt);
    EXPECT_EQ(level, r->mLevel);
    // Clears the failed read's error. Without this, the check that no error statuses remain at the
    // end would fail.
    rtxErrReset(s.pctxt);
    const char* got = nullptr;
    ASSERT_EQ(0, rtXmlpDecDynUTF8Str(s.pctxt, &got));
    EXPECT_STREQ(text, got);
    // The mark is dropped only after the string read. Every mark made here is matched by this one
    // reset.
    rtXmlpResetMarkedPos(s.pctxt);
    EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    // The sibling b and the final end of r show that the rewind left the reader in step with the
    // document.
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "b", 0));
    EXPECT_EQ(0, rtXmlpDecInt(s.pctxt, &v));
    EXPECT_EQ(7, v);
    EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    EXPECT_EQ(errorStatuses(s.pctxt), std::vector<int>{});
    EXPECT_EQ("", nameStack(s.pctxt));
}

// A value read that fails at the element's end tag (empty content, or only
// a comment or processing instruction) is taken back whole by the rewind:
// the text read after it sees the same element, whose end tag then closes
// it, and the document goes on. The element before "a" leaves its last
// chunk flag set, the attribute of the second form clears it.
TEST(PullMatch, RewindTakesBackTheEndTagOfAFailedRead) {
    // Each content has no text, so the int read reaches a's end tag and fails. The attribute form
    // changes what the reader holds when a starts.
    for (const char* content : {"", "<!--c-->", "<?p x?>", "<!--c--><?p x?>"}) {
        for (const char* attrs : {"", " k='v'"}) {
            std::string doc =
                std::string("<r><x>1</x><a") + attrs + ">" + content + "</a><b>7</b></r>";
            SCOPED_TRACE(doc);
            forEachReadSize(doc, [](PullSession& s) {
                ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
                ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "x", 0));
                int32_t v = 5;
                ASSERT_EQ(0, rtXmlpDecInt(s.pctxt, &v));
                ASSERT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
                // Empty content makes the int read fail with RTERR_INVFORMAT, and the string read
                // after the rewind gives the empty text.
                expectTextAfterFailedNumber(s, RTERR_INVFORMAT, "");
            });
        }
    }
}

// A mark that finds no memory fails the read with -10 and leaves the marks
// saved before it alone: the rewind and the reset that belong to it touch
// none of them. Nothing asserts.
TEST(PullMatch, MarkWithoutMemoryFailsTheRead) {
    forEachReadSize("<r><a>42</a></r>", [](PullSession& s) {
        s.pctxt->pMemHeap->flags |= RTXHEAP_ALL_RAW;
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "a", 0));
        RtXmlReader* r = rtXmlpReaderOf(s.pctxt);
        rtXmlpMarkPos(s.pctxt); /* an older mark, then the stack filled */
        // The stack is filled to its capacity, so the next mark needs more memory.
        while (r->mMarks.count < r->mMarks.capacity)
            rtXmlpMarkPos(s.pctxt);
        uint32_t marks = r->mMarks.count;
        {
            // The NoMemory object scopes only the one mark that must fail. Marks made before and
            // reads made after are outside it.
            NoMemory none;
            rtXmlpMarkPos(s.pctxt);
        }
        EXPECT_EQ(RTERR_NOMEM, s.newestStatus());
        // The failed mark pushed nothing and popped nothing.
        EXPECT_EQ(marks, r->mMarks.count);
        int32_t v = 5;
        EXPECT_EQ(RTERR_NOMEM, rtXmlpDecInt(s.pctxt, &v));
        // The failing read sets its output to 0 rather than leaving the caller's 5.
        EXPECT_EQ(0, v);
        rtXmlpRewindToMarkedPos(s.pctxt);
        rtXmlpResetMarkedPos(s.pctxt);
        // The rewind and reset paired with the failed mark leave the older marks in place.
        EXPECT_EQ(marks, r->mMarks.count);
        // The memory status is not cleared by the rewind and reset: the end-tag match also fails
        // with RTERR_NOMEM.
        EXPECT_EQ(RTERR_NOMEM, rtXmlpMatchEndTag(s.pctxt, -1));
        rtXmlpResetMarkedPos(s.pctxt);
        // This second reset belongs to the newest real mark and removes exactly one entry.
        EXPECT_EQ(marks - 1, r->mMarks.count);
    });
}

// The wildcard copy keeps its copy position as a mark: without memory for
// it the copy fails with -10 (it used to assert on the missing mark).
TEST(PullMatch, WildcardCopyWithoutMemoryFails) {
    forEachReadSize("<r><w><x>1</x></w></r>", [](PullSession& s) {
        s.pctxt->pMemHeap->flags |= RTXHEAP_ALL_RAW;
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "w", 0));
        const char* copy = nullptr;
        int stat = 0;
        {
            NoMemory none;
            stat = rtXmlpDecAny(s.pctxt, &copy);
        }
        EXPECT_EQ(RTERR_NOMEM, stat);
        EXPECT_EQ(nullptr, copy);
        // A failed copy leaves no mark behind on the reader's stack.
        EXPECT_EQ(0u, rtXmlpReaderOf(s.pctxt)->mMarks.count);
    });
}

TEST(PullMatch, NamespaceTableChangeResolvesAgain) {
    static const char* const other[] = {"urn:a", EXNS};
    forEachReadSize("<e xmlns=\"" EXNS "\"><c/></e>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 5));
        // Setting the same table again must not disturb the resolution of the open element e, so c
        // still matches namespace 5.
        rtXmlpSetNamespaceTable(s.pctxt, kNsTable, 5); /* same table: no change */
        EXPECT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "c", 5));
        // In the other table EXNS is row 2. c is empty, so the next lookup reaches its end and
        // returns XML_OK_EOB instead of a start tag.
        rtXmlpSetNamespaceTable(s.pctxt, other, 2);
        RtXmlElemName name;
        EXPECT_EQ(XML_OK_EOB, rtXmlpGetNextElem(s.pctxt, &name, -1));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    });
    forEachReadSize("<e xmlns=\"" EXNS "\"/>", [](PullSession& s) {
        // A table set before the first tag resolves it at once: EXNS matches as namespace 2.
        rtXmlpSetNamespaceTable(s.pctxt, other, 2);
        EXPECT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 2));
    });
}

TEST(PullMatch, WildcardSteppingAndGiveBack) {
    forEachReadSize("<r><p:a xmlns:p=\"urn:patterns\"/><b/></r>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        RtXmlElemName name;
        // A wildcard lookup with namespace -1 pushes the element it finds onto the stack, as a
        // matched start tag does.
        ASSERT_EQ(0, rtXmlpGetNextElem(s.pctxt, &name, -1));
        EXPECT_EQ("a", std::string(name.localName.value, name.localName.length));
        EXPECT_EQ(4, name.nsIndex);
        EXPECT_EQ("r.a", nameStack(s.pctxt));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        /* Give the next start tag back and look it up again. */
        ASSERT_EQ(0, rtXmlpGetNextElem(s.pctxt, &name, -1));
        // Giving the start tag back pops b from the stack and restores level 1, so the named match
        // that follows sees b again.
        EXPECT_EQ(0, rtXmlpMarkLastEventActive(s.pctxt));
        EXPECT_EQ("r", nameStack(s.pctxt));
        EXPECT_EQ(1, rtXmlpGetCurrentLevel(s.pctxt));
        EXPECT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "b", 0));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        // At r's end the lookup returns XML_OK_EOB and leaves r on the stack for the end-tag match
        // to close.
        EXPECT_EQ(XML_OK_EOB, rtXmlpGetNextElem(s.pctxt, &name, -1));
        EXPECT_EQ("r", nameStack(s.pctxt));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
    });
}

/* Element table of a sequence a, b?, c and of an all group. */
const RtXmlElemDescr kSeqElems[] = {{"a", 1, 5, 0}, {"b", 1, 5, 1}, {"c", 1, 5, 2}, {"c", 1, 5, 2}};
// Group rows for the sequence lookup, chosen by the position that walkSequence passes. The fourth
// element row, a second c, is reached only through these groups; AllGroup passes a count of 3 and
// never sees it.
const RtXmlGroupDescr kSeqGroups[] = {{0, 1, -1}, {1, 2, -1}, {3, 1, -1}};

/* Walks a sequence the way a generated decoder does; returns the IDs and
 * the final status. */
std::vector<int> walkSequence(PullSession& s, int lastRequired) {
    // Each found element is closed at once, and the next position is its ID plus one. In "optional
    // b", a gives ID 0, the lookup from position 1 finds c with ID 2, and the walk ends at
    // position 3.
    std::vector<int> out;
    int pos = 0;
    while (pos < 3) {
        int id = rtXmlpGetNextSeqElemID(s.pctxt, kSeqElems, kSeqGroups, pos, lastRequired);
        out.push_back(id);
        // A negative ID or XML_OK_EOB ends the walk, and the status is kept as the last entry of
        // the result.
        if (id < 0 || id == XML_OK_EOB)
            break;
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        pos = id + 1;
    }
    return out;
}

TEST(PullLookup, Sequence) {
    struct Case {
        const char* id;
        std::string body;
        int lastRequired;
        std::vector<int> ids;
        std::vector<int> errors;
        std::string stack; /* element names after the walk */
    };
    // With lastRequired 2, a missing c is an error (-209). With lastRequired 0, the sequence may
    // end after a, so "ends early" stops on z with XML_OK_EOB and records no error. "other name"
    // fails on the unknown z itself with -41. The stack stays "r" in every case because failed
    // lookups push nothing.
    const std::vector<Case> cases = {
        {"all there", "<a/><b/><c/>", 2, {0, 1, 2}, {}, "r"},
        {"optional b", "<a/><c/>", 2, {0, 2}, {}, "r"},
        {"missing c", "<a/><b/>", 2, {0, 1, -209}, {-209}, "r"},
        {"empty", "", 0, {-209}, {-209}, "r"},
        {"other name", "<z/>", 0, {-41}, {-41}, "r"},
        {"ends early", "<a/><z/>", 0, {0, XML_OK_EOB}, {}, "r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        forEachReadSize("<r xmlns=\"" EXNS "\">" + c.body + "</r>", [&](PullSession& s) {
            ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 5));
            EXPECT_EQ(c.ids, walkSequence(s, c.lastRequired));
            EXPECT_EQ(c.errors, errorStatuses(s.pctxt));
            EXPECT_EQ(c.stack, nameStack(s.pctxt));
            // Only the unknown-name failure has its parameter checked: the name of the element
            // that was refused.
            if (c.ids.back() == -41) {
                EXPECT_EQ((std::vector<std::string>{"z"}), lastErrorParms(s.pctxt));
            }
        });
    }
}

TEST(PullLookup, PlainLookupSkipsUnknown) {
    forEachReadSize("<r xmlns=\"" EXNS "\"><z><q/></z><b/></r>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 5));
        // With skipping on, z and its child q are passed, one -41 is recorded naming z, and b is
        // found as ID 1 and pushed.
        EXPECT_EQ(1, rtXmlpGetNextElemID(s.pctxt, kSeqElems, 3, -1, TRUE));
        EXPECT_EQ((std::vector<int>{-41}), errorStatuses(s.pctxt));
        EXPECT_EQ((std::vector<std::string>{"z"}), lastErrorParms(s.pctxt));
        EXPECT_EQ("r.b", nameStack(s.pctxt));
        EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
        // Calling again at r's end repeats XML_OK_EOB and leaves r on the stack.
        EXPECT_EQ(XML_OK_EOB, rtXmlpGetNextElemID(s.pctxt, kSeqElems, 3, -1, FALSE));
        EXPECT_EQ(XML_OK_EOB, rtXmlpGetNextElemID(s.pctxt, kSeqElems, 3, -1, FALSE));
    });
    /* Without skipping, the unknown element stays for the end-tag match and
     * the name stack stays balanced. */
    forEachReadSize("<r xmlns=\"" EXNS "\"><z/></r>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 5));
        // Without skipping, the lookup returns RTERR_UNEXPELEM but records nothing. The end-tag
        // match records the error when it passes z, and then closes r.
        EXPECT_EQ(RTERR_UNEXPELEM, rtXmlpGetNextElemID(s.pctxt, kSeqElems, 3, -1, FALSE));
        EXPECT_EQ(0u, rtxErrGetErrorCnt(s.pctxt));
        EXPECT_EQ(RTERR_UNEXPELEM, rtXmlpMatchEndTag(s.pctxt, -1));
        EXPECT_EQ("", nameStack(s.pctxt));
    });
}

TEST(PullLookup, WildcardRows) {
    // A row with no name matches any element of its namespace (p:x in row 4 gives ID 1). "##other"
    // in namespace 5 matches an element outside that namespace (q:y gives ID 2). b, in EXNS,
    // matches no row.
    const RtXmlElemDescr rows[] = {{"a", 1, 5, 0}, {nullptr, 0, 4, 1}, {"##other", 0, 5, 2}};
    forEachReadSize("<r xmlns=\"" EXNS "\" xmlns:p=\"urn:patterns\" xmlns:q=\"urn:q\">"
                    "<a/><p:x/><q:y/><b/></r>",
                    [&](PullSession& s) {
                        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 5));
                        std::vector<int> ids;
                        for (int i = 0; i < 4; i++) {
                            int id = rtXmlpGetNextElemID(s.pctxt, rows, 3, -1, FALSE);
                            ids.push_back(id);
                            if (id < 0)
                                break;
                            rtXmlpMatchEndTag(s.pctxt, -1);
                        }
                        EXPECT_EQ((std::vector<int>{0, 1, 2, RTERR_UNEXPELEM}), ids);
                    });
}

TEST(PullLookup, AllGroup) {
    struct Case {
        const char* id;
        std::string body;
        size_t maxCount;
        std::vector<int> ids;
        // The ID returned for an element past maxCount. At -1 that element is an error instead.
        int32_t wildcardID;
    };
    // In "duplicate", a second a gives RTERR_SETDUPL. With maxCount 1, b is refused with
    // RTERR_UNEXPELEM, or returned as the wildcard ID 7 when one is given. An unknown z is passed
    // without ending the group.
    const std::vector<Case> cases = {
        {"any order", "<c/><a/><b/>", 3, {2, 0, 1, XML_OK_EOB}, -1},
        {"duplicate", "<a/><a/>", 3, {0, RTERR_SETDUPL}, -1},
        {"too many", "<a/><b/>", 1, {0, RTERR_UNEXPELEM}, -1},
        {"too many, wildcard", "<a/><b/>", 1, {0, 7, XML_OK_EOB}, 7},
        {"unknown skipped", "<z/><a/>", 3, {0, XML_OK_EOB}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        forEachReadSize("<r xmlns=\"" EXNS "\">" + c.body + "</r>", [&](PullSession& s) {
            ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 5));
            // Holds the IDs found so far. Three slots are enough, because every case stops at or
            // before its third element.
            uint8_t order[3];
            size_t count = 0;
            std::vector<int> ids;
            for (;;) {
                int id = rtXmlpGetNextAllElemID(s.pctxt, kSeqElems, 3, order, count, c.maxCount,
                                                c.wildcardID);
                ids.push_back(id);
                if (id < 0 || id == XML_OK_EOB)
                    break;
                order[count++] = (uint8_t)id;
                EXPECT_EQ(0, rtXmlpMatchEndTag(s.pctxt, -1));
            }
            EXPECT_EQ(c.ids, ids);
            // Every failure must also be the newest recorded status.
            if (ids.back() < 0) {
                EXPECT_EQ(ids.back(), s.newestStatus());
            }
        });
    }
}

// "id" matches only without a namespace, "lang" in any namespace, and "x" only in namespace 5.
// AttributeIds shows each: p:id in EXNS and a bare x are both RTERR_INVATTR.
const RtXmlAttrDescr kAttrs[] = {{"id", 2, 0}, {"lang", 0, -1}, {"x", 1, 5}};

TEST(PullAttr, NoAttributes) {
    forEachReadSize("<e>1</e>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 0));
        EXPECT_FALSE(rtXmlpHasAttributes(s.pctxt));
        // Attributes still need decoding even when there are none. Hiding them turns that off.
        EXPECT_TRUE(rtXmlpNeedDecodeAttributes(s.pctxt));
        EXPECT_EQ(0, rtXmlpGetAttributeCount(s.pctxt));
        rtXmlpHideAttributes(s.pctxt);
        EXPECT_FALSE(rtXmlpNeedDecodeAttributes(s.pctxt));
    });
}

/* The attribute loop of a generated decoder: IDs of the attributes. */
std::vector<int> attributeIds(PullSession& s) {
    uint32_t seen[1] = {0};
    std::vector<int> ids;
    int count = rtXmlpGetAttributeCount(s.pctxt);
    for (int i = 0; i < count; i++) {
        RtXmlAttrName name;
        int16_t ns = 0;
        // An attribute that cannot be selected is left out of the IDs.
        if (rtXmlpSelectAttribute(s.pctxt, &name, &ns, (size_t)i) != 0)
            continue;
        // Namespace declarations are not looked up against kAttrs; "p:id" in the second case still
        // is.
        if (ns == XMLRD_NS_XMLNS)
            continue;
        ids.push_back(rtXmlpGetAttributeID(&name.localName, ns, 3, kAttrs, seen));
    }
    return ids;
}

TEST(PullAttr, AttributeIds) {
    // Names are matched whole: "idx" and "i" do not match "id".
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {"<e id=\"1\" lang=\"en\"/>", {0, 1}},
        {"<e xmlns:p=\"" EXNS "\" p:id=\"1\" p:lang=\"en\" p:x=\"2\"/>", {RTERR_INVATTR, 1, 2}},
        {"<e x=\"2\" idx=\"3\" i=\"4\"/>", {RTERR_INVATTR, RTERR_INVATTR, RTERR_INVATTR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        forEachReadSize(c.first, [&](PullSession& s) {
            ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 0));
            EXPECT_TRUE(rtXmlpHasAttributes(s.pctxt));
            EXPECT_EQ(c.second, attributeIds(s));
        });
    }
    /* a repeated attribute: the reader refuses the tag */
    forEachReadSize("<e id=\"1\" id=\"2\"/>", [](PullSession& s) {
        // A repeated attribute fails the start-tag match itself, so no attribute phase follows.
        EXPECT_EQ(XML_E_DUPLATTR, rtXmlpMatchStartTag(s.pctxt, "e", 0));
    });
}

TEST(PullAttr, NamespaceDeclarationsCollected) {
    forEachReadSize("<e xmlns=\" urn:u \" a=\"1\" xmlns:p=\"\turn:v\n\">text</e>",
                    [](PullSession& s) {
                        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 0));
                        RtxDList list;
                        rtxDListInit(&list);
                        ASSERT_TRUE(rtXmlpHasAttributes(s.pctxt));
                        EXPECT_EQ(0, rtXmlpGetXmlnsAttrs(s.pctxt, &list));
                        // Only the two declarations are collected, in document order; the plain
                        // attribute a is not.
                        ASSERT_EQ(2u, list.count);
                        RtXmlNamespace* ns1 = (RtXmlNamespace*)list.head->data;
                        RtXmlNamespace* ns2 = (RtXmlNamespace*)list.tail->data;
                        EXPECT_STREQ("", ns1->prefix);
                        // Whitespace around a declared namespace name is removed: " urn:u " gives
                        // "urn:u", and "\turn:v\n" gives "urn:v".
                        EXPECT_STREQ("urn:u", ns1->uri);
                        EXPECT_STREQ("p", ns2->prefix);
                        EXPECT_STREQ("urn:v", ns2->uri);
                        /* No attribute stays selected: the text is the element's, not the
                         * value of the last attribute looked at. */
                        EXPECT_TRUE(rtXmlpHasAttributes(s.pctxt));
                        // After the declarations are collected, the xsi pass still runs over the
                        // attributes and finds nothing to fail on.
                        EXPECT_EQ(0, rtXmlpDecXSIAttrs(s.pctxt));
                        rtXmlpHideAttributes(s.pctxt);
                        const char* text = nullptr;
                        EXPECT_EQ(0, rtXmlpDecDynUTF8Str(s.pctxt, &text));
                        EXPECT_STREQ("text", text);
                    });
    /* The same holds when the last attribute is no declaration and no
     * further attribute call follows. */
    forEachReadSize("<e xmlns:p=\"urn:v\" foo=\"bar\">text</e>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 0));
        RtxDList list;
        rtxDListInit(&list);
        EXPECT_EQ(0, rtXmlpGetXmlnsAttrs(s.pctxt, &list));
        const char* text = nullptr;
        EXPECT_EQ(0, rtXmlpDecDynUTF8Str(s.pctxt, &text));
        EXPECT_STREQ("text", text);
    });
}

/* The declarations of one tag are bounded: they are echoed on the response,
 * where each is checked against the others of its tag. */
TEST(PullAttr, NamespaceDeclarationsBoundedPerTag) {
    // Runs once at the limit and once just past it.
    for (int n : {RTXMLP_MAX_NSDECLS, RTXMLP_MAX_NSDECLS + 1}) {
        std::string doc = "<e";
        for (int i = 0; i < n; i++)
            doc += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
        doc += "/>";
        SCOPED_TRACE(n);
        forEachReadSize(doc, [&](PullSession& s) {
            ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 0));
            RtxDList list;
            rtxDListInit(&list);
            int stat = rtXmlpGetXmlnsAttrs(s.pctxt, &list);
            if (n <= RTXMLP_MAX_NSDECLS) {
                EXPECT_EQ(0, stat);
                EXPECT_EQ((uint32_t)n, list.count);
            } else {
                // Past the limit, collection stops with RTERR_SEQOVFLW as the last error, and the
                // list keeps exactly the first RTXMLP_MAX_NSDECLS declarations.
                EXPECT_EQ(RTERR_SEQOVFLW, stat);
                EXPECT_EQ(RTERR_SEQOVFLW, rtxErrGetLastError(s.pctxt));
                EXPECT_EQ((uint32_t)RTXMLP_MAX_NSDECLS, list.count);
            }
        });
    }
}

TEST(PullAttr, SchemaLocationStored) {
    forEachReadSize("<e xmlns:xsi=\"" RTXML_XSI_NS "\" xsi:schemaLocation=\"urn:a a.xsd\" "
                    "xsi:noNamespaceSchemaLocation=\"b.xsd\"/>",
                    [](PullSession& s) {
                        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 0));
                        // Both schema location values are copied into the context's app info as
                        // written, spaces included.
                        EXPECT_EQ(0, rtXmlpDecXSIAttrs(s.pctxt));
                        RtXmlCtxtAppInfo* info = rtXmlGetCtxtAppInfo(s.pctxt);
                        ASSERT_NE(nullptr, info->schemaLocation);
                        EXPECT_STREQ("urn:a a.xsd", info->schemaLocation);
                        ASSERT_NE(nullptr, info->noNSSchemaLocation);
                        EXPECT_STREQ("b.xsd", info->noNSSchemaLocation);
                    });
}

TEST(PullAttr, SingleXsiAttribute) {
    // The declarations come after the attributes that use their prefixes, so they are resolved
    // across the whole tag.
    forEachReadSize("<e xsi:type=\"T\" xsi:nil=\"true\" SOAP-ENV:mu=\"1\" o=\"2\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"/>",
                    [](PullSession& s) {
                        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "e", 0));
                        std::vector<int> results;
                        for (size_t i = 0; i < 4; i++) {
                            RtXmlAttrName name;
                            int16_t ns;
                            ASSERT_EQ(0, rtXmlpSelectAttribute(s.pctxt, &name, &ns, i));
                            results.push_back(rtXmlpDecXSIAttr(s.pctxt, &name));
                        }
                        // xsi:type, xsi:nil and SOAP-ENV:mu each give 0. The plain attribute o
                        // gives 1. Only xsi:type is checked in app info afterwards.
                        EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), results);
                        EXPECT_STREQ("T", rtXmlGetCtxtAppInfo(s.pctxt)->xsiType);
                    });
}

} // namespace

namespace {

/* A second document on the same context resets the reader, which also
 * drops the namespace URI table. */
TEST(PullMatch, ReaderReusedForNextDocument) {
    RtxContext ctxt;
    ASSERT_EQ(0, rtXmlInitContext(&ctxt));
    const std::string first = "<e xmlns=\"" EXNS "\"><x/></e>";
    const std::string second = "<f xmlns=\"" EXNS "\"/>";
    // The first document is read whole and the second byte by byte, all on one context.
    ASSERT_EQ(0, attachText(&ctxt, first, 0));
    ASSERT_EQ(0, rtXmlpCreateReader(&ctxt));
    RtXmlReader* reader = rtXmlpGetReader(&ctxt);
    rtXmlpSetNamespaceTable(&ctxt, kNsTable, 5);
    EXPECT_EQ(0, rtXmlpMatchStartTag(&ctxt, "e", 5));
    // The stream and the name stack are released by hand before the next document is attached.
    rtxStreamRelease(&ctxt);
    rtxDListFreeNodes(&ctxt, &ctxt.elemNameStack);

    ASSERT_EQ(0, attachText(&ctxt, second, 1));
    ASSERT_EQ(0, rtXmlpCreateReader(&ctxt));
    // The same reader is reused, with its namespace table cleared, so the table must be set again
    // before namespace 5 can match f.
    EXPECT_EQ(reader, rtXmlpGetReader(&ctxt));
    EXPECT_EQ(nullptr, reader->mppNsURIs);
    rtXmlpSetNamespaceTable(&ctxt, kNsTable, 5);
    EXPECT_EQ(0, rtXmlpMatchStartTag(&ctxt, "f", 5));
    EXPECT_EQ(0, rtXmlpMatchEndTag(&ctxt, -1));
    rtxFreeContext(&ctxt);
}

TEST(PullMatch, SmallOperations) {
    forEachReadSize("<r a=\"1\"><b>x</b></r>", [](PullSession& s) {
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        // The call returns the previous mode: off at first, then on after the first call.
        EXPECT_FALSE(rtXmlpSetMixedContentMode(s.pctxt, TRUE));
        EXPECT_TRUE(rtXmlpSetMixedContentMode(s.pctxt, FALSE));
        EXPECT_TRUE(rtXmlpIsContentMode(s.pctxt));
        RtXmlAttrName name;
        int16_t ns;
        ASSERT_EQ(0, rtXmlpSelectAttribute(s.pctxt, &name, &ns, 0));
        // Selecting an attribute leaves content mode, index 1 fails because r has a single
        // attribute, and hiding the attributes returns to content mode.
        EXPECT_FALSE(rtXmlpIsContentMode(s.pctxt));
        EXPECT_NE(0, rtXmlpSelectAttribute(s.pctxt, &name, &ns, 1));
        rtXmlpHideAttributes(s.pctxt);
        EXPECT_TRUE(rtXmlpIsContentMode(s.pctxt));
        const RtXmlElemDescr rows[] = {{"b", 1, 0, 7}};
        int id = rtXmlpGetNextElemID(s.pctxt, rows, 1, -1, FALSE);
        EXPECT_EQ(7, id);
        // The ID from the lookup, 7 from the row, is compared with an expected ID.
        EXPECT_FALSE(rtXmlpMatchElemId(s.pctxt, id, 6));
        EXPECT_TRUE(rtXmlpMatchElemId(s.pctxt, id, 7));
    });
}

TEST(PullMatch, ListMode) {
    /* Items of an attribute value, one per value decode. */
    forEachReadSize("<r v=\" &#32;&#x9;a  bc \"> 1 22 </r>", [](PullSession& s) {
        // The character references &#32; and &#x9; stand for a space and a tab, and separate items
        // like literal whitespace. The value therefore gives "a" and "bc" and no empty items.
        ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
        RtXmlAttrName name;
        int16_t ns;
        ASSERT_EQ(0, rtXmlpSelectAttribute(s.pctxt, &name, &ns, 0));
        rtXmlpSetListMode(s.pctxt);
        std::vector<std::string> items;
        // The guard limits the loop to ten reads if the item test never turns false.
        for (int guard = 0; guard < 10 && rtXmlpListHasItem(s.pctxt); guard++) {
            const char* text = nullptr;
            ASSERT_EQ(0, rtXmlpDecDynUTF8Str(s.pctxt, &text));
            items.push_back(text);
        }
        EXPECT_EQ((std::vector<std::string>{"a", "bc"}), items);
    });
    /* Counting the items of buffered element content. */
    PullSession s("<r> 1 22\t333 </r>", 0);
    ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
    // The count starts at 99, so a result of 3 shows it was written. The 1, 22 and 333 are split
    // by spaces and a tab.
    size_t count = 99;
    rtXmlpCountListItems(s.pctxt, &count);
    EXPECT_EQ(3u, count);
}

} // namespace

// A value read that fails inside the text (a number that is not one, read
// in collapse mode) is taken back to the start of the text: the string read
// after the rewind sees the text afresh, in its own (preserve) mode, as a
// union of a number and a string reads its member types one after the
// other.
TEST(PullMatch, RewindInsideTextReadsTheTextAfresh) {
    struct Case {
        const char* content;
        const char* text;
    };
    // The expected text shows how content is rebuilt. CR LF becomes LF, entity references are
    // expanded, CDATA keeps its contents, and comments and processing instructions vanish while
    // the text on both sides joins, as in "4<!--c--> <?p?>2" giving "4 2".
    for (const Case& c : std::vector<Case>{{"2x\n\"2", "2x\n\"2"},
                                           {" 2 x\t", " 2 x\t"},
                                           {"x\r\ny", "x\ny"},
                                           {"2&gt; &quot;2", "2> \"2"},
                                           {"1 <![CDATA[ a\n]]>", "1  a\n"},
                                           {"<![CDATA[4]]> 2", "4 2"},
                                           {"4<!--c--> <?p?>2", "4 2"},
                                           {"4 <![CDATA[2]]>", "4 2"}}) {
        std::string doc = std::string("<r><a>") + c.content + "</a><b>7</b></r>";
        SCOPED_TRACE(doc);
        forEachReadSize(doc, [&](PullSession& s) {
            ASSERT_EQ(0, rtXmlpMatchStartTag(s.pctxt, "r", 0));
            expectTextAfterFailedNumber(s, 0, c.text);
        });
    }
}
