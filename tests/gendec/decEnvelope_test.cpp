// Message decoders: the SOAP envelope around the echo element. Every case
// runs through the request and the response decoder of StringElement, in
// one piece and one byte per read, and checks the status, the statuses of
// all recorded errors, the newest error's message and element path, the
// call site its first stack line names (the line of the decoder's own
// entry, looked up in the generated source) and the record.
#include "decTestUtil.h"

#include "../genSourceLines.h"

#include "rtxError.h"
#include "rtxMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Namespaces of the SOAP 1.1 and SOAP 1.2 envelopes; the accepted cases show that both decoders
// take either one, even when the two are mixed in one document.
const std::string kS11 = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string kS12 = "http://www.w3.org/2003/05/soap-envelope";
// Used only to show that an echo element in this namespace is refused, even though its local name
// is right.
const std::string kPatternsNs = "http://www.w3.org/2002/ws/databinding/patterns/6/09/";

// Short name for examplesNs(), the namespace every echo element here is declared in.
const std::string& ex() {
    return examplesNs();
}

// The echo element of StringElement under the prefix e, declared on it.
std::string echo(const std::string& text = "hi") {
    // The default text "hi" is the value that every accepted case, and every refusal after the
    // echo element is read, expects in stringElement.
    return "<e:echoStringElement xmlns:e=\"" + ex() + "\"><e:stringElement>" + text +
           "</e:stringElement></e:echoStringElement>";
}

// A SOAP 1.1 envelope under the prefix s: header (if any) and the body.
std::string env(const std::string& body, const std::string& header = "",
                const std::string& ns = kS11) {
    // An empty header adds no Header element at all; the ns argument lets the SOAP 1.2 cases reuse
    // the same shape with only the namespace changed.
    return "<s:Envelope xmlns:s=\"" + ns + "\">" + header + "<s:Body>" + body +
           "</s:Body></s:Envelope>";
}

// One decode of a document by a fresh context.
struct Outcome {
    int status = 0;
    std::vector<int> statuses;
    std::string message;
    std::string path;
    // Taken from the stack entry at index stackCount - 1, which the test treats as the decoder's
    // own entry.
    std::string firstStackModule;
    int firstStackLine = 0;
    std::string value; // stringElement, "<null>" when unset
    std::string stack; // elemNameStack after the call
};

// Each call builds its own context and frees it before returning, so no error or name stack from
// an earlier decode can reach this one. The decoder is passed as a pointer so the same steps run
// for the request and the response message types.
template <typename Msg>
Outcome decode(const std::string& doc, uint32_t maxRead, int (*decoder)(RtxContext*, Msg*)) {
    Outcome o;
    RtxContext ctxt;
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
    // returns a value; the decode still runs after a failed setup.
    EXPECT_EQ(0, rtXmlInitContext(&ctxt));
    EXPECT_EQ(0, attachText(&ctxt, doc, maxRead));
    Msg msg;
    // The bytes are not zero, so a "<null>" value afterwards shows that the decoder cleared the
    // pointer itself, not that it was already null.
    std::memset(&msg, 0x5A, sizeof msg); // what an earlier request would leave
    o.status = decoder(&ctxt, &msg);
    o.statuses = errorStatuses(&ctxt);
    // The list's tail is the newest error; errorStatuses above gives all of them, oldest first.
    if (ctxt.errInfoList.tail != nullptr) {
        RtxErrInfo* e = (RtxErrInfo*)ctxt.errInfoList.tail->data;
        char buf[400];
        o.message = rtxErrFmtMsg(e, buf, sizeof buf);
        o.path = e->elemName == nullptr ? "" : e->elemName;
        if (e->stackCount > 0) {
            // Only the entry at the end of the stack is kept; entries below it are not checked.
            const RtxErrStackEntry& top = e->stack[e->stackCount - 1];
            o.firstStackModule = top.module == nullptr ? "" : top.module;
            o.firstStackLine = top.line;
        }
    }
    // Read on failure as well, because the cases' value column checks how much of the record the
    // decoder filled before it stopped.
    const char* v = msg.echoStringElement.stringElement.value;
    o.value = v == nullptr ? "<null>" : v;
    // Taken after the call: a successful decode must leave the element name stack empty.
    o.stack = nameStack(&ctxt);
    // Every field of o is already a std::string or an int, so nothing in o points into the context
    // freed here.
    rtxFreeContext(&ctxt);
    return o;
}

