// Printers of simple members: one line per member kind, optional members
// present and absent, token lists, namespace lines and cut labels.
#include "genPrintFixture.h"

#include <cstdint>
#include <cstring>

namespace {

// Checks the generated printers of simple members by running each case's printing lambda and
// comparing what it writes to standard output with exact text. Every line is a label, " = " and a
// value, where the label is the given name, a dot and the member name; texts are quoted with
// single quotes and namespace values with double quotes. The cases cover each member kind, the
// presence bits of optional attributes, token lists walked node by node, where namespace lines
// fall against a record's own lines, and labels cut at 511 characters.
TEST_F(GenPrint, EveryMemberKindPrintsThroughItsService) {
    // Seventeen bytes are one more than a full dump line of sixteen, so the dump shows one full
    // line and one short one. The array is static so the lambda below can use it without a
    // capture, and 0x00 and 0x7f show as '.' in the character column.
    static const uint8_t bytes[17] = {'0', '1', '2', '3', '4', '5', '6',  '7', '8',
                                      '9', 'a', 'b', 'c', 'd', 'e', 0x00, 0x7f};
    expectCases({
        {"string",
         [] {
             echoStringElement_ELEM v{};
             v.stringElement = text("abc");
             Print_echoStringElement_ELEM("m", &v);
         },
         "m.stringElement = 'abc'\n"},
        {"string with a null text",
         [] {
             // Value-initialization leaves stringElement null; the printer writes (null) inside
             // the quotes instead of failing.
             echoStringElement_ELEM v{};
             Print_echoStringElement_ELEM("m", &v);
         },
         "m.stringElement = '(null)'\n"},
        {"raw XML of anyType and a renamed member",
         [] {
             echoNonIdentifierName_ELEM v{};
             // The member holds raw XML text, which is printed as it stands, angle brackets
             // included.
             v.non_Identifier_Name = text("<a>x</a>");
             Print_echoNonIdentifierName_ELEM("m", &v);
         },
         "m.non_Identifier_Name = '<a>x</a>'\n"},
        {"text pointer of the integer element",
         [] {
             echoIntegerElement_ELEM v{};
             // The integer element holds its value as text, so thirty digits, beyond any 64-bit
             // width, print unchanged.
             v.integerElement = "-123456789012345678901234567890";
             Print_echoIntegerElement_ELEM("m", &v);
         },
         "m.integerElement = '-123456789012345678901234567890'\n"},
        {"boolean: any non-zero byte is true",
         [] {
             echoBooleanElement_ELEM v{};
             // 2 prints as true: the test is for non-zero, not for equality with 1.
             v.booleanElement = 2;
             Print_echoBooleanElement_ELEM("m", &v);
             v.booleanElement = 0;
             Print_echoBooleanElement_ELEM("m", &v);
         },
         "m.booleanElement = true\nm.booleanElement = false\n"},
        {"signed widths keep their sign",
         [] {
             echoIntElement_ELEM i{};
             // Each width's minimum prints with its sign, so INT16_MIN gives -32768 and INT64_MIN
             // gives all nineteen digits.
             i.intElement = INT32_MIN;
             Print_echoIntElement_ELEM("m", &i);
             echoShortElement_ELEM s{};
             s.shortElement = INT16_MIN;
             Print_echoShortElement_ELEM("m", &s);
             echoByteElement_ELEM b{};
             b.byteElement = -1;
             Print_echoByteElement_ELEM("m", &b);
             echoLongElement_ELEM l{};
             l.longElement = INT64_MIN;
             Print_echoLongElement_ELEM("m", &l);
         },
         "m.intElement = -2147483648\nm.shortElement = -32768\nm.byteElement = -1\n"
         "m.longElement = -9223372036854775808\n"},
        {"unsigned widths print in full without a sign",
         [] {
             echoUnsignedIntElement_ELEM i{};
             // Each maximum prints in full with no sign, so UINT64_MAX gives 18446744073709551615.
             i.unsignedIntElement = UINT32_MAX;
             Print_echoUnsignedIntElement_ELEM("m", &i);
             echoUnsignedShortElement_ELEM s{};
             s.unsignedShortElement = UINT16_MAX;
             Print_echoUnsignedShortElement_ELEM("m", &s);
             echoUnsignedByteElement_ELEM b{};
             b.unsignedByteElement = UINT8_MAX;
             Print_echoUnsignedByteElement_ELEM("m", &b);
             echoUnsignedLongElement_ELEM l{};
             l.unsignedLongElement = UINT64_MAX;
             Print_echoUnsignedLongElement_ELEM("m", &l);
         },
         "m.unsignedIntElement = 4294967295\nm.unsignedShortElement = 65535\n"
         "m.unsignedByteElement = 255\nm.unsignedLongElement = 18446744073709551615\n"},
        {"decimal, float and double in the %g form",
         [] {
             echoDecimalElement_ELEM d{};
             // %g keeps six significant digits, so 1000.0001 rounds to 1000 with the fraction
             // dropped, while 1.5e20 takes the exponent form 1.5e+20.
             d.decimalElement = 1000.0001;
             Print_echoDecimalElement_ELEM("m", &d);
             echoFloatElement_ELEM f{};
             f.floatElement = 1.5e20;
             Print_echoFloatElement_ELEM("m", &f);
         },
         "m.decimalElement = 1000\nm.floatElement = 1.5e+20\n"},
        {"hexBinary: 17 bytes give one full dump line and one short one",
         [] {
             echoHexBinaryElement_ELEM v{};
             // numocts is the byte count both the heading line and the dump read; data points at
             // the static bytes above.
             v.hexBinaryElement.numocts = sizeof(bytes);
             v.hexBinaryElement.data = const_cast<uint8_t*>(bytes);
             Print_echoHexBinaryElement_ELEM("m", &v);
         },
         "m.hexBinaryElement.numocts = 17\nm.hexBinaryElement.data = \n" +
             rtxTestDumpLine("30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 00 ",
                             "0123456789abcde.") +
             rtxTestDumpLine("7f ", ".")},
        {"base64Binary without bytes: the two heading lines",
         [] {
             // With no bytes the printer still writes the numocts and data headings, and no dump
             // line follows them.
             echoBase64BinaryElement_ELEM v{};
             Print_echoBase64BinaryElement_ELEM("m", &v);
         },
         "m.base64BinaryElement.numocts = 0\nm.base64BinaryElement.data = \n"},
        {"string enumerations print their schema texts, _UNKNOWN_ past the end",
         [] {
             echoStringEnumerationType_ELEM b{};
             // 1 selects the second schema text, 'Paul'; 6 is past the last value and prints
             // '_UNKNOWN_' instead of a text.
             b.beatle = 1;
             Print_echoStringEnumerationType_ELEM("m", &b);
             b.beatle = 6;
             Print_echoStringEnumerationType_ELEM("m", &b);
             echoDecimalEnumerationType_ELEM d{};
             // Value 0 of a decimal enumeration prints the schema's literal text '+1000.0001',
             // sign included, not a %g number.
             d.decimalEnumerationType = 0;
             Print_echoDecimalEnumerationType_ELEM("m", &d);
         },
         "m.beatle = 'Paul'\nm.beatle = '_UNKNOWN_'\nm.decimalEnumerationType = '+1000.0001'\n"},
        {"numeric enumerations print by their width",
         [] {
             echoLongEnumerationType_ELEM l{};
             l.longEnumerationType = 7235733;
             Print_echoLongEnumerationType_ELEM("m", &l);
             echoUnsignedLongEnumerationType_ELEM ul{};
             // Numeric enumerations hold the number itself, so values past the 32-bit range print
             // with all their digits.
             ul.unsignedLongEnumerationType = UINT64_C(33333333333333);
             Print_echoUnsignedLongEnumerationType_ELEM("m", &ul);
             echoUnsignedIntEnumerationType_ELEM ui{};
             ui.unsignedIntEnumerationType = 3333333333u;
             Print_echoUnsignedIntEnumerationType_ELEM("m", &ui);
             echoUnsignedShortEnumerationType_ELEM us{};
             us.unsignedShortEnumerationType = -1;
             Print_echoUnsignedShortEnumerationType_ELEM("m", &us);
         },
         "m.longEnumerationType = 7235733\nm.unsignedLongEnumerationType = 33333333333333\n"
         "m.unsignedIntEnumerationType = 3333333333\nm.unsignedShortEnumerationType = -1\n"},
        {"simple-type printers print under their name alone",
         [] {
             // The string printer takes a pointer to the text and the numeric ones take the value
             // itself; none adds a member to the label, so each line starts with the bare name s.
             RtXmlString s = text("123");
             Print_StringSimpleTypePattern("s", &s);
             Print_ShortSimpleTypePattern("s", -5);
             Print_UnsignedShortSimpleTypePattern("s", 65535);
             Print_UnsignedLongSimpleTypePattern("s", UINT64_MAX);
             Print_DecimalSimpleTypeFractionDigits("s", 12.5);
             // 0 is the first value of the enumerated global type and prints its schema text
             // 'foo'.
             Print_GlobalSimpleType("s", 0);
         },
         "s = '123'\ns = -5\ns = 65535\ns = 18446744073709551615\ns = 12.5\ns = 'foo'\n"},
    });
}

TEST_F(GenPrint, OptionalMembersPrintOnlyWhenTheirBitIsSet) {
    // both holds values in both members but no presence bit, so nothing may print; the later
    // records are copies that set one bit and then both.
    ShortAttribute both{};
    both.text = text("abc");
    both.short_ = -5;
    ShortAttribute onlyAttr = both;
    onlyAttr.presence.hasShort = 1;
    ShortAttribute all = onlyAttr;
    all.presence.hasText = 1;
    // The bit is set over a null string, which prints as (null).
    StringAttribute nullText{};
    nullText.presence.hasString = 1;
    expectCases({
        {"both bits clear, values held: nothing", [&] { Print_ShortAttribute("m", &both); }, ""},
        {"only the attribute's bit", [&] { Print_ShortAttribute("m", &onlyAttr); },
         "m.short_ = -5\n"},
        {"both bits", [&] { Print_ShortAttribute("m", &all); }, "m.text = 'abc'\nm.short_ = -5\n"},
        {"a set bit over a null text", [&] { Print_StringAttribute("m", &nullText); },
         "m.string = '(null)'\n"},
    });
}

TEST_F(GenPrint, TokenListsPrintOneLinePerNode) {
    // empty keeps a null list, for which not even the member label is printed.
    echoNMTOKENSElement_ELEM empty{};
    echoNMTOKENSElement_ELEM three{};
    three.NMTOKENSElement = texts({"a", "b", "c"});
    echoIDREFSElement_ELEM miscounted{};
    // Two items under a count of 7: the printer follows the node links, so exactly two lines
    // appear.
    miscounted.IDREFSElement = texts({"x", "y"}, 7);
    IDREFSAttribute attr{};
    attr.presence.hasIDREFS = 1;
    // A null item in the middle prints as (null) and does not end the walk.
    attr.IDREFS = texts({"r1", nullptr, "r3"});
    expectCases({
        {"empty list: not even the member label",
         [&] { Print_echoNMTOKENSElement_ELEM("m", &empty); }, ""},
        {"three items in list order", [&] { Print_echoNMTOKENSElement_ELEM("m", &three); },
         "m.NMTOKENSElement[0] = 'a'\nm.NMTOKENSElement[1] = 'b'\nm.NMTOKENSElement[2] = 'c'\n"},
        {"the count is not read", [&] { Print_echoIDREFSElement_ELEM("m", &miscounted); },
         "m.IDREFSElement[0] = 'x'\nm.IDREFSElement[1] = 'y'\n"},
        {"attribute list under its bit, a null item as (null)",
         [&] { Print_IDREFSAttribute("m", &attr); },
         "m.IDREFS[0] = 'r1'\nm.IDREFS[1] = '(null)'\nm.IDREFS[2] = 'r3'\n"},
    });
}

TEST_F(GenPrint, NamespaceLinesFollowTheContentsOwn) {
    echoShortAttribute_ELEM v{};
    v.shortAttribute.presence.hasText = 1;
    v.shortAttribute.presence.hasShort = 1;
    v.shortAttribute.text = text("abc");
    v.shortAttribute.short_ = -5;
    // A null prefix prints as a bare xmlns label with no colon.
    v.shortAttribute.nsAttrs = namespaces({{nullptr, "urn:inner"}});
    // An empty prefix also gives a bare xmlns, while "ex" gives xmlns:ex; the outer record's lines
    // come after all of the inner record's lines.
    v.nsAttrs = namespaces({{"ex", "urn:outer"}, {"", "urn:default"}});
    EXPECT_EQ("m.shortAttribute.text = 'abc'\n"
              "m.shortAttribute.xmlns = \"urn:inner\"\n"
              "m.shortAttribute.short_ = -5\n"
              "m.xmlns:ex = \"urn:outer\"\n"
              "m.xmlns = \"urn:default\"\n",
              rtxTestCaptureStdout([&] { Print_echoShortAttribute_ELEM("m", &v); }));
}

TEST_F(GenPrint, LongNamesCutTheLabelAt511Characters) {
    // 505 characters plus ".strin" make 511; the namespace label, 505 plus ".xmlns:p", is 513 long
    // and still printed whole, so namespace lines are not cut.
    const std::string name505(505, 'n');
    echoStringElement_ELEM s{};
    s.stringElement = text("abc");
    s.nsAttrs = namespaces({{"p", "urn:p"}});
    // the label keeps ".strin" of ".stringElement"; the namespace line the whole name
    EXPECT_EQ(name505 + ".strin = 'abc'\n" + name505 + ".xmlns:p = \"urn:p\"\n",
              rtxTestCaptureStdout([&] { Print_echoStringElement_ELEM(name505.c_str(), &s); }));

    // With 600 characters the member label keeps only the first 511 name characters, losing
    // ".NMTOKENSElement", and the "[0]" added for the item is cut off again, so the line shows the
    // cut name alone.
    const std::string name600(600, 'x');
    echoNMTOKENSElement_ELEM list{};
    list.NMTOKENSElement = texts({"a"});
    // the item label is cut again after the member label
    EXPECT_EQ(name600.substr(0, 511) + " = 'a'\n", rtxTestCaptureStdout([&] {
                  Print_echoNMTOKENSElement_ELEM(name600.c_str(), &list);
              }));
}

} // namespace
