/* genencFailures_test.cpp - the failures the encoders find themselves: the
 * status, the first lines of the error listing (status, message with its
 * parameters, element path), one entry of this module for every encoder
 * the error passes, and the unfinished document left in the buffer. */
#include "encSupport.h"

#include "../genSourceLines.h"

#include <cstdint>
#include <sstream>
#include <vector>

namespace {

// One expected failure: a name for the trace, the encoding to run, and what the status, the
// listing and the output must show afterwards.
struct FailCase {
    const char* name;
    // Runs one encoding into the fixture's buffer and returns its status; the ECHO_DOC rows fill
    // this.
    std::function<int()> encode;
    int status;
    std::string message; /* the listing's message line */
    // Counted with kModuleEntry: 2 in the rows whose check sits in the wrapper, 3 where a type
    // encoder below it finds the failure, 4 where one more level is passed.
    int entries;         /* entries of the encoders module */
    // Compared against the last tail.size() characters of the output, so it shows how far the
    // document got before the failure.
    std::string tail;    /* the end of the output, empty = not checked */
};

// Counts occurrences, advancing one character past each hit, so overlapping matches would each
// count; an empty what returns text.size() + 1.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// The prefix of each listing entry that names a line of the generated encoders; the line number
// follows it directly.
const char kModuleEntry[] = "Module: examplesWSDLEnc Line ";

} // namespace

class GenEncFailureTest : public GenEncTest {
  public:
    void runFailures(const std::vector<FailCase>& cases) {
        for (const FailCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A new buffer and a reset error list per case, so each listing and output hold only
            // this case's error and text.
            freshBuffer();
            rtxErrReset(pctxt);
            EXPECT_EQ(c.status, c.encode());
            std::string list = listing();
            // find must return 0: the listing has to begin with the status line immediately
            // followed by the message line, not merely contain them.
            EXPECT_EQ(0u, list.find("ERROR: Status " + std::to_string(c.status) + "\n" + c.message +
                                    "\n"))
                << list;
            // One entry per encoder the error passed, so a missing or extra ENC_CALL level shows
            // up as a different count.
            EXPECT_EQ(c.entries, count(list, kModuleEntry)) << list;
            std::string text = out();
            // A failure must leave the document unfinished: the envelope is never closed.
            EXPECT_EQ(std::string::npos, text.find("</SOAP-ENV:Envelope>"));
            if (!c.tail.empty()) {
                // Guards the substr below, which would throw if the output were shorter than the
                // tail.
                ASSERT_GE(text.size(), c.tail.size());
                EXPECT_EQ(c.tail, text.substr(text.size() - c.tail.size())) << text;
            }
        }
    }
};

