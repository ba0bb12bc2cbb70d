/* genencForms_test.cpp - whole response documents of the echo element
 * wrappers, one table per wrapper form: value child, guarded value child,
 * token list, empty child, plain element, guarded type child, and type
 * children of the simple types (attribute tests, enumerations, facets and
 * number formats). Record shapes have their own table
 * (genencShapes_test.cpp). */
#include "encSupport.h"

#include <cstdint>

namespace {

// Three bytes shared by the binary rows; the element and attribute rows expect them as lowercase
// hex "dead01" and as base64 "3q0B".
const uint8_t kBytes[] = {0xDE, 0xAD, 0x01};

} // namespace

// Five characters are escaped in text, but a string flagged for CDATA is written raw inside a
// CDATA section, and anyType is copied unescaped. A null string writes a start and an end tag,
// while an empty string, zero bytes or a null integer give a self-closing element. A boolean of 7
// prints true, a double uses exponent form (-0.125 as -1.25E-1) while a float stays plain, and the
// integer text loses its leading zeros but keeps its sign. The minimum and maximum of each fixed
// width are printed in full.
TEST_F(GenEncTest, ValueChildWrappers) {
    // Each row is a name, an ECHO_DOC setup of the record, and the whole expected response
    // document built by response and child.
    runTable({
        {"string escaped", ECHO_DOC(StringElement, r.stringElement = str("a&b<c>\"'")),
         response("echoStringElement",
                  child("<stringElement>a&amp;b&lt;c&gt;&quot;&apos;</stringElement>"))},
        {"string as CDATA", ECHO_DOC(StringElement, r.stringElement = str("x<y", true)),
         response("echoStringElement", child("<stringElement><![CDATA[x<y]]></stringElement>"))},
        {"string absent: start and end tag", ECHO_DOC(DateElement, r.dateElement = str(nullptr)),
         response("echoDateElement", child("<dateElement></dateElement>"))},
        {"name that is no identifier",
         ECHO_DOC(NonIdentifierName, r.non_Identifier_Name = str("n")),
         response("echoNonIdentifierName", child("<non-Identifier-Name>n</non-Identifier-Name>"))},
        {"anyType copied unescaped",
         ECHO_DOC(AnyTypeElement, r.anyTypeElement = str("<a>1</a>&amp;")),
         response("echoAnyTypeElement", child("<anyTypeElement><a>1</a>&amp;</anyTypeElement>"))},
        {"anySimpleType empty", ECHO_DOC(AnySimpleTypeElement, r.anySimpleTypeElement = str("")),
         response("echoAnySimpleTypeElement", child("<anySimpleTypeElement/>"))},
        {"boolean", ECHO_DOC(BooleanElement, r.booleanElement = 7),
         response("echoBooleanElement", child("<booleanElement>true</booleanElement>"))},
        {"decimal", ECHO_DOC(DecimalElement, r.decimalElement = -1234.5),
         response("echoDecimalElement", child("<decimalElement>-1234.5</decimalElement>"))},
        {"float", ECHO_DOC(FloatElement, r.floatElement = 2.5),
         response("echoFloatElement", child("<floatElement>2.5</floatElement>"))},
        {"double", ECHO_DOC(DoubleElement, r.doubleElement = -0.125),
         response("echoDoubleElement", child("<doubleElement>-1.25E-1</doubleElement>"))},
        {"hexBinary", ECHO_DOC(HexBinaryElement, r.hexBinaryElement = octets(kBytes, 3)),
         response("echoHexBinaryElement", child("<hexBinaryElement>dead01</hexBinaryElement>"))},
        {"hexBinary of no bytes",
         ECHO_DOC(HexBinaryElement, r.hexBinaryElement = octets(kBytes, 0)),
         response("echoHexBinaryElement", child("<hexBinaryElement/>"))},
        {"base64Binary", ECHO_DOC(Base64BinaryElement, r.base64BinaryElement = octets(kBytes, 3)),
         response("echoBase64BinaryElement",
                  child("<base64BinaryElement>3q0B</base64BinaryElement>"))},
        {"integer of any size",
         ECHO_DOC(IntegerElement, r.integerElement = "-000123456789012345678901234567890"),
         response("echoIntegerElement",
                  child("<integerElement>-123456789012345678901234567890</integerElement>"))},
        {"integer absent", ECHO_DOC(IntegerElement, r.integerElement = nullptr),
         response("echoIntegerElement", child("<integerElement/>"))},
        {"long", ECHO_DOC(LongElement, r.longElement = INT64_MIN),
         response("echoLongElement", child("<longElement>-9223372036854775808</longElement>"))},
        {"int", ECHO_DOC(IntElement, r.intElement = INT32_MIN),
         response("echoIntElement", child("<intElement>-2147483648</intElement>"))},
        {"short widened with its sign", ECHO_DOC(ShortElement, r.shortElement = -5),
         response("echoShortElement", child("<shortElement>-5</shortElement>"))},
        {"byte", ECHO_DOC(ByteElement, r.byteElement = -128),
         response("echoByteElement", child("<byteElement>-128</byteElement>"))},
        {"nonNegativeInteger, every value",
         ECHO_DOC(NonNegativeIntegerElement, r.nonNegativeIntegerElement = UINT32_MAX),
         response("echoNonNegativeIntegerElement",
                  child("<nonNegativeIntegerElement>4294967295</nonNegativeIntegerElement>"))},
        {"unsignedLong", ECHO_DOC(UnsignedLongElement, r.unsignedLongElement = UINT64_MAX),
         response("echoUnsignedLongElement",
                  child("<unsignedLongElement>18446744073709551615</unsignedLongElement>"))},
        {"unsignedShort widened with zeros",
         ECHO_DOC(UnsignedShortElement, r.unsignedShortElement = 65535),
         response("echoUnsignedShortElement",
                  child("<unsignedShortElement>65535</unsignedShortElement>"))},
        {"unsignedByte", ECHO_DOC(UnsignedByteElement, r.unsignedByteElement = 255),
         response("echoUnsignedByteElement",
                  child("<unsignedByteElement>255</unsignedByteElement>"))},
    });
}

