// The resolved facts of the schema model that every emitter reads: the
// kind table, and per member its name, namespace row, white-space mode,
// nil refusal, restriction, number format and enumeration table.
#include "emit.h"
#include "layout.h"
#include "model.h"
#include "names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace echogen;

const Schema& schema() {
    static const Model model =
        parseModelFile(std::string(RT_TEST_DATA_DIR) + "/../../../gen/examples.model");
    static const Schema s = analyze(model);
    return s;
}

const Member& member(const std::string& record, const std::string& name) {
    const Layout* l = schema().find(record);
    EXPECT_NE(nullptr, l) << record;
    for (const Member& m : l->members) {
        if (m.name == name) {
            return m;
        }
    }
    ADD_FAILURE() << record << "." << name << " not found";
    static const Member none;
    return none;
}

TEST(LayoutFacts, KindTableCoversEveryKindInOrder) {
    for (int k = 0; k <= static_cast<int>(CKind::Placeholder); k++) {
        EXPECT_EQ(k, static_cast<int>(kindInfo(static_cast<CKind>(k)).kind));
    }
    EXPECT_EQ("int16_t", cType(CKind::I16));
    EXPECT_STREQ("rtXmlEncDecimalAttr", kindInfo(CKind::Decimal).encAttr);
    EXPECT_STREQ("rtXmlEncBase64Binary", kindInfo(CKind::Base64Binary).encElem);
    /* a float is held in a double but decoded within the float's range */
    EXPECT_STREQ("rtXmlpDecFloat", kindInfo(CKind::Float).dec);
    EXPECT_STREQ("rtXmlpDecDouble", kindInfo(CKind::Double).dec);
}

TEST(LayoutFacts, MembersCarryTheirParticleFacts) {
    const int target = schema().model->targetNs;
    struct Case {
        const char* record;
        const char* member;
        const char* xmlName;
        int nsRow;
        WhiteSpace ws;
        const char* builtin;
        bool refusesNil = true; /* every element, nillable or not */
    };
    const Case cases[] = {
        {"echoStringElement_ELEM", "stringElement", "stringElement", target, WhiteSpace::Preserve,
         "string"},
        {"echoNormalizedStringElement_ELEM", "normalizedStringElement", "normalizedStringElement",
         target, WhiteSpace::Replace, "normalizedString"},
        {"echoTokenElement_ELEM", "tokenElement", "tokenElement", target, WhiteSpace::Collapse,
         "token"},
        {"ClientName", "phoneNumber", "phoneNumber", target, WhiteSpace::Preserve, "string", false},
        {"StringAttribute", "string", "string", 0, WhiteSpace::Preserve, "string", false},
        {"NillableMiddleName", "middleName", "middleName", target, WhiteSpace::Preserve, "string"},
        {"echoNonIdentifierName_ELEM", "non_Identifier_Name", "non-Identifier-Name", target,
         WhiteSpace::Preserve, "string"},
        // decoded texts: dateTime as written, a restriction's whiteSpace facet
        {"echoDateTimeElement_ELEM", "dateTimeElement", "dateTimeElement", target,
         WhiteSpace::Preserve, "dateTime"},
        {"echoDateSimpleTypePattern_ELEM", "dateSimpleTypePattern", "dateSimpleTypePattern", target,
         WhiteSpace::Collapse, "string"},
        {"echoRestrictedMaxLength_ELEM", "restrictedMaxLength", "restrictedMaxLength", target,
         WhiteSpace::Preserve, "string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.member);
        const Member& m = member(c.record, c.member);
        EXPECT_EQ(c.xmlName, m.xmlName);
        EXPECT_EQ(c.nsRow, m.nsRow);
        EXPECT_EQ(c.ws, m.ws);
        EXPECT_EQ(c.builtin, m.builtin);
        EXPECT_EQ(c.refusesNil, m.refusesNil);
    }
}

// Whatever form reads an element (a list of records, a choice's record
// alternative, the empty child of a wrapper), its member refuses nil; a
// group, an attribute and a placeholder without an element of its own
// read no element of their own.
TEST(LayoutFacts, EveryElementRefusesNilWhateverFormReadsIt) {
    const struct {
        const char* record;
        const char* member;
        bool refusesNil;
    } cases[] = {
        {"NestedSequenceElementList", "_elemList", true},
        {"echoNullEnumerationType_ELEM", "nullEnumerationType", true},
        {"Mortgage", "amount", true},
        {"Mortgage", "_choice2", false},
        {"elementEmptySequence_ELEM", "_placeholder", false},
        {"Discount", "seasonal", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.member);
        EXPECT_EQ(c.refusesNil, member(c.record, c.member).refusesNil);
    }
    const Member& choice = member("Mortgage_2", alternativesMember());
    ASSERT_EQ(2u, choice.alts.size());
    for (const Member& a : choice.alts) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(CKind::Record, a.kind);
        EXPECT_TRUE(a.refusesNil);
    }
}

