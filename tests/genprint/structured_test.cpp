// Printers of structured content: nested and optional records, the base
// part of an extension, choices and the union, lists of texts, numbers and
// records, bounded arrays, the all group, wildcard content, simple content,
// empty content and the member names that differ from the schema's.
#include "genPrintFixture.h"

namespace {

// Checks the generated printers of structured content by printing filled records under the name E
// and comparing standard output with exact text. Nested members extend the label with a dot and
// the member name, and list items and array slots add an index. A record's namespace lines come
// after its elements and before its attributes, so inner namespace lines precede outer ones.
// Presence bits gate optional groups, attributes and wildcard extensions, a choice or union prints
// its selector t and then only the alternative it selects, and several records are struct copies
// taken before or after one bit is set.
TEST_F(GenPrint, NestedRecordsPrintUnderDottedPaths) {
    Mortgage mortgage{};
    mortgage.amount = text("100");
    // t = 1 selects repayment; its fields live in the union u and print under
    // E._choice2.u.repayment.
    mortgage._choice2.t = 1;
    mortgage._choice2.u.repayment.years = 25;
    mortgage._choice2.u.repayment.months = 3;
    mortgage._choice2.u.repayment.rate = text("4.5");
    // Three levels of namespace lines: the innermost (r) prints first, right after repayment's
    // members, and the outermost (m) last.
    mortgage._choice2.u.repayment.nsAttrs = namespaces({{"r", "urn:r"}});
    mortgage._choice2.nsAttrs = namespaces({{"g", "urn:g"}});
    mortgage.nsAttrs = namespaces({{"m", "urn:m"}});

    // outerOnly sets the outer group's bit but not the inner group's, so the inner lastName,
    // though filled, never prints.
    SequenceSequenceElement outerOnly{};
    outerOnly.firstName = text("Ann");
    outerOnly.presence.hasSeq2 = 1;
    outerOnly._seq2.middleName = text("Beth");
    outerOnly._seq2._seq2.lastName = text("never read");
    outerOnly._seq2.nsAttrs = namespaces({{"i", "urn:i"}});
    // none and both are copies of outerOnly with one bit changed each, so all three share the same
    // texts and namespace list.
    SequenceSequenceElement none = outerOnly;
    none.presence.hasSeq2 = 0;
    SequenceSequenceElement both = outerOnly;
    both._seq2.presence.hasSeq2 = 1;

    ComplexTypeSequenceExtension ext{};
    // The base part prints under E itself, with no _base step in the label, its namespace line
    // included; the added part keeps its _ext step.
    ext._base.name = text("n");
    ext._base.nsAttrs = namespaces({{"b", "urn:b"}});
    ext._ext.description = text("d");
    ext._ext.nsAttrs = namespaces({{"e", "urn:e"}});
    ext.nsAttrs = namespaces({{"o", "urn:o"}});

    ElementTypeReference ref{};
    // text is a member whose type is a named record, so its member referenced prints one level
    // deeper.
    ref.text.referenced = text("r");

    expectCases({
        {"a record alternative inside a nested choice", [&] { Print_Mortgage("E", &mortgage); },
         "E.amount = '100'\n"
         "E._choice2.t = 1\n"
         "E._choice2.u.repayment.years = 25\n"
         "E._choice2.u.repayment.months = 3\n"
         "E._choice2.u.repayment.rate = '4.5'\n"
         "E._choice2.u.repayment.xmlns:r = \"urn:r\"\n"
         "E._choice2.xmlns:g = \"urn:g\"\n"
         "E.xmlns:m = \"urn:m\"\n"},
        {"optional group present, its inner one absent",
         [&] { Print_SequenceSequenceElement("E", &outerOnly); },
         "E.firstName = 'Ann'\nE._seq2.middleName = 'Beth'\nE._seq2.xmlns:i = \"urn:i\"\n"},
        {"both groups present", [&] { Print_SequenceSequenceElement("E", &both); },
         "E.firstName = 'Ann'\nE._seq2.middleName = 'Beth'\n"
         "E._seq2._seq2.lastName = 'never read'\nE._seq2.xmlns:i = \"urn:i\"\n"},
        {"optional group absent: nothing of it", [&] { Print_SequenceSequenceElement("E", &none); },
         "E.firstName = 'Ann'\n"},
        {"base part under the name itself, then the added part, then its own",
         [&] { Print_ComplexTypeSequenceExtension("E", &ext); },
         "E.name = 'n'\nE.xmlns:b = \"urn:b\"\nE._ext.description = 'd'\n"
         "E._ext.xmlns:e = \"urn:e\"\nE.xmlns:o = \"urn:o\"\n"},
        {"a member of a named type", [&] { Print_ElementTypeReference("E", &ref); },
         "E.text.referenced = 'r'\n"},
    });
}

TEST_F(GenPrint, ChoicesPrintTheSelectorAndOnlyTheChosenAlternative) {
    Fruit fruit{};
    fruit.nsAttrs = namespaces({{"f", "urn:f"}});
    UnionMemberTypes u{};
    Mortgage_2 m2{};
    // t = 2 selects interestonly; years and rate are its only expected lines.
    m2.t = 2;
    m2.u.interestonly.years = 10;
    m2.u.interestonly.rate = text("3");
    // Each returned lambda captures fruit by reference, so all cases share one record: t == 2
    // writes orange, any other t writes apple, and the record is printed after the write.
    auto fruitWith = [&](uint16_t t) {
        return [&fruit, t] {
            fruit.t = t;
            if (t == 2) {
                fruit.u.orange = text("navel");
            } else {
                // With t = 3 the expected line is E.u.banana = 7: banana is read from the union
                // storage that apple was written to.
                fruit.u.apple = 7;
            }
            Print_Fruit("E", &fruit);
        };
    };
    // The union works like Fruit's choice but prints no namespace lines, and t = 3 selects
    // nothing.
    auto unionWith = [&](uint16_t t) {
        return [&u, t] {
            u.t = t;
            if (t == 2) {
                u.u.string = text("s");
            } else {
                u.u.int_ = -3;
            }
            Print_UnionMemberTypes("E", &u);
        };
    };
    // Selectors 0, 4 and 65535 select no alternative, so only the t line and the namespace line
    // print.
    expectCases({
        {"Fruit t=1", fruitWith(1), "E.t = 1\nE.u.apple = 7\nE.xmlns:f = \"urn:f\"\n"},
        {"Fruit t=2", fruitWith(2), "E.t = 2\nE.u.orange = 'navel'\nE.xmlns:f = \"urn:f\"\n"},
        {"Fruit t=3", fruitWith(3), "E.t = 3\nE.u.banana = 7\nE.xmlns:f = \"urn:f\"\n"},
        {"Fruit t=0", fruitWith(0), "E.t = 0\nE.xmlns:f = \"urn:f\"\n"},
        {"Fruit t=4", fruitWith(4), "E.t = 4\nE.xmlns:f = \"urn:f\"\n"},
        {"Fruit t=65535", fruitWith(65535), "E.t = 65535\nE.xmlns:f = \"urn:f\"\n"},
        {"record alternative 2", [&] { Print_Mortgage_2("E", &m2); },
         "E.t = 2\nE.u.interestonly.years = 10\nE.u.interestonly.rate = '3'\n"},
        {"union t=1: no namespace lines", unionWith(1), "E.t = 1\nE.u.int_ = -3\n"},
        {"union t=2", unionWith(2), "E.t = 2\nE.u.string = 's'\n"},
        {"union t=3", unionWith(3), "E.t = 3\n"},
    });
}

TEST_F(GenPrint, ListsPrintEveryNodeFromTheHead) {
    ItemColors colors{};
    colors.nsAttrs = namespaces({{"c", "urn:c"}});
    // emptyColors is copied before the list is filled, so it keeps the namespace list with no
    // items and prints only the namespace line.
    ItemColors emptyColors = colors;
    // A count of 1 is given with three items; all three print, since the walk follows the nodes.
    colors._elemList = texts({"red", "green", "blue"}, 1);

    // The list nodes point at these int16_t values; -7 and 32767 check the sign and the top of the
    // width.
    int16_t ages[2] = {-7, 32767};
    AgeList ageList{};
    ageList._elemList = list({&ages[0], &ages[1]});

    ArticleColors_1 a0{};
    a0.articleColor = text("c0");
    a0.articleContrast = text("k0");
    // Only a0 has a namespace list, so only E[0] gets an xmlns line, right after its two members.
    a0.nsAttrs = namespaces({{"a", "urn:a"}});
    ArticleColors_1 a1{};
    a1.articleColor = text("c1");
    a1.articleContrast = text("k1");
    ArticleColors articles{};
    // Group records print with the index straight after the given name, as E[0], with no member
    // step.
    articles._elemList = list({&a0, &a1});

    NestedItem n0{};
    // A list inside a list item: labels carry both indexes, as E.nestedItem[0].item[1].
    n0._elemList = texts({"x", "y"});
    NestedSequenceElementList nested{};
    nested._elemList = list({&n0});

    BareVector bare{};
    // item1 and item3 are filled; each list numbers its own items from 0.
    bare.item1 = texts({"1a", "1b"});
    bare.item3 = texts({"3a"});
    bare.nsAttrs = namespaces({{"v", "urn:v"}});

    ExtendedSequenceStrict strict{};
    strict.firstName = text("F");
    strict.lastName = text("L");
    // The wildcard items are raw XML texts printed under E.extension[i], followed by the
    // extension's own namespace line.
    strict.extension._elemList = texts({"<x/>", "<y>1</y>"});
    strict.extension.nsAttrs = namespaces({{"w", "urn:w"}});
    strict.nsAttrs = namespaces({{"s", "urn:s"}});
    // noExtension is copied before the bit is set, so it holds the same items but prints none of
    // them, nor the extension's namespace line.
    ExtendedSequenceStrict noExtension = strict;
    strict.presence.hasExtension = 1;

    expectCases({
        {"texts of a repeated element, the count not read", [&] { Print_ItemColors("E", &colors); },
         "E.itemColor[0] = 'red'\nE.itemColor[1] = 'green'\nE.itemColor[2] = 'blue'\n"
         "E.xmlns:c = \"urn:c\"\n"},
        {"an empty list: its namespace lines only", [&] { Print_ItemColors("E", &emptyColors); },
         "E.xmlns:c = \"urn:c\"\n"},
        {"int16 items", [&] { Print_AgeList("E", &ageList); },
         "E.ageValue[0] = -7\nE.ageValue[1] = 32767\n"},
        {"group records: the index follows the name", [&] { Print_ArticleColors("E", &articles); },
         "E[0].articleColor = 'c0'\nE[0].articleContrast = 'k0'\nE[0].xmlns:a = \"urn:a\"\n"
         "E[1].articleColor = 'c1'\nE[1].articleContrast = 'k1'\n"},
        {"records of a repeated element", [&] { Print_NestedSequenceElementList("E", &nested); },
         "E.nestedItem[0].item[0] = 'x'\nE.nestedItem[0].item[1] = 'y'\n"},
        {"three lists one after another, each counted from 0",
         [&] { Print_BareVector("E", &bare); },
         "E.item1[0] = '1a'\nE.item1[1] = '1b'\nE.item3[0] = '3a'\nE.xmlns:v = \"urn:v\"\n"},
        {"wildcard items under the extension's label",
         [&] { Print_ExtendedSequenceStrict("E", &strict); },
         "E.firstName = 'F'\nE.lastName = 'L'\nE.extension[0] = '<x/>'\n"
         "E.extension[1] = '<y>1</y>'\nE.extension.xmlns:w = \"urn:w\"\nE.xmlns:s = \"urn:s\"\n"},
        {"no extension", [&] { Print_ExtendedSequenceStrict("E", &noExtension); },
         "E.firstName = 'F'\nE.lastName = 'L'\nE.xmlns:s = \"urn:s\"\n"},
    });
}

TEST_F(GenPrint, BoundedArraysPrintTheUsedSlotsAndNoNamespaces) {
    ItemColors2 colors{};
    colors._elemArray[0] = text("red");
    colors._elemArray[1] = text("blue");
    // The namespace list is set, yet no case below prints it for this type.
    colors.nsAttrs = namespaces({{"c", "urn:c"}});
    Summer summer{};
    // The loop fills every slot; the expected output shows there are four.
    for (RtXmlString& s : summer._elemArray) {
        s = text("m");
    }
    // The lambdas share colors by reference, and each sets its own count n just before printing.
    auto colorsWith = [&](uint32_t n) {
        return [&colors, n] {
            colors.n = n;
            Print_ItemColors2("E", &colors);
        };
    };
    expectCases({
        {"n=0: no line at all", colorsWith(0), ""},
        {"n=1", colorsWith(1), "E.itemColor[0] = 'red'\n"},
        {"n=2", colorsWith(2), "E.itemColor[0] = 'red'\nE.itemColor[1] = 'blue'\n"},
        // a count above the slots never takes the walk past the array
        {"n above the slots", colorsWith(0xFFFFFFFFu),
         "E.itemColor[0] = 'red'\nE.itemColor[1] = 'blue'\n"},
        {"four slots",
         [&] {
             // n = 5 over four slots prints slots 0 to 3 only, just as 0xFFFFFFFF stops at two
             // slots above.
             summer.n = 5;
             Print_Summer("E", &summer);
         },
         "E.mnth[0] = 'm'\nE.mnth[1] = 'm'\nE.mnth[2] = 'm'\nE.mnth[3] = 'm'\n"},
    });
}

TEST_F(GenPrint, MembersPrintInMemberOrderWhateverTheirKind) {
    ComplexTypeAll all{};
    all.name = text("n");
    all.shade = text("s");
    all.length = 3;
    all.id = text("i");
    all.inStock = 1;
    // inStock is an attribute under its bit; it prints after the namespace line, and 1 prints as
    // the number 1.
    all.presence.hasInStock = 1;
    // elemOrder gives the reading order 1, 2, 0, but the output follows member order: name, shade,
    // length.
    all.elemOrder[0] = 1;
    all.elemOrder[1] = 2;
    all.elemOrder[2] = 0;
    all.nsAttrs = namespaces({{"a", "urn:a"}});

    SimpleTypeAttributes simple{};
    // _content is the simple content and prints under the bare name E, before the namespace line;
    // a2 follows as an attribute under its bit.
    simple._content = text("content");
    simple.a2 = text("two");
    simple.presence.hasA2 = 1;
    simple.nsAttrs = namespaces({{"x", "urn:x"}});

    ClientDetails client{};
    client.forename = text("F");
    client.surname = text("S");
    // title_1 is the element and title the attribute of the same schema name; the attribute's 1
    // prints as true.
    client.title_1 = text("Dr");
    client.phone = INT64_C(-441234567890);
    client.title = 1;
    // clientBare is copied before the two bits are set, so neither phone nor title prints from it.
    ClientDetails clientBare = client;
    client.presence.hasPhone = 1;
    client.presence.hasTitle = 1;

    Discount discount{};
    // seasonal has no presence bit, so its 0 still prints, as false.
    discount.percentage = 5;
    discount.seasonal = 0;

    expectCases({
        {"all group in member order, not reading order", [&] { Print_ComplexTypeAll("E", &all); },
         "E.name = 'n'\n"
         "E.shade = 's'\n"
         "E.length = 3\n"
         "E.xmlns:a = \"urn:a\"\n"
         "E.inStock = 1\n"},
        {"simple content under the bare name, then namespaces, then attributes",
         [&] { Print_SimpleTypeAttributes("E", &simple); },
         "E = 'content'\nE.xmlns:x = \"urn:x\"\nE.a2 = 'two'\n"},
        {"element and attribute of one name stay apart", [&] { Print_ClientDetails("E", &client); },
         "E.forename = 'F'\nE.surname = 'S'\nE.title_1 = 'Dr'\nE.phone = -441234567890\n"
         "E.title = true\n"},
        {"attribute bits clear", [&] { Print_ClientDetails("E", &clientBare); },
         "E.forename = 'F'\nE.surname = 'S'\nE.title_1 = 'Dr'\n"},
        {"a required attribute is always printed", [&] { Print_Discount("E", &discount); },
         "E.percentage = 5\nE.seasonal = false\n"},
    });
}

TEST_F(GenPrint, EmptyContentPrintsItsMarkerLines) {
    // An empty complex type prints one line whose value is the marker <null>.
    echoElementEmptyComplexType_ELEM emptyType{};
    echoElementEmptySequence_ELEM emptySeq{};
    // _placeholder holds 99, yet an empty sequence prints no line at all.
    emptySeq.elementEmptySequence._placeholder = 99;
    echoNullEnumerationType_ELEM nullEnum{};
    // 42 plays no part in the output: a null enumeration prints an empty quoted value, then the
    // namespace line.
    nullEnum.nullEnumerationType = 42;
    nullEnum.nsAttrs = namespaces({{"n", "urn:n"}});
    echoGlobalElementSequence_ELEM global{};
    // The referenced global element's members print through its own printer, under
    // E.globalElementSequence.
    global.globalElementSequence.foo = text("f");
    global.globalElementSequence.bar = text("b");
    expectCases({
        {"empty complex type: the null line",
         [&] { Print_echoElementEmptyComplexType_ELEM("E", &emptyType); },
         "E.elementEmptyComplexType = <null>\n"},
        {"empty sequence: no line", [&] { Print_echoElementEmptySequence_ELEM("E", &emptySeq); },
         ""},
        {"null enumeration: an empty value whatever the record holds",
         [&] { Print_echoNullEnumerationType_ELEM("E", &nullEnum); },
         "E.nullEnumerationType = ''\nE.xmlns:n = \"urn:n\"\n"},
        {"a referenced global element through its own printer",
         [&] { Print_echoGlobalElementSequence_ELEM("E", &global); },
         "E.globalElementSequence.foo = 'f'\nE.globalElementSequence.bar = 'b'\n"},
    });
}

} // namespace