// Each value sits exactly on its type's bound and must encode; one step past it, for example 1 for
// nonPositiveInteger or 0 for positiveInteger, fails with -16 and no closed document.
TEST_F(GenEncTest, GuardedValueChildWrappersAtTheirBounds) {
    runTable({
        {"nonPositiveInteger 0",
         ECHO_DOC(NonPositiveIntegerElement, r.nonPositiveIntegerElement = 0),
         response("echoNonPositiveIntegerElement",
                  child("<nonPositiveIntegerElement>0</nonPositiveIntegerElement>"))},
        {"negativeInteger -1", ECHO_DOC(NegativeIntegerElement, r.negativeIntegerElement = -1),
         response("echoNegativeIntegerElement",
                  child("<negativeIntegerElement>-1</negativeIntegerElement>"))},
        {"positiveInteger 1", ECHO_DOC(PositiveIntegerElement, r.positiveIntegerElement = 1),
         response("echoPositiveIntegerElement",
                  child("<positiveIntegerElement>1</positiveIntegerElement>"))},
    });
}

// List items are joined by one blank each, with no blank before the first or after the last item,
// and each item is escaped on its own ("b&" becomes "b&amp;"). The empty enumeration child ignores
// its value, 99 here, and is always self-closing, as are plain elements of empty types. Children
// of a plain element are nested one level deeper, hence grand for foo and bar.
TEST_F(GenEncTest, TokenListEmptyChildAndPlainWrappers) {
    runTable({
        {"three tokens, two blanks",
         ECHO_DOC(NMTOKENSElement,
                  {
                      addText(r.NMTOKENSElement, "a");
                      addText(r.NMTOKENSElement, "b&");
                      addText(r.NMTOKENSElement, "c");
                  }),
         response("echoNMTOKENSElement", child("<NMTOKENSElement>a b&amp; c</NMTOKENSElement>"))},
        {"one token, no blank", ECHO_DOC(IDREFSElement, addText(r.IDREFSElement, "id1")),
         response("echoIDREFSElement", child("<IDREFSElement>id1</IDREFSElement>"))},
        {"empty child", ECHO_DOC(NullEnumerationType, r.nullEnumerationType = 99),
         response("echoNullEnumerationType", child("<nullEnumerationType/>"))},
        {"plain element, empty complex type", ECHO_DOC(ElementEmptyComplexType, {}),
         response("echoElementEmptyComplexType", child("<elementEmptyComplexType/>"))},
        {"plain element, empty sequence", ECHO_DOC(ElementEmptySequence, {}),
         response("echoElementEmptySequence", child("<elementEmptySequence/>"))},
        {"plain element with two children",
         ECHO_DOC(GlobalElementSequence,
                  {
                      r.globalElementSequence.foo = str("1");
                      r.globalElementSequence.bar = str("2");
                  }),
         response("echoGlobalElementSequence", child("<globalElementSequence>") +
                                                   grand("<foo>1</foo>") + grand("<bar>2</bar>") +
                                                   child("</globalElementSequence>"))},
    });
}