// The generated sources of the message decoders, numbered as listed.
const std::vector<RtGenSource>& generatedSources() {
    // Read once, on first use, and shared by every test in this file; the name list limits the
    // read to the message decoders' source.
    static const std::vector<RtGenSource> files = rtGenSources(RT_GEN_DIR, {"examplesWSDLDecMsg"});
    return files;
}

// The call that the error entry at `line` of the decoder `function`
// reports: the line itself when it starts the error, else the nearest
// statement above it that sets the status (the call whose status it
// passes on). "" when the line is not an error entry of that function.
std::string callSiteOf(const std::string& function, int line) {
    // The function's body runs from the line that starts with "int <function>(" to the next line
    // that is exactly "}". The reported line must fall strictly inside that body and contain
    // LOG_RTERR. For example, if that line holds LOG_RTERR(pctxt, stat) and two lines above it is
    // "stat = rtXmlpGetNextElemID(...)", the text of that earlier line is returned.
    for (const RtGenSource& file : generatedSources()) {
        const std::vector<std::string>& lines = file.lines;
        size_t begin = 0;
        // Requiring the match at position 0 picks the definition at the start of a line, not an
        // indented call of the same function.
        while (begin < lines.size() && lines[begin].find("int " + function + "(") != 0) {
            begin++;
        }
        // This file does not define the function; the next one is tried.
        if (begin == lines.size()) {
            continue;
        }
        size_t end = begin;
        // The first line that is exactly "}" is taken as the function's closing brace. Braces
        // inside the body are indented, so they do not match.
        while (end < lines.size() && lines[end] != "}") {
            end++;
        }
        // indexOf maps the line number the error stack reports to an index in lines; a negative
        // result means the line is not listed.
        long listedAt = file.indexOf(line);
        size_t at = static_cast<size_t>(listedAt);
        // at <= begin rules out the signature line itself. Because the || stops at the first true
        // test, lines[at] is read only after the sign and range checks pass.
        if (listedAt < 0 || at <= begin || at >= end ||
            lines[at].find("LOG_RTERR") == std::string::npos) {
            return "";
        }
        // A LOG_RTERRNEW line raises the error itself, so it is its own call site.
        if (lines[at].find("LOG_RTERRNEW") != std::string::npos) {
            return lines[at];
        }
        // The walk upward stops at the first assignment to stat or elemID. If it finds none, it
        // stops at the signature line, and that line's text is returned.
        while (at > begin && lines[at].find("stat = ") == std::string::npos &&
               lines[at].find("elemID = ") == std::string::npos) {
            at--;
        }
        return lines[at];
    }
    // No generated file defines the function; every site check on "" then fails unless the
    // expected marker is also empty.
    return "";
}

// An empty statuses list means only the newest recorded status is compared with status. An empty
// message is not compared. site is matched as a substring of the line callSiteOf returns.
struct EnvelopeCase {
    const char* id;
    std::string doc;
    int status;
    std::vector<int> statuses; // every recorded error, oldest first
    std::string message;       // the newest error's text
    std::string path;          // its element path
    std::string site;          // text of the call site its first stack line names
    std::string value;         // stringElement afterwards
};

// The same marker decode() writes when stringElement's pointer is null.
const std::string kNoValue = "<null>";

// The call sites of a message decoder, by the text of their lines.
const std::string kAtEnvelope = "rtXmlpMatchStartTag(pctxt, \"Envelope\"";
// Each marker is found by substring search in one generated line, so it only has to be unique to
// that line within the decoder.
const std::string kAtFirstLookup = "rtXmlpGetNextElemID(pctxt, soaptab, 2";
const std::string kAtHeaderEnd = "/* Header */";
const std::string kAtBodyLookup = "rtXmlpGetNextElemID(pctxt, &soaptab[1], 1";
const std::string kAtNoBody = "LOG_RTERRNEW(pctxt, XML_E_ELEMSMISRQ)";
const std::string kAtBodyContent = "rtXmlpGetNextSeqElemID";
const std::string kAtElement = "XmlDT_echoStringElement_ELEM";
const std::string kAtEchoEnd = "/* echoStringElement */";
const std::string kAtBodyEnd = "/* Body */";
const std::string kAtEnvelopeEnd = "/* Envelope */";
const std::string kAtDocumentEnd = "rtXmlpMatchEndDocument";

