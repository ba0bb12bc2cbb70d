/* genencShapes_test.cpp - whole response documents of the record shapes:
 * sequence with attributes, all group with its order bytes, choice,
 * sequence with a choice group, bounded array, list, nested list, union,
 * empty and mixed content, extension, simple content, wildcard, the
 * qualified attribute, nested groups, and the fixed and required
 * attributes. */
#include "encSupport.h"

namespace {

// Builds the expected text of one element holding simple content. The value is pasted in exactly
// as given, so a row passes the escaped form it expects from the encoder. For example,
// text("orange", "a&lt;b") stands for the encoding of "a<b" and gives "<orange>a&lt;b</orange>".
std::string text(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

/* An element three levels below the echo element. */
std::string great(const std::string& s) {
    // The newline comes first, so each piece starts its own line when pieces are concatenated. The
    // fifteen spaces are the indentation the expected documents use at that depth.
    return "\n               " + s;
}

} // namespace

// Each row passed to runTable is a description, an ECHO_DOC that fills the record r, and the whole
// response document expected. In the choice rows the tag t selects the alternative: t = 2 writes
// orange with its text escaped, and t = 3 writes banana. In the union rows t = 1 writes the int -5
// and t = 2 writes the text "<" as "&lt;". In both cases the value is the element's own content,
// with no child element.
TEST_F(GenEncTest, SequenceAllGroupAndChoiceShapes) {
    // Sets only the three elements. The id and inStock presence flags stay clear, so the "absent
    // attributes" row expects a bare <complexTypeSequence> start tag.
    auto item = [&](ComplexTypeSequence& s) {
        s.name = str("n");
        s.shade = str("s");
        s.length = 3;
    };
    // Each order byte picks the element written at that position: 0 is name, 1 is shade, 2 is
    // length. Tracing 2, 0, 1 gives length, name, shade. Tracing 0, 0, 0 writes name three times,
    // so the encoder follows the bytes as given and does not require each element to appear once.
    auto allItem = [&](ComplexTypeAll& s, uint8_t a, uint8_t b, uint8_t c) {
        s.name = str("n");
        s.shade = str("s");
        s.length = 3;
        // The bytes are written after the element values, so a row's order depends only on the
        // three arguments.
        s.elemOrder[0] = a;
        s.elemOrder[1] = b;
        s.elemOrder[2] = c;
    };
    // The first row expects "i&" as "i&amp;" inside the attribute. The negative inStock is written
    // as -2. The q declaration from nsAttrs follows both attributes. In the sequence-choice rows
    // the amount text "<x>1</x>&amp;" must come out unchanged, so that element is written raw. An
    // amount left unset gives "<amount/>". The chosen group becomes its own element one level
    // deeper: t = 2 gives interestonly with years and rate, and t = 1 gives repayment with years,
    // months and rate, in that order.
    runTable({
        {"sequence with attributes before the declarations",
         ECHO_DOC(ComplexTypeSequence,
                  {
                      item(r.complexTypeSequence);
                      r.complexTypeSequence.presence.hasId = 1;
                      r.complexTypeSequence.presence.hasInStock = 1;
                      r.complexTypeSequence.id = str("i&");
                      r.complexTypeSequence.inStock = -2;
                      declare(r.complexTypeSequence.nsAttrs, "q", "urn:q");
                  }),
         response("echoComplexTypeSequence",
                  child("<complexTypeSequence id=\"i&amp;\" inStock=\"-2\" xmlns:q=\"urn:q\">") +
                      grand(text("name", "n")) + grand(text("shade", "s")) +
                      grand(text("length", "3")) + child("</complexTypeSequence>"))},
        {"absent attributes", ECHO_DOC(ComplexTypeSequence, item(r.complexTypeSequence)),
         response("echoComplexTypeSequence",
                  child("<complexTypeSequence>") + grand(text("name", "n")) +
                      grand(text("shade", "s")) + grand(text("length", "3")) +
                      child("</complexTypeSequence>"))},
        {"all group in the order of its bytes",
         ECHO_DOC(ComplexTypeAll, allItem(r.complexTypeAll, 2, 0, 1)),
         response("echoComplexTypeAll", child("<complexTypeAll>") + grand(text("length", "3")) +
                                            grand(text("name", "n")) + grand(text("shade", "s")) +
                                            child("</complexTypeAll>"))},
        {"all group bytes repeated", ECHO_DOC(ComplexTypeAll, allItem(r.complexTypeAll, 0, 0, 0)),
         response("echoComplexTypeAll", child("<complexTypeAll>") + grand(text("name", "n")) +
                                            grand(text("name", "n")) + grand(text("name", "n")) +
                                            child("</complexTypeAll>"))},
        {"choice of a text",
         ECHO_DOC(ComplexTypeChoice,
                  {
                      r.fruit.t = 2;
                      r.fruit.u.orange = str("a<b");
                  }),
         response("echoComplexTypeChoice",
                  child("<fruit>") + grand(text("orange", "a&lt;b")) + child("</fruit>"))},
        {"choice of an int",
         ECHO_DOC(ComplexTypeChoice,
                  {
                      r.fruit.t = 3;
                      r.fruit.u.banana = 9;
                  }),
         response("echoComplexTypeChoice",
                  child("<fruit>") + grand(text("banana", "9")) + child("</fruit>"))},
        {"raw amount, then the chosen group's record",
         ECHO_DOC(ComplexTypeSequenceChoice,
                  {
                      r.mortgage.amount = str("<x>1</x>&amp;");
                      r.mortgage._choice2.t = 2;
                      r.mortgage._choice2.u.interestonly.years = 5;
                      r.mortgage._choice2.u.interestonly.rate = str("3.5");
                  }),
         response("echoComplexTypeSequenceChoice",
                  child("<mortgage>") + grand(text("amount", "<x>1</x>&amp;")) +
                      grand("<interestonly>") + great(text("years", "5")) +
                      great(text("rate", "3.5")) + grand("</interestonly>") +
                      child("</mortgage>"))},
        {"empty amount, the other alternative",
         ECHO_DOC(ComplexTypeSequenceChoice,
                  {
                      r.mortgage._choice2.t = 1;
                      r.mortgage._choice2.u.repayment.years = 1;
                      r.mortgage._choice2.u.repayment.months = 2;
                      r.mortgage._choice2.u.repayment.rate = str("r");
                  }),
         response("echoComplexTypeSequenceChoice",
                  child("<mortgage>") + grand("<amount/>") + grand("<repayment>") +
                      great(text("years", "1")) + great(text("months", "2")) +
                      great(text("rate", "r")) + grand("</repayment>") + child("</mortgage>"))},
        {"union of an int",
         ECHO_DOC(UnionMemberTypes,
                  {
                      r.unionMemberTypes.t = 1;
                      r.unionMemberTypes.u.int_ = -5;
                  }),
         response("echoUnionMemberTypes", child(text("unionMemberTypes", "-5")))},
        {"union of a text",
         ECHO_DOC(UnionMemberTypes,
                  {
                      r.unionMemberTypes.t = 2;
                      r.unionMemberTypes.u.string = str("<");
                  }),
         response("echoUnionMemberTypes", child(text("unionMemberTypes", "&lt;")))},
    });
}

// Covers two ways a repeated element can be held. A fixed array holds a count n beside its slots.
// A list is filled through addText or add. Both are written as one element per entry inside a
// wrapper element.
TEST_F(GenEncTest, RepeatedElementShapes) {
    // An empty list, an empty repeated group, and a record whose three lists are all empty are
    // each written as a single empty-element tag. When groups repeat, their members sit directly
    // under articleColors with no element per group. In BareVector, item1's whole list is written
    // before item2's, whatever the order of filling. Adding b1, then a1, then b2 gives a1, b1, b2.
    runTable({
        {"bounded array",
         ECHO_DOC(ElementMinOccurs2MaxOccurs2,
                  {
                      r.itemColors2.n = 2;
                      r.itemColors2._elemArray[0] = str("red");
                      r.itemColors2._elemArray[1] = str("blue");
                  }),
         response("echoElementMinOccurs2MaxOccurs2",
                  child("<itemColors2>") + grand(text("itemColor", "red")) +
                      grand(text("itemColor", "blue")) + child("</itemColors2>"))},
        {"bounded array at its upper bound",
         ECHO_DOC(ElementMaxOccursFinite,
                  {
                      r.summer.n = 4;
                      for (int i = 0; i < 4; i++) {
                          // The loop fills exactly n = 4 slots. The expected document then holds
                          // four mnth elements, one for each counted slot.
                          r.summer._elemArray[i] = str("m");
                      }
                  }),
         response("echoElementMaxOccursFinite",
                  child("<summer>") + grand(text("mnth", "m")) + grand(text("mnth", "m")) +
                      grand(text("mnth", "m")) + grand(text("mnth", "m")) + child("</summer>"))},
        {"list of texts",
         ECHO_DOC(ElementMinOccurs2orMore,
                  {
                      addText(r.itemColors._elemList, "a");
                      addText(r.itemColors._elemList, "b");
                  }),
         response("echoElementMinOccurs2orMore",
                  child("<itemColors>") + grand(text("itemColor", "a")) +
                      grand(text("itemColor", "b")) + child("</itemColors>"))},
        {"empty list", ECHO_DOC(SequenceElementList, {}),
         response("echoSequenceElementList", child("<sequenceElementList/>"))},
        {"nested lists",
         ECHO_DOC(NestedSequenceElementList,
                  {
                      for (const char* t : {"1", "2"}) {
                          // Each item starts zeroed inside the loop and goes through
                          // Init_NestedItem with the test's context. Only then is its own list
                          // filled, and then the item is appended to the outer list. The expected
                          // output keeps both orders: the items appear as "1" then "2", and within
                          // each item the texts appear as the item's text then "x". Every
                          // nestedItem gets its own element with its texts one level deeper.
                          NestedItem n{};
                          Init_NestedItem(pctxt, &n);
                          addText(n._elemList, t);
                          addText(n._elemList, "x");
                          // The item is declared inside the loop body, so the second pass starts
                          // from a fresh zeroed record. Nothing from the first item carries over.
                          add(r.nestedSequenceElementList._elemList, n);
                      }
                  }),
         response("echoNestedSequenceElementList",
                  child("<nestedSequenceElementList>") + grand("<nestedItem>") +
                      great(text("item", "1")) + great(text("item", "x")) + grand("</nestedItem>") +
                      grand("<nestedItem>") + great(text("item", "2")) + great(text("item", "x")) +
                      grand("</nestedItem>") + child("</nestedSequenceElementList>"))},
        {"list of shorts",
         ECHO_DOC(ElementMinOccurs0MaxOccursUnbounded,
                  {
                      add(r.durationList._elemList, int16_t(-5));
                      add(r.durationList._elemList, int16_t(7));
                  }),
         response("echoElementMinOccurs0MaxOccursUnbounded",
                  child("<durationList>") + grand(text("durationValue", "-5")) +
                      grand(text("durationValue", "7")) + child("</durationList>"))},
        {"repeated group: pairs directly inside",
         ECHO_DOC(SequenceMinOccursFinite,
                  {
                      for (const char* c : {"red", "blue"}) {
                          // Built the same way as the nested items: zeroed, initialized, filled,
                          // then appended. The expected lines alternate color and contrast per
                          // group in list order: red with high, then blue with high.
                          ArticleColors_1 g{};
                          Init_ArticleColors_1(pctxt, &g);
                          g.articleColor = str(c);
                          g.articleContrast = str("high");
                          add(r.articleColors._elemList, g);
                      }
                  }),
         response("echoSequenceMinOccursFinite",
                  child("<articleColors>") + grand(text("articleColor", "red")) +
                      grand(text("articleContrast", "high")) + grand(text("articleColor", "blue")) +
                      grand(text("articleContrast", "high")) + child("</articleColors>"))},
        {"empty repeated group", ECHO_DOC(SequenceMinOccurs0MaxOccursUnbounded, {}),
         response("echoSequenceMinOccurs0MaxOccursUnbounded", child("<durationListSequence/>"))},
        {"one-slot array",
         ECHO_DOC(SequenceMinOccurs1,
                  {
                      r.sequenceMinOccurs1.n = 1;
                      r.sequenceMinOccurs1._elemArray[0] = str("only");
                  }),
         response("echoSequenceMinOccurs1", child("<sequenceMinOccurs1>") +
                                                grand(text("sequenceMinOccurs1item", "only")) +
                                                child("</sequenceMinOccurs1>"))},
        {"three lists in order",
         ECHO_DOC(BareVector,
                  {
                      addText(r.bareVector.item2, "b1");
                      addText(r.bareVector.item1, "a1");
                      addText(r.bareVector.item2, "b2");
                  }),
         response("echoBareVector", child("<bareVector>") + grand(text("item1", "a1")) +
                                        grand(text("item2", "b1")) + grand(text("item2", "b2")) +
                                        child("</bareVector>"))},
        {"three empty lists", ECHO_DOC(BareVector, {}),
         response("echoBareVector", child("<bareVector/>"))},
    });
}

// The fixed attribute is written as "GBP" when its presence flag is set, even though the record
// holds "USD". With the flag clear it is left out entirely. The required seasonal attribute has no
// presence flag and is always written: the value 0 gives "false", and it follows the optional id.
// Optional attributes keep their declared order, id then currency, each only when its flag is set.
TEST_F(GenEncTest, AttributeShapes) {
    // With no declaration for EX_NS on the record, the qualified attribute gets the prefix ns1
    // plus a matching xmlns:ns1 declaration. When the record declares EX_NS as "ex", that prefix
    // is reused and no ns1 appears. In the name-clash row, the attribute title holds a flag, where
    // 2 prints "true", and the element of that name is title_1. The 64-bit phone prints in full.
    // The IdExample row escapes both " and & in the attribute and closes with "/>" since no
    // element is present.
    runTable({
        {"fixed attribute: always the fixed text",
         ECHO_DOC(AttributeFixed,
                  {
                      r.survey.presence.hasCurrency = 1;
                      r.survey.currency = str("USD");
                      r.survey.fee = 10;
                  }),
         response("echoAttributeFixed", child("<survey currency=\"GBP\">") +
                                            grand(text("fee", "10")) + child("</survey>"))},
        {"fixed attribute absent", ECHO_DOC(AttributeFixed, r.survey.fee = 10),
         response("echoAttributeFixed",
                  child("<survey>") + grand(text("fee", "10")) + child("</survey>"))},
        {"required attribute, after the optional one",
         ECHO_DOC(AttributeRequired,
                  {
                      r.discount.presence.hasId = 1;
                      r.discount.id = str("d");
                      r.discount.seasonal = 0;
                      r.discount.percentage = 5;
                  }),
         response("echoAttributeRequired", child("<discount id=\"d\" seasonal=\"false\">") +
                                               grand(text("percentage", "5")) +
                                               child("</discount>"))},
        {"optional attributes in order",
         ECHO_DOC(AttributeOptional,
                  {
                      r.premium.presence.hasId = 1;
                      r.premium.presence.hasCurrency = 1;
                      r.premium.id = str("p");
                      r.premium.currency = str("EUR");
                      r.premium.amount = str("1");
                  }),
         response("echoAttributeOptional", child("<premium id=\"p\" currency=\"EUR\">") +
                                               grand(text("amount", "1")) + child("</premium>"))},
        {"qualified attribute with a prefix made up",
         ECHO_DOC(AttributeReference,
                  {
                      r.clientName.presence.hasPhoneNumber = 1;
                      r.clientName.phoneNumber = str("555");
                      r.clientName.firstName = str("f");
                      r.clientName.lastName = str("l");
                  }),
         response("echoAttributeReference",
                  child("<clientName ns1:phoneNumber=\"555\" xmlns:ns1=\"" EX_NS "\">") +
                      grand(text("firstName", "f")) + grand(text("lastName", "l")) +
                      child("</clientName>"))},
        {"qualified attribute under the record's own prefix",
         ECHO_DOC(AttributeReference,
                  {
                      r.clientName.presence.hasPhoneNumber = 1;
                      r.clientName.phoneNumber = str("555");
                      declare(r.clientName.nsAttrs, "ex", EX_NS);
                  }),
         response("echoAttributeReference",
                  child("<clientName ex:phoneNumber=\"555\" xmlns:ex=\"" EX_NS "\">") +
                      grand(text("firstName", "")) + grand(text("lastName", "")) +
                      child("</clientName>"))},
        {"attribute and element of one name",
         ECHO_DOC(AttributeElementNameClash,
                  {
                      r.clientDetails.presence.hasPhone = 1;
                      r.clientDetails.presence.hasTitle = 1;
                      r.clientDetails.phone = -12345678901LL;
                      r.clientDetails.title = 2;
                      r.clientDetails.forename = str("f");
                      r.clientDetails.surname = str("s");
                      r.clientDetails.title_1 = str("Dr");
                  }),
         response("echoAttributeElementNameClash",
                  child("<clientDetails phone=\"-12345678901\" title=\"true\">") +
                      grand(text("forename", "f")) + grand(text("surname", "s")) +
                      grand(text("title", "Dr")) + child("</clientDetails>"))},
        {"optional attribute escaped, optional element absent",
         ECHO_DOC(IdExample,
                  {
                      r.idExample.presence.hasString = 1;
                      r.idExample.string = str("a\"&");
                  }),
         response("echoIdExample", child("<idExample string=\"a&quot;&amp;\"/>"))},
        {"attribute of an attribute group",
         ECHO_DOC(AttributeGroupExample,
                  {
                      r.attributeGroupExample.presence.hasId = 1;
                      r.attributeGroupExample.id = str("g");
                      r.attributeGroupExample.contract = str("c");
                  }),
         response("echoAttributeGroupExample", child("<attributeGroupExample id=\"g\">") +
                                                   grand(text("contract", "c")) +
                                                   child("</attributeGroupExample>"))},
    });
}

// Empty content gives a single empty-element tag. The mixed-content row fills only elements, and
// they are written like a plain sequence. In the extension row, the base part's name comes before
// the added part's description inside one element. The outer record's declarations come before
// those held in _base: xmlns:a, then xmlns:b.
TEST_F(GenEncTest, ContentShapes) {
    // Simple content is written on the same line as its tags: attributes a1 and a2 in order, then
    // "c&" escaped to "c&amp;". Unset simple content still gives a start and an end tag. Wildcard
    // items are pasted unescaped, each on its own line one level below extension, and the empty
    // item adds no line. A presence flag with no items gives "<extension/>". With the flag clear,
    // extension is left out even when its list holds an item. The unset firstName and lastName are
    // written as tag pairs with nothing between them.
    runTable({
        {"empty content", ECHO_DOC(ElementEmptyComplexType, {}),
         response("echoElementEmptyComplexType", child("<elementEmptyComplexType/>"))},
        {"mixed content: elements only",
         ECHO_DOC(MixedContentType,
                  {
                      r.mixedContentType.elem1 = str("1");
                      r.mixedContentType.elem2 = str("2");
                  }),
         response("echoMixedContentType", child("<mixedContentType>") + grand(text("elem1", "1")) +
                                              grand(text("elem2", "2")) +
                                              child("</mixedContentType>"))},
        {"extension: base part, then added part, one element",
         ECHO_DOC(ComplexTypeSequenceExtension,
                  {
                      r.complexTypeSequenceExtension._base.name = str("n");
                      r.complexTypeSequenceExtension._ext.description = str("d");
                      declare(r.complexTypeSequenceExtension.nsAttrs, "a", "urn:a");
                      declare(r.complexTypeSequenceExtension._base.nsAttrs, "b", "urn:b");
                  }),
         response("echoComplexTypeSequenceExtension",
                  child("<complexTypeSequenceExtension xmlns:a=\"urn:a\" xmlns:b=\"urn:b\">") +
                      grand(text("name", "n")) + grand(text("description", "d")) +
                      child("</complexTypeSequenceExtension>"))},
        {"simple content with attributes",
         ECHO_DOC(SimpleTypeAttributes,
                  {
                      r.simpleTypeAttributes.presence.hasA1 = 1;
                      r.simpleTypeAttributes.presence.hasA2 = 1;
                      r.simpleTypeAttributes.a1 = str("1");
                      r.simpleTypeAttributes.a2 = str("2");
                      r.simpleTypeAttributes._content = str("c&");
                  }),
         response("echoSimpleTypeAttributes",
                  child("<simpleTypeAttributes a1=\"1\" a2=\"2\">c&amp;</simpleTypeAttributes>"))},
        {"simple content absent: never an empty-element tag", ECHO_DOC(ExtendedSimpleType, {}),
         response("echoExtendedSimpleType", child("<extendedSimpleType></extendedSimpleType>"))},
        {"wildcard items verbatim, each on its own line",
         ECHO_DOC(ExtendedSequenceLax,
                  {
                      r.extendedSequenceLax.presence.hasExtension = 1;
                      r.extendedSequenceLax.firstName = str("f");
                      r.extendedSequenceLax.lastName = str("l");
                      addText(r.extendedSequenceLax.extension._elemList,
                              "<w xmlns=\"urn:w\">1&lt;</w>");
                      addText(r.extendedSequenceLax.extension._elemList, "");
                      addText(r.extendedSequenceLax.extension._elemList, "<v/>");
                  }),
         response("echoExtendedSequenceLax",
                  child("<extendedSequenceLax>") + grand(text("firstName", "f")) +
                      grand(text("lastName", "l")) + grand("<extension>") +
                      great("<w xmlns=\"urn:w\">1&lt;</w>") + great("<v/>") +
                      grand("</extension>") + child("</extendedSequenceLax>"))},
        {"wildcard of no items",
         ECHO_DOC(ExtendedSequenceSkip, { r.extendedSequenceSkip.presence.hasExtension = 1; }),
         response("echoExtendedSequenceSkip",
                  child("<extendedSequenceSkip>") + grand(text("firstName", "")) +
                      grand(text("lastName", "")) + grand("<extension/>") +
                      child("</extendedSequenceSkip>"))},
        {"extension absent whatever the list holds",
         ECHO_DOC(ExtendedSequenceStrict,
                  { addText(r.extendedSequenceStrict.extension._elemList, "<w/>"); }),
         response("echoExtendedSequenceStrict",
                  child("<extendedSequenceStrict>") + grand(text("firstName", "")) +
                      grand(text("lastName", "")) + child("</extendedSequenceStrict>"))},
    });
}

// A present optional group adds no element of its own: its members sit directly in the parent. A
// nested group's flag lives in its parent's presence, so hasSeq2 on _seq2 matters only when the
// outer hasSeq2 is set. The third row sets only the inner flag, and nothing past firstName is
// written. In ElementMinOccurs0, middleName holds text, but no presence flag is set, and it is
// left out.
TEST_F(GenEncTest, NestedGroupAndTypeShapes) {
    // A field of a named or local complex type gets its own element, with its members one level
    // deeper: text wrapping referenced, and name wrapping firstName and lastName. The last row's
    // short -3 is written signed inside myAgeDetails.
    runTable({
        {"optional group absent", ECHO_DOC(SequenceMinOccurs0, {}),
         response("echoSequenceMinOccurs0", child("<sequenceMinOccurs0/>"))},
        {"optional group present: no element of its own",
         ECHO_DOC(SequenceMinOccurs0,
                  {
                      r.sequenceMinOccurs0.presence.hasSequenceMinOccurs0_1 = 1;
                      r.sequenceMinOccurs0.sequenceMinOccurs0_1.firstName = str("a");
                      r.sequenceMinOccurs0.sequenceMinOccurs0_1.middleName = str("b");
                      r.sequenceMinOccurs0.sequenceMinOccurs0_1.lastName = str("c");
                  }),
         response("echoSequenceMinOccurs0",
                  child("<sequenceMinOccurs0>") + grand(text("firstName", "a")) +
                      grand(text("middleName", "b")) + grand(text("lastName", "c")) +
                      child("</sequenceMinOccurs0>"))},
        {"inner flag not read when the outer is clear",
         ECHO_DOC(SequenceSequenceElement,
                  {
                      r.sequenceSequenceElement.firstName = str("a");
                      r.sequenceSequenceElement._seq2.presence.hasSeq2 = 1;
                  }),
         response("echoSequenceSequenceElement", child("<sequenceSequenceElement>") +
                                                     grand(text("firstName", "a")) +
                                                     child("</sequenceSequenceElement>"))},
        {"nested groups all present",
         ECHO_DOC(SequenceSequenceElement,
                  {
                      r.sequenceSequenceElement.firstName = str("a");
                      r.sequenceSequenceElement.presence.hasSeq2 = 1;
                      r.sequenceSequenceElement._seq2.middleName = str("b");
                      r.sequenceSequenceElement._seq2.presence.hasSeq2 = 1;
                      r.sequenceSequenceElement._seq2._seq2.lastName = str("c");
                  }),
         response("echoSequenceSequenceElement",
                  child("<sequenceSequenceElement>") + grand(text("firstName", "a")) +
                      grand(text("middleName", "b")) + grand(text("lastName", "c")) +
                      child("</sequenceSequenceElement>"))},
        {"optional element",
         ECHO_DOC(ElementMinOccurs0,
                  {
                      r.elementMinOccurs0.firstName = str("a");
                      r.elementMinOccurs0.middleName = str("skipped");
                      r.elementMinOccurs0.lastName = str("c");
                  }),
         response("echoElementMinOccurs0",
                  child("<elementMinOccurs0>") + grand(text("firstName", "a")) +
                      grand(text("lastName", "c")) + child("</elementMinOccurs0>"))},
        {"element of a named type",
         ECHO_DOC(ElementTypeReference, { r.elementTypeReference.text.referenced = str("r"); }),
         response("echoElementTypeReference", child("<elementTypeReference>") + grand("<text>") +
                                                  great(text("referenced", "r")) +
                                                  grand("</text>") +
                                                  child("</elementTypeReference>"))},
        {"element of a local type",
         ECHO_DOC(LocalElementComplexType,
                  {
                      r.localElementComplexType.name.firstName = str("a");
                      r.localElementComplexType.name.lastName = str("b");
                  }),
         response("echoLocalElementComplexType",
                  child("<localElementComplexType>") + grand("<name>") +
                      great(text("firstName", "a")) + great(text("lastName", "b")) +
                      grand("</name>") + child("</localElementComplexType>"))},
        {"sequence of one short", ECHO_DOC(SequenceMaxOccurs1, r.myAgeDetails.myAge = -3),
         response("echoSequenceMaxOccurs1",
                  child("<myAgeDetails>") + grand(text("myAge", "-3")) + child("</myAgeDetails>"))},
    });
}