// The values sit inside each facet: 2 passes minExclusive 1 and -5 passes maxExclusive 3. The date
// pattern accepts letters as long as the '-' characters are placed right, and an int pattern is
// not checked at all, so 7 is written. Passing values are echoed unchanged.
TEST_F(GenEncTest, GuardedTypeChildWrappersAndFacetTypes) {
    // Twelve characters is within the max length, while the failure table's thirteen-character
    // value breaks it, so the count must be of characters and not of bytes.
    RtXmlString twelve = str("\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xE2\x82\xAC\xE2\x82\xAC"
                             "abcdef"); /* 12 characters, 20 bytes */
    // The expected text reuses twelve.value, so the multi-byte characters must come out byte for
    // byte with no escaping or re-encoding.
    runTable({
        {"pattern \\d{3}",
         ECHO_DOC(StringSimpleTypePattern, r.stringSimpleTypePattern = str("123")),
         response("echoStringSimpleTypePattern",
                  child("<stringSimpleTypePattern>123</stringSimpleTypePattern>"))},
        {"date pattern counts characters other than '-'",
         ECHO_DOC(DateSimpleTypePattern, r.dateSimpleTypePattern = str("abcd-ef-gh")),
         response("echoDateSimpleTypePattern",
                  child("<dateSimpleTypePattern>abcd-ef-gh</dateSimpleTypePattern>"))},
        {"positiveInteger restriction at its bound",
         ECHO_DOC(PositiveIntegerSimpleTypePattern, r.positiveIntegerSimpleTypePattern = 1),
         response("echoPositiveIntegerSimpleTypePattern",
                  child("<positiveIntegerSimpleTypePattern>1</positiveIntegerSimpleTypePattern>"))},
        {"minInclusive 1", ECHO_DOC(RestrictedMinInclusive, r.restrictedMinInclusive = 1),
         response("echoRestrictedMinInclusive",
                  child("<restrictedMinInclusive>1</restrictedMinInclusive>"))},
        {"maxInclusive 3", ECHO_DOC(RestrictedMaxInclusive, r.restrictedMaxInclusive = 3),
         response("echoRestrictedMaxInclusive",
                  child("<restrictedMaxInclusive>3</restrictedMaxInclusive>"))},
        {"minExclusive 1", ECHO_DOC(RestrictedMinExclusive, r.restrictedMinExclusive = 2),
         response("echoRestrictedMinExclusive",
                  child("<restrictedMinExclusive>2</restrictedMinExclusive>"))},
        {"maxExclusive 3", ECHO_DOC(RestrictedMaxExclusive, r.restrictedMaxExclusive = -5),
         response("echoRestrictedMaxExclusive",
                  child("<restrictedMaxExclusive>-5</restrictedMaxExclusive>"))},
        {"maxLength counts characters, not bytes",
         ECHO_DOC(RestrictedMaxLength, r.restrictedMaxLength = twelve),
         response("echoRestrictedMaxLength",
                  child("<restrictedMaxLength>" + std::string(twelve.value) +
                        "</restrictedMaxLength>"))},
        {"length 2", ECHO_DOC(RestrictedLength, r.restrictedLength = str("ab")),
         response("echoRestrictedLength", child("<restrictedLength>ab</restrictedLength>"))},
        {"an int's pattern is not tested",
         ECHO_DOC(IntSimpleTypePattern, r.intSimpleTypePattern = 7),
         response("echoIntSimpleTypePattern",
                  child("<intSimpleTypePattern>7</intSimpleTypePattern>"))},
        {"short", ECHO_DOC(ShortSimpleTypePattern, r.shortSimpleTypePattern = -5),
         response("echoShortSimpleTypePattern",
                  child("<shortSimpleTypePattern>-5</shortSimpleTypePattern>"))},
        {"unsignedShort",
         ECHO_DOC(UnsignedShortSimpleTypePattern, r.unsignedShortSimpleTypePattern = 65535),
         response("echoUnsignedShortSimpleTypePattern",
                  child("<unsignedShortSimpleTypePattern>65535</unsignedShortSimpleTypePattern>"))},
    });
}