// The text that goes with the -209 refusals below, where a required element (Body, Body content or
// stringElement) is missing.
const char kMissed[] = "One or more required element missed";

// For example, unexpected("Fault") gives the text Unexpected element "Fault" found.
std::string unexpected(const std::string& name) {
    return "Unexpected element \"" + name + "\" found";
}

// The expected side is fixed at '?':Envelope; parsedNs is "" for an envelope in no namespace and
// "?" otherwise, as the cases below use it.
std::string identifier(const std::string& parsedNs, const std::string& parsed) {
    return "Unexpected identifier encountered:\n   expected = '?':Envelope,\n   parsed = '" +
           parsedNs + "':" + parsed;
}

// Every case here expects status 0, no recorded errors, no message, path or site, and "hi"
// decoded.
std::vector<EnvelopeCase> accepted() {
    // No prefixes at all: the default namespace switches from the envelope's to the echo namespace
    // on echoStringElement.
    const std::string defaultNs =
        "<Envelope xmlns=\"" + kS11 + "\"><Body>" + "<echoStringElement xmlns=\"" + ex() +
        "\"><stringElement>hi</stringElement></echoStringElement>" + "</Body></Envelope>";
    // The Envelope is in the SOAP 1.1 namespace while Header and Body are in the SOAP 1.2 one; the
    // decoder still accepts this.
    const std::string mixed = "<a:Envelope xmlns:a=\"" + kS11 + "\" xmlns:b=\"" + kS12 +
                              "\"><b:Header/><b:Body>" + echo() + "</b:Body></a:Envelope>";
    // The echo prefix is declared on the envelope and used two levels further down, so namespace
    // scope must carry through the Body.
    const std::string outerPrefix = "<s:Envelope xmlns:s=\"" + kS11 + "\" xmlns:x=\"" + ex() +
                                    "\"><s:Body><x:echoStringElement><x:stringElement>hi</"
                                    "x:stringElement></x:echoStringElement></s:Body></s:Envelope>";
    // Attributes on the envelope (one of them in the envelope's own namespace), on the Header and
    // on the Body are all ignored.
    const std::string attrs = "<s:Envelope xmlns:s=\"" + kS11 +
                              "\" s:encodingStyle=\"urn:x\" a=\"1\"><s:Header b=\"2\"></s:Header>"
                              "<s:Body c=\"3\">" +
                              echo() + "</s:Body></s:Envelope>";
    // Line breaks, comments and processing instructions sit between every pair of tags, and around
    // the echo element inside the Body.
    const std::string spaced = "<s:Envelope xmlns:s=\"" + kS11 + "\">\n <!-- c --> <?p q?>\n" +
                               "<s:Header>\n</s:Header>\n<!-- c --><s:Body>\n <?p?> " + echo() +
                               " <!-- c -->\n</s:Body>\n</s:Envelope>";
    return {
        {"soap 1.1", env(echo()), 0, {}, "", "", "", "hi"},
        {"soap 1.2", env(echo(), "", kS12), 0, {}, "", "", "", "hi"},
        {"versions mixed", mixed, 0, {}, "", "", "", "hi"},
        {"default namespaces", defaultNs, 0, {}, "", "", "", "hi"},
        {"echo prefix declared on the envelope", outerPrefix, 0, {}, "", "", "", "hi"},
        {"prolog before the envelope",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -->\n<?pi x?>\n"
         "<!DOCTYPE Envelope>\n" +
             env(echo()),
         0,
         {},
         "",
         "",
         "",
         "hi"},
        {"empty-element Header", env(echo(), "<s:Header/>"), 0, {}, "", "", "", "hi"},
        {"Header of white space, comment, CDATA and PI",
         env(echo(), "<s:Header> <!-- c --><![CDATA[x < y]]><?p?>\n</s:Header>"),
         0,
         {},
         "",
         "",
         "",
         "hi"},
        {"attributes on envelope, Header and Body", attrs, 0, {}, "", "", "", "hi"},
        {"white space, comments and PIs between the tags", spaced, 0, {}, "", "", "", "hi"},
        {"white space, comments and PIs after the envelope",
         env(echo()) + "\n<!-- c -->\r\n<?p x?> ",
         0,
         {},
         "",
         "",
         "",
         "hi"},
    };
}