TEST_F(GenEncFailureTest, ValueConstraintViolations) {
    // Fourteen bytes, one two-byte character plus twelve, giving the 13 characters the row below
    // needs to break the max length, where the twelve-character value in the forms table passes.
    std::string thirteen = "\xC3\xA4"
                           "bcdefghijklm"; /* 13 characters */
    // Rows with 2 entries fail in the echo wrapper; rows with 3 fail in the type encoder one level
    // further down; a tail such as "<negativeIntegerAttribute" shows the child's start tag was
    // written before its attribute was checked.
    runFailures({
        {"element bound", ECHO_DOC(NonPositiveIntegerElement, r.nonPositiveIntegerElement = 1), -16,
         "Value constraint violation: field "
         "echoNonPositiveIntegerElement_ELEM.nonPositiveIntegerElement, value 1",
         2, "<echoNonPositiveIntegerElement xmlns=\"" EX_NS "\""},
        {"unsigned element bound", ECHO_DOC(PositiveIntegerElement, r.positiveIntegerElement = 0),
         -16,
         "Value constraint violation: field "
         "echoPositiveIntegerElement_ELEM.positiveIntegerElement, "
         "value 0",
         2, ""},
        {"attribute bound after the child's start tag",
         ECHO_DOC(NegativeIntegerAttribute,
                  {
                      r.negativeIntegerAttribute.presence.hasNegativeInteger = 1;
                      r.negativeIntegerAttribute.negativeInteger = 0;
                  }),
         -16, "Value constraint violation: field NegativeIntegerAttribute.negativeInteger, value 0",
         3, "<negativeIntegerAttribute"},
        {"token list of no items", ECHO_DOC(NMTOKENSElement, {}), -16,
         "Value constraint violation: field echoNMTOKENSElement_ELEM.NMTOKENSElement.count, value "
         "0",
         2, "<NMTOKENSElement>"},
        {"list count", ECHO_DOC(ElementMinOccurs2orMore, addText(r.itemColors._elemList, "a")), -16,
         "Value constraint violation: field ItemColors._elemList.count, value 1", 3, "<itemColors"},
        {"array count", ECHO_DOC(ElementMinOccurs2MaxOccurs2, r.itemColors2.n = 3), -16,
         "Value constraint violation: field ItemColors2.n, value 3", 3, ""},
        {"repeated group above its bound",
         ECHO_DOC(SequenceMaxOccursFinite,
                  {
                      for (int i = 0; i < 5; i++) {
                          // Five initialised groups, one more than the rows' message implies is
                          // allowed, appended to the repeated list.
                          Winter_1 g{};
                          Init_Winter_1(pctxt, &g);
                          add(r.winter._elemList, g);
                      }
                  }),
         -16, "Value constraint violation: field Winter._elemList.count, value 5", 3, ""},
        {"one-slot array empty", ECHO_DOC(SequenceMinOccurs1, r.sequenceMinOccurs1.n = 0), -16,
         "Value constraint violation: field SequenceMinOccurs1.n, value 0", 3, ""},
        {"facet bound in the wrapper",
         ECHO_DOC(RestrictedMinInclusive, r.restrictedMinInclusive = 0), -16,
         "Value constraint violation: field "
         "echoRestrictedMinInclusive_ELEM.restrictedMinInclusive, "
         "value 0",
         2, ""},
        {"length in the type encoder",
         ECHO_DOC(RestrictedMaxLength, r.restrictedMaxLength = str(thirteen.c_str())), -16,
         "Value constraint violation: field RestrictedMaxLength, value " + thirteen, 3, ""},
        {"length of a null text",
         ECHO_DOC(RestrictedMinLength, r.restrictedMinLength = str(nullptr)), -16,
         "Value constraint violation: field RestrictedMinLength, value (null)", 3, ""},
    });
}

TEST_F(GenEncFailureTest, PatternEnumerationChoiceAndOrderFailures) {
    // Pattern failures are -35, enumerations -4, choices and unions -9, all-order bytes -7; the
    // runtime's decimal format check reports its field and value as "?". The 64-bit row is 2^32 +
    // 9152052 = 4304119348, a value that only a comparison of the full 64 bits tells apart from
    // its low half.
    runFailures({
        {"pattern in the wrapper",
         ECHO_DOC(StringSimpleTypePattern, r.stringSimpleTypePattern = str("12a")), -35,
         "Pattern match violation: field "
         "echoStringSimpleTypePattern_ELEM.stringSimpleTypePattern, value 12a",
         2, ""},
        {"date pattern",
         ECHO_DOC(DateSimpleTypePattern, r.dateSimpleTypePattern = str("1999/12/31")), -35,
         "Pattern match violation: field echoDateSimpleTypePattern_ELEM.dateSimpleTypePattern, "
         "value 1999/12/31",
         2, ""},
        {"decimal format's pattern, in the runtime",
         ECHO_DOC(DecimalSimpleTypePattern, r.decimalSimpleTypePattern = 12345.5), -35,
         "Pattern match violation: field ?, value ?", 3, ""},
        {"numeric enumeration", ECHO_DOC(IntEnumerationType, r.intEnumerationType = 4), -4,
         "Enumerated value 4 not in defined set", 3, "<echoIntEnumerationType xmlns=\"" EX_NS "\""},
        {"all 64 bits compared",
         ECHO_DOC(LongEnumerationType, { r.longEnumerationType = (int64_t(1) << 32) + 9152052; }),
         -4, "Enumerated value 4304119348 not in defined set", 3, ""},
        {"unsigned value",
         ECHO_DOC(UnsignedIntEnumerationType, { r.unsignedIntEnumerationType = UINT32_MAX; }), -4,
         "Enumerated value 4294967295 not in defined set", 3, ""},
        {"no alternative chosen", ECHO_DOC(ComplexTypeChoice, r.fruit.t = 0), -9,
         "Element with identifier 0 is an invalid option in choice", 3, "<fruit"},
        {"group alternative out of range",
         ECHO_DOC(ComplexTypeSequenceChoice,
                  {
                      r.mortgage.amount = str("1");
                      r.mortgage._choice2.t = 3;
                  }),
         -9, "Element with identifier 3 is an invalid option in choice", 4, "<amount>1</amount>"},
        {"union", ECHO_DOC(UnionMemberTypes, r.unionMemberTypes.t = 65535), -9,
         "Element with identifier 65535 is an invalid option in choice", 3, "<unionMemberTypes>"},
        {"order byte out of range",
         ECHO_DOC(ComplexTypeAll,
                  {
                      r.complexTypeAll.name = str("n");
                      r.complexTypeAll.elemOrder[1] = 3;
                  }),
         -7, "Element index 3 not within bounds of ASN.1 SET or XSD all type", 3, "<name>n</name>"},
    });
}