/* The number formats of the pattern types: four integer digits and two
 * fraction digits for the decimal, three digits before the point and an
 * exponent making up the rest for float and double. */
TEST_F(GenEncTest, NumberFormatsAndFractionDigits) {
    // 12.5 is padded to 0012.50, while 1234.56 already fits. For float, 123 keeps its three digits
    // but 50 becomes 500E-1, and for double 0.5 becomes 500E-3, so three leading digits are kept
    // and the exponent makes up the rest. Two fraction digits round 12345.678 to 12345.68, and 2.0
    // loses both the zeros and the point. The last row checks that the limit doesn't carry over to
    // a later plain decimal.
    runTable({
        {"numFmt0 pads", ECHO_DOC(DecimalSimpleTypePattern, r.decimalSimpleTypePattern = 12.5),
         response("echoDecimalSimpleTypePattern",
                  child("<decimalSimpleTypePattern>0012.50</decimalSimpleTypePattern>"))},
        {"numFmt0 as is", ECHO_DOC(DecimalSimpleTypePattern, r.decimalSimpleTypePattern = 1234.56),
         response("echoDecimalSimpleTypePattern",
                  child("<decimalSimpleTypePattern>1234.56</decimalSimpleTypePattern>"))},
        {"numFmt1 three digits", ECHO_DOC(FloatSimpleTypePattern, r.floatSimpleTypePattern = 123),
         response("echoFloatSimpleTypePattern",
                  child("<floatSimpleTypePattern>123</floatSimpleTypePattern>"))},
        {"numFmt1 exponent", ECHO_DOC(FloatSimpleTypePattern, r.floatSimpleTypePattern = 50),
         response("echoFloatSimpleTypePattern",
                  child("<floatSimpleTypePattern>500E-1</floatSimpleTypePattern>"))},
        {"numFmt2", ECHO_DOC(DoubleSimpleTypePattern, r.doubleSimpleTypePattern = 0.5),
         response("echoDoubleSimpleTypePattern",
                  child("<doubleSimpleTypePattern>500E-3</doubleSimpleTypePattern>"))},
        {"fraction digits round",
         ECHO_DOC(DecimalSimpleTypeFractionDigits, r.decimalSimpleTypeFractionDigits = 12345.678),
         response("echoDecimalSimpleTypeFractionDigits",
                  child("<decimalSimpleTypeFractionDigits>12345.68</"
                        "decimalSimpleTypeFractionDigits>"))},
        {"fraction digits drop zeros and the point",
         ECHO_DOC(DecimalSimpleTypeFractionDigits, r.decimalSimpleTypeFractionDigits = 2.0),
         response("echoDecimalSimpleTypeFractionDigits",
                  child("<decimalSimpleTypeFractionDigits>2</decimalSimpleTypeFractionDigits>"))},
        /* the facet holds for one value: a later decimal has all its digits */
        {"digits of the next decimal", ECHO_DOC(DecimalElement, r.decimalElement = 3.14159),
         response("echoDecimalElement", child("<decimalElement>3.14159</decimalElement>"))},
    });
}