// Where a type hint can give an element's value another reading: a text
// of a built-in type read with preserve or replace (an element's, each
// item's of a repeated element), and a union, classified against its
// member types in order. Collapsed texts, token lists, restrictions,
// enumerations, attributes and copies cannot be read otherwise.
TEST(LayoutFacts, MembersAHintCanReadOtherwise) {
    const struct {
        const char* record;
        const char* member;
        HintRead read;
        const char* types;
    } cases[] = {
        {"echoStringElement_ELEM", "stringElement", HintRead::Text, "string"},
        {"echoNormalizedStringElement_ELEM", "normalizedStringElement", HintRead::Text,
         "normalizedString"},
        {"Publications", "_elemList", HintRead::Text, "string"},
        {"ItemColors2", "_elemArray", HintRead::Text, "string"},
        {"Fruit", "u", HintRead::None, ""},
        {"UnionMemberTypes", "u", HintRead::Union, "int string"},
        {"echoTokenElement_ELEM", "tokenElement", HintRead::None, ""},
        /* kept as they came by the decoder, yet collapsed by their types */
        {"echoDateTimeElement_ELEM", "dateTimeElement", HintRead::None, ""},
        {"echoDurationElement_ELEM", "durationElement", HintRead::None, ""},
        {"echoNMTOKENSElement_ELEM", "NMTOKENSElement", HintRead::None, ""},
        {"echoRestrictedMaxLength_ELEM", "restrictedMaxLength", HintRead::None, ""},
        {"echoStringEnumerationType_ELEM", "beatle", HintRead::None, ""},
        {"echoAnyTypeElement_ELEM", "anyTypeElement", HintRead::None, ""},
        {"StringAttribute", "string", HintRead::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + "." + c.member);
        const Member& m = member(c.record, c.member);
        EXPECT_EQ(c.read, m.hintRead);
        EXPECT_EQ(c.types, m.hintTypes);
    }
    EXPECT_EQ(HintRead::Text, member("Fruit", "u").alts.at(1).hintRead);
}

// The named simple types as hints name them: the nearest built-in ancestor
// and the white space, the type's own facet first.
TEST(LayoutFacts, NamedTypesForHintsKeepTheirBuiltinAndWhiteSpace) {
    const struct {
        const char* name;
        const char* builtin;
        WhiteSpace ws;
    } cases[] = {
        {"Beatle", "string", WhiteSpace::Preserve},
        {"TokenEnumerationType", "token", WhiteSpace::Collapse},
        {"ShortEnumerationType", "short", WhiteSpace::Collapse},
        {"DateSimpleTypePattern", "string", WhiteSpace::Collapse},
        {"RestrictedMaxLength", "string", WhiteSpace::Preserve},
    };
    const std::vector<HintType>& types = schema().hintTypes;
    EXPECT_EQ(schema().model->enums.size() + schema().model->simples.size(), types.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = std::find_if(types.begin(), types.end(),
                               [&](const HintType& h) { return h.name == c.name; });
        ASSERT_NE(types.end(), it);
        EXPECT_EQ(c.builtin, it->builtin);
        EXPECT_EQ(c.ws, it->ws);
    }
}

TEST(LayoutFacts, RestrictionsFormatsAndEnumerationsAreResolved) {
    const Member& pattern = member("echoDecimalSimpleTypePattern_ELEM", "decimalSimpleTypePattern");
    ASSERT_NE(nullptr, pattern.simple);
    EXPECT_EQ("\\d{4}\\.\\d{2}", pattern.simple->facets.at("pattern"));
    ASSERT_NE(nullptr, pattern.format);
    EXPECT_EQ("numFmt0", pattern.format->name);
    EXPECT_EQ("decimal", pattern.builtin);

    const Member& beatle = member("echoStringEnumerationType_ELEM", "beatle");
    ASSERT_NE(nullptr, beatle.enumType);
    ASSERT_NE(nullptr, beatle.enumLayout);
    EXPECT_EQ(beatle.enumType, beatle.enumLayout->type);
    EXPECT_EQ(CKind::Code16, beatle.kind);
    EXPECT_EQ(WhiteSpace::Preserve, beatle.ws);

    const Member& plain = member("echoIntElement_ELEM", "intElement");
    EXPECT_EQ(nullptr, plain.simple);
    EXPECT_EQ(nullptr, plain.format);
    EXPECT_EQ(nullptr, plain.enumType);
}

