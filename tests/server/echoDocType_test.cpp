/* The document type declaration of a request, through the server's
 * in-process path. An XML processor applies the markup declarations of the
 * internal subset: an ATTLIST gives an attribute a type that normalizes
 * its value, or a default the request does not write; an ENTITY or a
 * parameter-entity reference brings more declarations. The reader applies
 * none, so it takes none: a markup declaration or a parameter-entity
 * reference in the subset is refused (-26), although libxml2 takes the
 * well-formed ones. A subset of comments, processing instructions and
 * blanks, an external identifier (never fetched) and an empty subset
 * change nothing and are echoed as libxml2 reads the request. */
#include "../echoOracle.h"
#include "../gendec/decCorpusUtil.h"
#include "echoThrough.h"

#include "rtXmlContext.h"
#include "rtxCommonDefs.h"

namespace {

TEST(EchoDocumentType, TheInternalSubsetMayHoldNoDeclaration) {
    const std::string test = "StringAttribute";
    /* Under an ATTLIST that makes it an NMTOKEN, this value reads "ab". */
    const std::string request = echoRequest(test, "<ex:stringAttribute string=\"  ab  \"/>");
    const std::string attlist = "<!ATTLIST ex:stringAttribute string NMTOKEN #IMPLIED>";
    const struct {
        const char* id;
        std::string prolog; /* before the Envelope */
        bool echoed;        /* else refused with -26 */
        bool libxml2Takes;
    } rows[] = {
        {"an ELEMENT", "<!DOCTYPE soap11:Envelope [ <!ELEMENT soap11:Envelope ANY> ]>", false,
         true},
        {"an ATTLIST typing the value", "<!DOCTYPE soap11:Envelope [ " + attlist + " ]>", false,
         true},
        {"an ATTLIST giving a default",
         "<!DOCTYPE soap11:Envelope [<!ATTLIST ex:stringAttribute other CDATA 'dflt'>]>", false,
         true},
        {"an ENTITY", "<!DOCTYPE soap11:Envelope [ <!-- c --> <!ENTITY e \"v\"> ]>", false, true},
        {"a NOTATION", "<!DOCTYPE soap11:Envelope [ <!NOTATION n SYSTEM \"x\"> ]>", false, true},
        {"a parameter-entity reference alone", "<!DOCTYPE soap11:Envelope SYSTEM \"x\" [ %p; ]>",
         false, true},
        {"a parameter entity carrying an ATTLIST",
         "<!DOCTYPE soap11:Envelope [ <!ENTITY % p '" + attlist + "'> %p; ]>", false, true},
        {"a malformed ENTITY behind a decoy declaration in a comment",
         "<!-- <!DOCTYPE x [ --><!DOCTYPE x [ <!ENTITY e \"v\" junk> ]>", false, false},
        {"no declaration", "", true, true},
        {"declarations inside a comment",
         "<!DOCTYPE soap11:Envelope [ <!-- " + attlist + " <!ENTITY % p 'x'> %p; --> ]>", true,
         true},
        {"declarations inside an instruction",
         "<!DOCTYPE soap11:Envelope [<?p " + attlist + " %p; ?>\n<?q?>]>", true, true},
        {"a system identifier", "<!DOCTYPE soap11:Envelope SYSTEM \"s.dtd\">", true, true},
        {"a public identifier and a subset",
         "<!DOCTYPE soap11:Envelope PUBLIC \"-//p//EN\" 'x>y.dtd' [ <!-- c --> ]>", true, true},
        {"an empty subset", "<!DOCTYPE soap11:Envelope []>", true, true},
        {"a subset of blanks", "<!DOCTYPE soap11:Envelope [ \t\n ] >", true, true},
        {"a decoy declaration in a comment before the real one",
         "<!-- <!DOCTYPE x [ " + attlist + " --><!DOCTYPE soap11:Envelope [ ]>", true, true},
        {"a decoy declaration in an instruction before the real one",
         "<?p <!DOCTYPE x [ ?><!DOCTYPE soap11:Envelope>", true, true},
    };
    echocmp::Comparator cmp(examplesSchema());
    RtxContext srv;
    ASSERT_EQ(0, rtXmlInitContext(&srv));
    EchoTestRecord record;
    const size_t envelope = request.find("<soap11:Envelope");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const std::string text =
            request.substr(0, envelope) + row.prolog + "\n" + request.substr(envelope);
        std::string why;
        EXPECT_EQ(row.libxml2Takes, echocmp::parseRequest(text, &why) != nullptr) << why;
        EchoThrough o = echoThrough(&srv, &record, testRow(test), text);
        EXPECT_EQ(row.echoed, o.echoed);
        if (o.echoed) {
            EXPECT_EQ("", echocmp::judgeEcho(cmp, test, text, o.reply)) << o.reply;
            EXPECT_NE(std::string::npos, o.reply.find("string=\"  ab  \"")) << o.reply;
        } else {
            EXPECT_EQ(RTERR_XMLPARSE, o.status);
            EXPECT_EQ("", o.elemPath);
        }
    }
    rtxFreeContext(&srv);
}

} // namespace