// Text enumerations write the table's text for the code; code 6, and code 1 in a one-value table,
// fall outside the table and write _UNKNOWN_. Decimal and float texts keep the schema's spelling,
// plus sign and exponent included. Numeric enumerations write the number itself: 3 passes where 4
// fails with -4, and 3333333333 prints unsigned although it exceeds INT32_MAX. The token
// enumeration also writes its code, 3.
TEST_F(GenEncTest, EnumerationTypeChildren) {
    runTable({
        {"text enumeration", ECHO_DOC(StringEnumerationType, r.beatle = 0),
         response("echoStringEnumerationType", child("<beatle>John</beatle>"))},
        {"code outside the table", ECHO_DOC(StringEnumerationType, r.beatle = 6),
         response("echoStringEnumerationType", child("<beatle>_UNKNOWN_</beatle>"))},
        {"one-value table", ECHO_DOC(GlobalSimpleType, r.globalSimpleType = 1),
         response("echoGlobalSimpleType", child("<globalSimpleType>_UNKNOWN_</globalSimpleType>"))},
        {"decimal text kept with its sign",
         ECHO_DOC(DecimalEnumerationType, r.decimalEnumerationType = 0),
         response("echoDecimalEnumerationType",
                  child("<decimalEnumerationType>+1000.0001</decimalEnumerationType>"))},
        {"float text as the schema spells it",
         ECHO_DOC(FloatEnumerationType, r.floatEnumerationType = 1),
         response("echoFloatEnumerationType",
                  child("<floatEnumerationType>7234.34541E12</floatEnumerationType>"))},
        {"int", ECHO_DOC(IntEnumerationType, r.intEnumerationType = 3),
         response("echoIntEnumerationType", child("<intEnumerationType>3</intEnumerationType>"))},
        {"unsignedInt never negative",
         ECHO_DOC(UnsignedIntEnumerationType, r.unsignedIntEnumerationType = 3333333333u),
         response("echoUnsignedIntEnumerationType",
                  child("<unsignedIntEnumerationType>3333333333</unsignedIntEnumerationType>"))},
        {"unsignedLong",
         ECHO_DOC(UnsignedLongEnumerationType, r.unsignedLongEnumerationType = 33333333333333u),
         response("echoUnsignedLongEnumerationType",
                  child("<unsignedLongEnumerationType>33333333333333</"
                        "unsignedLongEnumerationType>"))},
        {"token held as a number", ECHO_DOC(TokenEnumerationType, r.tokenEnumerationType = 3),
         response("echoTokenEnumerationType",
                  child("<tokenEnumerationType>3</tokenEnumerationType>"))},
    });
}

/* The attribute tests: attribute first, then declarations, then the
 * optional element "text". */