// The status column is the decoder's return value; statuses lists every recorded error, oldest
// first. When a failure comes after the echo element, value is "hi", which shows the record was
// filled before the refusal.
std::vector<EnvelopeCase> refused() {
    // The namespace declaration for envelopes written out by hand instead of through env().
    const std::string s11 = "xmlns:s=\"" + kS11 + "\"";
    // A well-formed echo element of another operation, in the same namespace as the StringElement
    // echo element.
    const std::string intEcho = "<e:echoIntElement xmlns:e=\"" + ex() +
                                "\"><e:intElement>1</e:intElement></e:echoIntElement>";
    const std::string s12 = "xmlns:s=\"" + kS12 + "\"";
    return {
        // SOAP 1.2, and the versions mixed, fail alike.
        {"SOAP 1.2 envelope without a Body",
         "<s:Envelope " + s12 + "><s:Header/></s:Envelope>",
         -209,
         {-209},
         kMissed,
         "Envelope",
         kAtNoBody,
         kNoValue},
        {"SOAP 1.2 empty Body",
         env("", "", kS12),
         -209,
         {-209},
         kMissed,
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        {"SOAP 1.1 Header with a child in a SOAP 1.2 envelope",
         "<s:Envelope " + s12 + " xmlns:t=\"" + kS11 + "\"><t:Header><h/></t:Header><s:Body>" +
             echo() + "</s:Body></s:Envelope>",
         -41,
         {-211, -212},
         "Unexpected end tag </h> found",
         "Envelope",
         kAtHeaderEnd,
         kNoValue},
        // Body-less envelopes are refused like an empty Body.
        {"envelope without a child",
         "<s:Envelope " + s11 + "/>",
         -209,
         {-209},
         kMissed,
         "Envelope",
         kAtNoBody,
         kNoValue},
        {"envelope with a Header and no Body",
         "<s:Envelope " + s11 + "><s:Header/></s:Envelope>",
         -209,
         {-209},
         kMissed,
         "Envelope",
         kAtNoBody,
         kNoValue},
        {"empty Body", env(""), -209, {-209}, kMissed, "Envelope.Body", kAtBodyContent, kNoValue},
        {"Body of white space and a comment",
         env("\n <!-- c --> "),
         -209,
         {-209},
         kMissed,
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        // Header with content.
        {"Header with an empty child",
         env(echo(), "<s:Header><h/></s:Header>"),
         -41,
         {-211, -212},
         "Unexpected end tag </h> found",
         "Envelope",
         kAtHeaderEnd,
         kNoValue},
        {"Header holding a word",
         env(echo(), "<s:Header>word</s:Header>"),
         -201,
         {-201},
         "",
         "Envelope.Header",
         kAtHeaderEnd,
         kNoValue},
        {"Header child holding text",
         env(echo(), "<s:Header><h>t</h></s:Header>"),
         -201,
         {-211, -201},
         "",
         "Envelope.Header",
         kAtHeaderEnd,
         kNoValue},
        // Children of the envelope before the Body.
        {"unknown element before the Body",
         env(echo(), "<x/>"),
         -41,
         {-41},
         unexpected("?"),
         "Envelope",
         kAtFirstLookup,
         kNoValue},
        {"second Header",
         env(echo(), "<s:Header/><s:Header/>"),
         -41,
         {-41},
         unexpected("?"),
         "Envelope",
         kAtBodyLookup,
         kNoValue},
        {"Header in no namespace",
         env(echo(), "<Header/>"),
         -41,
         {-41},
         unexpected("?"),
         "Envelope",
         kAtFirstLookup,
         kNoValue},
        {"Body in another namespace",
         "<s:Envelope " + s11 + "><x:Body xmlns:x=\"urn:x\">" + echo() + "</x:Body></s:Envelope>",
         -41,
         {-41},
         unexpected("?"),
         "Envelope",
         kAtFirstLookup,
         kNoValue},
        // The Body's child.
        {"echo element of another test",
         env(intEcho),
         -41,
         {-41},
         unexpected("echoIntElement"),
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        {"echo element in no namespace",
         env("<echoStringElement><stringElement>hi</stringElement></echoStringElement>"),
         -41,
         {-41},
         unexpected("echoStringElement"),
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        {"echo element in the patterns namespace",
         env("<p:echoStringElement xmlns:p=\"" + kPatternsNs + "\"/>"),
         -41,
         {-41},
         unexpected("echoStringElement"),
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        {"echo element name in another case",
         env("<e:echostringElement xmlns:e=\"" + ex() + "\"/>"),
         -41,
         {-41},
         unexpected("echostringElement"),
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        {"Fault in the Body",
         env("<s:Fault/>"),
         -41,
         {-41},
         unexpected("Fault"),
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        // After the echo element.
        {"second echo element",
         env(echo() + "<e:echoStringElement xmlns:e=\"" + ex() +
             "\"><e:stringElement/></e:echoStringElement>"),
         -41,
         {-211, -211, -212, -212},
         "Unexpected end tag </echoStringElement> found",
         "Envelope",
         kAtBodyEnd,
         "hi"},
        {"second echo element holding text",
         env(echo() + "<e:x xmlns:e=\"urn:x\">t</e:x>"),
         -201,
         {-211, -201},
         "",
         "Envelope.Body",
         kAtBodyEnd,
         "hi"},
        {"element left inside the echo element",
         env("<e:echoStringElement xmlns:e=\"" + ex() +
             "\"><e:stringElement>hi</e:stringElement><e:more/></e:echoStringElement>"),
         -41,
         {-211, -212},
         "Unexpected end tag </more> found",
         "Envelope.Body",
         kAtEchoEnd,
         "hi"},
        {"text after the echo element's content",
         env("<e:echoStringElement xmlns:e=\"" + ex() +
             "\"><e:stringElement>hi</e:stringElement>junk</e:echoStringElement>"),
         -201,
         {-201},
         "",
         "Envelope.Body.echoStringElement",
         kAtEchoEnd,
         "hi"},
        {"text after the echo element",
         env(echo() + "junk"),
         -201,
         {-201},
         "",
         "Envelope.Body",
         kAtBodyEnd,
         "hi"},
        {"Body before the Header",
         "<s:Envelope " + s11 + "><s:Body>" + echo() + "</s:Body><s:Header/></s:Envelope>",
         -41,
         {-211, -212},
         "Unexpected end tag </Header> found",
         "",
         kAtEnvelopeEnd,
         "hi"},
        {"second Body",
         "<s:Envelope " + s11 + "><s:Body>" + echo() + "</s:Body><s:Body/></s:Envelope>",
         -41,
         {-211, -212},
         "Unexpected end tag </Body> found",
         "",
         kAtEnvelopeEnd,
         "hi"},
        // A CDATA section is text: refused where text is (the Header
        // excepted, above).
        {"CDATA in the envelope",
         env(echo(), "<![CDATA[x]]>"),
         -201,
         {-201},
         "",
         "Envelope",
         kAtFirstLookup,
         kNoValue},
        {"CDATA in the Body",
         env("<![CDATA[x]]>" + echo()),
         -201,
         {-201},
         "",
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        {"CDATA after the echo element's content",
         env("<e:echoStringElement xmlns:e=\"" + ex() +
             "\"><e:stringElement>hi</e:stringElement><![CDATA[ ]]></e:echoStringElement>"),
         -201,
         {-201},
         "",
         "Envelope.Body.echoStringElement",
         kAtEchoEnd,
         "hi"},
        // The reader reads UTF-8 alone: another declared encoding is
        // refused, US-ASCII only while every byte is ASCII.
        {"declared encoding other than UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + env(echo()),
         -24,
         {-24},
         "",
         "",
         kAtEnvelope,
         kNoValue},
        {"declared US-ASCII with a byte above",
         "<?xml version='1.0' encoding='us-ascii'?>" +
             env("<e:echoStringElement xmlns:e=\"" + ex() +
                 "\"><e:stringElement>h\xC3\xA9</e:stringElement></e:echoStringElement>"),
         -24,
         {-24},
         "",
         "Envelope.Body.echoStringElement.stringElement",
         kAtElement,
         kNoValue},
        // Not an envelope.
        {"first element Body",
         "<s:Body " + s11 + ">" + echo() + "</s:Body>",
         -213,
         {-213},
         identifier("?", "Body"),
         "",
         kAtEnvelope,
         kNoValue},
        {"Envelope in no namespace",
         "<Envelope><Body/></Envelope>",
         -213,
         {-213},
         identifier("", "Envelope"),
         "",
         kAtEnvelope,
         kNoValue},
        {"Envelope in another namespace",
         "<s:Envelope xmlns:s=\"urn:x\"/>",
         -213,
         {-213},
         identifier("?", "Envelope"),
         "",
         kAtEnvelope,
         kNoValue},
        // No start tag at all: the reader's end of input is passed on.
        {"white space only",
         " \n ",
         -206,
         {},
         "Unexpected end-of-file (document) found",
         "",
         kAtEnvelope,
         kNoValue},
        // Text where tags belong, and broken markup.
        {"text inside the envelope",
         "<s:Envelope " + s11 + ">text<s:Body/></s:Envelope>",
         -201,
         {-201},
         "",
         "Envelope",
         kAtFirstLookup,
         kNoValue},
        {"text inside the Body",
         env("text" + echo()),
         -201,
         {-201},
         "",
         "Envelope.Body",
         kAtBodyContent,
         kNoValue},
        {"mismatched end tag",
         "<s:Envelope " + s11 + "><s:Body>" + echo() + "</s:Bodx>",
         -202,
         {-202},
         "Start-end XML tags mismatch",
         "Envelope.Body",
         kAtBodyEnd,
         "hi"},
        // A failure inside the echo element comes back with its own error.
        {"echo element without its child",
         env("<e:echoStringElement xmlns:e=\"" + ex() + "\"/>"),
         -209,
         {-209},
         kMissed,
         "Envelope.Body.echoStringElement",
         kAtElement,
         kNoValue},
    };
}

// Anything but white space, comments and PIs after the envelope: the
// request holds more than one document, or no document at all.
std::vector<EnvelopeCase> trailing() {
    // status defaults to -201 for entries that give only an id and a tail. For example, "text
    // after the envelope" expects -201, while "end tag after the envelope" overrides it with -202.
    const struct {
        const char* id;
        std::string tail;
        int status = -201;
    } tails[] = {
        {"second envelope after the envelope", "<s:Envelope xmlns:s=\"" + kS11 + "\"/>"},
        {"text after the envelope", "\n trailing"},
        {"CDATA after the envelope", "<![CDATA[x]]>"},
        {"empty CDATA after the envelope", "<![CDATA[]]>"},
        {"document type after the envelope", "<!DOCTYPE x>"},
        {"XML declaration after the envelope", "<?xml version=\"1.0\"?>"},
        {"end tag after the envelope", "</s:Envelope>", -202},
        /* markup the input ends inside of */
        {"a lone < at the end", "\n<", -206},
        {"<! at the end", "<!", -206},
        {"<!- at the end", "<!-", -206},
        {"an unfinished comment at the end", "<!-- x", -206},
        {"an unfinished PI at the end", "<?p x", -206},
        {"an unfinished tag at the end", "<x a=\"1\"", -206},
        {"an unfinished reference at the end", "\n&", -206},
        {"an unfinished character reference at the end", "&#x4", -206},
    };
    // Each tail follows a complete, good envelope, so every case expects "hi" decoded, a single
    // recorded status equal to the return value, and the failure at the end-of-document check.
    std::vector<EnvelopeCase> out;
    for (const auto& t : tails) {
        out.push_back(
            {t.id, env(echo()) + t.tail, t.status, {t.status}, "", "", kAtDocumentEnd, "hi"});
    }
    return out;
}

// Truncations of a good document: the end of input before a tag a step
// waits for.
std::vector<EnvelopeCase> truncated() {
    // Cut points are searched for in this document, and each case keeps its text up to and
    // including the cut marker.
    std::string doc = env(echo());
    std::vector<EnvelopeCase> out;
    struct Cut {
        const char* id;
        std::string after;
        std::string path; // the elements still open
        std::string site;
        std::string value;
    };
    // The first `">` in the document ends the envelope's start tag, because the namespace value
    // there is the document's first quoted value followed by >.
    const Cut cuts[] = {
        {"after the envelope's start tag", "\">", "Envelope", kAtFirstLookup, kNoValue},
        {"after the Body's start tag", "<s:Body>", "Envelope.Body", kAtBodyContent, kNoValue},
        {"after the echo element", "</e:echoStringElement>", "Envelope.Body", kAtBodyEnd, "hi"},
        {"after the Body", "</s:Body>", "Envelope", kAtEnvelopeEnd, "hi"},
    };
    for (const Cut& c : cuts) {
        // find returns the first occurrence, and each marker occurs in doc, so the prefix ends
        // exactly after it.
        std::string prefix = doc.substr(0, doc.find(c.after) + c.after.size());
        // statuses is left empty, so check() requires only that the newest recorded status is
        // -206.
        out.push_back({c.id,
                       prefix,
                       -206,
                       {},
                       "Unexpected end-of-file (document) found",
                       c.path,
                       c.site,
                       c.value});
    }
    return out;
}

// Every case runs at each read size from readSizes(), through the request decoder and the response
// decoder. Both must give the same status, value, statuses, message, path and module. Their call
// sites must have the same text but sit on different lines, since they are two separate functions.
void check(const EnvelopeCase& c) {
    SCOPED_TRACE(c.id);
    for (uint32_t n : readSizes()) {
        SCOPED_TRACE("read size " + std::to_string(n));
        Outcome req = decode(c.doc, n, XmlDec_EchoStringElementRequestMessage);
        Outcome rsp = decode(c.doc, n, XmlDec_EchoStringElementResponseMessage);
        for (const Outcome* o : {&req, &rsp}) {
            EXPECT_EQ(c.status, o->status);
            EXPECT_EQ(c.value, o->value);
            // A success needs no recorded error and an empty name stack; the failure checks below
            // are skipped.
            if (c.status == 0) {
                EXPECT_TRUE(o->statuses.empty());
                EXPECT_EQ("", o->stack);
                continue;
            }
            if (!c.statuses.empty()) {
                EXPECT_EQ(c.statuses, o->statuses);
            } else {
                // ASSERT stops this case before back() is called on an empty list.
                ASSERT_FALSE(o->statuses.empty());
                EXPECT_EQ(c.status, o->statuses.back());
            }
            if (!c.message.empty()) {
                EXPECT_EQ(c.message, o->message);
            }
            EXPECT_EQ(c.path, o->path);
            EXPECT_EQ("examplesWSDLDec", o->firstStackModule);
        }
        std::string reqSite =
            callSiteOf("XmlDec_EchoStringElementRequestMessage", req.firstStackLine);
        std::string rspSite =
            callSiteOf("XmlDec_EchoStringElementResponseMessage", rsp.firstStackLine);
        if (c.status != 0) {
            EXPECT_NE(std::string::npos, reqSite.find(c.site)) << "listed line: " << reqSite;
            EXPECT_EQ(reqSite, rspSite);
            EXPECT_NE(req.firstStackLine, rsp.firstStackLine);
        }
    }
}

// Without generated sources, every call site lookup would return "", so this test stops at once
// with the directory in its message.
TEST(MessageDecoder, AcceptsEnvelopeForms) {
    ASSERT_FALSE(generatedSources().empty()) << "no generated sources in " << RT_GEN_DIR;
    for (const EnvelopeCase& c : accepted()) {
        check(c);
    }
}

TEST(MessageDecoder, RefusesWithStatusAndCallSite) {
    ASSERT_FALSE(generatedSources().empty()) << "no generated sources in " << RT_GEN_DIR;
    for (const EnvelopeCase& c : refused()) {
        check(c);
    }
}

TEST(MessageDecoder, RefusesMoreThanOneDocument) {
    for (const EnvelopeCase& c : trailing()) {
        check(c);
    }
}

TEST(MessageDecoder, TruncatedDocumentsEndWithEndOfFile) {
    for (const EnvelopeCase& c : truncated()) {
        check(c);
    }
}

// Input that cannot begin a document fails at the envelope's start tag
// with the reader's status (-201 not well-formed, -206 cut off inside a
// comment), never with -1, and the decoder's entry on it.
TEST(MessageDecoder, NotXmlFailsAtTheEnvelope) {
    // XML_E_INVSYMBOL and XML_E_UNEXPEOF are the -201 and -206 the comment above names.
    const struct {
        const char* doc;
        int status;
    } cases[] = {{"hello", XML_E_INVSYMBOL},
                 {"\x01<s:Envelope/>", XML_E_INVSYMBOL},
                 {"]]>", XML_E_INVSYMBOL},
                 {"<!-- cut", XML_E_UNEXPEOF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        // Only the request decoder, with 0 passed as the read size to attachText.
        Outcome o = decode(c.doc, 0, XmlDec_EchoStringElementRequestMessage);
        EXPECT_EQ(c.status, o.status);
        ASSERT_FALSE(o.statuses.empty());
        EXPECT_EQ(c.status, o.statuses.back());
        // A status of the right kind is not enough: the message must not be the encode buffer
        // overflow text either.
        EXPECT_EQ(std::string::npos, o.message.find("Encode buffer overflow")) << o.message;
        EXPECT_EQ(kNoValue, o.value);
        EXPECT_EQ("examplesWSDLDec", o.firstStackModule);
        EXPECT_NE(std::string::npos,
                  callSiteOf("XmlDec_EchoStringElementRequestMessage", o.firstStackLine)
                      .find(kAtEnvelope));
    }
}

// System allocations fail from the n-th on: the decoder returns a negative
// status (never reads through a missing reader) until enough memory is
// there, and then decodes the document.
int g_allocsLeft = 0;
// Post-decrement: with g_allocsLeft = 2, the first two calls see 2 and 1 and allocate, and every
// later call sees 0 or less and gets nullptr. The counter keeps falling after that.
void* limitedMalloc(size_t n) {
    return g_allocsLeft-- > 0 ? malloc(n) : nullptr;
}
void* limitedRealloc(void* p, size_t n) {
    return g_allocsLeft-- > 0 ? realloc(p, n) : nullptr;
}

// Context setup and text attachment run with the normal allocator before the limit is set. The
// limit covers only the decode call and is lifted before the record is read or the context is
// freed.
TEST(MessageDecoder, HeapSweepEndsInFailureOrTheDecodedRecord) {
    const std::string doc = env(echo());
    bool decoded = false;
    // Allowances rise from 0 and stop at the first full decode; if none of the 64 succeeds, the
    // EXPECT_TRUE at the end fails.
    for (int allowed = 0; allowed < 64 && !decoded; allowed++) {
        SCOPED_TRACE("allocations allowed " + std::to_string(allowed));
        RtxContext ctxt;
        ASSERT_EQ(0, rtXmlInitContext(&ctxt));
        ASSERT_EQ(0, attachText(&ctxt, doc, 0));
        EchoStringElementRequestMessage msg;
        g_allocsLeft = allowed;
        rtxMemSetAllocFuncs(limitedMalloc, limitedRealloc, free);
        int stat = XmlDec_EchoStringElementRequestMessage(&ctxt, &msg);
        rtxMemSetAllocFuncs(malloc, realloc, free);
        if (stat == 0) {
            decoded = true;
            EXPECT_STREQ("hi", msg.echoStringElement.stringElement.value);
        } else {
            // Any failure must be reported as a negative status; 0 is kept for a decoded record.
            EXPECT_LT(stat, 0);
        }
        rtxFreeContext(&ctxt);
    }
    EXPECT_TRUE(decoded);
}

// A context that has no memory left for its pull reader: the decoder
// reports the failed creation with its own entry at the reader call, and
// reads no further.
TEST(MessageDecoder, ReaderThatCannotBeCreatedIsReported) {
    const std::string doc = env(echo());
    RtxContext ctxt;
    ASSERT_EQ(0, rtXmlInitContext(&ctxt));
    ASSERT_EQ(0, attachText(&ctxt, doc, 0));
    EchoStringElementRequestMessage msg;
    // With zero system allocations allowed, the loop below takes 16-byte blocks from the context's
    // heap until a request returns null, stopping after 100000 at most, so nothing is left for the
    // reader.
    g_allocsLeft = 0;
    rtxMemSetAllocFuncs(limitedMalloc, limitedRealloc, free);
    for (int i = 0; i < 100000 && rtxMemHeapAlloc(&ctxt, 16) != nullptr; i++) {
    }
    int stat = XmlDec_EchoStringElementRequestMessage(&ctxt, &msg);
    rtxMemSetAllocFuncs(malloc, realloc, free);
    // Either status is accepted for the failed creation.
    EXPECT_TRUE(stat == RTERR_NOMEM || stat == RTERR_NULLPTR) << stat;
    // The reader pointer in the context's application info stays null, which shows the decoder did
    // not install a reader.
    EXPECT_EQ(nullptr, rtXmlGetCtxtAppInfo(&ctxt)->pXmlReader);
    ASSERT_NE(nullptr, ctxt.errInfoList.tail);
    RtxErrInfo* e = (RtxErrInfo*)ctxt.errInfoList.tail->data;
    ASSERT_GT(e->stackCount, 0);
    // The newest error's last stack entry must be the decoder's, on a line whose call site is the
    // reader creation.
    EXPECT_STREQ("examplesWSDLDec", e->stack[e->stackCount - 1].module);
    EXPECT_NE(std::string::npos,
              callSiteOf("XmlDec_EchoStringElementRequestMessage", e->stack[e->stackCount - 1].line)
                  .find("rtXmlpCreateReader"));
    rtxFreeContext(&ctxt);
}

} // namespace