/* Characters an encoder puts into the buffer itself: a failed room check
 * starts an error of its own, -1, whatever the room check recorded. */
TEST_F(GenEncFailureTest, FailedRoomCheckIsANewBufferOverflow) {
    // Drives the attribute encoder directly, with no wrapper or document encoder above it.
    uint8_t buf[256];
    ASSERT_EQ(0, rtXmlSetEncBufPtr(pctxt, buf, sizeof buf));
    RtXmlNamespace ns = {nullptr, EX_NS};
    // Leaves an open start tag, so the attribute encoder writes into the attribute part of element
    // "e".
    ASSERT_EQ(0, rtXmlEncStartElement(pctxt, "e", &ns, nullptr, FALSE));
    // Five bytes of room, fewer than the eleven characters of ' NMTOKENS="', so the encoder's own
    // room check fails before any value is written.
    ctxt.buffer.size = ctxt.buffer.byteIndex + 5; /* no room for ' NMTOKENS="' */
    NMTOKENSAttribute rec{};
    Init_NMTOKENSAttribute(pctxt, &rec);
    rec.presence.hasNMTOKENS = 1;
    addText(rec.NMTOKENS, "a");

    EXPECT_EQ(-1, XmlET_NMTOKENSAttribute(pctxt, &rec, nullptr, &ns));
    // The state stays at attributes: the failure stops the encoder before the start tag is closed.
    EXPECT_EQ(XMLENC_ATTRIBUTES, ctxt.state);
    // Two errors: whatever the room check recorded, plus the new buffer overflow the encoder
    // starts itself.
    EXPECT_EQ(2u, rtxErrGetErrorCnt(pctxt));
    std::string list = listing();
    // rfind takes the last overflow listing, the one the encoder started, rather than anything the
    // room check recorded earlier.
    size_t own = list.rfind("ERROR: Status -1\nEncode buffer overflow\n");
    ASSERT_NE(std::string::npos, own) << list;
    // Exactly one module entry after it, the attribute encoder itself, since nothing above it
    // passed the error on.
    EXPECT_EQ(1, count(list.substr(own), kModuleEntry)) << list;
}

namespace {

/* The generated encoder line that an error entry's line names. */
std::string listedLine(int n) {
    // Loaded once for the whole run; each call only looks up line n in these generated sources.
    static const std::vector<RtGenSource> files = rtGenSources(RT_GEN_DIR, {"examplesWSDLEnc"});
    return rtGenListedLine(files, n);
}

} // namespace

/* The entries name the generated lines that passed the failure on or
 * found it, as listed: the document encoder's call, then the check. */
TEST_F(GenEncFailureTest, EntriesNameTheGeneratedLines) {
    echoNonPositiveIntegerElement_ELEM r{};
    Init_echoNonPositiveIntegerElement_ELEM(pctxt, &r);
    // 5 breaks the nonPositiveInteger bound, giving one error from the wrapper's check, passed
    // once by the document encoder.
    r.nonPositiveIntegerElement = 5;
    ASSERT_EQ(-16, XmlE_echoNonPositiveIntegerElement(pctxt, &r));
    std::istringstream list(listing());
    std::vector<int> lines;
    for (std::string line; std::getline(list, line);) {
        size_t at = line.find(kModuleEntry);
        if (at != std::string::npos) {
            // sizeof includes the terminating NUL, hence the - 1; stoi reads the digits that
            // follow and stops at the first character that isn't one.
            lines.push_back(std::stoi(line.substr(at + sizeof(kModuleEntry) - 1)));
        }
    }
    ASSERT_EQ(2u, lines.size()) << listing();
    // The first entry listed is the document encoder's call into the wrapper encoder.
    EXPECT_NE(std::string::npos,
              listedLine(lines[0]).find("ENC_CALL(XmlET_echoNonPositiveIntegerElement_ELEM("))
        << listedLine(lines[0]);
    // The second is the line in the wrapper that started the error.
    EXPECT_NE(std::string::npos, listedLine(lines[1]).find("return ENC_NEW(RTERR_CONSVIO);"))
        << listedLine(lines[1]);
}
