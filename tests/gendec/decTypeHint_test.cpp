// Type hints (xsi:type) on elements of a declared type, each request echoed
// in process as the server does it. A hint is taken and the value read by
// the declared type, but where the hint gives the value another reading:
// a type of stricter white space derived from the element's string type
// whose normalization changes the text, and a type that selects another
// member type of a union than the decoder reads the text by. Those are
// refused with -14 on the hinted element.
#include "decCorpusUtil.h"
#include "decEchoUtil.h"

#include "rtxCommonDefs.h"

namespace {

// Namespace declarations put on the echo element of every request, so the xsi and xsd prefixes in
// each case's inner content resolve; cases that rebind xsd or bind other prefixes do it on the
// inner element itself.
const std::string kXsi = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
const std::string kXsd = "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// One row of the table: a non-empty refusedAt selects the refusal checks, an empty one selects the
// echo checks against `echoed`.
struct Case {
    const char* what;
    // Name of the echo test: it builds the request, selects the row through testRow and forms the
    // "Envelope.Body.echo<test>" prefix of the refused element's path.
    const char* test;
    /* the echo element's content; the echo element declares xsi and xsd */
    const char* inner;
    /* refused on this child of the echo element (a path below it), or
     * echoed when empty, its reply holding `echoed` */
    const char* refusedAt;
    // Text the reply must contain; read only when refusedAt is empty.
    const char* echoed;
};

// Each outcome follows from whether the hinted type reads the same text differently. For example,
// token on "a b" leaves the text unchanged and is echoed, while token on "  a   b " would collapse
// it to "a b" and is refused. A long hint on the union names no member type, so "abc" is still
// read by the declared union and echoed.
const Case kCases[] = {
    // the union of int and string: the hint picks the member type
    {"a string hint on a union's signed int text", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:string\">+22</ex:unionMemberTypes>", "unionMemberTypes",
     ""},
    {"a string hint on a union's int text", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:string\">22</ex:unionMemberTypes>", "unionMemberTypes",
     ""},
    {"a token hint on a union's int text", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:token\"> 22 </ex:unionMemberTypes>", "unionMemberTypes",
     ""},
    {"an int hint on a union's other text", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:int\">abc</ex:unionMemberTypes>", "unionMemberTypes", ""},
    {"an int hint on a union's int text", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:int\">22</ex:unionMemberTypes>", "",
     "<unionMemberTypes>22</unionMemberTypes>"},
    {"a short hint (derived from int) on a union's int text", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:short\">22</ex:unionMemberTypes>", "",
     "<unionMemberTypes>22</unionMemberTypes>"},
    {"a string hint on a union's other text", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:string\">abc</ex:unionMemberTypes>", "",
     "<unionMemberTypes>abc</unionMemberTypes>"},
    {"a token hint on a union's other text, normalized already", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:token\">a b</ex:unionMemberTypes>", "",
     "<unionMemberTypes>a b</unionMemberTypes>"},
    {"a token hint on a union's other text with blanks around", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:token\"> a b</ex:unionMemberTypes>", "unionMemberTypes",
     ""},
    {"a hint naming the union itself", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"ex:UnionMemberTypes\">22</ex:unionMemberTypes>", "",
     "<unionMemberTypes>22</unionMemberTypes>"},
    {"a long hint on a union (derived from no member type)", "UnionMemberTypes",
     "<ex:unionMemberTypes xsi:type=\"xsd:long\">abc</ex:unionMemberTypes>", "",
     "<unionMemberTypes>abc</unionMemberTypes>"},
    // white space stricter than the element's
    {"a token hint on a string with extra blanks", "StringElement",
     "<ex:stringElement xsi:type=\"xsd:token\">  a   b </ex:stringElement>", "stringElement", ""},
    {"a token hint on a normalized string", "StringElement",
     "<ex:stringElement xsi:type=\"xsd:token\">a b</ex:stringElement>", "",
     "<stringElement>a b</stringElement>"},
    {"a normalizedString hint on a string with a tab", "StringElement",
     "<ex:stringElement xsi:type=\"xsd:normalizedString\">a&#9;b</ex:stringElement>",
     "stringElement", ""},
    {"a normalizedString hint on a string with two blanks", "StringElement",
     "<ex:stringElement xsi:type=\"xsd:normalizedString\">a  b</ex:stringElement>", "",
     "<stringElement>a  b</stringElement>"},
    {"an ID hint on a string with a line end", "StringElement",
     "<ex:stringElement xsi:type=\"xsd:ID\">a\n</ex:stringElement>", "stringElement", ""},
    {"a named token type on a string with extra blanks", "StringElement",
     "<ex:stringElement xsi:type=\"ex:TokenEnumerationType\"> 1</ex:stringElement>",
     "stringElement", ""},
    {"a named string type of collapsed white space", "StringElement",
     "<ex:stringElement xsi:type=\"ex:RestrictedLength\">ab </ex:stringElement>", "stringElement",
     ""},
    {"a named string type of preserved white space", "StringElement",
     "<ex:stringElement xsi:type=\"ex:RestrictedMaxLength\"> ab </ex:stringElement>", "",
     "<stringElement> ab </stringElement>"},
    {"a named type of another namespace", "StringElement",
     "<ex:stringElement xmlns:o=\"urn:other\" xsi:type=\"o:TokenEnumerationType\"> 1"
     "</ex:stringElement>",
     "", "<stringElement> 1</stringElement>"},
    {"a token hint with a character reference in its name", "StringElement",
     "<ex:stringElement xsi:type=\"xsd:to&#107;en\"> a</ex:stringElement>", "stringElement", ""},
    {"another prefix bound to the XML Schema namespace", "StringElement",
     "<ex:stringElement xmlns:s=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"s:token\">a  b"
     "</ex:stringElement>",
     "stringElement", ""},
    {"the xsd prefix bound to another namespace", "StringElement",
     "<ex:stringElement xmlns:xsd=\"urn:not-schema\" xsi:type=\"xsd:token\">a  b"
     "</ex:stringElement>",
     "", "<stringElement>a  b</stringElement>"},
    {"an unprefixed hint under a default namespace", "StringElement",
     "<ex:stringElement xmlns=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"token\">a  b"
     "</ex:stringElement>",
     "stringElement", ""},
    {"an unprefixed hint in no namespace", "StringElement",
     "<ex:stringElement xsi:type=\"token\">a  b</ex:stringElement>", "",
     "<stringElement>a  b</stringElement>"},
    {"an undeclared prefix in the hint", "StringElement",
     "<ex:stringElement xsi:type=\"q:token\">a  b</ex:stringElement>", "",
     "<stringElement>a  b</stringElement>"},
    {"a token hint on a normalizedString with two blanks", "NormalizedStringElement",
     "<ex:normalizedStringElement xsi:type=\"xsd:token\">a  b</ex:normalizedStringElement>",
     "normalizedStringElement", ""},
    {"a string hint on a normalizedString (not derived from it)", "NormalizedStringElement",
     "<ex:normalizedStringElement xsi:type=\"xsd:string\">a  b</ex:normalizedStringElement>", "",
     "<normalizedStringElement>a  b</normalizedStringElement>"},
    // members of records: a sequence position, a list item
    {"a token hint on a string of a sequence", "ComplexTypeSequence",
     "<ex:complexTypeSequence><ex:name xsi:type=\"xsd:token\">a  b</ex:name><ex:shade>s</ex:shade>"
     "<ex:length>1</ex:length></ex:complexTypeSequence>",
     "complexTypeSequence.name", ""},
    {"a token hint on a list item", "ElementMaxOccursUnbounded",
     "<ex:publications><ex:day>1</ex:day><ex:day xsi:type=\"xsd:token\">2 </ex:day>"
     "</ex:publications>",
     "publications.day", ""},
    // hints the declared type reads alike, or that name no type derived from it
    {"a string hint on an int", "IntElement",
     "<ex:intElement xsi:type=\"xsd:string\"> 42 </ex:intElement>", "",
     "<intElement>42</intElement>"},
    {"an int hint on a decimal", "DecimalElement",
     "<ex:decimalElement xsi:type=\"xsd:int\">5</ex:decimalElement>", "",
     "<decimalElement>5</decimalElement>"},
    {"a string hint on an ID", "IDElement",
     "<ex:IDElement xsi:type=\"xsd:string\"> a </ex:IDElement>", "", "<IDElement>a</IDElement>"},
    {"its own type as the hint on a dateTime with blanks around", "DateTimeElement",
     "<ex:dateTimeElement xsi:type=\"xsd:dateTime\"> 2001-01-01T00:00:00\n</ex:dateTimeElement>",
     "", "<dateTimeElement> 2001-01-01T00:00:00\n</dateTimeElement>"},
    {"its own type as the hint on a duration with blanks around", "DurationElement",
     "<ex:durationElement xsi:type=\"xsd:duration\"> P1D </ex:durationElement>", "",
     "<durationElement> P1D </durationElement>"},
    {"a token hint on a dateTime (not derived from it)", "DateTimeElement",
     "<ex:dateTimeElement xsi:type=\"xsd:token\">2001-01-01T00:00:00 </ex:dateTimeElement>", "",
     "<dateTimeElement>2001-01-01T00:00:00 </dateTimeElement>"},
};

// For each case, builds the request, finds the test's row and echoes it in process. A refused case
// must fail to decode and name the hinted element in the error listing. An echoed case must decode
// and encode cleanly, contain the expected text and pass the schema comparator.
TEST(EchoTypeHint, HintsThatReadTheValueOtherwiseAreRefused) {
    echocmp::Comparator cmp(examplesSchema());
    for (const Case& c : kCases) {
        std::string request = echoRequest(c.test, c.inner, kXsi + " " + kXsd);
        SCOPED_TRACE(std::string(c.what) + "\n" + request);
        // A negative row means the test name is unknown. ASSERT leaves the whole test body, so the
        // cases after it are not run.
        int row = testRow(c.test);
        ASSERT_GE(row, 0);
        EchoOutcome e = echoInProcess(row, request);
        // An empty refusedAt string has '\0' as its first character; any other value takes the
        // refusal branch.
        if (*c.refusedAt != '\0') {
            EXPECT_EQ(RTERR_BADVALUE, e.decodeStat) << e.reply;
            // For example, test "ComplexTypeSequence" with refusedAt "complexTypeSequence.name"
            // gives "Element name:
            // Envelope.Body.echoComplexTypeSequence.complexTypeSequence.name\n". The trailing
            // newline stops a deeper path that shares this prefix from matching.
            std::string path =
                "Element name: Envelope.Body.echo" + std::string(c.test) + "." + c.refusedAt + "\n";
            EXPECT_NE(std::string::npos, e.listing.find(path)) << e.listing;
            // A refused request has no echoed value to compare, so the echo checks are skipped.
            continue;
        }
        // Decode and encode failures use ASSERT, which ends the loop too. A case with status
        // trouble would otherwise go on to judge a meaningless reply.
        ASSERT_EQ(0, e.decodeStat) << e.listing;
        ASSERT_EQ(0, e.encodeStat) << e.listing;
        // The expected text is unprefixed and shows the value as the declared type writes it, e.g.
        // " 42 " under a string hint comes back as "42" from the int element.
        EXPECT_NE(std::string::npos, e.reply.find(c.echoed)) << e.reply;
        // judgeEcho reports differences between request and reply as text; an empty string is the
        // pass.
        EXPECT_EQ("", echocmp::judgeEcho(cmp, c.test, request, e.reply)) << e.reply;
    }
}

// An anyType element copies its content, its own xsi:type attribute included, instead of reading
// it by a declared type. So even the token hint that would refuse a string element is echoed with
// the text untouched.
TEST(EchoTypeHint, HintsInCopiedContentAreEchoedAsWritten) {
    // an anyType element's own hint is part of what it copies
    std::string request = echoRequest(
        "AnyTypeElement", "<ex:anyTypeElement xsi:type=\"xsd:token\">  a   b </ex:anyTypeElement>",
        kXsi + " " + kXsd);
    // testRow's result is passed straight on here, without the row check made in the table test.
    EchoOutcome e = echoInProcess(testRow("AnyTypeElement"), request);
    ASSERT_EQ(0, e.decodeStat) << e.listing;
    // The search starts at ":type" so whatever prefix the reply binds to the instance namespace
    // matches. The unchanged blanks show the token hint did not collapse the text.
    EXPECT_NE(std::string::npos, e.reply.find(":type=\"xsd:token\">  a   b </")) << e.reply;
}

} // namespace