// One rule gives the bounds a value must keep, to the encoders (which fail
// on "value <breaks> bound") and to the decoders (which pass on "value
// <keeps> bound"): the bounds of the built-in type first, then the
// restriction's own range facets; patterns and lengths are no bounds.
TEST(LayoutFacts, RangeBoundsOfBuiltinTypesAndRestrictions) {
    auto show = [](const std::vector<RangeBound>& bounds) {
        std::string out;
        for (const RangeBound& b : bounds) {
            out += b.facet + "=" + b.value + " keeps " + b.keeps + " breaks " + b.breaks + "; ";
        }
        return out;
    };
    EXPECT_EQ("maxInclusive=0 keeps <= breaks >; ", show(rangeBounds("nonPositiveInteger")));
    EXPECT_EQ("maxInclusive=-1 keeps <= breaks >; ", show(rangeBounds("negativeInteger")));
    EXPECT_EQ("minInclusive=1 keeps >= breaks <; ", show(rangeBounds("positiveInteger")));
    EXPECT_EQ("", show(rangeBounds("int")));
    EXPECT_EQ("", show(rangeBounds("integer")));

    const Schema& s = schema();
    auto restriction = [&](const char* name) {
        const SimpleType* st = s.findSimple(name);
        EXPECT_NE(nullptr, st) << name;
        return show(rangeBounds(localPart(st->base), st));
    };
    EXPECT_EQ("minExclusive=1 keeps > breaks <=; ", restriction("RestrictedMinExclusive"));
    EXPECT_EQ("maxExclusive=3 keeps < breaks >=; ", restriction("RestrictedMaxExclusive"));
    EXPECT_EQ("minInclusive=1 keeps >= breaks <; ",
              restriction("PositiveIntegerSimpleTypePattern"));
    EXPECT_EQ("", restriction("RestrictedMaxLength"));

    SimpleType both{
        "B", "xsd:negativeInteger", {{"minInclusive", "-9"}, {"pattern", "\\d"}}, "", {}};
    EXPECT_EQ("maxInclusive=-1 keeps <= breaks >; minInclusive=-9 keeps >= breaks <; ",
              show(rangeBounds("negativeInteger", &both)));
}

// Each pattern text of the model is one object, defined by the records
// module and used by the encoders and the decoders alike, so the pattern
// cache of a context compiles it once.
TEST(LayoutFacts, EachPatternTextIsOneConstantOfTheRecordsModule) {
    const Schema& s = schema();
    const Model& model = *s.model;
    std::map<std::string, std::string> byModule; /* module -> all its text */
    for (const Emitter& e : emitters(model)) {
        for (const GeneratedFile& f : e.emit(s, EmitOptions{})) {
            byModule[e.module] += f.text;
        }
    }
    ASSERT_FALSE(s.patterns.empty());
    /* every definition of a text constant: const char <name>[] = "..." */
    const std::string open = "const char ";
    for (const auto& [module, text] : byModule) {
        for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
            size_t end = text.find("[] = \"", at);
            if (end == std::string::npos || text.find('\n', at) < end) {
                continue;
            }
            std::string name = text.substr(at + open.size(), end - at - open.size());
            bool pattern = name.find("PATTERN") != std::string::npos;
            EXPECT_TRUE(!pattern || module == model.module) << name << " defined in " << module;
        }
    }
    for (const PatternConst& p : s.patterns) {
        SCOPED_TRACE(p.name);
        EXPECT_NE(std::string::npos, byModule[model.module].find("const char " + p.name + "[] ="));
    }
    const std::string& dec = byModule[model.module + "Dec"];
    const std::string& enc = byModule[model.module + "Enc"];
    for (const char* simple : {"StringSimpleTypePattern", "DateSimpleTypePattern"}) {
        const std::string& name = s.patternConst(s.findSimple(simple)->facets.at("pattern"));
        EXPECT_NE(std::string::npos,
                  dec.find("rtxMatchPattern(pctxt, pvalue->value, " + name + ")"))
            << simple;
        EXPECT_NE(std::string::npos, enc.find(name)) << simple;
    }
}

} // namespace