TEST_F(GenEncTest, AttributeTestTypeChildren) {
    // With neither part present the child self-closes. Attribute values escape & and ", and the
    // CDATA flag is ignored inside a value. When both parts are present, the attribute comes
    // first, then the namespace declaration, and then the text child. A token list attribute with
    // no items writes an empty value, while the element form fails with -16 on an empty list. An
    // attribute whose presence flag is unset is neither written nor range-checked, so 0 passes for
    // positiveInteger.
    runTable({
        {"neither part", ECHO_DOC(StringAttribute, {}),
         response("echoStringAttribute", child("<stringAttribute/>"))},
        {"attribute only, escaped",
         ECHO_DOC(StringAttribute,
                  {
                      r.stringAttribute.presence.hasString = 1;
                      r.stringAttribute.string = str("a&b\"");
                  }),
         response("echoStringAttribute", child("<stringAttribute string=\"a&amp;b&quot;\"/>"))},
        {"both parts",
         ECHO_DOC(StringAttribute,
                  {
                      r.stringAttribute.presence.hasString = 1;
                      r.stringAttribute.presence.hasText = 1;
                      r.stringAttribute.string = str("s");
                      r.stringAttribute.text = str("t");
                      declare(r.stringAttribute.nsAttrs, "p", "urn:p");
                  }),
         response("echoStringAttribute", child("<stringAttribute string=\"s\" xmlns:p=\"urn:p\">") +
                                             grand("<text>t</text>") +
                                             child("</stringAttribute>"))},
        {"token list attribute",
         ECHO_DOC(NMTOKENSAttribute,
                  {
                      r.NMTOKENSAttribute.presence.hasNMTOKENS = 1;
                      addText(r.NMTOKENSAttribute.NMTOKENS, "a");
                      addText(r.NMTOKENSAttribute.NMTOKENS, "b<",
                              true); /* never CDATA in a value */
                  }),
         response("echoNMTOKENSAttribute", child("<NMTOKENSAttribute NMTOKENS=\"a b&lt;\"/>"))},
        {"token list attribute of one item",
         ECHO_DOC(ENTITIESAttribute,
                  {
                      r.ENTITIESAttribute.presence.hasENTITIES = 1;
                      addText(r.ENTITIESAttribute.ENTITIES, "e");
                  }),
         response("echoENTITIESAttribute", child("<ENTITIESAttribute ENTITIES=\"e\"/>"))},
        {"token list attribute of no items",
         ECHO_DOC(IDREFSAttribute, { r.IDREFSAttribute.presence.hasIDREFS = 1; }),
         response("echoIDREFSAttribute", child("<IDREFSAttribute IDREFS=\"\"/>"))},
        {"boolean",
         ECHO_DOC(BooleanAttribute,
                  {
                      r.booleanAttribute.presence.hasBoolean = 1;
                      r.booleanAttribute.boolean_ = 0;
                  }),
         response("echoBooleanAttribute", child("<booleanAttribute boolean=\"false\"/>"))},
        {"decimal",
         ECHO_DOC(DecimalAttribute,
                  {
                      r.decimalAttribute.presence.hasDecimal = 1;
                      r.decimalAttribute.decimal = 0.25;
                  }),
         response("echoDecimalAttribute", child("<decimalAttribute decimal=\"0.25\"/>"))},
        {"hexBinary",
         ECHO_DOC(HexBinaryAttribute,
                  {
                      r.hexBinaryAttribute.presence.hasHexBinary = 1;
                      r.hexBinaryAttribute.hexBinary = octets(kBytes, 3);
                  }),
         response("echoHexBinaryAttribute", child("<hexBinaryAttribute hexBinary=\"dead01\"/>"))},
        {"short",
         ECHO_DOC(ShortAttribute,
                  {
                      r.shortAttribute.presence.hasShort = 1;
                      r.shortAttribute.short_ = -5;
                  }),
         response("echoShortAttribute", child("<shortAttribute short=\"-5\"/>"))},
        {"long",
         ECHO_DOC(LongAttribute,
                  {
                      r.longAttribute.presence.hasLong = 1;
                      r.longAttribute.long_ = -7;
                  }),
         response("echoLongAttribute", child("<longAttribute long=\"-7\"/>"))},
        {"nonNegativeInteger, every value",
         ECHO_DOC(NonNegativeIntegerAttribute,
                  {
                      r.nonNegativeIntegerAttribute.presence.hasNonNegativeInteger = 1;
                      r.nonNegativeIntegerAttribute.nonNegativeInteger = UINT32_MAX;
                  }),
         response("echoNonNegativeIntegerAttribute",
                  child("<nonNegativeIntegerAttribute nonNegativeInteger=\"4294967295\"/>"))},
        {"nonPositiveInteger at its bound",
         ECHO_DOC(NonPositiveIntegerAttribute,
                  {
                      r.nonPositiveIntegerAttribute.presence.hasNonPositiveInteger = 1;
                      r.nonPositiveIntegerAttribute.nonPositiveInteger = 0;
                  }),
         response("echoNonPositiveIntegerAttribute",
                  child("<nonPositiveIntegerAttribute nonPositiveInteger=\"0\"/>"))},
        {"absent attribute is not tested",
         ECHO_DOC(PositiveIntegerAttribute, { r.positiveIntegerAttribute.positiveInteger = 0; }),
         response("echoPositiveIntegerAttribute", child("<positiveIntegerAttribute/>"))},
    });
}
